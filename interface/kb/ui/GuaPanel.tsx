import { guaDescription, guaKeywords } from "../guaText";
import type { GuaEntry } from "../knowledgeBase";
import { lineBits } from "../linePattern";
import { hexagramTrigrams } from "../lookups";
import { hexagramTrigramLine, missingText, trigramImageLine } from "../referenceTexts";
import { KnowledgePanel, type KnowledgeLine } from "./KnowledgePanel";
import { TrigramGlyph } from "./TrigramGlyph";

/**
 * The knowledge panel of a trigram or hexagram: its lines, its trigrams (hexagrams) or its
 * image and place (trigrams), its keywords and its description.
 *
 * @example
 *   <GuaPanel entry={guaById.get("hx.0003")!} guaById={guaById} />
 */
export function GuaPanel({ entry, guaById }: { entry: GuaEntry; guaById: ReadonlyMap<string, GuaEntry> }) {
  const keywords = guaKeywords(entry, guaById);
  const placed: KnowledgeLine =
    entry.kind === "hexagram"
      ? { label: "上下卦", value: hexagramTrigramLine(hexagramTrigrams(entry, guaById), true) }
      : { label: "象与方位", value: trigramImageLine(entry, missingText) };
  return (
    <KnowledgePanel
      lines={[
        { label: "卦符", value: <TrigramGlyph pattern={lineBits(entry, guaById)} width={22} color="var(--gold)" /> },
        placed,
        { label: "关键词", value: keywords.length > 0 ? keywords.join(" · ") : missingText, stacked: true },
        { label: "说明", value: guaDescription(entry, guaById), stacked: true },
      ]}
    />
  );
}
