// The real server on loopback over TLS, driven by a real HTTP client.
#include <gtest/gtest.h>
#include <signal.h>
#include <simdjson.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <utility>

#include "https_client.h"
#include "json/json_check.h"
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

/// One browser of the editing page: its own connection, token and holder id.
class Editor {
 public:
  Editor(const ServerProcess& server, std::string holder)
      : m_client(server.port(), server.ca_file()), m_holder(std::move(holder)) {}

  Reply call(const std::string& method, const std::string& target, const std::string& body = {}) {
    std::vector<Header> headers{{"X-Edit-Token", edit_token}, {"X-Holder", m_holder}};
    if (!body.empty()) headers.push_back({"Content-Type", "application/json"});
    return m_client.send(method, "/api" + target, headers, body);
  }
  Reply lock(const std::string& name) { return call("POST", "/files/" + name + "/lock", holder_body()); }
  Reply unlock(const std::string& name) { return call("DELETE", "/files/" + name + "/lock"); }
  std::string etag(const std::string& name) { return field(call("GET", "/files/" + name).body, "/etag"); }
  Reply save(const std::string& name, const std::string& content, const std::string& etag) {
    return call("PUT", "/files/" + name,
                "{\"content\":" + content + ",\"etag\":\"" + etag + "\",\"holder\":\"" + m_holder + "\"}");
  }

 private:
  std::string holder_body() const { return "{\"holder\":\"" + m_holder + "\"}"; }
  HttpClient m_client;
  std::string m_holder;
};

/// A body of about `size` bytes whose content names its upload id.
std::string upload_body(const std::string& id, size_t size) {
  std::string records;
  for (int i = 0; records.size() < size; ++i) {
    if (i) records += ',';
    records += R"({"content":")" + id + "-" + std::to_string(i) + R"( 鸟从东南飞向西北，落在门前的槐树上","shu":)" +
               std::to_string(i % 101) + "}";
  }
  return R"({"format":"lanxi-kb","version":1,"exported_at":")" + id + R"(","records":[)" + records + "]}";
}

std::vector<Header> upload_headers(const std::string& id, const std::string& token = backup_token) {
  return {{"Content-Type", "application/json"}, {"X-Backup-Token", token}, {"X-Backup-ID", id}};
}

/// A second installation's token.
constexpr const char* other_token = "lanxibk-fedcba9876543210fedcba9876543210";

/// The backup calls of one installation, by its token.
class Installation {
 public:
  Installation(const ServerProcess& server, std::string token)
      : m_client(server.port(), server.ca_file()), m_token(std::move(token)) {}

  Reply upload(const std::string& id, const std::string& body, const std::string& where = "v1.1.0/pc") {
    return m_client.send("POST", "/lanxip-backup/upload/" + where, upload_headers(id, m_token), body);
  }
  Reply latest(const std::string& where = "v1.1.0/pc") {
    return m_client.send("GET", "/lanxip-backup/latest/" + where + "?token=" + m_token);
  }

 private:
  HttpClient m_client;
  std::string m_token;
};

/// Whether one of the server's start notes contains `text`.
bool noted(const ServerProcess& server, const std::string& text) {
  for (const auto& line : server.start_notes()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

/// Plain HTTP where TLS is not what a test is about; `extra_config` as in ServerOptions.
ServerOptions plain_http(std::string extra_config = {}) {
  ServerOptions options;
  options.tls = false;
  options.extra_config = std::move(extra_config);
  return options;
}

ServerOptions backup_over_plain_http(std::vector<std::string> tokens, std::string backup_config = {}) {
  ServerOptions options = plain_http();
  options.backup_tokens = std::move(tokens);
  options.backup_config = std::move(backup_config);
  return options;
}

ServerOptions short_lease() {
  ServerOptions options;
  options.lease_seconds = 1;
  return options;
}

/// The real server over each storage.
class ServerTest : public ::testing::TestWithParam<StorageKind> {
 protected:
  TempDir m_dir;
  StorageUnderTest m_storage{GetParam(), m_dir.path() / "data"};

  /// The options with this test's storage.
  ServerOptions stored(ServerOptions options = {}) const {
    options.storage = m_storage.config_member();
    return options;
  }
  /// The uploads stored in a token's space for one version and platform.
  size_t stored_in_space(const std::string& token, const std::string& where = "v1.1.0/pc") {
    return m_storage.uploads(token, where).size();
  }
};

INSTANTIATE_TEST_SUITE_P(Storage, ServerTest, ::testing::ValuesIn(kinds_under_test()),
                         [](const auto& info) { return kind_name(info.param); });

/// What only the data folder has.
class FolderServerTest : public ServerTest {};
INSTANTIATE_TEST_SUITE_P(Storage, FolderServerTest, ::testing::Values(StorageKind::folder),
                         [](const auto& info) { return kind_name(info.param); });

TEST_P(ServerTest, TwoHoldersContendForOneFile) {
  ServerProcess server(m_dir.path(), stored());
  Editor first(server, "小林#3fa2");
  Editor second(server, "老王#0001");
  ASSERT_EQ(first.call("POST", "/files", R"({"name":"notes"})").status, 201);

  ASSERT_EQ(first.lock("notes").status, 200);
  const auto refused = second.lock("notes");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(field(refused.body, "/error"), "「小林」正在编辑这份文件");
  EXPECT_EQ(field(second.call("GET", "/files").body, "/files/0/lock/holder"), "小林#3fa2");

  const std::string tag = second.etag("notes");
  EXPECT_EQ(second.save("notes", exchange_file(2), tag).status, 409) << "a non-holder cannot save";
  EXPECT_EQ(second.unlock("notes").status, 409) << "nor release another's lock";

  EXPECT_EQ(first.unlock("notes").status, 200);
  EXPECT_EQ(second.lock("notes").status, 200);
  EXPECT_EQ(first.lock("notes").status, 409);
  const auto saved = second.save("notes", exchange_file(2), tag);
  EXPECT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(first.save("notes", exchange_file(3), tag).status, 409) << "stale etag and someone else's lock";
}

TEST_P(ServerTest, ALeaseThatIsNotRenewedRunsOut) {
  ServerProcess server(m_dir.path(), stored(short_lease()));
  Editor first(server, "a#0001");
  Editor second(server, "b#0002");
  ASSERT_EQ(first.call("POST", "/files", R"({"name":"notes"})").status, 201);
  ASSERT_EQ(first.lock("notes").status, 200);
  EXPECT_EQ(second.lock("notes").status, 409);
  std::this_thread::sleep_for(1100ms);
  EXPECT_EQ(second.lock("notes").status, 200) << "the first holder left without releasing";
}

TEST_P(ServerTest, ARenewalDoesNotQueueBehindASaveThatWaits) {
  if (m_storage.is_folder()) GTEST_SKIP() << "leases in memory are answered on the event loop";
  ServerProcess server(m_dir.path(), stored(plain_http(R"("limits":{"workers":1,"lease_workers":1})")));
  Editor saver(server, "s#0001");
  Editor renewer(server, "r#0002");
  ASSERT_EQ(saver.call("POST", "/files", R"({"name":"held"})").status, 201);
  ASSERT_EQ(renewer.call("POST", "/files", R"({"name":"free"})").status, 201);
  ASSERT_EQ(saver.lock("held").status, 200);
  ASSERT_EQ(renewer.lock("free").status, 200);
  const std::string tag = saver.etag("held");

  // A transaction of the test's own holds the row of "held", so its save waits on the only worker.
  std::promise<void> row_held;
  std::promise<void> release;
  std::thread holder([&, released = release.get_future()] {
    bool told = false;
    m_storage.pool().transact([&](pg::Session& session) {
      session.exec("SELECT name FROM editing_files WHERE name = 'held' FOR UPDATE");
      if (!std::exchange(told, true)) row_held.set_value();
      released.wait();
    });
  });
  row_held.get_future().wait();
  auto saved = std::async(std::launch::async, [&] { return saver.save("held", exchange_file(2), tag); });
  pg::Pool watcher(m_storage.connection(), 1);
  long waiting = 0;
  for (int n = 0; n < 500 && waiting == 0; ++n) {
    watcher.transact([&](pg::Session& session) {
      waiting = session.exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'").number(0, 0);
    });
    if (waiting == 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(waiting, 1) << "the save never reached the row";

  auto renewed = std::async(std::launch::async, [&] { return renewer.lock("free"); });
  const bool answered = renewed.wait_for(5s) == std::future_status::ready;
  release.set_value();
  holder.join();
  EXPECT_TRUE(answered) << "the renewal waited for the save";
  EXPECT_EQ(renewed.get().status, 200);
  EXPECT_EQ(saved.get().status, 200) << "the save goes on once the row is free";
}

TEST_P(ServerTest, AStaleEtagIsRefused) {
  ServerProcess server(m_dir.path(), stored());
  Editor editor(server, "a#0001");
  editor.call("POST", "/files", R"({"name":"notes"})");
  const std::string old_tag = editor.etag("notes");
  const auto first = editor.save("notes", exchange_file(1, 0, "first"), old_tag);
  ASSERT_EQ(first.status, 200);
  const auto stale = editor.save("notes", exchange_file(1, 0, "second"), old_tag);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(field(stale.body, "/error"), "文件已被别人改过，请刷新后再改");
  EXPECT_EQ(field(editor.call("GET", "/files/notes").body, "/content"), exchange_file(1, 0, "first"));
  EXPECT_EQ(editor.save("notes", exchange_file(1, 0, "second"), field(first.body, "/etag")).status, 200);
}

TEST_P(ServerTest, DeleteMovesTheFileToTheRecycleFolderAndOutOfTheList) {
  ServerProcess server(m_dir.path(), stored());
  Editor editor(server, "a#0001");
  editor.call("POST", "/files", R"({"name":"notes","content":)" + exchange_file(4) + "}");
  editor.call("POST", "/files", R"({"name":"other"})");
  ASSERT_EQ(editor.call("DELETE", "/files/notes").status, 200);
  const auto list = editor.call("GET", "/files").body;
  EXPECT_EQ(field(list, "/files/0/name"), "other");
  EXPECT_EQ(field(list, "/files/1/name"), "");
  const auto recycled = m_storage.recycled();
  ASSERT_EQ(recycled.size(), 1u);
  EXPECT_TRUE(recycled[0].first.starts_with("notes."));
  EXPECT_EQ(recycled[0].second, exchange_file(4));
}

TEST_P(ServerTest, BackupUploadRetryAndLatestOverTls) {
  ServerProcess server(m_dir.path(), stored());
  HttpClient client(server.port(), server.ca_file());
  const std::string body = upload_body("one", 4000);
  const auto stored = client.send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers("0123abcd"), body);
  ASSERT_EQ(stored.status, 200) << stored.body << stored.error;
  EXPECT_EQ(client.send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers("0123abcd"), body).body, stored.body);
  const auto latest = client.send("GET", std::string("/lanxip-backup/latest/v1.1.0/pc?token=") + backup_token);
  EXPECT_EQ(latest.status, 200);
  EXPECT_EQ(latest.body, body);
  EXPECT_EQ(client.send("GET", "/lanxip-backup/latest/v1.1.0/app?token=x").status, 401);

  const auto preflight = client.send("OPTIONS", "/lanxip-backup/upload/v1.1.0/pc",
                                     {{"Origin", "https://app.example"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "https://app.example");
  const auto page = client.send("GET", "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
}

TEST_P(ServerTest, TwoTokensUploadingToOneVersionAndPlatformEachGetTheirOwnLatest) {
  ServerProcess server(m_dir.path(), stored(backup_over_plain_http({backup_token, other_token})));
  EXPECT_TRUE(noted(server, "备份服务：2 个口令，2 个空间")) << ::testing::PrintToString(server.start_notes());
  Installation first(server, backup_token);
  Installation second(server, other_token);
  EXPECT_EQ(second.latest().status, 404) << "a token starts with an empty space";
  ASSERT_EQ(first.upload("3fa2c0ffee", upload_body("first", 2000)).status, 200);
  const auto theirs = second.upload("3fa2c0ffee", upload_body("second", 2000));
  ASSERT_EQ(theirs.status, 200) << "the same upload id in another space is another upload";
  EXPECT_EQ(first.latest().body, upload_body("first", 2000));
  EXPECT_EQ(second.latest().body, upload_body("second", 2000));
  if (m_storage.is_folder()) {
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.path() / "data/backup")) {
      const std::string name = entry.path().filename();
      EXPECT_EQ(name.find("lanxibk"), std::string::npos) << "no folder or file is named by a token: " << name;
    }
  }
}

TEST_P(ServerTest, ThirtyTwoUploadsOfOneTokenRotateOnlyItsSpace) {
  ServerProcess server(m_dir.path(), stored(backup_over_plain_http({backup_token, other_token})));
  Installation busy(server, backup_token);
  Installation quiet(server, other_token);
  ASSERT_EQ(quiet.upload("only", upload_body("quiet", 500)).status, 200);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(busy.upload("n" + std::to_string(i), upload_body("busy", 500)).status, 200);
  EXPECT_EQ(stored_in_space(backup_token), 30u);
  EXPECT_EQ(stored_in_space(other_token), 1u);
  EXPECT_EQ(quiet.latest().body, upload_body("quiet", 500));
}

TEST_P(ServerTest, ARemovedTokenIsRefusedAndItsFilesStay) {
  {
    ServerProcess server(m_dir.path(), stored(backup_over_plain_http({backup_token, other_token})));
    ASSERT_EQ(Installation(server, other_token).upload("kept", upload_body("kept", 500)).status, 200);
  }
  ServerProcess server(m_dir.path(), stored(plain_http()));
  Installation removed(server, other_token);
  EXPECT_EQ(removed.latest().status, 401);
  EXPECT_EQ(removed.upload("again", upload_body("again", 500)).status, 401);
  EXPECT_EQ(stored_in_space(other_token), 1u) << "the operator decides what happens to its files";
  EXPECT_TRUE(noted(server, m_storage.is_folder() ? "另有 1 个空间的口令已不在口令文件里，文件留在磁盘上"
                                                  : "另有 1 个空间的口令已不在口令文件里，备份留在数据库里"))
      << ::testing::PrintToString(server.start_notes());
  EXPECT_EQ(Installation(server, backup_token).latest().status, 404) << "nor does another token reach them";
}

TEST_P(FolderServerTest, TheSharedLayoutWaitsWithTwoTokensAndMovesIntoTheSpaceOfTheOnlyOne) {
  const fs::path old_folder = m_dir.path() / "data/backup/v1.1.0/pc";
  fs::create_directories(old_folder);
  write_bytes(old_folder / "20260101T000000000Z-old.json", upload_body("old", 500));
  {
    ServerProcess server(m_dir.path(), stored(backup_over_plain_http({backup_token, other_token})));
    EXPECT_TRUE(noted(server, "口令文件里有 2 个 backup 口令，分不清归谁，已原样保留"))
        << ::testing::PrintToString(server.start_notes());
    EXPECT_EQ(Installation(server, backup_token).latest().status, 404);
    EXPECT_EQ(Installation(server, other_token).latest().status, 404);
    EXPECT_TRUE(fs::exists(old_folder / "20260101T000000000Z-old.json"));
  }
  ServerProcess server(m_dir.path(), stored(plain_http()));
  EXPECT_TRUE(noted(server, "已移入唯一 backup 口令的空间")) << ::testing::PrintToString(server.start_notes());
  EXPECT_EQ(Installation(server, backup_token).latest().body, upload_body("old", 500));
  EXPECT_FALSE(fs::exists(m_dir.path() / "data/backup/v1.1.0")) << "nothing is left in the shared layout";
  EXPECT_EQ(stored_in_space(backup_token), 1u);
}

TEST_P(ServerTest, AnUploadPastTheByteLimitIs507AndNothingIsLost) {
  ServerProcess server(m_dir.path(), stored(backup_over_plain_http({backup_token}, R"("max_space_bytes":1048576)")));
  Installation installation(server, backup_token);
  ASSERT_EQ(installation.upload("one", upload_body("one", 400 * 1024)).status, 200);
  ASSERT_EQ(installation.upload("two", upload_body("two", 400 * 1024)).status, 200);
  const auto refused = installation.upload("three", upload_body("three", 400 * 1024));
  EXPECT_EQ(refused.status, 507);
  EXPECT_EQ(field(refused.body, "/error"), "备份空间已满（最多 1 MB），这次没有保存；已有的备份都还在");
  EXPECT_EQ(installation.latest().body, upload_body("two", 400 * 1024));
  EXPECT_EQ(stored_in_space(backup_token), 2u);
}

TEST_P(ServerTest, PlainHttpIsNotSpokenOnTheTlsPort) {
  ServerProcess server(m_dir.path(), stored());
  HttpClient plain(server.port(), "");
  EXPECT_EQ(plain.send("GET", "/").status, 0);
  HttpClient trusting_nothing(server.port(), m_dir.path() / "tokens.txt");
  EXPECT_EQ(trusting_nothing.send("GET", "/").status, 0) << "the client checks the certificate";
  HttpClient tls(server.port(), server.ca_file());
  EXPECT_EQ(tls.send("GET", "/").status, 200);
}

TEST_P(ServerTest, AnOversizedBodyIsRefusedWithoutTheServerGrowing) {
  ServerProcess server(m_dir.path(), stored());
  HttpClient client(server.port(), server.ca_file());
  auto headers = upload_headers("big");
  headers.push_back({"Content-Length", std::to_string(200ull * 1024 * 1024)});
  headers.push_back({"Origin", "https://app.example"});
  const auto refused = client.send_head_only("POST", "/lanxip-backup/upload/v1.1.0/pc", headers);
  EXPECT_EQ(refused.status, 413) << refused.error;
  EXPECT_EQ(field(refused.body, "/error"), "请求内容太大（最多 32 MB）");
  // A page can read the refusal: it carries the CORS headers of its origin.
  EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "https://app.example");

  // Unauthenticated uploads are refused from their head, before their body.
  std::vector<Header> anonymous{{"Content-Length", std::to_string(20ull * 1024 * 1024)}};
  EXPECT_EQ(HttpClient(server.port(), server.ca_file())
                .send_head_only("POST", "/lanxip-backup/upload/v1.1.0/pc", anonymous)
                .status,
            401);

  const long before = server.resident_kib();
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([&] {
      HttpClient sender(server.port(), server.ca_file());
      sender.send_head_only("POST", "/lanxip-backup/upload/v1.1.0/pc", headers, 16ull * 1024 * 1024);
      HttpClient(server.port(), server.ca_file())
          .send_head_only("POST", "/lanxip-backup/upload/v1.1.0/pc", anonymous, 16ull * 1024 * 1024);
    });
  }
  for (auto& sender : senders) sender.join();
  const long after = server.resident_kib();
  EXPECT_LT(after - before, 16 * 1024) << "resident memory grew from " << before << " to " << after << " KiB";
  EXPECT_EQ(HttpClient(server.port(), server.ca_file()).send("GET", "/").status, 200) << "still serving";
}

TEST_P(ServerTest, MemoryOfReadBodiesIsGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
  ServerOptions plain;
  plain.tls = false;
  ServerProcess server(m_dir.path(), stored(plain));
  HttpClient(server.port(), "").send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers("warm"), "[]");
  const long before = server.resident_kib();
  // Bodies read whole: one refused after reading (not JSON), one stored (14 MB, 20,000 records).
  const std::string not_json(30u << 20, 'x');
  std::string records;
  for (int n = 0; n < 20000; ++n) records += R"({"content":")" + std::string(690, 'a') + R"(","shu":7},)";
  records.pop_back();
  const std::string large_upload = R"({"format":"lanxi-kb","version":1,"records":[)" + records + "]}";
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i) {
    senders.emplace_back([&, i] {
      HttpClient sender(server.port(), "");
      const std::string id = "upload-" + std::to_string(i);
      EXPECT_EQ(sender.send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers("x" + id), not_json).status, 400);
      const auto stored = sender.send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers(id), large_upload);
      EXPECT_EQ(stored.status, 200) << stored.body;
    });
  }
  for (auto& sender : senders) sender.join();
  const long after = server.resident_kib();
  EXPECT_LT(after - before, 20 * 1024) << "resident memory grew from " << before << " to " << after << " KiB";
}

TEST_P(FolderServerTest, CheckingValidBodiesStaysWithinTheBodyBudget) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
  constexpr size_t budget_mb = 64;
  ServerOptions options = backup_over_plain_http({backup_token}, R"("max_space_bytes":1048576)");
  options.extra_config =
      R"("limits":{"body_bytes":16777216,"body_memory_bytes":)" + std::to_string(budget_mb << 20) + "}";
  ServerProcess server(m_dir.path(), options);
  // Documents of many small values, which a tree would hold several times over, to both
  // services: each is read and checked whole, then refused (the backup space is too small,
  // the editing file has another format), so nothing is written.
  std::string tags;
  for (int n = 0; tags.size() < (8u << 20); ++n) tags += n ? ",1" : "1";
  const std::string upload = R"({"format":"lanxi-kb","version":1,"records":[{"tags":[)" + tags + "]}]}";
  const std::string create =
      R"({"name":"dense","content":{"format":"other","version":1,"records":[{"tags":[)" + tags + "]}]}}";
  std::vector<std::thread> senders;
  std::atomic<int> checked{0};
  for (int i = 0; i < 24; ++i) {
    senders.emplace_back([&, i] {
      const bool backup = i % 2 == 0;
      const std::string& body = backup ? upload : create;
      std::vector<Header> headers = {{"Content-Type", "application/json"},
                                     {"Content-Length", std::to_string(body.size())}};
      if (backup) {
        headers.push_back({"X-Backup-Token", backup_token});
        headers.push_back({"X-Backup-ID", "dense-" + std::to_string(i)});
      } else {
        headers.push_back({"X-Edit-Token", edit_token});
      }
      const auto reply =
          HttpClient(server.port(), "")
              .send_in_place("POST", backup ? "/lanxip-backup/upload/v1.1.0/pc" : "/api/files", headers, body);
      const bool refused_after_check =
          backup ? reply.status == 507 : reply.body.find("format 应为") != std::string::npos;
      if (refused_after_check) ++checked;
    });
  }
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(checked, 24) << "each body was checked and found valid";
  const double peak_mb = static_cast<double>(server.peak_resident_kib()) / 1024;
  EXPECT_LT(peak_mb, 1.6 * budget_mb + 20) << "peak resident memory " << peak_mb << " MB";
}

TEST_P(ServerTest, AKillDuringUploadsLeavesOnlyCompleteFiles) {
  auto server = std::make_unique<ServerProcess>(m_dir.path(), stored());
  std::atomic<bool> go{true};
  std::atomic<int> answered{0};
  std::vector<std::thread> uploaders;
  for (int t = 0; t < 6; ++t) {
    uploaders.emplace_back([&, t] {
      HttpClient client(server->port(), server->ca_file());
      for (int n = 0; go; ++n) {
        const std::string id = "t" + std::to_string(t) + "-" + std::to_string(n);
        const auto reply =
            client.send("POST", "/lanxip-backup/upload/v1.1.0/pc", upload_headers(id), upload_body(id, 1024 * 1024));
        if (reply.status == 200) ++answered;
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (answered < 12 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_GE(answered, 12) << "uploads are not getting through";
  EXPECT_EQ(server->stop(SIGKILL), 128 + SIGKILL);
  go = false;
  for (auto& uploader : uploaders) uploader.join();

  const auto names = m_storage.uploads(backup_token);
  for (const auto& name : names) {
    const std::string id = name.substr(20, name.size() - 25);
    EXPECT_EQ(m_storage.upload_bytes(backup_token, "v1.1.0/pc", name), upload_body(id, 1024 * 1024))
        << name << " is torn";
  }
  EXPECT_GE(names.size(), 12u);
  EXPECT_LE(names.size(), 30u);

  ServerProcess restarted(m_dir.path(), stored());
  const fs::path folder = m_dir.path() / "data/backup/spaces" / token_name(backup_token) / "v1.1.0/pc";
  if (m_storage.is_folder()) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << "temporaries are cleared at start";
    }
  }
  const auto latest = HttpClient(restarted.port(), restarted.ca_file())
                          .send("GET", std::string("/lanxip-backup/latest/v1.1.0/pc?token=") + backup_token);
  EXPECT_EQ(latest.status, 200);
  EXPECT_TRUE(json::is_valid_json(latest.body));
}

TEST_P(ServerTest, SigtermStopsItCleanly) {
  ServerProcess server(m_dir.path(), stored());
  std::vector<std::unique_ptr<Editor>> idle;
  for (int n = 0; n < 5; ++n) {
    idle.push_back(std::make_unique<Editor>(server, "e#" + std::to_string(n)));
    EXPECT_EQ(idle.back()->call("GET", "/files").status, 200);  // leaves a kept-alive connection open
  }
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(server.stop(SIGTERM), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "idle connections do not hold up the stop";
}

TEST_P(FolderServerTest, AConnectionBusyPastTheStopGraceEndsWithTheServer) {
  ServerProcess server(m_dir.path(), plain_http(R"("limits":{"stop_grace_seconds":1})"));
  // An upload whose body stops coming: the connection stays busy through the stop.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket stalled(io);
  stalled.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  std::string head = "POST /lanxip-backup/upload/v1.1.0/pc HTTP/1.1\r\nHost: localhost\r\nContent-Length: 100000\r\n";
  for (const auto& [name, value] : upload_headers("stalled")) head += name + ": " + value + "\r\n";
  boost::asio::write(stalled, boost::asio::buffer(head + "\r\n{\"format\":"));
  std::this_thread::sleep_for(200ms);  // the server has read the head and waits for the body
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(server.stop(SIGTERM), 0) << "the server's end touched what a left-over connection points to";
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GT(waited, 900ms) << "the busy connection had its grace";
  EXPECT_LT(waited, 5s);
}

TEST_P(ServerTest, HeaderLimitsAndTimeOuts) {
  ServerProcess server(m_dir.path(), stored(plain_http(R"("limits":{"header_seconds":1})")));
  const auto huge = HttpClient(server.port(), "").send("GET", "/", {{"X-Padding", std::string(20 * 1024, 'x')}});
  EXPECT_EQ(huge.status, 431);
  EXPECT_EQ(field(huge.body, "/error"), "请求头太大");

  // A client that starts a request and never finishes its head is cut off.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket slow(io);
  slow.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  boost::asio::write(slow, boost::asio::buffer(std::string("GET / HTTP/1.1\r\nHost: localhost\r\n")));
  const auto started = std::chrono::steady_clock::now();
  char byte = 0;
  boost::system::error_code ended;
  slow.read_some(boost::asio::buffer(&byte, 1), ended);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(ended, boost::asio::error::eof);
  EXPECT_GT(waited, 800ms);
  EXPECT_LT(waited, 5s);
  const auto head = HttpClient(server.port(), "").send("HEAD", "/viewer.html");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(read_bytes(m_dir.path() / "static/viewer.html").size()));
  EXPECT_EQ(head.body, "");
}

/// A plain-HTTP connection to the server from `source` (any 127.x.y.z address).
boost::asio::ip::tcp::socket connect_from(boost::asio::io_context& io, const char* source, unsigned short port) {
  boost::asio::ip::tcp::socket socket(io);
  socket.open(boost::asio::ip::tcp::v4());
  socket.bind({boost::asio::ip::make_address(source), 0});
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  return socket;
}

/// Sends a raw request and answers the status line of the reply ("" when the connection ends first).
std::string status_line(boost::asio::ip::tcp::socket& socket, const std::string& request) {
  boost::system::error_code ec;
  boost::asio::write(socket, boost::asio::buffer(request), ec);
  std::string reply;
  boost::asio::read_until(socket, boost::asio::dynamic_buffer(reply), "\r\n", ec);
  return reply.substr(0, reply.find("\r\n"));
}

TEST_P(FolderServerTest, TheTlsHandshakeSpendsOfTheFirstHeadsTime) {
  ServerOptions options;
  options.extra_config = R"("limits":{"header_seconds":2})";
  ServerProcess server(m_dir.path(), options);
  boost::asio::io_context io;
  boost::asio::ssl::context tls(boost::asio::ssl::context::tls_client);
  tls.load_verify_file(server.ca_file());
  boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream(io, tls);
  const auto connected = std::chrono::steady_clock::now();
  stream.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
  // A slow handshake, then a head that never ends: the connection ends 2 s after it was made.
  std::this_thread::sleep_for(1500ms);
  stream.handshake(boost::asio::ssl::stream_base::client);
  boost::asio::write(stream, boost::asio::buffer(std::string("GET / HTTP/1.1\r\nHost: localhost\r\n")));
  char byte = 0;
  boost::system::error_code ended;
  stream.read_some(boost::asio::buffer(&byte, 1), ended);
  const auto waited = std::chrono::steady_clock::now() - connected;
  EXPECT_TRUE(ended) << "the server answered a head that never ended";
  EXPECT_GT(waited, 1800ms);
  EXPECT_LT(waited, 3s) << "the head got a time-out of its own after the handshake";
}

TEST_P(FolderServerTest, TheHostFieldIsRequiredOnceInHttp11) {
  ServerProcess server(m_dir.path(), plain_http());
  boost::asio::io_context io;
  const std::pair<const char*, const char*> cases[] = {
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK"},
      {"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", "HTTP/1.1 200 OK"},
  };
  for (const auto& [request, expected] : cases) {
    auto socket = connect_from(io, "127.0.0.1", server.port());
    EXPECT_EQ(status_line(socket, request), expected) << request;
  }
}

TEST_P(FolderServerTest, SlowClientsOfOneAddressLeaveRoomForAnother) {
  ServerProcess server(m_dir.path(), plain_http(R"("limits":{"connections":64,"connections_per_address":16})"));
  boost::asio::io_context io;
  // A hundred connections from one address that never finish their head.
  std::vector<boost::asio::ip::tcp::socket> slow;
  for (int n = 0; n < 100; ++n) {
    slow.push_back(connect_from(io, "127.0.0.1", server.port()));
    boost::system::error_code ignored;
    boost::asio::write(slow.back(), boost::asio::buffer(std::string("GET / HTTP/1.1\r\n")), ignored);
  }
  auto other = connect_from(io, "127.0.0.2", server.port());
  EXPECT_EQ(status_line(other, "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"), "HTTP/1.1 200 OK");
  auto same = connect_from(io, "127.0.0.1", server.port());
  EXPECT_EQ(status_line(same, "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"), "")
      << "the slow address has used its share";
}

TEST_P(ServerTest, TheConnectionCapClosesConnectionsBeyondIt) {
  ServerProcess server(m_dir.path(), stored(plain_http(R"("limits":{"connections":2})")));
  Editor a(server, "a#1");
  Editor b(server, "b#2");
  Editor c(server, "c#3");
  EXPECT_EQ(a.call("GET", "/files").status, 200);
  EXPECT_EQ(b.call("GET", "/files").status, 200);
  EXPECT_EQ(c.call("GET", "/files").status, 0) << "a third connection is closed at once";
}

}  // namespace
}  // namespace lanxi::server
