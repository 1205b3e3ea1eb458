// Replaces an edit box's text as a user does: select all, delete, type.
import assert from 'node:assert/strict';

export async function typeInto(page, id, text) {
  await page.click(`#${id}`);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  if (text) await page.keyboard.type(text);
  assert.equal(await page.$eval(`#${id}`, (edit) => edit.value), text);
}
