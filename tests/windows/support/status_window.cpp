#include "windows/win32.h"

#include "windows/support/status_window.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <utility>

#include "base/clock.h"
#include "shell/messages.h"

namespace pm::win::test {

namespace {

constexpr wchar_t CLASS_NAME[] = L"Pellmoran.TestStatusWindow.1";
// Drain without counting a post: what attach asks of the window's thread.
constexpr UINT DRAIN_NOW = WM_APP + 1;

}  // namespace

// Held through a pointer because the window's thread and its user data keep this address; the
// destructor joins the thread before the block is freed.
struct StatusWindow::Shared {
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  ChannelReceiver<StatusMessage> statuses;
  std::vector<StatusMessage> messages;
  std::size_t posts = 0;
  std::size_t stray_posts = 0;
  bool closed = false;

  // With `mutex` held.
  void drain() {
    for (;;) {
      // A zero wait takes only what is already queued. The loop ends when the channel is empty or
      // closed, and only the latter sets closed.
      auto next = statuses.receive_for(Clock::Duration::zero(), monotonic_clock());
      if (!next) {
        closed = next.error() == ReceiveError::Closed;
        break;
      }
      messages.push_back(std::move(*next));
    }
    changed.notify_all();
  }
};

namespace {

LRESULT CALLBACK status_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  auto* shared = reinterpret_cast<StatusWindow::Shared*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  // The pointer is still null for messages that arrive while CreateWindowExW runs; those go to the
  // default handling.
  if (shared != nullptr && (m == WM_EXECUTOR_STATUS || m == DRAIN_NOW)) {
    std::lock_guard lock(shared->mutex);
    // A notice is expected to carry zero in both parameters; one with anything else counts as
    // stray but still drains. Counting and draining share one lock, so whoever sees the new count
    // sees its messages too.
    if (m == WM_EXECUTOR_STATUS) ++(wp == 0 && lp == 0 ? shared->posts : shared->stray_posts);
    shared->drain();
    return 0;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

}  // namespace

StatusWindow::StatusWindow() : shared_(std::make_unique<Shared>()) {
  std::promise<HWND> created;
  auto window = created.get_future();
  thread_ = std::thread([&created, shared = shared_.get()] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = status_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassW(&wc);  // fails harmlessly once the class exists
    // Never shown, so that it never takes the foreground from a target.
    HWND w = CreateWindowExW(0, CLASS_NAME, L"Pellmoran test status", WS_OVERLAPPEDWINDOW, 0, 0,
                             200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    // Stored before the handle is published, so that no notice sent to that handle can find the
    // pointer null.
    if (w != nullptr) SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(shared));
    created.set_value(w);
    if (w == nullptr) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  });
  hwnd_ = window.get();
}

StatusWindow::~StatusWindow() {
  // Only the thread that created a window can destroy it, so the close is posted. Default handling
  // destroys the window, WM_DESTROY posts the quit message, and the loop ends, which lets the join
  // return.
  if (hwnd_ != nullptr) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  thread_.join();
}

void StatusWindow::attach(ChannelReceiver<StatusMessage> statuses) {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->statuses = std::move(statuses);
  }
  // A message sent before the channel was handed over may have found no one to drain it.
  PostMessageW(hwnd_, DRAIN_NOW, 0, 0);
}

std::vector<StatusMessage> StatusWindow::messages() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->messages;
}

std::size_t StatusWindow::posts() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->posts;
}

std::size_t StatusWindow::stray_posts() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->stray_posts;
}

bool StatusWindow::channel_closed() {
  std::lock_guard lock(shared_->mutex);
  // Drains here too, so the answer does not depend on a further notice; messages found on the way
  // are kept in the list.
  shared_->drain();
  return shared_->closed;
}

bool StatusWindow::wait_for_messages(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(shared_->mutex);
  // The count is a total since the window was made, not the number of new messages. A total
  // already reached returns true at once.
  return shared_->changed.wait_for(lock, limit, [&] { return shared_->messages.size() >= count; });
}

bool StatusWindow::wait_for_posts(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(shared_->mutex);
  return shared_->changed.wait_for(lock, limit, [&] { return shared_->posts >= count; });
}

}  // namespace pm::win::test
