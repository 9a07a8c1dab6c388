#pragma once
// The stores that the configuration chooses: the data folder, or PostgreSQL with its
// connection pool and schema made ready.

#include <functional>
#include <memory>

#include "backup_store.h"
#include "clock.h"
#include "common/result.h"
#include "config.h"
#include "edit_store.h"
#include "pg_pool.h"

namespace lanxi::server {

class ChosenStorage {
 public:
  /// Opens the configured storage; for PostgreSQL connects, then creates or migrates the
  /// schema. `note` receives the operator's lines while serving (never the connection text).
  static Result<std::unique_ptr<ChosenStorage>> open(const Config& config, const Clock& clock,
                                                     std::function<void(const std::string&)> note);

  BackupStore& backup() { return *m_backup; }
  EditStore& edit() { return *m_edit; }
  /// Whether requests can be served now: the data folder is there, or the database answers.
  bool ready();
  /// The database's pool; null for the folder store.
  pg::Pool* pool() { return m_pool.get(); }

 private:
  ChosenStorage() = default;
  std::filesystem::path m_data_dir;
  std::unique_ptr<pg::Pool> m_pool;
  std::unique_ptr<BackupStore> m_backup;
  std::unique_ptr<EditStore> m_edit;
};

}  // namespace lanxi::server
