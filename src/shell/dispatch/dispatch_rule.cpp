#include "shell/dispatch/dispatch_rule.h"

#include <optional>
#include <string>
#include <utility>

#include "execute/job.h"
#include "execute/run/begin_command.h"
#include "execute/target/target_window.h"
#include "rules/router.h"
#include "shell/dispatch/dispatch_checks.h"
#include "shell/palette/palette_refresh.h"
#include "shell/palette/palette_toggle.h"

namespace pm {
namespace {

struct Choice {
  TargetWindow target;
  std::size_t rule = 0;
  std::optional<std::string> text;
};

void refuse(const DispatchPorts& ports, std::string_view text) {
  ports.shell.show_status(text, true);
}

[[nodiscard]] std::optional<Choice> shortcut_choice(const UiState& ui, const DispatchPorts& ports,
                                                    std::size_t rule) {
  // Rule shortcuts do nothing while the palette is open.
  if (ports.shell.palette_visible()) return std::nullopt;
  auto target = capture_target(ports.desktop, ports.desktop.foreground_window(),
                               ui.rulebook->compiled.exclusions);
  if (!target) {
    refuse(ports, target.error());
    return std::nullopt;
  }
  return Choice{std::move(*target), rule, std::nullopt};
}

[[nodiscard]] std::optional<Choice> palette_choice(UiState& ui, const DispatchPorts& ports) {
  if (ports.desktop.foreground_window() != ports.shell.palette_window()) return std::nullopt;
  if (!ui.target) {
    refuse(ports, DISPATCH_NO_TARGET);
    return std::nullopt;
  }
  Choice choice{*ui.target, 0, std::nullopt};
  // Enter may come before the edit change was processed: the rows must match what is typed.
  if (ports.shell.palette_text() != ui.query) refresh_palette(ui, ports.shell, ports.flags);
  if (const auto row = selected_rule(ui.row_rules, ports.shell.palette_selection())) {
    choice.rule = *row;
    return choice;
  }
  std::string typed = ports.shell.palette_text();
  const RouteOutcome route = route_command(ui.rulebook->compiled, choice.target.app, typed);
  if (!route.is_unique()) {
    // The palette's status line explains the outcome.
    refresh_palette(ui, ports.shell, ports.flags);
    return std::nullopt;
  }
  choice.rule = route.rule;
  choice.text = std::move(typed);
  return choice;
}

// The foreground goes back to the target; a run starts only while the target holds it, or, for
// the palette, while the hand-over may still be on its way.
[[nodiscard]] bool hand_foreground_back(UiState& ui, const DispatchPorts& ports,
                                        TriggerKind trigger, WindowHandle target) {
  if (trigger == TriggerKind::Shortcut) return ports.desktop.foreground_window() == target;
  close_palette(ui, ports.shell, ports.desktop, true);
  const WindowHandle now = ports.desktop.foreground_window();
  return now == target || now == 0 || now == ports.shell.palette_window();
}

}  // namespace

void dispatch_rule(UiState& ui, const DispatchPorts& ports, TriggerKind trigger, std::size_t rule,
                   Clock::TimePoint dispatched_at) {
  if (ports.flags.paused.is_set()) {
    refuse(ports, DISPATCH_PAUSED);
    return;
  }
  std::optional<Choice> choice = trigger == TriggerKind::Shortcut ? shortcut_choice(ui, ports, rule)
                                                                  : palette_choice(ui, ports);
  if (!choice) return;
  if (!rule_fits_target_app(ui.rulebook->compiled, choice->rule, choice->target.app)) {
    refuse(ports, DISPATCH_RULE_UNAVAILABLE);
    return;
  }
  if (auto begun = begin_command(ports.flags, ports.desktop); !begun) {
    refuse(ports, begun.error());
    return;
  }
  if (!hand_foreground_back(ui, ports, trigger, choice->target.hwnd)) {
    ports.flags.command_running.clear();
    refuse(ports, DISPATCH_FOCUS_CHANGED);
    return;
  }
  RunJob run{
      .target = std::move(choice->target),
      .text = std::move(choice->text),
      .dispatched_at = dispatched_at,
      .rulebook = ui.rulebook,
      .rule_index = choice->rule,
      .trigger = trigger,
  };
  if (!ports.shell.send_job(Job{std::move(run)})) {
    // Without the executor nothing can run: commands stay paused until a restart.
    ports.flags.command_running.clear();
    ports.flags.paused.set();
    ports.flags.stop_requested.set();
    refuse(ports, DISPATCH_EXECUTOR_UNAVAILABLE);
  }
}

}  // namespace pm
