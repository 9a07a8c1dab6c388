#include "json/json_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "test_files.h"

namespace lanxi::json {
namespace {

namespace fs = std::filesystem;

// Our decisions for the cases that RFC 8259 leaves open: any number the grammar
// allows is JSON, however large; escaped lone surrogates follow the escape grammar
// and pass; deep nesting passes. Bytes that are not UTF-8, UTF-16 texts and a
// byte-order mark are refused (RFC 8259 §8.1: JSON text is UTF-8 without a BOM).
const std::set<std::string> accepted_open_cases = {
    "i_number_double_huge_neg_exp.json",
    "i_number_huge_exp.json",
    "i_number_neg_int_huge_exp.json",
    "i_number_pos_double_huge_exp.json",
    "i_number_real_neg_overflow.json",
    "i_number_real_pos_overflow.json",
    "i_number_real_underflow.json",
    "i_number_too_big_neg_int.json",
    "i_number_too_big_pos_int.json",
    "i_number_very_big_negative_int.json",
    "i_object_key_lone_2nd_surrogate.json",
    "i_string_1st_surrogate_but_2nd_missing.json",
    "i_string_1st_valid_surrogate_2nd_invalid.json",
    "i_string_incomplete_surrogate_and_escape_valid.json",
    "i_string_incomplete_surrogate_pair.json",
    "i_string_incomplete_surrogates_escape_valid.json",
    "i_string_invalid_lonely_surrogate.json",
    "i_string_invalid_surrogate.json",
    "i_string_inverted_surrogates_U+1D11E.json",
    "i_string_lone_second_surrogate.json",
    "i_structure_500_nested_arrays.json",
};

TEST(JsonCheck, AgreesWithJsonTestSuite) {
  // The suite is shared with the other projects of the workplace and sits beside
  // the checkout; a clone on its own runs every other case.
  const fs::path suite = JSON_TEST_SUITE_DIR;
  if (!fs::is_directory(suite)) GTEST_SKIP() << "JSONTestSuite not found at " << suite;
  const std::regex fault_form("^第 [0-9]+ 行第 [0-9]+ 列：.+");
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(suite)) {
    const std::string name = entry.path().filename().string();
    const std::string text = testing::read_bytes(entry.path());
    const bool expected = name[0] == 'y' || (name[0] == 'i' && accepted_open_cases.count(name) != 0);
    EXPECT_EQ(is_valid_json(text), expected) << name;
    // The same text checked where it lies, its buffer holding the padding.
    std::string padded = text;
    padded.append(padding, '\0');
    padded.resize(text.size());
    EXPECT_EQ(is_valid_json(padded, padded.capacity() - padded.size()), expected) << name << " (in place)";
    const auto fault = json_fault(text);
    EXPECT_EQ(!fault.has_value(), expected) << name << ": " << fault.value_or("");
    if (fault) {
      EXPECT_TRUE(std::regex_search(*fault, fault_form)) << name << ": " << *fault;
    }
    ++checked;
  }
  EXPECT_GT(checked, 300);
}

struct FaultCase {
  const char* text;
  const char* fault;
};

TEST(JsonCheck, FaultNamesLineAndColumnInCharacters) {
  const FaultCase cases[] = {
      {"", "第 1 行第 1 列：文本为空，不是 JSON 值"},
      {"{", "第 1 行第 2 列：意外的文本结尾"},
      {"[1,]", "第 1 行第 4 列：意外的字符「]」"},
      {"{\n  \"键\": 1,\n  \"值\" 2\n}", "第 3 行第 7 列：键之后缺少冒号"},
      {"[\"鸟\", 01]", "第 1 行第 8 列：数字格式无效：不能有前导零"},
      {"[] []", "第 1 行第 4 列：JSON 值之后还有多余内容"},
      {"{'a': 1}", "第 1 行第 2 列：对象的键必须是带双引号的字符串"},
      {"[\"a\tb\"]", "第 1 行第 4 列：字符串中有未转义的控制字符"},
      {"[\"\\x\"]", "第 1 行第 4 列：无效的转义序列"},
      {"[\"\xc3\x28\"]", "第 1 行第 3 列：无效的 UTF-8 字节"},
      {"[tru]", "第 1 行第 2 列：意外的字符「t」"},
      {"【】", "第 1 行第 1 列：意外的字符「【」"},
  };
  for (const auto& [text, fault] : cases) EXPECT_EQ(json_fault(text).value_or("(valid)"), fault) << text;
}

TEST(JsonCheck, NestingDeeperThanSimdjsonAllowsIsStillJson) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_TRUE(is_valid_json(deep));
  EXPECT_FALSE(is_valid_json(deep + "]"));
}

// The checks of one thread reuse one parser and its document, grown with room to
// spare: a text that grows, shrinks or breaks after a larger one is still judged
// on its own bytes, never on what the buffers held before.
TEST(JsonCheck, ReusedBuffersJudgeEachTextAlone) {
  const auto records = [](size_t count) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i)
      text += (i ? "," : "") + std::string(R"({"id":"rec.)") + std::to_string(i) + R"("})";
    return text + "]";
  };
  const std::string large = records(40000);
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {records(10), true},
      {large, true},
      {records(40001), true},
      {large.substr(0, large.size() - 1), false},
      {records(40002) + "x", false},
      {records(3), true},
      {large, true},
  };
  for (const auto& [text, valid] : cases) {
    std::string padded = text;
    padded.reserve(text.size() + padding);
    EXPECT_EQ(is_valid_json(padded, padded.capacity() - padded.size()), valid) << text.size() << " bytes";
    EXPECT_EQ(is_valid_json(text), valid) << text.size() << " bytes, unpadded";
  }
}

}  // namespace
}  // namespace lanxi::json
