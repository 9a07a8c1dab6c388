import { describe, expect, test } from "vitest";
import { missingPaths } from "./doc-paths.mjs";

const tree = ["host/store/store.cpp", "interface/kb/ui/ReferencePage.tsx", "interface/data/records.ts"];

describe("the paths a document names", () => {
  test.each([
    ["a folder from the top", "`host/store/`", []],
    ["a folder from any level down", "`ui/` and `kb/ui/`", []],
    ["a file from a level down", "`data/records.ts`", []],
    ["a folder that is not there", "`host/stores/`", ["host/stores/"]],
    ["a file named as a folder", "`data/records.ts/`", ["data/records.ts/"]],
    ["a part of a name", "`tore/`", ["tore/"]],
    ["each missing path once", "`gone/` and `gone/`", ["gone/"]],
    ["backticked words and patterns that are not paths", "`save_store` and `*.ts`", []],
  ])("%s", (_name, markdown, missing) => {
    expect(missingPaths(markdown, tree)).toEqual(missing);
  });
});
