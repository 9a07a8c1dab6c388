import { describe, expect, it } from "vitest";
import {
  boxCountHint,
  editPredictionForm,
  incompleteNumbersMessage,
  newPredictionForm,
  numberBoxLabel,
  readFormNumbers,
  submitPredictionForm,
  typeIntoBox,
  vanishedPredictionMessage,
  type PredictionForm,
} from "./predictionForm";
import { createPredictionStore } from "./predictionStore";
import type { TextStorage } from "../platform/webStorage";

function memoryStore() {
  const items = new Map<string, string>();
  const storage: TextStorage = { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
  return createPredictionStore({ storage: () => storage, key: (name) => name });
}

const form = (kind: PredictionForm["kind"], flat: string[], special: string[]): PredictionForm => ({ kind, flat, special, error: "" });

describe("the boxes", () => {
  it("a 体术 form has five 平码 boxes and two 特码 boxes; switching to 福术 empties them into six and one", () => {
    const dlt = typeIntoBox(newPredictionForm("dlt"), "flat", 0, "09");
    expect([dlt.flat.length, dlt.special.length, boxCountHint("dlt")]).toEqual([5, 2, "5 个平码 + 2 个特码"]);
    const fc = newPredictionForm("fc");
    expect([fc.flat, fc.special, boxCountHint("fc")]).toEqual([["", "", "", "", "", ""], [""], "6 个平码 + 1 个特码"]);
    expect(newPredictionForm().kind).toBe("aomen");
  });

  it("a change of a box clears the error and keeps the other boxes", () => {
    const next = typeIntoBox({ ...newPredictionForm("hk"), error: incompleteNumbersMessage }, "special", 0, "7");
    expect([next.flat, next.special, next.error]).toEqual([["", "", "", "", "", ""], ["7"], ""]);
  });

  it("labels the boxes from 1 and starts an edit from the numbers in two-digit form", () => {
    expect([numberBoxLabel("flat", 0), numberBoxLabel("special", 1)]).toEqual(["平码第 1 位", "特码第 2 位"]);
    const edit = editPredictionForm({ id: "pred.a", type: "dlt", flat: [9, 10, 12, 14, 18], special: [1, 12], created_at: "2026-01-01T00:00:00.000Z" });
    expect([edit.kind, edit.flat, edit.special]).toEqual(["dlt", ["09", "10", "12", "14", "18"], ["01", "12"]]);
  });
});

describe("readFormNumbers", () => {
  it.each<[string, PredictionForm, ReturnType<typeof readFormNumbers>]>([
    ["one-digit boxes read as numbers", form("dlt", ["7", "08", "9", "10", "11"], ["1", "2"]), { ok: true, flat: [7, 8, 9, 10, 11], special: [1, 2] }],
    ["an empty box", form("dlt", ["7", "08", "", "10", "11"], ["1", "2"]), { ok: false, error: "请把号码填满，每格两位" }],
    ["a blank box", form("dlt", ["7", "08", " ", "10", "11"], ["1", "2"]), { ok: false, error: "请把号码填满，每格两位" }],
    ["two equal 平码", form("dlt", ["7", "07", "9", "10", "11"], ["1", "2"]), { ok: false, error: "平码不能重复" }],
    ["a 福术 特码 of 17", form("fc", ["1", "2", "3", "4", "5", "6"], ["17"]), { ok: false, error: "特码必须在 01–16 之间" }],
    ["a 平码 of 00", form("aomen", ["00", "2", "3", "4", "5", "6"], ["7"]), { ok: false, error: "平码必须在 01–49 之间" }],
  ])("%s", (_, filled, expected) => {
    expect(readFormNumbers(filled)).toEqual(expected);
  });
});

describe("submitPredictionForm", () => {
  it("creates a new prediction, and updates an edit under the prediction's own kind", () => {
    const store = memoryStore();
    const created = submitPredictionForm(form("dlt", ["9", "10", "12", "14", "18"], ["11", "12"]), null, store);
    if (!created.ok) throw new Error(created.error);
    expect(store.listPredictions()).toEqual([created.prediction]);

    // The kind buttons are disabled while editing; a form that somehow holds another kind still saves the old one.
    const edited = submitPredictionForm(form("fc", ["9", "10", "13", "14", "18"], ["11", "12"]), created.prediction, store);
    expect(edited.ok && [edited.prediction.type, edited.prediction.flat]).toEqual(["dlt", [9, 10, 13, 14, 18]]);
  });

  it("keeps the form open with a message when the edited prediction is gone or the numbers are invalid", () => {
    const store = memoryStore();
    const prediction = store.createPrediction("hk", [1, 2, 3, 4, 5, 6], [7]);
    store.deletePrediction(prediction.id);
    expect(submitPredictionForm(editPredictionForm(prediction), prediction, store)).toEqual({ ok: false, error: vanishedPredictionMessage });
    expect(submitPredictionForm(form("hk", ["1", "1", "3", "4", "5", "6"], ["7"]), null, store)).toEqual({ ok: false, error: "平码不能重复" });
    expect(store.listPredictions()).toEqual([]);
  });
});
