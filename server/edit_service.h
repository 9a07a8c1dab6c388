#pragma once
// The editing service: notebook files kept on the server, edited by one holder
// at a time, with the editor page served at the root so its "./api" lands here.
//
//   GET    /api/files                 → {"files":[{name, records, updated_at, lock}]}
//   POST   /api/files                 {name, content?} → 201 {name}; 409 when the name exists
//   GET    /api/files/{name}          → {etag, content, lock}
//   PUT    /api/files/{name}          {content, etag, holder} → {etag}; 409 stale etag or another's lock
//   DELETE /api/files/{name}          → moves the file to the recycle folder
//   POST   /api/files/{name}/lock     {holder} → takes or renews; 409 while another holder's lease is live
//   DELETE /api/files/{name}/lock     → releases, only for its holder
//
// Every API request carries X-Edit-Token (401 when refused) and, where a holder
// matters, X-Holder or a `holder` field. Files are {directory}/files/{name}.json;
// deleted ones go to {directory}/recycle/.

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "clock.h"
#include "keyed_mutex.h"
#include "lease_table.h"
#include "message.h"
#include "static_files.h"
#include "tokens.h"

namespace lanxi::server {

struct EditSettings {
  std::filesystem::path directory;
  std::filesystem::path static_dir;  ///< the editor build; empty serves no page
  std::chrono::seconds lease{300};   ///< must exceed the page's 120 s heartbeat
};

/// The file-name rule: 1–64 of ASCII letters, digits, "_" and "-".
/// @example is_file_name("notes_2026-10") holds; "", "a b", "笔记", "../x" and 65 × "a" do not.
bool is_file_name(std::string_view name);

/// A file's version tag: the SHA-256 of its bytes, so it changes exactly when they do.
/// @example etag_of("{}") == "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a"
std::string etag_of(std::string_view bytes);

class EditService {
 public:
  EditService(EditSettings settings, const TokenSet& tokens, const Clock& clock);

  /// The refusal of a request from its head alone (token, route, name, method).
  std::optional<Response> screen(const Request& head) const;

  Response handle(const Request& request);

  /// Lock requests: they keep to the lease table (and a stat), never wait for a
  /// file's other operations, and so may run on the I/O threads.
  /// @example is_quick(POST "/api/files/notes/lock") holds; is_quick(PUT "/api/files/notes") does not.
  bool is_quick(const Request& head) const;

  /// Creates the folders and clears temporaries that a crash left behind.
  void prepare() const;

 private:
  struct Cached {
    std::string etag;
    size_t live_records = 0;
    std::string updated_at;
    std::int64_t size = -1;
    std::int64_t mtime_ns = 0;
  };

  Response list();
  Response create(const Request& request);
  Response read(const std::string& name);
  Response save(const Request& request, const std::string& name);
  Response remove(const Request& request, const std::string& name);
  Response take_lock(const Request& request, const std::string& name);
  Response release_lock(const Request& request, const std::string& name);

  std::filesystem::path file_path(const std::string& name) const;
  bool exists(const std::string& name) const;
  /// The file's tag, count and time, from the cache while the file is unchanged; call under the file's guard.
  std::optional<Cached> describe(const std::string& name);
  void remember(const std::string& name, const std::string& etag, size_t live_records);
  /// The file's live lease as {holder, expires_at}, or null.
  json::Value lock_value(const std::string& name) const;

  EditSettings m_settings;
  const TokenSet& m_tokens;
  const Clock& m_clock;
  StaticFiles m_static;
  LeaseTable m_leases;
  KeyedMutex m_files;
  std::mutex m_cache_mutex;
  std::map<std::string, Cached> m_cache;
};

}  // namespace lanxi::server
