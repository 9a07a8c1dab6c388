#include "config.h"

#include <simdjson.h>

#include <initializer_list>

#include "fileio/atomic_file.h"
#include "json/json_check.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;
using simdjson::dom::element;
using simdjson::dom::object;

/// A misspelt key must not silently leave a setting at its default (say, plain HTTP on).
std::optional<std::string> unknown_key(object section, std::initializer_list<std::string_view> known,
                                       std::string_view where) {
  for (const auto field : section) {
    bool found = false;
    for (const auto key : known) found = found || field.key == key;
    if (!found) return "配置里有不认识的项：" + std::string(where) + std::string(field.key);
  }
  return std::nullopt;
}

class Reader {
 public:
  explicit Reader(fs::path base) : m_base(std::move(base)) {}

  std::optional<std::string> fault;

  std::optional<object> section(object parent, std::string_view key) {
    element value;
    if (parent[key].get(value) != simdjson::SUCCESS) return std::nullopt;
    object section;
    if (value.get_object().get(section) != simdjson::SUCCESS) note(key, "应该是一个对象");
    return fault ? std::nullopt : std::optional<object>(section);
  }

  void text(object parent, std::string_view key, std::string& out) {
    element value;
    if (parent[key].get(value) != simdjson::SUCCESS) return;
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS || text.empty()) return note(key, "应该是非空文字");
    out = std::string(text);
  }

  void path(object parent, std::string_view key, fs::path& out) {
    std::string text;
    this->text(parent, key, text);
    if (!text.empty()) out = fs::path(text).is_absolute() ? fs::path(text) : m_base / text;
  }

  void flag(object parent, std::string_view key, bool& out) {
    element value;
    if (parent[key].get(value) != simdjson::SUCCESS) return;
    if (value.get_bool().get(out) != simdjson::SUCCESS) note(key, "应该是 true 或 false");
  }

  template <class Number>
  void number(object parent, std::string_view key, Number& out, std::uint64_t low, std::uint64_t high) {
    element value;
    if (parent[key].get(value) != simdjson::SUCCESS) return;
    std::uint64_t got = 0;
    if (value.get_uint64().get(got) != simdjson::SUCCESS || got < low || got > high) {
      return note(key, "应该是 " + std::to_string(low) + "–" + std::to_string(high) + " 之间的整数");
    }
    out = static_cast<Number>(got);
  }

  void seconds(object parent, std::string_view key, std::chrono::seconds& out, std::uint64_t low, std::uint64_t high) {
    std::uint64_t count = static_cast<std::uint64_t>(out.count());
    number(parent, key, count, low, high);
    out = std::chrono::seconds(count);
  }

  void note(std::string_view key, const std::string& what) {
    if (!fault) fault = "配置项 " + std::string(key) + " " + what;
  }

 private:
  fs::path m_base;
};

}  // namespace

Result<Config> parse_config(std::string_view text, const fs::path& base) {
  if (!json::is_valid_json(text)) return fail("配置文件不是有效的 JSON：" + json::json_fault(text).value_or(""));
  simdjson::dom::parser parser;
  element root_value;
  object root;
  if (parser.parse(simdjson::padded_string(text)).get(root_value) != simdjson::SUCCESS ||
      root_value.get_object().get(root) != simdjson::SUCCESS) {
    return fail("配置文件应该是一个 JSON 对象");
  }
  if (auto key = unknown_key(root,
                             {"listen", "tls", "plain_http", "data_dir", "storage", "token_file", "allowed_origins",
                              "backup", "editing", "limits"},
                             "")) {
    return fail(*key);
  }
  Config config;
  Reader read(base);
  if (auto listen = read.section(root, "listen")) {
    if (auto key = unknown_key(*listen, {"address", "port"}, "listen.")) return fail(*key);
    read.text(*listen, "address", config.address);
    read.number(*listen, "port", config.port, 0, 65535);
  }
  bool plain_http = false;
  read.flag(root, "plain_http", plain_http);
  if (auto tls = read.section(root, "tls")) {
    if (auto key = unknown_key(*tls, {"certificate", "key"}, "tls.")) return fail(*key);
    TlsFiles files;
    read.path(*tls, "certificate", files.certificate);
    read.path(*tls, "key", files.key);
    if (!read.fault && (files.certificate.empty() || files.key.empty())) read.note("tls", "需要 certificate 和 key");
    config.tls = files;
  }
  read.path(root, "data_dir", config.data_dir);
  if (auto storage = read.section(root, "storage")) {
    if (auto key = unknown_key(*storage, {"kind", "connection", "connection_file"}, "storage.")) return fail(*key);
    std::string kind = "folder";
    read.text(*storage, "kind", kind);
    if (kind != "folder" && kind != "postgresql") read.note("storage.kind", "应该是 folder 或 postgresql");
    config.storage.kind = kind == "postgresql" ? StorageSettings::Kind::postgresql : StorageSettings::Kind::folder;
    read.text(*storage, "connection", config.storage.connection);
    read.path(*storage, "connection_file", config.storage.connection_file);
  }
  read.path(root, "token_file", config.token_file);
  element origins;
  if (root["allowed_origins"].get(origins) == simdjson::SUCCESS) {
    simdjson::dom::array list;
    if (origins.get_array().get(list) != simdjson::SUCCESS) read.note("allowed_origins", "应该是文字数组");
    for (const auto origin : list) {
      std::string_view value;
      if (origin.get_string().get(value) != simdjson::SUCCESS) read.note("allowed_origins", "应该是文字数组");
      config.allowed_origins.emplace_back(value);
    }
  }
  if (auto backup = read.section(root, "backup")) {
    if (auto key = unknown_key(*backup, {"enabled", "base_path", "max_versions", "max_space_bytes"}, "backup.")) {
      return fail(*key);
    }
    read.flag(*backup, "enabled", config.backup_enabled);
    read.text(*backup, "base_path", config.backup_base_path);
    read.number(*backup, "max_versions", config.backup_limits.versions, 1, 1000);
    read.number(*backup, "max_space_bytes", config.backup_limits.space_bytes, 1ull << 20, 1ull << 50);
  }
  if (auto editing = read.section(root, "editing")) {
    if (auto key = unknown_key(*editing, {"enabled", "static_dir", "lease_seconds"}, "editing.")) return fail(*key);
    read.flag(*editing, "enabled", config.editing_enabled);
    read.path(*editing, "static_dir", config.static_dir);
    read.seconds(*editing, "lease_seconds", config.lease, 1, 86400);
  }
  if (auto limits = read.section(root, "limits")) {
    if (auto key = unknown_key(
            *limits,
            {"body_bytes", "body_memory_bytes", "header_bytes", "connections", "connections_per_address", "workers",
             "lease_workers", "header_seconds", "body_seconds", "idle_seconds", "stop_grace_seconds"},
            "limits.")) {
      return fail(*key);
    }
    Limits& l = config.limits;
    read.number(*limits, "body_bytes", l.body_bytes, 1024, 1ull << 30);
    read.number(*limits, "body_memory_bytes", l.body_memory_bytes, 1024, 1ull << 40);
    read.number(*limits, "header_bytes", l.header_bytes, 1024, 1u << 20);
    read.number(*limits, "connections", l.connections, 1, 100000);
    read.number(*limits, "connections_per_address", l.connections_per_address, 1, 100000);
    read.number(*limits, "workers", l.workers, 1, 1024);
    read.number(*limits, "lease_workers", l.lease_workers, 1, 1024);
    read.seconds(*limits, "header_seconds", l.header_timeout, 1, 3600);
    read.seconds(*limits, "body_seconds", l.body_timeout, 1, 3600);
    read.seconds(*limits, "idle_seconds", l.idle_timeout, 1, 3600);
    read.seconds(*limits, "stop_grace_seconds", l.stop_grace, 1, 3600);
  }
  if (read.fault) return fail(*read.fault);
  if (config.limits.body_memory_bytes < config.limits.body_bytes) {
    return fail("limits.body_memory_bytes 不能小于 limits.body_bytes：最大的请求内容也要放得下");
  }
  if (!config.tls && !plain_http)
    return fail("配置缺少 tls（certificate 与 key）；只在本机测试时才可写 \"plain_http\": true");
  if (config.tls && plain_http) return fail("配置同时写了 tls 和 plain_http，只能选一种");
  const bool folder = config.storage.kind == StorageSettings::Kind::folder;
  if (folder && config.data_dir.empty()) return fail("配置缺少 data_dir");
  if (folder && (!config.storage.connection.empty() || !config.storage.connection_file.empty())) {
    return fail("storage.connection 和 storage.connection_file 只用于 \"kind\": \"postgresql\"");
  }
  if (!config.storage.connection.empty() && !config.storage.connection_file.empty()) {
    return fail("storage.connection 和 storage.connection_file 只能写一个");
  }
  if (config.token_file.empty()) return fail("配置缺少 token_file");
  if (!config.backup_enabled && !config.editing_enabled) return fail("备份服务和编辑服务至少要开一个");
  if (config.backup_base_path.front() != '/' || config.backup_base_path == "/" ||
      config.backup_base_path.starts_with("/api")) {
    return fail("backup.base_path 应以 / 开头，且不能是 / 或 /api");
  }
  return config;
}

Result<std::string> connection_text(const StorageSettings& storage) {
  if (storage.connection_file.empty()) return storage.connection;
  const auto read = fileio::read_file(storage.connection_file);
  if (read.missing) return fail("找不到数据库连接文件：" + storage.connection_file.string());
  if (!read.error.empty()) return fail("读不了数据库连接文件：" + read.error);
  std::string text = read.bytes;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

Result<Config> load_config(const fs::path& path) {
  const auto read = fileio::read_file(path);
  if (read.missing) return fail("找不到配置文件：" + path.string());
  if (!read.error.empty()) return fail("读不了配置文件：" + read.error);
  return parse_config(read.bytes, fs::absolute(path).parent_path());
}

}  // namespace lanxi::server
