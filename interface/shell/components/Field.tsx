import type { ComponentChildren } from "preact";
import { useId } from "preact/hooks";
import "./Field.css";

/** What a field hands its control so that the label, hint and error line are wired to it. */
export interface FieldControl {
  id: string;
  "aria-describedby"?: string;
  "aria-invalid"?: true;
}

/**
 * A form field: a label row (the caption, and at its right end an optional aside
 * such as a counter), the control, an optional hint and, when there is one, the
 * error line, announced as an alert. The control gets the ids through the render
 * prop. A `group` field (chips, a segmented control) names its control itself, so
 * its caption is plain text rather than a label element.
 *
 * @example
 *   <Field label="号码" aside="01 – 49" hint="来源：香术特码 07" error={error}>
 *     {(control) => <NumberBox {...control} value={number} onChange={setNumber} />}
 *   </Field>
 *   <Field label="号码分类" group>
 *     {() => <KindChips label="号码分类" value={kind} onChange={setKind} />}
 *   </Field>
 */
export function Field(props: {
  label: ComponentChildren;
  aside?: ComponentChildren;
  hint?: ComponentChildren;
  error?: string | null;
  group?: boolean;
  children: (control: FieldControl) => ComponentChildren;
}) {
  const { label, aside, hint, error, group = false, children } = props;
  const id = useId();
  const hintId = `${id}-hint`;
  const errorId = `${id}-error`;
  const described = [hint !== undefined && hintId, error && errorId].filter(Boolean).join(" ");
  const control: FieldControl = { id };
  if (described) control["aria-describedby"] = described;
  if (error) control["aria-invalid"] = true;
  return (
    <div class={error ? "field is-invalid" : "field"}>
      <div class="field-label-row">
        {group ? (
          <span class="field-label">{label}</span>
        ) : (
          <label class="field-label" for={id}>
            {label}
          </label>
        )}
        {aside !== undefined && <span class="field-aside">{aside}</span>}
      </div>
      {children(control)}
      {hint !== undefined && (
        <p class="field-hint" id={hintId}>
          {hint}
        </p>
      )}
      {error && (
        <p class="field-error" id={errorId} role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
