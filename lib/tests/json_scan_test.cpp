#include "json/json_scan.h"

#include <gtest/gtest.h>

#include <vector>

namespace lanxi::json {
namespace {

TEST(JsonScan, StringsDecodeAsJsonParseWouldWriteThemInUtf8) {
  const std::pair<const char*, const char*> cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u9e1f")", "A\xC3\xA9\xE9\xB8\x9F"},
      {R"("\ud83d\udc26")", "\xF0\x9F\x90\xA6"},          // a pair
      {R"("\ud800")", "\xEF\xBF\xBD"},                    // a lone high half
      {R"("\udfff!")", "\xEF\xBF\xBD!"},                  // a lone low half
      {R"("\udc00\ud800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // a reversed pair
      {R"("\ud800\u0041")",
       "\xEF\xBF\xBD"
       "A"},                                // a high half before no low one
      {R"("\ud800\n")", "\xEF\xBF\xBD\n"},  // a high half before another escape
      {"123", ""},
  };
  for (const auto& [raw, text] : cases) EXPECT_EQ(string_text(raw), text) << raw;
}

TEST(JsonScan, MembersAndElementsAreTheirRawTexts) {
  std::vector<std::string> seen;
  for_each_member(
      R"( { "a" : [1, "]}"] , "\u0062":{"c":{}},"a":null } )",
      [&](const std::string& key, std::string_view value) { seen.push_back(key + "=" + std::string(value)); });
  EXPECT_EQ(seen, (std::vector<std::string>{R"(a=[1, "]}"])", R"(b={"c":{}})", "a=null"}));
  seen.clear();
  for_each_element(R"([ -1.5e3 ,true,"\"",[[]],{} ])", [&](std::string_view value) { seen.emplace_back(value); });
  EXPECT_EQ(seen, (std::vector<std::string>{"-1.5e3", "true", R"("\"")", "[[]]", "{}"}));
  seen.clear();
  for_each_element("{}", [&](std::string_view value) { seen.emplace_back(value); });
  for_each_member("[]", [&](const std::string& key, std::string_view) { seen.push_back(key); });
  EXPECT_TRUE(seen.empty()) << "a container of the other kind has no items";
  EXPECT_EQ(compact(R"( { "a b" : [ 1 , "c\" d" ] } )"), R"({"a b":[1,"c\" d"]})");
}

}  // namespace
}  // namespace lanxi::json
