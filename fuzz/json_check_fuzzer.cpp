// The JSON checker against an oracle that shares no code with it: nlohmann's
// parser must say yes exactly where ours does. Where the two readings of RFC 8259
// legitimately part, the input is first brought to a form on which they agree:
//   - an escaped lone surrogate ("\ud800") is grammatical JSON, which we accept and
//     nlohmann refuses: every escaped surrogate becomes "\u0041", which is just as
//     grammatical, so the text's validity under the grammar stays as it was;
//   - a number beyond a double ("1e999") is grammatical, which nlohmann refuses as
//     an overflow: that number becomes "0 " (the space keeps what follows from
//     joining it, as nlohmann stops at the end of the number before it refuses it);
//   - nlohmann skips a leading UTF-8 byte-order mark, which is not JSON white space:
//     our checker must refuse such a text whatever follows;
//   - nlohmann takes a NUL byte outside a string for the end of the text: it becomes
//     0x01, which no reader admits anywhere, as NUL itself is admitted nowhere.
// Besides, the fast path and the strict reader's fault message must agree, and the
// message is always UTF-8 text.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_check.h"

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The text with every "\uD800"–"\uDFFF" escape written as "\u0041" and every NUL as 0x01.
std::string agreeable(std::string text) {
  for (char& c : text) {
    if (c == '\0') c = '\x01';
  }
  for (size_t at = text.find("\\u"); at != std::string::npos; at = text.find("\\u", at + 1)) {
    if (at + 6 > text.size()) break;
    int code = 0;
    for (size_t i = at + 2; i < at + 6 && code >= 0; ++i) {
      const int digit = hex_value(text[i]);
      code = digit < 0 ? -1 : code * 16 + digit;
    }
    if (code >= 0xD800 && code <= 0xDFFF) text.replace(at + 2, 4, "0041");
  }
  return text;
}

/// Notes where nlohmann found a number it cannot hold, and nothing else.
struct OverflowFinder : nlohmann::json_sax<nlohmann::json> {
  std::optional<std::pair<size_t, std::string>> overflow;  ///< the position after it, and its text
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
    if (error.id == 406) overflow.emplace(position, token);
    return false;
  }
};

/// nlohmann's verdict on `text`, with numbers it overflows on taken as "0 ".
bool oracle_accepts(std::string text) {
  for (int round = 0; round < 64; ++round) {
    OverflowFinder finder;
    if (nlohmann::json::sax_parse(text, &finder)) return true;
    if (!finder.overflow) return false;
    // The position is just past the number, or one byte further (the byte that ended it).
    const auto& [end, token] = *finder.overflow;
    size_t start = std::string::npos;
    for (size_t past : {end, end - 1}) {
      if (past >= token.size() && text.compare(past - token.size(), token.size(), token) == 0) {
        start = past - token.size();
        break;
      }
    }
    if (start == std::string::npos) std::abort();  // the oracle misread its own report
    text.replace(start, token.size(), "0 ");
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const bool ours = lanxi::json::is_valid_json(text);
  const bool starts_with_mark = text.substr(0, byte_order_mark.size()) == byte_order_mark;
  const bool oracle = !starts_with_mark && oracle_accepts(agreeable(std::string(text)));
  if (ours != oracle) std::abort();
  const auto fault = lanxi::json::json_fault(text);
  if (ours != !fault.has_value()) std::abort();
  if (fault && !lanxi::json::is_valid_utf8(*fault)) std::abort();
  return 0;
}
