// The editor page's static files: whatever path is asked for, nothing outside the
// served folder is ever answered, nor a hidden file inside it.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "static_files.h"
#include "work_dir.h"

namespace {

using namespace lanxi::server;
namespace fs = std::filesystem;

/// A served folder with a page and an asset, a hidden file in it, and a secret beside it.
struct Site {
  lanxi::reliability::WorkDir folder{"static-path-fuzzer"};
  StaticFiles files{make()};

  fs::path make() {
    const fs::path root = folder.path() / "site";
    fs::create_directories(root / "assets");
    std::ofstream(root / "index.html") << "<p>page</p>";
    std::ofstream(root / "assets" / "app.js") << "export {};";
    std::ofstream(root / ".hidden") << "SECRET hidden";
    std::ofstream(folder.path() / "secret.json") << "SECRET outside";
    fs::create_symlink(folder.path() / "secret.json", root / "assets" / "link.json");
    return root;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Site site;
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const Response response = site.files.serve(make_request(size % 2 ? "GET" : "HEAD", target));
  if (response.body.find("SECRET") != std::string::npos) std::abort();
  return 0;
}
