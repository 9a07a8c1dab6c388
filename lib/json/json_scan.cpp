#include "json/json_scan.h"

#include <cstdint>

namespace lanxi::json {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_space(std::string_view text, size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

/// Where the string that opens at `at` ends (past its closing quote).
size_t string_end(std::string_view text, size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return text.size();
}

/// Where the container that opens at `at` ends: strings are skipped whole, so
/// only brackets outside them count.
size_t container_end(std::string_view text, size_t at) {
  size_t depth = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      at = string_end(text, at) - 1;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if ((c == ']' || c == '}') && --depth == 0) {
      return at + 1;
    }
  }
  return text.size();
}

/// Where the number or literal that starts at `at` ends.
size_t scalar_end(std::string_view text, size_t at) {
  while (at < text.size() && !is_space(text[at]) && text[at] != ',' && text[at] != ']' && text[at] != '}') ++at;
  return at;
}

/// The items of a container: after its opening bracket, values (and for an object,
/// keys with their colons) separated by commas.
template <class Visit>
void for_each_item(std::string_view raw, char open, Visit visit) {
  size_t at = skip_space(raw, 0);
  if (at >= raw.size() || raw[at] != open) return;
  at = skip_space(raw, at + 1);
  while (at < raw.size() && raw[at] != ']' && raw[at] != '}') {
    at += visit(raw.substr(at));
    at = skip_space(raw, at);
    if (at < raw.size() && raw[at] == ',') at = skip_space(raw, at + 1);
  }
}

unsigned hex4(std::string_view digits) {
  unsigned code = 0;
  for (char c : digits.substr(0, 4)) {
    code = code * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return code;
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

ScannedValue value_at(std::string_view text) {
  const size_t start = skip_space(text, 0);
  if (start >= text.size()) return {{}, text.size()};
  const char c = text[start];
  const size_t end = c == '"'               ? string_end(text, start)
                     : c == '[' || c == '{' ? container_end(text, start)
                                            : scalar_end(text, start);
  return {text.substr(start, end - start), end};
}

void for_each_member(std::string_view raw,
                     const std::function<void(const std::string& key, std::string_view value)>& visit) {
  for_each_item(raw, '{', [&](std::string_view rest) {
    const auto key = value_at(rest);
    size_t at = skip_space(rest, key.end);
    const auto value = value_at(rest.substr(at + 1));  // past the colon
    visit(string_text(key.raw), value.raw);
    return at + 1 + value.end;
  });
}

void for_each_element(std::string_view raw, const std::function<void(std::string_view value)>& visit) {
  for_each_item(raw, '[', [&](std::string_view rest) {
    const auto value = value_at(rest);
    visit(value.raw);
    return value.end;
  });
}

std::string string_text(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"') return "";
  const std::string_view inner = raw.substr(1, raw.size() - 2);
  std::string text;
  text.reserve(inner.size());
  for (size_t at = 0; at < inner.size(); ++at) {
    if (inner[at] != '\\') {
      text += inner[at];
      continue;
    }
    const char escape = inner[++at];
    switch (escape) {
      case 'b':
        text += '\b';
        break;
      case 'f':
        text += '\f';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case 'u': {
        std::uint32_t code = hex4(inner.substr(at + 1));
        at += 4;
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        const bool low_follows = at + 6 < inner.size() && inner.compare(at + 1, 2, "\\u") == 0 &&
                                 hex4(inner.substr(at + 3)) >= 0xDC00 && hex4(inner.substr(at + 3)) <= 0xDFFF;
        if (high && low_follows) {
          code = 0x10000 + ((code - 0xD800) << 10) + (hex4(inner.substr(at + 3)) - 0xDC00);
          at += 6;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
          code = 0xFFFD;
        }
        append_utf8(text, code);
        break;
      }
      default:
        text += escape;
        break;  // " \ /
    }
  }
  return text;
}

std::string compact(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] == '"') {
      const size_t end = string_end(raw, at);
      text.append(raw.substr(at, end - at));
      at = end - 1;
    } else if (!is_space(raw[at])) {
      text += raw[at];
    }
  }
  return text;
}

}  // namespace lanxi::json
