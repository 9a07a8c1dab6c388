#pragma once
// The main window's size, place and maximised state, and the page colour it
// opens in, kept between starts in a small file of the user's state folder.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lanxi::framework {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct WindowState {
  int width = 0;
  int height = 0;
  /// Where the window's top left corner was; none where the window system does not tell.
  struct Position {
    int x = 0;
    int y = 0;
  };
  std::optional<Position> position;
  bool maximized = false;
  /// The page's background as "#rrggbb": the window is painted in it before the page draws.
  std::string page_colour = "#ffffff";
};

/// The state a window starts with when nothing usable is stored.
WindowState default_window_state(int width, int height);

/// The state stored as `text`, or none when the text is not such a state (any
/// member missing, of the wrong type or out of range): a damaged file counts as none.
/// @example parse_window_state(R"({"width":1000,"height":700,"maximized":false,"pageColour":"#080e17"})")->width ==
/// 1000
std::optional<WindowState> parse_window_state(std::string_view text);

/// The state as the file holds it.
std::string window_state_text(const WindowState& state);

/// Whether `colour` is "#rrggbb" (six hex digits), the only form the file keeps.
bool is_page_colour(std::string_view colour);

/// The state made to fit the screens as they are now: no smaller than the
/// minimum, no larger than the work area of the monitor it is placed on, and
/// wholly inside that work area. A position on no monitor is dropped, so that
/// the window system places the window. With no monitors, only the minimum holds.
WindowState fit_to_monitors(WindowState state, std::span<const Rect> work_areas, int min_width, int min_height);

/// The state file in `folder` (the per-user state folder joined with the identifier).
class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  /// The stored state, or `fallback` when there is none or it is damaged; a
  /// damaged file is replaced by `fallback` at once.
  WindowState load(const WindowState& fallback) const;
  /// Replaces the file atomically; a failure is given back as text, nothing else is lost by it.
  std::optional<std::string> save(const WindowState& state) const;

  std::filesystem::path path() const { return m_folder / "window-state.json"; }

 private:
  std::filesystem::path m_folder;
};

}  // namespace lanxi::framework
