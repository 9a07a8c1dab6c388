#include "tokens.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "fileio/atomic_file.h"

namespace lanxi::server {
namespace {

constexpr size_t minimum_token_length = 16;

TokenSet::Digest digest_of(std::string_view text) {
  TokenSet::Digest digest{};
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

TokenSet::TokenSet(const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) m_digests.push_back(digest_of(token));
}

bool TokenSet::accepts(std::string_view candidate) const {
  // Digests have one length whatever the candidate's, and every entry is compared.
  const Digest wanted = digest_of(candidate);
  int matched = 0;
  for (const auto& digest : m_digests) {
    matched |= static_cast<int>(::CRYPTO_memcmp(digest.data(), wanted.data(), digest.size()) == 0);
  }
  return matched != 0 && !candidate.empty();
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
