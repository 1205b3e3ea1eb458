// Runs first in the engine module's factory. The site's build step (tools/bundle.mjs) writes its
// version over the mark below: the wasm file is asked for with that version, so that a cache keeps
// it under this build's name, and a worker of one build refuses the engine of another, which a web
// host updated while the page was loading, or an old page reaching a new service worker, could hand
// out under the old name. The single file has no version, and no files to mix.
var ormelinBuild = '@ORMELIN_BUILD@';
if (
  typeof location === 'object' &&
  ormelinBuild !== '' &&
  location.search !== '' &&
  location.search !== '?v=' + ormelinBuild
)
  throw new Error('This page and its engine come from two builds of Ormelin: reload the page');
if (!Module['locateFile'] && typeof location === 'object' && ormelinBuild !== '')
  Module['locateFile'] = function (path, directory) {
    return directory + path + '?v=' + ormelinBuild;
  };
