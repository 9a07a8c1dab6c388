#include "chosen_storage.h"

#include "folder_backup_store.h"
#include "folder_edit_store.h"
#include "postgres_store.h"

namespace lanxi::server {

Result<std::unique_ptr<ChosenStorage>> ChosenStorage::open(const Config& config, const Clock& clock,
                                                           std::function<void(const std::string&)> note) {
  std::unique_ptr<ChosenStorage> storage(new ChosenStorage());
  storage->m_data_dir = config.data_dir;
  if (config.storage.kind == StorageSettings::Kind::folder) {
    storage->m_backup = std::make_unique<FolderBackupStore>(config.data_dir / "backup");
    storage->m_edit = std::make_unique<FolderEditStore>(config.data_dir / "editing", config.lease, clock);
    return storage;
  }
  auto connection = connection_text(config.storage);
  if (!connection) return connection.failure();
  if (auto fault = pg::connection_text_fault(connection.value())) return fail(*fault);
  // One connection for each thread that may run a handler, so that lock requests never
  // wait for a connection that saves hold, and one for readiness.
  storage->m_pool =
      std::make_unique<pg::Pool>(connection.value(), config.limits.workers + config.limits.lease_workers + 1);
  if (auto schema = prepare_schema(*storage->m_pool); !schema) return schema.failure();
  storage->m_pool->report_to(std::move(note));
  storage->m_backup = std::make_unique<PostgresBackupStore>(*storage->m_pool);
  storage->m_edit = std::make_unique<PostgresEditStore>(*storage->m_pool, config.lease);
  return storage;
}

bool ChosenStorage::ready() {
  if (m_pool) return m_pool->ready();
  std::error_code error;
  return std::filesystem::is_directory(m_data_dir, error);
}

}  // namespace lanxi::server
