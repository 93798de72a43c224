#include "shell/reload/reload_approval.h"

#include <algorithm>
#include <format>

#include "policy/action_text.h"

namespace pm {

PassStart reload_pass_start(bool command_running, bool palette_visible, bool forced,
                            const std::optional<RulesStamp>& seen,
                            const std::optional<RulesStamp>& now) noexcept {
  if (command_running || palette_visible) return PassStart::Busy;
  if (!forced && seen == now) return PassStart::Unchanged;
  return PassStart::Examine;
}

bool binding_is_new(const CompiledRule& rule, const Rulebook& in_force) noexcept {
  if (!rule.shortcut) return false;
  return std::ranges::none_of(in_force.rules, [&](const CompiledRule& old) {
    return old.shortcut == rule.shortcut && old.app == rule.app && old.steps == rule.steps;
  });
}

std::string approval_line(const CompiledRule& rule) {
  const std::string keys = rule.shortcut ? format_key_combo(*rule.shortcut) : std::string();
  return std::format("{}   {}   {}", keys, rule.id, steps_summary(rule.steps));
}

std::vector<std::string> shortcut_lines(const Rulebook& next, const Rulebook& in_force) {
  std::vector<std::string> lines;
  for (const CompiledRule& rule : next.rules) {
    if (binding_is_new(rule, in_force)) lines.push_back(approval_line(rule));
  }
  return lines;
}

std::vector<std::string> approval_box_texts(std::span<const std::string> lines) {
  const std::size_t groups = (lines.size() + APPROVAL_GROUP_SIZE - 1) / APPROVAL_GROUP_SIZE;
  std::vector<std::string> boxes;
  boxes.reserve(groups);
  for (std::size_t g = 0; g < groups; ++g) {
    const auto group =
        lines.subspan(g * APPROVAL_GROUP_SIZE,
                      std::min(APPROVAL_GROUP_SIZE, lines.size() - g * APPROVAL_GROUP_SIZE));
    std::string joined;
    for (const std::string& line : group) {
      if (!joined.empty()) joined += '\n';
      joined += line;
    }
    boxes.push_back(std::format(
        "Enable these global shortcuts?  ({} of {})\n\n{}\n\nAll groups must be approved to "
        "apply this rulebook.",
        g + 1, groups, joined));
  }
  return boxes;
}

bool exclusions_need_approval(const Exclusions& next, const Exclusions& in_force) noexcept {
  if (in_force.apps.empty() && in_force.titles.empty()) return false;
  return next != in_force;
}

std::string loaded_status(std::size_t rules, std::string_view palette_label) {
  return std::format("Loaded {} rules   /   {}", rules, palette_label);
}

ReloadErrorDisplay reload_error_display(std::string_view error, bool forced) {
  if (forced) return {true, std::string(error), RELOAD_WARNING_FLAGS};
  return {false, std::string(EDIT_REJECTED), 0};
}

}  // namespace pm
