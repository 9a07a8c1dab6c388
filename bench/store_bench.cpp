// The cost of save_store against the floor of durably replacing the same bytes,
// and the JSON validation that decides most of the difference.
//
//   build/host/bench/store_bench   (run from the repository: it writes under build/bench-data)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "json/json_check.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;

std::string record(size_t i) {
  return R"({"id":"rec.)" + std::to_string(100000 + i) +
         R"(","content":"前面九位飞来两只白鹭鸟，停在松园路三位楼顶上，又飞向六位跟前","source":"香术特码 )" +
         std::to_string(i % 49 + 1) + R"(","shu":)" + std::to_string(i % 101) +
         R"(,"occurred_at":"2026-03-14T12:00:00.000Z","occurred_precision":"day","derivation":null,"tag_ids":[],"symbol_ids":["sym.bird"],"gua_ids":[],"created_at":"2026-03-14T08:30:12.345Z","updated_at":"2026-03-14T08:30:12.345Z","deleted_at":null})";
}

constexpr std::string_view document_tail = R"(],"tags":[]})";

/// A notebook document of about `bytes` bytes, shaped like the real one.
std::string notebook(size_t bytes) {
  std::string text = R"({"format":"lanxi-store","version":1,"records":[)";
  for (size_t i = 0; text.size() < bytes; ++i) {
    if (i) text += ',';
    text += record(i);
  }
  return text.append(document_tail);
}

/// The notebook with one more record at the end of its list, as an append makes it.
void add_record(std::string& text, size_t i) { text.insert(text.size() - document_tail.size(), "," + record(i)); }

fs::path bench_dir() {
  fs::path dir = fs::current_path() / "build" / "bench-data";
  fs::create_directories(dir);
  return dir;
}

/// The floor: write, full sync, rename and directory sync, with nothing else.
void replace_durably(const fs::path& dir, const std::string& bytes) {
  const fs::path temp = dir / "floor.tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
    std::abort();
  }
  ::close(fd);
  if (::rename(temp.c_str(), (dir / "floor.json").c_str()) != 0) std::abort();
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(dir_fd);
  ::close(dir_fd);
}

double elapsed_ms(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

/// Saves and floors alternate, so both see the same disk and the same load;
/// prints the medians and the ratio of each round's pair. `appending`: each round
/// adds a record first, as the page's appends do, so that no round's text has the
/// size of one before it.
void compare_save_with_floor(size_t megabytes, int rounds, bool appending = false) {
  // With the check's padding behind it, as the bridge hands a request body over.
  std::string bytes = notebook(megabytes << 20);
  bytes.reserve(bytes.size() + lanxi::json::padding);
  const fs::path home = bench_dir();
  const lanxi::store::AppDataLocation app{[home]() -> lanxi::Result<fs::path> { return home; }, "store"};
  if (!lanxi::store::save_store(app, bytes, bytes.capacity() - bytes.size())) std::abort();
  std::vector<double> saves;
  std::vector<double> floors;
  for (int round = 0; round < rounds; ++round) {
    if (appending) {
      add_record(bytes, 1'000'000 + round);
      bytes.reserve(bytes.size() + lanxi::json::padding);
    }
    const size_t spare = bytes.capacity() - bytes.size();
    floors.push_back(elapsed_ms([&] { replace_durably(home, bytes); }));
    saves.push_back(elapsed_ms([&] {
      if (!lanxi::store::save_store(app, bytes, spare)) std::abort();
    }));
    // The disk's own write-back of either lands before the next round's timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::vector<double> ratios;
  for (size_t round = 0; round < saves.size(); ++round) ratios.push_back(saves[round] / floors[round]);
  std::sort(ratios.begin(), ratios.end());
  std::printf(
      "%zu MB%s: save_store %.2f ms, floor %.2f ms, ratio %.2f (paired per round: min %.2f, max %.2f; medians of %d "
      "alternating rounds)\n",
      megabytes, appending ? ", a record added each round" : "", median(saves), median(floors), median(ratios),
      ratios.front(), ratios.back(), rounds);
}

void BM_IsValidJson(benchmark::State& state) {
  const std::string bytes = notebook(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(lanxi::json::is_valid_json(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

/// The precise reader alone, which only runs when a text is refused.
void BM_JsonFault(benchmark::State& state) {
  const std::string bytes = notebook(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) benchmark::DoNotOptimize(lanxi::json::json_fault(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_IsValidJson)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonFault)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  compare_save_with_floor(1, 200);
  compare_save_with_floor(5, 60);
  compare_save_with_floor(5, 60, true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
