#pragma once
// What the palette shows for the text typed so far: the rules behind its rows, each row's title,
// detail and glyph, the header naming the target's kind and the status line. Recomputed from
// scratch on every edit, over the rulebook in force; with no target (a refused capture) the
// palette only previews the rules whose label holds the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/router.h"
#include "rules/rulebook.h"

namespace pm {

// The header, by the target's AppKind + 1; 0 without a target.
inline constexpr std::array<std::string_view, 5> TARGET_LABELS = {
    "No target", "Window", "Notepad", "Microsoft Edge", "File Explorer"};

// A one-step rule's detail, by the rule's app + 1; 0 for a rule for any application.
inline constexpr std::array<std::string_view, 5> APP_LABELS = {"Window", "Window", "Notepad",
                                                               "Microsoft Edge", "File Explorer"};

inline constexpr std::string_view PALETTE_PAUSED = "Paused. Resume in Options";
inline constexpr std::string_view PALETTE_PREVIEW = "Preview only. Focus an app and press {}";
inline constexpr std::string_view PALETTE_NO_ROWS =
    "No matching rules. Try \u201Csnap right\u201D or clear the search.";
inline constexpr std::string_view PALETTE_AVAILABLE = "{} available commands";
inline constexpr std::string_view PALETTE_UNIQUE = "Matching commands";
inline constexpr std::string_view PALETTE_AMBIGUOUS = "Multiple matches. Select a command below.";
inline constexpr std::string_view PALETTE_SUGGESTIONS = "Suggestions only. Choose a row to run it.";
inline constexpr std::string_view PALETTE_STEPS = "{} steps";

struct PaletteRow {
  std::string title;
  std::string detail;
  std::uint8_t first_action = 0;  // the Action code of the rule's first step
  friend bool operator==(const PaletteRow&, const PaletteRow&) = default;
};

[[nodiscard]] std::string_view target_label(std::optional<AppKind> target_app) noexcept;

// The rules listed for the typed text, as rulebook indices in list order: with a target, the
// ranked suggestions for its application; without one, every rule whose label holds the text
// lowercased (not trimmed, so a blank matches only labels with one), in rulebook order.
[[nodiscard]] std::vector<std::size_t> palette_row_rules(const Rulebook& book,
                                                         std::optional<AppKind> target_app,
                                                         std::string_view text);

// A rule's row: its label with a capital first character; its shortcut, else for one step the
// application it runs in, else its number of steps; its first step's glyph.
[[nodiscard]] PaletteRow palette_row(const CompiledRule& rule);

// The list box string of a row, which is what the list reports to accessibility tools.
[[nodiscard]] std::string palette_row_string(const PaletteRow& row);

// What decides the status line, first match winning: paused; a notice while nothing is typed;
// no target; no rows; nothing typed; the route outcome of the typed text (with a target only).
struct PaletteLineFacts {
  bool paused = false;
  std::string_view notice;
  std::string_view text;
  bool has_target = false;
  std::size_t rows = 0;
  RouteKind route = RouteKind::Unknown;
  std::string_view shortcut_label;  // palette_shortcut_label
};

[[nodiscard]] std::string palette_status_line(const PaletteLineFacts& facts);

struct PaletteView {
  std::vector<std::size_t> row_rules;
  std::vector<PaletteRow> rows;
  std::string message;
  std::string_view header;
  friend bool operator==(const PaletteView&, const PaletteView&) = default;
};

// Everything a refresh stores and shows for the typed text.
[[nodiscard]] PaletteView palette_view(const Rulebook& book, std::optional<AppKind> target_app,
                                       std::string_view text, bool paused, std::string_view notice,
                                       std::string_view shortcut_label);

}  // namespace pm
