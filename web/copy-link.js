// Copy link: the page's address, which holds the view shown.
import {say} from './tools-status.js';

export async function copyLink() {
  try {
    await navigator.clipboard.writeText(location.href);
    say('The link is copied.');
  } catch {
    // No clipboard for this page (a file, an old browser): the link is shown to be copied by hand.
    say(`Copy this link: ${location.href}`);
  }
}
