import { useMemo } from "preact/hooks";
import type { ReadonlyRecord } from "../../data/record";
import { formatWhenShort } from "../../data/time";
import { twoDigits } from "../../lottery/twoDigits";
import { EmptyState } from "../../shell/components/EmptyState";
import { HighlightedText } from "../../shell/components/HighlightedText";
import { resultBadge, type RowDrawLine } from "../../shell/pages/list/recordList";
import { numberKeywordsIn } from "../highlight";
import { groupSearchHits, type SearchHit } from "../search";
import { RecordDrawLine } from "./RecordDrawLine";
import "./SearchResults.css";

interface ResultRowProps {
  hit: SearchHit;
  query: string;
  line: RowDrawLine | undefined;
  onOpen: (record: ReadonlyRecord) => void;
}

function ResultRow({ hit, query, line, onOpen }: ResultRowProps) {
  const record = hit.row;
  const number = twoDigits(record.shu);
  const badge = resultBadge(hit, query);
  const when = formatWhenShort(record);
  return (
    <button type="button" class={line ? `record-card result-row is-${line.kind}` : "record-card result-row"} onClick={() => onOpen(record)}>
      <span class="result-number">
        <HighlightedText text={number} query={numberKeywordsIn(number, query).join(" ")} />
      </span>
      <span class="result-main">
        <span class="result-text">
          <HighlightedText text={record.content} query={query} />
        </span>
        {line && <RecordDrawLine line={line} />}
        {(badge || when) && (
          <span class="result-meta">
            {badge && (
              <span class="result-badge">
                {badge.label}
                <HighlightedText text={badge.marked} query={badge.marked} />
              </span>
            )}
            {when && <span>{when}</span>}
          </span>
        )}
      </span>
      <svg class="result-chevron" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true">
        <path d="M9 5l7 7-7 7" />
      </svg>
    </button>
  );
}

/**
 * The tiered result list: the first `limit` hits grouped by tier, each heading
 * counting every hit of its tier; the empty state when nothing was found.
 * `drawLineOf` gives a record's draw line as the record list read it.
 *
 * @example
 *   <SearchResults hits={hits} query="飞走 鸟" limit={50} drawLineOf={lineOf} onOpen={(record) => open(record.id)} />
 */
export function SearchResults(props: {
  hits: readonly SearchHit[];
  query: string;
  limit: number;
  drawLineOf: (record: ReadonlyRecord) => RowDrawLine | undefined;
  onOpen: (record: ReadonlyRecord) => void;
}) {
  const { hits, query, limit, drawLineOf, onOpen } = props;
  const groups = useMemo(() => groupSearchHits(hits, limit), [hits, limit]);
  if (hits.length === 0) return <EmptyState title="没有相关记录" text="换一个关键字试试" />;
  return (
    <div class="search-results">
      {groups.map((group) => (
        <section key={group.tier} class="result-group" aria-label={group.label}>
          <h2 class="result-group-head">
            <strong>{group.label}</strong>
            <span class="result-group-count">{group.count} 条</span>
          </h2>
          <ul class="record-rows">
            {group.hits.map((hit) => (
              <li key={hit.row.id}>
                <ResultRow hit={hit} query={query} line={drawLineOf(hit.row)} onOpen={onOpen} />
              </li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
