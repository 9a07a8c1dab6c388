/**
 * The nine sample records offered to an empty notebook, in table order.
 *
 * @example
 *   sampleRecords[0]; // { content: "首次打开窗户飞向9位两只鸟马路对面近处", shu: 18 }
 */
export const sampleRecords: readonly { readonly content: string; readonly shu: number }[] = [
  { content: "首次打开窗户飞向9位两只鸟马路对面近处", shu: 18 },
  { content: "走到松园路三位楼顶上停了一只鸟", shu: 30 },
  { content: "走到跟前二位楼顶停了一只鸟", shu: 21 },
  { content: "敬畏。马路对面飞向三位两只鸟", shu: 32 },
  { content: "从前面飞来两只白鹭鸟飞到跟前飞向6位跟前飞过为", shu: 26 },
  { content: "前面九位飞来，两只白鹭鸟", shu: 18 },
  { content: "飞进深来两只白鹭鸟飞进深飞向6位", shu: 26 },
  { content: "前面跟前飞向4位4只鸟为44号跟前走到二位跟前，飞向7位跟前地上两只八哥鸟", shu: 27 },
  { content: "从二位飞来7位，两只白鹭鸟为跟前为27号飞向6位", shu: 26 },
];

/**
 * The sample contents, by which untouched samples are recognised.
 *
 * @example
 *   sampleContents.has("前面九位飞来，两只白鹭鸟"); // true
 */
export const sampleContents: ReadonlySet<string> = new Set(sampleRecords.map((row) => row.content));
