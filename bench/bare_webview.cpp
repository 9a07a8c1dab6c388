// The floor for the host's start-up: a bare WebKitGTK window showing a heading and
// a Chinese paragraph in the faces the interface draws its first frame in (the
// serif of its titles, the sans of its text), reporting its first frame as
// presented as the host's bench build does.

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
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><meta charset=utf-8><title>bare</title>"
                            "<h1 style=\"font-family:'Noto Serif CJK SC',serif\">观象 1189 条</h1>"
                            "<p style=\"font-family:'Noto Sans CJK SC',sans-serif\">第一次看到，屋檐第2位停着9只斑鸠，"
                            "转眼飞走了6只。2×9-6=12，记为 12 号特码。</p>",
                            "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
}
