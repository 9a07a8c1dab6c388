#include "commands/command_table.h"

#include <algorithm>

#include "json/json_write.h"

namespace lanxi::commands {
namespace {

const char* kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::null:
      return "null";
    case ValueKind::boolean:
      return "布尔值";
    case ValueKind::number:
      return "数字";
    case ValueKind::text:
      return "文本";
    case ValueKind::array:
      return "数组";
    case ValueKind::object:
      return "对象";
    case ValueKind::missing:
      break;
  }
  return "缺失";
}

/// A name as a message shows it: quoted with JSON escapes when it holds control
/// characters, which a message would otherwise hide (a NUL would even end it).
std::string shown_name(const std::string& name) {
  const bool plain =
      std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return plain ? name : json::write(json::Value(name));
}

}  // namespace

void CommandTable::add(Command command) {
  auto name = command.name;
  m_commands.insert_or_assign(std::move(name), std::move(command));
}

void CommandTable::add_sync(std::string name, std::vector<Param> params,
                            std::function<Result<Answer>(const Arguments&)> run) {
  add(Command{std::move(name), std::move(params), Executor::worker,
              [run = std::move(run)](const Arguments& args, const Reply& reply) { reply(run(args)); }});
}

const Command* CommandTable::find(const std::string& name) const {
  auto found = m_commands.find(name);
  return found == m_commands.end() ? nullptr : &found->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> names;
  for (const auto& entry : m_commands) names.push_back(entry.first);
  return names;
}

std::optional<std::string> CommandTable::refusal(const std::string& name, const Arguments& args) const {
  const Command* command = find(name);
  if (!command) return "未知的命令：" + shown_name(name);
  for (const Param& param : command->params) {
    auto found = args.find(param.name);
    const ValueKind kind = found == args.end() ? ValueKind::missing : found->second.kind;
    if (kind == param.kind) continue;
    if (param.optional && (kind == ValueKind::missing || kind == ValueKind::null)) continue;
    if (kind == ValueKind::missing) return "命令 " + name + " 缺少参数：" + param.name;
    return "命令 " + name + " 的参数 " + param.name + " 应为" + kind_name(param.kind) + "，收到的是" + kind_name(kind);
  }
  return std::nullopt;
}

}  // namespace lanxi::commands
