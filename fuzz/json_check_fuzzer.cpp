// The host's JSON checker, differential against its own strict reader: the fast
// path (simdjson) may only say yes where the strict reader does, and the strict
// reader's fault message is always UTF-8 text.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/json_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto fault = lanxi::json::json_fault(text);
  if (lanxi::json::is_valid_json(text) != !fault.has_value()) std::abort();
  if (fault && !lanxi::json::is_valid_utf8(*fault)) std::abort();
  return 0;
}
