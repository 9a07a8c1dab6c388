#include "tokens.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>

#include "fileio/atomic_file.h"
#include "text.h"

namespace lanxi::server {
namespace {

constexpr size_t minimum_token_length = 16;

using Digest = TokenSet::Digest;

Digest digest_of(std::string_view text) {
  Digest digest{};
  ::SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
  return digest;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string token_name(std::string_view token) {
  const Digest digest = digest_of("lanxi-space:" + std::string(token));
  return hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 16));
}

TokenSet::TokenSet(const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) m_entries.push_back({digest_of(token), token_name(token)});
}

std::optional<std::string> TokenSet::name_of(std::string_view candidate) const {
  // Digests have one length whatever the candidate's, every entry is compared, and the
  // matching index is selected with masks rather than a branch.
  const Digest wanted = digest_of(candidate);
  size_t found = 0;
  size_t matched = 0;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const auto& digest = m_entries[i].digest;
    const size_t equal = static_cast<size_t>(::CRYPTO_memcmp(digest.data(), wanted.data(), digest.size()) == 0);
    const size_t mask = ~equal + 1;  // all ones when equal, else zero
    found = (found & ~mask) | (i & mask);
    matched |= equal;
  }
  if (matched == 0 || candidate.empty()) return std::nullopt;
  return m_entries[found].name;
}

std::vector<std::string> TokenSet::names() const {
  std::vector<std::string> names;
  for (const auto& entry : m_entries) {
    if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
  }
  return names;
}

Result<AccessTokens> parse_token_text(std::string_view text) {
  std::vector<std::string> backup;
  std::vector<std::string> edit;
  int line_number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const auto gap = line.find_first_of(" \t");
    const std::string_view service = line.substr(0, gap);
    const std::string_view token = gap == std::string_view::npos ? std::string_view{} : trim(line.substr(gap));
    const std::string where = "口令文件第 " + std::to_string(line_number) + " 行";
    if (service != "backup" && service != "edit") return fail(where + "：服务名应为 backup 或 edit");
    if (token.size() < minimum_token_length || token.find_first_of(" \t") != std::string_view::npos) {
      return fail(where + "：口令至少 16 个字符，且不含空白");
    }
    (service == "backup" ? backup : edit).emplace_back(token);
  }
  return AccessTokens{TokenSet(backup), TokenSet(edit)};
}

Result<AccessTokens> load_token_file(const std::filesystem::path& path) {
  const auto read = fileio::read_file(path);
  if (read.missing) return fail("找不到口令文件：" + path.string());
  if (!read.error.empty()) return fail("读不了口令文件：" + read.error);
  return parse_token_text(read.bytes);
}

}  // namespace lanxi::server
