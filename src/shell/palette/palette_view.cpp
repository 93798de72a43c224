#include "shell/palette/palette_view.h"

#include <format>

#include "base/unicode.h"
#include "rules/suggest.h"

namespace pm {

namespace {

[[nodiscard]] std::string fill(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  out.replace(out.find("{}"), 2, value);
  return out;
}

}  // namespace

std::string_view target_label(std::optional<AppKind> target_app) noexcept {
  return target_app ? TARGET_LABELS[static_cast<std::size_t>(*target_app) + 1] : TARGET_LABELS[0];
}

std::vector<std::size_t> palette_row_rules(const Rulebook& book, std::optional<AppKind> target_app,
                                           std::string_view text) {
  if (target_app) return suggest_rules(book, *target_app, text);
  const std::string needle = to_lower_full(text);
  std::vector<std::size_t> rules;
  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    if (book.rules[i].label.find(needle) != std::string::npos) rules.push_back(i);
  }
  return rules;
}

PaletteRow palette_row(const CompiledRule& rule) {
  PaletteRow row;
  row.title = to_upper_first(rule.label);
  if (rule.shortcut) {
    row.detail = format_key_combo(*rule.shortcut);
  } else if (rule.steps.size() == 1) {
    row.detail = APP_LABELS[rule.app ? static_cast<std::size_t>(*rule.app) + 1 : 0];
  } else {
    row.detail = fill(PALETTE_STEPS, std::to_string(rule.steps.size()));
  }
  row.first_action = rule.steps.empty() ? 0 : static_cast<std::uint8_t>(rule.steps.front());
  return row;
}

std::string palette_row_string(const PaletteRow& row) {
  return std::format("{}   {}", row.title, row.detail);
}

std::string palette_status_line(const PaletteLineFacts& facts) {
  if (facts.paused) return std::string(PALETTE_PAUSED);
  if (!facts.notice.empty() && facts.text.empty()) return std::string(facts.notice);
  if (!facts.has_target) return fill(PALETTE_PREVIEW, facts.shortcut_label);
  if (facts.rows == 0) return std::string(PALETTE_NO_ROWS);
  if (facts.text.empty()) return fill(PALETTE_AVAILABLE, std::to_string(facts.rows));
  switch (facts.route) {
    case RouteKind::Unique:
      return std::string(PALETTE_UNIQUE);
    case RouteKind::Ambiguous:
      return std::string(PALETTE_AMBIGUOUS);
    case RouteKind::Unknown:
    case RouteKind::WrongApp:
      break;
  }
  return std::string(PALETTE_SUGGESTIONS);
}

PaletteView palette_view(const Rulebook& book, std::optional<AppKind> target_app,
                         std::string_view text, bool paused, std::string_view notice,
                         std::string_view shortcut_label) {
  PaletteView view;
  view.row_rules = palette_row_rules(book, target_app, text);
  view.rows.reserve(view.row_rules.size());
  for (const std::size_t rule : view.row_rules) view.rows.push_back(palette_row(book.rules[rule]));
  PaletteLineFacts facts{
      .paused = paused,
      .notice = notice,
      .text = text,
      .has_target = target_app.has_value(),
      .rows = view.rows.size(),
      .shortcut_label = shortcut_label,
  };
  if (target_app) facts.route = route_command(book, *target_app, text).kind;
  view.message = palette_status_line(facts);
  view.header = target_label(target_app);
  return view;
}

}  // namespace pm
