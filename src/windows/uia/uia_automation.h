#pragma once
// The worker's automation seam over the system's UI Automation client. The calling thread joins
// COM's multithreaded apartment on the first ensure_created and leaves it when the adapter is
// dropped, after the automation object is released; every element handed out must be dropped
// before the adapter, on the same thread.
#include <cstdint>
#include <memory>
#include <string_view>

#include "worker/automation.h"

namespace pm::win {

class UiaAutomation final : public Automation {
 public:
  UiaAutomation();
  ~UiaAutomation() override;
  UiaAutomation(const UiaAutomation&) = delete;
  UiaAutomation& operator=(const UiaAutomation&) = delete;

  [[nodiscard]] AutomationResult<void> ensure_created() override;
  [[nodiscard]] AutomationResult<ElementPtr> element_from_handle(std::uint64_t window) override;
  [[nodiscard]] AutomationResult<ElementPtr> focused_element() override;
  [[nodiscard]] AutomationResult<std::unique_ptr<ElementArray>> find_all(
      AutomationElement& element, std::int32_t control_type) override;
  [[nodiscard]] std::uint32_t drive_type(std::string_view root) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace pm::win
