// A crash-state explorer for the store, in the manner of Pillai et al., "All File
// Systems Are Not Created Equal" (OSDI 2014). Real saves run under strace, which
// records every file-system call they make in the data folder; the calls are then
// replayed on a model of what a POSIX file system promises to keep after a crash:
//   - data written to a file since its last fsync may be kept whole, lost, kept in
//     part (its first half, or out of order its second half) or kept as zeros of the
//     right length;
//   - a name created, linked, renamed or removed since the folder's last fsync may
//     be undone, each independently of the others (a rename as one step);
//   - an fsync of a file keeps its data, an fsync of the folder its names.
// A call that changes the folder in a way the model does not know fails the run, as
// does a replay that does not end where the disk did. After every call, every state a
// crash may leave is built, and in each:
//   - store.json is a whole document: the last acknowledged save, or the one under way;
//   - store.json.bak, which must exist once there was one, is a whole earlier document.
// The self-test runs the explorer over deliberately wrong savers (no file sync, no
// folder sync, a rename before the sync, a copy in place); each must be caught.
//
//   store_crash_states              the real store's saves (needs strace)
//   store_crash_states self-test    the wrong savers, each of which must fail
//   store_crash_states save SAVER HOME BYTES FIRST COUNT    what the explorer traces

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fileio/atomic_file.h"
#include "store/store.h"
#include "work_dir.h"

namespace lanxi::reliability {
namespace {

namespace fs = std::filesystem;

constexpr const char* identifier = "com.chengchuan.mingjian";
constexpr uint64_t initial_seq = 100;  ///< store.json before the traced saves; its backup is 99
constexpr int saves_per_trace = 3;

// ---------------------------------------------------------------------------------
// The documents: numbered, of a chosen size, recognisable only when whole.

std::string make_document(uint64_t seq, size_t bytes) {
  std::string text = "{\"seq\":" + std::to_string(seq) + ",\"pad\":\"";
  const std::string tail = "\",\"end\":" + std::to_string(seq) + "}";
  const size_t fill = bytes > text.size() + tail.size() ? bytes - text.size() - tail.size() : 0;
  for (size_t i = 0; i < fill; ++i) text += static_cast<char>('a' + (seq + i) % 26);
  return text + tail;
}

/// Document `seq` of `bytes` bytes, made once.
const std::string& document(uint64_t seq, size_t bytes) {
  static std::map<std::pair<uint64_t, size_t>, std::string> made;
  auto& text = made[{seq, bytes}];
  if (text.empty()) text = make_document(seq, bytes);
  return text;
}

/// The number of a whole document of `bytes` bytes; nullopt for anything else.
std::optional<uint64_t> whole_document(const std::string& text, size_t bytes) {
  constexpr std::string_view head = "{\"seq\":";
  if (text.compare(0, head.size(), head) != 0) return std::nullopt;
  const uint64_t seq = std::strtoull(text.c_str() + head.size(), nullptr, 10);
  if (seq < initial_seq - 1 || seq > initial_seq + saves_per_trace || text != document(seq, bytes)) return std::nullopt;
  return seq;
}

// ---------------------------------------------------------------------------------
// The savers: the real store, and wrong ones for the self-test.

/// A name the saver opens (and fails to find) to mark a point in the trace.
fs::path marker(const fs::path& dir, const char* what, uint64_t seq) {
  return dir / (std::string(".") + what + "-" + std::to_string(seq));
}

void mark(const fs::path& dir, const char* what, uint64_t seq) {
  const int fd = ::open(marker(dir, what, seq).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}

struct WrongSaver {
  const char* name;
  bool sync_file = true;
  bool sync_folder = true;
  bool rename_before_sync = false;
  bool in_place = false;
};

const WrongSaver wrong_savers[] = {
    {"no file sync", false, true, false, false},
    {"no folder sync", true, false, false, false},
    {"rename before sync", true, true, true, false},
    {"copy in place", true, true, false, true},
};

bool write_all(int fd, const std::string& bytes) {
  return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

/// The store's layout saved the wrong way: the previous file linked as the backup,
/// then the new text through a temporary file (or over the file itself).
bool wrong_save(const WrongSaver& saver, const fs::path& dir, const std::string& text) {
  const fs::path current = dir / "store.json", backup = dir / "store.json.bak";
  const fs::path temp = dir / "store.json.tmp", backup_temp = dir / "store.json.bak.tmp";
  ::unlink(backup_temp.c_str());
  if (::link(current.c_str(), backup_temp.c_str()) != 0 || ::rename(backup_temp.c_str(), backup.c_str()) != 0)
    return false;
  const fs::path& target = saver.in_place ? current : temp;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || !write_all(fd, text)) return false;
  if (saver.rename_before_sync && ::rename(temp.c_str(), current.c_str()) != 0) return false;
  if (saver.sync_file && ::fsync(fd) != 0) return false;
  ::close(fd);
  if (!saver.in_place && !saver.rename_before_sync && ::rename(temp.c_str(), current.c_str()) != 0) return false;
  if (saver.sync_folder && fileio::sync_directory(dir)) return false;
  return true;
}

int save_in_child(const std::string& saver, const fs::path& home, size_t bytes, uint64_t first, int count) {
  const store::AppDataLocation app{[home]() -> Result<fs::path> { return home; }, identifier};
  const fs::path dir = home / identifier;
  for (uint64_t seq = first; seq < first + count; ++seq) {
    const std::string text = document(seq, bytes);
    mark(dir, "saving", seq);
    bool saved = false;
    if (saver == "store") {
      saved = store::save_store(app, text).ok();
    } else {
      for (const WrongSaver& wrong : wrong_savers) {
        if (saver == wrong.name) saved = wrong_save(wrong, dir, text);
      }
    }
    if (!saved) return std::fprintf(stderr, "save %llu failed\n", static_cast<unsigned long long>(seq)), 1;
    mark(dir, "acknowledged", seq);
  }
  return 0;
}

// ---------------------------------------------------------------------------------
// The trace: strace's lines, with every string in hexadecimal (-xx), read back.

struct Call {
  std::string name;
  std::vector<std::string> strings;  ///< the quoted arguments, decoded
  std::string flags;                 ///< the whole argument text, for flags such as O_CREAT
  long long result = -1;
};

int hex_digit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

/// "\x7b\x22" → "{\"".
std::string unhex(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4);
  for (size_t i = 0; i + 4 <= text.size(); i += 4) {
    out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
  }
  return out;
}

Call parse_call(const std::string& text) {
  Call call;
  const size_t open = text.find('(');
  call.name = text.substr(0, open);
  // The result follows the arguments' ")" after " = ", which a joined line pads with spaces.
  const size_t equals = text.rfind(" = ");
  const size_t close = equals == std::string::npos ? std::string::npos : text.rfind(')', equals);
  call.flags = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  if (equals != std::string::npos) call.result = std::atoll(text.c_str() + equals + 3);
  // Quoted strings and the <path> of descriptors are all hexadecimal, so neither holds the other's quotes.
  for (size_t at = open; at < text.size(); ++at) {
    if (text[at] != '"' && text[at] != '<') continue;
    const bool quoted = text[at] == '"';
    const size_t end = text.find(quoted ? '"' : '>', at + 1);
    if (end == std::string::npos) break;
    if (quoted) call.strings.push_back(unhex(std::string_view(text).substr(at + 1, end - at - 1)));
    at = end;
  }
  return call;
}

/// The calls in the order they finished; a call split by another thread's is joined.
std::vector<Call> read_trace(const std::string& log) {
  std::vector<Call> calls;
  std::map<std::string, std::string> unfinished;  // by thread id
  std::ifstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // "PID call(…)": strace pads a short thread id with spaces.
    const size_t space = line.find(' ');
    const std::string pid = line.substr(0, space);
    std::string rest = line.substr(std::min(line.find_first_not_of(' ', space), line.size()));
    if (const size_t cut = rest.find(" <unfinished ...>"); cut != std::string::npos) {
      unfinished[pid] = rest.substr(0, cut);
      continue;
    }
    if (rest.rfind("<... ", 0) == 0) {
      rest = unfinished[pid] + rest.substr(rest.find("resumed>") + 8);
      unfinished.erase(pid);
    }
    if (rest.find('(') == std::string::npos) continue;  // signals, exits
    calls.push_back(parse_call(rest));
  }
  return calls;
}

// ---------------------------------------------------------------------------------
// The model: files by inode, each with what an fsync made durable and what is cached;
// the folder's names as its last fsync left them, and the steps since.

struct Inode {
  std::string durable;
  std::string cached;
};

using Names = std::map<std::string, int>;  ///< a name in the folder → its inode

/// One step of the folder that a crash may undo: names set to inodes, names removed.
struct NameStep {
  std::vector<std::pair<std::string, int>> set;
  std::vector<std::string> removed;
  void apply(Names& names) const {
    for (const auto& name : removed) names.erase(name);
    for (const auto& [name, inode] : set) names[name] = inode;
  }
};

struct Model {
  std::vector<Inode> inodes;
  Names durable_names;
  std::vector<NameStep> pending;
  std::map<long long, std::pair<int, size_t>> descriptors;  ///< fd → inode (-1: the folder), offset

  Names current_names() const {
    Names names = durable_names;
    for (const auto& step : pending) step.apply(names);
    return names;
  }
  int new_inode() {
    inodes.push_back({});
    return static_cast<int>(inodes.size()) - 1;
  }
};

/// What a crash may leave of a file's data: its durable text; or the cached one whole;
/// or, of the part written since, only the first half (kept in order), only the second
/// half (kept out of order: zeros before it), or only the length (all zeros).
std::vector<std::string> data_outcomes(const Inode& inode) {
  if (inode.durable == inode.cached) return {inode.cached};
  size_t common = 0;
  while (common < inode.durable.size() && common < inode.cached.size() && inode.durable[common] == inode.cached[common])
    ++common;
  const size_t middle = common + (inode.cached.size() - common) / 2;
  std::string first_half = inode.cached.substr(0, middle);
  std::string second_half = inode.cached;
  std::fill(second_half.begin() + static_cast<std::ptrdiff_t>(common),
            second_half.begin() + static_cast<std::ptrdiff_t>(middle), '\0');
  std::string zeros = inode.cached;
  std::fill(zeros.begin() + static_cast<std::ptrdiff_t>(common), zeros.end(), '\0');
  return {inode.durable, inode.cached, std::move(first_half), std::move(second_half), std::move(zeros)};
}

/// Which of the pending steps a crash keeps: every subset while there are few, else
/// every prefix and every prefix with one step missing.
std::vector<std::vector<bool>> kept_steps(size_t count) {
  std::vector<std::vector<bool>> choices;
  if (count <= 10) {
    for (size_t mask = 0; mask < (size_t{1} << count); ++mask) {
      std::vector<bool> kept(count);
      for (size_t i = 0; i < count; ++i) kept[i] = mask >> i & 1;
      choices.push_back(kept);
    }
    return choices;
  }
  for (size_t prefix = 0; prefix <= count; ++prefix) {
    std::vector<bool> kept(count, false);
    for (size_t i = 0; i < prefix; ++i) kept[i] = true;
    choices.push_back(kept);
    for (size_t hole = 0; hole < prefix; ++hole) {
      kept[hole] = false;
      choices.push_back(kept);
      kept[hole] = true;
    }
  }
  return choices;
}

// ---------------------------------------------------------------------------------
// The exploration of one trace.

struct Scenario {
  const char* name;
  size_t bytes;
  bool with_backup;
};

struct Exploration {
  size_t crash_points = 0;
  size_t built = 0;   ///< crash states built: kept folder steps × outcomes of the two files' data
  size_t states = 0;  ///< distinct pairs of what store.json and store.json.bak hold in them
  std::string fault;  ///< the first fault found, empty when none
};

class Explorer {
 public:
  Explorer(const fs::path& dir, const Scenario& scenario) : m_dir(dir.string() + "/"), m_scenario(scenario) {
    // The folder as it stood before the trace, all of it durable.
    for (const auto& entry : fs::directory_iterator(dir)) {
      const int inode = m_model.new_inode();
      m_model.inodes[inode].durable = m_model.inodes[inode].cached = fileio::read_file(entry.path()).bytes;
      m_model.durable_names[entry.path().filename()] = inode;
    }
    m_backup_expected = scenario.with_backup;
  }

  Exploration run(const std::vector<Call>& calls, const fs::path& dir) {
    check_states();
    for (const Call& call : calls) {
      const bool changed = apply(call);
      if (changed) check_states();
      if (!m_found.fault.empty()) return m_found;
    }
    // Without a crash the model must end where the disk did, or it misread the trace.
    const Names names = m_model.current_names();
    for (const char* name : {"store.json", "store.json.bak"}) {
      const auto on_disk = fileio::read_file(dir / name);
      const auto found = names.find(name);
      const bool agree = found == names.end()
                             ? on_disk.missing
                             : !on_disk.missing && on_disk.bytes == m_model.inodes[found->second].cached;
      if (!agree) m_found.fault = std::string("the replayed trace does not end as the disk did at ") + name;
    }
    return m_found;
  }

 private:
  /// The name a path has in the data folder; nullopt for paths elsewhere.
  std::optional<std::string> name_in_folder(const std::string& path) const {
    if (path.rfind(m_dir, 0) != 0) return std::nullopt;
    return path.substr(m_dir.size());
  }
  bool is_folder(const std::string& path) const { return path + "/" == m_dir; }

  /// Replays one call on the model; false when it changed nothing the model keeps.
  /// A call that changes files in ways the model does not know ends the exploration.
  bool apply(const Call& call) {
    if (unmodelled.count(call.name) && touches_folder(call)) {
      m_found.fault = "the saves made a call that this explorer does not model: " + call.name;
      return false;
    }
    if (call.name == "openat" && call.strings.size() == 1) return open(call);
    if (call.result < 0) return false;
    if (call.name == "write" && m_model.descriptors.count(fd_of(call))) {
      auto& [inode, offset] = m_model.descriptors[fd_of(call)];
      std::string& cached = m_model.inodes[inode].cached;
      const std::string& data = call.strings.at(0);
      const size_t written = static_cast<size_t>(call.result);
      if (cached.size() < offset + written) cached.resize(offset + written);
      cached.replace(offset, written, data, 0, written);
      offset += written;
      return true;
    }
    if ((call.name == "fsync" || call.name == "fdatasync") && m_model.descriptors.count(fd_of(call))) {
      const int inode = m_model.descriptors[fd_of(call)].first;
      if (inode < 0) {
        m_model.durable_names = m_model.current_names();
        m_model.pending.clear();
      } else {
        m_model.inodes[inode].durable = m_model.inodes[inode].cached;
      }
      return true;
    }
    if (call.name == "close") {
      m_model.descriptors.erase(fd_of(call));
      return false;
    }
    const auto& paths = call.strings;
    if ((call.name == "link" || call.name == "rename") && paths.size() == 2) return move(call.name, paths[0], paths[1]);
    if (call.name == "unlink" && paths.size() == 1) return remove(paths[0]);
    if (call.name == "unlinkat" && paths.size() == 1) return remove(paths[0]);
    if ((call.name == "linkat" || call.name == "renameat" || call.name == "renameat2") && paths.size() == 2) {
      return move(call.name.rfind("link", 0) == 0 ? "link" : "rename", paths[0], paths[1]);
    }
    return false;
  }

  static long long fd_of(const Call& call) { return std::atoll(call.flags.c_str()); }

  static inline const std::set<std::string> unmodelled = {
      "pwrite64", "pwritev",   "pwritev2", "writev",  "ftruncate", "truncate",        "fallocate",
      "symlink",  "symlinkat", "mkdir",    "mkdirat", "rmdir",     "copy_file_range", "sendfile"};

  bool touches_folder(const Call& call) const {
    if (m_model.descriptors.count(fd_of(call))) return true;
    return std::any_of(call.strings.begin(), call.strings.end(),
                       [&](const std::string& path) { return name_in_folder(path) || is_folder(path); });
  }

  bool open(const Call& call) {
    const std::string& path = call.strings[0];
    const auto name = name_in_folder(path);
    if (name && name->rfind(".saving-", 0) == 0) {
      m_under_way = std::strtoull(name->c_str() + 8, nullptr, 10);
      return false;
    }
    if (name && name->rfind(".acknowledged-", 0) == 0) {
      m_acknowledged = std::strtoull(name->c_str() + 14, nullptr, 10);
      m_under_way.reset();
      m_backup_expected = true;  // every save of a whole store.json keeps a backup
      return true;
    }
    if (call.result < 0) return false;
    if (is_folder(path)) {
      m_model.descriptors[call.result] = {-1, 0};
      return false;
    }
    if (!name) return false;
    Names names = m_model.current_names();
    int inode = names.count(*name) ? names[*name] : -1;
    bool changed = false;
    if (inode < 0) {
      if (call.flags.find("O_CREAT") == std::string::npos) return false;
      inode = m_model.new_inode();
      m_model.pending.push_back({{{*name, inode}}, {}});
      changed = true;
    }
    if (call.flags.find("O_TRUNC") != std::string::npos && !m_model.inodes[inode].cached.empty()) {
      m_model.inodes[inode].cached.clear();
      changed = true;
    }
    if (call.flags.find("O_WRONLY") != std::string::npos || call.flags.find("O_RDWR") != std::string::npos) {
      m_model.descriptors[call.result] = {inode, 0};
    }
    return changed;
  }

  bool move(const std::string& how, const std::string& from_path, const std::string& to_path) {
    const auto from = name_in_folder(from_path), to = name_in_folder(to_path);
    if (!from || !to) return false;
    const Names names = m_model.current_names();
    if (!names.count(*from)) return false;
    NameStep step{{{*to, names.at(*from)}}, {}};
    if (how == "rename") step.removed.push_back(*from);
    m_model.pending.push_back(std::move(step));
    return true;
  }

  bool remove(const std::string& path) {
    const auto name = name_in_folder(path);
    if (!name || !m_model.current_names().count(*name)) return false;
    m_model.pending.push_back({{}, {*name}});
    return true;
  }

  /// What a name holds in a crash state: nothing (nullopt), or a file that is a whole
  /// document (its number) or not (0).
  using Holding = std::optional<uint64_t>;

  std::string judge(Holding current, Holding backup) const {
    const uint64_t acknowledged = m_acknowledged.value_or(initial_seq);
    if (!current) return "store.json is gone";
    if (*current == 0) return "store.json is not a whole document";
    if (*current != acknowledged && (!m_under_way || *current != *m_under_way)) {
      return "store.json holds save " + std::to_string(*current) + ", neither the acknowledged " +
             std::to_string(acknowledged) + " nor the one under way";
    }
    if (!backup) return m_backup_expected ? "store.json.bak is gone" : "";
    if (*backup == 0) return "store.json.bak is not a whole document";
    if (*backup > *current) return "store.json.bak holds a later save than store.json";
    return "";
  }

  /// Every state a crash at this point may leave, as store.json and store.json.bak hold it.
  void check_states() {
    ++m_found.crash_points;
    std::map<int, std::vector<uint64_t>> holdings;  // by inode: each outcome of its data, judged once
    const auto outcomes_of = [&](int inode) -> const std::vector<uint64_t>& {
      auto& judged = holdings[inode];
      if (judged.empty()) {
        for (const auto& text : data_outcomes(m_model.inodes[inode]))
          judged.push_back(whole_document(text, m_scenario.bytes).value_or(0));
      }
      return judged;
    };
    std::set<std::pair<Holding, Holding>> states;
    for (const auto& kept : kept_steps(m_model.pending.size())) {
      Names names = m_model.durable_names;
      for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]) m_model.pending[i].apply(names);
      }
      const auto holding = [&](const char* name) {
        const auto found = names.find(name);
        if (found == names.end()) return std::vector<Holding>{std::nullopt};
        const auto& judged = outcomes_of(found->second);
        return std::vector<Holding>(judged.begin(), judged.end());
      };
      for (Holding current : holding("store.json")) {
        for (Holding backup : holding("store.json.bak")) {
          ++m_found.built;
          states.insert({current, backup});
        }
      }
    }
    m_found.states += states.size();
    for (const auto& [current, backup] : states) {
      const std::string fault = judge(current, backup);
      if (fault.empty()) continue;
      m_found.fault = fault + ", after " + std::to_string(m_found.crash_points - 1) + " recorded steps" +
                      (m_under_way ? " (during save " + std::to_string(*m_under_way) + ")" : "");
      return;
    }
  }

  std::string m_dir;
  Scenario m_scenario;
  Model m_model;
  std::optional<uint64_t> m_acknowledged;
  std::optional<uint64_t> m_under_way;
  bool m_backup_expected = false;
  Exploration m_found;
};

// ---------------------------------------------------------------------------------
// Running it.

int run_command(const std::vector<std::string>& command) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

/// Traces `saver` over `scenario` and explores every crash state of the trace.
Exploration explore(const std::string& self, const std::string& saver, const Scenario& scenario, const fs::path& work) {
  const fs::path home = work / "home";
  const fs::path dir = home / identifier;
  fs::remove_all(home);
  fs::create_directories(dir);
  std::ofstream(dir / "store.json", std::ios::binary) << document(initial_seq, scenario.bytes);
  if (scenario.with_backup)
    std::ofstream(dir / "store.json.bak", std::ios::binary) << document(initial_seq - 1, scenario.bytes);
  Explorer explorer(dir, scenario);
  const std::string log = (work / "strace.log").string();
  const int status =
      run_command({"strace", "-f", "-qq", "-y", "-xx", "-s", std::to_string(scenario.bytes * 2 + 4096), "-o", log, "-e",
                   "trace=openat,write,fsync,fdatasync,close,link,linkat,rename,renameat,renameat2,unlink,"
                   "unlinkat,pwrite64,pwritev,pwritev2,writev,ftruncate,truncate,fallocate,symlink,symlinkat,mkdir,"
                   "mkdirat,rmdir,copy_file_range,sendfile",
                   self, "save", saver, home.string(), std::to_string(scenario.bytes), std::to_string(initial_seq + 1),
                   std::to_string(saves_per_trace)});
  if (status != 0) return {0, 0, 0, "the traced saves did not run (strace exit status " + std::to_string(status) + ")"};
  return explorer.run(read_trace(log), dir);
}

const Scenario scenarios[] = {
    {"10 KB, with a backup", 10 * 1024, true},
    {"10 KB, without a backup", 10 * 1024, false},
    {"5 MB, with a backup", 5 * 1024 * 1024, true},
    {"5 MB, without a backup", 5 * 1024 * 1024, false},
};

int run_explorer(const std::string& self) {
  WorkDir work("store-crash-states");
  size_t points = 0, built = 0, states = 0;
  for (const Scenario& scenario : scenarios) {
    const Exploration found = explore(self, "store", scenario, work.path());
    if (!found.fault.empty()) {
      std::fprintf(stderr, "store crash states, %s: %s\n", scenario.name, found.fault.c_str());
      return 1;
    }
    points += found.crash_points;
    built += found.built;
    states += found.states;
  }
  std::printf(
      "store crash states: %zu crash points of %d saves in 4 cases (10 KB and 5 MB, with and without a "
      "backup), %zu crash states built (%zu distinct), each with a whole acknowledged or pending store.json "
      "and a whole earlier backup\n",
      points, saves_per_trace, built, states);
  return 0;
}

int run_self_test(const std::string& self) {
  WorkDir work("store-crash-states-self-test");
  int missed = 0;
  for (const WrongSaver& saver : wrong_savers) {
    std::string first_fault;
    for (const Scenario& scenario : scenarios) {
      const Exploration found = explore(self, saver.name, scenario, work.path());
      if (found.fault.empty()) {
        std::fprintf(stderr, "store crash states self-test: the saver with %s went unnoticed (%s)\n", saver.name,
                     scenario.name);
        ++missed;
      } else if (first_fault.empty()) {
        first_fault = std::string(scenario.name) + ": " + found.fault;
      }
    }
    if (!first_fault.empty()) {
      std::printf("store crash states self-test: the saver with %s is caught (%s)\n", saver.name, first_fault.c_str());
    }
  }
  return missed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lanxi::reliability

int main(int argc, char** argv) {
  using namespace lanxi::reliability;
  const std::string self = std::filesystem::canonical("/proc/self/exe");
  if (argc == 7 && std::strcmp(argv[1], "save") == 0) {
    return save_in_child(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10), std::strtoull(argv[5], nullptr, 10),
                         std::atoi(argv[6]));
  }
  if (argc == 2 && std::strcmp(argv[1], "self-test") == 0) return run_self_test(self);
  return run_explorer(self);
}
