import type { ComponentChildren } from "preact";
import "./SettingsRows.css";

/** One row of a settings card: its label (with an optional badge) and its value or action. */
export function SettingsRow({ label, badge, children }: { label: string; badge?: string; children?: ComponentChildren }) {
  return (
    <div class="settings-row">
      <span class="settings-row-label">
        {label}
        {badge && <span class="settings-badge">{badge}</span>}
      </span>
      <span class="settings-row-value">{children}</span>
    </div>
  );
}

/** The link-like button of a settings row. */
export function SettingsLink({
  onPress,
  danger = false,
  disabled = false,
  children,
}: {
  onPress: () => unknown;
  danger?: boolean;
  disabled?: boolean;
  children?: ComponentChildren;
}) {
  return (
    <button type="button" class={danger ? "settings-link is-danger" : "settings-link"} disabled={disabled} onClick={() => void onPress()}>
      {children}
    </button>
  );
}
