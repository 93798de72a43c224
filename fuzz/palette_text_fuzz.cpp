// Text typed or pasted into the palette, routed and ranked over a rulebook with every kind of
// trigger: the router and the suggestions agree with slow references written from their
// contracts and with each other, and the banded edit distance agrees with the full table.
//
// The first byte picks the target's application (its low two bits); with its top bit set the
// rest is two texts for the edit distance instead, and with the bit below it the rest is a
// rulebook of its own, a NUL and then the text. Otherwise the rest is the text, over a fixed
// rulebook.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "base/utf8.h"
#include "policy/family.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/suggest.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Phrases that share prefixes, words and bytes, phrases that only case or white space set apart,
// non-ASCII ones whose lowercase is longer or depends on what follows, patterns that overlap the
// phrases, sequences, and the same phrase in rules for different applications.
constexpr std::string_view FIXTURE = R"yaml(version: 1
palette: Ctrl+Space
rules:
  - id: window.left
    trigger: {exact: Snap  Left, aliases: [move left, left half], regex: '(?:snap|move) (?:left|west)', sequence: [go, left]}
    action: snap_left
  - id: window.right
    trigger: {exact: snap right, aliases: [right, move right]}
    action: snap_right
  - id: window.max
    trigger: {exact: maximize, aliases: [max, big]}
    action: maximize
  - id: window.max-too
    trigger: {exact: maximise, regex: 'max(?:imi[sz]e)?|biggest'}
    action: maximize
  - id: window.restore
    trigger: {exact: restore, sequence: [put, it, back]}
    steps: [restore, snap_left]
  - id: edge.next-tab
    trigger: {exact: next tab, aliases: [tab], regex: 'tab \d{1,3}|next(?: tab)?'}
    when: {app: msedge.exe, window: browser}
    action: next_tab
  - id: edge.find
    trigger: {exact: find, aliases: [find on page, search]}
    when: {app: msedge.exe}
    action: find_on_page
  - id: explorer.find
    trigger: {exact: find, aliases: [search folder, search]}
    when: {app: explorer.exe}
    action: search_folder
  - id: explorer.up
    trigger: {exact: up, aliases: [parent folder, "d\u00E9j\u00E0 vu"], sequence: [up, one, level]}
    when: {app: explorer.exe, window: folder}
    steps: [maximize, parent_folder]
  - id: notepad.greek
    trigger: {exact: "\u039F\u0394\u039F\u03A3", aliases: ["\u03C3\u03BF\u03C6\u03AF\u03B1", "stra\u00DFe", "\u0130stanbul"]}
    when: {app: notepad.exe}
    action: snap_right
  - id: notepad.min
    trigger: {exact: minimize, aliases: [min, "  hide   all  "], regex: '[a-z]{12,}'}
    when: {app: notepad.exe, window: editor}
    steps: [maximize, minimize]
)yaml";

const pm::Rulebook& fixture() {
  static const pm::Rulebook book = [] {
    auto compiled = pm::compile_rulebook(FIXTURE);
    require(compiled.has_value());
    return std::move(*compiled);
  }();
  return book;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) pos += pm::decode_utf8(text, pos).length;
  return n;
}

std::string reference_normalize(std::string_view text) {
  std::vector<std::string> words(1);
  for (std::size_t pos = 0; pos < text.size();) {
    const pm::Decoded d = pm::decode_utf8(text, pos);
    if (d.valid && pm::is_white_space(d.code_point)) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back().append(text.substr(pos, d.length));
    }
    pos += d.length;
  }
  if (words.back().empty()) words.pop_back();
  std::string joined;
  for (const auto& word : words) joined += (joined.empty() ? "" : " ") + word;
  return pm::to_lower_full(joined);
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ') {
      words.emplace_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  return words;
}

bool reference_matches(const pm::CompiledRule& rule, std::string_view text) {
  if (std::ranges::find(rule.phrases, text) != rule.phrases.end()) return true;
  if (rule.sequence && *rule.sequence == split_words(text)) return true;
  return pm::pattern_matches(rule, text);
}

bool reference_allowed(const pm::CompiledRule& rule, pm::AppKind app) {
  if (rule.app.has_value() && *rule.app != app) return false;
  for (pm::Action step : rule.steps) {
    if (!pm::action_fits(step, app)) return false;
  }
  return true;
}

pm::RouteOutcome reference_route(const pm::Rulebook& book, pm::AppKind app,
                                 std::string_view command) {
  using pm::RouteKind;
  using pm::RouteOutcome;
  if (char_count(command) > pm::MAX_COMMAND_CHARS) return RouteOutcome::of(RouteKind::Unknown);
  const std::string text = reference_normalize(command);
  if (text.empty()) return RouteOutcome::of(RouteKind::Unknown);
  std::vector<std::size_t> allowed;
  bool elsewhere = false;
  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    if (!reference_matches(book.rules[i], text)) continue;
    if (reference_allowed(book.rules[i], app)) {
      allowed.push_back(i);
    } else {
      elsewhere = true;
    }
  }
  if (allowed.size() == 1) return RouteOutcome::unique(allowed.front());
  if (allowed.size() > 1) return RouteOutcome::of(RouteKind::Ambiguous);
  return RouteOutcome::of(elsewhere ? RouteKind::WrongApp : RouteKind::Unknown);
}

// The whole Levenshtein table.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::vector<pm::Suggestion> reference_suggestions(const pm::Rulebook& book, pm::AppKind app,
                                                  std::string_view query) {
  using Rank = pm::SuggestionRank;
  const std::string q = reference_normalize(query);
  if (char_count(q) > pm::MAX_COMMAND_CHARS) return {};
  std::vector<pm::Suggestion> out;
  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const pm::CompiledRule& rule = book.rules[i];
    if (!reference_allowed(rule, app)) continue;
    std::optional<Rank> rank;
    const auto better = [&](Rank r) {
      if (!rank || r < *rank) rank = r;
    };
    if (q.empty()) {
      better(rule.app ? Rank::Prefix : Rank::Contains);
    } else {
      if (reference_matches(rule, q)) better(Rank::Match);
      for (const std::string& phrase : rule.phrases) {
        if (phrase.starts_with(q)) better(Rank::Prefix);
        if (phrase.find(q) != std::string::npos) better(Rank::Contains);
        const std::size_t gap =
            phrase.size() > q.size() ? phrase.size() - q.size() : q.size() - phrase.size();
        if (q.size() >= pm::FUZZY_MIN_QUERY_BYTES && is_ascii(q) && is_ascii(phrase) &&
            gap <= pm::FUZZY_MAX_LENGTH_GAP && edit_distance(phrase, q) <= pm::FUZZY_MAX_DISTANCE)
          better(Rank::Fuzzy);
      }
    }
    if (rank) out.push_back({i, *rank});
  }
  std::ranges::stable_sort(out, {}, &pm::Suggestion::rank);
  return out;
}

void check_edit_distance(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::size_t limit = static_cast<unsigned char>(bytes[0]) % 6;
  bytes.remove_prefix(1);
  const std::size_t cut = bytes.find('\0');
  const std::string_view a = bytes.substr(0, cut);
  const std::string_view b = cut == std::string_view::npos ? "" : bytes.substr(cut + 1);
  require(pm::within_edit_distance(a, b, limit) == (edit_distance(a, b) <= limit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 0x80) {
    check_edit_distance(rest);
    return 0;
  }
  std::string_view text = rest;
  std::optional<pm::Rulebook> own;
  if (data[0] & 0x40) {
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return 0;
    auto compiled = pm::compile_rulebook(rest.substr(0, nul));
    if (!compiled) return 0;
    own = std::move(*compiled);
    text = rest.substr(nul + 1);
  }
  const pm::Rulebook& book = own ? *own : fixture();
  const auto app = static_cast<pm::AppKind>(data[0] & 3);

  const pm::RouteOutcome route = pm::route_command(book, app, text);
  require(route == reference_route(book, app, text));
  require(!route.is_unique() || route.rule < book.rules.size());

  const std::vector<pm::Suggestion> ranked = pm::rank_suggestions(book, app, text);
  require(ranked == reference_suggestions(book, app, text));
  std::vector<std::size_t> indices;
  for (const auto& s : ranked) indices.push_back(s.rule);
  require(pm::suggest_rules(book, app, text) == indices);
  // Without the compiler's byte sets the suggestions compute their own, to the same rows.
  pm::Rulebook bare = book;
  for (auto& rule : bare.rules) rule.phrase_bytes.clear();
  require(pm::rank_suggestions(bare, app, text) == ranked);

  // Where both length limits let the text through, the palette lists as a match exactly the
  // rules that the router would run, and normalizing again changes nothing.
  const std::string normalized = pm::normalize_phrase(text);
  if (char_count(text) <= pm::MAX_COMMAND_CHARS &&
      char_count(normalized) <= pm::MAX_COMMAND_CHARS) {
    std::vector<std::size_t> matches;
    for (const auto& s : ranked) {
      if (s.rank == pm::SuggestionRank::Match) matches.push_back(s.rule);
    }
    switch (route.kind) {
      case pm::RouteKind::Unique:
        require(matches == std::vector<std::size_t>{route.rule});
        break;
      case pm::RouteKind::Ambiguous:
        require(matches.size() >= 2);
        break;
      case pm::RouteKind::Unknown:
      case pm::RouteKind::WrongApp:
        require(matches.empty());
        break;
    }
    require(pm::normalize_phrase(normalized) == normalized);
    require(pm::route_command(book, app, normalized) == route);
  }
  return 0;
}
