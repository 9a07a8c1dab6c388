type Listener = () => void;

const listeners = new Set<Listener>();
let shown = 0;

function announce(): void {
  for (const listener of [...listeners]) listener();
}

/**
 * Counts a compose or prediction form as shown until the answered release is
 * called; releasing twice counts once, so a form that unmounts after an error
 * path already released it cannot hide another form's count.
 *
 * @example
 *   const release = showFormOnScreen();
 *   anyFormOnScreen(); // true
 *   release();
 */
export function showFormOnScreen(): () => void {
  let released = false;
  shown += 1;
  announce();
  return () => {
    if (released) return;
    released = true;
    shown -= 1;
    announce();
  };
}

/**
 * Whether at least one form is on screen (the back-to-top control hides then).
 *
 * @example
 *   anyFormOnScreen(); // false before any form is shown
 */
export function anyFormOnScreen(): boolean {
  return shown > 0;
}

/**
 * Calls the listener whenever a form is shown or released; answers the unsubscribe.
 *
 * @example
 *   const stop = onFormsOnScreenChanged(() => setHidden(anyFormOnScreen()));
 */
export function onFormsOnScreenChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}
