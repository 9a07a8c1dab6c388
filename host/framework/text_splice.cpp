#include "framework/text_splice.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace lanxi::framework {
namespace {

constexpr uint64_t high_bits = 0x8080808080808080ULL;

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// Code units of the character whose first byte this is: four-byte characters are surrogate pairs.
size_t units_of(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

bool ascii_word(std::string_view text, size_t at) {
  uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return (word & high_bits) == 0;
}

/// The byte offset after the first `units` code units, or nullopt when that falls
/// inside a character or past the end.
std::optional<size_t> offset_after(std::string_view text, size_t units) {
  size_t at = 0;
  size_t counted = 0;
  while (counted < units) {
    if (at + 8 <= text.size() && units - counted >= 8 && ascii_word(text, at)) {
      at += 8;
      counted += 8;
      continue;
    }
    if (at >= text.size()) return std::nullopt;
    counted += units_of(static_cast<unsigned char>(text[at]));
    for (++at; at < text.size() && continuation(static_cast<unsigned char>(text[at])); ++at) {
    }
  }
  if (counted != units) return std::nullopt;
  return at;
}

/// The byte offset where the last `units` code units begin, or nullopt as above.
std::optional<size_t> offset_before_last(std::string_view text, size_t units) {
  size_t at = text.size();
  size_t counted = 0;
  while (counted < units) {
    if (at >= 8 && units - counted >= 8 && ascii_word(text, at - 8)) {
      at -= 8;
      counted += 8;
      continue;
    }
    if (at == 0) return std::nullopt;
    do --at;
    while (at > 0 && continuation(static_cast<unsigned char>(text[at])));
    counted += units_of(static_cast<unsigned char>(text[at]));
  }
  if (counted != units) return std::nullopt;
  return at;
}

}  // namespace

size_t utf16_units(std::string_view text) {
  size_t units = 0;
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    if (ascii_word(text, at)) {
      units += 8;
      continue;
    }
    for (size_t i = at; i < at + 8; ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (!continuation(byte)) units += units_of(byte);
    }
  }
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!continuation(byte)) units += units_of(byte);
  }
  return units;
}

Result<std::string> splice_text(std::string_view kept, const Splice& splice, std::string_view middle, size_t spare) {
  constexpr const char* mismatch = "调用内容与主程序留存的上一份对不上";
  const auto head = offset_after(kept, splice.start);
  const auto tail = offset_before_last(kept, splice.end);
  if (!head || !tail || *head > *tail || splice.start + utf16_units(middle) + splice.end != splice.units) {
    return fail(mismatch);
  }
  std::string text;
  const size_t size = *head + middle.size() + (kept.size() - *tail);
  text.reserve(size + spare);
  text.append(kept.substr(0, *head)).append(middle).append(kept.substr(*tail)).append(spare, '\0');
  text.resize(size);  // the zeros stay in the buffer behind the text
  return text;
}

}  // namespace lanxi::framework
