/** The key of one of the four lottery kinds, in the order they are offered everywhere. */
export type LotteryKindKey = "aomen" | "hk" | "fc" | "dlt";

/** The name by which the interface shows a kind; also what a draw mention's `type` holds. */
export type LotteryKindLabel = "澳术" | "香术" | "福术" | "体术";

/** One lottery kind: how many numbers a prediction holds in each part, and their maxima (numbers start at 1). */
export interface LotteryKind {
  key: LotteryKindKey;
  label: LotteryKindLabel;
  flatCount: number;
  specialCount: number;
  flatMax: number;
  specialMax: number;
  /** Tints everything that belongs to the kind. */
  color: string;
}

/** The two parts of a draw: front-area numbers (平码) and back-area numbers (特码). */
export type DrawRole = "flat" | "special";

export interface DrawRoleInfo {
  key: DrawRole;
  label: string;
  hint: string;
}

const kindsByKey: { readonly [K in LotteryKindKey]: LotteryKind } = {
  aomen: { key: "aomen", label: "澳术", flatCount: 6, specialCount: 1, flatMax: 49, specialMax: 49, color: "#c4261b" },
  hk: { key: "hk", label: "香术", flatCount: 6, specialCount: 1, flatMax: 49, specialMax: 49, color: "#0b7a4b" },
  fc: { key: "fc", label: "福术", flatCount: 6, specialCount: 1, flatMax: 33, specialMax: 16, color: "#f5c518" },
  dlt: { key: "dlt", label: "体术", flatCount: 5, specialCount: 2, flatMax: 35, specialMax: 12, color: "#2348c9" },
};

const keysByLabel: { readonly [L in LotteryKindLabel]: LotteryKindKey } = {
  澳术: "aomen",
  香术: "hk",
  福术: "fc",
  体术: "dlt",
};

/**
 * The four kinds in their fixed order.
 *
 * @example
 *   lotteryKinds.map((kind) => kind.label); // ["澳术", "香术", "福术", "体术"]
 */
export const lotteryKinds: readonly LotteryKind[] = [kindsByKey.aomen, kindsByKey.hk, kindsByKey.fc, kindsByKey.dlt];

const flatRole: DrawRoleInfo = { key: "flat", label: "平码", hint: "前区号码" };
const specialRole: DrawRoleInfo = { key: "special", label: "特码", hint: "后区号码" };

/**
 * The two roles, flat first.
 *
 * @example
 *   drawRoles[1]; // { key: "special", label: "特码", hint: "后区号码" }
 */
export const drawRoles: readonly DrawRoleInfo[] = [flatRole, specialRole];

const kindKeysByName = new Map<string, LotteryKindKey>([
  ["aomen", "aomen"],
  ["澳术", "aomen"],
  ["澳门", "aomen"],
  ["hk", "hk"],
  ["香术", "hk"],
  ["香港", "hk"],
  ["fc", "fc"],
  ["福术", "fc"],
  ["福彩", "fc"],
  ["dlt", "dlt"],
  ["体术", "dlt"],
  ["大乐透", "dlt"],
]);

/**
 * Whether a value is one of the four kind keys (for values read from storage or files).
 *
 * @example
 *   isLotteryKindKey("fc"); // true
 *   isLotteryKindKey("福术"); // false
 */
export function isLotteryKindKey(value: unknown): value is LotteryKindKey {
  return typeof value === "string" && Object.hasOwn(kindsByKey, value);
}

/**
 * The kind of a key.
 *
 * @example
 *   lotteryKind("dlt").specialCount; // 2
 */
export function lotteryKind(key: LotteryKindKey): LotteryKind {
  return kindsByKey[key];
}

/**
 * The key of the kind shown under a label.
 *
 * @example
 *   kindKeyOfLabel("香术"); // "hk"
 */
export function kindKeyOfLabel(label: LotteryKindLabel): LotteryKindKey {
  return keysByLabel[label];
}

/**
 * The kind key that a kind name stands for: the key itself, the label, or the
 * everyday name of the lottery. Anything else resolves to undefined.
 *
 * @example
 *   kindKeyFor("澳门");   // "aomen"
 *   kindKeyFor("大乐透"); // "dlt"
 *   kindKeyFor("澳");     // undefined
 */
export function kindKeyFor(name: string): LotteryKindKey | undefined {
  return kindKeysByName.get(name);
}

/**
 * The label and hint of a role.
 *
 * @example
 *   drawRole("flat").label; // "平码"
 */
export function drawRole(role: DrawRole): DrawRoleInfo {
  return role === "flat" ? flatRole : specialRole;
}

/**
 * The numbers of one part of a kind, 1 to its maximum, ascending.
 *
 * @example
 *   numberRange("dlt", "special"); // [1, 2, …, 12]
 */
export function numberRange(key: LotteryKindKey, role: DrawRole): number[] {
  const kind = lotteryKind(key);
  const max = role === "flat" ? kind.flatMax : kind.specialMax;
  return Array.from({ length: max }, (_, index) => index + 1);
}

/** The themes under which the 福术 yellow stays readable as number text. */
const themesKeepingFcYellow = new Set(["jin", "pu"]);

/**
 * The colour of number text in a kind's colour. The 福术 yellow is too light
 * for text on most themes, so a darker ink stands in for it there.
 *
 * @example
 *   kindNumberInk("fc", "shouhui"); // "#8a6200"
 *   kindNumberInk("fc", "jin");     // "#f5c518"
 *   kindNumberInk("hk", "shouhui"); // "#0b7a4b"
 */
export function kindNumberInk(key: LotteryKindKey, theme: string): string {
  if (key === "fc" && !themesKeepingFcYellow.has(theme)) return "#8a6200";
  return lotteryKind(key).color;
}
