#pragma once
// The host's own five commands: the data file and the files the user picked.

#include "commands/chosen_paths.h"
#include "commands/command_table.h"
#include "store/store.h"

namespace lanxi::commands {

/// Adds load_store, load_store_backup, save_store, read_text_file and write_text_file.
void add_host_commands(CommandTable& table, store::AppDataLocation location, const ChosenPaths& chosen);

}  // namespace lanxi::commands
