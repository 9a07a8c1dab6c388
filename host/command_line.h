#pragma once
// What the program's command line asks for. The desktop program takes one file to
// import, and two options that only answer and end: --help and --version.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lanxi {

struct CommandLine {
  enum class Action {
    start,    ///< open the window, with `file` handed to the import wizard when one is given
    help,     ///< print usage_text() and end with 0
    version,  ///< print version_text() and end with 0
    refuse,   ///< print `message` on standard error and end with 2
  };
  Action action = Action::start;
  std::optional<std::string> file;
  std::string message;
};

/// Reads the arguments after the program's name. Any option it does not know
/// refuses the whole line, whatever else stands on it; "--" ends the options.
/// @example read_command_line({"notebook.json"}).file == "notebook.json"
/// @example read_command_line({"--bogus"}).message == "chengchuan-mingjian：不认识的选项 “--bogus”。用 --help
/// 查看用法。"
CommandLine read_command_line(std::span<const std::string_view> args);

/// The exit status of a refused command line (as getopt-based programs use it).
inline constexpr int refused_status = 2;

/// "澄川札记 v1.1.0"
std::string version_text(std::string_view version);

/// The usage --help prints; the manual page is written from it.
std::string usage_text(std::string_view version);

}  // namespace lanxi
