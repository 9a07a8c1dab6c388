import { figureById, type FigureEntry } from "../figures";
import { chooseFigureView, figureSubViews, type ReferenceState } from "../referencePage";
import { FigurePicture } from "./FigurePicture";
import { HetuLuoshuPlate } from "./HetuLuoshuPlate";

type Change = (change: (state: ReferenceState) => ReferenceState) => void;

/** A figure on the page: its title and subtitle, the figure itself as the way into the viewer, its caption. */
function FigureStage({ figure, onOpen }: { figure: FigureEntry; onOpen: () => void }) {
  return (
    <div class="figure-stage">
      <p class="figure-stage-title">{figure.title}</p>
      <p class="figure-stage-subtitle">{figure.subtitle}</p>
      <button type="button" class="figure-stage-picture" aria-label={`全屏查看${figure.title}`} onClick={onOpen}>
        <FigurePicture figure={figure} />
      </button>
      <p class="figure-stage-caption">{figure.caption}</p>
      <button type="button" class="button" onClick={onOpen}>
        全屏看图
      </button>
    </div>
  );
}

/**
 * The figure view: the sub-view buttons, the Hetu–Luoshu plate or a figure, and the note under them.
 *
 * @example
 *   <FigureView state={state} onChange={update} />
 */
export function FigureView({ state, onChange }: { state: ReferenceState; onChange: Change }) {
  const figure = state.figureView === "plate" ? undefined : figureById(state.figureView);
  return (
    <>
      <div class="figure-subviews" role="group" aria-label="河图洛书内容">
        {figureSubViews.map((entry) => (
          <button
            key={entry.value}
            type="button"
            class="figure-subview"
            aria-pressed={entry.value === state.figureView}
            onClick={() => onChange((before) => chooseFigureView(before, entry.value))}
          >
            {entry.label}
          </button>
        ))}
      </div>
      {figure ? <FigureStage figure={figure} onOpen={() => onChange((before) => ({ ...before, viewer: figure.id }))} /> : <HetuLuoshuPlate />}
      <p class="figure-note">相位图 / 算法图已先出手绘参考稿；具体取数法以你的手稿 / 口传为准。图片随版本内置、不联网。</p>
    </>
  );
}
