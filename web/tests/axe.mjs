// axe-core's accessibility checks run in a page, or the test skipped (exit status 77) where npm could
// not install it here.
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';

let axeSource;
try {
  axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
} catch (error) {
  console.log(`SKIP: axe-core is not installed (npm ci in web/tests): ${error.message}`);
  process.exit(77);
}

// The violations axe finds in the page as it stands, each as "rule: the elements".
export async function axeViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axeSource);
  return page.evaluate(async () =>
    (await window.axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(', ')}`),
  );
}
