// Load on lanxi-server over TLS on loopback: 200 editors, each with its own
// connection and file, renewing their leases and saving a 1 MB document.
// Prints requests per second and p50/p99 latency per kind of request, for the data
// folder (the baseline), one instance on PostgreSQL, and two instances on one
// database with the editors spread over both, in the same run.
//
//   server_load [editors] [seconds per phase] [document bytes] [server worker threads]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "https_client.h"
#include "pg_cluster.h"
#include "server_process.h"
#include "service_fixture.h"
#include "test_files.h"

namespace {

using namespace lanxi::server;
using namespace lanxi::server::testing;
using Clock = std::chrono::steady_clock;

struct Samples {
  std::mutex mutex;
  std::vector<double> renew_ms;
  std::vector<double> save_ms;
  int failures = 0;
};

std::string document(size_t bytes) {
  std::string records;
  for (int i = 0; records.size() < bytes; ++i) {
    if (i) records += ',';
    records += R"({"id":"rec.)" + std::to_string(i) + R"(","content":"第 )" + std::to_string(i) +
               R"( 条：两只喜鹊从东南飞来，落在院门前的槐树上，叫了三声","shu":)" + std::to_string(i % 101) +
               R"(,"tags":["鸟","门"],"date":"2026-10-24 08:30"})";
  }
  return R"({"format":"lanxi-kb","version":1,"exported_at":"2026-10-24T00:30:00.000Z","records":[)" + records + "]}";
}

std::string etag_in(const std::string& json) {
  const auto at = json.find("\"etag\":\"");
  return at == std::string::npos ? std::string() : json.substr(at + 8, 64);
}

class Editor {
 public:
  Editor(const ServerProcess& server, int n)
      : m_client(server.port(), server.ca_file()),
        m_name("editor-" + std::to_string(n)),
        m_holder("编辑" + std::to_string(n) + "#" + std::to_string(1000 + n)) {}

  bool prepare(const std::string& content) {
    if (call("POST", "/api/files", R"({"name":")" + m_name + R"(","content":)" + content + "}").status != 201) {
      return false;
    }
    m_etag = etag_in(call("GET", "/api/files/" + m_name).body);
    return renew().status == 200;
  }
  Reply renew() { return call("POST", "/api/files/" + m_name + "/lock", R"({"holder":")" + m_holder + R"("})"); }
  Reply save(const std::string& content) {
    auto reply = call("PUT", "/api/files/" + m_name,
                      R"({"etag":")" + m_etag + R"(","holder":")" + m_holder + R"(","content":)" + content + "}");
    if (reply.status == 200) m_etag = etag_in(reply.body);
    return reply;
  }

 private:
  Reply call(const std::string& method, const std::string& target, const std::string& body = {}) {
    return m_client.send(method, target,
                         {{"X-Edit-Token", edit_token}, {"X-Holder", "editor"}, {"Content-Type", "application/json"}},
                         body);
  }
  HttpClient m_client;
  std::string m_name;
  std::string m_holder;
  std::string m_etag;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void report(const std::string& phase, const char* kind, const std::vector<double>& ms, double seconds) {
  if (ms.empty()) return;
  std::printf("%-22s %-7s %8zu requests %9.1f req/s   p50 %7.2f ms   p99 %7.2f ms\n", phase.c_str(), kind, ms.size(),
              static_cast<double>(ms.size()) / seconds, percentile(ms, 0.50), percentile(ms, 0.99));
}

/// Runs every editor for `seconds`; `saves_every` 0 renews only, 1 saves only, n saves one request in n.
void phase(const std::string& name, std::vector<std::unique_ptr<Editor>>& editors, const std::string& content,
           double seconds, int saves_every) {
  Samples samples;
  std::atomic<bool> running{true};
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (size_t e = 0; e < editors.size(); ++e) {
    threads.emplace_back([&, e] {
      std::vector<double> renews;
      std::vector<double> saves;
      int failures = 0;
      for (size_t i = e; running; ++i) {
        const bool save = saves_every == 1 || (saves_every > 1 && i % static_cast<size_t>(saves_every) == 0);
        const auto before = Clock::now();
        const auto reply = save ? editors[e]->save(content) : editors[e]->renew();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (reply.status != 200) ++failures;
        (save ? saves : renews).push_back(ms);
      }
      std::lock_guard lock(samples.mutex);
      samples.renew_ms.insert(samples.renew_ms.end(), renews.begin(), renews.end());
      samples.save_ms.insert(samples.save_ms.end(), saves.begin(), saves.end());
      samples.failures += failures;
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  running = false;
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  report(name, "renew", samples.renew_ms, elapsed);
  report(name, "save", samples.save_ms, elapsed);
  if (samples.failures) std::printf("%-22s %d requests failed\n", name.c_str(), samples.failures);
}

/// The three phases with `editors` spread over `servers`.
bool run_on(const std::string& label, const std::vector<std::unique_ptr<ServerProcess>>& servers, int editors_count,
            const std::string& content, double seconds) {
  std::vector<std::unique_ptr<Editor>> editors;
  for (int n = 0; n < editors_count; ++n) {
    editors.push_back(std::make_unique<Editor>(*servers[static_cast<size_t>(n) % servers.size()], n));
    if (!editors.back()->prepare(content)) {
      std::fprintf(stderr, "%s: editor %d could not create its file\n", label.c_str(), n);
      return false;
    }
  }
  phase(label + " renew", editors, content, seconds, 0);
  phase(label + " save", editors, content, seconds, 1);
  phase(label + " mixed", editors, content, seconds, 10);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int editors_count = argc > 1 ? std::stoi(argv[1]) : 200;
  const double seconds = argc > 2 ? std::stod(argv[2]) : 5;
  const size_t bytes = argc > 3 ? std::stoul(argv[3]) : 1024 * 1024;
  const std::string workers = argc > 4 ? argv[4] : "32";
  const std::string limits = R"("limits":{"workers":)" + workers + "}";
  const std::string content = document(bytes);
  std::printf("lanxi-server over TLS on loopback: %d editors, %zu-byte document, %.0f s per phase, %u cores\n",
              editors_count, content.size(), seconds, std::thread::hardware_concurrency());

  lanxi::testing::TempDir dir;
  const auto start = [&](const std::string& name, const std::string& storage) {
    std::vector<std::unique_ptr<ServerProcess>> servers;
    ServerOptions options;
    options.extra_config = limits;
    options.storage = storage;
    servers.push_back(std::make_unique<ServerProcess>(dir.path() / name, options));
    return servers;
  };
  {
    const auto folder = start("folder", {});
    if (!run_on("folder", folder, editors_count, content, seconds)) return 1;
  }
  PgCluster cluster;
  for (const int instances : {1, 2}) {
    const std::string storage =
        R"("storage":{"kind":"postgresql","connection":")" + cluster.create_database() + R"("})";
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int i = 0; i < instances; ++i) {
      auto one = start("pg" + std::to_string(instances) + "-" + std::to_string(i), storage);
      servers.push_back(std::move(one.front()));
    }
    if (!run_on("postgresql x" + std::to_string(instances), servers, editors_count, content, seconds)) return 1;
  }
  return 0;
}
