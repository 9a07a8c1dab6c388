// The main window opens where it was closed, at the size it had, maximised if it
// was; what it remembers follows the window system's own reports of the window.

#include <vector>

#include "framework/gtk/gtk_parts.h"
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace lanxi::framework::gtk {
namespace {

std::vector<Rect> monitor_work_areas(GdkDisplay* display) {
  std::vector<Rect> areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    areas.push_back({area.x, area.y, area.width, area.height});
  }
  return areas;
}

/// Only X11 tells a program where its window is, and lets it say where the window goes.
bool positions_known(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(display);
#else
  (void)display;
  return false;
#endif
}

}  // namespace

WindowPlacement::WindowPlacement(GtkWindow* window, WindowStateFile file, const WindowState& fallback, int min_width,
                                 int min_height)
    : m_window(window), m_file(std::move(file)) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const auto areas = monitor_work_areas(display);
  m_state = fit_to_monitors(m_file.load(fallback), areas, min_width, min_height);
  if (!positions_known(display)) m_state.position.reset();
  m_before_last = m_state;

  gtk_window_set_default_size(window, m_state.width, m_state.height);
  if (m_state.position) gtk_window_move(window, m_state.position->x, m_state.position->y);
  if (m_state.maximized) gtk_window_maximize(window);
  // Counted from the window system's report, which also settles the size it returns to.
  m_state.maximized = false;

  g_signal_connect(window, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<WindowPlacement*>(self)->follow_geometry();
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer self) -> gboolean {
                     static_cast<WindowPlacement*>(self)->follow_maximized(
                         (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
                     return FALSE;
                   }),
                   this);
}

void WindowPlacement::follow_geometry() {
  // A maximised, tiled or full-screen window keeps the size it will return to.
  const auto flags = gdk_window_get_state(gtk_widget_get_window(GTK_WIDGET(m_window)));
  constexpr auto not_normal = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;
  if (flags & not_normal) return;
  m_before_last = m_state;
  gtk_window_get_size(m_window, &m_state.width, &m_state.height);
  if (!positions_known(gtk_widget_get_display(GTK_WIDGET(m_window)))) return;
  int x = 0;
  int y = 0;
  gtk_window_get_position(m_window, &x, &y);
  m_state.position = WindowState::Position{x, y};
}

void WindowPlacement::follow_maximized(bool maximized) {
  if (maximized && !m_state.maximized) {
    // The window system may report the maximised size before the state: that size
    // is then taken back, the window returns to the one before it.
    int width = 0;
    int height = 0;
    gtk_window_get_size(m_window, &width, &height);
    if (width == m_state.width && height == m_state.height) {
      m_state.width = m_before_last.width;
      m_state.height = m_before_last.height;
      m_state.position = m_before_last.position;
    }
  }
  m_state.maximized = maximized;
}

void WindowPlacement::page_colour(const std::string& colour) {
  if (colour == m_state.page_colour) return;
  m_state.page_colour = colour;
  save();
}

void WindowPlacement::save() const {
  if (auto failure = m_file.save(m_state)) g_warning("窗口状态未能保存：%s", failure->c_str());
}

}  // namespace lanxi::framework::gtk
