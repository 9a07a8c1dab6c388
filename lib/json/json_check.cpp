#include "json/json_check.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lanxi::json {
namespace {

/// A strict RFC 8259 reader that stops at the first fault and says where it is.
/// It keeps its own stack, so nesting depth is bounded by memory, not by recursion.
class FaultFinder {
 public:
  explicit FaultFinder(std::string_view text) : m_text(text) {}

  std::optional<std::string> run() {
    skip_space();
    if (at_end()) return fault("文本为空，不是 JSON 值");
    if (!value()) return m_fault;
    skip_space();
    if (!at_end()) return fault("JSON 值之后还有多余内容");
    return std::nullopt;
  }

 private:
  enum class Frame : uint8_t { array, object };

  bool value() {
    std::vector<Frame> stack;
    for (;;) {
      skip_space();
      if (!scalar_or_open(stack)) return false;
      // Close every container that ends here, then expect the next member.
      for (;;) {
        if (stack.empty()) return true;
        skip_space();
        if (at_end()) return set_fault("意外的文本结尾");
        const char c = peek();
        const bool in_array = stack.back() == Frame::array;
        if (c == (in_array ? ']' : '}')) {
          advance();
          stack.pop_back();
          continue;
        }
        if (c != ',') return set_fault(in_array ? "数组中缺少逗号或右方括号" : "对象中缺少逗号或右花括号");
        advance();
        if (!in_array && !member_key()) return false;
        break;
      }
    }
  }

  /// Reads a scalar, or opens a container (reading an object's first key).
  bool scalar_or_open(std::vector<Frame>& stack) {
    for (;;) {
      if (at_end()) return set_fault("意外的文本结尾");
      const char c = peek();
      if (c == '[') {
        advance();
        skip_space();
        if (!at_end() && peek() == ']') {
          advance();
          return true;
        }
        stack.push_back(Frame::array);
        skip_space();
        continue;
      }
      if (c == '{') {
        advance();
        skip_space();
        if (!at_end() && peek() == '}') {
          advance();
          return true;
        }
        stack.push_back(Frame::object);
        if (!member_key()) return false;
        skip_space();
        continue;
      }
      return scalar();
    }
  }

  bool member_key() {
    skip_space();
    if (at_end()) return set_fault("意外的文本结尾");
    if (peek() != '"') return set_fault("对象的键必须是带双引号的字符串");
    if (!string()) return false;
    skip_space();
    if (at_end()) return set_fault("意外的文本结尾");
    if (peek() != ':') return set_fault("键之后缺少冒号");
    advance();
    skip_space();
    return true;
  }

  bool scalar() {
    const char c = peek();
    if (c == '"') return string();
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    if (literal("true") || literal("false") || literal("null")) return true;
    return set_fault(unexpected_character());
  }

  bool literal(std::string_view word) {
    if (m_text.substr(m_pos, word.size()) != word) return false;
    for (size_t i = 0; i < word.size(); ++i) advance();
    return true;
  }

  bool number() {
    if (peek() == '-') advance();
    if (at_end() || !is_digit(peek())) return set_fault("数字格式无效：缺少数字");
    if (peek() == '0') {
      advance();
      if (!at_end() && is_digit(peek())) return set_fault("数字格式无效：不能有前导零");
    } else {
      while (!at_end() && is_digit(peek())) advance();
    }
    if (!at_end() && peek() == '.') {
      advance();
      if (at_end() || !is_digit(peek())) return set_fault("数字格式无效：小数点后缺少数字");
      while (!at_end() && is_digit(peek())) advance();
    }
    if (!at_end() && (peek() == 'e' || peek() == 'E')) {
      advance();
      if (!at_end() && (peek() == '+' || peek() == '-')) advance();
      if (at_end() || !is_digit(peek())) return set_fault("数字格式无效：指数缺少数字");
      while (!at_end() && is_digit(peek())) advance();
    }
    return true;
  }

  bool string() {
    advance();  // opening quote
    for (;;) {
      if (at_end()) return set_fault("字符串没有结束的双引号");
      const auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        advance();
        return true;
      }
      if (c < 0x20) return set_fault("字符串中有未转义的控制字符");
      if (c == '\\') {
        if (!escape()) return false;
        continue;
      }
      if (c >= 0x80) {
        if (!utf8_sequence()) return false;
        continue;
      }
      advance();
    }
  }

  bool escape() {
    advance();
    if (at_end()) return set_fault("字符串没有结束的双引号");
    const char c = peek();
    if (std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos) {
      advance();
      return true;
    }
    if (c != 'u') return set_fault("无效的转义序列");
    advance();
    for (int i = 0; i < 4; ++i) {
      if (at_end() || !is_hex(peek())) return set_fault("\\u 之后必须是四位十六进制数字");
      advance();
    }
    return true;
  }

  /// Length of the UTF-8 sequence starting at the current byte, or 0 when malformed.
  size_t utf8_length() const {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(m_text[m_pos + i]); };
    const auto continuation = [&](size_t i) { return m_pos + i < m_text.size() && (byte(i) & 0xC0) == 0x80; };
    const unsigned char lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
      if (!continuation(1) || !continuation(2)) return 0;
      if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
      if (lead == 0xED && byte(1) > 0x9F) return 0;  // surrogate
      return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
      if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
      if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
      if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // beyond U+10FFFF
      return 4;
    }
    return 0;
  }

  bool utf8_sequence() {
    const size_t length = utf8_length();
    if (length == 0) return set_fault("无效的 UTF-8 字节");
    m_pos += length;
    ++m_column;
    return true;
  }

  std::string unexpected_character() {
    const auto c = static_cast<unsigned char>(peek());
    if (c >= 0x80) {
      const size_t length = utf8_length();
      if (length == 0) return "无效的 UTF-8 字节";
      return "意外的字符「" + std::string(m_text.substr(m_pos, length)) + "」";
    }
    if (c < 0x20 || c == 0x7F) return "意外的控制字符";
    return "意外的字符「" + std::string(1, static_cast<char>(c)) + "」";
  }

  void skip_space() {
    while (!at_end()) {
      const char c = peek();
      if (c == '\n') {
        ++m_line;
        m_column = 1;
        ++m_pos;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        advance();
      } else {
        return;
      }
    }
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
  bool at_end() const { return m_pos >= m_text.size(); }
  char peek() const { return m_text[m_pos]; }
  void advance() {
    ++m_pos;
    ++m_column;
  }

  std::string fault(const std::string& what) const {
    return "第 " + std::to_string(m_line) + " 行第 " + std::to_string(m_column) + " 列：" + what;
  }
  bool set_fault(const std::string& what) {
    m_fault = fault(what);
    return false;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  size_t m_line = 1;
  size_t m_column = 1;
  std::optional<std::string> m_fault;
};

/// A parser with the document it parses into, kept together between calls: both
/// grow to the largest text they have seen. The document is the larger part (its
/// tape takes eight bytes per byte of text), and simdjson sizes it to the exact
/// text unless it is given room beforehand.
struct Checker {
  simdjson::dom::parser parser;
  simdjson::dom::document document;
};

/// Checkers kept between calls: reusing their buffers saves the page faults of a
/// fresh allocation of several times the text's size on every save. Any thread may
/// borrow one. A checker grown past `kept_capacity`, or one beyond `kept_checkers`
/// idle ones, is let go instead of kept: after huge documents, or many at once, the
/// process would otherwise hold several times their size for the rest of its life.
class CheckerPool {
 public:
  static constexpr size_t kept_capacity = 8u << 20;
  static constexpr size_t kept_checkers = 4;

  std::unique_ptr<Checker> borrow() {
    std::lock_guard lock(m_mutex);
    if (m_idle.empty()) return std::make_unique<Checker>();
    auto checker = std::move(m_idle.back());
    m_idle.pop_back();
    return checker;
  }
  void give_back(std::unique_ptr<Checker> checker) {
    if (checker->parser.capacity() > kept_capacity || checker->document.capacity() > kept_capacity) return;
    std::lock_guard lock(m_mutex);
    if (m_idle.size() < kept_checkers) m_idle.push_back(std::move(checker));
  }

 private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<Checker>> m_idle;
};

static_assert(padding >= simdjson::SIMDJSON_PADDING);

/// A checker grows to a text a little larger than the one it must read: a notebook
/// grows by a record at a time, and growing both buffers to its exact size would
/// mean fresh allocations, and their page faults, on every save that adds one.
void make_room(Checker& checker, size_t size) {
  if (size <= checker.parser.capacity() && size <= checker.document.capacity()) return;
  const size_t roomy = size + std::max(size / 8, size_t{1} << 16);
  // Should either fail, parsing grows it to the exact size itself.
  if (size > checker.parser.capacity()) {
    [[maybe_unused]] const auto ignored = checker.parser.allocate(roomy);
  }
  if (size > checker.document.capacity()) {
    [[maybe_unused]] const auto ignored = checker.document.allocate(roomy);
  }
}

/// `padded`: the text's buffer goes on for `padding` bytes, so simdjson need not copy it.
bool simdjson_accepts(std::string_view text, bool padded) {
  static CheckerPool pool;
  auto checker = pool.borrow();
  make_room(*checker, text.size());
  const bool accepted =
      !checker->parser.parse_into_document(checker->document, text.data(), text.size(), !padded).error();
  pool.give_back(std::move(checker));
  return accepted;
}

}  // namespace

bool is_valid_json(std::string_view text) { return is_valid_json(text, 0); }

bool is_valid_json(std::string_view text, size_t readable_past_end) {
  if (simdjson_accepts(text, readable_past_end >= padding)) return true;
  // simdjson also refuses valid texts it cannot represent (integers beyond 64 bits,
  // nesting deeper than its limit), so its "no" is only a hint; the strict reader decides.
  return !FaultFinder(text).run().has_value();
}

std::optional<std::string> json_fault(std::string_view text) { return FaultFinder(text).run(); }

bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

}  // namespace lanxi::json
