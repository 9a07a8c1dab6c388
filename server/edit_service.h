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
#include <memory>
#include <optional>
#include <string>

#include "clock.h"
#include "edit_store.h"
#include "folder_edit_store.h"
#include "message.h"
#include "static_files.h"
#include "tokens.h"

namespace lanxi::server {

struct EditSettings {
  std::filesystem::path directory;   ///< the folder store's, when no `store` is given
  std::filesystem::path static_dir;  ///< the editor build; empty serves no page
  std::chrono::seconds lease{300};   ///< must exceed the page's 120 s heartbeat
  EditStore* store = nullptr;        ///< where files and leases are kept; a FolderEditStore when null
};

class EditService {
 public:
  EditService(EditSettings settings, const TokenSet& tokens, const Clock& clock);

  /// The refusal of a request from its head alone (token, route, name, method).
  std::optional<Response> screen(const Request& head) const;

  Response handle(const Request& request);

  /// Lock requests (take, renew, release): small and answered from the leases alone.
  /// @example is_lease(POST "/api/files/notes/lock") holds; is_lease(PUT "/api/files/notes") does not.
  bool is_lease(const Request& head) const;
  /// True when leases live in this process's memory, so lock requests never wait for a
  /// file's other operations and may run on the I/O threads.
  bool leases_in_memory() const { return m_store.leases_in_memory(); }

  /// Makes the store ready (folders, temporaries that a crash left behind).
  void prepare() const;

 private:
  Response list();
  Response create(const Request& request);
  Response read(const std::string& name);
  Response save(const Request& request, const std::string& name);
  Response remove(const Request& request, const std::string& name);
  Response take_lock(const Request& request, const std::string& name);
  Response release_lock(const Request& request, const std::string& name);

  EditSettings m_settings;
  const TokenSet& m_tokens;
  const Clock& m_clock;
  StaticFiles m_static;
  std::unique_ptr<EditStore> m_own_store;
  EditStore& m_store;
};

}  // namespace lanxi::server
