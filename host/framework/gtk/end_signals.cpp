// A SIGTERM, SIGINT or SIGHUP ends the program as the page's own close of its window
// does: the page finishes its queued writes first, and nobody is asked anything
// (page_finish.cpp). The program holds these signals back all its life (blocked from
// the top of main) and reads them from a signalfd. WebKit's web and network processes
// inherit the blocked mask: a signal sent to the whole process group (Ctrl+C, a closed
// terminal) or to every process of the control group (systemd) does not end them
// under the page's queued writes. They end when this process does, as their
// connection to it closes.

#include <glib-unix.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "framework/application.h"
#include "framework/gtk/gtk_parts.h"

namespace lanxi::framework {
namespace {

sigset_t end_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void hold_end_signals() {
  const sigset_t set = end_signal_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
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

EndSignals::EndSignals(std::function<bool()> close) : m_close(std::move(close)) {
  const sigset_t set = end_signal_set();
  m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (m_fd < 0) return;
  m_source = g_unix_fd_add_full(
      G_PRIORITY_HIGH, m_fd, G_IO_IN,
      +[](int fd, GIOCondition, gpointer data) -> gboolean {
        signalfd_siginfo info;
        while (read(fd, &info, sizeof info) == sizeof info) {
          static_cast<EndSignals*>(data)->received(static_cast<int>(info.ssi_signo));
        }
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
}

EndSignals::~EndSignals() {
  if (m_source != 0) g_source_remove(m_source);
  if (m_fd >= 0) close(m_fd);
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
