// Several lanxi-server instances on one PostgreSQL database, as behind one address:
// every lease, etag, upload id and space limit is agreed on by the database.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "https_client.h"
#include "pg_cluster.h"
#include "server_process.h"
#include "service_fixture.h"
#include "storage_under_test.h"
#include "test_files.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;
using namespace lanxi::server::testing;
using namespace std::chrono_literals;
using lanxi::testing::read_bytes;
using lanxi::testing::TempDir;
using lanxi::testing::write_bytes;
using Steady = std::chrono::steady_clock;

std::vector<Header> edit_headers(const std::string& holder) {
  return {{"X-Edit-Token", edit_token}, {"X-Holder", holder}, {"Content-Type", "application/json"}};
}

std::vector<Header> upload_headers(const std::string& id) {
  return {{"Content-Type", "application/json"}, {"X-Backup-Token", backup_token}, {"X-Backup-ID", id}};
}

/// An exchange file of about `size` bytes that names what it is.
std::string document(const std::string& note, size_t size = 200) {
  std::string records;
  // The text depends only on `note` and `size`, so a test can build it again to check stored bytes
  // instead of keeping a copy. The size is tested before each record is added, so the records end
  // at or slightly above `size`, and the envelope comes on top.
  for (int i = 0; records.size() < size; ++i) {
    if (i) records += ',';
    records +=
        R"({"content":")" + note + "-" + std::to_string(i) + R"( 喜鹊落在门前","shu":)" + std::to_string(i % 101) + "}";
  }
  return R"({"format":"lanxi-kb","version":1,"records":[)" + records + "]}";
}

/// Runs a program and answers its exit status and what it printed (both streams).
std::pair<int, std::string> run_program(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // The wait status is unpacked so that callers compare plain exit codes; a program ended by a
  // signal gives -1, which no expected code matches.
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Gives each test a temporary folder and one PostgreSQL storage. Servers made by instance() differ
// in their folder and port but get the same storage member, so what one writes the other can read.
class SharedDatabaseTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  // Declared after m_dir because its initializer uses that folder's path; members are built in
  // this order and destroyed in reverse.
  StorageUnderTest m_storage{StorageKind::postgresql, m_dir.path() / "data"};

  /// An instance of its own folder (tokens, certificate) on the shared database.
  std::unique_ptr<ServerProcess> instance(const std::string& name, ServerOptions options = {}) {
    // Plain HTTP avoids running the certificate script for each instance, and it is why the
    // clients in these tests pass an empty certificate path. TLS and storage are overwritten here
    // whatever the caller set; the other options pass through.
    options.tls = false;
    options.storage = m_storage.config_member();
    return std::make_unique<ServerProcess>(m_dir.path() / name, options);
  }
};

// Editor e works on file e % 10, so ten editors compete for each file, and each must get three
// saves accepted. The threads only record what they saw; the claims about lost saves and shared
// leases are checked after they have all been joined.
TEST_F(SharedDatabaseTest, AHundredEditorsOnTwoInstancesLoseNoSaveAndNeverShareALease) {
  auto a = instance("a");
  auto b = instance("b");
  constexpr int files = 10;
  constexpr int editors = 100;
  constexpr int saves_each = 3;
  {
    HttpClient setup(a->port(), "");
    for (int f = 0; f < files; ++f) {
      ASSERT_EQ(
          setup.send("POST", "/api/files", edit_headers("x#0"), R"({"name":"f)" + std::to_string(f) + R"("})").status,
          201);
    }
  }
  // One accepted save as a link: the etag it was based on and the etag the server answered. The
  // check below joins these links into a chain for each file.
  struct Save {
    std::string from;
    std::string to;
  };
  struct Held {
    Steady::time_point from;
    Steady::time_point to;
    std::string holder;
  };
  std::mutex mutex;
  std::map<std::string, std::vector<Save>> saves;
  std::map<std::string, std::vector<Held>> holds;
  std::atomic<int> faults{0};
  const auto deadline = Steady::now() + 60s;
  std::vector<std::thread> threads;
  for (int e = 0; e < editors; ++e) {
    threads.emplace_back([&, e] {
      const std::string file = "f" + std::to_string(e % files);
      const std::string holder = "编辑" + std::to_string(e) + "#" + std::to_string(1000 + e);
      const std::string lock_body = R"({"holder":")" + holder + R"("})";
      HttpClient client((e % 2 ? b : a)->port(), "");
      // Only an accepted save advances `done`, while every pass counts as an attempt, including
      // those that `continue`. The deadline and the attempt limit end the thread if a lease never
      // comes free; the total at the end then falls short.
      for (int done = 0, attempt = 0; done < saves_each && Steady::now() < deadline && attempt < 2000; ++attempt) {
        const auto locked = client.send("POST", "/api/files/" + file + "/lock", edit_headers(holder), lock_body);
        // 409 means that another editor holds the lease, which is expected here and not a fault.
        // The pause of 2 to 8 ms depends on the editor's number, so that waiting editors don't all
        // retry in step.
        if (locked.status == 409) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2 + e % 7));
          continue;
        }
        if (locked.status != 200) {
          ++faults;
          continue;
        }
        // The span starts after the lock was granted and ends before its release is sent, so it
        // lies inside the real lease. Two overlapping spans therefore prove two holders at once,
        // and network delay can't cause a false alarm.
        const auto held_from = Steady::now();
        const std::string etag = field(client.send("GET", "/api/files/" + file, edit_headers(holder)).body, "/etag");
        const auto saved = client.send("PUT", "/api/files/" + file, edit_headers(holder),
                                       R"({"etag":")" + etag + R"(","holder":")" + holder + R"(","content":)" +
                                           document(holder + "-" + std::to_string(done)) + "}");
        if (saved.status != 200) ++faults;  // the holder's own save, on a fresh etag, must go through
        const auto held_to = Steady::now();
        client.send("DELETE", "/api/files/" + file + "/lock", edit_headers(holder));
        // Guards both maps, which all editors share. It is taken only after the requests are done,
        // because holding it during them would line the editors up and remove the contention under
        // test.
        std::lock_guard lock(mutex);
        holds[file].push_back({held_from, held_to, holder});
        if (saved.status == 200) {
          saves[file].push_back({etag, field(saved.body, "/etag")});
          ++done;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(faults, 0);

  HttpClient check(b->port(), "");
  int total = 0;
  for (int f = 0; f < files; ++f) {
    const std::string file = "f" + std::to_string(f);
    auto& chain = saves[file];
    total += static_cast<int>(chain.size());
    // Linear: every accepted save starts from a different etag, and following them from
    // the first leads through all of them to the file's etag now.
    std::map<std::string, std::string> next;
    std::set<std::string> targets;
    for (const auto& save : chain) {
      // emplace fails when the key exists, that is, when two accepted saves started from the same
      // etag and one overwrote the other unseen.
      EXPECT_TRUE(next.emplace(save.from, save.to).second) << file << ": two saves accepted on one etag";
      targets.insert(save.to);
    }
    std::string start;
    // The first save is the one whose starting etag no other save produced. For A→B and B→C the
    // targets are B and C, so the start is A and the walk below takes two steps.
    for (const auto& save : chain) {
      if (!targets.count(save.from)) start = save.from;
    }
    size_t steps = 0;
    // The step limit ends the walk should the links form a loop. A gap in the chain gives too few
    // steps and a loop too many or none, so only one unbroken chain matches its size.
    for (std::string at = start; next.count(at) && steps <= chain.size(); at = next[at]) ++steps;
    EXPECT_EQ(steps, chain.size()) << file << ": the saves are not one chain";
    const std::string now = field(check.send("GET", "/api/files/" + file, edit_headers("x#0")).body, "/etag");
    std::string end = start;
    for (size_t i = 0; i < steps; ++i) end = next[end];
    EXPECT_EQ(now, end) << file;
    // One holder at a time: the spans in which holders knew themselves holders never overlap.
    auto spans = holds[file];
    // Editors append their spans after releasing the lease, so the order of arrival says nothing.
    // Once sorted by start, comparing neighbours is enough: if each ends before the next begins,
    // no two overlap.
    std::sort(spans.begin(), spans.end(), [](const Held& x, const Held& y) { return x.from < y.from; });
    for (size_t i = 1; i < spans.size(); ++i) {
      EXPECT_LE(spans[i - 1].to, spans[i].from) << file << ": " << spans[i - 1].holder << " and " << spans[i].holder;
    }
  }
  // 100 editors with 3 saves each make 300; fewer means that some editor ran out of time or
  // attempts.
  EXPECT_EQ(total, editors * saves_each);
}

// All fifty requests carry the same id and the same body, as a client's retries would. Each must
// be answered with 200 and the same name, and the storage must list just that one upload.
TEST_F(SharedDatabaseTest, FiftyUploadsOfOneIdOnTwoInstancesStoreOneAndAnswerOneName) {
  auto a = instance("a");
  auto b = instance("b");
  const std::string body = document("same", 20000);
  std::mutex mutex;
  std::set<std::string> answers;
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 50; ++t) {
    threads.emplace_back([&, t] {
      HttpClient client((t % 2 ? b : a)->port(), "");
      const auto reply = client.send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers("3fa2c0ffee"), body);
      if (reply.status != 200) ++refused;
      std::lock_guard lock(mutex);
      // A reply without a name adds an empty string, so a failed request also makes the set larger
      // than one.
      answers.insert(field(reply.body, "/name"));
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(refused, 0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers.begin()->ends_with("-3fa2c0ffee.json")) << *answers.begin();
  EXPECT_EQ(m_storage.uploads(backup_token), std::vector<std::string>{*answers.begin()});
}

// Each instance gets the same limit of 1 MiB, and 24 uploads of a little over 90 KiB are sent
// through both. 1048576 / body size rounds down to 11, so 11 must be stored and 13 refused. An
// instance that counted only its own uploads would let more in.
TEST_F(SharedDatabaseTest, ASpaceFilledThroughTwoInstancesKeepsItsLimitAndLosesNothing) {
  ServerOptions limited;
  limited.backup_config = R"("max_space_bytes":1048576)";
  auto a = instance("a", limited);
  auto b = instance("b", limited);
  const std::string body = document("fill", 90 * 1024);
  std::mutex mutex;
  std::set<std::string> stored;
  std::atomic<int> full{0};
  std::atomic<int> other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      HttpClient client((t % 2 ? b : a)->port(), "");
      for (int n = 0; n < 3; ++n) {
        // Threads 0 and 4 upload to "app" and the other six to "pc". The limit covers the whole
        // space of the token, so both places draw on the same megabyte.
        const auto reply = client.send("POST", "/lanxip-backup/upload/v1.1.0/" + std::string(t % 4 ? "pc" : "app"),
                                       upload_headers("t" + std::to_string(t) + "-" + std::to_string(n)), body);
        if (reply.status == 507) {
          ++full;
          EXPECT_EQ(field(reply.body, "/error"), "备份空间已满（最多 1 MB），这次没有保存；已有的备份都还在");
        } else if (reply.status == 200) {
          std::lock_guard lock(mutex);
          stored.insert(field(reply.body, "/name"));
        } else {
          ++other;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(other, 0);
  const size_t fits = (1u << 20) / body.size();
  EXPECT_EQ(stored.size(), fits) << "exactly as many as fit, however the two instances raced";
  // 8 threads with 3 uploads each make 24, and those that did not fit must each have been answered
  // with 507.
  EXPECT_EQ(static_cast<size_t>(full), 24 - fits);
  std::set<std::string> kept;
  for (const char* where : {"v1.1.0/pc", "v1.1.0/app"}) {
    for (const auto& name : m_storage.uploads(backup_token, where)) kept.insert(name);
  }
  EXPECT_EQ(kept, stored) << "every acknowledged upload is there, nothing else";
}

TEST_F(SharedDatabaseTest, AKilledInstanceLosesNoAcknowledgedUploadAndTheOtherServesOn) {
  ServerOptions many;
  many.backup_config = R"("max_versions":100)";
  auto a = instance("a", many);
  auto b = instance("b", many);
  std::mutex mutex;
  std::map<std::string, std::string> acknowledged;  // name → version
  std::atomic<bool> killed{false};
  std::atomic<int> after_kill{0};
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  const auto deadline = Steady::now() + 30s;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      const auto& server = t % 2 ? b : a;
      HttpClient client(server->port(), "");
      const std::string version = "v1.0." + std::to_string(t);
      // Fewer than 30 per version, so that the rotation never removes one of them.
      for (int n = 0; n < 25 && Steady::now() < deadline; ++n) {
        // Threads on the killed instance stop here, since nothing can answer them any more; the
        // odd ones carry on and supply the uploads counted in `after_kill`.
        if (t % 2 == 0 && killed) break;
        const std::string id = "t" + std::to_string(t) + "-" + std::to_string(n);
        const auto reply = client.send("POST", "/lanxip-backup/upload/" + version + "/pc", upload_headers(id),
                                       document(id, 256 * 1024));
        // An upload without a 200 was never promised to the client, so it isn't recorded: it may
        // or may not be in the database, and either is acceptable.
        if (reply.status != 200) continue;
        ++total;
        // `killed` is set only after stop() has waited for the process, so a reply counted here
        // was seen when the first instance was already gone.
        if (killed && t % 2) ++after_kill;
        std::lock_guard lock(mutex);
        acknowledged[field(reply.body, "/name")] = version;
      }
    });
  }
  while (total < 20 && Steady::now() < deadline) std::this_thread::sleep_for(5ms);
  // The wait above lets 20 uploads succeed first, so the kill falls in the middle of the load.
  // SIGKILL gives the server no chance to finish or tidy up; 128 + 9 = 137 confirms that the
  // signal ended it and not an exit of its own.
  EXPECT_EQ(a->stop(SIGKILL), 128 + SIGKILL);
  killed = true;
  for (auto& thread : threads) thread.join();
  EXPECT_GT(after_kill, 0) << "the other instance kept serving";
  ASSERT_GE(acknowledged.size(), 20u);
  for (const auto& [name, version] : acknowledged) {
    // Recovers the upload id from the stored name by dropping 20 leading characters and the 5 of
    // ".json". A name of 30 characters leaves 30 - 25 = 5, such as "t3-12". The id is all that
    // document() needs to build the expected bytes again.
    const std::string id = name.substr(20, name.size() - 25);
    EXPECT_EQ(m_storage.upload_bytes(backup_token, version + "/pc", name), document(id, 256 * 1024)) << name;
  }
}

// Six threads keep both instances busy while the database goes away and comes back. During the
// outage requests must fail quickly with one fixed 503 text, and afterwards the same server
// processes must serve again.
TEST_F(SharedDatabaseTest, TheDatabaseStoppedAndStartedUnderLoad) {
  auto a = instance("a");
  auto b = instance("b");
  ASSERT_EQ(HttpClient(a->port(), "").send("POST", "/api/files", edit_headers("x#0"), R"({"name":"notes"})").status,
            201);
  std::atomic<bool> running{true};
  std::mutex mutex;
  std::map<int, int> statuses;
  std::set<std::string> refusals;
  std::atomic<long> slowest_ms{0};
  std::vector<std::thread> load;
  for (int t = 0; t < 6; ++t) {
    load.emplace_back([&, t] {
      HttpClient client((t % 2 ? b : a)->port(), "");
      for (int n = 0; running && n < 100000; ++n) {
        const auto started = Steady::now();
        const auto reply =
            t % 3 == 0 ? client.send("GET", "/api/files", edit_headers("x#1"))
                       : client.send("POST", "/api/files/notes/lock", edit_headers("x#1"), R"({"holder":"x#1"})");
        const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - started).count();
        // Keeps the maximum without a lock. When another thread changes the value first,
        // compare_exchange_weak loads the new one into `seen` and the condition is tested again:
        // with ms 90 and seen 40, a rival's 120 ends the loop and stays.
        for (long seen = slowest_ms; ms > seen && !slowest_ms.compare_exchange_weak(seen, ms);) {
        }
        std::lock_guard lock(mutex);
        ++statuses[reply.status];
        if (reply.status == 503) refusals.insert(field(reply.body, "/error"));
        std::this_thread::sleep_for(2ms);
      }
    });
  }
  std::this_thread::sleep_for(300ms);
  // The load has run for 300 ms by now, so the instances have been using the database when it
  // stops; the 1.5 s that follow give every thread time to meet the outage.
  shared_cluster().stop();
  std::this_thread::sleep_for(1500ms);
  HttpClient probe(b->port(), "");
  const auto down = probe.send("GET", "/healthz");
  EXPECT_EQ(down.status, 503);
  EXPECT_EQ(down.body, R"({"error":"服务器正忙，请稍后再试"})") << "no detail";
  shared_cluster().start();
  // Back within a bounded time, on both instances, without a restart.
  bool served = false;
  // Both instances must answer 200 in the same round. New clients are made each time, so the
  // result doesn't hang on a connection opened during the outage.
  for (const auto until = Steady::now() + 20s; !served && Steady::now() < until; std::this_thread::sleep_for(50ms)) {
    served = HttpClient(a->port(), "").send("GET", "/api/files", edit_headers("x#1")).status == 200 &&
             HttpClient(b->port(), "").send("GET", "/api/files", edit_headers("x#1")).status == 200;
  }
  running = false;
  // Once the threads are joined, `statuses` and `refusals` can be read without the mutex.
  for (auto& thread : load) thread.join();
  EXPECT_TRUE(served);
  EXPECT_EQ(probe.send("GET", "/healthz").status, 200);
  EXPECT_GT(statuses[503], 0) << "the outage was seen";
  EXPECT_EQ(refusals, std::set<std::string>{"服务器正忙，请稍后再试"});
  // operator[] yields 0 for a status that never occurred, so the sum is zero only if neither was
  // seen.
  EXPECT_EQ(statuses[0] + statuses[500], 0) << "every request was answered, none as a server fault";
  EXPECT_LT(slowest_ms, 10000) << "no request hung";
}

// The request carries no headers at all. Comparing the whole body, not just a field, makes the
// test fail as soon as the answer gives away anything more.
TEST_F(SharedDatabaseTest, ReadinessNeedsNoTokenAndTellsNothing) {
  auto a = instance("a");
  HttpClient client(a->port(), "");
  const auto ready = client.send("GET", "/healthz");
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.body, R"({"ok":true})");
  EXPECT_EQ(client.send("POST", "/healthz").status, 405);
}

TEST_F(SharedDatabaseTest, ANewerSchemaIsRefusedWithAClearMessage) {
  {
    // The server is destroyed at the end of this block, which stops it, so the version is changed
    // while no instance is running.
    auto first = instance("a");  // creates the schema
  }
  m_storage.pool().transact([](pg::Session& session) { session.exec("UPDATE lanxi_schema SET version = 99"); });
  ServerOptions options;
  options.tls = false;
  options.storage = m_storage.config_member();
  EXPECT_THROW(ServerProcess(m_dir.path() / "b", options), std::runtime_error);
  // The constructor above wrote server.json before its child gave up, so the same configuration
  // can be run again by hand. That is needed to see the message: ServerProcess reads only standard
  // output, run_program both streams.
  const auto [status, output] =
      run_program(std::string(LANXI_SERVER_BINARY) + " --config " + (m_dir.path() / "b/server.json").string());
  EXPECT_EQ(status, 1);
  EXPECT_NE(output.find("数据库里的数据结构是第 99 版，比这个 lanxi-server 认识的第 1 版新"), std::string::npos)
      << output;
  EXPECT_EQ(output.find("host="), std::string::npos) << "the connection text is never printed";
}

TEST_F(SharedDatabaseTest, TheConnectionTextIsNeverPrinted) {
  const fs::path folder = m_dir.path() / "refused";
  fs::create_directories(folder);
  std::ofstream(folder / "tokens.txt") << "backup " << backup_token << "\n";
  struct Case {
    const char* what;
    std::string connection;
    const char* says;
  };
  // The two cases fail at different stages: the first text has a key without a value and can't be
  // parsed, while the second parses but points to a socket folder that doesn't exist. Both contain
  // a password, so either error path could leak it.
  const Case cases[] = {
      {"text libpq cannot read", "host=/nowhere password=sekrit-w0rd dbname", "格式不对"},
      {"database not there", "host=" + (m_dir.path() / "no-socket").string() + " password=sekrit-w0rd",
       "无法准备数据库"},
  };
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program reads it; each case replaces the configuration of the one before.
    std::ofstream(folder / "server.json")
        << R"({"plain_http":true,"token_file":"tokens.txt","backup":{"enabled":true},)"
        << R"("storage":{"kind":"postgresql","connection":")" << c.connection << R"("}})";
    const auto [status, output] =
        run_program(std::string(LANXI_SERVER_BINARY) + " --config " + (folder / "server.json").string());
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.what << ": " << output;
    // Searching for just the start of the password also catches output that prints it cut short.
    EXPECT_EQ(output.find("sekrit"), std::string::npos) << c.what << ": " << output;
  }
}

/// A digest of every file below a folder: names, sizes, contents and times.
std::string tree_of(const fs::path& folder) {
  std::string tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    tree += entry.path().string() + "\n";
    if (entry.is_regular_file()) {
      // The modification time is included so that a file rewritten with the same bytes still
      // changes the digest.
      tree += read_bytes(entry.path()) + std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
    }
  }
  return tree;
}

// Fills a folder through a server without a database, copies it with the command-line option and
// reads it back through a server on the database. Then the database is changed and the copy run
// again, to show that a conflict is reported and nothing overwritten.
TEST_F(SharedDatabaseTest, AFolderIsCopiedIntoTheDatabaseVerifiablyAndLeftAlone) {
  const fs::path home = m_dir.path() / "home";
  constexpr const char* other = "lanxibk-fedcba9876543210fedcba9876543210";
  {
    // `storage` stays empty here, so this server keeps its data in the folder. The block ends
    // before the digest is taken, because a running server could still change the files.
    ServerOptions folder_options;
    folder_options.tls = false;
    folder_options.backup_tokens = {backup_token, other};
    ServerProcess folder_server(home, folder_options);
    HttpClient client(folder_server.port(), "");
    for (int n = 0; n < 3; ++n) {
      ASSERT_EQ(client
                    .send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers("u" + std::to_string(n)),
                          document("u" + std::to_string(n)))
                    .status,
                200);
    }
    ASSERT_EQ(client
                  .send("POST", "/lanxip-backup/upload/v1.0.0/app",
                        {{"X-Backup-Token", other}, {"X-Backup-ID", "theirs"}}, document("theirs"))
                  .status,
              200);
    client.send("POST", "/api/files", edit_headers("x#0"), R"({"name":"kept","content":)" + document("kept") + "}");
    client.send("POST", "/api/files", edit_headers("x#0"), R"({"name":"gone","content":)" + document("gone") + "}");
    ASSERT_EQ(client.send("DELETE", "/api/files/gone", edit_headers("x#0")).status, 200);
  }
  const std::string before = tree_of(home / "data");
  std::ofstream(home / "copy.json") << R"({"plain_http":true,"data_dir":"data","token_file":"tokens.txt",)"
                                    << R"("backup":{"enabled":true},"editing":{"enabled":true},)"
                                    << m_storage.config_member() << "}";
  const std::string copy =
      std::string(LANXI_SERVER_BINARY) + " --copy-folder-to-database --config " + (home / "copy.json").string();
  const auto [status, output] = run_program(copy);
  ASSERT_EQ(status, 0) << output;
  // Three uploads under one token and one under the other make 4 backups in 2 spaces; "kept" is
  // the one editing file, and the deleted "gone" is the one in the recycle bin.
  EXPECT_NE(output.find("已复制 4 份备份（2 个空间）、1 个编辑文件、1 个回收站文件"), std::string::npos) << output;
  EXPECT_NE(output.find("数目与 SHA-256 摘要逐一核对相符"), std::string::npos) << output;
  EXPECT_EQ(tree_of(home / "data"), before) << "the folder is only read";
  EXPECT_EQ(run_program(copy).first, 0) << "a second run finds everything there";

  // The database now serves what the folder held.
  ServerOptions database;
  database.tls = false;
  database.storage = m_storage.config_member();
  // Both tokens have to be accepted again, since each space is read back with its own.
  database.backup_tokens = {backup_token, other};
  auto moved = std::make_unique<ServerProcess>(m_dir.path() / "moved", database);
  HttpClient client(moved->port(), "");
  EXPECT_EQ(client.send("GET", std::string("/lanxip-backup/latest/v1.1.0/pc?token=") + backup_token).body,
            document("u2"));
  EXPECT_EQ(client.send("GET", std::string("/lanxip-backup/latest/v1.0.0/app?token=") + other).body,
            document("theirs"));
  EXPECT_EQ(m_storage.uploads(backup_token).size(), 3u);
  EXPECT_EQ(field(client.send("GET", "/api/files/kept", edit_headers("x#0")).body, "/content"), document("kept"));
  EXPECT_EQ(client.send("GET", "/api/files/gone", edit_headers("x#0")).status, 404);
  ASSERT_EQ(m_storage.recycled().size(), 1u);
  EXPECT_EQ(m_storage.recycled()[0].second, document("gone"));

  // A database that already holds another file of that name is refused, not overwritten.
  ASSERT_EQ(client
                .send("PUT", "/api/files/kept", edit_headers("x#0"),
                      R"({"etag":")" + field(client.send("GET", "/api/files/kept", edit_headers("x#0")).body, "/etag") +
                          R"(","holder":"x#0","content":)" + document("changed") + "}")
                .status,
            200);
  // The folder still holds the old "kept" while the database has the changed one. The copy must
  // end with status 1 and name the file, and the last check shows that the newer content survived.
  const auto [refused, why] = run_program(copy);
  EXPECT_EQ(refused, 1);
  EXPECT_NE(why.find("核对不符：files 的 kept"), std::string::npos) << why;
  EXPECT_EQ(field(client.send("GET", "/api/files/kept", edit_headers("x#0")).body, "/content"), document("changed"));
}

}  // namespace
}  // namespace lanxi::server
