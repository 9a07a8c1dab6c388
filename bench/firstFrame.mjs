// Shared by the Chromium start-up benches.

/** The middle value of a list of figures. @example median([3, 1, 2]) === 2 */
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Records, from a script that runs before the page's own, when the frame first appears. */
export function watchFirstFrame() {
  new MutationObserver((_, observer) => {
    if (document.querySelector(".tab-bar, .pc-workspace")) {
      window.firstFrameAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}
