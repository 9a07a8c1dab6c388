#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace lanxi {
namespace {

using Action = CommandLine::Action;

CommandLine read(std::vector<std::string_view> args) { return read_command_line(args); }

TEST(CommandLine, ReadsWhatEachLineAsksFor) {
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::optional<std::string> file;
  };
  const std::vector<Case> cases{
      {{}, Action::start, std::nullopt},
      {{"notebook.json"}, Action::start, "notebook.json"},
      {{"--help"}, Action::help, std::nullopt},
      {{"--version"}, Action::version, std::nullopt},
      {{"--version", "--help"}, Action::help, std::nullopt},
      {{"notebook.json", "--version"}, Action::version, std::nullopt},
      // After "--" a name that looks like an option is a file.
      {{"--", "--help"}, Action::start, "--help"},
      {{"--", "-x.json"}, Action::start, "-x.json"},
  };
  for (const auto& [args, action, file] : cases) {
    const CommandLine line = read(args);
    EXPECT_EQ(line.action, action) << (args.empty() ? "(nothing)" : args.front());
    EXPECT_EQ(line.file, file) << (args.empty() ? "(nothing)" : args.front());
  }
}

TEST(CommandLine, RefusesAnyUnknownOptionByItsSpelling) {
  for (std::string_view option : {"--bogus", "-h", "-", "--help=yes", "--Version"}) {
    const CommandLine line = read({"--help", option, "notebook.json"});
    EXPECT_EQ(line.action, Action::refuse) << option;
    EXPECT_EQ(line.message, "chengchuan-mingjian：不认识的选项 “" + std::string(option) + "”。用 --help 查看用法。");
  }
}

TEST(CommandLine, RefusesASecondFile) {
  const CommandLine line = read({"a.json", "b.json"});
  EXPECT_EQ(line.action, Action::refuse);
  EXPECT_NE(line.message.find("一次只能打开一个文件"), std::string::npos);
}

TEST(CommandLine, UsageNamesTheVersionItIsGiven) {
  EXPECT_EQ(version_text("2.0.1"), "澄川札记 v2.0.1");
  const std::string usage = usage_text("2.0.1");
  EXPECT_EQ(usage.substr(0, usage.find('\n')), "用法：chengchuan-mingjian [选项] [文件.json]");
  EXPECT_NE(usage.find("\n澄川札记 v2.0.1 —— 以术（数）为索引的记录与查证\n"), std::string::npos);
}

}  // namespace
}  // namespace lanxi
