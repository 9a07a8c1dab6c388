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

uint64_t word_at(std::string_view text, size_t at) {
  uint64_t word = 0;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

/// How many bytes of a word have their high bit set in `marks` (only high bits set):
/// each becomes 1 in its byte, and the multiplication adds the bytes up in the top
/// one. Without a population-count instruction in the baseline x86-64 target this
/// is the fast way.
size_t marked_bytes(uint64_t marks) { return static_cast<size_t>(((marks >> 7) * 0x0101010101010101ULL) >> 56); }

/// The code units of the characters that begin in these eight bytes, all at once:
/// one for each byte that is not a continuation byte (10xxxxxx), and one more for
/// each lead of a four-byte character (11110xxx). Shifting left by k moves each
/// byte's bit 7-k to its bit 7, within the byte.
size_t units_beginning_in(uint64_t word) {
  const uint64_t continuations = word & ~(word << 1) & high_bits;
  const uint64_t four_byte_leads = word & (word << 1) & (word << 2) & (word << 3) & high_bits;
  return 8 - marked_bytes(continuations) + marked_bytes(four_byte_leads);
}

/// The byte offset after the first `units` code units, or nullopt when that falls
/// inside a character or past the end.
std::optional<size_t> offset_after(std::string_view text, size_t units) {
  size_t at = 0;
  size_t counted = 0;
  // Whole words while the boundary lies beyond them, then character by character.
  for (size_t in_word = 0; at + 8 <= text.size(); at += 8, counted += in_word) {
    in_word = units_beginning_in(word_at(text, at));
    if (counted + in_word >= units) break;
  }
  while (at < text.size() && continuation(static_cast<unsigned char>(text[at]))) ++at;  // a character counted already
  while (counted < units) {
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
  // A character that begins in a word counts there; its continuation bytes may lie behind it.
  for (size_t in_word = 0; at >= 8; at -= 8, counted += in_word) {
    in_word = units_beginning_in(word_at(text, at - 8));
    if (counted + in_word >= units) break;
  }
  while (counted < units) {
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
  for (; at + 8 <= text.size(); at += 8) units += units_beginning_in(word_at(text, at));
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!continuation(byte)) units += units_of(byte);
  }
  return units;
}

namespace {

/// Where the kept text's shared start ends and its shared end begins, in bytes.
struct Bounds {
  size_t head;
  size_t tail;
};

Result<Bounds> splice_bounds(std::string_view kept, size_t kept_units, const Splice& splice, std::string_view middle) {
  constexpr const char* mismatch = "调用内容与主程序留存的上一份对不上";
  if (splice.start + splice.end > kept_units || splice.start + utf16_units(middle) + splice.end != splice.units) {
    return fail(mismatch);
  }
  // Each boundary is found from the nearer end: a change near the end of a long
  // text (a new record) walks only what follows it.
  const auto after_first = [&](size_t units) {
    return units <= kept_units / 2 ? offset_after(kept, units) : offset_before_last(kept, kept_units - units);
  };
  const auto head = after_first(splice.start);
  const auto tail = after_first(kept_units - splice.end);
  if (!head || !tail || *head > *tail) return fail(mismatch);
  return Bounds{*head, *tail};
}

}  // namespace

Result<std::string> splice_text(std::string_view kept, size_t kept_units, const Splice& splice, std::string_view middle,
                                size_t spare) {
  const auto bounds = splice_bounds(kept, kept_units, splice, middle);
  if (!bounds) return bounds.failure();
  std::string text;
  const size_t size = bounds.value().head + middle.size() + (kept.size() - bounds.value().tail);
  text.reserve(size + spare);
  text.append(kept.substr(0, bounds.value().head)).append(middle).append(kept.substr(bounds.value().tail));
  text.append(spare, '\0');
  text.resize(size);  // the zeros stay in the buffer behind the text
  return text;
}

Status splice_in_place(std::string& kept, size_t kept_units, const Splice& splice, std::string_view middle) {
  const auto bounds = splice_bounds(kept, kept_units, splice, middle);
  if (!bounds) return bounds.failure();
  kept.replace(bounds.value().head, bounds.value().tail - bounds.value().head, middle);
  return Done{};
}

std::string padded_copy(std::string_view text, size_t spare) {
  std::string copy;
  copy.reserve(text.size() + spare);
  copy.append(text).append(spare, '\0');
  copy.resize(text.size());
  return copy;
}

}  // namespace lanxi::framework
