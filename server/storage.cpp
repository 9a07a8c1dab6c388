#include "storage.h"

#include <openssl/rand.h>

#include "fileio/atomic_file.h"
#include "text.h"

namespace lanxi::server {

namespace fs = std::filesystem;

fs::path temp_path_for(const fs::path& target) {
  return target.parent_path() / ("." + target.filename().string() + ".tmp");
}

bool is_hidden_name(std::string_view name) { return name.empty() || name.front() == '.'; }

std::optional<std::string> store_atomically(const fs::path& target, std::string_view bytes) {
  const auto failure = fileio::replace_file(target, temp_path_for(target), bytes);
  if (!failure) return std::nullopt;
  std::error_code ignored;
  fs::remove(temp_path_for(target), ignored);
  return failure->reason;
}

void remove_leftover_temps(const fs::path& directory) {
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 5 && name.front() == '.' && name.ends_with(".tmp")) fs::remove(it->path(), error);
  }
}

std::string random_hex_id() {
  unsigned char bytes[16];
  if (::RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random source");
  return hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace lanxi::server
