/**
 * Builds the built-in dataset from a fixed seed: the same program always gives
 * the same dataset. tools/generate-builtin-dataset.mjs writes its output to
 * builtinDataset.json, which is committed so that the build never runs this.
 */
import { singleDrawText } from "../lottery/drawMention";
import { lotteryKinds, numberRange, type DrawRole, type LotteryKindKey } from "../lottery/kinds";
import { builtinPredictionsStamp, builtinRecordsStamp, type BuiltinDataset, type BuiltinPrediction, type BuiltinRecord } from "./dataset";

/** One draw-number source: a kind, a role and a number, with its id and text. */
export interface BuiltinSource {
  id: string;
  kind: LotteryKindKey;
  role: DrawRole;
  number: number;
  text: string;
}

/** How many sources of one kind and role get 5, 4 and 3 records. */
interface GroupMix {
  five: number;
  four: number;
  three: number;
}

/**
 * The group sizes per kind and role. They give the record totals 198, 199, 198,
 * 200, 136, 66, 142 and 50, and 107 fives, 99 fours and 86 threes in all.
 */
const groupMixes: { readonly [segment: string]: GroupMix } = {
  "aomen.flat": { five: 17, four: 17, three: 15 },
  "aomen.special": { five: 18, four: 16, three: 15 },
  "hk.flat": { five: 17, four: 17, three: 15 },
  "hk.special": { five: 18, four: 17, three: 14 },
  "fc.flat": { five: 13, four: 11, three: 9 },
  "fc.special": { five: 6, four: 6, three: 4 },
  "dlt.flat": { five: 12, four: 13, three: 10 },
  "dlt.special": { five: 6, four: 2, three: 4 },
};

/**
 * The four built-in predictions. Each choice names the built-in record that the
 * prediction page offers for that number, so the group sizes are drawn such
 * that every chosen record belongs to the source of its kind, role and number.
 */
export const builtinPredictions: readonly BuiltinPrediction[] = [
  {
    id: "pred.mxcvjr4m3",
    type: "dlt",
    flat: [9, 10, 12, 14, 18],
    special: [11, 12],
    created_at: "2026-12-07T06:13:31.030Z",
    choices: { "special-0": "stress.builtin.1183", "special-1": "stress.builtin.1189" },
  },
  {
    id: "pred.mxcviznu2",
    type: "fc",
    flat: [1, 20, 21, 23, 22, 2],
    special: [12],
    created_at: "2026-12-07T06:12:55.434Z",
    choices: { "flat-0": "stress.builtin.0796", "flat-2": "stress.builtin.0881", "special-0": "stress.builtin.0980" },
  },
  {
    id: "pred.mxcvhy2m1",
    type: "hk",
    flat: [12, 13, 14, 17, 21, 22],
    special: [23],
    created_at: "2026-12-07T06:12:06.717Z",
    choices: {
      "flat-0": "stress.builtin.0448",
      "flat-1": "stress.builtin.0451",
      "flat-2": "stress.builtin.0454",
      "flat-3": "stress.builtin.0465",
      "flat-5": "stress.builtin.0483",
    },
  },
  {
    id: "pred.mxbuui571",
    type: "aomen",
    flat: [2, 3, 4, 5, 6, 10],
    special: [12],
    created_at: "2026-12-06T13:06:06.811Z",
    choices: {
      "flat-0": "stress.builtin.0005",
      "flat-1": "stress.builtin.0012",
      "flat-2": "stress.builtin.0013",
      "flat-3": "stress.builtin.0017",
      "flat-4": "stress.builtin.0020",
      "flat-5": "stress.builtin.0038",
      "special-0": "stress.builtin.0245",
    },
  },
];

const firstOccurredAt = Date.parse("2026-11-10T08:30:00.000Z");
const firstCreatedAt = Date.parse("2026-12-05T02:00:00.000Z");
const seed = 20261206;

/**
 * The id of the built-in record at a 1-based position.
 *
 * @example
 *   builtinRecordId(5); // "stress.builtin.0005"
 */
export function builtinRecordId(position: number): string {
  return `stress.builtin.${String(position).padStart(4, "0")}`;
}

/** The 1-based position of a built-in record id, or undefined for another id. */
function builtinRecordPosition(id: string): number | undefined {
  const match = /^stress\.builtin\.(\d{4})$/.exec(id);
  return match ? Number(match[1]) : undefined;
}

/**
 * The 292 sources in their order: by kind, within a kind all 平码 then all 特码,
 * each ascending.
 *
 * @example
 *   builtinSources()[49]; // { id: "src.050", kind: "aomen", role: "special", number: 1, text: "澳术特码 01" }
 */
export function builtinSources(): BuiltinSource[] {
  const sources: BuiltinSource[] = [];
  for (const kind of lotteryKinds) {
    for (const role of ["flat", "special"] as const) {
      for (const number of numberRange(kind.key, role)) {
        const id = `src.${String(sources.length + 1).padStart(3, "0")}`;
        sources.push({ id, kind: kind.key, role, number, text: singleDrawText(kind.label, role, number) });
      }
    }
  }
  return sources;
}

/** A small deterministic generator of numbers in [0, 1) (mulberry32). */
function seededRandom(start: number): () => number {
  let state = start >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

type Random = () => number;

function pickOne<T>(random: Random, list: readonly T[]): T {
  const item = list[Math.floor(random() * list.length)];
  if (item === undefined) throw new Error("从空列表中选取");
  return item;
}

function shuffled<T>(random: Random, list: readonly T[]): T[] {
  const copy = [...list];
  for (let index = copy.length - 1; index > 0; index -= 1) {
    const other = Math.floor(random() * (index + 1));
    [copy[index], copy[other]] = [copy[other] as T, copy[index] as T];
  }
  return copy;
}

/** A chosen record that must fall in the group of one source. */
interface Placement {
  position: number;
  sourceIndex: number;
}

/** Where each prediction choice's record must lie: in the source of the prediction's kind, the slot's role and number. */
function choicePlacements(sources: readonly BuiltinSource[]): Placement[] {
  const placements: Placement[] = [];
  for (const prediction of builtinPredictions) {
    for (const [slot, recordId] of Object.entries(prediction.choices)) {
      const [role, index] = slot.split("-") as [DrawRole, string];
      const number = (role === "flat" ? prediction.flat : prediction.special)[Number(index)];
      const sourceIndex = sources.findIndex((s) => s.kind === prediction.type && s.role === role && s.number === number);
      const position = builtinRecordPosition(recordId);
      if (sourceIndex < 0 || position === undefined) throw new Error(`无法安放选择 ${prediction.id} ${slot}`);
      placements.push({ position, sourceIndex });
    }
  }
  return placements;
}

/** Whether, with these sizes from `firstSource` on after `recordsBefore` records, each placement lies in its source. */
function placementsHold(sizes: readonly number[], firstSource: number, recordsBefore: number, placements: readonly Placement[]): boolean {
  return placements.every(({ position, sourceIndex }) => {
    let end = recordsBefore;
    for (let index = 0; index <= sourceIndex - firstSource; index += 1) end += sizes[index] ?? 0;
    const start = end - (sizes[sourceIndex - firstSource] ?? 0);
    return position > start && position <= end;
  });
}

/**
 * The number of records of each source, in source order: each kind and role
 * gets its mix of 5, 4 and 3 in a shuffled order, drawn again until every
 * prediction choice of that kind and role lands in its source.
 */
function groupSizes(random: Random, sources: readonly BuiltinSource[]): number[] {
  const placements = choicePlacements(sources);
  const sizes: number[] = [];
  let firstSource = 0;
  while (firstSource < sources.length) {
    const { kind, role } = sources[firstSource] as BuiltinSource;
    const count = sources.filter((s) => s.kind === kind && s.role === role).length;
    const mix = groupMixes[`${kind}.${role}`];
    if (!mix || mix.five + mix.four + mix.three !== count) throw new Error(`分组数目不符：${kind}.${role}`);
    const bag = [...Array<number>(mix.five).fill(5), ...Array<number>(mix.four).fill(4), ...Array<number>(mix.three).fill(3)];
    const local = placements.filter((p) => p.sourceIndex >= firstSource && p.sourceIndex < firstSource + count);
    const recordsBefore = sizes.reduce((sum, size) => sum + size, 0);
    let drawn = shuffled(random, bag);
    for (let attempt = 0; !placementsHold(drawn, firstSource, recordsBefore, local); attempt += 1) {
      if (attempt > 1_000_000) throw new Error(`找不到合适的分组：${kind}.${role}`);
      drawn = shuffled(random, bag);
    }
    sizes.push(...drawn);
    firstSource += count;
  }
  return sizes;
}

/** Where a 平码 record's walk led: "走到{place}，". */
const places = [
  "山脚",
  "河边",
  "桥头",
  "松园路口",
  "小区东门",
  "菜市场门口",
  "公交站",
  "学校后门",
  "老槐树下",
  "广场中央",
  "江堤上",
  "巷子口",
  "楼下花坛",
  "停车场边",
  "湖边长椅旁",
  "菜地边",
  "天桥上",
  "超市门口",
  "田埂上",
  "古塔前",
  "村口",
  "码头",
  "操场边",
  "寺门外",
  "竹林边",
  "水库坝上",
  "银杏树下",
  "邮局门口",
];

/** Where a 特码 record's birds were first seen. */
const spots = ["楼顶", "屋檐", "电线", "院墙", "对面阳台", "河滩", "草坪", "树梢", "路灯", "桥栏", "菜园", "屋脊", "水塔", "车棚顶", "窗台", "晾衣架"];

const birds = ["喜鹊", "麻雀", "白鹭", "八哥", "灰鸽子", "燕子", "乌鸦", "斑鸠", "白头鹎", "画眉", "灰椋鸟", "黄鹂", "鸟"];

/** The figures a sentence mentions: a palace position, another position, a count and a second count. */
interface Figures {
  a: number;
  x: number;
  b: number;
  c: number;
  place: string;
  bird: string;
}

/**
 * One way to tell the observation. `minus` sentences have birds leave (c of the
 * b seen, so c < b) and reckon a×b−c; the others have more arrive and reckon a×b+c.
 */
interface Telling {
  minus: boolean;
  text: (f: Figures) => string;
}

const flatTellings: readonly Telling[] = [
  { minus: true, text: (f) => `第${f.a}位与第${f.x}位两处共${f.b}只${f.bird}，随后飞走${f.c}只。` },
  { minus: true, text: (f) => `看见${f.b}只${f.bird}停在第${f.a}位的屋檐上，叫了几声，飞走了${f.c}只。` },
  { minus: true, text: (f) => `第${f.a}位的电线上排着${f.b}只${f.bird}，我数的时候有${f.c}只飞向第${f.x}位。` },
  { minus: true, text: (f) => `抬头见第${f.a}位树梢上落着${f.b}只${f.bird}，没过多久飞走${f.c}只。` },
  { minus: false, text: (f) => `第${f.a}位树上落着${f.b}只${f.bird}，不久又从第${f.x}位飞来${f.c}只。` },
  { minus: false, text: (f) => `迎面有${f.b}只${f.bird}从第${f.a}位飞过，后面还跟着${f.c}只。` },
  { minus: false, text: (f) => `先在第${f.a}位看见${f.b}只${f.bird}，转身又在第${f.x}位看见${f.c}只。` },
  { minus: false, text: (f) => `${f.b}只${f.bird}在第${f.a}位的草地上啄食，又有${f.c}只落了下来。` },
];

const specialTellings: readonly Telling[] = [
  { minus: true, text: (f) => `${f.place}第${f.a}位与第${f.x}位两处共${f.b}只${f.bird}，随后飞走${f.c}只。` },
  { minus: true, text: (f) => `${f.place}第${f.a}位停着${f.b}只${f.bird}，转眼飞走了${f.c}只。` },
  { minus: true, text: (f) => `${f.b}只${f.bird}在${f.place}第${f.a}位来回走动，其中${f.c}只飞向第${f.x}位。` },
  { minus: false, text: (f) => `${f.place}第${f.a}位落下${f.b}只${f.bird}，随后又从第${f.x}位飞来${f.c}只。` },
  { minus: false, text: (f) => `${f.b}只${f.bird}从${f.place}第${f.a}位起飞，又有${f.c}只跟了上去。` },
  { minus: false, text: (f) => `${f.place}第${f.a}位有${f.b}只${f.bird}，第${f.x}位另有${f.c}只。` },
];

/** Every (a, b, c) of single digits for which a×b∓c gives the number; c < b when birds leave. */
function reckonings(number: number, minus: boolean): [number, number, number][] {
  const found: [number, number, number][] = [];
  for (let a = 1; a <= 9; a += 1) {
    for (let b = 2; b <= 9; b += 1) {
      const c = minus ? a * b - number : number - a * b;
      if (c >= 1 && c <= 9 && (!minus || c < b)) found.push([a, b, c]);
    }
  }
  return found;
}

/**
 * A new content for a record of this role and number, one that no earlier
 * record has: the sentence, then the reckoning, "{a}×{b}-{c}={number}号。" (平码)
 * or "…号特码。" (特码).
 */
function builtinContent(random: Random, role: DrawRole, number: number, used: Set<string>): string {
  const tellings = role === "flat" ? flatTellings : specialTellings;
  for (let attempt = 0; attempt < 10_000; attempt += 1) {
    const telling = pickOne(random, tellings);
    const options = reckonings(number, telling.minus);
    if (options.length === 0) continue;
    const [a, b, c] = pickOne(random, options);
    const x = pickOne(
      random,
      [1, 2, 3, 4, 5, 6, 7, 8, 9].filter((position) => position !== a),
    );
    const figures: Figures = { a, x, b, c, bird: pickOne(random, birds), place: pickOne(random, role === "flat" ? places : spots) };
    const reckoning = `${a}×${b}${telling.minus ? "-" : "+"}${c}=${number}号`;
    const content = role === "flat" ? `走到${figures.place}，${telling.text(figures)}${reckoning}。` : `第一次看到，${telling.text(figures)}${reckoning}特码。`;
    if (used.has(content)) continue;
    used.add(content);
    return content;
  }
  throw new Error(`无法为 ${number} 号写出新的句子`);
}

/**
 * The whole built-in dataset: 292 sources, 1189 records grouped by source in
 * source order (30 minutes apart in `occurred_at`, one minute apart in
 * `created_at`), and the four predictions with their choices.
 *
 * @example
 *   const dataset = generateBuiltinDataset();
 *   dataset.records[0]!.id; // "stress.builtin.0001"
 *   dataset.records.length; // 1189
 */
export function generateBuiltinDataset(): BuiltinDataset {
  const random = seededRandom(seed);
  const sources = builtinSources();
  const sizes = groupSizes(random, sources);
  const used = new Set<string>();
  const records: BuiltinRecord[] = [];
  sources.forEach((source, sourceIndex) => {
    for (let member = 0; member < (sizes[sourceIndex] ?? 0); member += 1) {
      const index = records.length;
      const stamp = new Date(firstCreatedAt + index * 60_000).toISOString();
      records.push({
        id: builtinRecordId(index + 1),
        content: builtinContent(random, source.role, source.number, used),
        source_id: source.id,
        shu: source.number,
        occurred_at: new Date(firstOccurredAt + index * 30 * 60_000).toISOString(),
        occurred_precision: "day",
        derivation: null,
        tag_ids: [],
        symbol_ids: [],
        gua_ids: [],
        created_at: stamp,
        updated_at: stamp,
        deleted_at: null,
      });
    }
  });
  return {
    recordsStamp: builtinRecordsStamp,
    sources: Object.fromEntries(sources.map((source) => [source.id, source.text])),
    records,
    predictions: builtinPredictions.map((prediction) => ({ ...prediction, choices: { ...prediction.choices } })),
    predictionsStamp: builtinPredictionsStamp,
  };
}
