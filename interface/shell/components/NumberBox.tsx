import type { InputHTMLAttributes } from "preact";
import { useEffect, useRef } from "preact/hooks";
import { numberBoxText } from "./numberBoxText";
import "./NumberBox.css";

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "type" | "inputMode" | "onInput" | "onChange" | "ref">;

/**
 * The two-digit number box: every edit keeps only the digits, full-width ones as
 * ASCII, and at most the first two. While an input method composes, the text is
 * left alone (rewriting it would break the composition); it is filtered when the
 * composition ends. Other input attributes (id, aria-*, autoFocus) pass through.
 *
 * @example
 *   const [number, setNumber] = useState("");
 *   <NumberBox aria-label="号码" value={number} onChange={setNumber} />   // typing "a1２3" leaves "12"
 */
export function NumberBox(props: InputProps & { value: string; onChange: (text: string) => void }) {
  const { value, onChange, class: className, placeholder = "—", ...rest } = props;
  const input = useRef<HTMLInputElement>(null);
  const composing = useRef(false);
  const latest = useRef({ value, onChange });
  latest.current = { value, onChange };
  const commit = (element: HTMLInputElement) => {
    const kept = numberBoxText(element.value);
    // Set on the element too: when the kept text equals the value, no render would undo the typing.
    if (element.value !== kept) element.value = kept;
    if (kept !== latest.current.value) latest.current.onChange(kept);
  };
  // Listened to directly: Preact would attach onCompositionEnd as "CompositionEnd", which never fires.
  useEffect(() => {
    const element = input.current;
    if (!element) return;
    const start = () => {
      composing.current = true;
    };
    const end = () => {
      composing.current = false;
      commit(element);
    };
    element.addEventListener("compositionstart", start);
    element.addEventListener("compositionend", end);
    return () => {
      element.removeEventListener("compositionstart", start);
      element.removeEventListener("compositionend", end);
    };
  }, []);
  return (
    <input
      {...rest}
      ref={input}
      class={className ? `number-box ${String(className)}` : "number-box"}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={placeholder}
      // A render during a composition must not put the old value back into the box.
      value={composing.current ? undefined : value}
      onInput={(event) => {
        if (composing.current || event.isComposing) return;
        commit(event.currentTarget);
      }}
    />
  );
}
