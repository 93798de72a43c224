#include "execute/target/trusted_target.h"

#include "base/ascii_case.h"
#include "base/unicode.h"
#include "base/wide.h"

namespace pm {

namespace {

constexpr std::string_view NOTEPAD_CLASS = "notepad";
constexpr std::string_view EDGE_CLASS = "Chrome_WidgetWin_1";
constexpr std::string_view EXPLORER_CLASS = "CabinetWClass";

constexpr std::string_view SYSTEM_NOTEPAD = "\\system32\\notepad.exe";
constexpr std::string_view WINDOWS_NOTEPAD = "\\notepad.exe";
constexpr std::string_view PACKAGED_NOTEPAD_FOLDER = "\\windowsapps\\microsoft.windowsnotepad_";
constexpr std::string_view NOTEPAD_FILE = "\\notepad.exe";
constexpr std::string_view EDGE_PROGRAM = "\\microsoft\\edge\\application\\msedge.exe";
constexpr std::string_view EXPLORER_PROGRAM = "\\explorer.exe";

bool has_unpaired_surrogate(std::u16string_view units) noexcept {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return true;
  }
  return false;
}

bool path_equals(const Desktop& desktop, std::string_view variable, std::string_view suffix,
                 std::string_view path) {
  return known_path_equals(read_environment(desktop, variable), suffix, path);
}

}  // namespace

EnvironmentValue read_environment(const Desktop& desktop, std::string_view name) {
  const std::optional<std::u16string> units = desktop.environment(name);
  if (!units) return {};
  if (has_unpaired_surrogate(*units)) return {EnvironmentValue::State::not_unicode, {}};
  return {EnvironmentValue::State::text, string_from_wide(std::u16string_view(*units))};
}

bool known_path_equals(const EnvironmentValue& variable, std::string_view suffix,
                       std::string_view path) {
  if (variable.state != EnvironmentValue::State::text) return false;
  const std::string prefix = to_lower_full(variable.text);
  return path.size() == prefix.size() + suffix.size() && path.starts_with(prefix) &&
         path.ends_with(suffix);
}

bool packaged_notepad_path(const EnvironmentValue& program_files, std::string_view path) {
  if (program_files.state != EnvironmentValue::State::text) return false;
  const std::string folder =
      to_lower_full(program_files.text) + std::string(PACKAGED_NOTEPAD_FOLDER);
  // The folder piece ends with "_" and the file piece starts with "\", so the two cannot
  // overlap: a path that has both is at least as long as both together.
  return path.starts_with(folder) && path.ends_with(NOTEPAD_FILE);
}

AppKind trusted_target(const Desktop& desktop, std::string_view image_path,
                       std::string_view class_name) {
  switch (class_name.size()) {
    case NOTEPAD_CLASS.size():
      if (equals_ignore_ascii_case(class_name, NOTEPAD_CLASS) &&
          (path_equals(desktop, "SystemRoot", SYSTEM_NOTEPAD, image_path) ||
           path_equals(desktop, "SystemRoot", WINDOWS_NOTEPAD, image_path) ||
           packaged_notepad_path(read_environment(desktop, "ProgramFiles"), image_path))) {
        return AppKind::Notepad;
      }
      return AppKind::Other;
    case EDGE_CLASS.size():
      if (class_name == EDGE_CLASS &&
          (path_equals(desktop, "ProgramFiles(x86)", EDGE_PROGRAM, image_path) ||
           path_equals(desktop, "ProgramFiles", EDGE_PROGRAM, image_path) ||
           path_equals(desktop, "LOCALAPPDATA", EDGE_PROGRAM, image_path))) {
        return AppKind::Edge;
      }
      return AppKind::Other;
    case EXPLORER_CLASS.size():
      if (class_name == EXPLORER_CLASS &&
          path_equals(desktop, "SystemRoot", EXPLORER_PROGRAM, image_path)) {
        return AppKind::Explorer;
      }
      return AppKind::Other;
    default:
      return AppKind::Other;
  }
}

}  // namespace pm
