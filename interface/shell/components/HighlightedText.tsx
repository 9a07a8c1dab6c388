import { useMemo } from "preact/hooks";
import { highlightSegments } from "../../kb/highlight";
import "./HighlightedText.css";

/**
 * A text with the matches of a search query marked. The pieces are rendered as
 * text nodes, so a record's content never becomes markup.
 *
 * @example
 *   <HighlightedText text="飞来一只鸟，飞走了" query="飞走 鸟" />
 *   // 飞来一只<mark>鸟</mark>，<mark>飞走</mark>了
 */
export function HighlightedText({ text, query }: { text: string; query: string }) {
  const segments = useMemo(() => highlightSegments(text, query), [text, query]);
  return (
    <>
      {segments.map((segment, index) =>
        segment.hit ? (
          <mark key={index} class="hit">
            {segment.text}
          </mark>
        ) : (
          segment.text
        ),
      )}
    </>
  );
}
