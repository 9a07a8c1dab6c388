#include <gtest/gtest.h>

#include "commands/host_commands.h"
#include "test_files.h"

namespace lanxi::commands {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

ArgValue text(std::string value) { return {ValueKind::text, std::move(value)}; }
ArgValue number(double value) { return {ValueKind::number, "", value}; }

/// Runs a command as the bridge does: refusal check first, then the command.
Result<Answer> call(const CommandTable& table, const std::string& name, const Arguments& args) {
  if (auto refusal = table.refusal(name, args)) return fail(*refusal);
  std::optional<Result<Answer>> answer;
  table.find(name)->run(args, [&](Result<Answer> result) { answer.emplace(std::move(result)); });
  return answer.value();
}

class HostCommands : public ::testing::Test {
 protected:
  HostCommands() {
    fs::path home = m_home.path();
    add_host_commands(m_table, {[home]() -> Result<fs::path> { return home; }, "com.chengchuan.mingjian"}, m_chosen);
  }
  TempDir m_home;
  TempDir m_files;
  ChosenPaths m_chosen;
  CommandTable m_table;
};

TEST_F(HostCommands, TableHoldsExactlyTheFiveCommands) {
  EXPECT_EQ(m_table.names(), (std::vector<std::string>{"load_store", "load_store_backup", "read_text_file",
                                                       "save_store", "write_text_file"}));
}

struct RefusalCase {
  const char* command;
  Arguments args;
  const char* refusal;
};

TEST_F(HostCommands, CallsAreCheckedBeforeAnyCommandRuns) {
  const RefusalCase cases[] = {
      {"drop_everything", {}, "未知的命令：drop_everything"},
      {"Load_Store", {}, "未知的命令：Load_Store"},
      {"save_store", {}, "命令 save_store 缺少参数：json"},
      {"save_store", {{"json", number(42)}}, "命令 save_store 的参数 json 应为文本，收到的是数字"},
      {"save_store",
       {{"json", ArgValue{ValueKind::null, "", 0, false}}},
       "命令 save_store 的参数 json 应为文本，收到的是null"},
      {"write_text_file", {{"path", text("/tmp/x")}}, "命令 write_text_file 缺少参数：text"},
      {"read_text_file",
       {{"path", ArgValue{ValueKind::object, "{}", 0, false}}},
       "命令 read_text_file 的参数 path 应为文本，收到的是对象"},
  };
  for (const auto& [command, args, refusal] : cases) {
    EXPECT_EQ(m_table.refusal(command, args).value_or("(admitted)"), refusal) << command;
  }
  EXPECT_FALSE(fs::exists(m_home.path() / "com.chengchuan.mingjian")) << "no command code ran";
}

TEST_F(HostCommands, StoreCommandsAnswerTextOrNull) {
  EXPECT_EQ(call(m_table, "load_store", {}).value().kind, Answer::Kind::null);
  EXPECT_EQ(call(m_table, "save_store", {{"json", text("[1]")}}).value().kind, Answer::Kind::null);
  auto loaded = call(m_table, "load_store", {});
  EXPECT_EQ(loaded.value().kind, Answer::Kind::text);
  EXPECT_EQ(loaded.value().value, "[1]");
  EXPECT_EQ(call(m_table, "load_store_backup", {}).value().kind, Answer::Kind::null);
  EXPECT_EQ(call(m_table, "save_store", {{"json", text("{")}}).message(),
            "拒绝保存非法 JSON：第 1 行第 2 列：意外的文本结尾");
}

TEST_F(HostCommands, FileCommandsRefusePathsNoDialogReturned) {
  const fs::path path = m_files.path() / "导出.json";
  write_bytes(path, "{}");
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(path)}}).message(),
            "读取文件失败：该路径不是刚在文件对话框中选定的文件");
  EXPECT_EQ(call(m_table, "write_text_file", {{"path", text(path)}, {"text", text("x")}}).message(),
            "写入文件失败：该路径不是刚在文件对话框中选定的文件");
  EXPECT_EQ(read_bytes(path), "{}");
  m_chosen.admit(path);
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(path)}}).value().value, "{}");
  m_chosen.admit(m_files.path() / "a" / "b.json");
  EXPECT_FALSE(call(m_table, "read_text_file", {{"path", text(m_files.path() / "a" / ".." / "导出.json")}}).ok())
      << "a chosen path does not admit its neighbours";
}

TEST_F(HostCommands, WriteTextFileCreatesTheDirectoryChainAndTruncates) {
  const fs::path nested = m_files.path() / "新" / "目录" / "lanxi.json";
  m_chosen.admit(nested);
  ASSERT_TRUE(call(m_table, "write_text_file", {{"path", text(nested)}, {"text", text("第一版，较长")}}).ok());
  ASSERT_TRUE(call(m_table, "write_text_file", {{"path", text(nested)}, {"text", text("短")}}).ok());
  EXPECT_EQ(read_bytes(nested), "短");
  ASSERT_TRUE(call(m_table, "write_text_file", {{"path", text(nested)}, {"text", text("")}}).ok());
  EXPECT_TRUE(fs::exists(nested));
  EXPECT_EQ(fs::file_size(nested), 0u);
}

TEST_F(HostCommands, FileCommandFailuresCarryTheirMessages) {
  const fs::path bad_text = m_files.path() / "latin1.json";
  write_bytes(bad_text, "caf\xe9");
  const fs::path missing = m_files.path() / "missing.json";
  const fs::path blocked = m_files.path() / "file" / "inside.json";
  write_bytes(m_files.path() / "file", "a file where a directory belongs");
  const fs::path directory = m_files.path();
  for (const auto& path : {bad_text, missing, blocked, directory}) m_chosen.admit(path);

  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(bad_text)}}).message(),
            "读取文件失败：内容不是有效的 UTF-8 文本");
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(missing)}}).message(),
            "读取文件失败：No such file or directory");
  EXPECT_EQ(call(m_table, "write_text_file", {{"path", text(blocked)}, {"text", text("x")}})
                .message()
                .rfind("创建文件目录失败：", 0),
            0u);
  EXPECT_EQ(call(m_table, "write_text_file", {{"path", text(directory)}, {"text", text("x")}}).message(),
            "写入文件失败：Is a directory");
}

}  // namespace
}  // namespace lanxi::commands
