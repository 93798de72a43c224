#pragma once
// The worker's narrow view of UI Automation: elements, their properties and three patterns,
// descendant searches and drive types. One implementation talks to the system's automation
// object; tests script a tree of their own. Every call returns plain data or a failure, whose
// cause is never shown to anyone.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

// Control types and drive types by their system values.
inline constexpr std::int32_t EDIT_CONTROL_TYPE_ID = 50004;
inline constexpr std::int32_t TAB_ITEM_CONTROL_TYPE_ID = 50019;
inline constexpr std::int32_t TOOL_BAR_CONTROL_TYPE_ID = 50021;
inline constexpr std::int32_t DOCUMENT_CONTROL_TYPE_ID = 50030;
inline constexpr std::uint32_t FIXED_DRIVE_TYPE = 3;

// Both fields are for a debugger and for tests; neither is ever reported.
struct AutomationError {
  std::string_view what;
  // The HRESULT of the system call that failed; 0 where the call succeeded but handed back
  // nothing usable, or where no call failed at all (a check of what was read).
  std::int32_t code = 0;
};

template <class T>
using AutomationResult = std::expected<T, AutomationError>;

struct ElementRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// One element, released when dropped.
class AutomationElement {
 public:
  virtual ~AutomationElement() = default;
  [[nodiscard]] virtual AutomationResult<std::uint32_t> process_id() = 0;
  [[nodiscard]] virtual AutomationResult<bool> is_enabled() = 0;
  [[nodiscard]] virtual AutomationResult<bool> is_offscreen() = 0;
  [[nodiscard]] virtual AutomationResult<bool> is_password() = 0;
  [[nodiscard]] virtual AutomationResult<ElementRect> bounding_rectangle() = 0;
  [[nodiscard]] virtual AutomationResult<std::int32_t> control_type() = 0;
  // UTF-8, each unpaired surrogate replaced by U+FFFD; a null text is empty.
  [[nodiscard]] virtual AutomationResult<std::string> name() = 0;
  [[nodiscard]] virtual AutomationResult<std::string> automation_id() = 0;
  // The patterns' current values; none when the element does not offer the pattern.
  [[nodiscard]] virtual AutomationResult<std::optional<bool>> is_selected() = 0;
  [[nodiscard]] virtual AutomationResult<std::optional<double>> vertical_scroll_percent() = 0;
  [[nodiscard]] virtual AutomationResult<std::optional<double>> zoom_level() = 0;
};

using ElementPtr = std::unique_ptr<AutomationElement>;

// The result of a search, before its elements are taken.
class ElementArray {
 public:
  virtual ~ElementArray() = default;
  [[nodiscard]] virtual AutomationResult<std::size_t> length() = 0;
  // A null element is a failure.
  [[nodiscard]] virtual AutomationResult<ElementPtr> element(std::size_t index) = 0;
};

class Automation {
 public:
  virtual ~Automation() = default;
  // Creates the automation object when there is none yet and keeps it; after a failure there is
  // still none, so the next call tries again.
  [[nodiscard]] virtual AutomationResult<void> ensure_created() = 0;
  // A null element is a failure.
  [[nodiscard]] virtual AutomationResult<ElementPtr> element_from_handle(std::uint64_t window) = 0;
  // The system-wide focus, inside the target window or not.
  [[nodiscard]] virtual AutomationResult<ElementPtr> focused_element() = 0;
  // Descendants of `element` whose control type is `control_type`, in the system's order.
  [[nodiscard]] virtual AutomationResult<std::unique_ptr<ElementArray>> find_all(
      AutomationElement& element, std::int32_t control_type) = 0;
  // The type of the drive whose root is `root` ("c:\").
  [[nodiscard]] virtual std::uint32_t drive_type(std::string_view root) = 0;
};

}  // namespace pm
