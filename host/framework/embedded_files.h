#pragma once
// Looking up and unpacking the embedded interface files for the URI-scheme handler.

#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "embed/embedded_file.h"

namespace lanxi::framework {

/// The file for a request path; a path that names no file gets "/index.html"
/// (the interface navigates by the address fragment, so every page is the start page).
const embed::EmbeddedFile* find_embedded(std::span<const embed::EmbeddedFile> files, std::string_view path);

/// The file's original bytes. Output beyond the recorded size is refused, so a
/// damaged table can never make the host allocate without bound.
Result<std::string> decompress(const embed::EmbeddedFile& file);

}  // namespace lanxi::framework
