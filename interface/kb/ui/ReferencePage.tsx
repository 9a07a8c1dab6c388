import { useMemo, useState } from "preact/hooks";
import { AppInfo } from "../../data/appInfo";
import { EmptyState } from "../../shell/components/EmptyState";
import { HighlightedText } from "../../shell/components/HighlightedText";
import { PageHeader } from "../../shell/components/PageHeader";
import { scrollBehavior } from "../../shell/appearance/motion";
import { figureById, figureList } from "../figures";
import { publicKnowledgeBase } from "../knowledgeBase";
import { guaById } from "../lookups";
import { chooseHit, chooseView, initialReferenceState, openPalace, referenceViews, rowElementId, type ReferenceState } from "../referencePage";
import { referenceHitKindLabel, searchReference, type ReferenceHit } from "../referenceSearch";
import { FigureView } from "./FigureView";
import { FigureViewer } from "./FigureViewer";
import { GuaRows, PalaceView } from "./ReferenceRows";
import { ReferenceSection } from "./ReferenceSection";
import "./ReferencePage.css";

/** Brings a row into view on the next frame, once it has opened: smoothly (unless less motion was asked for), by the least movement. */
function scrollRowIntoView(id: string): void {
  requestAnimationFrame(() => {
    document.getElementById(id)?.scrollIntoView({ behavior: scrollBehavior(), block: "nearest" });
  });
}

function SearchField({ query, onQuery }: { query: string; onQuery: (query: string) => void }) {
  return (
    <div class="reference-search" role="search">
      <svg class="reference-search-icon" viewBox="0 0 20 20" width={18} height={18} aria-hidden="true" focusable="false">
        <circle cx={8.5} cy={8.5} r={5.5} fill="none" stroke="currentColor" stroke-width={1.6} />
        <path d="M12.6 12.6L17 17" stroke="currentColor" stroke-width={1.6} stroke-linecap="round" />
      </svg>
      <input
        class="reference-search-input"
        type="search"
        enterKeyHint="search"
        placeholder="搜卦名、宫位、关键词"
        aria-label="搜索经藏"
        value={query}
        onInput={(event) => onQuery(event.currentTarget.value)}
      />
      {query !== "" && (
        <button type="button" class="button-quiet reference-search-clear" onClick={() => onQuery("")}>
          清空
        </button>
      )}
    </div>
  );
}

function SearchHits({ hits, query, onChoose }: { hits: readonly ReferenceHit[]; query: string; onChoose: (hit: ReferenceHit) => void }) {
  if (hits.length === 0) return <EmptyState title="没有找到" text="换个卦名、宫位或关键词试试" />;
  return (
    <ul class="reference-hits">
      {hits.map((hit) => (
        <li key={`${hit.kind}:${hit.id}`}>
          <button type="button" class="reference-hit" onClick={() => onChoose(hit)}>
            <span class="reference-hit-kind">{referenceHitKindLabel[hit.kind]}</span>
            <span class="reference-hit-name">
              <HighlightedText text={hit.name} query={query} />
            </span>
            <span class="reference-hit-meta">{hit.meta}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

/**
 * The reference page 经藏: the palaces, trigrams and hexagrams as expandable rows, the
 * plates and figures, and a search over all of them. It reads the built-in data set only.
 *
 * @example
 *   case "docs": return <ReferencePage />;
 */
export function ReferencePage() {
  const [state, setState] = useState<ReferenceState>(initialReferenceState);
  const searching = state.query.trim() !== "";
  const hits = useMemo(() => searchReference(publicKnowledgeBase.content, figureList, state.query), [state.query]);
  const view = referenceViews.find((entry) => entry.view === state.view) ?? referenceViews[0];
  const viewer = state.viewer === null ? undefined : figureById(state.viewer);

  const choose = (hit: ReferenceHit) => {
    const chosen = chooseHit(state, hit);
    setState(chosen.state);
    if (chosen.scrollTo) scrollRowIntoView(chosen.scrollTo);
  };

  return (
    <div class="reference-page">
      <PageHeader kicker={`${AppInfo.name} · 经藏`} title="经藏" description="九宫八卦 · 河图洛书 · 只读" />
      <SearchField query={state.query} onQuery={(query) => setState((before) => ({ ...before, query }))} />
      {searching ? (
        <SearchHits hits={hits} query={state.query} onChoose={choose} />
      ) : (
        <>
          <div class="reference-views">
            {referenceViews.map((entry) => (
              <button
                key={entry.view}
                type="button"
                class="reference-view"
                aria-pressed={entry.view === state.view}
                onClick={() => setState((before) => chooseView(before, entry.view))}
              >
                {entry.label}
              </button>
            ))}
          </div>
          {view && (
            <ReferenceSection title={view.title} note={view.note}>
              {state.view === "palace" && (
                <PalaceView
                  state={state}
                  palaces={publicKnowledgeBase.content.palace}
                  guaById={guaById}
                  onChange={setState}
                  onPlatePress={(palace) => {
                    setState((before) => openPalace(before, palace));
                    scrollRowIntoView(rowElementId(palace));
                  }}
                />
              )}
              {(state.view === "bagua" || state.view === "hex") && (
                <GuaRows
                  state={state}
                  entries={publicKnowledgeBase.content.gua.filter((entry) => (entry.kind === "bagua") === (state.view === "bagua"))}
                  guaById={guaById}
                  onChange={setState}
                />
              )}
              {state.view === "figure" && <FigureView state={state} onChange={setState} />}
            </ReferenceSection>
          )}
        </>
      )}
      {viewer && <FigureViewer figure={viewer} onClose={() => setState((before) => ({ ...before, viewer: null }))} />}
    </div>
  );
}
