import { ESLint } from "eslint";
import { describe, expect, test } from "vitest";

const eslint = new ESLint({ cwd: process.cwd() });

/** The layer rule's messages for one planted import, as if the file were at `file`. */
async function layerProblems(file: string, code: string): Promise<string[]> {
  const [result] = await eslint.lintText(code, { filePath: file });
  return (result?.messages ?? []).filter((message) => message.ruleId === "lanxi/layers").map((message) => message.message);
}

describe("the layer map", () => {
  test.each([
    ["data reaching up to lottery", "interface/data/x.ts", 'import { lotteryKinds } from "../lottery/kinds";', "layer-order"],
    ["lottery reaching up to kb", "interface/lottery/x.ts", 'import { guaById } from "../kb/lookups";', "layer-order"],
    ["exchange and builtin share a rank", "interface/builtin/x.ts", 'import { checkImportText } from "../exchange/importCheck";', "layer-order"],
    ["platform reaching up to data", "interface/platform/x.ts", 'export * from "../data/record";', "layer-order"],
    ["a page reaching the shell's pages", "interface/kb/ui/X.tsx", 'import { ListPage } from "../../shell/pages/list/ListPage";', "layer-order"],
    ["a logic module on Preact", "interface/kb/x.ts", 'import { h } from "preact";', "logic-pure"],
    ["a logic module importing its own page", "interface/lottery/x.ts", 'import { Page } from "./ui/Page";', "logic-pure"],
    ["shell logic importing a component", "interface/shell/navigation/x.ts", 'import { TopBar } from "../components/TopBar";', "logic-pure"],
    ["a page's model on Preact", "interface/shell/pages/list/x.ts", 'import { useState } from "preact/hooks";', "logic-pure"],
    ["a page's model importing its page", "interface/shell/pages/compose/x.ts", 'import { ComposePage } from "./ComposePage";', "logic-pure"],
    ["a component's model on Preact", "interface/shell/components/x.ts", 'import { h } from "preact";', "logic-pure"],
    ["one subsystem's ui importing another's", "interface/kb/ui/X.tsx", 'import { NumberPage } from "../../lottery/ui/NumberPage";', "ui-composition"],
    [
      "a shared component importing a subsystem's ui",
      "interface/shell/components/X.tsx",
      'import { TrigramRing } from "../../kb/ui/TrigramRing";',
      "ui-composition",
    ],
    ["a shared component importing a page", "interface/shell/components/X.tsx", 'import { ListPage } from "../pages/list/ListPage";', "shell-order"],
    ["the offline worker importing the frame", "interface/shell/offline/x.ts", 'import { Frame } from "../frame/Frame";', "logic-pure"],
    ["the editor importing the interface", "editor/x.ts", 'import { Record } from "../interface/data/record";', "editor-isolated"],
    ["production code importing a test fixture", "interface/kb/x.ts", 'import { storedRecord } from "../../tests/fixtures/records";', "no-fixtures"],
    ["production code importing a benchmark", "interface/exchange/ui/X.tsx", 'import { notebook } from "../../../bench/notebook";', "no-fixtures"],
  ])("refuses %s", async (_name, file, code, rule) => {
    const problems = await layerProblems(file, code);
    expect(problems).toHaveLength(1);
    expect(problems[0]).toContain(`分层规则 ${rule}`);
  });

  test("names the allowed layers", async () => {
    const [problem] = await layerProblems("interface/data/x.ts", 'import { x } from "../shell/navigation/navigator";');
    expect(problem).toContain("platform < data < lottery < kb < exchange 与 builtin < shell");
  });

  test.each([
    ["kb logic using lottery and data", "interface/kb/x.ts", 'import { lotteryKinds } from "../lottery/kinds";\nimport { isLive } from "../data/record";'],
    [
      "a subsystem page using shell components and navigation",
      "interface/lottery/ui/X.tsx",
      'import { TopBar } from "../../shell/components/TopBar";\nimport { navigate } from "../../shell/navigation/navigator";',
    ],
    ["a page's model using a component's model", "interface/shell/pages/compose/x.ts", 'import { numberBoxText } from "../../components/numberBoxText";'],
    ["a shared component using the list page's model", "interface/shell/components/X.tsx", 'import { isQueryActive } from "../pages/list/recordList";'],
    [
      "a page using a hook beside the components",
      "interface/shell/pages/compose/X.tsx",
      'import { useFormOnScreen } from "../../components/useFormsOnScreen";',
    ],
    ["the shell's pages composing other subsystems' ui", "interface/shell/pages/record/X.tsx", 'import { TrigramRing } from "../../kb/ui/TrigramRing";'],
    ["the frame composing pages", "interface/shell/frame/X.tsx", 'import { ListPage } from "../pages/list/ListPage";'],
    ["a test using a fixture", "interface/kb/x.test.ts", 'import { storedRecord } from "../../tests/fixtures/records";'],
  ])("allows %s", async (_name, file, code) => {
    expect(await layerProblems(file, code)).toEqual([]);
  });
});
