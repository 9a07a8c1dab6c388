import { useState } from "preact/hooks";
import { Modal } from "./Modal";

export interface AskRequest {
  title: string;
  message: string;
  /** An input dialog when set (pre-filled and selected); a confirmation otherwise. */
  value?: string;
  danger: boolean;
  answer: (value: string | boolean | null) => void;
}

/** Confirmations and inputs: "确定" answers the trimmed input (or yes), everything else nothing. */
export function AskDialog({ request }: { request: AskRequest }) {
  const [value, setValue] = useState(request.value ?? "");
  const cancel = () => request.answer(null);
  const accept = () => request.answer(request.value === undefined ? true : value.trim());
  return (
    <Modal title={request.title} onCancel={cancel}>
      <form
        class="ask"
        onSubmit={(event) => {
          event.preventDefault();
          accept();
        }}
      >
        <p class="ask-message">{request.message}</p>
        {request.value !== undefined && (
          <input class="field" type="text" value={value} aria-label={request.title} onInput={(event) => setValue(event.currentTarget.value)} />
        )}
        <div class="modal-buttons">
          <button type="button" onClick={cancel}>
            取消
          </button>
          <button type="submit" class={request.danger ? "primary danger" : "primary"}>
            确定
          </button>
        </div>
      </form>
    </Modal>
  );
}
