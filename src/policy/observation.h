#pragma once
// What the observer worker reports about a target window: the system's focused control and the
// part of the window an action touches. Plain data in wire order; the protocol writes the fields
// exactly as declared here.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pm {

// The kind of the focused edit control; Other also stands for a focus that is not an edit.
enum class FocusKind : std::uint8_t { Address = 0, Find = 1, Search = 2, Other = 3 };

inline constexpr std::array<std::string_view, 4> FOCUS_KIND_NAMES = {"Address", "Find", "Search",
                                                                     "Other"};

[[nodiscard]] constexpr std::string_view focus_kind_name(FocusKind k) noexcept {
  return FOCUS_KIND_NAMES[static_cast<std::size_t>(k)];
}

// A default-constructed Observation holds every field's empty value, which is also what an
// observation with unsafe_focus set must carry.
struct Observation {
  // A password field, a disabled or an offscreen element has the focus; nothing else was probed.
  bool unsafe_focus = false;
  bool editable = false;
  FocusKind focus = FocusKind::Other;
  // Position of the one selected tab item, counted from 0.
  std::optional<std::uint32_t> tab;
  std::uint32_t tabs = 0;
  // Identity of the tab strip: SipHash-1-3 (zero keys) over each tab name followed by 0xFF.
  std::uint64_t tab_set = 0;
  // Identity of the local folder shown, and of its parent (absent for a drive root).
  std::optional<std::uint64_t> folder;
  std::optional<std::uint64_t> parent;
  // Rounded zoom level in percent; 100 is the default zoom.
  std::optional<std::uint32_t> zoom;
  // Vertical scroll position in hundredths of a percent: 0 top, 10000 bottom.
  std::optional<std::int32_t> scroll;

  friend bool operator==(const Observation&, const Observation&) = default;
};

}  // namespace pm
