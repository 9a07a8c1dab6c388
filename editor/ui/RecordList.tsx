import { drawBlock } from "../draw";
import type { Row } from "../rows";
import { pageOf, searchRows, tierLabel, twoDigits, type Hit } from "../search";
import { DrawBlockView } from "./DrawBlockView";
import { Highlighted } from "./Highlighted";
import "./RecordList.css";

interface RecordListProps {
  rows: Row[];
  query: string;
  page: number;
  openRow: number | null;
  readOnly: boolean;
  onToggle: (index: number) => void;
  onPage: (page: number) => void;
  onEdit: (row: Row) => void;
  onDelete: (row: Row) => void;
}

function OpenRow({ row, readOnly, onEdit, onDelete }: { row: Row; readOnly: boolean; onEdit: () => void; onDelete: () => void }) {
  const block = drawBlock(row.source, row.shu);
  const lists: [string, string[]][] = [
    ["标签", row.tags],
    ["象", row.symbols],
    ["卦", row.guas],
  ];
  const present = lists.filter(([, items]) => items.length > 0);
  return (
    <div class="row-detail">
      <h4>全文</h4>
      <p class="full-text">{row.content}</p>
      {block && <DrawBlockView block={block} shu={row.shu} />}
      {row.derivation !== "" && (
        <>
          <h4>推算过程</h4>
          <p class="full-text">{row.derivation}</p>
        </>
      )}
      {present.map(([label, items]) => (
        <p key={label} class="detail-list">
          <span class="detail-label">{label}</span>
          {items.join(" · ")}
        </p>
      ))}
      {row.derivation === "" && present.length === 0 && <p class="muted">这条没有推算过程 / 标签 / 象卦。</p>}
      <div class="row-buttons">
        <button type="button" disabled={readOnly} onClick={onEdit}>
          编辑
        </button>
        <button type="button" class="danger" disabled={readOnly} onClick={onDelete}>
          删除
        </button>
      </div>
    </div>
  );
}

function RowItem({ hit, query, open, props }: { hit: Hit; query: string; open: boolean; props: RecordListProps }) {
  const { row, tier } = hit;
  const label = tierLabel(tier, query);
  return (
    <li class={open ? "row open" : "row"}>
      <div
        class="row-head"
        role="button"
        tabIndex={0}
        aria-expanded={open}
        onClick={() => props.onToggle(row.index)}
        onKeyDown={(event) => {
          if (event.key === "Enter" || event.key === " ") {
            event.preventDefault();
            props.onToggle(row.index);
          }
        }}
      >
        <span class="row-number">
          <Highlighted text={twoDigits(row.shu)} query={query} />
        </span>
        <span class="row-body">
          <span class="row-content">
            <Highlighted text={row.content} query={query} />
          </span>
          <span class="row-meta">
            {label && <span class="tier">{label}</span>}
            <span>{row.date || "未记录时间"}</span>
            {row.tags.map((tag, i) => (
              <span key={i} class="chip" title={tag}>
                {tag}
              </span>
            ))}
          </span>
        </span>
        <span class="row-arrow" aria-hidden="true">
          {open ? "▾" : "▸"}
        </span>
      </div>
      {open && <OpenRow row={row} readOnly={props.readOnly} onEdit={() => props.onEdit(row)} onDelete={() => props.onDelete(row)} />}
    </li>
  );
}

/** The open file's records: searched, paged, one row open at a time. */
export function RecordList(props: RecordListProps) {
  const hits = searchRows(props.rows, props.query);
  if (hits.length === 0) {
    return (
      <div class="empty">
        <p class="empty-title">没有相关记录</p>
        <p class="muted">换一个关键字试试。</p>
      </div>
    );
  }
  const page = pageOf(hits, props.page);
  return (
    <>
      <ul class="rows">
        {page.items.map((hit) => (
          <RowItem key={hit.row.index} hit={hit} query={props.query} open={props.openRow === hit.row.index} props={props} />
        ))}
      </ul>
      <nav class="pager" aria-label="翻页">
        <button type="button" disabled={page.page <= 1} onClick={() => props.onPage(page.page - 1)}>
          上一页
        </button>
        <span>
          第 {page.page} / {page.pages} 页
        </span>
        <button type="button" disabled={page.page >= page.pages} onClick={() => props.onPage(page.page + 1)}>
          下一页
        </button>
      </nav>
    </>
  );
}

/** The number of rows shown for the query, for the bar title. */
export function shownCount(rows: Row[], query: string): number {
  return searchRows(rows, query).length;
}
