// The small parts the services are built from: tokens, CORS, paths, the
// exchange-file check, the router and the configuration.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "body_budget.h"
#include "config.h"
#include "cors.h"
#include "exchange_shape.h"
#include "keyed_mutex.h"
#include "router.h"
#include "service_fixture.h"
#include "text.h"
#include "tokens.h"

namespace lanxi::server {
namespace {

using namespace lanxi::server::testing;
using lanxi::testing::TempDir;
using lanxi::testing::write_bytes;

TEST(Tokens, TheFileListsTokensPerService) {
  const auto tokens = parse_token_text(
      "# accepted tokens\n\nbackup lanxibk-0123456789abcdef0123456789abcdef\nedit  edit-token-for-tests-0001\r\n"
      "edit second-edit-token-abcdef\n");
  ASSERT_TRUE(tokens.ok()) << tokens.message();
  EXPECT_TRUE(tokens.value().backup.accepts(backup_token));
  EXPECT_FALSE(tokens.value().backup.accepts(edit_token)) << "a token opens only its own service";
  EXPECT_TRUE(tokens.value().edit.accepts(edit_token));
  EXPECT_TRUE(tokens.value().edit.accepts("second-edit-token-abcdef"));
  for (const char* near : {"", "edit-token-for-tests-000", "edit-token-for-tests-00011", "EDIT-TOKEN-FOR-TESTS-0001",
                           " edit-token-for-tests-0001"}) {
    EXPECT_FALSE(tokens.value().edit.accepts(near)) << "«" << near << "»";
  }
  EXPECT_FALSE(TokenSet().accepts("")) << "an empty set accepts nothing, not even nothing";

  const std::pair<const char*, const char*> refused[] = {
      {"bakup lanxibk-0123456789abcdef0123456789abcdef", "口令文件第 1 行：服务名应为 backup 或 edit"},
      {"\nedit short", "口令文件第 2 行：口令至少 16 个字符，且不含空白"},
      {"edit", "口令文件第 1 行：口令至少 16 个字符，且不含空白"},
  };
  for (const auto& [text, message] : refused) EXPECT_EQ(parse_token_text(text).message(), message) << text;
}

TEST(Tokens, EachAcceptedTokenIsFoundByItsName) {
  const std::vector<std::string> tokens{"first-backup-token-0001", backup_token, "third-backup-token-0003"};
  const TokenSet set(tokens);
  for (const auto& token : tokens) EXPECT_EQ(set.name_of(token), token_name(token)) << token;
  EXPECT_EQ(set.name_of("first-backup-token-0002"), std::nullopt);
  EXPECT_EQ(TokenSet({backup_token, backup_token}).names(), std::vector<std::string>{token_name(backup_token)})
      << "a token listed twice is one space";
  // The README's shell line gives the same name:
  // printf 'lanxi-space:%s' lanxibk-0123456789abcdef0123456789abcdef | sha256sum | cut -c1-32
  EXPECT_EQ(token_name(backup_token), "26c6d439ab3b29b9348713ae37175d86");
}

TEST(Cors, OnlyConfiguredOriginsPassThePreflight) {
  const CorsPolicy cors({"https://app.example", "capacitor://localhost"});
  const auto preflight = [&](const char* origin) {
    return cors.preflight(request("OPTIONS", "/lanxip-backup/upload/v1.1.0/pc",
                                  {{"Origin", origin},
                                   {"Access-Control-Request-Method", "POST"},
                                   {"Access-Control-Request-Headers", "content-type,x-backup-token,x-backup-id"}}));
  };
  const auto allowed = preflight("https://app.example");
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 204);
  EXPECT_EQ(allowed->header("Access-Control-Allow-Origin"), "https://app.example");
  EXPECT_NE(allowed->header("Access-Control-Allow-Headers").find("X-Backup-ID"), std::string::npos);
  EXPECT_NE(allowed->header("Access-Control-Allow-Headers").find("X-Edit-Token"), std::string::npos);
  EXPECT_EQ(allowed->header("Vary"), "Origin");
  for (const char* other : {"https://evil.example", "https://app.example.evil", "null", "https://APP.example"}) {
    const auto refused = preflight(other);
    ASSERT_TRUE(refused) << other;
    EXPECT_EQ(refused->status, 403) << other;
    EXPECT_EQ(refused->header("Access-Control-Allow-Origin"), "") << other;
  }
  EXPECT_FALSE(cors.preflight(request("OPTIONS", "/x", {{"Origin", "https://app.example"}})))
      << "an OPTIONS without a requested method is no preflight";

  Response plain = json_response(200, json::Value::object());
  cors.decorate(request("GET", "/x", {{"Origin", "https://evil.example"}}), plain);
  EXPECT_EQ(plain.header("Access-Control-Allow-Origin"), "");
  cors.decorate(request("GET", "/x", {{"Origin", "capacitor://localhost"}}), plain);
  EXPECT_EQ(plain.header("Access-Control-Allow-Origin"), "capacitor://localhost");
}

TEST(Router, RefusalsCarryCorsHeadersSoThePageCanReadThem) {
  TempDir dir;
  ManualClock clock;
  const TokenSet backup_tokens({backup_token});
  const TokenSet edit_tokens({edit_token});
  BackupService backup({"/lanxip-backup", dir.path() / "backup", {}}, backup_tokens, clock);
  EditService edit({dir.path() / "editing", {}, std::chrono::seconds(300)}, edit_tokens, clock);
  const Router router(CorsPolicy({"https://app.example"}), &backup, &edit);
  const auto refused = router.screen(request("GET", "/api/files", {{"Origin", "https://app.example"}}));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);
  EXPECT_EQ(refused->header("Access-Control-Allow-Origin"), "https://app.example");
  EXPECT_EQ(router.screen(request("POST", "/lanxip-backup/upload/v1.1.0/pc"))->body, R"({"error":"备份口令不对"})");
  EXPECT_FALSE(router.screen(request("GET", "/api/files", {{"X-Edit-Token", edit_token}})));

  using Lane = Router::Lane;
  EXPECT_EQ(router.lane(request("POST", "/api/files/notes/lock")), Lane::event_loop);
  EXPECT_EQ(router.lane(request("DELETE", "/api/files/notes/lock")), Lane::event_loop);
  EXPECT_EQ(router.lane(request("PUT", "/api/files/notes")), Lane::workers);
  EXPECT_EQ(router.lane(request("POST", "/lanxip-backup/upload/v1.1.0/pc")), Lane::workers);

  const Router backup_only(CorsPolicy({}), &backup, nullptr);
  EXPECT_EQ(backup_only.handle(request("GET", "/api/files", {{"X-Edit-Token", edit_token}})).status, 404)
      << "a service switched off answers nothing";
}

TEST(Router, ReadinessNeedsNoTokenAndSaysOnlyWhetherTheStorageServes) {
  TempDir dir;
  ManualClock clock;
  const TokenSet edit_tokens({edit_token});
  EditService edit({dir.path() / "editing", dir.path(), std::chrono::seconds(300)}, edit_tokens, clock);
  bool ready = true;
  const Router router(CorsPolicy({}), nullptr, &edit, [&] { return ready; });
  struct Case {
    const char* method;
    bool ready;
    int status;
    const char* body;
  };
  const Case cases[] = {
      {"GET", true, 200, R"({"ok":true})"},
      {"HEAD", true, 200, R"({"ok":true})"},
      {"GET", false, 503, R"({"error":"服务器正忙，请稍后再试"})"},
      {"POST", true, 405, R"({"error":"不支持这个请求方法"})"},
  };
  for (const auto& c : cases) {
    ready = c.ready;
    const auto answer = router.handle(request(c.method, "/healthz"));
    EXPECT_EQ(answer.status, c.status) << c.method << " ready=" << c.ready;
    EXPECT_EQ(answer.body, c.body) << c.method << " ready=" << c.ready;
  }
  EXPECT_EQ(router.lane(request("GET", "/healthz")), Router::Lane::workers)
      << "it asks the database, off the I/O threads";
}

TEST(Text, PathsAndQueries) {
  EXPECT_EQ(percent_decode("a%2Fb%e5%b0%8F"), "a/b\xe5\xb0\x8f");
  for (const char* broken : {"%", "%2", "%zz", "a%00b"}) EXPECT_FALSE(percent_decode(broken)) << broken;
  EXPECT_EQ(*segments_below("/api/files/a", "/api"), (std::vector<std::string_view>{"files", "a"}));
  EXPECT_EQ(segments_below("/api", "/api")->size(), 0u);
  EXPECT_FALSE(segments_below("/apiary", "/api"));
  EXPECT_EQ(query_value("a=1&token=x%41", "token"), "xA");
  EXPECT_FALSE(query_value("tokens=1", "token"));
  EXPECT_EQ(iso_utc(std::chrono::system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
}

TEST(ExchangeShape, CountsLiveRecords) {
  const auto summary = check_exchange_shape(exchange_file(3, 2));
  ASSERT_TRUE(summary.ok());
  EXPECT_EQ(summary.value().records, 5u);
  EXPECT_EQ(summary.value().live_records, 3u);
  const auto marked = check_exchange_shape(
      R"({"format":"lanxi-kb","version":1,"records":[{"deleted":true},{"deleted_at":"not a date"},{"deleted":"true"},3]})");
  EXPECT_EQ(marked.value().live_records, 2u) << "a bad deletion time and a text 'true' leave a record live";
  std::string many = R"({"format":"lanxi-kb","version":1,"records":[)";
  for (int i = 0; i < 20001; ++i) many += i ? ",{}" : "{}";
  EXPECT_EQ(check_exchange_shape(many + "]}").message(), "记录太多（20001 条），单次最多导入 20000 条。请分批导入。");
  EXPECT_TRUE(check_exchange_shape(empty_exchange_file("2026-10-24T08:30:00.000Z")).ok());
}

TEST(ExchangeShape, EveryGrammaticalTextIsReadAsTheImportReadsIt) {
  const std::string head = R"({"format":"lanxi-kb","version":1,"records":)";
  const struct {
    std::string text;
    size_t records;
    size_t live;
  } accepted[] = {
      {head + R"([{"content":"\ud800"},{"content":"\udfff"},{"content":"\udc00\ud800"}]})", 3, 3},
      {head + R"([{"\ud800":1,"deleted":true}]})", 1, 0},
      {R"({"\u0066ormat":"lanxi\u002dkb","version":"1","records":[]})", 0, 0},
      {head + R"([{"content":"]}\"{[,","deleted":false},{"x":{"deleted":true}}]})", 2, 2},
      {" {\n \"records\" : [ {} , { \"deleted_at\" : \"2026-01-02T03:04:05Z\" } ] "
       ",\"format\":\"lanxi-kb\",\"version\":1.0 } ",
       2, 1},
      {R"({"format":"other","format":"lanxi-kb","version":1,"records":[],"records":[{}]})", 1, 1},
  };
  for (const auto& c : accepted) {
    const auto summary = check_exchange_shape(c.text);
    ASSERT_TRUE(summary.ok()) << c.text << ": " << summary.message();
    EXPECT_EQ(summary.value().records, c.records) << c.text;
    EXPECT_EQ(summary.value().live_records, c.live) << c.text;
  }
  EXPECT_EQ(check_exchange_shape(R"({"format": { "a" : [1, "b c"] },"version":1,"records":[]})").message(),
            R"(这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「{"a":[1,"b c"]}」）。)");
  EXPECT_EQ(check_exchange_shape(R"({"format":"lanxi\u4e00","version":1,"records":[]})").message(),
            "这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「lanxi一」）。");
  EXPECT_EQ(check_exchange_shape(head + "[01]}").message(),
            "文件不是有效的 JSON：第 1 行第 46 列：数字格式无效：不能有前导零");
}

TEST(KeyedMutex, OneOperationAtATimePerKey) {
  KeyedMutex files;
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        KeyedMutex::Guard guard(files, "notes");
        const int now = ++inside;
        most = std::max(most.load(), now);
        --inside;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(most, 1);
  KeyedMutex::Guard a(files, "a");
  KeyedMutex::Guard b(files, "b");  // another key does not wait
}

TEST(BodyBudget, BodiesWaitForRoomAndGiveItBack) {
  BodyBudget budget(100);
  auto first = budget.try_reserve(60);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(budget.try_reserve(41).has_value()) << "60 + 41 bytes do not fit in 100";
  {
    auto second = budget.try_reserve(40);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(budget.free_bytes(), 0u);
    EXPECT_TRUE(budget.try_reserve(0).has_value()) << "a request without a body never waits";
  }
  EXPECT_EQ(budget.free_bytes(), 40u);
  first.reset();
  EXPECT_EQ(budget.free_bytes(), 100u);
}

TEST(Config, AWorkingExampleAndItsFaults) {
  const auto config = parse_config(R"({
    "listen": {"address": "127.0.0.1", "port": 8443},
    "tls": {"certificate": "dev-cert.pem", "key": "/etc/key.pem"},
    "data_dir": "data", "token_file": "tokens.txt",
    "allowed_origins": ["http://localhost:5173"],
    "backup": {"enabled": true},
    "editing": {"enabled": true, "static_dir": "editor", "lease_seconds": 300},
    "limits": {"body_bytes": 1048576, "connections": 64}
  })",
                                   "/srv/lanxi");
  ASSERT_TRUE(config.ok()) << config.message();
  EXPECT_EQ(config.value().tls->certificate, "/srv/lanxi/dev-cert.pem");
  EXPECT_EQ(config.value().tls->key, "/etc/key.pem");
  EXPECT_EQ(config.value().data_dir, "/srv/lanxi/data");
  EXPECT_EQ(config.value().backup_base_path, "/lanxip-backup");
  EXPECT_EQ(config.value().backup_limits.versions, 5u);
  EXPECT_EQ(config.value().backup_limits.space_bytes, 2ull << 30);
  EXPECT_EQ(config.value().limits.body_bytes, 1048576u);
  EXPECT_EQ(config.value().limits.header_bytes, 16u * 1024);

  const std::string base = R"("data_dir":"d","token_file":"t","backup":{"enabled":true})";
  const std::pair<std::string, const char*> faults[] = {
      {"{" + base + "}", "配置缺少 tls（certificate 与 key）；只在本机测试时才可写 \"plain_http\": true"},
      {R"({"plain_htpp":true,)" + base + "}", "配置里有不认识的项：plain_htpp"},
      {R"({"plain_http":true,"tls":{"certificate":"c","key":"k"},)" + base + "}",
       "配置同时写了 tls 和 plain_http，只能选一种"},
      {R"({"plain_http":true,"listen":{"port":70000},)" + base + "}", "配置项 port 应该是 0–65535 之间的整数"},
      {R"({"plain_http":true,"data_dir":"d","token_file":"t"})", "备份服务和编辑服务至少要开一个"},
      {R"({"plain_http":true,"backup":{"enabled":true,"base_path":"/api"},"data_dir":"d","token_file":"t"})",
       "backup.base_path 应以 / 开头，且不能是 / 或 /api"},
      {R"({"plain_http":true,"backup":{"enabled":true,"max_versions":0},"data_dir":"d","token_file":"t"})",
       "配置项 max_versions 应该是 1–1000 之间的整数"},
      {R"({"plain_http":true,"limits":{"body_bytes":4096,"body_memory_bytes":2048},)" + base + "}",
       "limits.body_memory_bytes 不能小于 limits.body_bytes：最大的请求内容也要放得下"},
      {"{", nullptr},
  };
  for (const auto& [text, message] : faults) {
    const auto refused = parse_config(text, "/srv");
    ASSERT_FALSE(refused.ok()) << text;
    if (message) {
      EXPECT_EQ(refused.message(), message) << text;
    }
  }
  EXPECT_TRUE(parse_config(R"({"plain_http":true,)" + base + "}", "/srv").ok());
}

TEST(Config, TheStorageIsTheFolderUnlessPostgresqlIsChosen) {
  const std::string rest = R"("plain_http":true,"token_file":"t","backup":{"enabled":true})";
  const auto folder = parse_config("{" + rest + R"(,"data_dir":"d"})", "/srv");
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder.value().storage.kind, StorageSettings::Kind::folder);
  const auto database =
      parse_config("{" + rest + R"(,"storage":{"kind":"postgresql","connection_file":"db.conf"}})", "/srv");
  ASSERT_TRUE(database.ok()) << "no data_dir is needed for the database";
  EXPECT_EQ(database.value().storage.kind, StorageSettings::Kind::postgresql);
  EXPECT_EQ(database.value().storage.connection_file, "/srv/db.conf");

  const std::pair<std::string, std::string> faults[] = {
      {R"("storage":{"kind":"sqlite"},"data_dir":"d")", "配置项 storage.kind 应该是 folder 或 postgresql"},
      {R"("storage":{"kind":"postgresql","dsn":"x"})", "配置里有不认识的项：storage.dsn"},
      {R"("storage":{"connection":"host=db"},"data_dir":"d")",
       "storage.connection 和 storage.connection_file 只用于 \"kind\": \"postgresql\""},
      {R"("storage":{"kind":"postgresql","connection":"host=db","connection_file":"f"})",
       "storage.connection 和 storage.connection_file 只能写一个"},
      {R"("storage":{"kind":"folder"})", "配置缺少 data_dir"},
  };
  for (const auto& [member, message] : faults) {
    const auto refused = parse_config("{" + rest + "," + member + "}", "/srv");
    ASSERT_FALSE(refused.ok()) << member;
    EXPECT_EQ(refused.message(), message) << member;
  }

  TempDir dir;
  write_bytes(dir.path() / "db.conf", "host=db password=p\n");
  StorageSettings from_file{StorageSettings::Kind::postgresql, {}, dir.path() / "db.conf"};
  EXPECT_EQ(connection_text(from_file).value(), "host=db password=p") << "without its final line break";
  EXPECT_EQ(connection_text(StorageSettings{StorageSettings::Kind::postgresql, {}, {}}).value(), "")
      << "the PG* environment";
  EXPECT_FALSE(connection_text(StorageSettings{StorageSettings::Kind::postgresql, {}, dir.path() / "none"}).ok());
}

}  // namespace
}  // namespace lanxi::server
