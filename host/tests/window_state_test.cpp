#include "framework/window_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fileio/atomic_file.h"
#include "test_files.h"

namespace lanxi::framework {
namespace {

WindowState placed(int x, int y, int width, int height) {
  WindowState state = default_window_state(width, height);
  state.position = WindowState::Position{x, y};
  return state;
}

TEST(WindowState, RoundTripsThroughItsText) {
  WindowState state = placed(-40, 25, 1000, 700);
  state.maximized = true;
  state.page_colour = "#080e17";
  const auto read = parse_window_state(window_state_text(state));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 1000);
  EXPECT_EQ(read->height, 700);
  ASSERT_TRUE(read->position);
  EXPECT_EQ(read->position->x, -40);
  EXPECT_EQ(read->position->y, 25);
  EXPECT_TRUE(read->maximized);
  EXPECT_EQ(read->page_colour, "#080e17");
  EXPECT_FALSE(parse_window_state(window_state_text(default_window_state(1280, 840)))->position);
}

TEST(WindowState, ADamagedTextIsNoState) {
  const char* const damaged[] = {
      "",
      "{",
      "[]",
      R"({"width":1000,"height":700,"maximized":false})",
      R"({"width":"1000","height":700,"maximized":false,"pageColour":"#ffffff"})",
      R"({"width":0,"height":700,"maximized":false,"pageColour":"#ffffff"})",
      R"({"width":1000.5,"height":700,"maximized":false,"pageColour":"#ffffff"})",
      R"({"width":99999999999,"height":700,"maximized":false,"pageColour":"#ffffff"})",
      R"({"width":1000,"height":700,"maximized":1,"pageColour":"#ffffff"})",
      R"({"width":1000,"height":700,"maximized":false,"pageColour":"white"})",
      R"({"width":1000,"height":700,"maximized":false,"pageColour":"#fff"})",
      R"({"width":1000,"height":700,"x":5,"maximized":false,"pageColour":"#ffffff"})",
  };
  for (const char* text : damaged) EXPECT_FALSE(parse_window_state(text)) << text;
}

TEST(WindowState, FitsTheMonitorsAsTheyAreNow) {
  const std::vector<Rect> two{{0, 0, 1600, 1000}, {1600, 0, 1280, 800}};
  struct Case {
    const char* name;
    WindowState stored;
    int width, height;
    std::optional<std::pair<int, int>> position;
  };
  const std::vector<Case> cases{
      {"a window on a monitor stays", placed(100, 60, 1000, 700), 1000, 700, std::pair{100, 60}},
      {"below the minimum grows to it", placed(100, 60, 300, 200), 960, 640, std::pair{100, 60}},
      {"larger than its monitor shrinks to it", placed(1700, 0, 2000, 1200), 1280, 800, std::pair{1600, 0}},
      {"hanging over an edge moves inside", placed(1400, 900, 1000, 700), 1000, 700, std::pair{600, 300}},
      {"on a monitor unplugged since loses its place", placed(5000, 3000, 1000, 700), 1000, 700, std::nullopt},
      {"unplaced fits the smallest monitor", default_window_state(1500, 900), 1280, 800, std::nullopt},
  };
  for (const auto& [name, stored, width, height, position] : cases) {
    const WindowState fitted = fit_to_monitors(stored, two, 960, 640);
    EXPECT_EQ(fitted.width, width) << name;
    EXPECT_EQ(fitted.height, height) << name;
    ASSERT_EQ(fitted.position.has_value(), position.has_value()) << name;
    if (position) {
      EXPECT_EQ(fitted.position->x, position->first) << name;
      EXPECT_EQ(fitted.position->y, position->second) << name;
    }
  }
  // A screen smaller than the minimum: the minimum holds, at the work area's corner.
  const std::vector<Rect> small{{0, 30, 800, 600}};
  const WindowState fitted = fit_to_monitors(placed(10, 40, 1000, 700), small, 960, 640);
  EXPECT_EQ(fitted.width, 960);
  EXPECT_EQ(fitted.position->x, 0);
  EXPECT_EQ(fitted.position->y, 30);
}

TEST(WindowStateFile, ADamagedFileReadsAsTheFallbackAndIsReplaced) {
  const testing::TempDir folder;
  const WindowStateFile file(folder.path() / "com.chengchuan.mingjian");
  const WindowState fallback = default_window_state(1280, 840);
  EXPECT_EQ(file.load(fallback).width, 1280);
  EXPECT_FALSE(std::filesystem::exists(file.path())) << "a missing file stays missing until there is something to keep";

  ASSERT_FALSE(file.save(placed(100, 60, 1000, 700)));
  EXPECT_EQ(file.load(fallback).width, 1000);

  ASSERT_FALSE(fileio::write_file(file.path(), "{\"width\": 10"));
  EXPECT_EQ(file.load(fallback).width, 1280);
  const auto replaced = fileio::read_file(file.path());
  ASSERT_TRUE(parse_window_state(replaced.bytes)) << replaced.bytes;
  EXPECT_EQ(parse_window_state(replaced.bytes)->width, 1280);
}

}  // namespace
}  // namespace lanxi::framework
