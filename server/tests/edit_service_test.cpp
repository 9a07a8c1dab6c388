#include "edit_service.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <set>

#include "service_fixture.h"
#include "storage_under_test.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;
using namespace lanxi::server::testing;
using namespace std::chrono_literals;
using lanxi::testing::read_bytes;
using lanxi::testing::TempDir;
using lanxi::testing::write_bytes;

/// The service over each storage; the database takes the test's clock for its leases.
class EditServiceTest : public ::testing::TestWithParam<StorageKind> {
 protected:
  TempDir m_dir;
  StorageUnderTest m_storage{GetParam(), m_dir.path()};
  ManualClock m_clock;
  TokenSet m_tokens{{edit_token}};
  std::unique_ptr<EditStore> m_store = m_storage.make_edit_store(300s, m_clock, true);
  EditService m_service{EditSettings{{}, m_dir.path() / "static", 300s, m_store.get()}, m_tokens, m_clock};

  void SetUp() override { m_service.prepare(); }

  Response call(const char* method, const std::string& target, const std::string& body = {},
                const std::string& holder = {}) {
    std::vector<Header> headers{{"X-Edit-Token", edit_token}};
    if (!holder.empty()) headers.push_back({"X-Holder", holder});
    if (!body.empty()) headers.push_back({"Content-Type", "application/json"});
    return m_service.handle(request(method, target, headers, body));
  }
  Response create(const std::string& name, const std::string& content = {}) {
    const std::string body = "{\"name\":\"" + name + "\"" + (content.empty() ? "" : ",\"content\":" + content) + "}";
    return call("POST", "/api/files", body);
  }
  std::string etag(const std::string& name) { return field(call("GET", "/api/files/" + name).body, "/etag"); }
  Response save(const std::string& name, const std::string& content, const std::string& etag,
                const std::string& holder) {
    return call("PUT", "/api/files/" + name,
                "{\"content\":" + content + ",\"etag\":\"" + etag + "\",\"holder\":\"" + holder + "\"}", holder);
  }
  Response lock(const std::string& name, const std::string& holder) {
    return call("POST", "/api/files/" + name + "/lock", "{\"holder\":\"" + holder + "\"}", holder);
  }
  Response unlock(const std::string& name, const std::string& holder) {
    return call("DELETE", "/api/files/" + name + "/lock", {}, holder);
  }
};

INSTANTIATE_TEST_SUITE_P(Storage, EditServiceTest, ::testing::ValuesIn(kinds_under_test()),
                         [](const auto& info) { return kind_name(info.param); });

/// What only the data folder has: files on disk, and the page's own files.
class FolderEditTest : public EditServiceTest {};
INSTANTIATE_TEST_SUITE_P(Storage, FolderEditTest, ::testing::Values(StorageKind::folder),
                         [](const auto& info) { return kind_name(info.param); });

TEST_P(EditServiceTest, EveryApiRequestNeedsTheToken) {
  for (const char* token : {"", "edit-token-for-tests-0002", "edit-token-for-tests-000"}) {
    std::vector<Header> headers;
    if (*token) headers.push_back({"X-Edit-Token", token});
    for (const auto& [method, target] : std::vector<std::pair<const char*, const char*>>{{"GET", "/api/files"},
                                                                                         {"POST", "/api/files"},
                                                                                         {"PUT", "/api/files/a"},
                                                                                         {"POST", "/api/files/a/lock"},
                                                                                         {"GET", "/api/nothing"}}) {
      const auto answer = m_service.handle(request(method, target, headers));
      EXPECT_EQ(answer.status, 401) << method << " " << target << " with «" << token << "»";
      EXPECT_EQ(answer.body, R"({"error":"口令不对"})");
    }
  }
}

TEST_P(EditServiceTest, FileNamesFollowTheRuleOnEveryRoute) {
  struct Case {
    std::string name;
    bool accepted;
  };
  const Case cases[] = {
      {"notes", true},
      {"A-z_0-9", true},
      {std::string(64, 'a'), true},
      {"", false},
      {std::string(65, 'a'), false},
      {"a b", false},
      {"笔记", false},
      {"a.json", false},
      {"..", false},
      {".hidden", false},
      {"a/b", false},
      {"a%2Fb", false},
      {"未命名-2026-10-24", false},
  };
  for (const auto& c : cases) {
    const auto created = create(c.name);
    EXPECT_EQ(created.status, c.accepted ? 201 : 400) << c.name << " " << created.body;
    if (!c.accepted) {
      EXPECT_EQ(field(created.body, "/error"), "文件名只能用字母、数字、下划线、短横线");
    }
  }
  for (const char* target : {"/api/files/a%2Fb", "/api/files/..", "/api/files/%2e%2e/lock", "/api/files/a%00"}) {
    EXPECT_EQ(call("GET", target).status, 400) << target;
  }
  const auto list = call("GET", "/api/files").body;
  EXPECT_NE(field(list, "/files/2/name"), "");
  EXPECT_EQ(field(list, "/files/3/name"), "") << "only the three accepted names were stored";
}

TEST_P(EditServiceTest, CreateReadListAndAnExistingName) {
  ASSERT_EQ(create("empty").status, 201);
  EXPECT_EQ(create("empty").status, 409);
  EXPECT_EQ(field(create("empty").body, "/error"), "已经有名为「empty」的文件了");
  ASSERT_EQ(create("full", exchange_file(3, 2)).body, R"({"name":"full"})");

  const auto read = call("GET", "/api/files/full");
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(field(read.body, "/content"), exchange_file(3, 2)) << "the document comes back as it was sent";
  EXPECT_EQ(field(read.body, "/etag"), etag_of(exchange_file(3, 2)));
  EXPECT_EQ(field(read.body, "/lock"), "null");
  EXPECT_EQ(field(call("GET", "/api/files/empty").body, "/content/format"), "lanxi-kb");
  EXPECT_EQ(field(call("GET", "/api/files/empty").body, "/content/exported_at"), "2026-01-01T00:00:00.000Z");
  EXPECT_EQ(call("GET", "/api/files/missing").status, 404);

  const auto list = call("GET", "/api/files").body;
  EXPECT_EQ(field(list, "/files/0/name"), "empty");
  EXPECT_EQ(field(list, "/files/0/records"), "0");
  EXPECT_EQ(field(list, "/files/1/name"), "full");
  EXPECT_EQ(field(list, "/files/1/records"), "3") << "tombstones are not live records";
  EXPECT_EQ(field(list, "/files/1/updated_at").size(), 24u);
  EXPECT_EQ(field(list, "/files/2/name"), "");

  // Escaped lone surrogates are grammatical JSON, which JSON.stringify writes for such text.
  const std::string lone = R"({"format":"lanxi-kb","version":1,"records":[{"content":"\ud800 \udfff \udc00\ud800"}]})";
  ASSERT_EQ(create("lone", lone).status, 201);
  const auto kept = call("GET", "/api/files/lone").body;
  EXPECT_NE(kept.find(lone), std::string::npos) << "kept byte for byte: " << kept;

  EXPECT_EQ(create("bad", R"({"format":"other","version":1,"records":[]})").status, 400);
  EXPECT_EQ(call("POST", "/api/files", R"({"name":"x","content":[1]})").status, 400);
  EXPECT_EQ(call("POST", "/api/files", "{\"name\":").status, 400);
}

TEST_P(EditServiceTest, SaveComparesTheEtag) {
  create("notes");
  const std::string first = etag("notes");
  const auto saved = save("notes", exchange_file(2), first, "小林#3fa2");
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(field(saved.body, "/etag"), etag_of(exchange_file(2)));
  EXPECT_EQ(field(call("GET", "/api/files").body, "/files/0/records"), "2");

  const auto stale = save("notes", exchange_file(5), first, "老王#0001");
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(field(stale.body, "/error"), "文件已被别人改过，请刷新后再改");
  EXPECT_EQ(field(call("GET", "/api/files/notes").body, "/content"), exchange_file(2));

  struct Case {
    std::string body;
    int status;
  };
  const std::string fresh = etag("notes");
  const Case refused[] = {
      {R"({"etag":")" + fresh + R"(","holder":"a#1"})", 400},                           // no content
      {R"({"content":)" + exchange_file(1) + R"(,"holder":"a#1"})", 400},               // no etag
      {R"({"content":)" + exchange_file(1) + R"(,"etag":")" + fresh + R"("})", 400},    // no holder
      {R"({"content":{"format":"x"},"etag":")" + fresh + R"(","holder":"a#1"})", 400},  // not an exchange file
      {R"({"content":"text","etag":")" + fresh + R"(","holder":"a#1"})", 400},          // content not an object
  };
  for (const auto& c : refused) {
    const auto answer = m_service.handle(request("PUT", "/api/files/notes", {{"X-Edit-Token", edit_token}}, c.body));
    EXPECT_EQ(answer.status, c.status) << c.body << " → " << answer.body;
  }
  EXPECT_EQ(save("missing", exchange_file(1), fresh, "a#1").status, 404);
  EXPECT_EQ(etag("notes"), fresh) << "no refused save changed the file";
}

TEST_P(EditServiceTest, LocksLeasesAndTheirExpiry) {
  create("notes");
  const auto taken = lock("notes", "小林#3fa2");
  ASSERT_EQ(taken.status, 200) << taken.body;
  EXPECT_EQ(field(taken.body, "/lock/holder"), "小林#3fa2");
  EXPECT_EQ(field(taken.body, "/lock/expires_at"), "2026-01-01T00:05:00.000Z");

  const auto contended = lock("notes", "老王#0001");
  EXPECT_EQ(contended.status, 409);
  EXPECT_EQ(field(contended.body, "/error"), "「小林」正在编辑这份文件");
  EXPECT_EQ(field(call("GET", "/api/files/notes").body, "/lock/holder"), "小林#3fa2");
  EXPECT_EQ(field(call("GET", "/api/files").body, "/files/0/lock/holder"), "小林#3fa2");

  m_clock.advance(120s);
  EXPECT_EQ(field(lock("notes", "小林#3fa2").body, "/lock/expires_at"), "2026-01-01T00:07:00.000Z") << "renewed";
  m_clock.advance(299s);
  EXPECT_EQ(lock("notes", "老王#0001").status, 409) << "a renewed lease is live for 300 s after the renewal";
  m_clock.advance(1s);
  EXPECT_EQ(field(call("GET", "/api/files/notes").body, "/lock"), "null") << "the lease ran out by itself";
  EXPECT_EQ(lock("notes", "老王#0001").status, 200);
  EXPECT_EQ(lock("notes", "小林#3fa2").status, 409);
  EXPECT_EQ(lock("missing", "小林#3fa2").status, 404);
  EXPECT_EQ(call("POST", "/api/files/notes/lock").status, 400) << "a lock needs a holder";
}

TEST_P(EditServiceTest, OnlyTheHolderReleases) {
  create("notes");
  lock("notes", "a#1");
  const auto refused = unlock("notes", "b#2");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(lock("notes", "b#2").status, 409) << "still a's";
  EXPECT_EQ(unlock("notes", "a#1").status, 200);
  EXPECT_EQ(lock("notes", "b#2").status, 200);
  EXPECT_EQ(unlock("notes", "a#1").status, 409);
  EXPECT_EQ(unlock("notes", "b#2").status, 200);
  EXPECT_EQ(unlock("notes", "b#2").status, 200) << "releasing a free lock is no fault";
}

TEST_P(EditServiceTest, ALiveLockOfAnotherHolderBarsSaveAndDelete) {
  create("notes");
  const std::string tag = etag("notes");
  lock("notes", "小林#3fa2");
  const auto barred = save("notes", exchange_file(1), tag, "老王#0001");
  EXPECT_EQ(barred.status, 409);
  EXPECT_EQ(field(barred.body, "/error"), "「小林」正在编辑这份文件，你的修改没有保存");
  EXPECT_EQ(call("DELETE", "/api/files/notes", {}, "老王#0001").status, 409);
  EXPECT_EQ(call("DELETE", "/api/files/notes").status, 409) << "nor without a holder";
  EXPECT_EQ(etag("notes"), tag);

  const auto own = save("notes", exchange_file(1), tag, "小林#3fa2");
  EXPECT_EQ(own.status, 200) << own.body;
  m_clock.advance(300s);
  EXPECT_EQ(save("notes", exchange_file(4), etag("notes"), "老王#0001").status, 200) << "after the lease ran out";
}

TEST_P(EditServiceTest, DeleteMovesTheFileToTheRecycleFolder) {
  create("notes", exchange_file(1, 0, "first"));
  ASSERT_EQ(call("DELETE", "/api/files/notes", {}, "a#1").status, 200);
  EXPECT_EQ(call("GET", "/api/files").body, R"({"files":[]})");
  EXPECT_EQ(call("GET", "/api/files/notes").status, 404);
  ASSERT_EQ(m_storage.recycled().size(), 1u);
  EXPECT_EQ(m_storage.recycled()[0].first, "notes.2026-01-01T00-00-00.000Z.json");
  EXPECT_EQ(m_storage.recycled()[0].second, exchange_file(1, 0, "first"));
  // The same name again, deleted within the same millisecond, keeps both recycled copies.
  create("notes", exchange_file(1, 0, "second"));
  lock("notes", "a#1");
  ASSERT_EQ(call("DELETE", "/api/files/notes", {}, "a#1").status, 200);
  std::multiset<std::string> kept;
  for (const auto& [name, content] : m_storage.recycled()) kept.insert(content);
  EXPECT_EQ(kept, (std::multiset<std::string>{exchange_file(1, 0, "first"), exchange_file(1, 0, "second")}));
  if (m_storage.is_folder()) {
    EXPECT_EQ(read_bytes(m_dir.path() / "editing/recycle/notes.2026-01-01T00-00-00.000Z-2.json"),
              exchange_file(1, 0, "second"));
  }
  EXPECT_EQ(create("notes").status, 201);
  EXPECT_EQ(lock("notes", "b#2").status, 200) << "the deleted file's lock went with it";
  EXPECT_EQ(call("DELETE", "/api/files/missing").status, 404);
}

TEST_P(FolderEditTest, AFileChangedOnDiskIsSeenAgain) {
  create("notes");
  write_bytes(m_dir.path() / "editing/files/notes.json", exchange_file(7) + " ");
  EXPECT_EQ(etag("notes"), etag_of(exchange_file(7) + " "));
  EXPECT_EQ(field(call("GET", "/api/files").body, "/files/0/records"), "7");
  EXPECT_EQ(save("notes", exchange_file(1), etag_of(exchange_file(7) + " "), "a#1").status, 200);
}

TEST_P(EditServiceTest, TheHolderHeaderMayBePercentEncoded) {
  create("notes");
  // A browser can send only ASCII in a header, so the page encodes a Chinese name.
  const auto taken = call("POST", "/api/files/notes/lock", {}, "%E5%B0%8F%E6%9E%97%233fa2");
  EXPECT_EQ(field(taken.body, "/lock/holder"), "小林#3fa2");
  EXPECT_EQ(unlock("notes", "小林#3fa2").status, 200);
}

TEST_P(EditServiceTest, RoutesAndMethods) {
  EXPECT_EQ(call("GET", "/api/other").status, 404);
  EXPECT_EQ(call("GET", "/api/files/a/unlock").status, 404);
  EXPECT_EQ(call("DELETE", "/api/files").status, 405);
  EXPECT_EQ(call("PUT", "/api/files/a/lock").status, 405);
  EXPECT_EQ(call("POST", "/viewer.html").status, 405);
}

TEST_P(FolderEditTest, ThePageAndItsAssetsAreServedFromTheStaticFolder) {
  fs::create_directories(m_dir.path() / "static/assets");
  write_bytes(m_dir.path() / "static/viewer.html", "<!doctype html>");
  write_bytes(m_dir.path() / "static/assets/app.js", "export {}");
  write_bytes(m_dir.path() / "static/assets/style.css", "body{}");
  write_bytes(m_dir.path() / "secret.txt", "outside");
  fs::create_symlink(m_dir.path() / "secret.txt", m_dir.path() / "static/link.txt");
  EditService service{EditSettings{{}, m_dir.path() / "static", 300s, m_store.get()}, m_tokens, m_clock};

  struct Case {
    const char* path;
    int status;
    const char* type;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/viewer.html", 200, "text/html; charset=utf-8"},
      {"/assets/app.js", 200, "text/javascript; charset=utf-8"},
      {"/assets/style.css", 200, "text/css; charset=utf-8"},
      {"/assets/", 404, nullptr},
      {"/missing.js", 404, nullptr},
      {"/../secret.txt", 404, nullptr},
      {"/assets/..%2F..%2Fsecret.txt", 404, nullptr},
      {"/%2e%2e/secret.txt", 404, nullptr},
      {"/link.txt", 404, nullptr},
      {"/assets//app.js", 404, nullptr},
  };
  for (const auto& c : cases) {
    const auto answer = service.handle(request("GET", c.path));
    EXPECT_EQ(answer.status, c.status) << c.path;
    if (c.type) {
      EXPECT_EQ(answer.content_type, c.type) << c.path;
    }
    EXPECT_EQ(answer.body.find("outside"), std::string::npos) << c.path;
  }
  EXPECT_EQ(service.handle(request("GET", "/")).body, "<!doctype html>");
}

}  // namespace
}  // namespace lanxi::server
