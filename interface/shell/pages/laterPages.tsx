import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";

/** A page component whose module loads on its own, and a way to load it ahead of its first use. */
type LaterPage<Props> = ComponentType<Props> & { load: () => Promise<unknown> };

/**
 * A page that the first script does not carry: its module is fetched the first
 * time the page is shown, or by `loadLaterPages` once the first frame is up; until
 * it has arrived the page shows nothing (a moment, from the program's own files).
 *
 * @example
 *   const ReferencePage = laterPage(() => import("../../kb/ui/ReferencePage").then((module) => module.ReferencePage));
 */
function laterPage<Props extends object>(fetchPage: () => Promise<ComponentType<Props>>): LaterPage<Props> {
  let page: ComponentType<Props> | undefined;
  let loading: Promise<ComponentType<Props>> | undefined;
  // A fetch that failed is tried again at the next showing.
  const load = () =>
    (loading ??= fetchPage().then(
      (loaded) => (page = loaded),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  function Later(props: Props) {
    const [Page, setPage] = useState(() => page);
    useEffect(() => {
      if (!Page)
        load().then(
          (loaded) => setPage(() => loaded),
          () => undefined,
        );
    }, [Page]);
    return Page ? <Page {...props} /> : null;
  }
  return Object.assign(Later, { load });
}

export const RecordPage = laterPage(() => import("./record/RecordPage").then((module) => module.RecordPage));
export const ComposePage = laterPage(() => import("./compose/ComposePage").then((module) => module.ComposePage));
export const SettingsPage = laterPage(() => import("./settings/SettingsPage").then((module) => module.SettingsPage));
export const NumbersPage = laterPage(() => import("../../lottery/ui/NumbersPage").then((module) => module.NumbersPage));
export const PredictionsPage = laterPage(() => import("../../lottery/ui/PredictionsPage").then((module) => module.PredictionsPage));
export const ReferencePage = laterPage(() => import("../../kb/ui/ReferencePage").then((module) => module.ReferencePage));
export const ImportWizard = laterPage(() => import("../../exchange/ui/ImportWizard").then((module) => module.ImportWizard));

/**
 * Fetches every page the first script left out, one after another, so that the
 * first visit of each is drawn at once; start-up calls it after the first frame.
 *
 * @example
 *   render(<App />, root); afterFirstFrame(loadLaterPages);
 */
export async function loadLaterPages(): Promise<void> {
  for (const page of [RecordPage, ComposePage, SettingsPage, NumbersPage, PredictionsPage, ReferencePage, ImportWizard]) {
    await page.load().catch(() => undefined);
  }
}
