#include "framework/text_splice.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace lanxi::framework {
namespace {

constexpr const char* mismatch = "调用内容与主程序留存的上一份对不上";

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// Code units of the character whose first byte this is: four-byte characters are surrogate pairs.
size_t units_of(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

/// The byte offset after the first `units` code units, or nullopt when that falls
/// inside a character or past the end.
std::optional<size_t> offset_after(std::string_view text, size_t units) {
  size_t at = 0;
  size_t counted = 0;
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
  while (counted < units) {
    if (at == 0) return std::nullopt;
    do --at;
    while (at > 0 && continuation(static_cast<unsigned char>(text[at])));
    counted += units_of(static_cast<unsigned char>(text[at]));
  }
  if (counted != units) return std::nullopt;
  return at;
}

/// The byte offset after the first `units` of a text `total` units long, found from
/// the nearer end: a change near the end of a long text (a new record) walks only
/// what follows it.
std::optional<size_t> offset_of(std::string_view text, size_t total, size_t units) {
  return units <= total / 2 ? offset_after(text, units) : offset_before_last(text, total - units);
}

/// One change made to the text; `middles` loses the middle it took.
Status splice_one(std::string& kept, size_t& kept_units, const Splice& splice, std::string_view& middles) {
  // Stated so that nothing wraps: the page's numbers may be any 64-bit values.
  if (splice.start > kept_units || splice.end > kept_units - splice.start) return fail(mismatch);
  if (splice.start > splice.units || splice.end > splice.units - splice.start) return fail(mismatch);
  const auto middle_bytes = offset_after(middles, splice.units - splice.start - splice.end);
  const auto head = offset_of(kept, kept_units, splice.start);
  const auto tail = offset_of(kept, kept_units, kept_units - splice.end);
  if (!middle_bytes || !head || !tail || *head > *tail) return fail(mismatch);
  kept.replace(*head, *tail - *head, middles.substr(0, *middle_bytes));
  middles.remove_prefix(*middle_bytes);
  kept_units = splice.units;
  return Done{};
}

}  // namespace

size_t utf16_units(std::string_view text) {
  size_t units = 0;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (!continuation(value)) units += units_of(value);
  }
  return units;
}

Status splice_in_place(std::string& kept, size_t& kept_units, std::span<const Splice> splices,
                       std::string_view middles) {
  for (const Splice& splice : splices) {
    if (auto done = splice_one(kept, kept_units, splice, middles); !done) return done;
  }
  if (!middles.empty()) return fail(mismatch);
  return Done{};
}

namespace {

/// A copy of the text with `spare` zeroed bytes of capacity behind it.
std::string padded_copy(std::string_view text, size_t spare) {
  std::string copy;
  copy.reserve(text.size() + spare);
  copy.append(text).append(spare, '\0');
  copy.resize(text.size());
  return copy;
}

}  // namespace

std::optional<std::vector<Splice>> parse_splices(const char* text) {
  std::vector<Splice> splices;
  for (const char* at = text;; ++at) {
    unsigned long long start = 0, end = 0, units = 0;
    int read = 0;
    if (std::sscanf(at, "%llu,%llu,%llu%n", &start, &end, &units, &read) != 3) return std::nullopt;
    splices.push_back({start, end, units});
    at += read;
    if (*at == '\0') return splices;
    if (*at != ';') return std::nullopt;
  }
}

Result<std::optional<std::string>> received_text(KeptText& kept, SentBody body, size_t spare, std::string& kept_as) {
  constexpr const char* malformed = "无效的调用：应为带参数的 POST 请求";
  // Swapped out, not assigned: an assigned string keeps its buffer, and the buffer of a large text is what goes.
  const auto drop = [&kept] {
    kept.id.clear();
    std::string().swap(kept.bytes);
    kept.units = 0;
    kept.lent = false;
  };
  if (!body.keep && !body.base) {
    drop();
    return std::optional<std::string>(std::move(body.text));
  }
  std::string text;
  if (body.base) {
    if (kept.id.empty() || kept.id != body.base) return std::optional<std::string>();
    const auto splices = body.splices ? parse_splices(body.splices) : std::nullopt;
    if (!splices) return fail(malformed);
    // Lent to a call still under way (the page sent another before its answer): no base for a change now.
    if (kept.lent) return std::optional<std::string>();
    // The changes are made to the kept text itself, which then serves as the next base too.
    if (!splice_in_place(kept.bytes, kept.units, *splices, body.text)) {
      drop();
      return std::optional<std::string>();
    }
    // A change that left a large text small lets the large buffer go: a string never shrinks by itself.
    if (kept.bytes.capacity() > 2 * kept.bytes.size() + (size_t{1} << 20)) {
      padded_copy(kept.bytes, spare).swap(kept.bytes);
    } else if (kept.bytes.capacity() - kept.bytes.size() < spare) {
      kept.bytes.reserve(kept.bytes.size() + spare);
    }
    // Lent, not copied: the call only reads it, and it comes back before it is changed again.
    text.swap(kept.bytes);
    kept.lent = true;
  } else {
    std::string(body.text).swap(kept.bytes);
    kept.units = utf16_units(body.text);
    kept.lent = false;
    text = std::move(body.text);
  }
  kept.id = std::to_string(++kept.count);
  kept_as = kept.id;
  return std::optional<std::string>(std::move(text));
}

void take_back(KeptText& kept, const std::string& id, std::string text) {
  if (!kept.lent || kept.id != id) return;
  kept.bytes.swap(text);
  kept.lent = false;
}

}  // namespace lanxi::framework
