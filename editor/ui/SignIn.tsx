import { useState } from "preact/hooks";

interface SignInProps {
  name: string;
  error: string;
  onSignIn: (token: string, name: string) => void;
}

/** The sign-in panel: the edit token and an optional display name. */
export function SignIn({ name, error, onSignIn }: SignInProps) {
  const [token, setToken] = useState("");
  const [who, setWho] = useState(name);
  return (
    <form
      class="signin"
      onSubmit={(event) => {
        event.preventDefault();
        onSignIn(token, who);
      }}
    >
      <h2>需要编辑口令</h2>
      <p class="muted">口令只保存在这台设备的浏览器里，第一次输入后自动记住。</p>
      <label class="form-field">
        <span class="form-label">编辑口令</span>
        <input class="field" type="password" autocomplete="current-password" value={token} onInput={(event) => setToken(event.currentTarget.value)} />
      </label>
      <label class="form-field">
        <span class="form-label">你的名字</span>
        <input class="field" type="text" maxLength={12} value={who} onInput={(event) => setWho(event.currentTarget.value)} />
        <span class="form-hint">名字用于显示「谁正在编辑」，可留空。</span>
      </label>
      <p class="form-error" role="alert">
        {error}
      </p>
      <button type="submit" class="primary">
        进入
      </button>
    </form>
  );
}
