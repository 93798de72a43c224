#pragma once
// A second adapter behind the worker's observation walk, for tests only: it reads standard Win32
// controls of another process through window messages and the system's window facts, the way
// the system's own proxies for those controls do, where the system's UI Automation cannot.
//
// What the walk sees:
//   - an element is a window, or one item of a tab control;
//   - the focus is the foreground thread's focus window (GetGUIThreadInfo);
//   - the owner is the window's process; enabled and visible are the window's own states, and a
//     window whose top-level window is minimized is offscreen;
//   - the control type follows the window class (an edit, a tab control, a static text, a
//     button, a toolbar); any other class is a window when top-level and a pane otherwise;
//   - an edit is named after the static label just before it, mnemonic marks removed, and is a
//     password field with ES_PASSWORD; other windows are named by their text; a child's
//     automation id is its control id;
//   - a tab control's items are counted with TCM_GETITEMCOUNT, the selected one is the one
//     TCM_GETCURSEL gives when the search is made (read once for all items, so that a walk
//     never sees a switch half-way), and an item's name is its text, read with TCM_GETITEMW
//     through a buffer in the control's own process (a pointer of ours would mean nothing
//     there);
//   - nothing has a scroll or zoom pattern;
//   - a search lists the visible descendants in the order EnumChildWindows gives them, each tab
//     control's items in place of the control when tab items are asked for.
#include <cstdint>
#include <memory>
#include <string_view>

#include "worker/automation.h"

namespace pm::win::test {

inline constexpr std::int32_t BUTTON_CONTROL_TYPE_ID = 50000;
inline constexpr std::int32_t TAB_CONTROL_TYPE_ID = 50018;
inline constexpr std::int32_t TEXT_CONTROL_TYPE_ID = 50020;
inline constexpr std::int32_t WINDOW_CONTROL_TYPE_ID = 50032;
inline constexpr std::int32_t PANE_CONTROL_TYPE_ID = 50033;

class Win32ControlsAutomation final : public Automation {
 public:
  // Nothing to create: window messages need no object.
  [[nodiscard]] AutomationResult<void> ensure_created() override { return {}; }
  [[nodiscard]] AutomationResult<ElementPtr> element_from_handle(std::uint64_t window) override;
  [[nodiscard]] AutomationResult<ElementPtr> focused_element() override;
  [[nodiscard]] AutomationResult<std::unique_ptr<ElementArray>> find_all(
      AutomationElement& element, std::int32_t control_type) override;
  [[nodiscard]] std::uint32_t drive_type(std::string_view root) override;
};

}  // namespace pm::win::test
