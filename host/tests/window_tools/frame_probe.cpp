// For the desktop suite: waits (up to 20 s) for a top-level window of a given
// title to be shown, then prints each distinct picture of it for MILLISECONDS,
// from its first frame on: "frame {ms since shown} {mean red} {mean green} {mean blue}".
//   frame_probe TITLE MILLISECONDS

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::string title_of(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  if (XGetWindowProperty(display, window, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) !=
          Success ||
      !data) {
    return "";
  }
  std::string title(reinterpret_cast<char*>(data), count);
  XFree(data);
  return title;
}

/// A viewable window with the title, among the root's children and their children (a window manager's frames).
std::optional<Window> find_window(Display* display, Window parent, const std::string& title, int depth = 0) {
  Window root, up, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (title_of(display, children[i]) == title)
      found = children[i];
    else if (depth < 1)
      found = find_window(display, children[i], title, depth + 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: frame_probe TITLE MILLISECONDS\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // the window may go away while it is read
  const std::string title = argv[1];
  // A slow start must not eat into the time the frames are watched: the two are counted apart.
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  std::optional<Window> window;
  while (!window && Clock::now() < give_up) {
    window = find_window(display, DefaultRootWindow(display), title);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!window) return 1;
  const auto mapped = Clock::now();
  const auto until = mapped + std::chrono::milliseconds(std::atoi(argv[2]));
  std::string last;
  while (Clock::now() < until) {
    XWindowAttributes attributes;
    Window child;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(display, *window, &attributes)) break;
    XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    // What the screen shows where the window is, as a person sees it.
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) break;
    unsigned long long red = 0, green = 0, blue = 0;
    const unsigned long long pixels = static_cast<unsigned long long>(image->width) * image->height;
    for (int row = 0; row < image->height; ++row) {
      for (int column = 0; column < image->width; ++column) {
        const unsigned long pixel = XGetPixel(image, column, row);
        red += (pixel >> 16) & 0xff;
        green += (pixel >> 8) & 0xff;
        blue += pixel & 0xff;
      }
    }
    XDestroyImage(image);
    char line[96];
    std::snprintf(line, sizeof line, "%llu %llu %llu", red / pixels, green / pixels, blue / pixels);
    if (line != last) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mapped).count();
      std::printf("frame %lld %s\n", static_cast<long long>(ms), line);
      std::fflush(stdout);
      last = line;
    }
  }
  XCloseDisplay(display);
  return 0;
}
