/*
 * Checks the ranking of rule suggestions and the edit distance behind its fuzzy rank, first
 * against rows written by hand and then against slow reference versions. The fixed cases run over
 * the starter rulebook and small YAML books whose rule order is part of the expectation. The last
 * test generates books, draws queries from their own phrases and compares the result with
 * reference_ranking, which takes its distances from full_levenshtein. The random engines have
 * constant seeds, so a failure comes back on the next run with the same standard library.
 */
#include "rules/suggest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/compiled_rulebook.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/starter.h"

namespace pm {
namespace {

using test::compile_or_fail;

using R = SuggestionRank;
using Rows = std::vector<Suggestion>;

// Each row becomes rule:rank and a trailing space, so a caller can stream more text straight after
// it.
std::string describe(const Rows& rows) {
  std::string out;
  for (const Suggestion& s : rows)
    out += std::to_string(s.rule) + ":" + std::to_string(static_cast<int>(s.rank)) + " ";
  return out;
}

// With nothing typed, the rank carries the scope instead of a text match: Prefix for rules bound
// to the application, Contains for general ones. That is what lifts rules 5 to 14 over 0 to 4 in
// Edge.
TEST(SuggestRules, EmptyQueryListsTheApplicationsOwnRulesFirst) {
  Rows edge;
  for (std::size_t i = 5; i <= 14; ++i) edge.push_back({i, R::Prefix});
  // Rule 20 stands after Explorer's 15 to 19 in the rulebook. Rows of one rank keep rulebook
  // order, so it closes the Edge group.
  edge.push_back({20, R::Prefix});
  Rows explorer;
  for (std::size_t i = 15; i <= 19; ++i) explorer.push_back({i, R::Prefix});
  Rows any;
  for (std::size_t i = 0; i <= 4; ++i) any.push_back({i, R::Contains});
  edge.insert(edge.end(), any.begin(), any.end());
  explorer.insert(explorer.end(), any.begin(), any.end());

  EXPECT_EQ(rank_suggestions(test::compiled_starter(), AppKind::Edge, ""), edge);
  // Spaces and a tab normalize to an empty query, so this takes the same path as "".
  EXPECT_EQ(rank_suggestions(test::compiled_starter(), AppKind::Explorer, "  \t "), explorer);
  // Notepad and Other have no rules of their own in the starter rulebook, which leaves only the
  // general five.
  EXPECT_EQ(rank_suggestions(test::compiled_starter(), AppKind::Notepad, ""), any);
  EXPECT_EQ(rank_suggestions(test::compiled_starter(), AppKind::Other, ""), any);
}

TEST(SuggestRules, StarterRulebookQueries) {
  struct Case {
    AppKind app;
    std::string_view query;
    Rows expected;
  };
  // Rows are compared with their ranks and their order. "zoom" shows both: 10 and 11 begin with it
  // and keep rulebook order, while 12 only contains it and follows. "Zom In" is lowered first and
  // then lacks one letter, so only the fuzzy test accepts it.
  const std::vector<Case> cases = {
      {AppKind::Edge, "tab", {{5, R::Contains}, {6, R::Contains}, {7, R::Contains}}},
      {AppKind::Edge, "Zom In", {{10, R::Fuzzy}}},
      {AppKind::Edge, "zoom i", {{10, R::Prefix}}},
      {AppKind::Edge, "zoom", {{10, R::Prefix}, {11, R::Prefix}, {12, R::Contains}}},
      // The Edge rules are not offered outside Edge, however well they fit.
      {AppKind::Notepad, "tab", {}},
      {AppKind::Explorer, "zoom in", {}},
      // Two letters never get a fuzzy match; three do.
      {AppKind::Explorer, "bk", {}},
      {AppKind::Explorer, "bck", {{16, R::Fuzzy}}},
      // An alias matches as the exact phrase does.
      {AppKind::Explorer, "back", {{16, R::Match}}},
      {AppKind::Edge, "find", {{9, R::Match}}},
      {AppKind::Other, "snap", {{0, R::Prefix}, {1, R::Prefix}}},
  };
  for (const Case& c : cases) {
    const Rows got = rank_suggestions(test::compiled_starter(), c.app, c.query);
    EXPECT_EQ(got, c.expected) << "query \"" << c.query << "\" in " << app_kind_name(c.app)
                               << " gave " << describe(got);
  }
  // suggest_rules gives the rule indices of the same rows, in the same order, without the ranks.
  std::vector<std::size_t> indices = suggest_rules(test::compiled_starter(), AppKind::Edge, "tab");
  EXPECT_EQ(indices, (std::vector<std::size_t>{5, 6, 7}));
}

TEST(SuggestRules, RankDecidesAndRulebookOrderBreaksTies) {
  // The rules stand out of rank order on purpose, so the expected list can't come from rulebook
  // order alone. A pattern ('t.p') and a sequence ([top]) that accept the query count as a full
  // Match, like an exact phrase or an alias. "tip" is one substitution from "top".
  const Rulebook book = compile_or_fail(R"yaml(version: 1
rules:
  - {id: contains, trigger: {exact: go to top}, action: maximize}
  - {id: prefix, trigger: {exact: top of page}, action: maximize}
  - {id: fuzzy, trigger: {exact: tip}, action: maximize}
  - {id: exact, trigger: {exact: top}, action: maximize}
  - {id: alias-prefix, trigger: {exact: stop, aliases: [top bar]}, action: maximize}
  - {id: unrelated, trigger: {exact: unrelated}, action: maximize}
  - {id: pattern, trigger: {exact: pattern rule, regex: 't.p'}, action: maximize}
  - {id: sequence, trigger: {exact: sequence rule, sequence: [top]}, action: maximize}
  - {id: edge, trigger: {exact: top}, when: {app: msedge.exe}, action: page_top}
  - {id: exact-late, trigger: {exact: top of it, aliases: [top]}, action: maximize}
)yaml");
  // The expected rows name rules by index, so a rule added or dropped above would shift them all.
  ASSERT_EQ(book.rules.size(), 10u);
  // The alias rule's first phrase only contains the query, but its alias begins with it: each
  // test runs over all phrases before a worse rank is tried.
  const Rows expected = {{3, R::Match},  {6, R::Match},  {7, R::Match},    {9, R::Match},
                         {1, R::Prefix}, {4, R::Prefix}, {0, R::Contains}, {2, R::Fuzzy}};
  // The spaces and capitals vanish in normalizing, so this ranks as "top" does.
  const Rows got = rank_suggestions(book, AppKind::Notepad, " TOP ");
  EXPECT_EQ(got, expected) << describe(got);
  const Rows in_edge = rank_suggestions(book, AppKind::Edge, "top");
  // Edge adds rule 8 to the eight rows seen in Notepad. The size is asserted because the next line
  // indexes the rows.
  ASSERT_EQ(in_edge.size(), 9u) << describe(in_edge);
  // The matches now run 3, 6, 7, 8, 9, which puts the Edge rule fourth: being bound to the
  // application earns no lead once there is a query.
  EXPECT_EQ(in_edge[3], (Suggestion{8, R::Match})) << describe(in_edge);
}

TEST(SuggestRules, ExactRuleLeadsAnEarlierRuleItBegins) {
  const Rulebook book = compile_or_fail(R"yaml(version: 1
rules:
  - {id: longer, trigger: {exact: zoom in more}, action: maximize}
  - {id: exact, trigger: {exact: zoom in}, action: restore}
)yaml");
  // The query normalizes to "zoom in", which rule 1 equals and rule 0 merely begins with, so the
  // later rule leads.
  EXPECT_EQ(suggest_rules(book, AppKind::Other, "Zoom  In"), (std::vector<std::size_t>{1, 0}));
}

TEST(SuggestRules, FuzzyTestIsBoundedAndAsciiOnly) {
  const Rulebook book = compile_or_fail(R"yaml(version: 1
rules:
  - {id: zoom, trigger: {exact: zoom in}, action: maximize}
  - {id: cafe, trigger: {exact: "caf\u00e9 au lait"}, action: maximize}
)yaml");
  struct Case {
    std::string_view query;
    bool listed;
  };
  // The cases around "zoom in" step over the limit of two edits for each kind of edit. A swap has
  // no step of its own, so "zomo in" counts as two substitutions and just passes.
  const std::vector<Case> cases = {
      {"zxom in", true},           // one substitution
      {"zxxm in", true},           // two
      {"zxxx in", false},          // three
      {"zomo in", true},           // a swap costs two
      {"zoom inxx", true},         // two insertions
      {"zoom inxxx", false},       // three
      {"zm in", true},             // two deletions
      {"z in", false},             // three
      {"z\u00f6om in", false},     // two byte edits away, but the query is not ASCII
      {"cafe au lait", false},     // nor is the phrase
      {"caf\u00e9 au lai", true},  // a prefix needs no ASCII
  };
  for (const Case& c : cases) {
    // Only emptiness is checked, since each query is close to at most one of the two phrases.
    EXPECT_EQ(!suggest_rules(book, AppKind::Other, c.query).empty(), c.listed)
        << "query \"" << c.query << "\"";
  }
}

TEST(SuggestRules, QueryLengthIsCountedAfterNormalizing) {
  // 160 characters is the longest query that still gets rows; the queries below stand on both
  // sides of that limit.
  std::string phrase(160, 'a');
  const Rulebook book =
      compile_or_fail("version: 1\nrules:\n  - {id: long, trigger: {exact: " + phrase +
                      "}, action: maximize}\n"
                      "  - {id: snap, trigger: {exact: snap left}, action: "
                      "snap_left}\n");
  ASSERT_EQ(book.rules.size(), 2u);
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, phrase), (Rows{{0, R::Match}}));
  // One edit away and otherwise a fuzzy match, but over the limit once normalized.
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, phrase + "a"), Rows{});
  // The outer spaces are trimmed and the A is lowered, which leaves 161 letters, still one too
  // many.
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, "  " + phrase + "A  "), Rows{});

  // 161 characters as typed: too long to route, yet a query that normalizes to a phrase.
  const std::string spaced = "snap" + std::string(150, ' ') + "left   ";
  // 4 + 150 + 4 + 3 characters. Normalizing squeezes them to "snap left", nine characters, so the
  // suggestions accept what the router refuses.
  ASSERT_EQ(spaced.size(), 161u);
  EXPECT_EQ(route_command(book, AppKind::Other, spaced), RouteOutcome::of(RouteKind::Unknown));
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, spaced), (Rows{{1, R::Match}}));
}

// The banded, saturating computation must agree with the textbook full matrix.
std::size_t full_levenshtein(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits between the first i bytes of a and the first j bytes of b.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Against an empty string the cost is one edit per byte. Row and column zero must be filled
  // first, because the loops below read them.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  // The cheapest of a deletion, an insertion and a substitution wins, and equal bytes substitute
  // for nothing.
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
  return d[a.size()][b.size()];
}

TEST(WithinEditDistance, AgreesWithTheFullMatrix) {
  // Three edits are needed: k to s, e to i, and a g at the end. The limit is inclusive, so 3
  // passes and 2 fails.
  EXPECT_TRUE(within_edit_distance("kitten", "sitting", 3));
  EXPECT_FALSE(within_edit_distance("kitten", "sitting", 2));
  EXPECT_TRUE(within_edit_distance("", "ab", 2));
  EXPECT_FALSE(within_edit_distance("abc", "", 2));

  std::mt19937 rng(20240702);
  // Words of up to nine letters over only a, b and c share many letters, which brings many
  // distances near the limits tested.
  std::uniform_int_distribution<int> length(0, 9);
  std::uniform_int_distribution<int> letter(0, 2);
  auto word = [&] {
    std::string s(static_cast<std::size_t>(length(rng)), 'a');
    for (char& c : s) c = static_cast<char>('a' + letter(rng));
    return s;
  };
  for (int n = 0; n < 4000; ++n) {
    const std::string a = word();
    const std::string b = word();
    const std::size_t distance = full_levenshtein(a, b);
    // Limit 0 is included, where only equal words may pass.
    for (std::size_t limit = 0; limit <= 3; ++limit) {
      ASSERT_EQ(within_edit_distance(a, b, limit), distance <= limit)
          << "\"" << a << "\" \"" << b << "\" limit " << limit;
    }
  }
}

// The ranking written plainly from its definition: each test over all phrases in rank order,
// the full matrix for the distance, a stable sort at the end. The fast path must agree with it.
Rows reference_ranking(const Rulebook& book, AppKind app, std::string_view query) {
  const std::string q = normalize_phrase(query);
  Rows out;
  std::size_t chars = 0;
  // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "café" has five
  // bytes and counts as four.
  for (const char c : q) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  if (chars > MAX_COMMAND_CHARS) return out;
  const auto ascii = [](std::string_view s) {
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // pass as ASCII.
    return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  for (std::size_t i = 0; i < book.rules.size(); ++i) {
    const CompiledRule& rule = book.rules[i];
    if (!rule_allowed_in_app(rule, app)) continue;
    if (q.empty()) {
      // Every phrase starts with the empty string, so the text tests below could not tell a
      // general rule from an application's own.
      out.push_back({i, rule.app ? R::Prefix : R::Contains});
      continue;
    }
    const auto any = [&](auto test) { return std::ranges::any_of(rule.phrases, test); };
    // The normalized query is passed here, so patterns and sequences are tried on the same text as
    // the phrases.
    if (rule_matches(rule, q)) {
      out.push_back({i, R::Match});
    } else if (any([&](const std::string& p) { return p.starts_with(q); })) {
      out.push_back({i, R::Prefix});
    } else if (any([&](const std::string& p) { return p.find(q) != std::string::npos; })) {
      out.push_back({i, R::Contains});
    } else if (q.size() >= FUZZY_MIN_QUERY_BYTES && ascii(q) && any([&](const std::string& p) {
                 // The sizes are unsigned, so the smaller is taken from the larger to keep the
                 // difference from wrapping.
                 const std::size_t gap =
                     p.size() > q.size() ? p.size() - q.size() : q.size() - p.size();
                 return ascii(p) && gap <= FUZZY_MAX_LENGTH_GAP &&
                        full_levenshtein(p, q) <= FUZZY_MAX_DISTANCE;
               })) {
      out.push_back({i, R::Fuzzy});
    }
  }
  // The loop added the rows in rulebook order, and a stable sort keeps that order within each
  // rank.
  std::ranges::stable_sort(out, {}, &Suggestion::rank);
  return out;
}

// A rulebook of random phrases over a few words, some with non-ASCII letters, upper case and
// odd spacing, with patterns, sequences and application rules mixed in.
std::string generated_rulebook(std::mt19937& rng) {
  // Near pairs such as tab and tap, zoom and zom, page and pag make fuzzy and prefix hits likely
  // between phrases.
  static constexpr std::string_view WORDS[] = {"tab",      "zoom", "in",   "out",   "snap", "left",
                                               "tap",      "zom",  "café", "ΣΟΦΟΣ", "a",    "ab",
                                               "left-top", "page", "pag",  "x"};
  std::uniform_int_distribution<std::size_t> word(0, std::size(WORDS) - 1);
  std::uniform_int_distribution<int> count(1, 4);
  std::uniform_int_distribution<int> aliases(0, 5);
  std::uniform_int_distribution<int> die(0, 5);
  auto phrase = [&] {
    std::string out;
    for (int w = count(rng); w > 0; --w) {
      if (!out.empty()) out += die(rng) == 0 ? "  " : " ";
      std::string piece(WORDS[word(rng)]);
      // Only a first byte from a to z is raised, so the lead byte of a Greek letter is left whole.
      if (die(rng) == 0 && piece[0] >= 'a' && piece[0] <= 'z') piece[0] -= 'a' - 'A';
      out += piece;
    }
    // The YAML quotes keep double spaces and a lone word such as "x" as plain text.
    return "\"" + out + "\"";
  };
  std::string text = "version: 1\nrules:\n";
  for (int r = 0; r < 40; ++r) {
    text += "  - {id: r" + std::to_string(r) + ", trigger: {exact: " + phrase() + ", aliases: [";
    // The comma follows every alias but the last, and a count of zero leaves an empty list.
    for (int a = aliases(rng); a > 0; --a) text += phrase() + (a > 1 ? ", " : "");
    text += "]";
    if (die(rng) == 0) text += ", regex: 't[a-z]p( [0-9]+)?'";
    if (die(rng) == 0) text += ", sequence: [zoom, " + std::string(WORDS[word(rng)]) + "]";
    // The added brace closes the trigger. One rule in six goes to Edge and one in six to Explorer,
    // and the rest are general.
    switch (die(rng)) {
      case 0:
        text += "}, when: {app: msedge.exe}, action: next_tab}\n";
        break;
      case 1:
        text += "}, when: {app: explorer.exe}, action: go_back}\n";
        break;
      default:
        text += "}, action: maximize}\n";
        break;
    }
  }
  return text;
}

// Queries drawn from the phrases themselves (prefixes, inner runs, a few edits) and some
// unrelated text, so that every rank occurs.
std::string random_query(const Rulebook& book, std::mt19937& rng) {
  // Needs a rulebook with at least one rule, or size() - 1 would wrap; the caller asserts that.
  std::uniform_int_distribution<std::size_t> rule(0, book.rules.size() - 1);
  std::uniform_int_distribution<int> die(0, 7);
  const CompiledRule& r = book.rules[rule(rng)];
  std::string q =
      r.phrases[std::uniform_int_distribution<std::size_t>(0, r.phrases.size() - 1)(rng)];
  // The bound n is included, so at(q.size()) can also name the position after the last byte.
  const auto at = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n)(rng);
  };
  // Dropping a beginning and then cutting the end can both happen, which leaves an inner run. The
  // cuts go by bytes and may split a non-ASCII character, and both rankings must agree on that
  // too.
  if (die(rng) < 3) q = q.substr(at(q.size() / 2));
  if (die(rng) < 4) q.resize(at(q.size()));
  for (int edits = die(rng) % 4; edits > 0; --edits) {
    // The string has eleven characters, so at(10) reaches each of them.
    const char c = static_cast<char>("abinoptxz 9"[at(10)]);
    const std::size_t pos = at(q.size());
    switch (die(rng) % 3) {
      case 0:
        q.insert(q.begin() + static_cast<std::ptrdiff_t>(pos), c);
        break;
      case 1:
        // At pos == q.size() an insertion appends, but there is no byte to erase or replace, so
        // those edits are skipped.
        if (pos < q.size()) q.erase(pos, 1);
        break;
      default:
        if (pos < q.size()) q[pos] = c;
        break;
    }
  }
  if (die(rng) == 0) q = "  " + q + " ";
  if (die(rng) == 0 && !q.empty() && q[0] >= 'a' && q[0] <= 'z') q[0] -= 'a' - 'A';
  return q;
}

TEST(SuggestRules, AgreesWithThePlainRanking) {
  std::mt19937 rng(20261221);
  std::vector<Rulebook> books;
  books.push_back(test::compiled_starter());
  // The books are generated in sequence from one engine, so changing how many numbers any helper
  // draws changes all that follows.
  for (int n = 0; n < 4; ++n) books.push_back(compile_or_fail(generated_rulebook(rng)));
  constexpr AppKind APPS[] = {AppKind::Other, AppKind::Edge, AppKind::Explorer, AppKind::Notepad};
  std::size_t seen[4] = {};  // rows of each rank, so the queries are known to reach them all
  for (const Rulebook& book : books) {
    ASSERT_FALSE(book.rules.empty());
    for (int n = 0; n < 250; ++n) {
      const std::string q = random_query(book, rng);
      for (const AppKind app : APPS) {
        const Rows want = reference_ranking(book, app, q);
        // The rows are counted from the reference, and the rank's number serves as the index, so
        // ranks must stay within 0 to 3.
        for (const Suggestion& s : want) ++seen[static_cast<int>(s.rank)];
        const Rows got = rank_suggestions(book, app, q);
        ASSERT_EQ(got, want) << "query \"" << q << "\" in " << app_kind_name(app) << " gave "
                             << describe(got) << "wanted " << describe(want);
      }
    }
  }
  // A rank that hardly occurs would make the agreement above say little about it.
  for (const std::size_t rows : seen) EXPECT_GT(rows, 100u);
}

}  // namespace
}  // namespace pm
