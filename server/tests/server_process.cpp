#include "server_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace lanxi::server::testing {

namespace fs = std::filesystem;

ServerProcess::ServerProcess(const fs::path& folder, ServerOptions options) : m_folder(folder), m_tls(options.tls) {
  fs::create_directories(folder / "static");
  std::ofstream(folder / "static/viewer.html") << "<!doctype html><title>澄川札记 · 在线编辑</title>";
  std::ofstream tokens(folder / "tokens.txt");
  for (const auto& token : options.backup_tokens) tokens << "backup " << token << "\n";
  tokens << "edit " << edit_token << "\n";
  tokens.close();
  if (m_tls && !fs::exists(folder / "dev-cert.pem")) {
    const std::string command = std::string(LANXI_DEV_CERTIFICATE) + " " + folder.string() + " >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("the certificate script failed");
  }
  std::ofstream config(folder / "server.json");
  config << R"({"listen":{"address":"127.0.0.1","port":0},)"
         << (m_tls ? R"("tls":{"certificate":"dev-cert.pem","key":"dev-key.pem"},)" : R"("plain_http":true,)")
         << R"("data_dir":"data","token_file":"tokens.txt","allowed_origins":["https://app.example"],)"
         << R"("backup":{"enabled":true)" << (options.backup_config.empty() ? "" : "," + options.backup_config)
         << R"(},"editing":{"enabled":true,"static_dir":"static","lease_seconds":)" << options.lease_seconds << "}"
         << (options.extra_config.empty() ? "" : "," + options.extra_config)
         << (options.storage.empty() ? "" : "," + options.storage) << "}";
  config.close();

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  m_pid = ::fork();
  if (m_pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    const std::string path = (folder / "server.json").string();
    ::execl(LANXI_SERVER_BINARY, LANXI_SERVER_BINARY, "--config", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  // Notes on the storage come first; then a line names the bound port:
  // "lanxi-server 正在监听 https://127.0.0.1:PORT".
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1) {
    if (c != '\n') {
      line.push_back(c);
    } else if (line.find("正在监听") == std::string::npos) {
      m_start_notes.push_back(std::move(line));
      line.clear();
    } else {
      break;
    }
  }
  ::close(out[0]);
  const auto colon = line.rfind(':');
  if (colon == std::string::npos) throw std::runtime_error("the server did not start: " + line);
  m_port = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
}

ServerProcess::~ServerProcess() {
  if (m_pid > 0) stop(SIGTERM);
}

std::string ServerProcess::ca_file() const { return m_tls ? (m_folder / "dev-cert.pem").string() : std::string(); }

int ServerProcess::stop(int signal) {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, signal);
  int status = 0;
  ::waitpid(m_pid, &status, 0);
  m_pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {

/// A figure of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"); -1 when not found.
long status_kib(pid_t pid, std::string_view name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
  }
  return -1;
}

}  // namespace

long ServerProcess::resident_kib() const { return status_kib(m_pid, "VmRSS:"); }

long ServerProcess::peak_resident_kib() const { return status_kib(m_pid, "VmHWM:"); }

}  // namespace lanxi::server::testing
