// ESLint for the page, its worker and service worker, the build step, the tests and the benchmarks
// (scripts/format.sh runs it from the top of the tree): the recommended rules, each folder's own
// globals, and what else catches real faults: a name that hides a browser global or an outer one,
// `==`, and code that reads a variable before it is declared.
import js from '@eslint/js';
import globals from 'globals';

// The window's plain-word properties, which the code uses as ordinary names (a parameter's name, an
// event, a rectangle's top); every other global, Image or screen say, is not to be hidden.
const plainWords = ['close', 'event', 'frames', 'length', 'name', 'open', 'status', 'top', 'viewport'];

const faults = {
  'no-shadow': ['error', {builtinGlobals: true, hoist: 'functions', allow: plainWords}],
  eqeqeq: ['error', 'always'],
  'no-use-before-define': ['error', {functions: false, classes: false, variables: false}],
  'no-implicit-globals': 'error',
  'no-var': 'error',
  'prefer-const': 'error',
  'no-unused-vars': ['error', {args: 'after-used', caughtErrors: 'none', ignoreRestSiblings: true}],
};

export default [
  js.configs.recommended,
  {rules: faults},
  // The page's modules.
  {files: ['web/*.js'], languageOptions: {sourceType: 'module', globals: globals.browser}},
  {files: ['web/worker.js'], languageOptions: {sourceType: 'module', globals: globals.worker}},
  // A service worker is a script of its own, whose top-level names meet nothing else's.
  {
    files: ['web/sw.js'],
    languageOptions: {sourceType: 'script', globals: globals.serviceworker},
    rules: {'no-implicit-globals': 'off'},
  },
  // Emscripten's code around it declares Module and uses var; this runs first inside its factory.
  {
    files: ['web/engine-pre.js'],
    languageOptions: {sourceType: 'script', globals: {...globals.worker, Module: 'writable'}},
    rules: {'no-var': 'off', 'no-implicit-globals': 'off'},
  },
  {files: ['scripts/format/*.js', 'web/tools/*.mjs'], languageOptions: {globals: globals.node}},
  // The tests and the benchmarks run in node and hand functions to the page, which run there.
  {files: ['web/tests/*.mjs', 'bench/web/*.mjs'], languageOptions: {globals: {...globals.node, ...globals.browser}}},
];
