import { RadioGroup } from "./RadioGroup";
import "./SegmentedControl.css";

/** One option of a segmented control; the hint is its tooltip. */
export interface SegmentOption<T extends string> {
  value: T;
  label: string;
  hint?: string;
}

/**
 * A row of joined segments of which exactly one is chosen: a radio group under
 * `label`, moved with the arrow keys. `stretch` lets the segments share the width.
 *
 * @example
 *   <SegmentedControl label="平码或特码" value={role} onChange={setRole}
 *     options={drawRoles.map((role) => ({ value: role.key, label: role.label }))} />
 */
export function SegmentedControl<T extends string>(props: {
  label: string;
  options: readonly SegmentOption<T>[];
  value: T;
  onChange: (value: T) => void;
  stretch?: boolean;
  disabled?: boolean;
}) {
  const { label, options, value, onChange, stretch = false, disabled } = props;
  return (
    <RadioGroup
      label={label}
      class={stretch ? "segmented is-stretch" : "segmented"}
      itemClass="segmented-option"
      choices={options.map((option) => ({ key: option.value, content: option.label, title: option.hint }))}
      checked={options.findIndex((option) => option.value === value)}
      onChoose={(index) => {
        const option = options[index];
        if (option) onChange(option.value);
      }}
      disabled={disabled}
    />
  );
}
