#include "shell/reload/rulebook_reload.h"

#include <expected>
#include <optional>
#include <string>

#include "shell/profile.h"
#include "shell/reload/reload_approval.h"
#include "shell/reload/shortcut_registration.h"
#include "shell/tray/tray_update.h"

namespace pm {
namespace {

void unregister_all(UiState& ui, ShellPort& shell) {
  for (const std::int32_t id : ui.hotkey_ids) shell.unregister_hotkey(id);
  ui.hotkey_ids.clear();
}

// The shortcuts of the rulebook in force come back, with whatever fallback the palette needs.
void restore_in_force(UiState& ui, ShellPort& shell) {
  unregister_all(ui, shell);
  (void)register_shortcuts(ui, shell, ui.rulebook->compiled, RegistrationMode::Lenient);
}

// Everything after the stamp; an error is the text kept for "View last error…".
std::expected<void, std::string> examine(UiState& ui, ShellPort& shell, const StopFlags& flags,
                                         bool forced) {
  auto text = shell.read_text_capped(profile_path(ui.profile_dir, RULES_FILE), RULEBOOK_MAX_BYTES);
  if (!text) return std::unexpected(text.error().display());
  auto loaded = load_rulebook(std::move(*text));
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  const SharedRulebook next = std::move(*loaded);
  const Rulebook& in_force = ui.rulebook->compiled;

  if (same_rulebook_ends_pass(forced, next->compiled.fingerprint, in_force.fingerprint)) return {};

  for (const std::string& box : approval_box_texts(shortcut_lines(next->compiled, in_force))) {
    if (shell.show_message(box, APPROVAL_BOX_FLAGS) != ANSWER_YES) {
      return std::unexpected(std::string(BINDINGS_DECLINED));
    }
  }
  if (exclusions_need_approval(*next->compiled.exclusions, *in_force.exclusions) &&
      shell.show_message(EXCLUSIONS_QUESTION, APPROVAL_BOX_FLAGS) != ANSWER_YES) {
    return std::unexpected(std::string(EXCLUSIONS_DECLINED));
  }

  unregister_all(ui, shell);
  if (auto strict = register_shortcuts(ui, shell, next->compiled, RegistrationMode::Strict);
      !strict) {
    restore_in_force(ui, shell);
    return std::unexpected(std::move(strict.error()));
  }

  const std::string new_path = profile_path(ui.profile_dir, LAST_GOOD_NEW_FILE);
  const bool saved = shell.write_file_flushed(new_path, next->text).has_value() &&
                     replace_last_good(shell, new_path, ui.profile_dir).has_value();
  if (!saved) {
    restore_in_force(ui, shell);
    return std::unexpected(std::string(CANNOT_SAVE_RULEBOOK));
  }

  ui.rulebook = next;
  if (!shell.send_job(ReloadJob{next})) {
    return std::unexpected(std::string(RELOAD_EXECUTOR_UNAVAILABLE));
  }

  update_tray(ui, shell, flags, false);
  ui.notice.clear();
  shell.show_status(loaded_status(next->compiled.rules.size(), palette_shortcut_label(ui)), false);
  return {};
}

}  // namespace

IoResult<void> replace_last_good(ShellPort& shell, std::string_view new_path,
                                 std::string_view profile_dir) {
  return shell.rename_replace(new_path, profile_path(profile_dir, LAST_GOOD_FILE));
}

void reload_rulebook(UiState& ui, ShellPort& shell, const StopFlags& flags, bool forced) {
  const bool command_running = flags.command_running.is_set();
  const bool palette_visible = shell.palette_visible();
  // Nothing is examined while busy, so the stamp stays and the next tick retries.
  if (command_running || palette_visible) return;
  std::optional<RulesStamp> now;
  if (const auto stat = shell.file_stat(profile_path(ui.profile_dir, RULES_FILE))) {
    now = RulesStamp{stat->modified, stat->size};
  }
  if (reload_pass_start(command_running, palette_visible, forced, ui.rules_stamp, now) !=
      PassStart::Examine) {
    return;
  }
  // Stored before anything can fail, so a rejected edit is not examined again until the file
  // changes or the user asks for a reload.
  ui.rules_stamp = now;

  auto outcome = examine(ui, shell, flags, forced);
  if (outcome) {
    ui.last_error.reset();
    return;
  }
  ui.last_error = std::move(outcome.error());
  const ReloadErrorDisplay display = reload_error_display(*ui.last_error, forced);
  if (display.box) {
    (void)shell.show_message(display.text, display.box_flags);
  } else {
    shell.show_status(display.text, true);
  }
}

}  // namespace pm
