#pragma once
// A PostgreSQL cluster of the test's own: made with initdb in a scratch folder,
// listening only on a Unix socket there, run as an unprivileged user when the test
// runs as root (PostgreSQL refuses root), stopped and removed at the end.

#include <filesystem>
#include <string>

#include "test_files.h"

namespace lanxi::server::testing {

class PgCluster {
 public:
  /// Tests run without syncs to disk; a benchmark wants the commits of a real installation.
  enum class Durability { scratch, durable };
  explicit PgCluster(Durability durability = Durability::scratch);
  PgCluster(const PgCluster&) = delete;
  PgCluster& operator=(const PgCluster&) = delete;
  ~PgCluster();

  /// A fresh, empty database; answers its connection text.
  std::string create_database();
  /// The connection text of a database of this cluster.
  std::string connection(const std::string& database) const;

  /// Stops the cluster at once (connections are cut), as a crash or a restart would.
  void stop();
  void start();

 private:
  void run(const std::string& command) const;

  lanxi::testing::TempDir m_dir;
  std::string m_as_user;  ///< the prefix that drops root, or empty
  int m_databases = 0;
};

/// The one cluster of this test process, started at its first use.
PgCluster& shared_cluster();

}  // namespace lanxi::server::testing
