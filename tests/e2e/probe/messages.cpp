// Messages to the desktop program's palette window, as the system, a restarted shell or another
// process would send them, some at the moment a rule's window action reaches its target.
#include <cwchar>

#include "probe/commands.h"
#include "windows/fixtures/clamped_window.h"

namespace pm::e2e {
namespace {

[[nodiscard]] UINT hex(const wchar_t* word) {
  return static_cast<UINT>(std::wcstoul(word, nullptr, 16));
}

}  // namespace

int post(const Call& call) {
  HWND palette = palette_window();
  if (palette == nullptr) return 1;
  const WPARAM w = static_cast<WPARAM>(std::wcstoull(call.args[1], nullptr, 10));
  const LPARAM l =
      call.args.size() >= 3 ? static_cast<LPARAM>(std::wcstoll(call.args[2], nullptr, 10)) : 0;
  const BOOL posted = PostMessageW(palette, hex(call.args[0]), w, l);
  return Answer().add("posted", posted ? 1 : 0).write(call);
}

int post_named(const Call& call) {
  HWND palette = palette_window();
  const UINT message = RegisterWindowMessageW(call.args[0]);
  const BOOL posted = palette != nullptr && message != 0 && PostMessageW(palette, message, 0, 0);
  return Answer().add("posted", posted ? 1 : 0).write(call);
}

int broadcast_named(const Call& call) {
  const UINT message = RegisterWindowMessageW(call.args[0]);
  const BOOL sent = message != 0 && SendNotifyMessageW(HWND_BROADCAST, message, 0, 0);
  return Answer().add("sent", sent ? 1 : 0).write(call);
}

// The clamped fixture keeps its size, so a window action on it is still verifying when the
// fixture's resize event is set: an event posted then arrives during the run.
int await_resize(const Call& call) {
  namespace clamped = win::test::clamped;
  HWND fixture = nullptr;
  for (const ULONGLONG give_up = GetTickCount64() + 20000; fixture == nullptr;) {
    fixture = FindWindowW(nullptr, clamped::TITLE);
    if (fixture == nullptr && GetTickCount64() > give_up) return 1;
    if (fixture == nullptr) Sleep(10);
  }
  HANDLE resized =
      OpenEventW(SYNCHRONIZE, FALSE, clamped::resize_event_name(process_of(fixture)).c_str());
  if (resized == nullptr) return 1;
  SetForegroundWindow(fixture);
  Answer answer;
  if (answer.add("armed", 1).write(call) != 0) return 3;
  const bool reached = WaitForSingleObject(resized, 20000) == WAIT_OBJECT_0;
  CloseHandle(resized);
  answer.add("resized", reached ? 1 : 0);
  if (call.args.size() >= 2) {
    HWND palette = palette_window();
    const WPARAM w = static_cast<WPARAM>(std::wcstoull(call.args[1], nullptr, 10));
    const bool posted =
        reached && palette != nullptr && PostMessageW(palette, hex(call.args[0]), w, 0);
    answer.add("posted", posted ? 1 : 0);
  }
  return answer.write(call);
}

}  // namespace pm::e2e
