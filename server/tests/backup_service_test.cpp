#include "backup_service.h"

#include <gtest/gtest.h>

#include <set>

#include "folder_backup_store.h"
#include "service_fixture.h"
#include "storage_under_test.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;
using namespace lanxi::server::testing;
using lanxi::testing::read_bytes;
using lanxi::testing::TempDir;
using lanxi::testing::write_bytes;

/// The service over each storage: the same requests, the same answers.
class BackupServiceTest : public ::testing::TestWithParam<StorageKind> {
 protected:
  TempDir m_dir;
  StorageUnderTest m_storage{GetParam(), m_dir.path()};
  ManualClock m_clock;
  TokenSet m_tokens{{backup_token}};
  BackupService m_service{settings({}), m_tokens, m_clock};
  const fs::path m_space = m_dir.path() / "backup/spaces" / token_name(backup_token);

  BackupSettings settings(BackupLimits limits, std::string base = "/lanxip-backup") {
    return BackupSettings{std::move(base), {}, limits, &m_storage.backup()};
  }

  Response upload(const std::string& body, const std::string& id, const std::string& where = "v1.1.0/pc",
                  const std::string& token = backup_token) {
    std::vector<Header> headers{{"Content-Type", "application/json"}, {"X-Backup-Token", token}};
    if (!id.empty()) headers.push_back({"X-Backup-ID", id});
    return m_service.handle(request("POST", "/lanxip-backup/upload/" + where, headers, body));
  }
  Response latest(const std::string& where = "v1.1.0/pc") {
    return m_service.handle(request("GET", "/lanxip-backup/latest/" + where + "?token=" + backup_token));
  }
  std::set<std::string> stored(const std::string& where = "v1.1.0/pc") {
    const auto names = m_storage.uploads(backup_token, where);
    return {names.begin(), names.end()};
  }
};

INSTANTIATE_TEST_SUITE_P(Storage, BackupServiceTest, ::testing::ValuesIn(kinds_under_test()),
                         [](const auto& info) { return kind_name(info.param); });

/// What only the data folder has: files on disk.
class FolderBackupTest : public ::testing::Test {
 protected:
  TempDir m_dir;
  ManualClock m_clock;
  TokenSet m_tokens{{backup_token}};
  BackupService m_service{BackupSettings{"/lanxip-backup", m_dir.path(), {}}, m_tokens, m_clock};
  const fs::path m_space = m_dir.path() / "spaces" / token_name(backup_token);
};

TEST_P(BackupServiceTest, RequestsAreRefusedFromTheirHeadBeforeAnyUploadIsTouched) {
  struct Case {
    const char* what;
    const char* method;
    std::string target;
    std::vector<Header> headers;
    int status;
    const char* error;
  };
  const std::vector<Header> token{{"X-Backup-Token", backup_token}};
  const Case cases[] = {
      {"no token", "POST", "/lanxip-backup/upload/v1.1.0/pc", {}, 401, "备份口令不对"},
      {"wrong token",
       "POST",
       "/lanxip-backup/upload/v1.1.0/pc",
       {{"X-Backup-Token", "lanxibk-0"}},
       401,
       "备份口令不对"},
      {"token one letter off",
       "POST",
       "/lanxip-backup/upload/v1.1.0/pc",
       {{"X-Backup-Token", "lanxibk-0123456789abcdef0123456789abcdeF"}},
       401,
       "备份口令不对"},
      {"latest without token", "GET", "/lanxip-backup/latest/v1.1.0/pc", {}, 401, "备份口令不对"},
      {"latest with a wrong query token", "GET", "/lanxip-backup/latest/v1.1.0/pc?token=nope", {}, 401, "备份口令不对"},
      {"version without v", "POST", "/lanxip-backup/upload/1.1.0/pc", token, 400, nullptr},
      {"version climbing out", "POST", "/lanxip-backup/upload/..%2F..%2Fetc/pc", token, 400, nullptr},
      {"version with a dot name", "POST", "/lanxip-backup/upload/v../pc", token, 400, nullptr},
      {"platform unknown", "POST", "/lanxip-backup/upload/v1.1.0/ios", token, 400, "平台段不对，应为 pc 或 app"},
      {"upload id with a slash",
       "POST",
       "/lanxip-backup/upload/v1.1.0/pc",
       {{"X-Backup-Token", backup_token}, {"X-Backup-ID", "../../x"}},
       400,
       "备份编号（X-Backup-ID）格式不对"},
      {"unknown action", "POST", "/lanxip-backup/delete/v1.1.0/pc", token, 404, "没有这个地址"},
      {"too many segments", "POST", "/lanxip-backup/upload/v1.1.0/pc/x", token, 404, "没有这个地址"},
      {"upload by GET", "GET", "/lanxip-backup/upload/v1.1.0/pc", token, 405, "不支持这个请求方法"},
  };
  for (const auto& c : cases) {
    const auto head = request(c.method, c.target, c.headers);
    const auto refusal = m_service.screen(head);
    ASSERT_TRUE(refusal) << c.what;
    EXPECT_EQ(refusal->status, c.status) << c.what;
    if (c.error) {
      EXPECT_EQ(refusal->body, std::string(R"({"error":")") + c.error + "\"}") << c.what;
    }
    EXPECT_EQ(m_service.handle(head).status, c.status) << c.what;
  }
  EXPECT_TRUE(fs::is_empty(m_dir.path())) << "no refused request created anything";
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(m_service.screen(request("POST", "/lanxip-backup/upload/v1.1.0/app", token)));
}

TEST(BackupSegments, VersionSegments) {
  for (const char* good : {"v1", "v1.1.0", "v10.20.30.40", "v1.1.0-beta2"})
    EXPECT_TRUE(is_version_segment(good)) << good;
  for (const char* bad :
       {"", "v", "1.1.0", "v1..0", "v.1", "v1.", "v1.2.3.4.5", "v1.1.0-", "v1.1.0-b/c", "V1.1.0", "v1.1.0-a.b"}) {
    EXPECT_FALSE(is_version_segment(bad)) << bad;
  }
}

TEST_P(BackupServiceTest, BodiesThatAreNotExchangeFilesAre400WithTheImportText) {
  struct Case {
    std::string body;
    std::string error;
  };
  const Case cases[] = {
      {"{\"format\":", "文件不是有效的 JSON：第 1 行第 11 列"},
      {"[]", "文件内容不是一份有效的导入数据（应该是一个 JSON 对象）。"},
      {R"({"version":1,"records":[]})", "这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「缺失」）。"},
      {R"({"format":"lanxi-store","version":1,"records":[]})",
       "这不是本应用的导入文件（format 应为「lanxi-kb」，实际是「lanxi-store」）。"},
      {R"({"format":"lanxi-kb","version":0,"records":[]})", "文件缺少有效的版本号（version）。"},
      {R"({"format":"lanxi-kb","version":"x","records":[]})", "文件缺少有效的版本号（version）。"},
      {R"({"format":"lanxi-kb","version":2,"records":[]})",
       "这份文件来自更新版本的应用（version=2），当前应用最高支持 1，请先升级应用。"},
      {R"({"format":"lanxi-kb","version":1,"records":{}})", "文件里缺少记录列表（records 应该是一个数组）。"},
  };
  for (const auto& c : cases) {
    const auto answer = upload(c.body, "id1");
    EXPECT_EQ(answer.status, 400) << c.body;
    EXPECT_NE(answer.body.find(c.error), std::string::npos) << answer.body;
  }
  EXPECT_EQ(upload(R"({"format":"lanxi-kb","version":"1","records":[]})", "id2").status, 200)
      << "a version text converts to its number";
  const std::string lone =
      R"({"format":"lanxi-kb","version":1,"records":[{"content":"\ud800"},{"tags":["\udfff\ud800"]}]})";
  EXPECT_EQ(upload(lone, "id3").status, 200) << "escaped lone surrogates are grammatical JSON";
  EXPECT_EQ(stored().size(), 2u);
}

TEST_P(BackupServiceTest, AnUploadIsStoredWhole_AndLatestAnswersTheNewest) {
  EXPECT_EQ(latest().status, 404);
  EXPECT_EQ(latest().body, R"({"error":"还没有这个版本和平台的备份"})");
  const auto first = upload(exchange_file(1, 0, "first"), "aaaa");
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body, R"({"name":"20260101T000000000Z-aaaa.json"})");
  m_clock.advance(std::chrono::hours(24 * 7));
  ASSERT_EQ(upload(exchange_file(2, 0, "second"), "bbbb").status, 200);

  EXPECT_EQ(latest().body, exchange_file(2, 0, "second"));
  EXPECT_EQ(m_storage.upload_bytes(backup_token, "v1.1.0/pc", "20260101T000000000Z-aaaa.json"),
            exchange_file(1, 0, "first"));
  EXPECT_EQ(latest("v1.1.0/app").status, 404) << "each platform keeps its own uploads";
  EXPECT_EQ(stored(), (std::set<std::string>{"20260101T000000000Z-aaaa.json", "20260108T000000000Z-bbbb.json"}));
}

TEST_P(BackupServiceTest, ARepeatedUploadIdIsTheSameUpload) {
  const auto first = upload(exchange_file(1), "3fa2c0ffee");
  m_clock.advance(std::chrono::seconds(1));
  const auto retry = upload(exchange_file(1), "3fa2c0ffee");
  EXPECT_EQ(retry.status, 200);
  EXPECT_EQ(retry.body, first.body);
  EXPECT_EQ(stored().size(), 1u);
  // An id that merely ends like another is a different upload.
  EXPECT_NE(upload(exchange_file(1), "c0ffee").body, first.body);
  EXPECT_EQ(stored().size(), 2u);
  // Without an id each request stores anew.
  upload(exchange_file(1), "");
  upload(exchange_file(1), "");
  EXPECT_EQ(stored().size(), 4u);
}

TEST_P(BackupServiceTest, TheNewest30AreKept_EvenWhenTheClockStandsStill) {
  for (int i = 0; i < 35; ++i) {
    ASSERT_EQ(upload(exchange_file(1, 0, "n" + std::to_string(i)), "id" + std::to_string(i)).status, 200);
  }
  const auto names = stored();
  EXPECT_EQ(names.size(), 30u);
  EXPECT_EQ(names.count("20260101T000000004Z-id4.json"), 0u) << "the five oldest are gone";
  EXPECT_EQ(names.count("20260101T000000005Z-id5.json"), 1u);
  EXPECT_EQ(latest().body, exchange_file(1, 0, "n34"));
  EXPECT_EQ(stored("v1.1.0/pc").size(), 30u);
}

TEST_P(BackupServiceTest, NamesKeepTheirOrderWhenTheClockStepsBack) {
  m_clock.advance(std::chrono::hours(1));
  upload(exchange_file(1, 0, "early"), "one");
  ManualClock behind;                                         // an hour earlier than the first upload
  BackupService same_folder{settings({}), m_tokens, behind};  // another instance, its clock behind
  same_folder.handle(request("POST", "/lanxip-backup/upload/v1.1.0/pc",
                             {{"X-Backup-Token", backup_token}, {"X-Backup-ID", "two"}}, exchange_file(1, 0, "late")));
  EXPECT_EQ(latest().body, exchange_file(1, 0, "late"));
}

TEST_F(FolderBackupTest, LeftoverTemporariesAreNeverServedAndAreClearedAtStart) {
  const auto upload = [&](const std::string& body, const std::string& id) {
    return m_service.handle(request("POST", "/lanxip-backup/upload/v1.1.0/pc",
                                    {{"X-Backup-Token", backup_token}, {"X-Backup-ID", id}}, body));
  };
  upload(exchange_file(1, 0, "whole"), "whole");
  write_bytes(m_space / "v1.1.0/pc/.20990101T000000000Z-torn.json.tmp", R"({"format":"lan)");
  const auto latest = [&] {
    return m_service.handle(request("GET", std::string("/lanxip-backup/latest/v1.1.0/pc?token=") + backup_token));
  };
  EXPECT_EQ(latest().body, exchange_file(1, 0, "whole"));
  m_service.prepare();
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_space / "v1.1.0/pc")) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"20260101T000000000Z-whole.json"}));
}

TEST_P(BackupServiceTest, AnUploadPastTheSpaceLimitsIs507AndNothingIsLost) {
  const std::string body = exchange_file(1, 0, "same size");
  const std::uint64_t room = 31 * body.size();
  BackupService service{settings({2, room}), m_tokens, m_clock};
  const auto send = [&](const std::string& where, const std::string& id) {
    return service.handle(request("POST", "/lanxip-backup/upload/" + where,
                                  {{"X-Backup-Token", backup_token}, {"X-Backup-ID", id}}, body));
  };
  for (int i = 0; i < 30; ++i) ASSERT_EQ(send("v1.1.0/pc", "n" + std::to_string(i)).status, 200) << i;
  ASSERT_EQ(send("v1.0.0/pc", "old").status, 200);  // the space is full now

  struct Case {
    const char* what;
    const char* where;
    int status;
    std::string error;
  };
  const Case cases[] = {
      {"a third version", "v1.2.0/pc", 507, "备份空间已满（最多保留 2 个版本的备份），这次没有保存；已有的备份都还在"},
      {"one more beside them", "v1.0.0/app", 507,
       "备份空间已满（最多 " + std::to_string(room) + " 字节），这次没有保存；已有的备份都还在"},
      {"one that rotates the oldest of its folder away", "v1.1.0/pc", 200, ""},
  };
  for (const auto& c : cases) {
    const auto answer = send(c.where, "late");
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
    EXPECT_EQ(field(answer.body, "/error"), c.error) << c.what;
  }
  EXPECT_EQ(stored("v1.1.0/pc").size(), 30u);
  EXPECT_EQ(stored("v1.0.0/pc").size(), 1u);
  EXPECT_TRUE(stored("v1.2.0/pc").empty());
  EXPECT_TRUE(stored("v1.0.0/app").empty());
  EXPECT_FALSE(fs::exists(m_space / "v1.2.0")) << "a refused upload leaves no folder";
  EXPECT_FALSE(fs::exists(m_space / "v1.0.0/app"));
  EXPECT_EQ(send("v1.0.0/pc", "old").status, 200) << "a retry of a stored upload is answered as before";
}

TEST_F(FolderBackupTest, ABasePathWithATrailingSlashServesTheSamePaths) {
  BackupService service{BackupSettings{"/b/", m_dir.path(), {}}, m_tokens, m_clock};
  EXPECT_TRUE(service.owns("/b/upload/v1/pc"));
  EXPECT_FALSE(service.owns("/bb/upload/v1/pc"));
  EXPECT_FALSE(service.owns("/api/files"));
}

}  // namespace
}  // namespace lanxi::server
