// lanxi-server: the backup service and the editing service of 澄川札记.
//
//   lanxi-server --config server.json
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
#include "config.h"
#include "edit_service.h"
#include "http_server.h"
#include "router.h"
#include "tokens.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace lanxi::server;

constexpr std::string_view usage =
    "用法：lanxi-server --config 配置文件.json\n"
    "澄川札记的备份与在线编辑服务 v" LANXI_VERSION
    "\n"
    "\n"
    "选项：\n"
    "  --config 配置文件.json  读这个配置文件，启动服务\n"
    "  --help                  显示这段说明，然后退出\n"
    "  --version               显示版本，然后退出\n";

int refuse(const std::string& message) {
  std::cerr << "lanxi-server: " << message << "\n";
  return 1;
}

int wrong_usage(const std::vector<std::string_view>& args) {
  for (const auto arg : args) {
    if (arg.starts_with("-") && arg != "--config") {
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
  if (config.backup_enabled && tokens.value().backup.empty()) return refuse("口令文件里没有 backup 口令");
  if (config.editing_enabled && tokens.value().edit.empty()) return refuse("口令文件里没有 edit 口令");
  if (config.editing_enabled && config.lease <= std::chrono::seconds(120)) {
    std::cerr << "lanxi-server: 提醒：锁的租期 " << config.lease.count()
              << " 秒不长于编辑页 120 秒的续租间隔，正在编辑的人会丢锁\n";
  }

  const SystemClock clock;
  std::unique_ptr<BackupService> backup;
  std::unique_ptr<EditService> edit;
  try {
    if (config.backup_enabled) {
      backup = std::make_unique<BackupService>(
          BackupSettings{config.backup_base_path, config.data_dir / "backup", config.backup_limits},
          tokens.value().backup, clock);
      for (const auto& note : backup->prepare()) std::cout << "lanxi-server " << note << '\n';
    }
    if (config.editing_enabled) {
      edit = std::make_unique<EditService>(EditSettings{config.data_dir / "editing", config.static_dir, config.lease},
                                           tokens.value().edit, clock);
      edit->prepare();
      std::cout << "lanxi-server 编辑服务：" << tokens.value().edit.size() << " 个口令\n";
    }
  } catch (const std::exception& error) {
    return refuse(std::string("无法准备数据目录：") + error.what());
  }
  const Router router(CorsPolicy(config.allowed_origins), backup.get(), edit.get());
  const auto served = serve(config, router, [&](unsigned short port) {
    std::cout << "lanxi-server 正在监听 " << (config.tls ? "https" : "http") << "://" << config.address << ":" << port
              << std::endl;
  });
  if (!served) return refuse(served.message());
  std::cout << "lanxi-server 已停止" << std::endl;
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
  if (args.size() != 2 || args[0] != "--config") return wrong_usage(args);
  std::signal(SIGPIPE, SIG_IGN);
#ifdef __GLIBC__
  // Request bodies and their parsers come from mmap and go back to the system when
  // freed. Left to itself, glibc raises this threshold after the first large free and
  // keeps later bodies in its per-thread pools for the rest of the process's life.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  const auto config = load_config(argv[2]);
  if (!config) return refuse(config.message());
  return run(config.value());
}
