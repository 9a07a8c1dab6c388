#pragma once
// Every toolkit version check of the GTK platform lives here.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or newer is needed: the bridge uses script messages with replies."
#endif
