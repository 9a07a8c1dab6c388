// The floor for the host's start-up: a bare WebKitGTK window showing a one-line
// page, reporting its first painted frame as the host's bench build does.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/gtk/first_frame_report.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 840);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  lanxi::framework::gtk::report_first_frame(content, "p");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title>bare</title><p>bare</p>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
}
