#include "command_line.h"

namespace lanxi {
namespace {

CommandLine refuse(std::string message) { return {CommandLine::Action::refuse, std::nullopt, std::move(message)}; }

std::string unknown_option(std::string_view option) {
  return "chengchuan-mingjian：不认识的选项 “" + std::string(option) + "”。用 --help 查看用法。";
}

}  // namespace

CommandLine read_command_line(std::span<const std::string_view> args) {
  bool help = false;
  bool version = false;
  bool options_ended = false;
  std::optional<std::string> file;
  for (const std::string_view arg : args) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && arg == "--help") {
      help = true;
    } else if (!options_ended && arg == "--version") {
      version = true;
    } else if (!options_ended && arg.starts_with("-")) {
      return refuse(unknown_option(arg));
    } else if (file) {
      return refuse("chengchuan-mingjian：一次只能打开一个文件。用 --help 查看用法。");
    } else {
      file = std::string(arg);
    }
  }
  if (help) return {CommandLine::Action::help, std::nullopt, ""};
  if (version) return {CommandLine::Action::version, std::nullopt, ""};
  return {CommandLine::Action::start, std::move(file), ""};
}

std::string version_text(std::string_view version) { return "澄川札记 v" + std::string(version); }

std::string usage_text(std::string_view version) {
  return "用法：chengchuan-mingjian [选项] [文件.json]\n" + version_text(version) +
         " —— 以术（数）为索引的记录与查证\n"
         "\n"
         "给出一个 .json 文件时，打开导入向导读入这个文件；程序已经开着时，交给已经开着的窗口。\n"
         "\n"
         "选项：\n"
         "  --help      显示这段说明，然后退出\n"
         "  --version   显示版本，然后退出\n";
}

}  // namespace lanxi
