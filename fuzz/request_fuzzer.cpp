// The server's checks of a request's head, as the I/O loop hands them over: the
// request target (path segments, percent escapes, the query), the file names and
// the tokens of both services, through the router's screen. The input is the
// method's index, the target, and header lines ("Name: value"), split by newlines.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backup_service.h"
#include "edit_service.h"
#include "router.h"
#include "text.h"
#include "work_dir.h"

namespace {

using namespace lanxi::server;

const char* const methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "get"};
const std::string backup_token = "lanxibk-0123456789abcdef0123456789abcdef";
const std::string edit_token = "edit-token-0123456789";

struct Services {
  lanxi::reliability::WorkDir folder{"request-fuzzer"};
  TokenSet backup_tokens{{backup_token}};
  TokenSet edit_tokens{{edit_token}};
  ManualClock clock;
  BackupService backup{{"/lanxip-backup", folder.path() / "backup", {}}, backup_tokens, clock};
  EditService edit{{folder.path() / "editing", {}, std::chrono::seconds(300)}, edit_tokens, clock};
  Router router{CorsPolicy({"https://app.example"}), &backup, &edit};
};

/// A decoded name that the file-name rule admits is 1–64 ASCII letters, digits, "_" and "-".
void check_name_rule(std::string_view name) {
  if (!is_file_name(name)) return;
  if (name.empty() || name.size() > 64) std::abort();
  for (char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!allowed) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Services services;
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const char* method = methods[data[0] % std::size(methods)];
  const size_t target_end = std::min(input.find('\n'), input.size());
  Request head = make_request(method, input.substr(0, target_end));
  for (input.remove_prefix(std::min(target_end + 1, input.size())); !input.empty();) {
    const size_t end = std::min(input.find('\n'), input.size());
    const std::string_view line = input.substr(0, end);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      std::string value(line.substr(colon + 1));
      // Let the fuzzer find the tokens: "@b" and "@e" stand for them.
      if (value == "@b") value = backup_token;
      if (value == "@e") value = edit_token;
      head.headers.push_back({std::string(line.substr(0, colon)), value});
    }
    input.remove_prefix(std::min(end + 1, input.size()));
  }

  if (auto segments = segments_below(head.path, "/api")) {
    for (std::string_view segment : *segments) {
      if (segment.find('/') != std::string_view::npos) std::abort();
      if (auto decoded = percent_decode(segment)) {
        if (decoded->find('\0') != std::string::npos) std::abort();
        check_name_rule(*decoded);
      }
    }
  }
  if (auto token = query_value(head.query, "token")) {
    if (token->find('\0') != std::string::npos) std::abort();
  }
  (void)services.router.screen(head);
  (void)services.router.lane(head);
  return 0;
}
