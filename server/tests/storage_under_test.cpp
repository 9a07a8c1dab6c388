#include "storage_under_test.h"

#include <algorithm>

#include "folder_backup_store.h"
#include "folder_edit_store.h"
#include "pg_cluster.h"
#include "postgres_store.h"
#include "test_files.h"
#include "tokens.h"

namespace lanxi::server::testing {

namespace fs = std::filesystem;

std::string kind_name(StorageKind kind) { return kind == StorageKind::folder ? "folder" : "postgresql"; }

StorageUnderTest::StorageUnderTest(StorageKind kind, fs::path folder) : m_kind(kind), m_folder(std::move(folder)) {
  if (is_folder()) return;
  m_connection = shared_cluster().create_database();
  m_pool = std::make_unique<pg::Pool>(m_connection, 4);
  if (auto schema = prepare_schema(*m_pool); !schema) throw std::runtime_error(schema.message());
}

StorageUnderTest::~StorageUnderTest() = default;

std::string StorageUnderTest::config_member() const {
  if (is_folder()) return {};
  return R"("storage":{"kind":"postgresql","connection":")" + m_connection + R"("})";
}

BackupStore& StorageUnderTest::backup() {
  if (!m_backup) {
    if (is_folder()) {
      m_backup = std::make_unique<FolderBackupStore>(m_folder / "backup");
    } else {
      m_backup = std::make_unique<PostgresBackupStore>(*m_pool);
    }
  }
  return *m_backup;
}

std::unique_ptr<EditStore> StorageUnderTest::make_edit_store(std::chrono::seconds lease, const Clock& clock,
                                                             bool fixed_clock) {
  if (is_folder()) return std::make_unique<FolderEditStore>(m_folder / "editing", lease, clock);
  return std::make_unique<PostgresEditStore>(*m_pool, lease, fixed_clock ? &clock : nullptr);
}

std::vector<std::string> StorageUnderTest::uploads(const std::string& token, const std::string& where) {
  const auto slash = where.find('/');
  return backup().names({token_name(token), where.substr(0, slash), where.substr(slash + 1)});
}

std::string StorageUnderTest::upload_bytes(const std::string& token, const std::string& where,
                                           const std::string& name) {
  if (is_folder()) return lanxi::testing::read_bytes(m_folder / "backup/spaces" / token_name(token) / where / name);
  std::string bytes;
  m_pool->transact([&](pg::Session& session) {
    const auto rows = session.exec_binary("SELECT body FROM backups WHERE name = $1", {pg::Param::text(name)});
    bytes = rows.size() ? std::string(rows.text(0, 0)) : std::string();
  });
  return bytes;
}

std::vector<std::pair<std::string, std::string>> StorageUnderTest::recycled() {
  std::vector<std::pair<std::string, std::string>> copies;
  if (is_folder()) {
    std::error_code error;
    for (fs::directory_iterator it(m_folder / "editing/recycle", error), end; !error && it != end;
         it.increment(error)) {
      copies.emplace_back(it->path().filename().string(), lanxi::testing::read_bytes(it->path()));
    }
    std::sort(copies.begin(), copies.end());
    return copies;
  }
  m_pool->transact([&](pg::Session& session) {
    copies.clear();
    const auto rows = session.exec_binary(
        "SELECT name || '.' || to_char(deleted_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24-MI-SS.MS\"Z\"') || '.json', "
        "content FROM editing_recycle ORDER BY id");
    for (int row = 0; row < rows.size(); ++row) copies.emplace_back(rows.text(row, 0), rows.text(row, 1));
  });
  return copies;
}

}  // namespace lanxi::server::testing
