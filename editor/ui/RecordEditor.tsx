import { useState } from "preact/hooks";
import type { RecordDraft } from "../recordForm";
import { Modal } from "./Modal";

interface RecordEditorProps {
  title: "编辑记录" | "新建记录";
  initial: RecordDraft;
  onSave: (draft: RecordDraft) => Promise<string | null>;
  onClose: () => void;
}

type Field = keyof RecordDraft;

const fields: { key: Field; label: string; placeholder: string; multiline?: boolean; hint?: string }[] = [
  { key: "content", label: "内容", placeholder: "看到什么 / 听到什么，一两行即可", multiline: true },
  { key: "shu", label: "术（数）", placeholder: "0–100" },
  { key: "date", label: "日期", placeholder: "2026-11-17 或 2026-11-17 08:30", hint: "留空表示未记录时间" },
  { key: "tags", label: "标签", placeholder: "鸟、晨间（用顿号或逗号分隔）" },
  { key: "symbols", label: "象", placeholder: "天、地" },
  { key: "guas", label: "卦", placeholder: "震、坤" },
  { key: "derivation", label: "推算过程", placeholder: "选填", multiline: true },
];

/** The form for one record; the session checks and saves it and answers the error line. */
export function RecordEditor({ title, initial, onSave, onClose }: RecordEditorProps) {
  const [draft, setDraft] = useState(initial);
  const [error, setError] = useState("");
  const [saving, setSaving] = useState(false);
  const set = (key: Field, value: string) => setDraft((current) => ({ ...current, [key]: value }));
  const save = async () => {
    setSaving(true);
    const problem = await onSave(draft);
    setSaving(false);
    if (problem) setError(problem);
  };
  return (
    <Modal
      title={title}
      onCancel={onClose}
      wide
      headerAction={
        <button type="button" class="plain" onClick={onClose}>
          关闭
        </button>
      }
    >
      <form
        class="record-form"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        {fields.map((field) => (
          <label key={field.key} class="form-field">
            <span class="form-label">{field.label}</span>
            {field.multiline ? (
              <textarea
                class="field"
                rows={field.key === "content" ? 3 : 2}
                placeholder={field.placeholder}
                value={draft[field.key]}
                onInput={(event) => set(field.key, event.currentTarget.value)}
              />
            ) : (
              <input
                class="field"
                type={field.key === "shu" ? "number" : "text"}
                min={field.key === "shu" ? 0 : undefined}
                max={field.key === "shu" ? 100 : undefined}
                step={field.key === "shu" ? 1 : undefined}
                inputMode={field.key === "shu" ? "numeric" : undefined}
                placeholder={field.placeholder}
                value={draft[field.key]}
                onInput={(event) => set(field.key, event.currentTarget.value)}
              />
            )}
            {field.hint && <span class="form-hint">{field.hint}</span>}
          </label>
        ))}
        <p class="form-error" role="alert">
          {error}
        </p>
        <div class="modal-buttons">
          <button type="button" onClick={onClose}>
            取消
          </button>
          <button type="submit" class="primary" disabled={saving}>
            保存
          </button>
        </div>
      </form>
    </Modal>
  );
}
