#pragma once
// The storage a suite runs against: the data folder or a fresh database on the test's
// own PostgreSQL cluster. The same handler and server suites run over both, and look
// at what was stored through this (a folder listing, or the database's rows).

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backup_store.h"
#include "clock.h"
#include "edit_store.h"
#include "pg_pool.h"

namespace lanxi::server::testing {

enum class StorageKind { folder, postgresql };

/// The kinds this test program runs its suites over (one program per kind).
std::vector<StorageKind> kinds_under_test();

std::string kind_name(StorageKind kind);

class StorageUnderTest {
 public:
  /// `folder`: the data folder (its backup/ and editing/ below it), used by the folder kind.
  StorageUnderTest(StorageKind kind, std::filesystem::path folder);
  ~StorageUnderTest();

  StorageKind kind() const { return m_kind; }
  bool is_folder() const { return m_kind == StorageKind::folder; }
  /// The "storage" member of a server.json for this storage ("" for the folder default).
  std::string config_member() const;
  const std::string& connection() const { return m_connection; }

  /// Stores like the server's: `fixed_clock` also gives the database's time (tests that move time).
  BackupStore& backup();
  std::unique_ptr<EditStore> make_edit_store(std::chrono::seconds lease, const Clock& clock, bool fixed_clock);

  /// The uploads of a space, newest first, and one upload's bytes.
  std::vector<std::string> uploads(const std::string& token, const std::string& where = "v1.1.0/pc");
  std::string upload_bytes(const std::string& token, const std::string& where, const std::string& name);
  /// The recycled copies as (file name, content), oldest first.
  std::vector<std::pair<std::string, std::string>> recycled();

  /// The pool of the test's own connection (PostgreSQL only).
  pg::Pool& pool() { return *m_pool; }

 private:
  StorageKind m_kind;
  std::filesystem::path m_folder;
  std::string m_connection;
  std::unique_ptr<pg::Pool> m_pool;
  std::unique_ptr<BackupStore> m_backup;
};

}  // namespace lanxi::server::testing
