// kill -9 at random moments of saves through the real store code: after every
// kill, store.json is a whole document equal to the last acknowledged save or the
// next one, and store.json.bak is a whole earlier one. Then two processes on one
// data folder: the second is refused by the lock, also when the first was killed.
//
//   store_kill_loop [kills]     (1000 by hand, 100 in make test)

#include <sys/wait.h>
#include <unistd.h>

#include "fileio/atomic_file.h"
#include "json/json_check.h"
#include "kill_loop.h"
#include "store/data_lock.h"
#include "store/store.h"
#include "work_dir.h"

namespace lanxi::reliability {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_existing(const fs::path& path) {
  auto read = fileio::read_file(path);
  if (read.missing) return std::nullopt;
  return std::move(read.bytes);
}

std::pair<uint64_t, std::string> check_store(const fs::path& dir, uint64_t acknowledged) {
  const auto current = read_existing(dir / "store.json");
  if (!current) {
    if (acknowledged == 0) return {0, ""};
    return {0, "store.json is gone"};
  }
  const auto seq = document_number(*current);
  if (!seq || !json::is_valid_json(*current)) return {0, "store.json is not a whole document"};
  if (*seq != acknowledged && *seq != acknowledged + 1) {
    return {0, "store.json holds save " + std::to_string(*seq) + ", neither the last acknowledged nor the next"};
  }
  if (const auto backup = read_existing(dir / "store.json.bak")) {
    const auto backup_seq = document_number(*backup);
    if (!backup_seq) return {0, "store.json.bak is not a whole document"};
    if (*backup_seq + 1 != *seq && *backup_seq != *seq) {
      return {0, "store.json.bak holds save " + std::to_string(*backup_seq) + " beside save " + std::to_string(*seq)};
    }
  } else if (*seq > 1) {
    return {0, "store.json.bak is gone"};
  }
  return {*seq, ""};
}

/// A child that holds the folder's lock and saves until it is killed.
pid_t start_holder(const store::AppDataLocation& app, int ready) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  auto lock = store::DataDirLock::take(app);
  const char held = lock.held() ? 'y' : 'n';
  if (::write(ready, &held, 1) != 1) ::_exit(3);
  for (uint64_t seq = 1;; ++seq) (void)store::save_store(app, numbered_document(seq % 8));
}

/// Whether another process, started now, finds the folder's lock taken.
bool second_process_refused(const store::AppDataLocation& app) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(store::DataDirLock::take(app).busy() ? 0 : 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int check_lock(const store::AppDataLocation& app) {
  int ready[2];
  if (::pipe(ready) != 0) return 2;
  const pid_t holder = start_holder(app, ready[1]);
  char held = 0;
  if (::read(ready[0], &held, 1) != 1 || held != 'y')
    return std::fprintf(stderr, "lock: the first process got no lock\n"), 1;
  const bool refused = second_process_refused(app);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  const bool free_after_kill = !second_process_refused(app);
  if (!refused) return std::fprintf(stderr, "lock: a second process could take the folder while the first saved\n"), 1;
  if (!free_after_kill) return std::fprintf(stderr, "lock: the folder stayed locked after its holder was killed\n"), 1;
  std::printf("lock: a second process is refused while the first saves, and admitted once the first was killed\n");
  return 0;
}

}  // namespace
}  // namespace lanxi::reliability

int main(int argc, char** argv) {
  using namespace lanxi;
  reliability::WorkDir home("store-kill-loop");
  const store::AppDataLocation app{[home = home.path()]() -> Result<std::filesystem::path> { return home; },
                                   "com.chengchuan.mingjian"};
  const auto dir = home.path() / app.identifier;
  reliability::KillLoop loop;
  loop.kills = reliability::kills_from(argc, argv, 100);
  loop.save = [&app](uint64_t seq) {
    auto saved = store::save_store(app, reliability::numbered_document(seq));
    if (!saved)
      std::fprintf(stderr, "save %llu failed: %s\n", static_cast<unsigned long long>(seq), saved.message().c_str()),
          ::_exit(4);
  };
  loop.check = [&dir](uint64_t acknowledged) { return reliability::check_store(dir, acknowledged); };
  if (const int status = reliability::run_kill_loop(loop, "store kill -9 loop")) return status;
  return reliability::check_lock(app);
}
