import { useState } from "preact/hooks";
import { AppInfo } from "../../../data/appInfo";
import { clearAllRecords, countLiveRecords, loadSampleRecords, readLiveRecords, removeStressRecords } from "../../../data/records";
import { exportNotebook } from "../../../exchange/ui/exportFile";
import { publicKnowledgeBase } from "../../../kb/knowledgeBase";
import { kbVerifyLabels, kbVerifyPendingLabel, knowledgeBaseLabel, verifyKnowledgeBase } from "../../../kb/verify";
import { useDialog } from "../../components/DialogProvider";
import { PageHeader } from "../../components/PageHeader";
import { SegmentedControl } from "../../components/SegmentedControl";
import { useAsync, useRecordsQuery } from "../../components/useAsync";
import { navigate } from "../../navigation/navigator";
import { chooseSetting, loadSettings, SIZES, THEMES, type AppSettings, type SizeId } from "../../appearance/settings";
import { exportMessage, livePresetCount, removePresetMessage, removePresetQuestion, sampleLoadMessage } from "./settingsPage";
import { BackupSection } from "./BackupSection";
import { SettingsLink as Link, SettingsRow as Row } from "./SettingsRows";
import "./SettingsPage.css";

/** What the desktop workspace changes when it embeds the page. */
export interface SettingsPageProps {
  /** Opens the import wizard in place of the route `import` (the workspace's overlay). */
  openImport?: () => void;
  /** A demonstration build; the build's own switch unless a test says otherwise. */
  demo?: boolean;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * The settings page 设置: appearance, the data actions, the about section.
 *
 * @example
 *   <SettingsPage openImport={() => setOverlay("import")} />
 */
export function SettingsPage({ openImport, demo = AppInfo.demo }: SettingsPageProps) {
  const [settings, setSettings] = useState<AppSettings>(loadSettings);
  const [message, setMessage] = useState("");
  const choose = (change: Partial<AppSettings>) => setSettings(chooseSetting(change));
  return (
    <div class="settings-page">
      <PageHeader kicker={`${AppInfo.name} · 设置`} title="设置" description="外观与数据" />
      <section class="settings-section" aria-labelledby="settings-appearance">
        <h2 id="settings-appearance">外观</h2>
        <div class="settings-themes">
          {THEMES.map((theme) => (
            <button type="button" key={theme.id} class="settings-theme" aria-pressed={settings.theme === theme.id} onClick={() => choose({ theme: theme.id })}>
              <span class="settings-theme-strip" style={{ background: theme.swatches[0] }} aria-hidden="true">
                {theme.swatches.map((colour, index) => (
                  <span key={colour} class="settings-theme-swatch" style={{ background: colour, opacity: index === 0 ? 1 : 0.9 }} />
                ))}
              </span>
              <span class="settings-theme-name">{theme.name}</span>
              <span class="settings-theme-hint">{theme.hint}</span>
              <span class="settings-theme-inspiration">{theme.inspiration}</span>
            </button>
          ))}
        </div>
        <div class="settings-card">
          <div class="settings-row">
            <span class="settings-row-label" id="settings-size-label">
              字号
            </span>
            <SegmentedControl
              label="字号"
              options={SIZES.map((size) => ({ value: size.id, label: size.label }))}
              value={settings.size}
              onChange={(size: SizeId) => choose({ size })}
            />
          </div>
        </div>
      </section>
      <DataSection demo={demo} openImport={openImport} say={setMessage} />
      <p class="settings-message" role="status">
        {message}
      </p>
      {demo && (
        <p class="settings-note">
          示例数据 = 用户故事 §4.1 的 9 条真实记录，只用于演示，可随时清空。 演示站保留清空 / 示例数据 / 导入替换，均标注“仅演示”；正式版没有这些入口。
        </p>
      )}
      <BackupSection demo={demo} say={setMessage} />
      <AboutSection />
    </div>
  );
}

function DataSection({ demo, openImport, say }: { demo: boolean; openImport?: () => void; say: (text: string) => void }) {
  const dialog = useDialog();
  const counts = useRecordsQuery(async () => ({ live: await countLiveRecords(), preset: livePresetCount(await readLiveRecords()) }));
  const preset = demo ? 0 : (counts.value?.preset ?? 0);

  const removePreset = async () => {
    if (!(await dialog.confirm(removePresetQuestion(preset), { confirmLabel: "移除", danger: true }))) return;
    say(
      removePresetMessage(
        await removeStressRecords().then(
          (removed) => ({ ok: true as const, removed }),
          (error: unknown) => ({ ok: false as const, error }),
        ),
      ),
    );
  };
  const exportAll = async () => {
    say(
      exportMessage(
        await exportNotebook().then(
          (outcome) => ({ ok: true as const, outcome }),
          (error: unknown) => ({ ok: false as const, error }),
        ),
      ),
    );
  };
  const loadSamples = async () => {
    say(await loadSampleRecords().then(sampleLoadMessage, (error: unknown) => messageOf(error)));
  };
  const clearAll = async () => {
    if (!(await dialog.confirm("清空全部记录？此操作不可恢复。", { confirmLabel: "清空", danger: true }))) return;
    say(
      await clearAllRecords().then(
        () => "已清空",
        (error: unknown) => messageOf(error),
      ),
    );
  };

  return (
    <section class="settings-section" aria-labelledby="settings-data">
      <h2 id="settings-data">数据</h2>
      <div class="settings-card">
        <Row label="现有记录">{counts.value === undefined ? "…" : `${counts.value.live} 条`}</Row>
        {preset > 0 && (
          <Row label="预置数据" badge="仅此安装包">
            <Link onPress={removePreset}>移除 {preset} 条</Link>
          </Row>
        )}
        <Row label="导入">
          <Link onPress={() => (openImport ? openImport() : navigate({ name: "import" }))}>选择文件</Link>
        </Row>
        <Row label="导出">
          <Link onPress={exportAll}>存成文件</Link>
        </Row>
        {demo && (
          <>
            <Row label="示例数据" badge="仅演示">
              <Link onPress={loadSamples}>载入</Link>
            </Row>
            <Row label="清空" badge="仅演示">
              <Link onPress={clearAll} danger>
                全部删除
              </Link>
            </Row>
          </>
        )}
      </div>
    </section>
  );
}

function AboutSection() {
  const verified = useAsync(verifyKnowledgeBase, []);
  return (
    <section class="settings-section" aria-labelledby="settings-about">
      <h2 id="settings-about">关于</h2>
      <div class="settings-card">
        <Row label="产品">{AppInfo.name}</Row>
        <Row label="版本">{AppInfo.version}</Row>
        <Row label="内置资料">{knowledgeBaseLabel(publicKnowledgeBase)}</Row>
        <Row label="资料完整性">{verified.value === undefined ? kbVerifyPendingLabel : kbVerifyLabels[verified.value]}</Row>
      </div>
      <p class="settings-note">你的数据只存在这台设备上，不会上传；唯一例外是每 7 天一次的备份（明文 JSON，不加密）。</p>
    </section>
  );
}
