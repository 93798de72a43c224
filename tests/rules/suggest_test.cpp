#include "rules/suggest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "policy/action.h"
#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/starter.h"

namespace pm {
namespace {

[[nodiscard]] Rulebook compile_or_fail(std::string_view text) {
  auto book = compile_rulebook(text);
  if (!book) {
    ADD_FAILURE() << "rulebook does not compile: " << book.error();
    return {};
  }
  return std::move(*book);
}

const Rulebook& starter() {
  static const Rulebook book = compile_or_fail(STARTER_RULEBOOK);
  return book;
}

using R = SuggestionRank;
using Rows = std::vector<Suggestion>;

std::string describe(const Rows& rows) {
  std::string out;
  for (const Suggestion& s : rows)
    out += std::to_string(s.rule) + ":" + std::to_string(static_cast<int>(s.rank)) + " ";
  return out;
}

TEST(SuggestRules, EmptyQueryListsTheApplicationsOwnRulesFirst) {
  Rows edge;
  for (std::size_t i = 5; i <= 14; ++i) edge.push_back({i, R::Prefix});
  edge.push_back({20, R::Prefix});
  Rows explorer;
  for (std::size_t i = 15; i <= 19; ++i) explorer.push_back({i, R::Prefix});
  Rows any;
  for (std::size_t i = 0; i <= 4; ++i) any.push_back({i, R::Contains});
  edge.insert(edge.end(), any.begin(), any.end());
  explorer.insert(explorer.end(), any.begin(), any.end());

  EXPECT_EQ(rank_suggestions(starter(), AppKind::Edge, ""), edge);
  EXPECT_EQ(rank_suggestions(starter(), AppKind::Explorer, "  \t "), explorer);
  EXPECT_EQ(rank_suggestions(starter(), AppKind::Notepad, ""), any);
  EXPECT_EQ(rank_suggestions(starter(), AppKind::Other, ""), any);
}

TEST(SuggestRules, StarterRulebookQueries) {
  struct Case {
    AppKind app;
    std::string_view query;
    Rows expected;
  };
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
    const Rows got = rank_suggestions(starter(), c.app, c.query);
    EXPECT_EQ(got, c.expected) << "query \"" << c.query << "\" in " << app_kind_name(c.app)
                               << " gave " << describe(got);
  }
  std::vector<std::size_t> indices = suggest_rules(starter(), AppKind::Edge, "tab");
  EXPECT_EQ(indices, (std::vector<std::size_t>{5, 6, 7}));
}

TEST(SuggestRules, RankDecidesAndRulebookOrderBreaksTies) {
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
  ASSERT_EQ(book.rules.size(), 10u);
  // The alias rule's first phrase only contains the query, but its alias begins with it: each
  // test runs over all phrases before a worse rank is tried.
  const Rows expected = {{3, R::Match},  {6, R::Match},  {7, R::Match},    {9, R::Match},
                         {1, R::Prefix}, {4, R::Prefix}, {0, R::Contains}, {2, R::Fuzzy}};
  const Rows got = rank_suggestions(book, AppKind::Notepad, " TOP ");
  EXPECT_EQ(got, expected) << describe(got);
  const Rows in_edge = rank_suggestions(book, AppKind::Edge, "top");
  ASSERT_EQ(in_edge.size(), 9u) << describe(in_edge);
  EXPECT_EQ(in_edge[3], (Suggestion{8, R::Match})) << describe(in_edge);
}

TEST(SuggestRules, ExactRuleLeadsAnEarlierRuleItBegins) {
  const Rulebook book = compile_or_fail(R"yaml(version: 1
rules:
  - {id: longer, trigger: {exact: zoom in more}, action: maximize}
  - {id: exact, trigger: {exact: zoom in}, action: restore}
)yaml");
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
  const std::vector<Case> cases = {
      {"zxom in", true},       // one substitution
      {"zxxm in", true},       // two
      {"zxxx in", false},      // three
      {"zomo in", true},       // a swap costs two
      {"zoom inxx", true},     // two insertions
      {"zoom inxxx", false},   // three
      {"zm in", true},         // two deletions
      {"z in", false},         // three
      {"z\u00f6om in", false},  // two byte edits away, but the query is not ASCII
      {"cafe au lait", false},  // nor is the phrase
      {"caf\u00e9 au lai", true},  // a prefix needs no ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!suggest_rules(book, AppKind::Other, c.query).empty(), c.listed)
        << "query \"" << c.query << "\"";
  }
}

TEST(SuggestRules, QueryLengthIsCountedAfterNormalizing) {
  std::string phrase(160, 'a');
  const Rulebook book = compile_or_fail("version: 1\nrules:\n  - {id: long, trigger: {exact: " +
                                        phrase + "}, action: maximize}\n"
                                        "  - {id: snap, trigger: {exact: snap left}, action: "
                                        "snap_left}\n");
  ASSERT_EQ(book.rules.size(), 2u);
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, phrase), (Rows{{0, R::Match}}));
  // One edit away and otherwise a fuzzy match, but over the limit once normalized.
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, phrase + "a"), Rows{});
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, "  " + phrase + "A  "), Rows{});

  // 161 characters as typed: too long to route, yet a query that normalizes to a phrase.
  const std::string spaced = "snap" + std::string(150, ' ') + "left   ";
  ASSERT_EQ(spaced.size(), 161u);
  EXPECT_EQ(route_command(book, AppKind::Other, spaced), RouteOutcome::of(RouteKind::Unknown));
  EXPECT_EQ(rank_suggestions(book, AppKind::Other, spaced), (Rows{{1, R::Match}}));
}

// The banded, saturating computation must agree with the textbook full matrix.
std::size_t full_levenshtein(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                          d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
  return d[a.size()][b.size()];
}

TEST(WithinEditDistance, AgreesWithTheFullMatrix) {
  EXPECT_TRUE(within_edit_distance("kitten", "sitting", 3));
  EXPECT_FALSE(within_edit_distance("kitten", "sitting", 2));
  EXPECT_TRUE(within_edit_distance("", "ab", 2));
  EXPECT_FALSE(within_edit_distance("abc", "", 2));

  std::mt19937 rng(20240702);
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
    for (std::size_t limit = 0; limit <= 3; ++limit) {
      ASSERT_EQ(within_edit_distance(a, b, limit), distance <= limit)
          << "\"" << a << "\" \"" << b << "\" limit " << limit;
    }
  }
}

}  // namespace
}  // namespace pm
