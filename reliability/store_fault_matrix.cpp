// Every system call of a save (open, write, fsync, link, rename, unlink and the
// directory sync) failing with EIO, ENOSPC and EDQUOT, at each of its occurrences
// in turn, injected by strace: each failure answers its step's message and leaves
// store.json and store.json.bak as they must be; a call whose failure is harmless
// leaves a successful save.
//
//   store_fault_matrix          runs the matrix (needs strace)
//   store_fault_matrix save D   one save into data home D (what the matrix runs)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/atomic_file.h"
#include "store/store.h"
#include "work_dir.h"

namespace lanxi::reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* identifier = "com.chengchuan.mingjian";
const std::string old_text = R"({"v":"old"})";
const std::string older_text = R"({"v":"older"})";
const std::string damaged_text = R"({"v": 半截)";
const std::string new_text = R"({"v":"new"})";

/// The step of a save a traced call belongs to.
enum class Step {
  judge_read,  ///< reading the current file (its own thread): a failure only skips the backup
  harmless,    ///< an unlink of a stale temporary, the listing of kept copies
  create_temp,
  write_temp,
  sync_temp,
  back_up,
  keep_damaged,
  replace,
  sync_directory,
};

const char* message_of(Step step) {
  switch (step) {
    case Step::create_temp:
      return "创建临时数据文件失败：";
    case Step::write_temp:
      return "写入临时数据文件失败：";
    case Step::sync_temp:
      return "同步临时数据文件失败：";
    case Step::back_up:
      return "备份旧数据失败：";
    case Step::keep_damaged:
      return "保留损坏的数据文件失败：";
    case Step::replace:
      return "替换数据文件失败：";
    case Step::sync_directory:
      return "同步数据目录失败：";
    case Step::judge_read:
    case Step::harmless:
      break;
  }
  return "";
}

struct Call {
  bool main_thread;
  std::string syscall;
  Step step;
};

struct Scenario {
  const char* name;
  std::string current;  ///< store.json before the save
  bool damaged;
};

fs::path data_dir(const fs::path& home) { return home / identifier; }

void seed(const fs::path& home, const Scenario& scenario) {
  fs::remove_all(home);
  fs::create_directories(data_dir(home));
  std::ofstream(data_dir(home) / "store.json", std::ios::binary) << scenario.current;
  std::ofstream(data_dir(home) / "store.json.bak", std::ios::binary) << older_text;
}

/// Runs a command, answering its standard output (and its exit status through `status`).
std::string run(const std::vector<std::string>& command, int* status) {
  int out[2];
  if (::pipe(out) != 0) return "";
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    std::vector<char*> argv;
    for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  ::waitpid(child, status, 0);
  return text;
}

/// strace over one save, traced only where it touches the data files.
std::vector<std::string> strace_command(const std::string& self, const fs::path& home, const std::string& log,
                                        const std::string& inject) {
  const fs::path dir = data_dir(home);
  std::vector<std::string> command{
      "strace", "-f", "-qq", "-y",
      "-o",     log,  "-e",  "trace=openat,write,fsync,link,linkat,rename,renameat,renameat2,unlink,unlinkat"};
  for (const char* name :
       {"", "store.json", "store.json.tmp", "store.json.bak", "store.json.bak.tmp", "store.json.damaged.tmp"}) {
    command.push_back("-P");
    command.push_back(*name ? (dir / name).string() : dir.string());
  }
  if (!inject.empty()) {
    command.push_back("-e");
    command.push_back(inject);
  }
  for (const char* part : {self.c_str(), "save", home.c_str()}) command.emplace_back(part);
  return command;
}

/// The path a traced line is about: write and fsync name it in their descriptor's
/// <path>, the others in their first quoted argument (openat's AT_FDCWD</cwd> comes first).
std::string call_path(const std::string& syscall, const std::string& line) {
  const bool by_descriptor = syscall == "write" || syscall == "fsync";
  const size_t start = line.find(by_descriptor ? '<' : '"');
  if (start == std::string::npos) return "";
  return line.substr(start + 1, line.find(by_descriptor ? '>' : '"', start + 1) - start - 1);
}

/// The calls of an uninjected save, in order, each with its step.
std::vector<Call> census(const std::string& log, const fs::path& home, pid_t main_pid) {
  const std::string dir = data_dir(home).string();
  std::vector<Call> calls;
  std::ifstream lines(log);
  bool replaced = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("resumed>") != std::string::npos) continue;  // the second half of an interrupted line
    std::istringstream fields(line);
    pid_t pid = 0;
    fields >> pid;
    std::string rest;
    std::getline(fields >> std::ws, rest);
    const std::string syscall = rest.substr(0, rest.find('('));
    const std::string path = call_path(syscall, rest);
    const std::string name = path == dir ? "" : fs::path(path).filename().string();
    Step step = Step::harmless;
    if (syscall.rfind("unlink", 0) == 0) {
      step = Step::harmless;
    } else if (name == "store.json" && syscall == "openat") {
      step = Step::judge_read;
    } else if (name == "store.json.tmp") {
      step = syscall == "openat"  ? Step::create_temp
             : syscall == "write" ? Step::write_temp
             : syscall == "fsync" ? Step::sync_temp
                                  : Step::replace;
      if (step == Step::replace) replaced = true;
    } else if (rest.find("store.json.bak.tmp") != std::string::npos) {
      step = Step::back_up;
    } else if (rest.find("store.json.damaged.tmp") != std::string::npos) {
      step = Step::keep_damaged;
    } else if (name.empty()) {
      // The folder is opened to list the kept copies before the rename, and to sync it after.
      step = replaced ? Step::sync_directory : Step::harmless;
    }
    calls.push_back({pid == main_pid, syscall, step});
  }
  return calls;
}

std::string read_text(const fs::path& path) {
  auto read = fileio::read_file(path);
  return read.missing ? "(none)" : read.bytes;
}

std::vector<std::string> kept_copies(const fs::path& home) {
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(data_dir(home))) {
    if (entry.path().filename().string().rfind("store.json.damaged-", 0) == 0)
      copies.push_back(read_text(entry.path()));
  }
  return copies;
}

/// What the files must hold after a save that stopped at `failed` (harmless: it succeeded).
std::string check_files(const fs::path& home, const Scenario& scenario, Step failed, bool judged) {
  const bool renamed = failed == Step::harmless || failed == Step::judge_read || failed == Step::sync_directory;
  const bool past_keeping = renamed || failed == Step::replace;
  const std::string expected_current = renamed ? new_text : scenario.current;
  const std::string expected_backup = past_keeping && judged && !scenario.damaged ? old_text : older_text;
  const std::vector<std::string> expected_copies =
      past_keeping && judged && scenario.damaged ? std::vector<std::string>{damaged_text} : std::vector<std::string>{};
  const std::string current = read_text(data_dir(home) / "store.json");
  const std::string backup = read_text(data_dir(home) / "store.json.bak");
  if (current != expected_current) return "store.json holds " + current + ", not " + expected_current;
  if (backup != expected_backup) return "store.json.bak holds " + backup + ", not " + expected_backup;
  if (kept_copies(home) != expected_copies) return "the kept copies of the damaged file are not as they must be";
  return "";
}

int run_matrix(const std::string& self) {
  WorkDir work("store-fault-matrix");
  const fs::path home = work.path() / "home";
  const std::string log = (work.path() / "strace.log").string();
  const Scenario scenarios[] = {{"valid store.json", old_text, false}, {"damaged store.json", damaged_text, true}};
  const std::pair<const char*, const char*> errors[] = {
      {"EIO", "Input/output error"}, {"ENOSPC", "No space left on device"}, {"EDQUOT", "Disk quota exceeded"}};
  int cases = 0;
  int faults = 0;
  for (const Scenario& scenario : scenarios) {
    seed(home, scenario);
    int status = 0;
    const std::string plain = run(strace_command(self, home, log, ""), &status);
    const pid_t main_pid = std::atoi(plain.c_str());
    const auto calls = census(log, home, main_pid);
    if (plain.find("ok") == std::string::npos || calls.empty()) {
      std::fprintf(stderr, "%s: the save without faults did not succeed under strace: %s\n", scenario.name,
                   plain.c_str());
      return 2;
    }
    // Each call is reached by injecting into its system call at its rank within its thread.
    std::map<std::pair<bool, std::string>, int> seen;
    for (const Call& call : calls) {
      const int rank = ++seen[{call.main_thread, call.syscall}];
      // strace counts per thread, so the same rank of the other thread fails with it.
      Step failed = Step::harmless;
      bool judged = true;
      std::map<std::pair<bool, std::string>, int> ranks;
      for (const Call& other : calls) {
        if (other.syscall != call.syscall || ++ranks[{other.main_thread, other.syscall}] != rank) continue;
        if (other.step == Step::judge_read) judged = false;
        if (other.main_thread && failed == Step::harmless) failed = other.step;
      }
      for (const auto& [error, description] : errors) {
        ++cases;
        seed(home, scenario);
        const std::string inject = "inject=" + call.syscall + ":error=" + error + ":when=" + std::to_string(rank);
        const std::string output = run(strace_command(self, home, log, inject), &status);
        const std::string answer = output.substr(output.find('\n') + 1);
        const std::string prefix = message_of(failed);
        const std::string expected = prefix.empty() ? "ok\n" : prefix + description + "\n";
        std::string fault = answer == expected ? check_files(home, scenario, failed, judged)
                                               : "answered " + answer + " instead of " + expected;
        if (!fault.empty()) {
          ++faults;
          std::fprintf(stderr, "%s, %s failing with %s: %s\n", scenario.name, inject.c_str(), error, fault.c_str());
        }
      }
    }
  }
  std::printf("store fault matrix: %d injected faults over every call of a save, %d wrong answers or files\n", cases,
              faults);
  return faults == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lanxi::reliability

int main(int argc, char** argv) {
  using namespace lanxi;
  if (argc == 3 && std::strcmp(argv[1], "save") == 0) {
    const std::filesystem::path home = argv[2];
    const store::AppDataLocation app{[home]() -> Result<std::filesystem::path> { return home; },
                                     reliability::identifier};
    const auto saved = store::save_store(app, reliability::new_text);
    std::printf("%d\n%s\n", static_cast<int>(::getpid()), saved ? "ok" : saved.message().c_str());
    return 0;
  }
  return reliability::run_matrix(std::filesystem::canonical("/proc/self/exe"));
}
