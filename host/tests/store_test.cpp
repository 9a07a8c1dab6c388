#include "store/store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "json/json_check.h"
#include "store/data_lock.h"
#include "test_files.h"

namespace lanxi::store {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr const char* identifier = "com.chengchuan.mingjian";

class StoreTest : public ::testing::Test {
 protected:
  explicit StoreTest(TempDir* dir = new TempDir()) : m_home(dir) {}

  AppDataLocation app() const {
    fs::path home = m_home->path();
    return {[home]() -> Result<fs::path> { return home; }, identifier};
  }
  fs::path dir() const { return m_home->path() / identifier; }
  fs::path file(const char* name) const { return dir() / name; }

  void save_ok(const std::string& json) {
    auto saved = save_store(app(), json);
    ASSERT_TRUE(saved.ok()) << saved.message();
  }

  /// After any fault the data file is a complete text that was valid JSON.
  void expect_data_file_intact(const std::string& expected) const {
    ASSERT_TRUE(fs::exists(file("store.json")));
    const std::string bytes = read_bytes(file("store.json"));
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(json::is_valid_json(bytes));
  }

  /// The kept copies' bytes, oldest first, as their names sort.
  std::vector<std::string> kept_damaged() const {
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(dir())) {
      if (entry.path().filename().string().rfind("store.json.damaged-", 0) == 0) names.push_back(entry.path());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> bytes;
    for (const auto& name : names) bytes.push_back(read_bytes(name));
    return bytes;
  }

  std::unique_ptr<TempDir> m_home;
};

TEST_F(StoreTest, FirstStartLoadsNothingAndFirstSaveMakesNoBackup) {
  EXPECT_FALSE(load_store(app()).value().has_value());
  EXPECT_FALSE(load_store_backup(app()).value().has_value());
  EXPECT_TRUE(fs::is_directory(dir())) << "the data directory exists after the first command";

  save_ok(R"({"format":"lanxi-store","version":1})");
  EXPECT_EQ(*load_store(app()).value(), R"({"format":"lanxi-store","version":1})");
  EXPECT_FALSE(fs::exists(file("store.json.bak")));
  EXPECT_FALSE(fs::exists(file("store.json.tmp")));
}

TEST_F(StoreTest, EachSaveKeepsThePreviousTextAsBackup) {
  save_ok("[1]");
  save_ok("[2]");
  EXPECT_EQ(*load_store_backup(app()).value(), "[1]");
  save_ok("[3]");
  EXPECT_EQ(*load_store_backup(app()).value(), "[2]");
  EXPECT_EQ(*load_store(app()).value(), "[3]");
}

TEST_F(StoreTest, BackupIsASeparateFileNotALinkToTheDataFile) {
  save_ok("[1]");
  save_ok("[2]");
  save_ok("[3]");
  EXPECT_EQ(fs::hard_link_count(file("store.json")), 1u);
  EXPECT_EQ(read_bytes(file("store.json.bak")), "[2]");
  EXPECT_FALSE(fs::exists(file("store.json.bak.tmp")));
}

TEST_F(StoreTest, SavedBytesAreExactlyTheArgument) {
  const std::string text = "  {\n\t\"内容\": \"鸟从东方飞来 🐦\",\r\n \"shu\": 7 } \n";
  save_ok(text);
  EXPECT_EQ(read_bytes(file("store.json")), text);
}

TEST_F(StoreTest, AnyJsonValueIsAccepted) {
  for (const char* text : {"[]", "42", "\"文本\"", "null", " true "}) save_ok(text);
}

TEST_F(StoreTest, InvalidJsonIsRefusedWithLineAndColumnAndTouchesNothing) {
  save_ok("[1]");
  save_ok("[2]");
  auto saved = save_store(app(), "{");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message(), "拒绝保存非法 JSON：第 1 行第 2 列：意外的文本结尾");
  expect_data_file_intact("[2]");
  EXPECT_EQ(read_bytes(file("store.json.bak")), "[1]");
  EXPECT_FALSE(fs::exists(file("store.json.tmp")));
}

TEST_F(StoreTest, SavesLeaveOnlyTheDataFileAndItsBackup) {
  for (const char* text : {"[1]", "[2]", "[3]"}) save_ok(text);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file("store.json").parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"store.json", "store.json.bak"}));
  EXPECT_EQ(read_bytes(file("store.json.bak")), "[2]");
}

TEST_F(StoreTest, DamagedDataFileIsReplacedButNeverBackedUp) {
  save_ok("[1]");
  save_ok("[2]");
  write_bytes(file("store.json"), "不是 JSON");
  save_ok("[3]");
  EXPECT_EQ(read_bytes(file("store.json")), "[3]");
  EXPECT_EQ(read_bytes(file("store.json.bak")), "[1]") << "the last good backup survives";
  save_ok("[4]");
  EXPECT_EQ(read_bytes(file("store.json.bak")), "[3]");
}

TEST_F(StoreTest, DamagedDataFileIsKeptAsideOnceBeforeItIsReplaced) {
  save_ok("[1]");
  write_bytes(file("store.json"), "{\"records\": [半截");
  save_ok("[2]");
  EXPECT_EQ(kept_damaged(), (std::vector<std::string>{"{\"records\": [半截"}));
  // The same damage again (say, an editor restored it) is not kept twice; other damage is.
  write_bytes(file("store.json"), "{\"records\": [半截");
  save_ok("[3]");
  write_bytes(file("store.json"), "\xff\xfe not UTF-8");
  save_ok("[4]");
  EXPECT_EQ(kept_damaged(), (std::vector<std::string>{"{\"records\": [半截", "\xff\xfe not UTF-8"}));
  EXPECT_EQ(read_bytes(file("store.json")), "[4]");
  EXPECT_FALSE(fs::exists(file("store.json.bak"))) << "no damaged text becomes the backup";
}

TEST_F(StoreTest, OnlyTheNewestDamagedCopiesAreKept) {
  for (int n = 1; n <= 7; ++n) {
    fs::create_directories(dir());
    write_bytes(file("store.json"), "damaged " + std::to_string(n));
    save_ok("[" + std::to_string(n) + "]");
  }
  EXPECT_EQ(kept_damaged(),
            (std::vector<std::string>{"damaged 3", "damaged 4", "damaged 5", "damaged 6", "damaged 7"}));
}

TEST_F(StoreTest, EmptyOrMissingDataFileIsNotKeptAside) {
  fs::create_directories(dir());
  write_bytes(file("store.json"), "");
  save_ok("[1]");
  EXPECT_TRUE(kept_damaged().empty());
  EXPECT_FALSE(fs::exists(file("store.json.bak")));
}

TEST_F(StoreTest, DataFileWithAByteOrderMarkIsValidAndBackedUp) {
  fs::create_directories(dir());
  write_bytes(file("store.json"), "\xEF\xBB\xBF{\"records\":[]}");
  save_ok("[1]");
  EXPECT_EQ(read_bytes(file("store.json.bak")), "\xEF\xBB\xBF{\"records\":[]}");
  EXPECT_TRUE(kept_damaged().empty());
}

TEST_F(StoreTest, LeftoverTemporaryFileIsHarmlessAndOverwritten) {
  save_ok("[1]");
  write_bytes(file("store.json.tmp"), "[1, 2, 3, 4, 5, 6, 7, 8 half-writ");
  EXPECT_EQ(*load_store(app()).value(), "[1]");
  save_ok("[2]");
  EXPECT_EQ(read_bytes(file("store.json")), "[2]");
  EXPECT_FALSE(fs::exists(file("store.json.tmp")));
}

TEST_F(StoreTest, InvalidUtf8DataFileFailsToLoadAndIsNotBackedUp) {
  fs::create_directories(dir());
  write_bytes(file("store.json"), "[\"\xff\xfe\"]");
  auto loaded = load_store(app());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.message(), "读取 " + file("store.json").string() + " 失败：内容不是有效的 UTF-8 文本");
  save_ok("[1]");
  EXPECT_FALSE(fs::exists(file("store.json.bak")));
}

TEST_F(StoreTest, DirectoryInPlaceOfTheDataFile) {
  fs::create_directories(file("store.json"));
  auto loaded = load_store(app());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.message().rfind("读取 " + file("store.json").string() + " 失败：", 0), 0u) << loaded.message();

  auto saved = save_store(app(), "[1]");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind("替换数据文件失败：", 0), 0u) << saved.message();
  EXPECT_EQ(read_bytes(file("store.json.tmp")), "[1]") << "the temporary file is complete";
}

TEST_F(StoreTest, DirectoryInPlaceOfTheTemporaryFile) {
  save_ok("[1]");
  fs::create_directories(file("store.json.tmp") / "inside");
  auto saved = save_store(app(), "[2]");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind("创建临时数据文件失败：", 0), 0u) << saved.message();
  expect_data_file_intact("[1]");
}

TEST_F(StoreTest, BackupThatCannotBeReplacedStopsTheSave) {
  save_ok("[1]");
  fs::create_directories(file("store.json.bak") / "inside");
  auto saved = save_store(app(), "[2]");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind("备份旧数据失败：", 0), 0u) << saved.message();
  expect_data_file_intact("[1]");
  EXPECT_FALSE(fs::exists(file("store.json.bak.tmp")));
}

TEST_F(StoreTest, DataDirectoryThatCannotBeCreated) {
  write_bytes(m_home->path() / identifier, "a file where the directory belongs");
  auto loaded = load_store(app());
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.message().rfind("创建应用数据目录失败：", 0), 0u) << loaded.message();
  auto saved = save_store(app(), "[1]");
  EXPECT_EQ(saved.message().rfind("创建应用数据目录失败：", 0), 0u) << saved.message();
}

TEST_F(StoreTest, PlatformWithoutADataDirectory) {
  AppDataLocation nowhere{[]() -> Result<fs::path> { return fail("未设置 HOME"); }, identifier};
  EXPECT_EQ(load_store(nowhere).message(), "找不到应用数据目录：未设置 HOME");
  EXPECT_EQ(save_store(nowhere, "[]").message(), "找不到应用数据目录：未设置 HOME");
  EXPECT_EQ(save_store(nowhere, "{").message(), "拒绝保存非法 JSON：第 1 行第 2 列：意外的文本结尾")
      << "the text is judged first";
}

TEST_F(StoreTest, FileSizeLimitFailsTheWriteAndKeepsTheDataFile) {
  save_ok("[1]");
  // A real short write: the kernel refuses to grow a file past RLIMIT_FSIZE.
  struct rlimit old_limit {};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  auto saved = save_store(app(), "[\"" + std::string(10000, 'x') + "\"]");
  setrlimit(RLIMIT_FSIZE, &old_limit);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.message().rfind("写入临时数据文件失败：", 0), 0u) << saved.message();
  expect_data_file_intact("[1]");
  EXPECT_FALSE(fs::exists(file("store.json.bak"))) << "a save that fails before its rename leaves the backup alone";
}

TEST_F(StoreTest, DataDirectoryIsLockedForOneHolderAtATime) {
  {
    auto first = DataDirLock::take(app());
    ASSERT_TRUE(first.held());
    auto second = DataDirLock::take(app());  // a separate open file, as another process would have
    EXPECT_TRUE(second.busy());
    EXPECT_FALSE(second.held());
  }
  auto after = DataDirLock::take(app());
  EXPECT_TRUE(after.held()) << "the lock ends with its holder";
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir()), fs::directory_iterator()), std::vector<fs::path>{})
      << "no lock file among the data";
}

/// This process's resident memory (Linux), in bytes.
size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

/// A valid document of about `bytes` bytes: many small records, as a notebook has.
std::string large_document(size_t bytes) {
  std::string text = "[";
  const std::string record = R"({"id":"rec.0000","content":"鸟从东方飞来，落在第 3 位","shu":7,"tag_ids":["tag.1"]},)";
  text.reserve(bytes + record.size());
  while (text.size() < bytes) text += record;
  text.back() = ']';
  return text;
}

TEST_F(StoreTest, MemoryOfALargeSaveIsGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#endif
  save_ok("[1]");
  save_ok("[2]");
  const size_t before = resident_bytes();
  {
    const std::string document = large_document(64u << 20);
    save_ok(document);
    save_ok(document);  // the second also reads and judges the first as the current file
  }
  const size_t after = resident_bytes();
  EXPECT_LT(after, before + (20u << 20)) << "resident before " << (before >> 20) << " MB, after " << (after >> 20)
                                         << " MB";
}

/// Faults that only a system-call injection can cause. CTest runs these under
/// strace with LANXI_FAULT naming the injected fault; run alone, they are skipped.
class InjectedFault : public StoreTest {
 protected:
  InjectedFault() : StoreTest(new TempDir(fault_dir())) {}
  static fs::path fault_dir() {
    const char* dir = std::getenv("LANXI_FAULT_DIR");
    return dir ? fs::path(dir) : fs::temp_directory_path() / "lanxi-fault-unused";
  }
  static std::string fault() {
    const char* name = std::getenv("LANXI_FAULT");
    return name ? name : "";
  }
  /// The previous version, written without the store so no injected call hits it.
  void seed(const std::string& current, const std::string& backup) {
    fs::create_directories(dir());
    write_bytes(file("store.json"), current);
    write_bytes(file("store.json.bak"), backup);
  }
};

TEST_F(InjectedFault, SaveUnderTheInjectedFault) {
  if (fault().empty()) GTEST_SKIP() << "runs under strace through CTest";
  seed("[1]", "[0]");
  auto saved = save_store(app(), "[2]");
  if (fault() == "link") {
    // Without hard links the backup falls back to a synced copy.
    ASSERT_TRUE(saved.ok()) << saved.message();
    EXPECT_EQ(read_bytes(file("store.json")), "[2]");
    EXPECT_EQ(read_bytes(file("store.json.bak")), "[1]");
    // The next save knows the file it left and does not read it to judge it; the copy reads it then.
    ASSERT_TRUE(save_store(app(), "[3]").ok());
    EXPECT_EQ(read_bytes(file("store.json.bak")), "[2]");
    return;
  }
  ASSERT_FALSE(saved.ok());
  const std::string expected = fault() == "write"     ? "写入临时数据文件失败：No space left on device"
                               : fault() == "fsync"   ? "同步临时数据文件失败：Input/output error"
                               : fault() == "rename"  ? "替换数据文件失败：Input/output error"
                               : fault() == "dirsync" ? "同步数据目录失败：Input/output error"
                                                      : "unknown fault " + fault();
  EXPECT_EQ(saved.message(), expected);
  if (fault() == "dirsync") {
    EXPECT_EQ(read_bytes(file("store.json")), "[2]") << "renamed, but not yet known to be durable";
  } else {
    expect_data_file_intact("[1]");
  }
}

}  // namespace
}  // namespace lanxi::store
