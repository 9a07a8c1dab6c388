// kill -9 at random moments of writes through the server's storage (the hidden
// temporary, synced and renamed): after every kill the file is a whole document
// equal to the last acknowledged write or the next one, and the clean-up that
// runs at start leaves nothing else in the folder.
//
//   server_kill_loop [kills]     (1000 by hand, 100 in make test)

#include "fileio/atomic_file.h"
#include "json/json_check.h"
#include "kill_loop.h"
#include "storage.h"
#include "work_dir.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace lanxi;
  reliability::WorkDir folder("server-kill-loop");
  const fs::path file = folder.path() / "notes.json";
  reliability::KillLoop loop;
  loop.kills = reliability::kills_from(argc, argv, 100);
  loop.save = [&file](uint64_t seq) {
    if (auto error = server::store_atomically(file, reliability::numbered_document(seq))) {
      std::fprintf(stderr, "write %llu failed: %s\n", static_cast<unsigned long long>(seq), error->c_str());
      ::_exit(4);
    }
  };
  loop.check = [&](uint64_t acknowledged) -> std::pair<uint64_t, std::string> {
    server::remove_leftover_temps(folder.path());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    if (names.size() > 1) return {0, "the clean-up at start left a temporary beside the file"};
    const auto read = fileio::read_file(file);
    if (read.missing) return {0, acknowledged == 0 ? "" : "the file is gone"};
    const auto seq = reliability::document_number(read.bytes);
    if (!seq || !json::is_valid_json(read.bytes)) return {0, "the file is not a whole document"};
    if (*seq != acknowledged && *seq != acknowledged + 1) {
      return {0, "the file holds write " + std::to_string(*seq) + ", neither the last acknowledged nor the next"};
    }
    return {*seq, ""};
  };
  return reliability::run_kill_loop(loop, "server storage kill -9 loop");
}
