#pragma once
// The server's configuration file, a small JSON object. Relative paths are
// taken from the configuration file's own folder. Example:
//
//   {
//     "listen": {"address": "127.0.0.1", "port": 8443},
//     "tls": {"certificate": "dev-cert.pem", "key": "dev-key.pem"},
//     "data_dir": "data",
//     "token_file": "tokens.txt",
//     "allowed_origins": ["http://localhost:5173"],
//     "backup": {"enabled": true, "base_path": "/lanxip-backup", "max_versions": 5, "max_space_bytes": 2147483648},
//     "editing": {"enabled": true, "static_dir": "../build/editor"}
//   }
//
// "storage" chooses where backups, files and leases are kept: {"kind": "folder"} (the
// default, in data_dir) or {"kind": "postgresql", "connection": "host=… dbname=…"} for
// several instances on one database; "connection_file" names a file that holds the
// connection text instead, and with neither libpq reads the PG* environment.
// Plain HTTP is used only with "plain_http": true and no "tls" (for loopback tests).
// "limits" may override body_bytes, body_memory_bytes, header_bytes, connections,
// connections_per_address, workers, lease_workers, the time-outs header_seconds, body_seconds, idle_seconds and
// stop_grace_seconds; "editing" may set
// lease_seconds; "backup" may set max_versions and max_space_bytes, the limits of each token's space.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace lanxi::server {

struct Limits {
  std::uint64_t body_bytes = 32ull * 1024 * 1024;  ///< a 20,000-record notebook is about 10 MB
  /// All request bodies at once, read or being answered; a body waits for room (BodyBudget).
  std::uint64_t body_memory_bytes = 256ull * 1024 * 1024;
  std::uint32_t header_bytes = 16 * 1024;
  std::size_t connections = 512;
  /// Of those, what one client address may hold, so that clients that open many slow
  /// connections leave room for everyone else. Behind a reverse proxy every client has
  /// the proxy's address: raise it to `connections` there.
  std::size_t connections_per_address = 64;
  std::size_t workers = 32;  ///< threads that run handlers (they block on disk syncs)
  /// Threads of their own for lock requests when leases are kept in a database, so that a
  /// renewal never waits behind large saves.
  std::size_t lease_workers = 8;
  std::chrono::seconds header_timeout{10};
  std::chrono::seconds body_timeout{120};
  std::chrono::seconds idle_timeout{30};
  /// After a stop signal, how long busy connections may finish their requests.
  std::chrono::seconds stop_grace{10};
};

/// What one backup space (one backup token) may hold. The defaults fit 30 uploads of a
/// large notebook (about 10 MB) for five versions of one platform.
struct BackupLimits {
  std::size_t versions = 5;
  std::uint64_t space_bytes = 2ull << 30;
};

struct TlsFiles {
  std::filesystem::path certificate;  ///< PEM chain
  std::filesystem::path key;          ///< PEM private key
};

struct StorageSettings {
  enum class Kind { folder, postgresql };
  Kind kind = Kind::folder;
  std::string connection;  ///< a libpq connection text; it may hold a password, so it is never logged
  std::filesystem::path connection_file;
};

/// The connection text: the configured one, the file's (without its final line break),
/// or empty for the PG* environment.
Result<std::string> connection_text(const StorageSettings& storage);

struct Config {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8443;
  std::optional<TlsFiles> tls;     ///< absent only with plain_http
  std::filesystem::path data_dir;  ///< required for the folder store
  StorageSettings storage;
  std::filesystem::path token_file;
  std::vector<std::string> allowed_origins;
  bool backup_enabled = false;
  std::string backup_base_path = "/lanxip-backup";
  BackupLimits backup_limits;
  bool editing_enabled = false;
  std::filesystem::path static_dir;
  std::chrono::seconds lease{300};
  Limits limits;
};

/// Reads and checks the configuration file.
/// @example load_config("server.json") → Config, or a Chinese message naming the fault
Result<Config> load_config(const std::filesystem::path& path);

/// Checks a configuration text; `base` resolves relative paths.
Result<Config> parse_config(std::string_view text, const std::filesystem::path& base);

}  // namespace lanxi::server
