import { useEffect, useState } from "preact/hooks";
import { DEFAULT_SETTINGS, THEMES, type ThemeId } from "../appearance/settings";

/** The theme applied to the document root; a root without a known one looks like the default. */
function appliedTheme(): ThemeId {
  const applied = document.documentElement.dataset.theme;
  return THEMES.find((theme) => theme.id === applied)?.id ?? DEFAULT_SETTINGS.theme;
}

/**
 * The current theme, following every change of the root's `data-theme` (the
 * settings page applies a choice at once), for colours that CSS alone cannot pick.
 *
 * @example
 *   const theme = useTheme();
 *   const ink = kindNumberInk("fc", theme); // "#8a6200" on shouhui, "#f5c518" on pu
 */
export function useTheme(): ThemeId {
  const [theme, setTheme] = useState(appliedTheme);
  useEffect(() => {
    const observer = new MutationObserver(() => setTheme(appliedTheme()));
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
    setTheme(appliedTheme());
    return () => observer.disconnect();
  }, []);
  return theme;
}
