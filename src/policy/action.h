#pragma once
// The 20 approved actions and the applications a rule or target belongs to. Codes are fixed:
// they travel in the history journal and the worker protocol.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace pm {

enum class Action : std::uint8_t {
  snap_left = 0,
  snap_right = 1,
  maximize = 2,
  restore = 3,
  minimize = 4,
  next_tab = 5,
  previous_tab = 6,
  last_tab = 7,
  address_bar = 8,
  find_on_page = 9,
  zoom_in = 10,
  zoom_out = 11,
  reset_zoom = 12,
  page_top = 13,
  page_bottom = 14,
  parent_folder = 15,
  go_back = 16,
  go_forward = 17,
  search_folder = 18,
  edit_path = 19,
};

inline constexpr std::size_t ACTION_COUNT = 20;

inline constexpr std::array<std::string_view, ACTION_COUNT> ACTION_NAMES = {
    "snap_left",     "snap_right",   "maximize",   "restore",       "minimize",
    "next_tab",      "previous_tab", "last_tab",   "address_bar",   "find_on_page",
    "zoom_in",       "zoom_out",     "reset_zoom", "page_top",      "page_bottom",
    "parent_folder", "go_back",      "go_forward", "search_folder", "edit_path",
};

[[nodiscard]] constexpr std::string_view action_name_view(Action a) noexcept {
  return ACTION_NAMES[static_cast<std::size_t>(a)];
}

[[nodiscard]] constexpr std::optional<Action> action_from_code(std::uint64_t code) noexcept {
  if (code >= ACTION_COUNT) return std::nullopt;
  return static_cast<Action>(code);
}

// The action of exactly this name, or "unknown variant `{}`, expected one of ..." listing
// every name in code order.
[[nodiscard]] std::expected<Action, std::string> action_from_name(std::string_view name);

// The application a rule or target belongs to; a rule for any application stores 255.
enum class AppKind : std::uint8_t { Other = 0, Notepad = 1, Edge = 2, Explorer = 3 };
inline constexpr std::uint8_t ANY_APP = 255;

inline constexpr std::array<std::string_view, 4> APP_KIND_NAMES = {"Other", "Notepad", "Edge",
                                                                   "Explorer"};

[[nodiscard]] constexpr std::string_view app_kind_name(AppKind k) noexcept {
  return APP_KIND_NAMES[static_cast<std::size_t>(k)];
}

}  // namespace pm
