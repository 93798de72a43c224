/*
 * Turns the text of a rulebook into compiled rules, or into one message for the first check that
 * fails. The text is read as JSON or YAML into a document, whose settings are checked before its
 * rules. Each entry then goes through its own compiler object, which consumes the entry's phrases,
 * steps and sequence and shares one set of ids with the others. Limits that span rules, on
 * shortcuts and patterns, are applied afterwards and to enabled rules alone. The document must
 * outlive the loop, because the id set holds views into it.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <format>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/siphash.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "policy/action_text.h"
#include "policy/family.h"
#include "policy/hotkey.h"
#include "rules/byte_set.h"
#include "rules/normalize.h"
#include "rules/pattern.h"
#include "rules/rulebook.h"

namespace pm {

namespace {

using Failure = std::unexpected<std::string>;

// The first `count` characters of `text`, whole characters only.
std::string_view first_chars(std::string_view text, std::size_t count) noexcept {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) pos += decode_utf8(text, pos).length;
  return text.substr(0, pos);
}

// JSON when the first character that is not White_Space is "{"; everything else is YAML,
// including the empty and the blank text.
bool looks_like_json(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Decoded d = decode_utf8(text, pos);
    // An invalid byte ends the search like any other character that is not blank, and the answer
    // is then no.
    if (!(d.valid && is_white_space(d.code_point))) return text[pos] == '{';
    pos += d.length;
  }
  return false;
}

bool is_id_byte(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// The byte limit is also a character limit, since is_id_byte accepts ASCII alone.
bool is_valid_id(std::string_view id) noexcept {
  return !id.empty() && id.size() <= MAX_ID_BYTES && std::ranges::all_of(id, is_id_byte);
}

bool is_control(char32_t c) noexcept { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool is_valid_phrase(std::string_view phrase) noexcept {
  const auto printable_ascii = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x7F;
  };
  // An empty phrase passes all_of and is refused by the emptiness test below. A phrase with a tab
  // or another control character drops to the slower loop, which rejects it.
  if (std::ranges::all_of(phrase, printable_ascii)) {
    return !phrase.empty() && phrase.size() <= MAX_PHRASE_CHARS;  // ASCII: a byte a character
  }
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < phrase.size(); ++chars) {
    const Decoded d = decode_utf8(phrase, pos);
    if (is_control(d.code_point)) return false;
    pos += d.length;
  }
  return chars >= 1 && chars <= MAX_PHRASE_CHARS;
}

// Shortcuts compare by both fields; the order is only for the set.
struct ComboLess {
  // Two combos count as equal exactly when neither orders before the other, that is when modifiers
  // and key both match, so a failed insert means a duplicate shortcut.
  bool operator()(const KeyCombo& a, const KeyCombo& b) const noexcept {
    return std::pair(a.modifiers, a.key) < std::pair(b.modifiers, b.key);
  }
};

// The ids met so far in one rulebook, which has at most MAX_RULES: open addressing in a table of
// views twice that size, so that no id costs an allocation.
class IdSet {
 public:
  // False when the id is there already.
  [[nodiscard]] bool insert(std::string_view id) noexcept {
    std::size_t i = std::hash<std::string_view>{}(id) & (SLOTS - 1);
    // Linear probing ends because the table has at least twice as many slots as there can be
    // rules, so a free slot is left to stop at.
    while (used_[i]) {
      if (ids_[i] == id) return false;
      i = (i + 1) & (SLOTS - 1);
    }
    used_[i] = true;
    // Stores the view, not a copy: the string behind it must not move or change while the set is
    // in use.
    ids_[i] = id;
    return true;
  }

 private:
  static constexpr std::size_t SLOTS = 512;
  static_assert(SLOTS >= 2 * MAX_RULES && (SLOTS & (SLOTS - 1)) == 0);
  std::array<std::string_view, SLOTS> ids_{};
  std::array<bool, SLOTS> used_{};
};

// What one entry of `rules` compiles to, before the rulebook-wide checks of taking.
struct CompiledEntry {
  CompiledRule rule;
  // A disabled entry is still compiled in full, so its errors fail the rulebook and its id counts
  // as taken.
  bool enabled = true;
};

// Compiles one entry. Since compile moves parts out of the definition it is meant to run once, but
// it leaves the id untouched so that fail can still name the rule afterwards.
class RuleCompiler {
 public:
  // The compile takes the phrases out of the definition, normalized where they lie.
  RuleCompiler(Definition& definition, std::size_t position)
      : def_(definition), position_(position) {}

  [[nodiscard]] std::expected<CompiledEntry, std::string> compile(IdSet& ids) {
    CompiledEntry out;
    CompiledRule& rule = out.rule;

    // A malformed id never reaches the set; a malformed and a repeated id give the same message.
    if (!is_valid_id(def_.id) || !ids.insert(def_.id)) {
      return fail("use a unique lowercase ID, up to 48 characters");
    }
    // Copied, not moved: the id set keeps a view of the definition's string, and fail reads it.
    rule.id = def_.id;

    if (def_.when) {
      rule.app = app_kind_from_name(def_.when->app);
      if (!rule.app) return fail("expected msedge.exe, explorer.exe or notepad.exe");
      if (def_.when->window && *def_.when->window != window_kind_word(*rule.app)) {
        return fail("window kind does not match app");
      }
    }

    // Must follow the application check, as both the hotkey lookup and the fit of each step depend
    // on rule.app. Without a when clause it is empty, and only window actions pass.
    if (auto steps = compile_steps(rule.app); steps) {
      rule.steps = std::move(*steps);
    } else {
      return Failure(std::move(steps.error()));
    }

    // The one expectation accepted is active_tab "next" on a rule whose only step is next_tab.
    if (def_.expect &&
        (rule.steps != std::vector{Action::next_tab} || def_.expect->active_tab != "next")) {
      return fail("expectation conflicts with verified action");
    }

    Trigger& trigger = def_.trigger;
    constexpr std::string_view PHRASE_MESSAGE =
        "provide a label and up to 16 aliases of 1 to 160 characters";
    if (trigger.aliases.size() > MAX_ALIASES) return fail(PHRASE_MESSAGE);
    const std::size_t phrase_count = 1 + trigger.aliases.size();
    rule.phrases.reserve(phrase_count);
    rule.phrase_bytes.reserve(phrase_count);
    // Collected over all phrases, so the failure is reported once, after the last has been taken.
    bool phrases_valid = true;
    // Normalized where it lies and checked in the same pass, then moved into the rule.
    const auto take_phrase = [&](std::string& phrase) {
      // Each branch adds one byte set and the phrase follows, so phrases and phrase_bytes stay
      // parallel by index. The set has to be computed before the phrase is moved away.
      const PhraseScan scan = normalize_and_scan_phrase(phrase);
      if (scan.printable_ascii) {
        phrases_valid &= !phrase.empty() && phrase.size() <= MAX_PHRASE_CHARS;
        rule.phrase_bytes.push_back(scan.byte_set);
      } else {
        phrases_valid &= is_valid_phrase(phrase);
        rule.phrase_bytes.push_back(byte_set_of(phrase));
      }
      rule.phrases.push_back(std::move(phrase));
    };
    take_phrase(trigger.exact);
    for (auto& alias : trigger.aliases) take_phrase(alias);
    if (!phrases_valid) return fail(PHRASE_MESSAGE);
    // The exact phrase was taken first, so the label is its normalized form.
    rule.label = rule.phrases.front();

    if (trigger.regex) {
      const std::string& source = *trigger.regex;
      if (source.empty() || source.size() > MAX_PATTERN_BYTES) {
        return fail("pattern length must be 1 to 256 bytes");
      }
      auto pattern = compile_pattern(source);
      if (!pattern) return fail(pattern.error());
      // A pattern such as a* can match nothing at all and is refused here.
      if (pattern_full_match(**pattern, "")) return fail("pattern must not match an empty command");
      rule.pattern = std::move(*pattern);
    }

    if (trigger.sequence) {
      std::vector<std::string> words = std::move(*trigger.sequence);
      // Normalized before the checks, so these judge the words as the rule will store them. An
      // empty list passes all_of and is caught by words.empty().
      for (std::string& word : words) normalize_phrase_in_place(word);
      const bool single_words = std::ranges::all_of(words, [](const std::string& w) {
        return !w.empty() && w.find(' ') == std::string::npos;
      });
      if (words.empty() || words.size() > MAX_SEQUENCE_WORDS || !single_words) {
        return fail("sequence requires 1 to 16 single words");
      }
      rule.sequence = std::move(words);
    }

    if (def_.shortcut) {
      auto combo = parse_key_combo(*def_.shortcut);
      if (!combo) return fail(combo.error());
      rule.shortcut = *combo;
    }

    out.enabled = def_.enabled.value_or(true);
    return out;
  }

  // Builds, for example, "rule 2 (tabs): minimize must be last". The id is cut because it may be
  // the very thing that failed, and so may be overlong.
  [[nodiscard]] Failure fail(std::string_view message) const {
    return Failure(
        std::format("rule {} ({}): {}", position_, first_chars(def_.id, MAX_ID_BYTES), message));
  }

 private:
  [[nodiscard]] std::expected<std::vector<Action>, std::string> compile_steps(
      std::optional<AppKind> app) const {
    constexpr std::string_view SHAPE_MESSAGE = "specify one approved action or 1 to 10 steps";
    // Equal means both or neither were given; exactly one of action and steps is required.
    if (def_.action.has_value() == def_.steps.has_value()) return fail(SHAPE_MESSAGE);
    std::vector<Action> steps;
    if (def_.steps) {
      if (def_.steps->empty() || def_.steps->size() > MAX_STEPS) return fail(SHAPE_MESSAGE);
      // Allowed in a const method because def_ is a reference; the definition's steps are used up.
      steps = std::move(*def_.steps);
    } else if (const auto* action = std::get_if<Action>(&*def_.action)) {
      steps.push_back(*action);
    } else {
      const Chord& chord = std::get<Chord>(*def_.action);
      if (chord.type != "hotkey") return fail(SHAPE_MESSAGE);
      // Finds nothing when the rule names no application, so a hotkey rule needs a when clause.
      const auto found = hotkey_action(chord.keys, app);
      if (!found) return fail("hotkey is outside the approved actions for this app");
      steps.push_back(*found);
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Action step = steps[i];
      // Steps given by name have not been matched to the application yet: zoom_in without one
      // fails here.
      if (!action_fits(step, app)) {
        return fail(std::format("{} requires an explicit matching app", action_name(step)));
      }
      if (step == Action::minimize && i + 1 != steps.size()) return fail("minimize must be last");
    }
    return steps;
  }

  Definition& def_;
  std::size_t position_;  // counted from 1, disabled entries included
};

}  // namespace

std::expected<Rulebook, std::string> compile_rulebook(std::string_view text) {
  if (text.size() > RULEBOOK_MAX_BYTES) return Failure("rulebook exceeds 128 KiB");

  auto read = looks_like_json(text) ? read_document_json(text) : read_document_yaml(text);
  if (!read) return Failure(std::move(read.error()));
  Document& doc = *read;

  if (doc.version != RULEBOOK_VERSION || doc.rules.empty() || doc.rules.size() > MAX_RULES) {
    return Failure("expected version 1 and 1 to 256 rules");
  }

  Rulebook book;
  // The default palette goes through the same parser as a given one.
  if (auto palette = parse_key_combo(doc.palette.value_or(std::string(DEFAULT_PALETTE))); palette) {
    book.palette = *palette;
  } else {
    return Failure(std::move(palette.error()));
  }
  // Starts with the palette's combo, so no enabled rule can claim it.
  std::set<KeyCombo, ComboLess> taken{book.palette};

  book.retention_days = doc.retention_days.value_or(DEFAULT_RETENTION_DAYS);
  if (book.retention_days > MAX_RETENTION_DAYS) return Failure("retention_days must be 0 to 365");
  book.capture_fps = doc.capture_fps.value_or(DEFAULT_CAPTURE_FPS);
  if (book.capture_fps != 30 && book.capture_fps != 60) {
    return Failure("capture_fps must be 30 or 60");
  }

  IdSet ids;  // views of the document's ids, which stay in place
  std::size_t pattern_rules = 0;
  book.rules.reserve(doc.rules.size());
  for (std::size_t i = 0; i < doc.rules.size(); ++i) {
    RuleCompiler compiler(doc.rules[i], i + 1);
    auto entry = compiler.compile(ids);
    if (!entry) return Failure(std::move(entry.error()));
    // Skipped before the shared limits: a disabled rule reserves no shortcut and does not count
    // towards the patterns.
    if (!entry->enabled) continue;
    CompiledRule& rule = entry->rule;
    if (rule.shortcut && !taken.insert(*rule.shortcut).second) {
      return compiler.fail("duplicate shortcut");
    }
    if (rule.pattern && ++pattern_rules > MAX_PATTERN_RULES) {
      return Failure("limit 32 patterns per rulebook");
    }
    book.rules.push_back(std::move(rule));
  }
  // Reached with no rules when every entry was disabled; an empty list was refused earlier.
  if (book.rules.empty()) return Failure("enable at least one rule");

  // Taken from the text as received, not from the compiled rules.
  book.fingerprint = text_hash(text);

  auto exclusions = build_exclusions(doc.exclude);
  if (!exclusions) return Failure(std::move(exclusions.error()));
  book.exclusions = std::move(*exclusions);
  return book;
}

}  // namespace pm
