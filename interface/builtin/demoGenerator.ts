import type { Record } from "../data/record";

/** The phrase tables of the demonstration records, each used cyclically. */
const timesOfDay = ["清晨五点四十", "早上六点二十", "上午八点五十", "午后一点半", "下午四点一刻", "傍晚六点十分", "夜里八点"];
const weather = [
  "天刚蒙蒙亮，东边有一层鱼肚白",
  "下着细雨，地面湿了一层",
  "风从东南方向吹过来，树叶一直在响",
  "云压得很低，像是要下雨",
  "太阳刚从楼后落下去，天还亮着",
  "空气里有股潮湿的土味",
  "雾还没散，远处的楼只看得见轮廓",
];
const places = ["我打开窗户", "走到松园路拐角", "站在楼顶的水泥台上", "在马路对面等车", "经过小区东门", "沿着河边慢慢走", "在菜市场门口停下"];
const closingRemarks = [
  "楼下早点摊刚支起来，路上还没什么人。",
  "远处有救护车的声音，风把树叶吹得直响。",
  "我站着看了大约两分钟，看了一会儿才回屋。",
  "邻居说这几天外面特别热闹，可能跟天气有关。",
  "手机上看时间，已经过去了一刻钟。",
  "我把这件事记下来，怕过几天就忘了。",
  "路边积着一层薄薄的水，鞋底沾了泥。",
  "对面的窗户也打开了，有人在阳台上收衣服。",
  "26 号楼的灯还亮着，楼下有只狗叫了两声。",
  "一只鸟飞过屋顶，影子从墙上划过去。",
];
const derivations = [
  "按方位、只数与时辰合算，得此数。",
  "东南属木，两只为二，再合时辰，得此数。",
  "以落点宫位为主，只数为辅，起得这个数。",
  "先看飞走方向，再数只数，最后合时辰。",
];
/** Local clock times of the three records of each day, as [hours, minutes]. */
const clockTimes: readonly (readonly [number, number])[] = [
  [6, 40],
  [10, 20],
  [14, 10],
];

/** Who or what a record watches: its subjects, what they do and where they go. */
interface SubjectTables {
  subjects: readonly string[];
  actions: readonly string[];
  directions: readonly string[];
}

const birds: SubjectTables = {
  subjects: ["两只白鹭", "一只八哥", "三只麻雀", "一群喜鹊", "两只灰鸽子"],
  actions: ["从东南方向飞来", "停在梧桐树上", "沿着屋檐来回走", "在草地上低头啄食", "叫了两声又飞起来", "绕着楼顶盘旋了两圈"],
  directions: ["朝九位方向飞走", "往三位楼顶落下去", "飞向六位", "在二位停了一会儿", "顺着风往西北去了", "朝马路对面飞去"],
};
const people: SubjectTables = {
  subjects: ["隔壁家的小孩", "一位晨练的老人", "推着婴儿车的年轻妈妈", "楼下卖菜的阿姨"],
  actions: ["在楼下追着一只皮球跑", "蹲在路边看蚂蚁", "背着书包往东门走", "在河边慢慢打太极", "在树下压腿", "推着婴儿车停在路口"],
  directions: ["往小区东门去了", "朝河边走去", "在路口停了一会儿", "顺着小路往回走"],
};
const cats: SubjectTables = {
  subjects: ["一只黑猫", "一只橘猫"],
  actions: ["蹲在墙根一动不动", "从墙头轻轻跳下来", "在台阶上蜷成一团", "沿着墙根慢慢走"],
  directions: ["往车底钻了进去", "朝花坛那边去了", "在门口停了一会儿"],
};

/** Notes added to a few records, each with the index rule that adds it (a mod m = r). */
const addedNotes: readonly { modulus: number; remainder: number; text: string }[] = [
  { modulus: 97, remainder: 13, text: " 编号 26 的鸟从窗前飞走。" },
  { modulus: 131, remainder: 17, text: " 今天飞走了好几只。" },
  { modulus: 149, remainder: 19, text: " 一只鸟飞过屋檐。" },
];

/**
 * The element at `index`, wrapping around the list.
 *
 * @example
 *   pick(["a", "b", "c"], 4); // "b"
 */
export function pick<T>(list: readonly T[], index: number): T {
  const item = list[index % list.length];
  if (item === undefined) throw new Error("从空列表中选取");
  return item;
}

export interface DemoOptions {
  /** The time the records are generated at; the current time when absent. */
  now?: Date;
  birdTag?: string | undefined;
  morningTag?: string | undefined;
  directionTag?: string | undefined;
  symbolIds?: readonly string[];
  guaIds?: readonly string[];
}

function demoContent(a: number, subject: SubjectTables): string {
  const time = pick(timesOfDay, a);
  const sky = pick(weather, 3 * a);
  const place = pick(places, 2 * a);
  const closing = pick(closingRemarks, 7 * a);
  const who = pick(subject.subjects, a);
  const action = pick(subject.actions, 3 * a);
  const direction = pick(subject.directions, 5 * a);
  const sentences = [
    `${time}，${sky}。${place}，看见${who}${action}，${direction}。${closing}`,
    `${place}的时候，${time}，${sky}。${who}${action}，${direction}。${closing}`,
    `${time}，${sky}。${place}，${who}${action}；过了一会儿，${direction}。${closing}`,
  ];
  const notes = addedNotes.filter((note) => a % note.modulus === note.remainder).map((note) => note.text);
  return pick(sentences, a) + notes.join("");
}

function demoTags(a: number, isBird: boolean, options: DemoOptions): string[] {
  const tags: (string | undefined)[] = [
    isBird && a % 3 === 0 ? options.birdTag : undefined,
    a % 3 === 0 && a % 7 <= 1 ? options.morningTag : undefined,
    isBird && a % 5 === 0 ? options.directionTag : undefined,
  ];
  return tags.filter((tag): tag is string => tag !== undefined && tag !== "");
}

/**
 * Deterministic demonstration records: three a day at 06:40, 10:20 and 14:10
 * local time, going back one day per three records from `now`'s day; numbers
 * 0…100 cyclically; ids "stress.00000" onwards. Pure apart from reading the
 * clock when `now` is absent.
 *
 * @example
 *   const [first] = generateDemoRecords(4, { now: new Date(2026, 11, 6, 15) });
 *   first!.id;         // "stress.00000"
 *   first!.derivation; // "按方位、只数与时辰合算，得此数。"
 */
export function generateDemoRecords(count: number = 3000, options: DemoOptions = {}): Record[] {
  const now = options.now ?? new Date();
  const symbolIds = options.symbolIds ?? [];
  const guaIds = options.guaIds ?? [];
  const records: Record[] = [];
  for (let a = 0; a < count; a += 1) {
    const [hours, minutes] = pick(clockTimes, a);
    const occurred = new Date(now.getFullYear(), now.getMonth(), now.getDate() - Math.floor(a / 3), hours, minutes, 0, 0);
    const kind = a % 10;
    const subject = kind <= 6 ? birds : kind <= 8 ? people : cats;
    const withFigures = a % 6 === 0;
    const stamp = new Date(now.getTime() - a * 60_000).toISOString();
    records.push({
      id: `stress.${String(a).padStart(5, "0")}`,
      content: demoContent(a, subject),
      source: null,
      shu: a % 101,
      occurred_at: occurred.toISOString(),
      occurred_precision: "minute",
      derivation: withFigures ? pick(derivations, Math.floor(a / 6)) : null,
      tag_ids: demoTags(a, subject === birds, options),
      symbol_ids: withFigures && symbolIds.length > 0 ? [pick(symbolIds, a)] : [],
      gua_ids: withFigures && guaIds.length > 0 ? [pick(guaIds, a)] : [],
      created_at: stamp,
      updated_at: stamp,
      deleted_at: null,
    });
  }
  return records;
}
