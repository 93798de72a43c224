#pragma once
// The per-user profile folder and the rulebook the desktop program starts with: the folder
// under the local application data, the starter rulebook written on first run, and the choice
// between the last accepted rulebook and the starter.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "execute/loaded_rulebook.h"
#include "rules/starter.h"
#include "shell/shell_port.h"

namespace pm {

inline constexpr std::string_view PROFILE_FOLDER_NAME = "Pellmoran";
inline constexpr std::string_view RULES_FILE = "rules.yaml";
inline constexpr std::string_view LAST_GOOD_FILE = "last-good.yaml";
inline constexpr std::string_view LAST_GOOD_NEW_FILE = "last-good.new";
// The starter's text on its way to rules.yaml at the first start.
inline constexpr std::string_view RULES_NEW_FILE = "rules.new";

inline constexpr std::string_view MISSING_LOCAL_PROFILE = "Missing local profile";

// `folder` joined with `name` by the system's path separator.
[[nodiscard]] std::string profile_path(std::string_view folder, std::string_view name);

// The profile folder under the value of LOCALAPPDATA; "Missing local profile" when the variable
// is not set, and also when it is empty or not an absolute path, which would put the profile
// under whatever folder the program was started from.
[[nodiscard]] std::expected<std::string, std::string> profile_folder(
    std::optional<std::string_view> local_app_data);

// Writes the starter rulebook as rules.yaml when the system reports that the file does not
// exist, and only then: a rules.yaml that cannot be examined for another reason is left for the
// reload pass to report. The text goes to rules.new, flushed, and is moved to rules.yaml only
// while that name is free: a rules.yaml made meanwhile is the user's and stays, and a write cut
// short leaves no rules.yaml, so the next start tries again. A failure is the error's display
// text, and rules.new is removed.
[[nodiscard]] std::expected<void, std::string> write_first_run_rulebook(ShellPort& shell,
                                                                        std::string_view folder);

// The rulebook in force at start: last-good.yaml when it reads and compiles, else the starter
// rulebook, whose failure to compile is the compiler's message even when last-good.yaml
// compiled. A failure of last-good.yaml is dropped without a word. rules.yaml is not read here:
// the first reload pass does that.
[[nodiscard]] std::expected<SharedRulebook, std::string> rulebook_at_start(
    ShellPort& shell, std::string_view folder, std::string_view starter = STARTER_RULEBOOK);

}  // namespace pm
