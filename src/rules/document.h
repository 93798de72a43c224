#pragma once
// The rulebook as its user wrote it, before any validation: records, their keys and what stands
// when a key is absent. Both readers, YAML and JSON, produce the same Document; the compiler
// checks the values and fills the remaining defaults.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "policy/action.h"

namespace pm {

// The applications and window titles on which nothing may run; the readers fill absent lists
// as empty. The compiled form (trimmed and lowercased) uses the same type.
struct Exclusions {
  std::vector<std::string> apps;
  std::vector<std::string> titles;

  friend bool operator==(const Exclusions&, const Exclusions&) = default;
};

// An action given by its keys; only the type "hotkey" is meaningful to the compiler.
struct Chord {
  std::string type;
  std::vector<std::string> keys;

  friend bool operator==(const Chord&, const Chord&) = default;
};

// The value of `action`: an approved action by name, or a chord. The readers try the action
// first and the chord second.
using Spec = std::variant<Action, Chord>;

// How a typed command selects the rule.
struct Trigger {
  std::string exact;
  std::vector<std::string> aliases;  // filled as empty when absent
  std::optional<std::string> regex;
  std::optional<std::vector<std::string>> sequence;

  friend bool operator==(const Trigger&, const Trigger&) = default;
};

// The value of `when`: the program file name and an optional window-kind word.
struct Scope {
  std::string app;
  std::optional<std::string> window;

  friend bool operator==(const Scope&, const Scope&) = default;
};

// The value of `expect`.
struct Expectation {
  std::string active_tab;

  friend bool operator==(const Expectation&, const Expectation&) = default;
};

// One rule.
struct Definition {
  std::string id;
  Trigger trigger;
  std::optional<Scope> when;
  std::optional<std::string> shortcut;
  std::optional<Spec> action;
  std::optional<std::vector<Action>> steps;
  std::optional<Expectation> expect;
  std::optional<bool> enabled;

  friend bool operator==(const Definition&, const Definition&) = default;
};

// The whole rulebook.
struct Document {
  std::uint16_t version = 0;
  std::optional<std::string> palette;
  std::optional<std::uint16_t> retention_days;
  std::optional<std::uint32_t> capture_fps;
  Exclusions exclude;  // filled with both lists empty when absent
  std::vector<Definition> rules;

  friend bool operator==(const Document&, const Document&) = default;
};

// Reads the whole text as one YAML document. The message carries the path of the failing item
// and its line and column where the reader knows them.
[[nodiscard]] std::expected<Document, std::string> read_document_yaml(std::string_view text);

// Reads the whole text as one JSON object followed by nothing but JSON whitespace. The message
// carries the line and the byte column where the reader stood.
[[nodiscard]] std::expected<Document, std::string> read_document_json(std::string_view text);

}  // namespace pm
