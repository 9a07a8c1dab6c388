#pragma once
// Moving an installation from its data folder into PostgreSQL: every backup of every
// space, every editing file and every recycled copy, each compared afterwards by count
// and SHA-256 digest with what the folder holds. The folder is only read.

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"
#include "pg_pool.h"

namespace lanxi::server {

/// Copies `data_dir` (its backup/ and editing/ folders) into the database, creating the
/// schema when needed. Answers the report lines, or why the copy is incomplete or differs.
Result<std::vector<std::string>> copy_folder_to_database(const std::filesystem::path& data_dir, pg::Pool& pool);

}  // namespace lanxi::server
