#include "json/json_write.h"

namespace lanxi::json {

std::string write(const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); }

std::string write_with_raw_member(const Value& object, std::string_view key, std::string_view raw_json) {
  std::string text = write(object);
  text.pop_back();  // the object's closing brace
  if (!object.empty()) text += ',';
  text += write(Value(std::string(key)));
  text += ':';
  text.reserve(text.size() + raw_json.size() + 1);
  text += raw_json;
  text += '}';
  return text;
}

}  // namespace lanxi::json
