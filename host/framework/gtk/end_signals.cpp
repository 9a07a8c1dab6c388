// A SIGTERM, SIGINT or SIGHUP sent to the program (kill, pkill, a service manager)
// ends it as the page's own close of its window does: the page finishes its queued
// writes first, and nobody is asked anything (page_finish.cpp). A signal sent to the
// whole process group or control group reaches WebKit's web process as well, which
// ends at once with the page in it: that is out of this process's hands.

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework::gtk {
namespace {

/// Past the page's own bound, for the window's close to go its way: a close that still
/// has not ended the program by then (a message box's loop holding it) is cut short.
constexpr guint end_limit_ms = finish_limit_ms + 2000;

/// Ends the process at once, as the signal would have without a handler.
[[noreturn]] void end_now(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
  std::_Exit(128 + signal_number);
}

}  // namespace

struct EndSignals::Source {
  EndSignals* owner;
  int signal_number;
};

EndSignals::EndSignals(std::function<bool()> close) : m_close(std::move(close)) {
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    auto* source = new Source{this, signal_number};
    m_sources.push_back(g_unix_signal_add_full(
        G_PRIORITY_HIGH, signal_number,
        +[](gpointer data) -> gboolean {
          auto* source = static_cast<Source*>(data);
          source->owner->received(source->signal_number);
          return G_SOURCE_CONTINUE;
        },
        source, +[](gpointer data) { delete static_cast<Source*>(data); }));
  }
}

EndSignals::~EndSignals() {
  for (const guint source : m_sources) g_source_remove(source);
  if (m_limit != 0) g_source_remove(m_limit);
}

void EndSignals::received(int signal_number) {
  if (m_first != 0) {
    // A second SIGTERM or SIGINT says the user will not wait. A SIGHUP says only that the
    // terminal or the session is gone: systemd sends one right behind its SIGTERM, and a
    // shell passes its own on to a job that has had the terminal's.
    if (signal_number != SIGHUP) end_now(signal_number);
    return;
  }
  m_first = signal_number;
  if (!m_close()) end_now(signal_number);
  m_limit = g_timeout_add(
      end_limit_ms, +[](gpointer data) -> gboolean { end_now(static_cast<EndSignals*>(data)->m_first); }, this);
}

}  // namespace lanxi::framework::gtk
