#pragma once
// Backups, editing files, the recycle area and the leases in PostgreSQL, shared by
// every instance that uses the same database. Where the folder store renames files
// and holds locks in memory, these run transactions: a space's row is locked while an
// upload passes its limits, a file's row while it is saved, deleted or leased. Lease
// times come from the database's clock, so instances on machines whose clocks differ
// still agree on when a lease runs out.

#include <chrono>
#include <memory>
#include <optional>

#include "backup_store.h"
#include "clock.h"
#include "common/result.h"
#include "edit_store.h"
#include "pg_pool.h"

namespace lanxi::server {

/// The schema version this program writes. A database whose version is older is
/// migrated at start; a newer one is refused.
inline constexpr int schema_version = 1;

/// Creates or migrates the schema (one instance at a time), or refuses a newer one.
Status prepare_schema(pg::Pool& pool);

class PostgresBackupStore final : public BackupStore {
 public:
  explicit PostgresBackupStore(pg::Pool& pool) : m_pool(pool) {}

  UploadAnswer store(const BackupPlace& place, const std::string& id, std::string_view body, const BackupLimits& limits,
                     std::chrono::system_clock::time_point at) override;
  LatestAnswer latest(const BackupPlace& place) override;
  std::vector<std::string> names(const BackupPlace& place) override;
  std::vector<std::string> prepare(const TokenSet& tokens, const BackupLimits& limits) override;

  /// Stores an upload under the name it already has (moving an installation); false
  /// when the database refused it. An upload of that name that is there stays.
  bool insert_as_is(const BackupPlace& place, const std::string& name, std::string_view body);

 private:
  pg::Pool& m_pool;
};

class PostgresEditStore final : public EditStore {
 public:
  /// `fixed_clock`: the time to use instead of the database's clock (tests only).
  PostgresEditStore(pg::Pool& pool, std::chrono::seconds lease, const Clock* fixed_clock = nullptr)
      : m_pool(pool), m_lease(lease), m_fixed_clock(fixed_clock) {}

  FileList list() override;
  EditAnswer create(const std::string& name, std::string_view content, size_t live_records) override;
  FileRead read(const std::string& name) override;
  EditAnswer save(const std::string& name, const std::string& holder, const std::string& etag, std::string_view content,
                  size_t live_records) override;
  EditAnswer remove(const std::string& name, const std::string& holder) override;
  EditAnswer take_lease(const std::string& name, const std::string& holder) override;
  EditAnswer release_lease(const std::string& name, const std::string& holder) override;
  bool leases_in_memory() const override { return false; }
  void prepare() override {}

  /// Stores a file or a recycled copy as it is in a data folder (moving an installation).
  bool insert_file_as_is(const std::string& name, std::string_view content, size_t live_records,
                         std::chrono::system_clock::time_point updated_at);
  bool insert_recycled_as_is(const std::string& name, std::chrono::system_clock::time_point deleted_at,
                             std::string_view content);

 private:
  pg::Param now() const;

  pg::Pool& m_pool;
  std::chrono::seconds m_lease;
  const Clock* m_fixed_clock;
};

}  // namespace lanxi::server
