import type { GuaEntry, PalaceEntry } from "../knowledgeBase";
import { lineBits } from "../linePattern";
import { missingText } from "../referenceTexts";
import { KnowledgePanel } from "./KnowledgePanel";
import { TrigramGlyph } from "./TrigramGlyph";

/**
 * The knowledge panel of a palace: place, Luoshu number, element, its trigram and keywords.
 *
 * @example
 *   <PalacePanel palace={palaceById.get(1)!} guaById={guaById} />
 */
export function PalacePanel({ palace, guaById }: { palace: PalaceEntry; guaById: ReadonlyMap<string, GuaEntry> }) {
  const trigram = palace.gua_id === null ? undefined : guaById.get(palace.gua_id);
  const ruling =
    palace.gua_id === null ? (
      "中宫无卦"
    ) : (
      <>
        {trigram && <TrigramGlyph pattern={lineBits(trigram, guaById)} width={18} color="var(--gold)" />}
        <span>{trigram?.name ?? missingText}</span>
      </>
    );
  return (
    <KnowledgePanel
      lines={[
        { label: "宫位", value: `${palace.name}宫 · ${palace.direction}` },
        { label: "洛书数", value: palace.id },
        { label: "五行", value: palace.element || missingText },
        { label: "对应卦", value: ruling },
        { label: "关键词", value: palace.keywords.join(" · "), stacked: true },
      ]}
    />
  );
}
