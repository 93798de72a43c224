#pragma once
// The compiled rulebook: the immutable, validated form of a rulebook text that the router, the
// palette, the checker, the worker and the executor all read. Built only by compile_rulebook.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/document.h"
#include "rules/exclusions.h"
#include "rules/normalize.h"
#include "rules/shortcut.h"

namespace re2 {
class RE2;
}

namespace pm {

inline constexpr std::size_t RULEBOOK_MAX_BYTES = 131072;
inline constexpr std::uint16_t RULEBOOK_VERSION = 1;
inline constexpr std::size_t MAX_RULES = 256;
inline constexpr std::size_t MAX_ID_BYTES = 48;
inline constexpr std::size_t MAX_ALIASES = 16;
inline constexpr std::size_t MAX_PHRASE_CHARS = 160;
inline constexpr std::size_t MAX_STEPS = 10;
inline constexpr std::size_t MAX_PATTERN_BYTES = 256;
inline constexpr std::int64_t PATTERN_SIZE_LIMIT = 131072;
inline constexpr std::int64_t PATTERN_DFA_LIMIT = 65536;
inline constexpr int PATTERN_NEST_LIMIT = 24;
inline constexpr std::size_t MAX_PATTERN_RULES = 32;
inline constexpr std::size_t MAX_SEQUENCE_WORDS = 16;
inline constexpr std::uint16_t MAX_RETENTION_DAYS = 365;

inline constexpr std::string_view DEFAULT_PALETTE = "Ctrl+Space";
inline constexpr std::uint32_t DEFAULT_CAPTURE_FPS = 30;
inline constexpr std::uint16_t DEFAULT_RETENTION_DAYS = 7;

// One enabled, validated rule.
struct CompiledRule {
  std::string id;                    // as written: 1 to 48 bytes of a-z, 0-9, "-", "." and "_"
  std::string label;                 // the normalized exact phrase, the same text as phrases[0]
  std::vector<Action> steps;         // 1 to 10; minimize only last; app actions fit `app`
  std::vector<std::string> phrases;  // normalized exact phrase, then the normalized aliases
  // byte_set_of (rules/byte_set.h) of each phrase, in the same order; filled by the compiler.
  // A rule built by other means may leave it empty, and the suggestions then compute the sets.
  std::vector<std::uint64_t> phrase_bytes;
  std::optional<std::vector<std::string>> sequence;  // normalized words, none empty or spaced
  // Compiled for a whole-text match and never matching the empty text; null when the rule has
  // no pattern. Immutable and shared: copies of a rulebook search the same program, from any
  // thread.
  std::shared_ptr<const re2::RE2> pattern;
  std::optional<KeyCombo> shortcut;
  std::optional<AppKind> app;  // Notepad, Edge or Explorer; none means any application
};

// The result of a successful compile; never changed afterwards.
struct Rulebook {
  std::vector<CompiledRule> rules;  // enabled rules in document order; an index names a rule
  SharedExclusions exclusions;      // never null in a compiled rulebook
  std::uint64_t fingerprint = 0;    // text_hash of the exact text compiled
  KeyCombo palette;
  std::uint32_t capture_fps = DEFAULT_CAPTURE_FPS;
  std::uint16_t retention_days = DEFAULT_RETENTION_DAYS;
};

// The text as passed in, YAML or JSON (JSON when the first character that is not White_Space
// is "{"), to its Rulebook, or to the one message that names the first problem. A pure
// function of the text.
[[nodiscard]] std::expected<Rulebook, std::string> compile_rulebook(std::string_view text);

// True when the rule has a pattern and it matches the whole of `normalized` (a text that has
// been through normalize_phrase). Safe to call from several threads at once.
[[nodiscard]] bool pattern_matches(const CompiledRule& rule, std::string_view normalized) noexcept;

// "notepad.exe", "msedge.exe" and "explorer.exe", compared after ASCII lowercasing of the whole
// name (no trimming, no path handling); every other name gives none, never Other.
[[nodiscard]] std::optional<AppKind> app_kind_from_name(std::string_view name) noexcept;

// The window-kind word that a rule's `when` may name for each application, compared byte for
// byte.
struct WindowKind {
  AppKind app;
  std::string_view word;
};
inline constexpr std::array<WindowKind, 3> WINDOW_KINDS = {{
    {AppKind::Notepad, "editor"},
    {AppKind::Edge, "browser"},
    {AppKind::Explorer, "folder"},
}};

// The WINDOW_KINDS word of an application; empty for Other.
[[nodiscard]] constexpr std::string_view window_kind_word(AppKind app) noexcept {
  for (const auto& kind : WINDOW_KINDS) {
    if (kind.app == app) return kind.word;
  }
  return {};
}

}  // namespace pm
