#pragma once
// A scripted shell: global shortcuts granted as the system grants them (a combination is
// refused while another program or any of our own ids holds it), message boxes answered from
// a list, status messages and every call recorded, the profile's files kept in memory with
// a failure scripted per path and operation, jobs kept in the order sent (or refused, as by an
// executor that has ended), a palette whose text and selection a test sets and whose views,
// openings and hidings are recorded, and the tray, Notepad and the monitors recorded.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rules/shortcut.h"
#include "shell/reload/shortcut_registration.h"
#include "shell/shell_port.h"
#include "shell/ui_state.h"

namespace pm::testing {

// The system's "file not found" code is 2 on both targets (ENOENT, ERROR_FILE_NOT_FOUND).
inline IoError not_found() { return IoError::from_os(2); }
// Not a "not found" code on either target: EACCES natively, ERROR_ACCESS_DENIED on Windows.
#ifdef _WIN32
inline IoError access_denied() { return IoError::from_os(5); }
inline IoError already_exists() { return IoError::from_os(183); }
#else
inline IoError access_denied() { return IoError::from_os(13); }
inline IoError already_exists() { return IoError::from_os(17); }
#endif

struct Hotkey {
  std::int32_t id = 0;
  std::uint32_t modifiers = 0;  // as passed, the no-repeat flag included
  std::uint32_t key = 0;

  [[nodiscard]] KeyCombo combo() const noexcept { return {modifiers & ~MODIFIER_NOREPEAT, key}; }
  friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

struct Asked {
  std::string text;
  std::uint32_t flags = 0;
};

struct Shown {
  std::string text;
  bool urgent = false;
  friend bool operator==(const Shown&, const Shown&) = default;
};

struct TrayShown {
  bool add = false;  // the icon added, not modified
  std::u16string tip;
  friend bool operator==(const TrayShown&, const TrayShown&) = default;
};

class FakeShell final : public ShellPort {
 public:
  // Combinations that other programs hold.
  std::vector<KeyCombo> held_elsewhere;
  // What the system holds for us now, in registration order.
  std::vector<Hotkey> registered;
  // Every registration asked for, granted or not.
  std::vector<Hotkey> attempts;
  std::vector<std::int32_t> unregistered;

  std::deque<int> answers;  // button ids, taken in order; an empty list answers 7 (No)
  std::vector<Asked> asked;
  std::vector<Shown> statuses;

  std::map<std::string, std::string, std::less<>> files;
  // A failure per path for each operation; it wins over the file's presence.
  std::map<std::string, IoError, std::less<>> stat_errors, read_errors, write_errors, rename_errors;
  std::vector<std::string> reads;
  std::vector<std::string> writes;   // every write, in order
  std::vector<std::string> flushed;  // the paths of the flushing writes (all of them, now)
  std::vector<std::string> removed;
  // Called after each write that succeeded: what another program does at that moment.
  std::function<void(std::string_view path)> after_write;

  std::vector<Job> jobs;
  bool executor_ended = false;

  WindowHandle palette = 0x9000;
  bool visible = false;
  std::string text;  // what the edit box holds
  int selection = -1;
  // How many views were shown, the last one, and the anchor the palette was placed for at each
  // opening; showing a view clears the selection.
  std::size_t refreshes = 0;
  PaletteView view;
  std::vector<WindowHandle> openings;
  // The window each hiding handed the foreground to (0: none).
  std::vector<WindowHandle> hidings;
  std::function<void()> on_close = [] {};  // what hiding does to the desktop's foreground

  // Each showing of the tray icon, in order.
  std::vector<TrayShown> trays;

  std::vector<std::string> notepad_files;
  bool notepad_fails = false;

  // The monitor handle returned for any point, and the points asked about.
  MonitorHandle monitor = 0x10001;
  mutable std::vector<Point> monitor_points;

  bool register_hotkey(std::int32_t id, std::uint32_t modifiers, std::uint32_t key) override {
    const Hotkey hotkey{id, modifiers, key};
    attempts.push_back(hotkey);
    const KeyCombo combo = hotkey.combo();
    const bool held =
        std::ranges::find(held_elsewhere, combo) != held_elsewhere.end() ||
        std::ranges::any_of(registered, [&](const Hotkey& h) { return h.combo() == combo; });
    if (held) return false;
    registered.push_back(hotkey);
    return true;
  }

  void unregister_hotkey(std::int32_t id) override {
    unregistered.push_back(id);
    std::erase_if(registered, [id](const Hotkey& h) { return h.id == id; });
  }

  int show_message(std::string_view text, std::uint32_t flags) override {
    asked.push_back({std::string(text), flags});
    if (answers.empty()) return 7;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void show_status(std::string_view text, bool urgent) override {
    statuses.push_back({std::string(text), urgent});
  }

  bool send_job(Job job) override {
    if (executor_ended) return false;
    jobs.push_back(std::move(job));
    return true;
  }

  WindowHandle palette_window() const override { return palette; }
  bool palette_visible() const override { return visible; }
  std::string palette_text() const override { return text; }
  int palette_selection() const override { return selection; }
  void show_palette_view(PaletteView shown) override {
    ++refreshes;
    view = std::move(shown);
    selection = -1;
  }
  void place_palette(WindowHandle anchor) override {
    openings.push_back(anchor);
    text.clear();
  }
  void show_palette() override { visible = true; }
  void hide_palette(WindowHandle give_back) override {
    hidings.push_back(give_back);
    visible = false;
    text.clear();
    on_close();
  }

  void show_tray_icon(bool add, std::u16string_view tip) override {
    trays.push_back({add, std::u16string(tip)});
  }

  bool open_in_notepad(std::string_view path) override {
    notepad_files.emplace_back(path);
    return !notepad_fails;
  }

  MonitorHandle monitor_at(Point at) const override {
    monitor_points.push_back(at);
    return monitor;
  }

  IoResult<FileStat> file_stat(std::string_view path) override {
    if (const auto e = stat_errors.find(path); e != stat_errors.end()) {
      return std::unexpected(e->second);
    }
    const auto f = files.find(path);
    if (f == files.end()) return std::unexpected(not_found());
    return FileStat{f->second.size(), 0, false};
  }

  IoResult<std::string> read_text_capped(std::string_view path, std::size_t cap) override {
    reads.emplace_back(path);
    if (const auto e = read_errors.find(path); e != read_errors.end()) {
      return std::unexpected(e->second);
    }
    const auto f = files.find(path);
    if (f == files.end()) return std::unexpected(not_found());
    if (f->second.size() > cap) return std::unexpected(IoError{IoErrorKind::InvalidData, 0, {}});
    return f->second;
  }

  IoResult<void> write_file_flushed(std::string_view path, std::string_view bytes) override {
    writes.emplace_back(path);
    flushed.emplace_back(path);
    if (const auto e = write_errors.find(path); e != write_errors.end()) {
      return std::unexpected(e->second);
    }
    files.insert_or_assign(std::string(path), std::string(bytes));
    if (after_write) after_write(path);
    return {};
  }

  IoResult<void> rename_replace(std::string_view from, std::string_view to) override {
    return move(from, to, true);
  }

  IoResult<void> rename_no_replace(std::string_view from, std::string_view to) override {
    return move(from, to, false);
  }

  IoResult<void> remove_file(std::string_view path) override {
    removed.emplace_back(path);
    const auto f = files.find(path);
    if (f == files.end()) return std::unexpected(not_found());
    files.erase(f);
    return {};
  }

  [[nodiscard]] std::vector<std::int32_t> registered_ids() const {
    std::vector<std::int32_t> ids;
    for (const Hotkey& h : registered) ids.push_back(h.id);
    return ids;
  }

 private:
  IoResult<void> move(std::string_view from, std::string_view to, bool replace) {
    if (const auto e = rename_errors.find(to); e != rename_errors.end()) {
      return std::unexpected(e->second);
    }
    const auto f = files.find(from);
    if (f == files.end()) return std::unexpected(not_found());
    if (!replace && files.contains(to)) return std::unexpected(already_exists());
    std::string bytes = std::move(f->second);
    files.erase(f);
    files.insert_or_assign(std::string(to), std::move(bytes));
    return {};
  }
};

}  // namespace pm::testing
