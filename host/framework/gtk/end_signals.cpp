// A SIGTERM, SIGINT or SIGHUP ends the program as the page's own close of its window
// does: the page finishes its queued writes first, and nobody is asked anything
// (page_finish.cpp).
//
// A signal sent to the whole process group (Ctrl+C, a closed terminal) or to every
// process of the control group (systemd) reaches WebKit's web and network processes as
// well, and the page's queued writes pass through both. So the program keeps these
// signals blocked from the top of main: every thread it starts inherits the mask, and so
// does every process WebKit launches (GSubprocess resets their handlers, not the mask),
// which then ends only when this one does, as its connection to it closes. A program
// opened through g_spawn or the desktop's default application starts with an empty mask.
// The program itself takes the signals on a thread of its own that leaves them
// unblocked, or on a thread a library started before main (WebKit's JavaScript engine
// has one): GLib's handler runs wherever they land and wakes the main loop.

#include <glib-unix.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include "framework/application.h"
#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework {

void hold_end_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal_number);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // The one thread that always takes them, whatever the libraries' own threads do.
  std::thread([set] {
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    for (;;) pause();
  }).detach();
}

namespace gtk {
namespace {

/// Past the page's own bound, for the window's close to go its way: a close that still
/// has not ended the program by then (a message box's loop holding it) is cut short.
constexpr guint end_limit_ms = finish_limit_ms + 2000;

/// Ends the process at once, as the signal would have without a handler.
[[noreturn]] void end_now(int signal_number) {
  std::signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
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

}  // namespace gtk
}  // namespace lanxi::framework
