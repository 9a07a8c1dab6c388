#include "json/json_write.h"

#include <gtest/gtest.h>

#include <string>

#include "json/json_check.h"

namespace lanxi::json {
namespace {

TEST(JsonWrite, EscapesWhatJsonRequiresAndKeepsTheRest) {
  const std::string text = "引号\" 反斜杠\\ 换行\n 制表\t 控制\x01 🐦";
  const std::string written = write(Value{{"error", text}});
  EXPECT_EQ(written, "{\"error\":\"引号\\\" 反斜杠\\\\ 换行\\n 制表\\t 控制\\u0001 🐦\"}");
  EXPECT_TRUE(is_valid_json(written));
}

TEST(JsonWrite, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  const std::string written =
      write(Value::array({"a\xff"
                          "b",
                          "\xc3\x28"}));
  EXPECT_EQ(written,
            "[\"a\xef\xbf\xbd"
            "b\",\"\xef\xbf\xbd(\"]");
  EXPECT_TRUE(is_valid_json(written));
}

TEST(JsonWrite, MembersKeepTheOrderTheyWereAddedIn) {
  EXPECT_EQ(write(Value{{"status", 200}, {"statusText", "OK"}, {"url", "https://a/"}, {"headers", Value::array()}}),
            R"({"status":200,"statusText":"OK","url":"https://a/","headers":[]})");
}

struct RawMemberCase {
  const char* name;
  Value object;
  const char* raw;
  const char* written;
};

TEST(JsonWrite, RawMemberIsKeptByteForByte) {
  const RawMemberCase cases[] = {
      {"after other members", Value{{"etag", "e1"}, {"lock", nullptr}}, R"({"b": 1.50, "a":"\u00e9"})",
       R"({"etag":"e1","lock":null,"content":{"b": 1.50, "a":"\u00e9"}})"},
      {"alone", Value::object(), "[]", R"({"content":[]})"},
  };
  for (const auto& [name, object, raw, written] : cases) {
    EXPECT_EQ(write_with_raw_member(object, "content", raw), written) << name;
    EXPECT_TRUE(is_valid_json(written)) << name;
  }
}

}  // namespace
}  // namespace lanxi::json
