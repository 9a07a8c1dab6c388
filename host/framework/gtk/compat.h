#pragma once
// Every toolkit version check of the GTK platform lives here.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed: the bridge uses script messages with replies."
#endif

/// The X server paints a newly mapped window in its background colour before the
/// toolkit draws a thing; GTK 3.22 deprecated setting it, yet nothing replaced it.
inline void set_window_system_background(GdkWindow* window, const GdkRGBA& colour) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(window, &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
}
