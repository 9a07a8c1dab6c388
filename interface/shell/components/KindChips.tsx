import { lotteryKinds, type LotteryKindKey } from "../../lottery/kinds";
import { RadioGroup, type RadioChoice } from "./RadioGroup";
import "./KindChips.css";

/** A kind, or every kind for a filter that offers "全部". */
export type KindChoice = LotteryKindKey | "all";

interface CommonProps {
  /** The group's accessible name, e.g. "号码分类". */
  label: string;
  /** With counts, each chip shows its count, "—" for one not known yet (while loading). */
  counts?: { readonly [K in KindChoice]?: number };
  disabled?: boolean;
}

/** Only a filter that names its "all" chip may be set to, or answer, "all". */
type ChoiceProps =
  | { allLabel?: undefined; allDot?: undefined; value: LotteryKindKey; onChange: (kind: LotteryKindKey) => void }
  | {
      allLabel: string;
      /** Whether the "all" chip shows the four-colour dot (the list page) or none (the workspace, 推算). */
      allDot?: boolean;
      value: KindChoice;
      onChange: (kind: KindChoice) => void;
    };

/**
 * The four lottery kinds as a row of chips, each with a dot in the kind's
 * colour, its label and an optional count; one is chosen (a radio group moved
 * with the arrow keys). With `allLabel` a first chip stands for every kind.
 *
 * @example
 *   <KindChips label="号码分类" value={kind} onChange={setKind} />
 *   <KindChips label="按号码分类筛选" allLabel="全部" value={filter} onChange={setFilter}
 *     counts={loading ? {} : { all: 12, aomen: 5, hk: 4, fc: 3, dlt: 0 }} />
 *   <KindChips label="按类型筛选推算" allLabel="全部" allDot={false} value={filter} onChange={setFilter} />
 */
export function KindChips(props: CommonProps & ChoiceProps) {
  const { label, counts, disabled, allLabel, allDot = true } = props;
  const values: readonly KindChoice[] = allLabel === undefined ? lotteryKinds.map((kind) => kind.key) : ["all", ...lotteryKinds.map((kind) => kind.key)];
  const choices: RadioChoice[] = values.map((value) => {
    const kind = lotteryKinds.find((entry) => entry.key === value);
    const count = counts?.[value];
    return {
      key: value,
      class: kind ? `is-${kind.key}` : "is-all",
      style: kind && { "--chip-tint": kind.color },
      content: (
        <>
          {(kind || allDot) && <span class="kind-chip-dot" aria-hidden="true" />}
          <span class="kind-chip-label">{kind ? kind.label : allLabel}</span>
          {counts !== undefined && <span class="kind-chip-count">{count ?? "—"}</span>}
        </>
      ),
    };
  });
  const choose = (index: number) => {
    const value = values[index];
    if (value === undefined) return;
    // The values offered are those the props allow: "all" appears only with allLabel.
    (props.onChange as (kind: KindChoice) => void)(value);
  };
  return (
    <RadioGroup
      label={label}
      class="kind-chips"
      itemClass="kind-chip"
      choices={choices}
      checked={values.indexOf(props.value)}
      onChoose={choose}
      disabled={disabled}
    />
  );
}
