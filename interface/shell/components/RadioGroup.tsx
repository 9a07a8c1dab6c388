import type { ComponentChildren, JSX } from "preact";
import { useRef } from "preact/hooks";
import { radioIndexAfterKey } from "./radioKeys";

/** One choice of a radio group: what its button shows, and an optional tooltip and style. */
export interface RadioChoice {
  key: string;
  content: ComponentChildren;
  title?: string;
  class?: string;
  style?: JSX.CSSProperties;
}

/**
 * The keyboard and roles that the kind chips and the segmented control share: a
 * radio group of buttons in which only the checked one is a tab stop, the arrow
 * keys, Home and End move the choice and the focus together, and a press chooses.
 *
 * @example
 *   <RadioGroup label="精度" class="segmented" itemClass="segmented-option" checked={0}
 *     choices={[{ key: "day", content: "到日" }, { key: "minute", content: "到分" }]} onChoose={setIndex} />
 */
export function RadioGroup(props: {
  label: string;
  class: string;
  itemClass: string;
  choices: readonly RadioChoice[];
  /** The index of the checked choice; -1 when none is (the first then takes the focus). */
  checked: number;
  onChoose: (index: number) => void;
  disabled?: boolean;
}) {
  const { label, choices, checked, onChoose, disabled = false } = props;
  const group = useRef<HTMLDivElement>(null);
  const tabStop = checked >= 0 ? checked : 0;

  const onKeyDown = (event: JSX.TargetedKeyboardEvent<HTMLDivElement>) => {
    const buttons = [...(group.current?.querySelectorAll<HTMLButtonElement>(":scope > [role=radio]") ?? [])];
    const from = buttons.findIndex((button) => button === event.target);
    if (from < 0) return;
    const next = radioIndexAfterKey(event.key, from, buttons.length);
    if (next === undefined) return;
    event.preventDefault();
    buttons[next]?.focus();
    if (next !== checked) onChoose(next);
  };

  return (
    <div ref={group} class={props.class} role="radiogroup" aria-label={label} aria-disabled={disabled || undefined} onKeyDown={onKeyDown}>
      {choices.map((choice, index) => (
        <button
          key={choice.key}
          type="button"
          role="radio"
          class={choice.class ? `${props.itemClass} ${choice.class}` : props.itemClass}
          style={choice.style}
          title={choice.title}
          aria-checked={index === checked}
          tabIndex={index === tabStop ? 0 : -1}
          disabled={disabled}
          onClick={() => index !== checked && onChoose(index)}
        >
          {choice.content}
        </button>
      ))}
    </div>
  );
}
