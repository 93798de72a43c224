#pragma once
// The rulebook's records as both readers see them: one table per record of its keys in order,
// the member each fills and whether it is required. The JSON and the YAML readers both read
// through the tables, so a key fills the same member in either format.
#include <cstdint>
#include <string_view>

#include "json/record_shape.h"
#include "rules/document.h"

namespace pm {

// The YAML reader takes 0 to 4 by number and treats whatever is left as `rules`, so a new key
// needs a case of its own there.
enum class DocumentKey : std::uint8_t {
  version,
  palette,
  retention_days,
  capture_fps,
  exclude,
  rules
};
// Runs from id at 0 to enabled at 7, the last being the YAML reader's default case.
enum class DefinitionKey : std::uint8_t {
  id,
  trigger,
  when,
  shortcut,
  action,
  steps,
  expect,
  enabled
};
enum class TriggerKey : std::uint8_t { exact, aliases, regex, sequence };
// The YAML reader tests for 0 and sends any other key to `window`.
enum class ScopeKey : std::uint8_t { app, window };
enum class ExpectationKey : std::uint8_t { active_tab };
// As with Scope, 0 is tested and the rest goes to `titles`.
enum class ExclusionsKey : std::uint8_t { apps, titles };

// A JSON rulebook is always an object.
inline constexpr JsonShape DOCUMENT_SHAPE{
    "struct Document",
    JsonForms::object_only,
    JsonKey{DocumentKey::version, "version", &Document::version, JsonNeed::required},
    JsonKey{DocumentKey::palette, "palette", &Document::palette, JsonNeed::optional},
    JsonKey{DocumentKey::retention_days, "retention_days", &Document::retention_days,
            JsonNeed::optional},
    JsonKey{DocumentKey::capture_fps, "capture_fps", &Document::capture_fps, JsonNeed::optional},
    JsonKey{DocumentKey::exclude, "exclude", &Document::exclude, JsonNeed::optional},
    JsonKey{DocumentKey::rules, "rules", &Document::rules, JsonNeed::required}};

// Only id and trigger are required by the table. That exactly one of action and steps is present
// is checked by the compiler.
inline constexpr JsonShape DEFINITION_SHAPE{
    "struct Definition",
    JsonKey{DefinitionKey::id, "id", &Definition::id, JsonNeed::required},
    JsonKey{DefinitionKey::trigger, "trigger", &Definition::trigger, JsonNeed::required},
    JsonKey{DefinitionKey::when, "when", &Definition::when, JsonNeed::optional},
    JsonKey{DefinitionKey::shortcut, "shortcut", &Definition::shortcut, JsonNeed::optional},
    JsonKey{DefinitionKey::action, "action", &Definition::action, JsonNeed::optional},
    JsonKey{DefinitionKey::steps, "steps", &Definition::steps, JsonNeed::optional},
    JsonKey{DefinitionKey::expect, "expect", &Definition::expect, JsonNeed::optional},
    JsonKey{DefinitionKey::enabled, "enabled", &Definition::enabled, JsonNeed::optional}};

// An absent `aliases` leaves a plain empty list, while regex and sequence keep absence apart from
// an empty value.
inline constexpr JsonShape TRIGGER_SHAPE{
    "struct Trigger", JsonKey{TriggerKey::exact, "exact", &Trigger::exact, JsonNeed::required},
    JsonKey{TriggerKey::aliases, "aliases", &Trigger::aliases, JsonNeed::optional},
    JsonKey{TriggerKey::regex, "regex", &Trigger::regex, JsonNeed::optional},
    JsonKey{TriggerKey::sequence, "sequence", &Trigger::sequence, JsonNeed::optional}};

// The whole of `when` may be left out, but once it is present it must name an app.
inline constexpr JsonShape SCOPE_SHAPE{
    "struct Scope", JsonKey{ScopeKey::app, "app", &Scope::app, JsonNeed::required},
    JsonKey{ScopeKey::window, "window", &Scope::window, JsonNeed::optional}};

inline constexpr JsonShape EXPECTATION_SHAPE{"struct Expectation",
                                             JsonKey{ExpectationKey::active_tab, "active_tab",
                                                     &Expectation::active_tab, JsonNeed::required}};

// Neither list is required, so an empty `exclude` record is valid and excludes nothing.
inline constexpr JsonShape EXCLUSIONS_SHAPE{
    "struct Exclusions",
    JsonKey{ExclusionsKey::apps, "apps", &Exclusions::apps, JsonNeed::optional},
    JsonKey{ExclusionsKey::titles, "titles", &Exclusions::titles, JsonNeed::optional}};

// Shared by both readers, so that an action of neither form is described in the same words.
inline constexpr std::string_view SPEC_MISMATCH =
    "data did not match any variant of untagged enum Spec";

}  // namespace pm
