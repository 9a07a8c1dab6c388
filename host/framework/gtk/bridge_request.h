#pragma once
// Calls as requests to the interface's own scheme. A page of that scheme posts
// each `invoke` to {origin}/.bridge/{command}: its longest text argument travels
// as the request body and the others as JSON in a header, and the answer comes
// back as the response body. Large texts (a whole notebook for save_store or
// load_store) so pass as bytes, never through the script-message bridge, which
// turns them into JavaScript values and back.

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_table.h"
#include "framework/gtk/compat.h"
#include "framework/text_splice.h"

namespace lanxi::framework::gtk {

/// Where calls are posted, below the interface's origin; no interface file lives there.
inline constexpr std::string_view call_path = "/.bridge/";

/// The user script's `invoke` for pages of the interface's scheme: a function
/// expression of (command, args, caller) that posts to `base` + the command's name.
std::string request_invoke_script(const std::string& base);

/// A call read from a request: its command's name, the caller mark it carries, and
/// its arguments by the command's parameters (those it did not send are missing).
/// `stale`: it was sent as a change of a text the host no longer keeps, and must
/// be sent whole; `kept`: the id under which its body is now kept; `lent`: the
/// argument that is the kept text itself, to be handed back (take_back) once the
/// command is done with it.
struct RequestCall {
  std::string command;
  std::string caller;
  commands::Arguments args;
  bool stale = false;
  std::string kept;
  std::string lent;
};

/// Reads a call; a request that is not one gives the message to answer it with.
/// Its arguments (and so its body) are read only when it carries `caller`, the
/// caller mark of the page's bridge.
Result<RequestCall> read_call(WebKitURISchemeRequest* request, const commands::CommandTable& table,
                              const std::string& caller, KeptText& kept);

/// Finishes the request with the call's answer, or its message; `kept` names the kept body.
void answer_call(WebKitURISchemeRequest* request, Result<commands::Answer> result, const std::string& kept);

/// Finishes a request sent as a change of a text that is no longer kept: the page sends it whole.
void answer_stale(WebKitURISchemeRequest* request);

/// Why the page cannot be given an answer (a text that is not UTF-8, JSON that is
/// not JSON), or nullopt when it can.
std::optional<std::string> undeliverable(const commands::Answer& answer);

}  // namespace lanxi::framework::gtk
