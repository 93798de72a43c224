#include "shell/dispatch/dispatch_checks.h"

#include "rules/router.h"

namespace pm {

std::optional<std::size_t> selected_rule(std::span<const std::size_t> row_rules,
                                         int selection) noexcept {
  if (selection < 0 || static_cast<std::size_t>(selection) >= row_rules.size()) return std::nullopt;
  return row_rules[static_cast<std::size_t>(selection)];
}

bool rule_fits_target_app(const Rulebook& book, std::size_t rule, AppKind target_app) noexcept {
  return rule < book.rules.size() && rule_allowed_in_app(book.rules[rule], target_app);
}

}  // namespace pm
