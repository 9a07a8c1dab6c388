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
  void admit(DialogKind kind, const fs::path& path) { m_chosen.admit(kind, path.string(), path); }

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
  admit(DialogKind::open, path);
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(path)}}).value().value, "{}");
  EXPECT_EQ(call(m_table, "write_text_file", {{"path", text(path)}, {"text", text("x")}}).message(),
            "写入文件失败：该路径不是刚在文件对话框中选定的文件")
      << "an open dialog's answer is for reading only";
  EXPECT_EQ(read_bytes(path), "{}");
}

TEST_F(HostCommands, OnlyTheExactTextASaveDialogAnsweredIsWritten) {
  const fs::path chosen = m_files.path() / "export.json";
  admit(DialogKind::save, chosen);
  // A file nobody chose, one level above a folder that a link inside the chosen folder points to.
  TempDir elsewhere;
  fs::create_directories(elsewhere.path() / "inner");
  fs::create_symlink(elsewhere.path() / "inner", m_files.path() / "link");
  write_bytes(elsewhere.path() / "export.json", "not chosen");

  const std::string folder = m_files.path().string();
  const struct {
    std::string path;
    const char* refusal;
  } cases[] = {
      {folder + "/link/../export.json", "写入文件失败：路径中不能含有“..”"},
      {folder + "/newdir/../export.json", "写入文件失败：路径中不能含有“..”"},
      {folder + "/..", "写入文件失败：路径中不能含有“..”"},
      {folder + "/./export.json", "写入文件失败：该路径不是刚在文件对话框中选定的文件"},
      {folder + "//export.json", "写入文件失败：该路径不是刚在文件对话框中选定的文件"},
  };
  for (const auto& [path, refusal] : cases) {
    EXPECT_EQ(call(m_table, "write_text_file", {{"path", text(path)}, {"text", text("x")}}).message(), refusal) << path;
  }
  EXPECT_EQ(read_bytes(elsewhere.path() / "export.json"), "not chosen");
  EXPECT_FALSE(fs::exists(m_files.path() / "newdir"));

  ASSERT_TRUE(call(m_table, "write_text_file", {{"path", text(chosen)}, {"text", text("[1]")}}).ok());
  EXPECT_EQ(read_bytes(chosen), "[1]");
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(chosen)}}).message(),
            "读取文件失败：该路径不是刚在文件对话框中选定的文件")
      << "a save dialog's answer is for writing only";
}

TEST_F(HostCommands, AWriteGoesOnlyWhereTheSaveDialogPointed) {
  TempDir elsewhere;
  const fs::path target = elsewhere.path() / "target.json";
  const fs::path folder = m_files.path() / "exports";
  fs::create_directories(folder);
  const fs::path chosen = folder / "export.json";
  const auto write = [&](const fs::path& path) {
    return call(m_table, "write_text_file", {{"path", text(path)}, {"text", text("[1]")}});
  };
  constexpr const char* became_link = "写入文件失败：所选文件在选定之后被换成了符号链接，没有写入；请重新选择保存位置";
  constexpr const char* folder_changed =
      "写入文件失败：所选文件夹在选定之后被移走或换掉了，没有写入；请重新选择保存位置";

  // A link put at the chosen name after the dialog answered, to a file or to no file yet.
  for (bool target_exists : {true, false}) {
    fs::remove(target);
    if (target_exists) write_bytes(target, "someone else's");
    fs::remove(chosen);
    admit(DialogKind::save, chosen);
    fs::create_symlink(target, chosen);
    EXPECT_EQ(write(chosen).message(), became_link);
    EXPECT_EQ(fs::exists(target) ? read_bytes(target) : "(none)", target_exists ? "someone else's" : "(none)");
  }

  // The chosen folder moved away, and a link or another folder put in its place.
  fs::remove(chosen);
  admit(DialogKind::save, chosen);
  fs::rename(folder, m_files.path() / "moved");
  fs::create_directory_symlink(elsewhere.path(), folder);
  EXPECT_EQ(write(chosen).message(), folder_changed);
  fs::remove(folder);
  fs::create_directories(folder);
  EXPECT_EQ(write(chosen).message(), folder_changed);
  EXPECT_FALSE(fs::exists(elsewhere.path() / "export.json"));
  EXPECT_FALSE(fs::exists(chosen));

  // A link the user chose in the dialog is followed, as reading follows links.
  const fs::path chosen_link = folder / "linked.json";
  fs::create_symlink(target, chosen_link);
  admit(DialogKind::save, chosen_link);
  ASSERT_TRUE(write(chosen_link).ok());
  EXPECT_EQ(read_bytes(target), "[1]");
  admit(DialogKind::open, chosen_link);
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(chosen_link)}}).value().value, "[1]");
}

TEST_F(HostCommands, DialogAnswersHandThePageNamesItCanSendBack) {
  const fs::path latin1 = m_files.path() / "caf\xe9.json";  // a name in a legacy encoding
  write_bytes(latin1, "{}");
  const PickedFile legacy{latin1, (m_files.path() / "café.json").string(), "café.json"};
  const PickedFile plain{m_files.path() / "二.json", (m_files.path() / "二.json").string(), "二.json"};
  const PickedFile unconvertible{m_files.path() / "x\xff.json", std::nullopt, "x\uFFFD.json"};

  EXPECT_EQ(dialog_answer(m_chosen, DialogKind::open, false, {}).value().kind, Answer::Kind::null);
  auto single = dialog_answer(m_chosen, DialogKind::open, false, {legacy});
  EXPECT_EQ(single.value().kind, Answer::Kind::text);
  EXPECT_EQ(single.value().value, *legacy.page_text);
  auto list = dialog_answer(m_chosen, DialogKind::open, true, {legacy, plain});
  EXPECT_EQ(list.value().kind, Answer::Kind::json);
  EXPECT_EQ(list.value().value, "[\"" + *legacy.page_text + "\",\"" + *plain.page_text + "\"]");
  EXPECT_EQ(call(m_table, "read_text_file", {{"path", text(*legacy.page_text)}}).value().value, "{}")
      << "the page's text reaches the file's own bytes";

  for (bool multiple : {false, true}) {
    auto refused = dialog_answer(m_chosen, DialogKind::open, multiple, {plain, unconvertible});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "文件名「x\uFFFD.json」不是有效的 UTF-8 文字，请先给文件改名。");
  }
}

TEST_F(HostCommands, FileCommandFailuresCarryTheirMessages) {
  const fs::path bad_text = m_files.path() / "latin1.json";
  write_bytes(bad_text, "caf\xe9");
  const fs::path missing = m_files.path() / "missing.json";
  const fs::path blocked = m_files.path() / "file" / "inside.json";
  write_bytes(m_files.path() / "file", "a file where a directory belongs");
  const fs::path directory = m_files.path();
  for (const auto& path : {bad_text, missing}) admit(DialogKind::open, path);
  for (const auto& path : {blocked, directory}) admit(DialogKind::save, path);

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
