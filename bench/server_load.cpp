// Load on lanxi-server over TLS on loopback: 200 editors, each with its own
// connection and file, renewing their leases and saving a 1 MB document.
// Prints requests per second and p50/p99 latency per kind of request, for the data
// folder (the baseline), one instance on PostgreSQL, and two instances on one
// database with the editors spread over both: in interleaved rounds, each round
// with its figures relative to the folder's of the same round. The database is a
// cluster of the bench's own with durable commits (fsync on), as the folder's saves are.
//
//   server_load [editors] [seconds per phase] [document bytes] [server worker threads] [rounds]
//               [lease worker threads]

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

struct Figures {
  double renew_p99 = 0;  ///< ms
  double saves_per_second = 0;
};

/// Runs every editor for `seconds`; `saves_every` 0 renews only, 1 saves only, n saves one request in n.
Figures phase(const std::string& name, std::vector<std::unique_ptr<Editor>>& editors, const std::string& content,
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
  return {percentile(samples.renew_ms, 0.99), static_cast<double>(samples.save_ms.size()) / elapsed};
}

/// One way of running the server, with its editors ready.
struct Setup {
  std::string label;
  std::vector<std::unique_ptr<ServerProcess>> servers;
  std::vector<std::unique_ptr<Editor>> editors;
};

/// Renewals alone, saves alone, then renewals amid saves: renewals p99 (alone and amid
/// saves) and saves per second.
struct Round {
  double renew_p99;
  double saves_per_second;
  double mixed_renew_p99;
};

Round run(Setup& setup, const std::string& content, double seconds) {
  const Figures renew = phase(setup.label + " renew", setup.editors, content, seconds, 0);
  const Figures save = phase(setup.label + " save", setup.editors, content, seconds, 1);
  const Figures mixed = phase(setup.label + " mixed", setup.editors, content, seconds, 10);
  return {renew.renew_p99, save.saves_per_second, mixed.renew_p99};
}

}  // namespace

int main(int argc, char** argv) {
  const int editors_count = argc > 1 ? std::stoi(argv[1]) : 200;
  const double seconds = argc > 2 ? std::stod(argv[2]) : 5;
  const size_t bytes = argc > 3 ? std::stoul(argv[3]) : 1024 * 1024;
  const std::string workers = argc > 4 ? argv[4] : "32";
  const int rounds = argc > 5 ? std::stoi(argv[5]) : 2;
  const std::string lease_workers = argc > 6 ? std::string(R"(,"lease_workers":)") + argv[6] : std::string();
  // Editors of the other setups wait between their rounds; their connections stay open.
  // All of them come from one address, as from behind a reverse proxy.
  const std::string limits =
      R"("limits":{"idle_seconds":3600,"connections_per_address":512,"workers":)" + workers + lease_workers + "}";
  const std::string content = document(bytes);
  std::printf(
      "lanxi-server over TLS on loopback: %d editors, %zu-byte document, %.0f s per phase, %d rounds, %u cores\n",
      editors_count, content.size(), seconds, rounds, std::thread::hardware_concurrency());

  lanxi::testing::TempDir dir;
  PgCluster cluster(PgCluster::Durability::durable);
  std::vector<Setup> setups;
  for (const int instances : {0, 1, 2}) {
    Setup setup;
    setup.label = instances == 0 ? "folder" : "postgresql x" + std::to_string(instances);
    ServerOptions options;
    options.extra_config = limits;
    if (instances > 0) {
      options.storage = R"("storage":{"kind":"postgresql","connection":")" + cluster.create_database() + R"("})";
    }
    for (int i = 0; i < std::max(instances, 1); ++i) {
      setup.servers.push_back(std::make_unique<ServerProcess>(
          dir.path() / ("setup" + std::to_string(instances) + "-" + std::to_string(i)), options));
    }
    for (int n = 0; n < editors_count; ++n) {
      setup.editors.push_back(
          std::make_unique<Editor>(*setup.servers[static_cast<size_t>(n) % setup.servers.size()], n));
      if (!setup.editors.back()->prepare(content)) {
        std::fprintf(stderr, "%s: editor %d could not create its file\n", setup.label.c_str(), n);
        return 1;
      }
    }
    setups.push_back(std::move(setup));
  }
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d\n", round);
    std::vector<Round> figures;
    for (auto& setup : setups) figures.push_back(run(setup, content, seconds));
    for (size_t i = 1; i < setups.size(); ++i) {
      std::printf("round %d  %-14s / folder: renewals p99 x%.2f (amid saves x%.2f), saves per second x%.2f\n", round,
                  setups[i].label.c_str(), figures[i].renew_p99 / figures[0].renew_p99,
                  figures[i].mixed_renew_p99 / figures[0].mixed_renew_p99,
                  figures[i].saves_per_second / figures[0].saves_per_second);
    }
  }
  return 0;
}
