// The icon of every window and message box the program opens.

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {

void set_default_icon(const std::string& icon_name) {
  // Installed, the icon theme has the program's icon in every size; it then follows the theme.
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon_name.c_str())) {
    gtk_window_set_default_icon_name(icon_name.c_str());
    return;
  }
  GList* icons = nullptr;
  for (const char* size : {"32", "128", "256"}) {
    const std::string resource = "/com/chengchuan/mingjian/icons/" + std::string(size) + ".png";
    if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(resource.c_str(), nullptr)) icons = g_list_append(icons, icon);
  }
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace lanxi::framework::gtk
