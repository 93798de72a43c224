#pragma once
// Scripted capture sources on the fake clock. The duplication hands out the frames of a script,
// one per acquire, waiting the whole timeout of the acquire whenever the script has none (a
// still screen); the window capture hands out a frame per pass from a script. Both log what
// they were asked in order, and note how many status messages had been sent when they were
// dropped, so that a test sees everything released before the test's message.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <format>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/fake_clock.h"
#include "execute/capture/capture_display_source.h"
#include "execute/capture/capture_window_source.h"

namespace pm::test {

using namespace std::chrono_literals;

inline constexpr std::int32_t E_ACCESS_LOST = static_cast<std::int32_t>(0x887A0026u);
inline constexpr std::uint32_t SCREEN_WIDTH = 1920;
inline constexpr std::uint32_t SCREEN_HEIGHT = 1080;

// One acquire's answer.
struct ScriptedFrame {
  DisplayFrame frame{1, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
  std::vector<Rect> rects;
  // How long after the acquire began the frame arrived.
  Clock::Duration arrives_after = 0ms;
  std::optional<CaptureError> acquire_error;
  std::optional<CaptureError> rects_error;
  std::optional<CaptureError> release_error;
};

// A frame that changed only in `rects`, each counted as one move or dirty rectangle of the
// metadata.
inline ScriptedFrame changed(std::vector<Rect> rects, std::uint32_t accumulated = 1) {
  ScriptedFrame f;
  f.frame.accumulated_frames = accumulated;
  f.frame.metadata_bytes = static_cast<std::uint32_t>(rects.size() * 16);
  f.rects = std::move(rects);
  return f;
}

// What the scripted sources saw, shared with the test after they are gone.
struct CaptureLog {
  std::vector<std::string> calls;
  // Messages already sent when the source was dropped; none while it lives.
  std::optional<std::size_t> messages_at_release;
};

class ScriptedDuplication final : public DisplayDuplication {
 public:
  ScriptedDuplication(FakeClock& clock, std::deque<ScriptedFrame> script, CaptureLog& log,
                      std::function<std::size_t()> messages)
      : clock_(clock), script_(std::move(script)), log_(log), messages_(std::move(messages)) {}
  ~ScriptedDuplication() override {
    if (held_) log_.calls.push_back("dropped while holding a frame");
    log_.messages_at_release = messages_();
  }

  std::expected<std::optional<DisplayFrame>, CaptureError> acquire_frame(
      std::chrono::milliseconds timeout) override {
    log_.calls.push_back(std::format("acquire {}", timeout));
    if (script_.empty()) {
      clock_.sleep(timeout);
      return std::nullopt;
    }
    ScriptedFrame next = std::move(script_.front());
    script_.pop_front();
    if (next.acquire_error) return std::unexpected(*next.acquire_error);
    clock_.sleep(next.arrives_after);
    current_ = std::move(next);
    held_ = true;
    return current_.frame;
  }
  std::expected<void, CaptureError> copy_whole_frame() override {
    log_.calls.push_back("copy whole frame");
    return {};
  }
  std::expected<std::vector<Rect>, CaptureError> changed_rects(
      std::uint32_t metadata_bytes) override {
    log_.calls.push_back(std::format("rects of {} bytes", metadata_bytes));
    if (current_.rects_error) return std::unexpected(*current_.rects_error);
    return current_.rects;
  }
  void copy_region(const Rect& r) override {
    log_.calls.push_back(std::format("copy {},{},{},{}", r.left, r.top, r.right, r.bottom));
  }
  std::expected<void, CaptureError> release_frame() override {
    log_.calls.push_back("release");
    held_ = false;
    if (current_.release_error) return std::unexpected(*current_.release_error);
    return {};
  }

 private:
  FakeClock& clock_;
  std::deque<ScriptedFrame> script_;
  CaptureLog& log_;
  std::function<std::size_t()> messages_;
  ScriptedFrame current_;
  bool held_ = false;
};

// The window capture's script: whether it is supported, the item, and one answer per pass.
struct WindowScript {
  std::optional<CaptureError> runtime_error;
  bool supported = true;
  std::optional<CaptureError> item_error;
  CaptureSize size{800, 600};
  std::optional<CaptureError> session_error;
  std::optional<CaptureError> start_error;
  // Per pass; beyond its end every pass has a frame of `size`.
  std::deque<std::expected<std::optional<CaptureSize>, CaptureError>> frames;
};

class ScriptedWindowCapture {
 public:
  ScriptedWindowCapture(WindowScript script, std::function<std::size_t()> messages)
      : script_(std::move(script)), messages_(std::move(messages)) {}

  // As the executor's hook receives it.
  [[nodiscard]] OpenWindowCapture opener() {
    return [this]() -> std::expected<std::unique_ptr<WindowCaptureRuntime>, CaptureError> {
      log.calls.push_back("join runtime");
      if (script_.runtime_error) return std::unexpected(*script_.runtime_error);
      return std::make_unique<Runtime>(*this);
    };
  }

  CaptureLog log;

 private:
  class Session final : public WindowCaptureSession {
   public:
    explicit Session(ScriptedWindowCapture& owner) : owner_(owner) {}
    ~Session() override { owner_.log.calls.push_back("close session, pool and device"); }
    std::expected<void, CaptureError> start() override {
      owner_.log.calls.push_back("start");
      if (owner_.script_.start_error) return std::unexpected(*owner_.script_.start_error);
      return {};
    }
    std::expected<std::optional<CaptureSize>, CaptureError> next_frame() override {
      ++owner_.passes_;
      auto& frames = owner_.script_.frames;
      if (frames.empty()) return owner_.script_.size;
      auto next = std::move(frames.front());
      frames.pop_front();
      return next;
    }

   private:
    ScriptedWindowCapture& owner_;
  };
  class Item final : public WindowCaptureItem {
   public:
    explicit Item(ScriptedWindowCapture& owner) : owner_(owner) {}
    ~Item() override { owner_.log.calls.push_back("release item"); }
    CaptureSize size() const override { return owner_.script_.size; }
    std::expected<std::unique_ptr<WindowCaptureSession>, CaptureError> open_session() override {
      owner_.log.calls.push_back("open session");
      if (owner_.script_.session_error) return std::unexpected(*owner_.script_.session_error);
      return std::make_unique<Session>(owner_);
    }

   private:
    ScriptedWindowCapture& owner_;
  };
  class Runtime final : public WindowCaptureRuntime {
   public:
    explicit Runtime(ScriptedWindowCapture& owner) : owner_(owner) {}
    ~Runtime() override {
      owner_.log.calls.push_back("leave runtime");
      owner_.log.messages_at_release = owner_.messages_();
    }
    bool capture_supported() override {
      owner_.log.calls.push_back("supported?");
      return owner_.script_.supported;
    }
    std::expected<std::unique_ptr<WindowCaptureItem>, CaptureError> item_for(
        WindowHandle window) override {
      owner_.log.calls.push_back(std::format("item for {:#x}", window));
      if (owner_.script_.item_error) return std::unexpected(*owner_.script_.item_error);
      return std::make_unique<Item>(owner_);
    }

   private:
    ScriptedWindowCapture& owner_;
  };

 public:
  // Passes that asked the pool for a frame.
  [[nodiscard]] std::size_t passes() const noexcept { return passes_; }

 private:
  WindowScript script_;
  std::function<std::size_t()> messages_;
  std::size_t passes_ = 0;
};

}  // namespace pm::test
