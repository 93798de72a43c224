#include "shell/profile.h"

#include "base/file.h"
#include "rules/rulebook.h"

namespace pm {

std::string profile_path(std::string_view folder, std::string_view name) {
  return join_path(folder, name);
}

std::expected<std::string, std::string> profile_folder(
    std::optional<std::string_view> local_app_data) {
  if (!local_app_data || !is_absolute_path(*local_app_data)) {
    return std::unexpected(std::string(MISSING_LOCAL_PROFILE));
  }
  return profile_path(*local_app_data, PROFILE_FOLDER_NAME);
}

std::expected<void, std::string> write_first_run_rulebook(ShellPort& shell,
                                                          std::string_view folder) {
  const std::string rules = profile_path(folder, RULES_FILE);
  const auto stat = shell.file_stat(rules);
  if (stat || !stat.error().is_not_found()) return {};
  const std::string fresh = profile_path(folder, RULES_NEW_FILE);
  if (auto written = shell.write_file_flushed(fresh, STARTER_RULEBOOK); !written) {
    (void)shell.remove_file(fresh);
    return std::unexpected(written.error().display());
  }
  auto moved = shell.rename_no_replace(fresh, rules);
  if (moved) return {};
  (void)shell.remove_file(fresh);
  // Another program made rules.yaml since the look: it is the user's now.
  if (moved.error().is_already_exists()) return {};
  return std::unexpected(moved.error().display());
}

std::expected<SharedRulebook, std::string> rulebook_at_start(ShellPort& shell,
                                                             std::string_view folder,
                                                             std::string_view starter) {
  // Stays empty if the read or the compile fails, and that emptiness is what selects the starter
  // at the end.
  SharedRulebook last_good;
  if (auto text =
          shell.read_text_capped(profile_path(folder, LAST_GOOD_FILE), RULEBOOK_MAX_BYTES)) {
    if (auto loaded = load_rulebook(std::move(*text))) last_good = std::move(*loaded);
  }
  // Compiled before the choice is made, so a broken starter shows up at every start and not just
  // when it is needed.
  auto fallback = load_rulebook(std::string(starter));
  if (!fallback) return std::unexpected(std::move(fallback.error()));
  return last_good ? last_good : *fallback;
}

}  // namespace pm
