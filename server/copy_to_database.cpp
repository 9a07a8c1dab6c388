#include "copy_to_database.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "exchange_shape.h"
#include "fileio/atomic_file.h"
#include "folder_backup_store.h"
#include "folder_edit_store.h"
#include "postgres_store.h"
#include "text.h"

namespace lanxi::server {
namespace {

namespace fs = std::filesystem;
using pg::Param;
using pg::Rows;

/// What one side holds: for each place (a backup folder, the files, the recycle area),
/// its entries' names with their digests.
using Inventory = std::map<std::string, std::multiset<std::pair<std::string, std::string>>>;

std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string place_key(const BackupPlace& place) { return place.space + "/" + place.version + "/" + place.platform; }

/// A recycled copy's name: "{name}.{time with - for :}[-n].json". @example recycled("a.2026-01-01T00-00-00.000Z.json")
std::optional<std::pair<std::string, std::chrono::system_clock::time_point>> recycled(const std::string& file) {
  const auto dot = file.find('.');
  if (dot == std::string::npos || !file.ends_with(".json") || file.size() < dot + 1 + 24 + 5) return std::nullopt;
  const std::string name = file.substr(0, dot);
  std::string stamp = file.substr(dot + 1, 24);  // 2026-01-01T00-00-00.000Z
  if (!is_file_name(name) || stamp.back() != 'Z') return std::nullopt;
  std::tm parts{};
  int millis = 0;
  if (std::sscanf(stamp.c_str(), "%4d-%2d-%2dT%2d-%2d-%2d.%3dZ", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                  &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis) != 7) {
    return std::nullopt;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return std::pair{name, std::chrono::system_clock::from_time_t(::timegm(&parts)) + std::chrono::milliseconds(millis)};
}

std::chrono::system_clock::time_point modified(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

}  // namespace

Result<std::vector<std::string>> copy_folder_to_database(const fs::path& data_dir, pg::Pool& pool) {
  if (!fs::is_directory(data_dir)) return fail("找不到要复制的数据目录：" + data_dir.string());
  if (auto schema = prepare_schema(pool); !schema) return schema.failure();
  const fs::path backups = data_dir / "backup";
  if (!version_folders(backups).empty()) {
    return fail(
        "备份目录里还有旧布局（各口令共用）的版本文件夹：请先用文件夹存储启动一次 lanxi-server，把它们移入口令的空间");
  }
  PostgresBackupStore backup_store(pool);
  PostgresEditStore edit_store(pool, std::chrono::seconds(300));
  Inventory folder;
  size_t spaces = 0;
  std::vector<std::string> unreadable;
  const auto read = [&](const fs::path& file) -> std::optional<std::string> {
    auto bytes = fileio::read_file(file);
    if (bytes.missing || !bytes.error.empty()) {
      unreadable.push_back(file.string());
      return std::nullopt;
    }
    return std::move(bytes.bytes);
  };

  for (const auto& space : entries_of(backups / "spaces")) {
    if (!fs::is_directory(space) || space.filename().string().front() == '.') continue;
    ++spaces;
    for (const auto& version : version_folders(space)) {
      for (const char* platform : {"pc", "app"}) {
        const BackupPlace place{space.filename().string(), version.filename().string(), platform};
        for (const auto& file : entries_of(version / platform)) {
          const std::string name = file.filename().string();
          if (!is_upload_name(name)) continue;
          const auto body = read(file);
          if (!body) continue;
          if (!backup_store.insert_as_is(place, name, *body))
            return fail("复制备份 " + name + " 失败：" + pool.last_error());
          folder[place_key(place)].insert({name, etag_of(*body)});
        }
      }
    }
  }
  for (const auto& file : entries_of(data_dir / "editing" / "files")) {
    const std::string stem = file.stem().string();
    if (file.extension() != ".json" || !is_file_name(stem)) continue;
    const auto content = read(file);
    if (!content) continue;
    const auto shape = check_exchange_shape(*content);
    if (!edit_store.insert_file_as_is(stem, *content, shape ? shape.value().live_records : 0, modified(file))) {
      return fail("复制编辑文件 " + stem + " 失败：" + pool.last_error());
    }
    folder["files"].insert({stem, etag_of(*content)});
  }
  for (const auto& file : entries_of(data_dir / "editing" / "recycle")) {
    const auto named = recycled(file.filename().string());
    if (!named) continue;
    const auto content = read(file);
    if (!content) continue;
    // A copy run again must not recycle the same file twice.
    bool present = false;
    pool.transact([&](pg::Session& session) {
      present =
          session
              .exec(
                  "SELECT 1 FROM editing_recycle WHERE name = $1 AND deleted_at = $2::timestamptz AND "
                  "sha256(content) = decode($3, 'hex')",
                  {Param::text(named->first), Param::text(iso_utc(named->second)), Param::text(etag_of(*content))})
              .size() > 0;
    });
    if (!present && !edit_store.insert_recycled_as_is(named->first, named->second, *content)) {
      return fail("复制回收站文件 " + file.filename().string() + " 失败：" + pool.last_error());
    }
    folder["recycle"].insert({named->first, etag_of(*content)});
  }
  if (!unreadable.empty())
    return fail("有 " + std::to_string(unreadable.size()) + " 个文件读不了，例如 " + unreadable.front());

  // What the database holds now, read back.
  Inventory database;
  const auto fault = pool.transact([&](pg::Session& session) {
    database.clear();
    const Rows uploads =
        session.exec("SELECT space, version, platform, name, encode(sha256(body), 'hex') FROM backups");
    for (int row = 0; row < uploads.size(); ++row) {
      const BackupPlace place{std::string(uploads.text(row, 0)), std::string(uploads.text(row, 1)),
                              std::string(uploads.text(row, 2))};
      database[place_key(place)].insert({std::string(uploads.text(row, 3)), std::string(uploads.text(row, 4))});
    }
    const Rows files = session.exec("SELECT name, encode(sha256(content), 'hex') FROM editing_files");
    for (int row = 0; row < files.size(); ++row) {
      database["files"].insert({std::string(files.text(row, 0)), std::string(files.text(row, 1))});
    }
    const Rows bin = session.exec("SELECT name, encode(sha256(content), 'hex') FROM editing_recycle");
    for (int row = 0; row < bin.size(); ++row) {
      database["recycle"].insert({std::string(bin.text(row, 0)), std::string(bin.text(row, 1))});
    }
  });
  if (fault != pg::Fault::none) return fail("核对时读不了数据库：" + pool.last_error());
  size_t uploads = 0;
  for (const auto& [place, entries] : folder) {
    const auto& held = database[place];
    // The database may hold more (another installation's spaces); it must hold all of these.
    for (const auto& entry : entries) {
      if (held.count(entry) < entries.count(entry)) {
        return fail("核对不符：" + place + " 的 " + entry.first +
                    " 在数据库里没有或内容不同（数据库原有同名的另一份？）；文件夹没有改动");
      }
    }
    if (place != "files" && place != "recycle") uploads += entries.size();
  }
  return std::vector<std::string>{"已复制 " + std::to_string(uploads) + " 份备份（" + std::to_string(spaces) +
                                      " 个空间）、" + std::to_string(folder["files"].size()) + " 个编辑文件、" +
                                      std::to_string(folder["recycle"].size()) + " 个回收站文件",
                                  "数目与 SHA-256 摘要逐一核对相符；文件夹 " + data_dir.string() + " 没有改动"};
}

}  // namespace lanxi::server
