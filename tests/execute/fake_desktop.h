#pragma once
// A scripted window system: windows with every fact a test may change, processes with their
// identities, environment variables, a foreground window that follows a timeline on the fake
// clock, and placement calls that are recorded and take effect a scripted delay later, as the
// asynchronous calls do on a real desktop; keys held over spans of fake time, and keyboard input
// that is logged call by call, accepted in scripted counts, and may set off a scripted effect.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/wide.h"
#include "execute/desktop.h"
#include "execute/run/window_actions.h"

namespace pm::test {

// WS_OVERLAPPEDWINDOW: a sizing frame, both boxes.
inline constexpr std::uint32_t OVERLAPPED_WINDOW_STYLE = 0x00CF0000;

// A default one is visible, enabled and neither minimized nor maximized, but it has no rectangles:
// the geometry queries give none until the test sets them.
struct FakeWindow {
  std::optional<WindowHandle> root_owner;         // none: the window itself
  std::optional<WindowHandle> last_active_popup;  // none: the window itself
  bool visible = true;
  bool enabled = true;
  bool iconic = false;
  bool zoomed = false;
  std::uint32_t style = OVERLAPPED_WINDOW_STYLE;
  std::uint32_t ex_style = 0;
  std::uint32_t thread_id = 0;
  std::uint32_t pid = 0;
  std::string class_name;
  std::optional<int> class_result;  // what GetClassNameW returns; none: the name's length
  std::string title;
  std::optional<int> title_result;  // what GetWindowTextW returns; none: the title's length
  // rect is where the frame is now, normal is what a restore goes back to, and work_area is what a
  // maximize fills. The effects queued by show_async copy one of the last two into rect.
  std::optional<Rect> rect;
  std::optional<Rect> normal;
  std::optional<Rect> work_area;
  // What the calls return, how long their effect takes to show, and how far from the requested
  // rectangle a snapped frame lands (added to each edge).
  bool accepts_calls = true;
  // Zero still goes through the queue: the effect is then due at the moment of the call, and the
  // next window query shows it.
  Clock::Duration apply_delay{};
  // Example: {2, 0, 2, -2} on a request for 960 by 1080 at (0, 0) lands with left 2, top 0, right
  // 962 and bottom 1078.
  Rect landing_offset;
};

// A nonzero token_is_elevated hides the other two fields: process_facts then gives the elevation
// value with an empty path and a creation time of 0.
struct FakeProcess {
  std::uint32_t token_is_elevated = 0;
  std::string image_path;  // UTF-8, in whatever case the system would report it
  std::uint64_t created = 0;
};

// One call of set_position_async as requested, before landing_offset is added. The defaulted
// equality lets a test compare the whole log with a list.
struct PositionCall {
  WindowHandle hwnd = 0;
  Point at;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t flags = 0;
  friend bool operator==(const PositionCall&, const PositionCall&) = default;
};

struct ShowCall {
  WindowHandle hwnd = 0;
  ShowCommand command = ShowCommand::restore;
  friend bool operator==(const ShowCall&, const ShowCall&) = default;
};

class FakeDesktop final : public Desktop {
 public:
  // Keeps a reference, so the clock must outlive this object.
  explicit FakeDesktop(const Clock& clock) : clock_(clock) {}

  // Scripting, from the test thread before and between calls.
  FakeWindow& window(WindowHandle w) {
    std::lock_guard lock(mutex_);
    return windows_[w];
  }
  FakeProcess& process(std::uint32_t pid) {
    std::lock_guard lock(mutex_);
    return processes_[pid];
  }
  void remove_window(WindowHandle w) {
    std::lock_guard lock(mutex_);
    windows_.erase(w);
  }
  void remove_process(std::uint32_t pid) {
    std::lock_guard lock(mutex_);
    processes_.erase(pid);
  }
  void set_gui_thread(std::uint32_t thread_id, std::optional<GuiThreadFacts> facts) {
    std::lock_guard lock(mutex_);
    if (facts) {
      gui_threads_[thread_id] = *facts;
    } else {
      gui_threads_.erase(thread_id);
    }
  }
  // The variable holds these UTF-16 units (which may be invalid); none removes it.
  void set_environment_units(std::string name, std::optional<std::u16string> units) {
    std::lock_guard lock(mutex_);
    if (units) {
      environment_[std::move(name)] = std::move(*units);
    } else {
      environment_.erase(name);
    }
  }
  void set_environment(std::string name, std::string_view utf8) {
    set_environment_units(std::move(name), to_utf16(utf8));
  }
  // From now on (and until a later entry) `w` is the foreground window. Earlier entries can no
  // longer be read, so they go.
  void set_foreground(WindowHandle w) {
    const auto now = clock_.now();
    {
      std::lock_guard lock(mutex_);
      foreground_.erase(foreground_.begin(), foreground_.lower_bound(now));
    }
    foreground_at(now, w);
  }
  void foreground_at(Clock::TimePoint when, WindowHandle w) {
    std::lock_guard lock(mutex_);
    foreground_.insert_or_assign(when, w);
  }
  void set_own_pid(std::uint32_t pid) {
    std::lock_guard lock(mutex_);
    own_pid_ = pid;
  }
  void set_remote_session(bool remote) {
    std::lock_guard lock(mutex_);
    remote_ = remote;
  }
  void set_input_desktop_name(std::optional<std::u16string> name) {
    std::lock_guard lock(mutex_);
    desktop_name_ = std::move(name);
  }
  void set_cursor(std::optional<Point> at) {
    std::lock_guard lock(mutex_);
    cursor_ = at;
  }
  // Called, outside the desktop's lock, after each read of the cursor position: what the user
  // does at that moment (starting a command reads it, after the target was captured).
  void on_cursor_read(std::function<void()> effect) {
    std::lock_guard lock(mutex_);
    cursor_effect_ = std::move(effect);
  }

  // `virtual_key` is down from `from` until just before `until`.
  void hold_key(std::uint16_t virtual_key, Clock::TimePoint from, Clock::TimePoint until) {
    std::lock_guard lock(mutex_);
    // Spans of one key may overlap: the key is down while at least one of them covers the present.
    held_keys_.push_back({virtual_key, from, until});
  }
  // The next calls of send_input insert these many events, one count per call, in order; a
  // call beyond them inserts all it is given.
  void accept_counts(std::vector<std::uint32_t> counts) {
    std::lock_guard lock(mutex_);
    // Counts left over from an earlier script are discarded.
    accepted_counts_.assign(counts.begin(), counts.end());
  }
  // Called, outside the desktop's lock, after each call of send_input whose events were all
  // inserted: what the chord does to the target.
  void on_input(std::function<void()> effect) {
    std::lock_guard lock(mutex_);
    // One effect is kept: a new one replaces the old, and an empty function turns it off.
    input_effect_ = std::move(effect);
  }
  // Every event given to send_input, call by call.
  [[nodiscard]] std::vector<std::vector<KeyEvent>> input_calls() const {
    std::lock_guard lock(mutex_);
    return input_calls_;
  }

  [[nodiscard]] std::vector<PositionCall> position_calls() const {
    std::lock_guard lock(mutex_);
    return position_calls_;
  }
  [[nodiscard]] std::vector<ShowCall> show_calls() const {
    std::lock_guard lock(mutex_);
    return show_calls_;
  }
  // Calls of process_facts, including those for unknown processes, so a test can tell whether a
  // caller asked again.
  [[nodiscard]] int process_reads() const {
    std::lock_guard lock(mutex_);
    return process_reads_;
  }

  // Desktop.
  WindowHandle foreground_window() const noexcept override {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    WindowHandle w = 0;
    for (const auto& [when, which] : foreground_) {
      if (when > now) break;
      w = which;
    }
    return w;
  }
  WindowHandle root_owner(WindowHandle w) const noexcept override {
    return read(w, WindowHandle{0}, [w](const FakeWindow& f) { return f.root_owner.value_or(w); });
  }
  WindowHandle last_active_popup(WindowHandle w) const noexcept override {
    return read(w, WindowHandle{0},
                [w](const FakeWindow& f) { return f.last_active_popup.value_or(w); });
  }
  bool is_visible(WindowHandle w) const noexcept override {
    return read(w, false, [](const FakeWindow& f) { return f.visible; });
  }
  bool is_enabled(WindowHandle w) const noexcept override {
    return read(w, false, [](const FakeWindow& f) { return f.enabled; });
  }
  bool is_iconic(WindowHandle w) const noexcept override {
    return read(w, false, [](const FakeWindow& f) { return f.iconic; });
  }
  bool is_zoomed(WindowHandle w) const noexcept override {
    return read(w, false, [](const FakeWindow& f) { return f.zoomed; });
  }
  std::uint32_t style(WindowHandle w) const noexcept override {
    return read(w, std::uint32_t{0}, [](const FakeWindow& f) { return f.style; });
  }
  std::uint32_t ex_style(WindowHandle w) const noexcept override {
    return read(w, std::uint32_t{0}, [](const FakeWindow& f) { return f.ex_style; });
  }
  WindowThread window_thread(WindowHandle w) const noexcept override {
    return read(w, WindowThread{},
                [](const FakeWindow& f) { return WindowThread{f.thread_id, f.pid}; });
  }
  WideBuffer class_name(WindowHandle w) const override {
    return read(w, WideBuffer{}, [](const FakeWindow& f) {
      return filled(f.class_name, f.class_result, CLASS_NAME_CAPACITY);
    });
  }
  WideBuffer window_text(WindowHandle w) const override {
    return read(w, WideBuffer{}, [](const FakeWindow& f) {
      return filled(f.title, f.title_result, WINDOW_TEXT_CAPACITY);
    });
  }
  std::optional<GuiThreadFacts> gui_thread_info(std::uint32_t thread_id) const noexcept override {
    std::lock_guard lock(mutex_);
    const auto it = gui_threads_.find(thread_id);
    if (it == gui_threads_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<Rect> window_rect(WindowHandle w) const noexcept override {
    return read(w, std::optional<Rect>{}, [](const FakeWindow& f) { return f.rect; });
  }
  std::optional<Rect> normal_position(WindowHandle w) const noexcept override {
    return read(w, std::optional<Rect>{}, [](const FakeWindow& f) { return f.normal; });
  }
  std::optional<Rect> work_area(WindowHandle w) const noexcept override {
    return read(w, std::optional<Rect>{}, [](const FakeWindow& f) { return f.work_area; });
  }
  bool set_position_async(WindowHandle w, Point at, std::int32_t width, std::int32_t height,
                          std::uint32_t flags) const noexcept override {
    std::lock_guard lock(mutex_);
    position_calls_.push_back({w, at, width, height, flags});
    const auto it = windows_.find(w);
    if (it == windows_.end() || !it->second.accepts_calls) return false;
    const Rect off = it->second.landing_offset;
    const Rect lands{at.x + off.left, at.y + off.top, at.x + width + off.right,
                     at.y + height + off.bottom};
    schedule(w, it->second.apply_delay, [lands](FakeWindow& f) {
      f.rect = lands;
      f.normal = lands;
    });
    return true;
  }
  bool show_async(WindowHandle w, ShowCommand command) const noexcept override {
    std::lock_guard lock(mutex_);
    show_calls_.push_back({w, command});
    const auto it = windows_.find(w);
    if (it == windows_.end() || !it->second.accepts_calls) return false;
    schedule(w, it->second.apply_delay, [command](FakeWindow& f) {
      switch (command) {
        case ShowCommand::show_maximized:
          f.zoomed = true;
          f.iconic = false;
          f.rect = f.work_area;
          break;
        case ShowCommand::minimize:
          f.iconic = true;
          break;
        case ShowCommand::restore:
          f.zoomed = false;
          f.iconic = false;
          f.rect = f.normal;
          break;
      }
    });
    return true;
  }
  std::uint32_t current_process_id() const noexcept override {
    std::lock_guard lock(mutex_);
    return own_pid_;
  }
  std::optional<ProcessFacts> process_facts(std::uint32_t pid) const override {
    std::lock_guard lock(mutex_);
    ++process_reads_;
    const auto it = processes_.find(pid);
    if (it == processes_.end()) return std::nullopt;
    if (it->second.token_is_elevated != 0) return ProcessFacts{it->second.token_is_elevated, {}, 0};
    return ProcessFacts{0, to_utf16(it->second.image_path), it->second.created};
  }
  bool remote_session() const noexcept override {
    std::lock_guard lock(mutex_);
    return remote_;
  }
  std::optional<std::u16string> input_desktop_name() const override {
    std::lock_guard lock(mutex_);
    return desktop_name_;
  }
  std::optional<std::u16string> environment(std::string_view name) const override {
    std::lock_guard lock(mutex_);
    const auto it = environment_.find(name);
    if (it == environment_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<Point> cursor_position() const noexcept override {
    std::optional<Point> at;
    std::function<void()> effect;
    {
      std::lock_guard lock(mutex_);
      at = cursor_;
      effect = cursor_effect_;
    }
    if (effect) effect();
    return at;
  }
  bool key_down(std::uint16_t virtual_key) const noexcept override {
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    return std::ranges::any_of(held_keys_, [&](const HeldKey& k) {
      return k.virtual_key == virtual_key && k.from <= now && now < k.until;
    });
  }
  std::uint32_t send_input(std::span<const KeyEvent> events) const noexcept override {
    std::function<void()> effect;
    std::uint32_t inserted = 0;
    {
      std::lock_guard lock(mutex_);
      input_calls_.emplace_back(events.begin(), events.end());
      inserted = static_cast<std::uint32_t>(events.size());
      if (!accepted_counts_.empty()) {
        inserted = std::min(inserted, accepted_counts_.front());
        accepted_counts_.pop_front();
      }
      if (inserted == events.size()) effect = input_effect_;
    }
    if (effect) effect();
    return inserted;
  }

 private:
  struct HeldKey {
    std::uint16_t virtual_key;
    Clock::TimePoint from;
    Clock::TimePoint until;
  };

  // Names its window by handle and not by pointer, so removing the window before the effect is due
  // leaves nothing dangling.
  struct Pending {
    Clock::TimePoint due;
    WindowHandle hwnd;
    std::function<void(FakeWindow&)> apply;
  };

  // Cuts the text to capacity UTF-16 units and pairs it with a reported length. A scripted length
  // is passed on as it is, so it may disagree with the units beside it.
  static WideBuffer filled(const std::string& text, std::optional<int> result,
                           std::size_t capacity) {
    std::u16string units = to_utf16(text);
    if (units.size() > capacity) units.resize(capacity);
    // Taken after the cut, so a text that is too long reports capacity.
    const int reported = result.value_or(static_cast<int>(units.size()));
    return WideBuffer{reported, std::move(units)};
  }

  // The caller must hold mutex_, since pending_ is changed here.
  void schedule(WindowHandle w, Clock::Duration delay,
                std::function<void(FakeWindow&)> apply) const {
    pending_.push_back({clock_.now() + delay, w, std::move(apply)});
  }

  // Effects whose moment has come, in the order the calls were made.
  void apply_due() const {
    // The caller must hold mutex_. As only read() comes here, an effect takes hold at the first
    // window query after its due time, not at that time itself. Of two effects that are both due,
    // the one queued first is applied first, even if its due time is the later one.
    const auto now = clock_.now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->due > now) {
        ++it;
        continue;
      }
      const auto w = windows_.find(it->hwnd);
      if (w != windows_.end()) it->apply(w->second);
      it = pending_.erase(it);
    }
  }

  // The shared path of the window queries: lock, settle what is due, look up, then run get on the
  // window. get runs under the lock, so it must not call back into the desktop. missing is the
  // answer for an unknown handle.
  template <class T, class F>
  T read(WindowHandle w, T missing, F&& get) const {
    std::lock_guard lock(mutex_);
    apply_due();
    const auto it = windows_.find(w);
    if (it == windows_.end()) return missing;
    return get(it->second);
  }

  const Clock& clock_;
  mutable std::mutex mutex_;
  mutable std::map<WindowHandle, FakeWindow> windows_;
  std::map<std::uint32_t, FakeProcess> processes_;
  std::map<std::uint32_t, GuiThreadFacts> gui_threads_;
  std::map<std::string, std::u16string, std::less<>> environment_;
  std::map<Clock::TimePoint, WindowHandle> foreground_;
  std::uint32_t own_pid_ = 1;
  bool remote_ = false;
  std::optional<std::u16string> desktop_name_ = u"Default";
  std::optional<Point> cursor_ = Point{640, 400};
  mutable std::vector<PositionCall> position_calls_;
  mutable std::vector<ShowCall> show_calls_;
  mutable std::vector<Pending> pending_;
  mutable int process_reads_ = 0;
  std::vector<HeldKey> held_keys_;
  mutable std::deque<std::uint32_t> accepted_counts_;
  mutable std::vector<std::vector<KeyEvent>> input_calls_;
  std::function<void()> input_effect_;
  std::function<void()> cursor_effect_;
};

}  // namespace pm::test
