// Files dropped on the window from outside (a file manager, the desktop). The web
// engine gives the page such a drop with no files in it, so the window takes
// these drops itself; drags inside the page and dropped text stay the engine's.

#include <algorithm>
#include <cctype>
#include <string_view>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

struct FileDrop {
  std::function<void(const commands::PickedFile&)> opened;
};

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

/// A drag from another program that offers file addresses.
bool outside_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list()) return true;
  }
  return false;
}

bool json_name(std::string_view path) {
  constexpr std::string_view extension = ".json";
  if (path.size() <= extension.size()) return false;
  return std::equal(extension.rbegin(), extension.rend(), path.rbegin(),
                    [](char wanted, char got) { return wanted == std::tolower(static_cast<unsigned char>(got)); });
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, int, int, guint time, gpointer) {
  if (!outside_file_drag(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* view, GdkDragContext* context, guint, gpointer) {
  if (outside_file_drag(context)) g_signal_stop_emission_by_name(view, "drag-leave");
}

gboolean on_drop(GtkWidget* view, GdkDragContext* context, int, int, guint time, gpointer) {
  if (!outside_file_drag(context)) return FALSE;
  gtk_drag_get_data(view, context, uri_list(), time);
  return TRUE;
}

/// The first local .json file of the drop is opened; a drop without one is refused.
void on_data(GtkWidget* view, GdkDragContext* context, int, int, GtkSelectionData* data, guint, guint time,
             gpointer self) {
  if (!outside_file_drag(context)) return;
  g_signal_stop_emission_by_name(view, "drag-data-received");
  char** uris = gtk_selection_data_get_uris(data);
  bool taken = false;
  for (char** uri = uris; uri && *uri && !taken; ++uri) {
    char* native = g_filename_from_uri(*uri, nullptr, nullptr);
    if (native && json_name(native)) {
      static_cast<FileDrop*>(self)->opened(picked_file(native));
      taken = true;
    }
    g_free(native);
  }
  g_strfreev(uris);
  gtk_drag_finish(context, taken, FALSE, time);
}

}  // namespace

void accept_file_drops(WebKitWebView* view, std::function<void(const commands::PickedFile&)> opened) {
  auto* drop = new FileDrop{std::move(opened)};
  g_object_set_data_full(G_OBJECT(view), "lanxi-file-drop", drop,
                         [](gpointer data) { delete static_cast<FileDrop*>(data); });
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), drop);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), drop);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), drop);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), drop);
}

}  // namespace lanxi::framework::gtk
