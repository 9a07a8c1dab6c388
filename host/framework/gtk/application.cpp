// The GTK platform: one GtkApplication (the single-instance guard over D-Bus),
// one window with a WebKit view, the interface served from the embedded files.

#include <pango/pangocairo.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/application.h"
#include "framework/gtk/gtk_parts.h"
#ifdef LANXI_REPORT_FIRST_FRAME
#include "framework/gtk/first_frame_report.h"
#endif

namespace lanxi::framework {
namespace gtk {
namespace {

#ifdef LANXI_AUTOMATION
// The test build lets WebKitWebDriver drive the window; the users' build never does.
constexpr bool automation = true;
#else
constexpr bool automation = false;
#endif

class GtkWindowHandle final : public Window {
 public:
  GtkWindowHandle(GtkWindow* window, WebKitWebView* view) : m_window(window), m_view(view) {}
  void unminimize() override { gtk_window_deiconify(m_window); }
  void focus() override { gtk_window_present(m_window); }
  GtkWindow* window() const { return m_window; }
  WebKitWebView* view() const { return m_view; }

 private:
  GtkWindow* m_window;
  WebKitWebView* m_view;
};

/// "1.1.0" as its three numbers; parts that are missing count as 0.
std::array<guint64, 3> version_parts(const std::string& version) {
  std::array<guint64, 3> parts{};
  std::sscanf(version.c_str(), "%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT, &parts[0], &parts[1],
              &parts[2]);
  return parts;
}

std::filesystem::path user_dir(const char* base, const std::string& identifier) {
  return std::filesystem::path(base) / identifier / "webview";
}

/// The families this system's font configuration knows.
std::set<std::string> installed_font_families() {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) names.insert(pango_font_family_get_name(families[i]));
  g_free(families);
  return names;
}

/// A font-family list of those of `wanted` that are installed, then `tail`.
std::string font_stack(const std::set<std::string>& installed, const std::vector<const char*>& wanted,
                       const char* tail) {
  std::string stack;
  for (const char* family : wanted) {
    if (installed.contains(family)) stack += "\"" + std::string(family) + "\", ";
  }
  return stack + tail;
}

/// The interface's font stacks (theme.css) name the macOS and Windows faces too;
/// WebKitGTK asks the font system for each family it meets until one is found, and
/// those lookups were much of the first layout's time. This user style sheet puts
/// in their place the Linux faces that are installed, in the same roles: song (a
/// serif), kai (brush script, falling back to song) and sans.
std::string linux_font_style() {
  const std::set<std::string> installed = installed_font_families();
  const std::string song = font_stack(
      installed, {"Noto Serif CJK SC", "Source Han Serif SC", "Source Han Serif CN", "AR PL UMing CN"}, "serif");
  const std::string kai = font_stack(installed, {"AR PL UKai CN", "AR PL KaitiM GB", "TW-Kai"}, "var(--font-song)");
  const std::string sans = font_stack(
      installed, {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei"}, "sans-serif");
  return ":root { --font-song: " + song + " !important; --font-kai: " + kai + " !important; --font-sans: " + sans +
         " !important; }";
}

void add_font_style(WebKitUserContentManager* content, const std::string& own_prefix) {
  const std::string pages = own_prefix + "*";
  const char* const allow[] = {pages.c_str(), nullptr};
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      linux_font_style().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_STYLE_LEVEL_USER, allow, nullptr);
  webkit_user_content_manager_add_style_sheet(content, sheet);
  webkit_user_style_sheet_unref(sheet);
}

class GtkPlatformApplication final : public Application, public Windows {
 public:
  GtkPlatformApplication(BuildContext context, std::function<void(Windows&)> on_second_start,
                         std::function<std::optional<std::string>()> claim_data, commands::ChosenPaths* chosen,
                         bool open_files, bool http, commands::CommandTable table)
      : m_context(std::move(context)),
        m_on_second_start(std::move(on_second_start)),
        m_claim_data(std::move(claim_data)),
        m_chosen(open_files ? chosen : nullptr) {
    m_app = gtk_application_new(m_context.identity.identifier.c_str(), application_flags(m_chosen != nullptr));
    g_set_application_name(m_context.identity.product_name.c_str());
    // The window's WM_CLASS instance is the application identifier: the desktop entry's StartupWMClass.
    g_set_prgname(m_context.identity.identifier.c_str());
    g_signal_connect(m_app, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                       static_cast<GtkPlatformApplication*>(self)->on_activate();
                     }),
                     this);
    g_signal_connect(m_app, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, int count, const char*, gpointer self) {
                       static_cast<GtkPlatformApplication*>(self)->on_open(files, count);
                     }),
                     this);
    add_window_commands(table);
    if (chosen) {
      add_dialog_commands(table, *chosen, [this]() -> GtkWindow* {
        auto found = m_windows.find("main");
        return found == m_windows.end() ? nullptr : found->second->window();
      });
    }
    if (http) add_http_commands(table, m_context.http_base_url);
    m_bridge = std::make_unique<Bridge>(std::move(table));
  }

  ~GtkPlatformApplication() override {
    m_bridge.reset();
    if (m_web_context) g_object_unref(m_web_context);
    g_object_unref(m_app);
  }

  void create_window(const WindowConfig& config) override { m_pending_windows.push_back(config); }

  int run(const std::optional<std::string>& file_to_open) override {
    // The file goes to the application as its one argument: made absolute, it can
    // never read as an option, and a second start hands it to the running copy.
    std::vector<std::string> args{g_get_prgname()};
    if (file_to_open && m_chosen) args.push_back(std::filesystem::absolute(*file_to_open).string());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const EndSignals end_signals([this] {
      auto found = m_windows.find("main");
      if (found == m_windows.end()) return false;
      close_as_page_asked(found->second->window());
      return true;
    });
    const int status = g_application_run(G_APPLICATION(m_app), static_cast<int>(args.size()), argv.data());
    // Ended by a signal, the program says so as a shell would.
    if (end_signals.first() != 0) return 128 + end_signals.first();
    return m_refused ? 1 : status;
  }

  Window* find(std::string_view label) override {
    auto found = m_windows.find(std::string(label));
    return found == m_windows.end() ? nullptr : found->second.get();
  }

 private:
  static GApplicationFlags application_flags(bool open_files) {
    auto flags = G_APPLICATION_DEFAULT_FLAGS;
    if (open_files) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_HANDLES_OPEN);
    // The test build runs beside other copies, unless a test of the second start asks for the guard.
    if (automation && !g_getenv("LANXI_TEST_SINGLE_INSTANCE")) {
      flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
    }
    return flags;
  }

  /// The first activation opens the windows; later ones come from a second start.
  void on_activate() {
    if (m_started) {
      if (m_on_second_start) m_on_second_start(*this);
      return;
    }
    start();
  }

  /// A file given on the command line: the first start opens the windows with it,
  /// a second start's comes here in the running copy and brings its window back.
  void on_open(GFile** files, int count) {
    on_activate();
    if (m_refused || count < 1) return;
    char* native = g_file_get_path(files[0]);
    if (native) hand_to_page(picked_file(native));
    g_free(native);
  }

  void start() {
    m_started = true;
    set_default_icon(m_context.identity.identifier);
    if (m_claim_data) {
      if (auto refusal = m_claim_data()) return refuse_start(*refusal);
    }
    set_up_web_context();
    for (const auto& config : m_pending_windows) open_window(config);
    m_pending_windows.clear();
  }

  /// Admits the file for reading as an open dialog's answer would, keeps it for the
  /// page's `window.opened_file`, and tells the page (a page still loading asks itself).
  void hand_to_page(const commands::PickedFile& file) {
    m_opened_file = commands::dialog_answer(*m_chosen, commands::DialogKind::open, false, {file});
    auto found = m_windows.find("main");
    if (found == m_windows.end()) return;
    webkit_web_view_evaluate_javascript(found->second->view(), "window.dispatchEvent(new Event(\"lanxi-file-opened\"))",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  /// window.close closes the window as its title bar's close button does, but the page,
  /// which asks for it, has already asked its user about unsaved input (page_finish.cpp);
  /// window.opened_file answers (once) the path of the file last handed to the program.
  void add_window_commands(commands::CommandTable& table) {
    table.add({"window.close",
               {},
               commands::Executor::main_loop,
               [this](const commands::Arguments&, const commands::Reply& reply) {
                 // Answered first: closing takes the page, and its bridge, along.
                 reply(commands::Answer::null());
                 post_to_main_loop([this] {
                   auto found = m_windows.find("main");
                   if (found != m_windows.end()) close_as_page_asked(found->second->window());
                 });
               }});
    if (!m_chosen) return;
    table.add({"window.opened_file",
               {},
               commands::Executor::main_loop,
               [this](const commands::Arguments&, const commands::Reply& reply) {
                 reply(std::exchange(m_opened_file, commands::Answer::null()));
               }});
  }

  /// Says why the program does not start, on standard error and in a message box,
  /// and ends once the user has read it: no window opens.
  void refuse_start(const std::string& message) {
    m_refused = true;
    g_printerr("%s\n", message.c_str());
    GtkWidget* box =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(box), m_context.identity.product_name.c_str());
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
  }

  void set_up_web_context() {
    const auto& id = m_context.identity.identifier;
    // Website data (local storage, IndexedDB) lives under the application-data
    // directory, keyed by the fixed origin, so it persists across starts.
    auto data_home = application_data_home();
    const std::string data_dir = user_dir(data_home ? data_home.value().c_str() : g_get_user_data_dir(), id);
    const std::string cache_dir = user_dir(g_get_user_cache_dir(), id);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(m_web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_interface_scheme(m_web_context, m_context.files, *m_bridge);
    if (automation) enable_automation();
  }

  void enable_automation() {
    webkit_web_context_set_automation_allowed(m_web_context, TRUE);
    g_signal_connect(m_web_context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       auto* app = static_cast<GtkPlatformApplication*>(self);
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, app->m_context.identity.package_name.c_str());
                       const auto version = version_parts(app->m_context.identity.version);
                       webkit_application_info_set_version(info, version[0], version[1], version[2]);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer owner) -> WebKitWebView* {
                                          Window* main = static_cast<GtkPlatformApplication*>(owner)->find("main");
                                          return main ? static_cast<GtkWindowHandle*>(main)->view() : nullptr;
                                        }),
                                        app);
                     }),
                     this);
  }

  std::string start_url(const WindowConfig& config) const {
    if (!m_context.dev_server_url.empty()) return m_context.dev_server_url;
    return std::string(origin) + "/" + config.start_page;
  }

  void open_window(const WindowConfig& config) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    m_bridge->attach(content, own_prefix());
#ifdef LANXI_REPORT_FIRST_FRAME
    // The workspace counts once its table has its rows (or its note that there are none), not while it loads.
    report_first_frame(content, ".pc-workspace .pc-table:not([aria-busy]), .tab-bar, .storage-error");
#endif
    auto* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context, "user-content-manager",
                                     content, "is-controlled-by-automation", automation, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, !m_context.dev_server_url.empty());
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);

    limit_context_menu(view);
    if (m_chosen) accept_file_drops(view, [this](const commands::PickedFile& file) { hand_to_page(file); });

    GtkWidget* window = gtk_application_window_new(m_app);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    auto& placement = m_placements[config.label] = std::make_unique<WindowPlacement>(
        GTK_WINDOW(window), state_file(), default_window_state(config.width, config.height), config.min_width,
        config.min_height);
    paint_page_colour(window, view, placement->page_colour());
    follow_page_colour(content, own_prefix(), [window, view, placement = placement.get()](const std::string& colour) {
      paint_page_colour(window, view, colour);
      placement->page_colour(colour);
    });
    GdkGeometry minimum{};
    minimum.min_width = config.min_width;
    minimum.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    m_windows[config.label] = std::make_unique<GtkWindowHandle>(GTK_WINDOW(window), view);
    // Every way of closing the window (its close button, window.close) asks through here:
    // the place is kept first, then the page finishes its queued writes before it closes
    // (or, asked by the window system, keeps the window to ask about unsaved input).
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer placement) -> gboolean {
                       static_cast<WindowPlacement*>(placement)->save();
                       return FALSE;
                     }),
                     placement.get());
    close_after_page_finishes(GTK_WINDOW(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       static_cast<GtkPlatformApplication*>(self)->m_windows.clear();
                     }),
                     this);

    webkit_web_view_load_uri(view, start_url(config).c_str());
    gtk_widget_show_all(window);
    // While the web process starts: the page's first style resolution comes after the
    // answer to its first request, which this thread gives, so the sheet is in place by then.
    add_font_style(webkit_web_view_get_user_content_manager(view), own_prefix());
  }

  WindowStateFile state_file() const {
    auto home = application_state_home();
    const std::filesystem::path base = home ? home.value() : std::filesystem::path(g_get_user_cache_dir());
    return WindowStateFile(base / m_context.identity.identifier);
  }

  /// Where the interface's own pages are, the only ones given the bridge.
  std::string own_prefix() const {
    return m_context.dev_server_url.empty() ? std::string(origin) + "/" : m_context.dev_server_url;
  }
  bool own_page(std::string_view uri) const {
    const std::string prefix = own_prefix();
    return uri.substr(0, prefix.size()) == prefix;
  }

  /// The window shows only the interface: the bridge must never reach another
  /// page. A link the user follows to a web site opens in the user's browser.
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        static_cast<GtkPlatformApplication*>(self)->own_page(uri)) {
      // A reload ends the page as a close does: its queued writes go first.
      if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_RELOAD) return FALSE;
      g_object_ref(decision);
      after_page_finishes(view, [decision] {
        webkit_policy_decision_use(decision);
        g_object_unref(decision);
      });
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    const bool web_link = uri.rfind("https://", 0) == 0 || uri.rfind("http://", 0) == 0;
    if (web_link && webkit_navigation_action_is_user_gesture(action)) {
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
      gtk_show_uri_on_window(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, uri.c_str(), GDK_CURRENT_TIME, nullptr);
    }
    return TRUE;
  }

  /// The web view's alert and confirm become native message boxes. Under automation
  /// WebKit keeps them, or WebDriver's alert commands could not reach them.
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
    if (automation) return FALSE;
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* box = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_DIALOG_MODAL,
                                            confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                            confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                            webkit_script_dialog_get_message(dialog));
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
    gtk_widget_destroy(box);
    return TRUE;
  }

  BuildContext m_context;
  std::function<void(Windows&)> m_on_second_start;
  std::function<std::optional<std::string>()> m_claim_data;
  commands::ChosenPaths* m_chosen;
  Result<commands::Answer> m_opened_file = commands::Answer::null();
  GtkApplication* m_app = nullptr;
  WebKitWebContext* m_web_context = nullptr;
  std::unique_ptr<Bridge> m_bridge;
  std::vector<WindowConfig> m_pending_windows;
  std::map<std::string, std::unique_ptr<GtkWindowHandle>> m_windows;
  std::map<std::string, std::unique_ptr<WindowPlacement>> m_placements;
  bool m_started = false;
  bool m_refused = false;
};

}  // namespace
}  // namespace gtk

Result<std::unique_ptr<Application>> ApplicationBuilder::build(BuildContext context) {
  if (context.files.empty() && context.dev_server_url.empty()) return fail("界面文件缺失：构建时未嵌入界面");
  std::unique_ptr<Application> app = std::make_unique<gtk::GtkPlatformApplication>(
      std::move(context), std::move(m_on_second_start), std::move(m_claim_data), m_chosen, m_open_files, m_http,
      std::move(m_commands));
  return app;
}

}  // namespace lanxi::framework
