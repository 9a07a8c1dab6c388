#pragma once
// The file paths that the host's own open and save dialogs returned in this
// process. The file commands accept no others, so a page cannot name arbitrary files.

#include <sys/types.h>
#include <filesystem>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_table.h"

namespace lanxi::commands {

/// An open dialog's answers may be read, a save dialog's written; neither admits the other.
enum class DialogKind { open, save };

/// One file the user picked: its name as the file system holds it (bytes), and
/// the UTF-8 form the page gets, when the name has one.
struct PickedFile {
  std::filesystem::path native;
  std::optional<std::string> page_text;
  std::string display_name;  ///< for messages: always UTF-8, unconvertible bytes shown as U+FFFD
};

/// A folder as the file system knows it, whatever path leads there.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

/// A chosen file as it stood when the dialog answered, so that a write can refuse
/// a place that changed since: a link put where the file was, a folder swapped.
struct ChosenFile {
  std::filesystem::path native;
  std::optional<FolderIdentity> folder;  ///< nullopt: the folder did not exist then
  bool was_link = false;                 ///< the name was a symbolic link then, which the user chose
};

class ChosenPaths {
 public:
  /// Admits `page_text`, exactly as the dialog answered it, for the commands of its
  /// kind, noting the file's folder and whether the name was a link at this moment.
  void admit(DialogKind kind, const std::string& page_text, const std::filesystem::path& native);
  /// The file behind a text the page sends back: only the very text a dialog of
  /// this kind answered, never a spelling of the same place (no normalising).
  std::optional<ChosenFile> find(DialogKind kind, const std::string& page_text) const;

 private:
  mutable std::mutex m_mutex;  // dialogs admit on the main loop, commands check on the worker
  std::map<std::pair<DialogKind, std::string>, ChosenFile> m_paths;
};

/// The identity of the folder at `path` (links followed); nullopt when there is none.
std::optional<FolderIdentity> folder_identity(const std::filesystem::path& path);

/// Whether a path text has a ".." segment: such a path is refused outright.
bool has_parent_segment(const std::string& path);

/// A file dialog's answer to the page: null for a cancel, the one path, or (with
/// `multiple`) the list of paths, each admitted for `kind`. A name without a UTF-8
/// form cannot be handed to the page and back, so it fails the answer with a message.
Result<Answer> dialog_answer(ChosenPaths& chosen, DialogKind kind, bool multiple, const std::vector<PickedFile>& files);

}  // namespace lanxi::commands
