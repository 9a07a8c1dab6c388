import type { GuaEntry, PalaceEntry } from "../knowledgeBase";
import { lineBits } from "../linePattern";
import { elementColours } from "../plateGeometry";
import { openEntryOf, rowElementId, selectedPalaceOf, toggleEntry, type ReferenceState } from "../referencePage";
import { palaceSummary, trigramImageLine } from "../referenceTexts";
import { useTheme } from "../../shell/components/useTheme";
import { GuaPanel } from "./GuaPanel";
import { NinePalacePlate } from "./NinePalacePlate";
import { PalacePanel } from "./PalacePanel";
import { ReferenceRow } from "./ReferenceRow";
import { TrigramGlyph } from "./TrigramGlyph";

type Change = (change: (state: ReferenceState) => ReferenceState) => void;

/** The five elements, each a dot in its colour; all muted in the theme shouhui. */
function ElementLegend() {
  const plain = useTheme() === "shouhui";
  return (
    <ul class="element-legend">
      {elementColours.map((element) => (
        <li key={element.name}>
          <span class="element-legend-dot" style={{ background: plain ? "var(--text-3)" : element.colour }} aria-hidden="true" />
          {element.name}
        </li>
      ))}
    </ul>
  );
}

/**
 * The palace view: the nine-palace plate, the element legend and one row per palace.
 *
 * @example
 *   <PalaceView state={state} palaces={palaces} guaById={guaById} onChange={update} onPlatePress={open} />
 */
export function PalaceView(props: {
  state: ReferenceState;
  palaces: readonly PalaceEntry[];
  guaById: ReadonlyMap<string, GuaEntry>;
  onChange: Change;
  onPlatePress: (palace: number) => void;
}) {
  const { state, palaces, guaById, onChange, onPlatePress } = props;
  const open = openEntryOf(state);
  return (
    <>
      <NinePalacePlate selected={selectedPalaceOf(state)} onSelect={onPlatePress} />
      <ElementLegend />
      <div class="reference-rows">
        {palaces.map((palace) => {
          const trigram = palace.gua_id === null ? undefined : guaById.get(palace.gua_id);
          return (
            <ReferenceRow
              key={palace.id}
              id={rowElementId(palace.id)}
              glyph={trigram ? <TrigramGlyph pattern={lineBits(trigram, guaById)} width={16} bar={2} gap={2} /> : <span class="reference-row-centre">中</span>}
              name={
                <>
                  {palace.name}
                  <small>·{palace.id}</small>
                </>
              }
              summary={palaceSummary(palace)}
              open={open === palace.id}
              onToggle={() => onChange((before) => toggleEntry(before, palace.id))}
            >
              <PalacePanel palace={palace} guaById={guaById} />
            </ReferenceRow>
          );
        })}
      </div>
    </>
  );
}

/** A row's summary: a trigram's image and place, a hexagram's own first three keywords. */
function guaSummary(entry: GuaEntry): string {
  return entry.kind === "bagua" ? trigramImageLine(entry) : entry.keywords.slice(0, 3).join(" · ");
}

/**
 * One row per trigram or per hexagram, in stored order.
 *
 * @example
 *   <GuaRows state={state} entries={trigrams} guaById={guaById} onChange={update} />
 */
export function GuaRows({
  state,
  entries,
  guaById,
  onChange,
}: {
  state: ReferenceState;
  entries: readonly GuaEntry[];
  guaById: ReadonlyMap<string, GuaEntry>;
  onChange: Change;
}) {
  const open = openEntryOf(state);
  return (
    <div class="reference-rows">
      {entries.map((entry) => (
        <ReferenceRow
          key={entry.id}
          id={rowElementId(entry.id)}
          glyph={<TrigramGlyph pattern={lineBits(entry, guaById)} width={16} bar={2} gap={2} />}
          name={entry.name}
          summary={guaSummary(entry)}
          open={open === entry.id}
          onToggle={() => onChange((before) => toggleEntry(before, entry.id))}
        >
          <GuaPanel entry={entry} guaById={guaById} />
        </ReferenceRow>
      ))}
    </div>
  );
}
