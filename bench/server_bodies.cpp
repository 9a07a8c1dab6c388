// Memory of lanxi-server under many large bodies at once: each of N connections
// sends a 32 MB body (read whole by the server, then refused as not JSON). Prints
// the server's resident memory before, at its peak (sampled every 10 ms) and after,
// beside the bound its body budget sets.
//
//   server_bodies [connections] [body MB] [body budget MB]     (512 32 256 by default)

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

int main(int argc, char** argv) {
  using namespace lanxi::server;
  using namespace lanxi::server::testing;
  const int connections = argc > 1 ? std::atoi(argv[1]) : 512;
  const size_t body_mb = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 32;
  const size_t budget_mb = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 256;

  lanxi::testing::TempDir folder;
  ServerOptions options;
  options.tls = false;
  options.extra_config = R"("limits":{"connections":)" + std::to_string(connections + 8) + R"(,"body_memory_bytes":)" +
                         std::to_string(budget_mb << 20) + "}";
  ServerProcess server(folder.path(), options);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long before = server.resident_kib();

  std::atomic<bool> sending{true};
  std::atomic<long> peak{before};
  std::thread sampler([&] {
    while (sending) {
      peak = std::max(peak.load(), server.resident_kib());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::mutex mutex;
  std::map<int, int> statuses;
  const auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> senders;
  for (int i = 0; i < connections; ++i) {
    senders.emplace_back([&, i] {
      const std::vector<Header> headers{{"X-Backup-Token", backup_token},
                                        {"X-Backup-ID", "body-" + std::to_string(i)},
                                        {"Content-Type", "application/json"},
                                        {"Content-Length", std::to_string(body_mb << 20)}};
      const auto reply = HttpClient(server.port(), "")
                             .send_head_only("POST", "/lanxip-backup/upload/v1.1.0/pc", headers, body_mb << 20);
      std::lock_guard lock(mutex);
      ++statuses[reply.status];
    });
  }
  for (auto& sender : senders) sender.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  sending = false;
  sampler.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long after = server.resident_kib();

  std::printf("%d connections × %zu MB bodies in %.1f s, answers:", connections, body_mb, seconds);
  for (const auto& [status, count] : statuses) std::printf(" %d×%d", count, status);
  std::printf("\nresident memory: %ld MB before, %ld MB at the peak, %ld MB after (body budget %zu MB)\n", before >> 10,
              peak.load() >> 10, after >> 10, budget_mb);
  return 0;
}
