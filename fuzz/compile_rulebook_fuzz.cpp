// The compiler takes any text from the user's rulebook file or from a worker request: it never
// crashes, gives the same answer twice, and whatever it accepts holds every invariant that
// the router, the palette and the executor rely on.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/siphash.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "policy/family.h"
#include "rules/rulebook.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) pos += pm::decode_utf8(text, pos).length;
  return n;
}

bool is_id_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

// Normalization the slow way, character by character, against which the fast ASCII path of
// normalize_phrase is held.
std::string reference_normalize(std::string_view text) {
  std::string joined;
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const pm::Decoded d = pm::decode_utf8(text, pos);
    if (d.valid && pm::is_white_space(d.code_point)) {
      pending_space = !joined.empty();
    } else {
      if (pending_space) joined += ' ';
      pending_space = false;
      joined.append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  return pm::to_lower_full(joined);
}

void check_rule(const pm::CompiledRule& rule) {
  require(!rule.id.empty() && rule.id.size() <= pm::MAX_ID_BYTES);
  for (char c : rule.id) require(is_id_byte(c));

  require(!rule.phrases.empty() && rule.phrases.size() <= 1 + pm::MAX_ALIASES);
  require(rule.label == rule.phrases.front());
  for (const auto& phrase : rule.phrases) {
    const std::size_t chars = char_count(phrase);
    require(chars >= 1 && chars <= pm::MAX_PHRASE_CHARS);
    require(pm::normalize_phrase(phrase) == phrase);
    // Matching a phrase against the pattern must be safe whatever the phrase holds.
    (void)pm::pattern_matches(rule, phrase);
  }

  require(!rule.steps.empty() && rule.steps.size() <= pm::MAX_STEPS);
  for (std::size_t i = 0; i < rule.steps.size(); ++i) {
    require(pm::action_fits(rule.steps[i], rule.app));
    require(rule.steps[i] != pm::Action::minimize || i + 1 == rule.steps.size());
  }
  require(!rule.app || *rule.app != pm::AppKind::Other);

  if (rule.pattern) require(!pm::pattern_matches(rule, ""));
  if (rule.sequence) {
    require(!rule.sequence->empty() && rule.sequence->size() <= pm::MAX_SEQUENCE_WORDS);
    for (const auto& word : *rule.sequence) {
      require(!word.empty() && word.find(' ') == std::string::npos);
    }
  }
}

void check_book(std::string_view text, const pm::Rulebook& book) {
  require(!book.rules.empty() && book.rules.size() <= pm::MAX_RULES);
  require(book.fingerprint == pm::text_hash(text));
  require(book.retention_days <= pm::MAX_RETENTION_DAYS);
  require(book.capture_fps == 30 || book.capture_fps == 60);
  require(book.exclusions != nullptr);
  require(book.exclusions->apps.size() + book.exclusions->titles.size() <= pm::MAX_EXCLUSIONS);

  std::set<std::string> ids;
  std::set<std::pair<std::uint32_t, std::uint32_t>> shortcuts{
      {book.palette.modifiers, book.palette.key}};
  std::size_t patterns = 0;
  for (const auto& rule : book.rules) {
    check_rule(rule);
    require(ids.insert(rule.id).second);
    if (rule.shortcut) {
      require(shortcuts.insert({rule.shortcut->modifiers, rule.shortcut->key}).second);
    }
    if (rule.pattern) ++patterns;
  }
  require(patterns <= pm::MAX_PATTERN_RULES);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size <= 512) require(pm::normalize_phrase(text) == reference_normalize(text));
  const auto first = pm::compile_rulebook(text);
  const auto second = pm::compile_rulebook(text);
  require(first.has_value() == second.has_value());
  if (!first) {
    require(!first.error().empty());
    require(first.error() == second.error());
    // Messages reach message boxes, the status line and the worker's JSON replies.
    if (pm::is_valid_utf8(text)) require(pm::is_valid_utf8(first.error()));
    return 0;
  }
  check_book(text, *first);
  require(first->fingerprint == second->fingerprint);
  require(first->rules.size() == second->rules.size());
  for (std::size_t i = 0; i < first->rules.size(); ++i) {
    require(first->rules[i].id == second->rules[i].id);
    require(first->rules[i].phrases == second->rules[i].phrases);
  }
  return 0;
}
