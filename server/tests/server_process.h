#pragma once
// The real lanxi-server as a child process on loopback, with its own data
// folder, token file and a self-signed certificate made by the development script.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "service_fixture.h"

namespace lanxi::server::testing {

struct ServerOptions {
  bool tls = true;
  int lease_seconds = 300;
  std::string extra_config;   ///< more top-level members, e.g. R"("limits":{"connections":4})"
  std::string backup_config;  ///< more members of "backup", e.g. R"("max_versions":2)"
  std::vector<std::string> backup_tokens{backup_token};
  std::string storage;  ///< a "storage" member, e.g. R"("storage":{"kind":"postgresql",…})"; empty: the folder
};

class ServerProcess {
 public:
  /// Starts the server on a free port over `data_dir` and waits until it listens.
  ServerProcess(const std::filesystem::path& folder, ServerOptions options = {});
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  /// Stops it with SIGTERM if still running.
  ~ServerProcess();

  unsigned short port() const { return m_port; }
  pid_t pid() const { return m_pid; }
  /// The certificate to trust (empty for plain HTTP).
  std::string ca_file() const;
  const std::filesystem::path& folder() const { return m_folder; }
  /// What the server printed before it began to listen, one line each.
  const std::vector<std::string>& start_notes() const { return m_start_notes; }

  /// Sends a signal and waits for the process; answers its exit status (or 128 + signal).
  int stop(int signal);
  /// Resident memory of the process in KiB.
  long resident_kib() const;
  /// The highest resident memory the process has had, in KiB.
  long peak_resident_kib() const;

 private:
  std::filesystem::path m_folder;
  bool m_tls;
  pid_t m_pid = -1;
  unsigned short m_port = 0;
  std::vector<std::string> m_start_notes;
};

}  // namespace lanxi::server::testing
