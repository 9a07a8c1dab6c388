// lanxi-server: the backup service and the editing service of 澄川札记.
//
//   lanxi-server --config server.json
//   lanxi-server --copy-folder-to-database --config server.json
//
// The usage below and the manual page (packaging/server/lanxi-server.1) list the same
// options with the same words: the package test compares them.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

#include "backup_service.h"
#include "chosen_storage.h"
#include "config.h"
#include "copy_to_database.h"
#include "edit_service.h"
#include "http_server.h"
#include "router.h"
#include "tokens.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace lanxi::server;

// Adjacent literals join at compile time, so LANXI_VERSION must be defined as a string literal,
// here and for --version in main.
constexpr std::string_view usage =
    "用法：lanxi-server --config 配置文件.json\n"
    "澄川札记的备份与在线编辑服务 v" LANXI_VERSION
    "\n"
    "\n"
    "选项：\n"
    "  --config 配置文件.json  读这个配置文件，启动服务\n"
    "  --copy-folder-to-database  把配置的 data_dir 复制进配置的数据库，核对数目与摘要，然后退出\n"
    "  --help                  显示这段说明，然后退出\n"
    "  --version               显示版本，然后退出\n";

// Returns exit status 1 so that a caller can write `return refuse(...)`; wrong_usage returns 2,
// which lets a script tell a failed start from a mistyped command line.
int refuse(const std::string& message) {
  std::cerr << "lanxi-server: " << message << "\n";
  return 1;
}

// Names the first dashed argument that is neither known switch. If there is none, the fault lies
// in number or order, as with a lone --config without its file, and the general message is
// printed.
int wrong_usage(const std::vector<std::string_view>& args) {
  for (const auto arg : args) {
    if (arg.starts_with("-") && arg != "--config" && arg != "--copy-folder-to-database") {
      std::cerr << "lanxi-server: 不认识的选项：" << arg << "（用法见 lanxi-server --help）\n";
      return 2;
    }
  }
  std::cerr << "lanxi-server: 选项不对（用法见 lanxi-server --help）\n";
  return 2;
}

int run(const Config& config) {
  auto tokens = load_token_file(config.token_file);
  if (!tokens) return refuse(tokens.message());
  // An enabled service needs at least one token of its own kind; an empty list for a disabled
  // service does not stop the start.
  if (config.backup_enabled && tokens.value().backup.empty()) return refuse("口令文件里没有 backup 口令");
  if (config.editing_enabled && tokens.value().edit.empty()) return refuse("口令文件里没有 edit 口令");
  // Only warns, and the start goes on. Equality counts: a lease of 120 seconds warns, 121 does
  // not, because a renewal sent every 120 seconds would arrive just as the lease ends.
  if (config.editing_enabled && config.lease <= std::chrono::seconds(120)) {
    std::cerr << "lanxi-server: 提醒：锁的租期 " << config.lease.count()
              << " 秒不长于编辑页 120 秒的续租间隔，正在编辑的人会丢锁\n";
  }

  const SystemClock clock;
  auto storage = ChosenStorage::open(
      config, clock, [](const std::string& note) { std::cerr << "lanxi-server: " << note << std::endl; });
  if (!storage) return refuse(storage.message());
  // The services below receive pointers into these stores. Locals are destroyed in reverse order,
  // so storage, declared earlier, outlives both services and the router.
  auto& stores = *storage.value();
  std::unique_ptr<BackupService> backup;
  std::unique_ptr<EditService> edit;
  try {
    if (config.backup_enabled) {
      backup = std::make_unique<BackupService>(
          BackupSettings{config.backup_base_path, {}, config.backup_limits, &stores.backup()}, tokens.value().backup,
          clock);
      for (const auto& note : backup->prepare()) std::cout << "lanxi-server " << note << '\n';
    }
    if (config.editing_enabled) {
      edit = std::make_unique<EditService>(EditSettings{{}, config.static_dir, config.lease, &stores.edit()},
                                           tokens.value().edit, clock);
      edit->prepare();
      std::cout << "lanxi-server 编辑服务：" << tokens.value().edit.size() << " 个口令\n";
    }
  } catch (const std::exception& error) {
    return refuse(std::string("无法准备数据目录：") + error.what());
  }
  // A disabled service reaches the router as a null pointer. The readiness callback captures
  // stores by reference, which holds because this frame stays alive until serve returns.
  const Router router(CorsPolicy(config.allowed_origins), backup.get(), edit.get(), [&] { return stores.ready(); });
  // The callback gets the port really bound, so a configured port of 0 still prints a usable
  // address.
  const auto served = serve(config, router, [&](unsigned short port) {
    std::cout << "lanxi-server 正在监听 " << (config.tls ? "https" : "http") << "://" << config.address << ":" << port
              << std::endl;
  });
  if (!served) return refuse(served.message());
  std::cout << "lanxi-server 已停止" << std::endl;
  return 0;
}

/// Copies the configured data folder into the configured database and checks the copy.
int copy_folder(const Config& config) {
  if (config.storage.kind != StorageSettings::Kind::postgresql || config.data_dir.empty()) {
    return refuse("复制需要配置里同时有 data_dir（要复制的文件夹）和 \"storage\": {\"kind\": \"postgresql\", …}");
  }
  auto connection = connection_text(config.storage);
  if (!connection) return refuse(connection.message());
  // Checked before the pool exists, so malformed text gets its own message rather than a failed
  // connection attempt.
  if (auto fault = pg::connection_text_fault(connection.value())) return refuse(*fault);
  pg::Pool pool(connection.value(), 2);
  const auto copied = copy_folder_to_database(config.data_dir, pool);
  if (!copied) return refuse(copied.message());
  for (const auto& line : copied.value()) std::cout << "lanxi-server " << line << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::cout << usage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::cout << "lanxi-server v" LANXI_VERSION "\n";
    return 0;
  }
  // In copy mode rest drops the leading switch: {--copy-folder-to-database, --config, a.json}
  // becomes {--config, a.json}, and the check below serves both modes. The switch in another
  // position fails that check.
  const bool copy = args.size() == 3 && args[0] == "--copy-folder-to-database";
  const auto rest = copy ? std::vector<std::string_view>(args.begin() + 1, args.end()) : args;
  if (rest.size() != 2 || rest[0] != "--config") return wrong_usage(args);
  // Writing to a socket whose peer has closed would by default raise SIGPIPE and end the whole
  // process; with the signal ignored, the write returns an error instead.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
  // Request bodies and their parsers come from mmap and go back to the system when
  // freed. Left to itself, glibc raises this threshold after the first large free and
  // keeps later bodies in its per-thread pools for the rest of the process's life.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  const auto config = load_config(rest[1]);
  if (!config) return refuse(config.message());
  if (copy) return copy_folder(config.value());
  return run(config.value());
}
