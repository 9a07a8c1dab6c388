// Memory of lanxi-server under many large bodies at once: each of N connections
// sends a body of the given size and kind, read whole by the server:
//   blank      white space, refused as not JSON;
//   records    a valid exchange file of many small records, checked whole (then 507: the
//              space is kept too small to store any, so that no disk is written);
//   string     the same with one record holding one long string.
// Prints the server's resident memory before, at its peak (the kernel's high-water
// mark) and after, beside the bound that the body budget sets: 1.6 × budget + 20 MB.
//
//   server_bodies [connections] [body MB] [body budget MB] [kind]     (512 32 256 blank by default)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "https_client.h"
#include "server_process.h"
#include "service_fixture.h"
#include "test_files.h"

namespace {

/// A body of `kind` and about `bytes` bytes.
std::string body_of(const std::string& kind, size_t bytes) {
  const std::string head = R"({"format":"lanxi-kb","version":1,"exported_at":"2026-10-24T00:30:00.000Z","records":[)";
  if (kind == "blank") return std::string(bytes, ' ');
  if (kind == "string") return head + R"({"content":")" + std::string(bytes - head.size() - 20, 'a') + R"("}]})";
  if (kind != "records") return "";
  // As many records as an import takes, each dense with small values: a tree of them
  // would take several times the text.
  constexpr int records = 20000;
  const size_t per_record = (bytes - head.size()) / records;
  std::string text = head;
  text.reserve(bytes + 200);
  for (int i = 0; i < records; ++i) {
    if (i) text += ',';
    text += R"({"id":"r)" + std::to_string(i) + R"(","shu":)" + std::to_string(i % 101) + R"(,"tags":[)";
    for (int n = 0; text.size() < head.size() + per_record * (i + 1) - 4; ++n) text += n ? ",\"鸟\"" : "\"鸟\"";
    text += "]}";
  }
  return text + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lanxi::server;
  using namespace lanxi::server::testing;
  const int connections = argc > 1 ? std::atoi(argv[1]) : 512;
  const size_t body_mb = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 32;
  const size_t budget_mb = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 256;
  const std::string kind = argc > 4 ? argv[4] : "blank";
  const std::string body = body_of(kind, body_mb << 20);
  if (body.empty()) return std::fprintf(stderr, "unknown body kind %s (blank, records, string)\n", kind.c_str()), 2;

  lanxi::testing::TempDir folder;
  ServerOptions options;
  options.tls = false;
  options.extra_config = R"("limits":{"connections":)" + std::to_string(connections + 8) +
                         R"(,"connections_per_address":)" + std::to_string(connections + 8) +
                         R"(,"body_memory_bytes":)" + std::to_string(budget_mb << 20) + "}";
  // A space too small for any of them: each valid body is read and checked whole, then
  // answered 507, so the run measures the reading and the check and writes no disk.
  options.backup_config = R"("max_space_bytes":1048576)";
  ServerProcess server(folder.path(), options);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long before = server.resident_kib();

  std::mutex mutex;
  std::map<int, int> statuses;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> senders;
  for (int i = 0; i < connections; ++i) {
    senders.emplace_back([&, i] {
      const std::vector<Header> headers{{"X-Backup-Token", backup_token},
                                        {"X-Backup-ID", "body-" + std::to_string(i)},
                                        {"Content-Type", "application/json"},
                                        {"Content-Length", std::to_string(body.size())}};
      const auto reply =
          HttpClient(server.port(), "").send_in_place("POST", "/lanxip-backup/upload/v1.1.0/pc", headers, body);
      std::lock_guard lock(mutex);
      if (++statuses[reply.status] == 1 && reply.status != 507 && kind != "blank") {
        std::fprintf(stderr, "answer %d: %s\n", reply.status, reply.body.c_str());
      }
    });
  }
  for (auto& sender : senders) sender.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const long peak = server.peak_resident_kib();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long after = server.resident_kib();

  std::printf("%d connections × %zu MB %s bodies in %.1f s, answers:", connections, body_mb, kind.c_str(), seconds);
  for (const auto& [status, count] : statuses) std::printf(" %d×%d", count, status);
  const double bound_mb = 1.6 * static_cast<double>(budget_mb) + 20;
  std::printf(
      "\nresident memory: %ld MB before, %ld MB at the peak, %ld MB after; bound %.0f MB (1.6 × budget %zu MB + 20 "
      "MB): %s\n",
      before >> 10, peak >> 10, after >> 10, bound_mb, budget_mb,
      static_cast<double>(peak) / 1024 <= bound_mb ? "within" : "EXCEEDED");
  return 0;
}
