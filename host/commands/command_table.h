#pragma once
// The bridge's view of the host: named commands with typed arguments. A call is
// checked against its command's parameters before any of the command's code runs.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace lanxi::commands {

enum class ValueKind { missing, null, boolean, number, text, array, object };

/// One argument as the page sent it: strings as text, numbers as value,
/// arrays and objects as their JSON text.
struct ArgValue {
  ValueKind kind = ValueKind::missing;
  std::string text;
  double number = 0;
  bool boolean = false;
};

using Arguments = std::map<std::string, ArgValue>;

/// A command's answer: JSON null, a string, or any other JSON value as text.
struct Answer {
  enum class Kind { null, text, json };
  Kind kind = Kind::null;
  std::string value;

  static Answer null() { return {}; }
  static Answer text(std::string value) { return {Kind::text, std::move(value)}; }
  static Answer json(std::string value) { return {Kind::json, std::move(value)}; }
};

using Reply = std::function<void(Result<Answer>)>;

/// Where a command runs: store and file commands on the serial worker, so a save
/// never stalls the window; dialogs and HTTP on the main loop, which they need.
enum class Executor { worker, main_loop };

struct Param {
  std::string name;
  ValueKind kind;
  bool optional = false;
};

struct Command {
  std::string name;
  std::vector<Param> params;
  Executor executor = Executor::worker;
  std::function<void(const Arguments&, Reply)> run;
};

class CommandTable {
 public:
  void add(Command command);
  /// Adds a synchronous command that answers with its return value.
  void add_sync(std::string name, std::vector<Param> params, std::function<Result<Answer>(const Arguments&)> run);

  const Command* find(const std::string& name) const;
  std::vector<std::string> names() const;

  /// The refusal for a call that must not reach the command, or nullopt.
  std::optional<std::string> refusal(const std::string& name, const Arguments& args) const;

 private:
  std::map<std::string, Command> m_commands;
};

}  // namespace lanxi::commands
