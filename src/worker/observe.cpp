#include "worker/observe.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/siphash.h"
#include "base/unicode.h"
#include "policy/family.h"

namespace pm {

namespace {

[[nodiscard]] std::unexpected<AutomationError> fail(std::string_view what) {
  return std::unexpected(AutomationError{what});
}

// A property that must read as `wanted`; anything else, a read error included, fails.
[[nodiscard]] bool reads_as(const AutomationResult<bool>& value, bool wanted) noexcept {
  return value.has_value() && *value == wanted;
}

// Expects lowercased text, as the needles are lower case. The order of the tests settles names
// that match more than one: "search or enter address" is Address, and "find in search results" is
// Find.
[[nodiscard]] FocusKind focus_kind_of(std::string_view lowered) noexcept {
  if (lowered.find("address") != std::string_view::npos ||
      lowered.find("omnibox") != std::string_view::npos)
    return FocusKind::Address;
  if (lowered.find("find") != std::string_view::npos) return FocusKind::Find;
  if (lowered.find("search") != std::string_view::npos) return FocusKind::Search;
  return FocusKind::Other;
}

// Writes to o only after every item has passed, so a failure leaves the tab fields untouched. A
// window without tab items succeeds with no selected tab, a count of 0 and the hash of no input.
[[nodiscard]] AutomationResult<void> probe_tabs(Automation& automation, AutomationElement& window,
                                                Observation& o) {
  auto items = find_all_of_type(automation, window, TAB_ITEM_CONTROL_TYPE_ID);
  if (!items) return std::unexpected(items.error());
  SipHasher13 hasher;
  std::optional<std::uint32_t> selected;
  for (std::size_t i = 0; i < items->size(); ++i) {
    // Taken out of the list so that each item is released once it has been read.
    const ElementPtr item = std::move((*items)[i]);
    if (!reads_as(item->is_password(), false)) return fail("tab item is a password field");
    if (!reads_as(item->is_enabled(), true)) return fail("tab item is disabled");
    // The result has two layers: the read may fail, or it may succeed without a value. Either one
    // fails the probe, because a skipped item could be the selected one.
    const auto is_selected = item->is_selected();
    if (!is_selected || !is_selected->has_value()) return fail("tab item without selection");
    if (**is_selected) {
      if (selected) return fail("two selected tab items");
      selected = static_cast<std::uint32_t>(i);
    }
    const auto name = item->name();
    if (!name) return fail("tab item name");
    hasher.update(*name);
    // UTF-8 has no byte 0xFF, so it marks where each name ends: tabs "ab", "c" and tabs "a", "bc"
    // hash differently. The order of the tabs counts as well.
    hasher.update("\xFF");
  }
  o.tab = selected;
  o.tabs = static_cast<std::uint32_t>(items->size());
  o.tab_set = hasher.finish();
  return {};
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must fit in 64 bits, since
// the cast is undefined beyond that.
[[nodiscard]] std::int64_t round_half_away(double value) noexcept {
  return static_cast<std::int64_t>(std::round(value));
}

// Reads the first document that is on screen and not a password field, and ignores those after it.
// When none qualifies the probe still succeeds, with scroll and zoom left as they were.
[[nodiscard]] AutomationResult<void> probe_document(Automation& automation,
                                                    AutomationElement& window, Observation& o) {
  auto documents = find_all_of_type(automation, window, DOCUMENT_CONTROL_TYPE_ID);
  if (!documents) return std::unexpected(documents.error());
  for (auto& slot : *documents) {
    const ElementPtr document = std::move(slot);
    const auto offscreen = document->is_offscreen();
    if (!offscreen) return fail("document offscreen state");
    if (*offscreen) continue;
    const auto password = document->is_password();
    if (!password) return fail("document password state");
    if (*password) continue;

    // Neither pattern can fail the observation: what cannot be read is simply not known.
    if (const auto p = document->vertical_scroll_percent(); p && p->has_value()) {
      const double percent = **p;
      // Stored in hundredths of a percent: 37.5 becomes 3750. NaN fails both comparisons, and so
      // does not reach the cast; negative values are left out too.
      if (percent >= 0.0 && percent <= 100.0)
        o.scroll = static_cast<std::int32_t>(round_half_away(percent * 100.0));
    }
    if (const auto z = document->zoom_level(); z && z->has_value()) {
      const double zoom = **z;
      if (std::isfinite(zoom) && zoom > 0.0) {
        // The limit is applied before the cast, because converting a double beyond the 32-bit
        // range is undefined. A double holds 4294967295 exactly, so MAX itself is not rounded.
        constexpr double MAX = std::numeric_limits<std::uint32_t>::max();
        const double rounded = std::round(zoom);
        o.zoom = static_cast<std::uint32_t>(rounded > MAX ? MAX : rounded);
      }
    }
    return {};
  }
  return {};
}

[[nodiscard]] constexpr bool is_separator(char c) noexcept { return c == '\\' || c == '/'; }

// Gives a folder one spelling before it is hashed: "c:\docs\" and "c:\docs" both become "c:\docs",
// and the root "c:\" becomes "c:".
[[nodiscard]] std::string_view without_trailing_backslashes(std::string_view text) noexcept {
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  return text;
}

// The parent of a path that begins with a drive root ("c:\"), by the system's path rules:
// either separator, repeated separators and "." components ignored, and no parent for the root.
[[nodiscard]] std::optional<std::string_view> parent_path(std::string_view path) noexcept {
  // The path must hold at least these three characters: substr throws on a shorter one, which
  // would end the program in a noexcept function. probe_toolbars checks this before it calls.
  constexpr std::size_t ROOT = 3;
  const std::string_view rest = path.substr(ROOT);
  std::size_t end = rest.size();
  // Drops separators and "." components at the end of rest[0, end).
  const auto trim = [&] {
    for (;;) {
      while (end > 0 && is_separator(rest[end - 1])) --end;
      // A dot counts only as a whole component: "a\." loses it, while "a." and ".." keep theirs.
      if (end > 0 && rest[end - 1] == '.' && (end == 1 || is_separator(rest[end - 2]))) {
        --end;
        continue;
      }
      return;
    }
  };
  // For "c:\docs\work\.\" this leaves "docs\work" in rest; the loop below drops "work" and the
  // second trim its separator, giving "c:\docs". For "c:\docs" end falls to 0, and the parent is
  // the root "c:\".
  trim();
  if (end == 0) return std::nullopt;
  while (end > 0 && !is_separator(rest[end - 1])) --end;
  trim();
  return path.substr(0, ROOT + end);
}

// Takes the folder from toolbars whose name holds a path on a fixed drive, and passes over the
// others. Several may show the same folder, but two different ones fail the probe. When none shows
// a path, it succeeds without setting folder or parent.
[[nodiscard]] AutomationResult<void> probe_toolbars(Automation& automation,
                                                    AutomationElement& window, Observation& o) {
  auto toolbars = find_all_of_type(automation, window, TOOL_BAR_CONTROL_TYPE_ID);
  if (!toolbars) return std::unexpected(toolbars.error());
  for (auto& slot : *toolbars) {
    const ElementPtr toolbar = std::move(slot);
    const auto offscreen = toolbar->is_offscreen();
    if (!offscreen) return fail("toolbar offscreen state");
    if (*offscreen) continue;
    const auto password = toolbar->is_password();
    if (!password) return fail("toolbar password state");
    if (*password) continue;
    const auto name = toolbar->name();
    if (!name) return fail("toolbar name");

    // Drops a label before the path: "Address: C:\Docs" becomes "C:\Docs", and "c:\docs" once
    // lowered, so that letter case does not change the hash. The drive's own colon is followed by
    // a backslash, not a space, and does not match.
    std::string_view shown = *name;
    if (const auto colon = shown.find(": "); colon != std::string_view::npos)
      shown.remove_prefix(colon + 2);
    const std::string path = to_lower_full(trim_white_space(shown));
    // The length test must come first to keep the indexing in bounds. The drive type is then asked
    // only for a root such as "c:\"; a network path like "\\server\share" already fails at its
    // first character.
    const bool local = path.size() >= 3 &&
                       ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z')) &&
                       path[1] == ':' && path[2] == '\\';
    if (!local || automation.drive_type(std::string_view(path).substr(0, 3)) != FIXED_DRIVE_TYPE)
      continue;

    const std::uint64_t folder = text_hash(without_trailing_backslashes(path));
    if (o.folder && *o.folder != folder) return fail("toolbars show different folders");
    std::optional<std::uint64_t> parent;
    // A drive root leaves parent empty. A parent that is itself the root is hashed as "c:", the
    // same form the root gets as a folder, so the two hashes can be compared.
    if (const auto up = parent_path(path)) parent = text_hash(without_trailing_backslashes(*up));
    o.folder = folder;
    o.parent = parent;
  }
  return {};
}

}  // namespace

// The length is checked before memory is reserved. A missing or failing element fails the search
// instead of shortening the list, so positions in the result match those in the array; probe_tabs
// needs this for the index of the selected tab.
AutomationResult<std::vector<ElementPtr>> find_all_of_type(Automation& automation,
                                                           AutomationElement& element,
                                                           std::int32_t control_type) {
  auto array = automation.find_all(element, control_type);
  if (!array) return std::unexpected(array.error());
  if (!*array) return fail("no element array");
  const auto length = (*array)->length();
  if (!length) return std::unexpected(length.error());
  if (*length > MAX_FOUND_ELEMENTS) return fail("too many elements");
  std::vector<ElementPtr> found;
  found.reserve(*length);
  for (std::size_t i = 0; i < *length; ++i) {
    auto item = (*array)->element(i);
    if (!item) return std::unexpected(item.error());
    if (!*item) return fail("null element");
    found.push_back(std::move(*item));
  }
  return found;
}

AutomationResult<Observation> observe_target(Automation& automation, std::uint64_t window,
                                             std::uint32_t pid, Action action) {
  if (auto created = automation.ensure_created(); !created) return std::unexpected(created.error());

  auto window_element = automation.element_from_handle(window);
  if (!window_element) return std::unexpected(window_element.error());
  if (!*window_element) return fail("no window element");
  AutomationElement& target = **window_element;
  const auto owner = target.process_id();
  if (!owner || *owner != pid) return fail("window of another process");
  if (!reads_as(target.is_enabled(), true)) return fail("window disabled");
  if (!reads_as(target.is_offscreen(), false)) return fail("window offscreen");

  Observation o;
  {
    auto focused_element = automation.focused_element();
    if (!focused_element) return std::unexpected(focused_element.error());
    if (!*focused_element) return fail("no focused element");
    AutomationElement& focused = **focused_element;

    // The first condition that holds decides; nothing after it is read.
    const auto password = focused.is_password();
    if (!password) return fail("focus password state");
    bool unsafe = *password;
    if (!unsafe) {
      const auto enabled = focused.is_enabled();
      if (!enabled) return fail("focus enabled state");
      unsafe = !*enabled;
    }
    if (!unsafe) {
      const auto offscreen = focused.is_offscreen();
      if (!offscreen) return fail("focus offscreen state");
      unsafe = *offscreen;
    }
    if (unsafe) {
      Observation guarded;
      guarded.unsafe_focus = true;
      return guarded;
    }

    const auto rect = focused.bounding_rectangle();
    if (!rect) return std::unexpected(rect.error());
    if (rect->right <= rect->left || rect->bottom <= rect->top)
      return fail("empty focus rectangle");

    const auto type = focused.control_type();
    if (!type) return std::unexpected(type.error());
    if (*type == EDIT_CONTROL_TYPE_ID) {
      const auto name = focused.name();
      if (!name) return std::unexpected(name.error());
      const auto id = focused.automation_id();
      if (!id) return std::unexpected(id.error());
      o.editable = true;
      o.focus = focus_kind_of(to_lower_full(*name + " " + *id));
    }
  }

  using enum Action;
  AutomationResult<void> probed;
  if (action >= next_tab && action <= last_tab)
    probed = probe_tabs(automation, target, o);
  else if (action >= zoom_in && action <= page_bottom)
    probed = probe_document(automation, target, o);
  else if (is_valid_action(action) && action_family(action) == ActionFamily::Folder)
    probed = probe_toolbars(automation, target, o);
  if (!probed) return std::unexpected(probed.error());
  return o;
}

}  // namespace pm
