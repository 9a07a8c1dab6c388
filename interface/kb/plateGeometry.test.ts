import { describe, expect, it } from "vitest";
import { hetuLuoshuArrows, hetuLuoshuGrid, hetuLuoshuNotes, hetuLuoshuNumbers } from "./hetuLuoshuPlate";
import { trigramLines } from "./linePattern";
import { palaceById } from "./lookups";
import { ninePalaceCells, palaceLabel, plateFontSize, plateTrigramBars, plateTrigramColour } from "./plateGeometry";

const elementOf = (palace: number) => palaceById.get(palace)?.element;
const pattern = (name: string) => trigramLines.find((trigram) => trigram.name === name)?.pattern;
const bar = (x: number, y: number, width: number) => ({ x, y, width, height: 10 });

describe("the nine-palace plate", () => {
  it("lays the Luoshu square out from (90, 90) in cells of 140, south at the top", () => {
    const cells = ninePalaceCells({ selected: null, elementOf, tinted: true });
    const grid = [0, 1, 2].map((row) =>
      cells
        .slice(row * 3, row * 3 + 3)
        .map((cell) => cell.palace)
        .join(" "),
    );
    expect(grid).toEqual(["4 9 2", "3 5 7", "8 1 6"]);
    expect(cells.find((cell) => cell.palace === 4)).toMatchObject({ cell: { x: 90, y: 90, width: 140, height: 140 }, centre: { x: 160, y: 160 } });
    expect(cells.find((cell) => cell.palace === 6)).toMatchObject({ cell: { x: 370, y: 370 }, centre: { x: 440, y: 440 } });
  });

  it("tints every cell at 7 % with nothing selected; the selected one at 13 %; none in an untinted theme", () => {
    const none = ninePalaceCells({ selected: null, elementOf, tinted: true });
    expect(none.every((cell) => cell.tint?.share === 0.07 && !cell.selected)).toBe(true);
    const kan = ninePalaceCells({ selected: 1, elementOf, tinted: true });
    expect(kan.filter((cell) => cell.selected)).toEqual([
      { palace: 1, cell: { x: 230, y: 370, width: 140, height: 140 }, centre: { x: 300, y: 440 }, tint: { colour: "#5A6E8C", share: 0.13 }, selected: true },
    ]);
    expect(kan.find((cell) => cell.palace === 5)?.tint).toEqual({ colour: "#B08D4F", share: 0.07 }); // the centre is tinted too
    expect(ninePalaceCells({ selected: 1, elementOf, tinted: false }).map((cell) => cell.tint)).toEqual(Array(9).fill(null));
    expect(ninePalaceCells({ selected: null, elementOf: () => undefined, tinted: true })[0]?.tint).toBeNull();
  });

  it.each([
    ["坎", [bar(271, 397, 24), bar(305, 397, 24), bar(271, 413, 58), bar(271, 429, 24), bar(305, 429, 24)]],
    ["震", [bar(271, 397, 24), bar(305, 397, 24), bar(271, 413, 24), bar(305, 413, 24), bar(271, 429, 58)]], // solid bottom line
    ["巽", [bar(271, 397, 58), bar(271, 413, 58), bar(271, 429, 24), bar(305, 429, 24)]],
  ])("draws %s over the centre (300, 440) as bars 10 high, 6 apart, top line first", (name, bars) => {
    expect(plateTrigramBars(pattern(name), { x: 300, y: 440 })).toEqual(bars);
  });

  it("draws an unknown trigram as three broken bars", () => {
    const bars = plateTrigramBars(undefined, { x: 160, y: 160 });
    expect(bars).toHaveLength(6);
    expect(bars.every((rect) => rect.width === 24)).toBe(true);
    expect(bars.map((rect) => rect.y)).toEqual([117, 117, 133, 133, 149, 149]);
  });

  it.each([
    [4, "巽", { x: 160, y: 160 }, { x: 104, y: 184 }, "巽卦·四", { x: 160, y: 206 }],
    [1, "坎", { x: 300, y: 440 }, { x: 244, y: 464 }, "坎卦·一", { x: 300, y: 486 }],
    [9, "离", { x: 300, y: 160 }, { x: 244, y: 184 }, "离卦·九", { x: 300, y: 206 }],
  ])("labels palace %i on a plate 112 × 30", (palace, name, centre, at, text, textAt) => {
    expect(palaceLabel(palace, name, centre)).toEqual({ plate: { ...at, width: 112, height: 30 }, text, textAt });
  });

  it("draws the trigrams of 3, 4, 8, 9 in np-red and of 1, 2, 6, 7 in np-teal", () => {
    expect([1, 2, 3, 4, 6, 7, 8, 9].map(plateTrigramColour).join(" ")).toBe("np-teal np-teal np-red np-red np-teal np-teal np-red np-red");
  });
});

describe("plate texts", () => {
  it.each([
    [22, 1, 1.08, 22],
    [22, 1.06, 1.08, 23.32],
    [22, 1.18, 1.08, 23.76], // the plate's texts grow by at most 8 %
    [15, 1.12, 1.08, 16.2],
    [34, 1.18, Infinity, 40.12], // the Hetu–Luoshu numbers take the full factor
  ])("%d px at factor %d, capped at %d, is %d px", (base, factor, cap, size) => {
    expect(plateFontSize(base, factor, cap)).toBe(size);
  });
});

describe("the Hetu–Luoshu plate", () => {
  it("has a grid of 90 from (60, 100) with the Luoshu numbers at the cell centres", () => {
    const grid = hetuLuoshuGrid();
    expect(grid.slice(0, 4).map((line) => line.y1)).toEqual([100, 190, 280, 370]);
    expect(grid.slice(4).map((line) => line.x1)).toEqual([60, 150, 240, 330]);
    expect(grid.every((line) => (line.x1 === line.x2 ? line.y1 === 100 && line.y2 === 370 : line.x1 === 60 && line.x2 === 330))).toBe(true);
    const numbers = hetuLuoshuNumbers();
    expect(numbers.map((entry) => entry.number).join("")).toBe("492357816");
    expect(numbers.find((entry) => entry.number === 5)).toEqual({ number: 5, x: 195, y: 235 });
    expect(numbers.find((entry) => entry.number === 6)).toEqual({ number: 6, x: 285, y: 325 });
  });

  it("runs its arrows clockwise round the grid", () => {
    // Each arrow ends where the next one's side begins: right along the top, down, left along the bottom, up.
    const directions = hetuLuoshuArrows.map((line) => [Math.sign(line.x2 - line.x1), Math.sign(line.y2 - line.y1)]);
    expect(directions).toEqual([
      [1, 0],
      [0, 1],
      [-1, 0],
      [0, -1],
    ]);
  });

  it("has seventeen notes, the seven red marks last", () => {
    expect(hetuLuoshuNotes).toHaveLength(17);
    expect(
      hetuLuoshuNotes
        .filter((entry) => entry.red)
        .map((entry) => entry.text)
        .join(""),
    ).toBe("位头前行身近逆");
    expect(hetuLuoshuNotes.slice(0, 10).every((entry) => !entry.red)).toBe(true);
  });
});
