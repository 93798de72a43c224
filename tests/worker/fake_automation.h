/*
 * Stands in for UI Automation with a flat list of nodes that tests fill in and refer to by index.
 * Looking up a window, the focus or a search result yields a fresh element that holds only the
 * fake and an index, so several elements can share one node. Property reads go through to the node
 * and are counted there, while searches, creation calls and live elements are counted on the fake.
 * Elements and arrays refer back to the fake, so it must outlive them.
 */
#pragma once
// A scripted UI Automation tree: every property of every element is a value or a read error,
// searches return listed descendants, and the fake counts reads, searches and live elements so
// that tests can see what was probed and that everything was released.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "worker/automation.h"

namespace pm::testing {

// The control type a node has unless the test sets another.
inline constexpr std::int32_t BUTTON_CONTROL_TYPE_ID = 50000;

// The error behind each scripted failure. A test can also assign it to a node's property to make
// reading that property fail.
inline std::unexpected<AutomationError> broken() {
  return std::unexpected(AutomationError{"scripted"});
}

// The defaults describe a readable, enabled, visible element of 100 by 20. For the last three
// properties an empty optional is a successful read of an element without such a value, which is
// different from an error.
struct FakeNode {
  AutomationResult<std::uint32_t> pid = 7;
  AutomationResult<bool> enabled = true;
  AutomationResult<bool> offscreen = false;
  AutomationResult<bool> password = false;
  AutomationResult<ElementRect> rect = ElementRect{0, 0, 100, 20};
  AutomationResult<std::int32_t> type = BUTTON_CONTROL_TYPE_ID;
  AutomationResult<std::string> name = std::string();
  AutomationResult<std::string> automation_id = std::string();
  AutomationResult<std::optional<bool>> selected = std::optional<bool>();
  AutomationResult<std::optional<double>> scroll = std::optional<double>();
  AutomationResult<std::optional<double>> zoom = std::optional<double>();
  // Descendants by control type, as node indices.
  std::map<std::int32_t, std::vector<std::size_t>> found;
  // Counts property reads, failed ones included, over all elements made for this node.
  int reads = 0;
};

class FakeAutomation final : public Automation {
 public:
  std::vector<FakeNode> nodes;
  std::map<std::uint64_t, std::size_t> windows;
  std::optional<std::size_t> focus;
  std::map<std::string, std::uint32_t, std::less<>> drives;  // root to drive type; others 1
  int create_failures = 0;  // ensure_created fails this many times first
  int create_calls = 0;
  bool created = false;
  int searches = 0;
  int live = 0;                                  // elements handed out and not yet released
  // A position within a result array, not a node index. While set, it applies to each array, and
  // length() still reports the full count.
  std::optional<std::size_t> broken_element_at;  // a search fails to hand out this position

  // The returned index stays valid as more nodes are added; a reference into nodes may not, since
  // the vector can reallocate.
  std::size_t add(FakeNode node) {
    nodes.push_back(std::move(node));
    return nodes.size() - 1;
  }

  // With create_failures at 2, calls 1 and 2 fail, call 3 creates, and call 4 returns at once,
  // leaving create_calls at 4. Calls are counted even when nothing is left to do.
  AutomationResult<void> ensure_created() override {
    ++create_calls;
    if (created) return {};
    if (create_failures > 0) {
      --create_failures;
      return broken();
    }
    created = true;
    return {};
  }

  AutomationResult<ElementPtr> element_from_handle(std::uint64_t window) override {
    const auto it = windows.find(window);
    if (it == windows.end()) return broken();
    return make(it->second);
  }

  AutomationResult<ElementPtr> focused_element() override {
    // With no focus set, the lookup is an error, not an empty element.
    if (!focus) return broken();
    return make(*focus);
  }

  AutomationResult<std::unique_ptr<ElementArray>> find_all(AutomationElement& element,
                                                           std::int32_t control_type) override;

  std::uint32_t drive_type(std::string_view root) override {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    const auto it = drives.find(root);
    return it == drives.end() ? 1 : it->second;
  }

  ElementPtr make(std::size_t index);
};

class FakeElement final : public AutomationElement {
 public:
  FakeElement(FakeAutomation& fake, std::size_t index) : fake_(fake), index_(index) {
    // Paired with the destructor, so live returns to 0 only when every element handed out has been
    // released.
    ++fake_.live;
  }
  ~FakeElement() override { --fake_.live; }
  [[nodiscard]] std::size_t index() const noexcept { return index_; }

  AutomationResult<std::uint32_t> process_id() override { return read().pid; }
  AutomationResult<bool> is_enabled() override { return read().enabled; }
  AutomationResult<bool> is_offscreen() override { return read().offscreen; }
  AutomationResult<bool> is_password() override { return read().password; }
  AutomationResult<ElementRect> bounding_rectangle() override { return read().rect; }
  AutomationResult<std::int32_t> control_type() override { return read().type; }
  AutomationResult<std::string> name() override { return read().name; }
  AutomationResult<std::string> automation_id() override { return read().automation_id; }
  AutomationResult<std::optional<bool>> is_selected() override { return read().selected; }
  AutomationResult<std::optional<double>> vertical_scroll_percent() override {
    return read().scroll;
  }
  AutomationResult<std::optional<double>> zoom_level() override { return read().zoom; }

 private:
  // Each getter goes through here, so no read escapes the count. The reference is used at once and
  // not kept, as a later add could move the node.
  FakeNode& read() {
    FakeNode& node = fake_.nodes[index_];
    ++node.reads;
    return node;
  }
  FakeAutomation& fake_;
  std::size_t index_;
};

class FakeArray final : public ElementArray {
 public:
  FakeArray(FakeAutomation& fake, std::vector<std::size_t> ids)
      : fake_(fake), ids_(std::move(ids)) {}
  AutomationResult<std::size_t> length() override { return ids_.size(); }
  AutomationResult<ElementPtr> element(std::size_t index) override {
    // An empty optional equals no index, so nothing breaks unless a test sets a position.
    if (fake_.broken_element_at == index) return broken();
    // at() throws on a position past the end, so a caller that ignores length() fails loudly.
    return fake_.make(ids_.at(index));
  }

 private:
  FakeAutomation& fake_;
  std::vector<std::size_t> ids_;
};

inline AutomationResult<std::unique_ptr<ElementArray>> FakeAutomation::find_all(
    AutomationElement& element, std::int32_t control_type) {
  ++searches;
  // The cast holds only for elements made by this fake; passing another kind of AutomationElement
  // is undefined behaviour.
  const auto& found = nodes[static_cast<FakeElement&>(element).index()].found;
  const auto it = found.find(control_type);
  // A control type with no entry gives an empty array, not an error. The indices are copied, so
  // the array is unaffected by later changes to the nodes.
  std::vector<std::size_t> ids = it == found.end() ? std::vector<std::size_t>() : it->second;
  return std::make_unique<FakeArray>(*this, std::move(ids));
}

inline ElementPtr FakeAutomation::make(std::size_t index) {
  return std::make_unique<FakeElement>(*this, index);
}

}  // namespace pm::testing
