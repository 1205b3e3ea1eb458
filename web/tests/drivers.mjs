// The browsers' driver, or the test skipped (exit status 77) where npm could not install it here.
export async function driversOrSkip() {
  try {
    return await import('./browsers.mjs');
  } catch (error) {
    console.log(`SKIP: the drivers are not installed (npm ci in web/tests): ${error.message}`);
    process.exit(77);
  }
}
