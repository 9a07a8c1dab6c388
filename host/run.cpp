#include "run.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "command_line.h"
#include "commands/host_commands.h"
#include "framework/application.h"
#include "host_config.h"
#include "store/data_lock.h"

namespace lanxi {
namespace {

framework::Identity identity() {
  return {"澄川札记", "com.chengchuan.mingjian", config::version, "澄川札记 · 术数记录与查证", "chengchuan-mingjian"};
}

framework::WindowConfig main_window() { return {"main", "澄川札记", "index.html", 1280, 840, 960, 640}; }

/// A second start brings the running window back; failures are of no consequence.
void bring_back_main_window(framework::Windows& windows) {
  framework::Window* window = windows.find("main");
  if (!window) return;
  window->unminimize();
  window->focus();
}

}  // namespace

int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
  const CommandLine command_line = read_command_line(args);
  switch (command_line.action) {
    case CommandLine::Action::help:
      std::cout << usage_text(config::version);
      return 0;
    case CommandLine::Action::version:
      std::cout << version_text(config::version) << '\n';
      return 0;
    case CommandLine::Action::refuse:
      std::cerr << command_line.message << '\n';
      return refused_status;
    case CommandLine::Action::start:
      break;
  }

  static commands::ChosenPaths chosen_paths;
  const auto app_identity = identity();
  const store::AppDataLocation data_location{framework::application_data_home, app_identity.identifier};

  commands::CommandTable table;
  commands::add_host_commands(table, data_location, chosen_paths);

  // Without a shared session bus the single-instance guard cannot see another copy;
  // the data directory's lock, held for the process's life, still keeps it out.
  static std::optional<store::DataDirLock> data_lock;
  const auto claim_data = [data_location]() -> std::optional<std::string> {
    data_lock = store::DataDirLock::take(data_location);
    if (!data_lock->busy()) return std::nullopt;
    return "澄川札记已经在运行，正在使用这份数据。请回到已打开的窗口。";
  };

  framework::ApplicationBuilder builder;
  builder.single_instance(bring_back_main_window)
      .exclusive_data(claim_data)
      .dialogs(chosen_paths)
      .open_files()
      .http_client()
      .commands(std::move(table));

  auto app = builder.build(
      {app_identity, main_window(), embed::interface_files(), config::backup_base_url, config::dev_server_url});
  if (!app) {
    std::cerr << "澄川札记无法启动：" << app.message() << '\n';
    return 1;
  }
  app.value()->create_window(main_window());
  return app.value()->run(command_line.file);
}

}  // namespace lanxi
