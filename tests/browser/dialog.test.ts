import { expect, test } from "./harness";
import type { Page } from "@playwright/test";

async function openProbe(page: Page, harnessUrl: string) {
  await page.goto(`${harnessUrl}?mode=dialog`);
  await page.waitForFunction(() => window.harness?.dialog !== null);
}

/** Asks the service from the page and keeps the answer in window.harness.answers. */
async function ask(page: Page, call: string) {
  await page.evaluate((source) => {
    const dialog = window.harness.dialog;
    if (!dialog) throw new Error("no dialog service");
    void (new Function("dialog", `return ${source}`)(dialog) as Promise<unknown>).then((answer) => window.harness.answers.push(answer));
  }, call);
  // A dialog is up and holds the focus before the test types.
  await page.waitForFunction(() => document.querySelector(".dialog")?.contains(document.activeElement) === true);
}

const answers = (page: Page) => page.evaluate(() => window.harness.answers);

test.describe("dialog service", () => {
  test.beforeEach(async ({ page, harnessUrl }) => {
    await openProbe(page, harnessUrl);
  });

  test("holds one history entry: back closes it as a dismissal, and a caller's entry added right after an answer stays", async ({ page }) => {
    const base = await page.evaluate(() => window.history.length);
    await ask(page, 'dialog.confirm("一")');
    expect(await page.evaluate(() => window.history.length)).toBe(base + 1);
    await page.goBack();
    await expect(page.getByRole("dialog")).toBeHidden();
    expect(await answers(page)).toEqual([false]);

    // The caller writes its own entry as soon as the answer arrives, as a page opening a level does.
    await ask(page, 'dialog.confirm("二").then((answer) => (history.pushState({ afterAnswer: true }, ""), answer))');
    await page.getByRole("button", { name: "确定" }).click();
    await expect.poll(() => answers(page)).toEqual([false, true]);
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => [window.history.state, window.history.length])).toEqual([{ afterAnswer: true }, base + 1]);
  });

  test("a confirm shows its texts, focuses cancel, and Enter there answers false", async ({ page }) => {
    await ask(page, 'dialog.confirm("删除后不可恢复，\\n确定删除？", { confirmLabel: "删除", danger: true })');
    const dialog = page.getByRole("dialog", { name: "请确认" });
    await expect(dialog).toBeVisible();
    await expect(dialog).toHaveAccessibleDescription("删除后不可恢复，\n确定删除？");
    await expect(dialog).toHaveAttribute("aria-modal", "true");
    await expect(page.getByRole("button", { name: "取消" })).toBeFocused();
    await expect(page.locator("body")).toHaveClass(/dialog-open/);
    await page.keyboard.press("Enter");
    await expect(dialog).toBeHidden();
    expect(await answers(page)).toEqual([false]);
    await expect(page.locator("body")).not.toHaveClass(/dialog-open/);
  });

  test("Enter on a confirm's main button or elsewhere answers true; Escape answers false", async ({ page }) => {
    await ask(page, 'dialog.confirm("一")');
    await page.keyboard.press("Tab");
    await expect(page.getByRole("button", { name: "确定" })).toBeFocused();
    await page.keyboard.press("Enter");
    await ask(page, 'dialog.confirm("二")');
    await page.keyboard.press("Escape");
    await ask(page, 'dialog.confirm("三")');
    await page.getByRole("dialog").locator(".dialog-title").click();
    await page.keyboard.press("Enter");
    await expect(page.getByRole("dialog")).toBeHidden();
    expect(await answers(page)).toEqual([true, false, true]);
  });

  test("Tab cycles among the dialog's controls in both directions", async ({ page }) => {
    await ask(page, 'dialog.prompt("名字", "白鹭")');
    const input = page.getByRole("textbox", { name: "请输入" });
    await expect(input).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(page.getByRole("button", { name: "取消" })).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(page.getByRole("button", { name: "确定" })).toBeFocused();
    await page.keyboard.press("Tab");
    await expect(input).toBeFocused();
    await page.keyboard.press("Shift+Tab");
    await expect(page.getByRole("button", { name: "确定" })).toBeFocused();
  });

  test("a prompt answers the field's untrimmed text on Enter, the empty text when emptied, null on cancel", async ({ page }) => {
    await ask(page, 'dialog.prompt("名字", "白鹭")');
    await expect(page.getByRole("textbox", { name: "请输入" })).toHaveValue("白鹭");
    await page.getByRole("textbox", { name: "请输入" }).fill(" 八哥 ");
    await page.keyboard.press("Enter");
    await ask(page, 'dialog.prompt("名字", "白鹭")');
    await page.getByRole("textbox", { name: "请输入" }).fill("");
    await page.getByRole("button", { name: "确定" }).click();
    await ask(page, 'dialog.prompt("名字")');
    await page.getByRole("button", { name: "取消" }).click();
    expect(await answers(page)).toEqual([" 八哥 ", "", null]);
  });

  test("Enter on a prompt's main button does its ordinary work: one answer with the text", async ({ page }) => {
    await ask(page, 'dialog.prompt("名字", "白鹭")');
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    await expect(page.getByRole("dialog")).toBeHidden();
    expect(await answers(page)).toEqual(["白鹭"]);
  });

  test("Enter and Escape while an input method composes leave the prompt open", async ({ page }) => {
    await ask(page, 'dialog.prompt("名字")');
    const input = page.getByRole("textbox", { name: "请输入" });
    // keyCode 229 without isComposing is what WebKit sends for the Enter that ends a composition.
    await input.evaluate((element) => {
      for (const init of [
        { key: "Enter", isComposing: true, keyCode: 229 },
        { key: "Enter", isComposing: false, keyCode: 229 },
        { key: "Enter", isComposing: true, keyCode: 13 },
        { key: "Escape", isComposing: true, keyCode: 229 },
      ]) {
        element.dispatchEvent(new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true }));
      }
    });
    await expect(page.getByRole("dialog")).toBeVisible();
    await input.press("Enter");
    expect(await answers(page)).toEqual([""]);
  });

  test("an alert has one button 知道了, takes the focus there, and every way of closing answers", async ({ page }) => {
    await ask(page, 'dialog.alert("已保存", { confirmLabel: "好", danger: true })');
    const alert = page.getByRole("alertdialog", { name: "提示" });
    await expect(alert.getByRole("button")).toHaveCount(1);
    await expect(page.getByRole("button", { name: "知道了" })).toBeFocused();
    await page.keyboard.press("Enter");
    await ask(page, 'dialog.alert("再一次")');
    await page.keyboard.press("Escape");
    await ask(page, 'dialog.alert("第三次")');
    await page.mouse.click(5, 5);
    await expect(alert).toBeHidden();
    expect(await answers(page)).toEqual([undefined, undefined, undefined]);
  });

  test("a press on the backdrop answers false, a drag from the dialog onto the backdrop does not close", async ({ page }) => {
    await ask(page, 'dialog.confirm("拖一下")');
    const box = await page.getByRole("dialog").boundingBox();
    if (!box) throw new Error("dialog not laid out");
    await page.mouse.move(box.x + box.width / 2, box.y + 20);
    await page.mouse.down();
    await page.mouse.move(5, 5, { steps: 4 });
    await page.mouse.up();
    await expect(page.getByRole("dialog")).toBeVisible();
    await page.mouse.click(5, 5);
    await expect(page.getByRole("dialog")).toBeHidden();
    expect(await answers(page)).toEqual([false]);
  });

  test("two confirms asked at once show one after the other, each caller getting its own answer", async ({ page }) => {
    await ask(page, 'dialog.confirm("第一个")');
    await ask(page, 'dialog.confirm("第二个")');
    await expect(page.getByRole("dialog")).toHaveCount(1);
    await expect(page.getByRole("dialog")).toHaveAccessibleDescription("第一个");
    await page.getByRole("button", { name: "确定" }).click();
    await expect(page.getByRole("dialog")).toHaveAccessibleDescription("第二个");
    await page.getByRole("button", { name: "取消" }).click();
    await expect(page.getByRole("dialog")).toBeHidden();
    expect(await answers(page)).toEqual([true, false]);
  });

  test("pressing the main button twice quickly answers once", async ({ page }) => {
    await ask(page, 'dialog.confirm("一次")');
    await page.getByRole("button", { name: "确定" }).dblclick();
    await expect(page.getByRole("dialog")).toBeHidden();
    expect(await answers(page)).toEqual([true]);
  });

  test("after closing, the focus returns to the button that opened the dialog", async ({ page }) => {
    await page.getByRole("button", { name: "打开确认" }).click();
    await expect(page.getByRole("button", { name: "取消" })).toBeFocused();
    await page.keyboard.press("Escape");
    await expect(page.getByRole("button", { name: "打开确认" })).toBeFocused();
    expect(await answers(page)).toEqual([false]);
  });
});

test("asking for the dialog service outside its provider fails at once", async ({ page, harnessUrl }) => {
  await page.goto(`${harnessUrl}?mode=outside`);
  await expect(page.locator("#outside-error")).toHaveText("useDialog 必须在 DialogProvider 内使用");
});
