#pragma once
// Which application a target window belongs to, decided from its class name and its exact
// program path: Notepad, Edge and Explorer are recognized only where they are installed, by
// comparing the lowercased image path with paths built from the environment, read anew on
// every call.
#include <string>
#include <string_view>

#include "execute/desktop.h"
#include "policy/action.h"

namespace pm {

// One environment variable as read: not set, set to something that is not valid Unicode (an
// unpaired surrogate), or set to text.
struct EnvironmentValue {
  enum class State : std::uint8_t { missing, not_unicode, text };
  State state = State::missing;
  std::string text;  // UTF-8; meaningful only for State::text
};

[[nodiscard]] EnvironmentValue read_environment(const Desktop& desktop, std::string_view name);

// True when `variable` is text and its lowercased value followed by `suffix` is `path`, byte for
// byte.
[[nodiscard]] bool known_path_equals(const EnvironmentValue& variable, std::string_view suffix,
                                     std::string_view path);

// True when `path` lies in a package folder of Notepad directly under the lowercased
// %ProgramFiles%\WindowsApps\ and names notepad.exe.
[[nodiscard]] bool packaged_notepad_path(const EnvironmentValue& program_files,
                                         std::string_view path);

// The application of a window of class `class_name` whose program is `image_path` (already
// lowercased); Other for everything that is not a trusted Notepad, Edge or Explorer.
[[nodiscard]] AppKind trusted_target(const Desktop& desktop, std::string_view image_path,
                                     std::string_view class_name);

}  // namespace pm
