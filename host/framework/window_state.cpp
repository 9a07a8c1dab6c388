#include "framework/window_state.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <system_error>

#include "fileio/atomic_file.h"

namespace lanxi::framework {
namespace {

/// Larger than any screen: a size beyond it is a damaged file, not a window.
constexpr int largest_dimension = 100'000;

std::optional<int> member_int(const nlohmann::json& object, const char* name, int low, int high) {
  auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<long long>();
  if (value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

long long overlap(const Rect& area, const WindowState& state) {
  const int x = state.position->x;
  const int y = state.position->y;
  const long long wide = std::min(area.x + area.width, x + state.width) - std::max(area.x, x);
  const long long high = std::min(area.y + area.height, y + state.height) - std::max(area.y, y);
  return wide > 0 && high > 0 ? wide * high : 0;
}

/// The work area that holds most of the window, or none when it lies on none.
const Rect* home_area(std::span<const Rect> work_areas, const WindowState& state) {
  const Rect* best = nullptr;
  long long best_overlap = 0;
  for (const Rect& area : work_areas) {
    const long long shared = overlap(area, state);
    if (shared > best_overlap) {
      best = &area;
      best_overlap = shared;
    }
  }
  return best;
}

}  // namespace

WindowState default_window_state(int width, int height) {
  WindowState state;
  state.width = width;
  state.height = height;
  return state;
}

bool is_page_colour(std::string_view colour) {
  return colour.size() == 7 && colour[0] == '#' && std::all_of(colour.begin() + 1, colour.end(), [](char c) {
           return std::isxdigit(static_cast<unsigned char>(c));
         });
}

std::optional<WindowState> parse_window_state(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  WindowState state;
  const auto width = member_int(json, "width", 1, largest_dimension);
  const auto height = member_int(json, "height", 1, largest_dimension);
  const auto maximized = json.find("maximized");
  const auto colour = json.find("pageColour");
  if (!width || !height || maximized == json.end() || !maximized->is_boolean() || colour == json.end() ||
      !colour->is_string() || !is_page_colour(colour->get<std::string>())) {
    return std::nullopt;
  }
  state.width = *width;
  state.height = *height;
  state.maximized = maximized->get<bool>();
  state.page_colour = colour->get<std::string>();
  if (json.contains("x") || json.contains("y")) {
    const auto x = member_int(json, "x", -largest_dimension, largest_dimension);
    const auto y = member_int(json, "y", -largest_dimension, largest_dimension);
    if (!x || !y) return std::nullopt;
    state.position = WindowState::Position{*x, *y};
  }
  return state;
}

std::string window_state_text(const WindowState& state) {
  nlohmann::ordered_json json{{"width", state.width}, {"height", state.height}};
  if (state.position) {
    json["x"] = state.position->x;
    json["y"] = state.position->y;
  }
  json["maximized"] = state.maximized;
  json["pageColour"] = state.page_colour;
  return json.dump(2) + "\n";
}

WindowState fit_to_monitors(WindowState state, std::span<const Rect> work_areas, int min_width, int min_height) {
  const Rect* area = state.position ? home_area(work_areas, state) : nullptr;
  if (!area) state.position.reset();
  // Unplaced, the window system puts the window on a monitor of its choosing: the
  // size must then fit the smallest one.
  int max_width = largest_dimension;
  int max_height = largest_dimension;
  if (area) {
    max_width = area->width;
    max_height = area->height;
  } else {
    for (const Rect& each : work_areas) {
      max_width = std::min(max_width, each.width);
      max_height = std::min(max_height, each.height);
    }
  }
  state.width = std::max(std::min(state.width, max_width), min_width);
  state.height = std::max(std::min(state.height, max_height), min_height);
  if (area) {
    // Inside the work area, the top left corner winning when even the minimum does not fit.
    state.position->x = std::max(std::min(state.position->x, area->x + area->width - state.width), area->x);
    state.position->y = std::max(std::min(state.position->y, area->y + area->height - state.height), area->y);
  }
  return state;
}

WindowState WindowStateFile::load(const WindowState& fallback) const {
  const auto read = fileio::read_file(path());
  if (read.missing) return fallback;
  if (read.error.empty()) {
    if (auto state = parse_window_state(read.bytes)) return *state;
  }
  // A damaged file is not kept: the next start would meet it again.
  (void)save(fallback);
  return fallback;
}

std::optional<std::string> WindowStateFile::save(const WindowState& state) const {
  std::error_code error;
  std::filesystem::create_directories(m_folder, error);
  if (error) return error.message();
  const auto failure = fileio::replace_file(path(), m_folder / "window-state.json.tmp", window_state_text(state));
  if (failure) return failure->reason;
  return std::nullopt;
}

}  // namespace lanxi::framework
