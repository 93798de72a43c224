#include <gtest/gtest.h>
#include <re2/re2.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "rules/pattern.h"
#include "rules/rulebook.h"

namespace pm {
namespace {

std::string nested_groups(int depth) {
  return std::string(static_cast<std::size_t>(depth), '(') + "a" +
         std::string(static_cast<std::size_t>(depth), ')');
}

TEST(PatternNesting, CountsGroupsRepetitionsAlternationsAndClasses) {
  struct Case {
    std::string source;
    int depth;
  };
  for (const Case& c : {
           Case{"abc", 0},
           Case{"(a)", 1},
           Case{"a*", 1},
           Case{"a*?", 1},  // a lazy star is one repetition
           Case{"a|b", 1},
           Case{"[ab]", 1},
           Case{"(a|b)*", 3},
           Case{"(?:(a)b)+c", 3},
           Case{"a{2,3}", 1},
           Case{"a{2}{3}", 2},
           Case{"a{x}", 0},     // not a counted repetition, so a literal brace
           Case{"(?i)abc", 0},  // a flag setting holds nothing
           Case{"(?i:a)", 1},
           Case{"(?P<n>a)(?<m>b)", 1},
           // Syntax inside escapes and classes is not nesting.
           Case{"\\(\\)\\|\\*", 0},
           Case{"\\Q((((|*\\E", 0},
           Case{"\\p{Greek}\\x{28}", 0},
           Case{"[(][)][|*+?{]", 1},
           Case{"[]()]", 1},
           Case{"[^]()]", 1},
           Case{"[[:alpha:]()]", 1},
           Case{"(a(b)|c)", 3},
           Case{nested_groups(24), 24},
           // Unbalanced text still ends with some depth; the engine names the error.
           Case{"((a", 2},
           Case{"a))", 0},
           Case{"[a", 1},
           Case{"\\", 0},
       }) {
    EXPECT_EQ(pattern_nesting_depth(c.source), c.depth) << c.source;
  }
}

TEST(CompilePattern, Messages) {
  struct Case {
    std::string source, message;
  };
  for (const Case& c : {
           // The engine's text names the pattern as the user wrote it.
           Case{"a(b", "invalid pattern: missing ): a(b"},
           Case{"a)|(b", "invalid pattern: unexpected ): a)|(b"},
           Case{"a**", "invalid pattern: bad repetition operator: **"},
           Case{"\\pL{500}", "invalid pattern: Compiled regex exceeds size limit of 131072 bytes."},
           Case{nested_groups(25), "invalid pattern: nested more than 24 levels deep"},
           Case{nested_groups(30), "invalid pattern: nested more than 24 levels deep"},
       }) {
    const auto compiled = compile_pattern(c.source);
    ASSERT_FALSE(compiled.has_value()) << c.source;
    EXPECT_EQ(compiled.error(), c.message);
  }
  EXPECT_TRUE(compile_pattern(nested_groups(24)).has_value());
  // Under the size limit: five counted repetitions of an ASCII range fit the program budget.
  EXPECT_TRUE(compile_pattern("[a-z]{1000}[a-z]{1000}[a-z]{1000}[a-z]{1000}[a-z]{1000}"));
}

TEST(CompilePattern, APatternHeldAnywhereIsSharedAndNoneIsKeptByTheTable) {
  auto first = compile_pattern("share (me|this) [0-9]+");
  ASSERT_TRUE(first.has_value());
  auto again = compile_pattern("share (me|this) [0-9]+");
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(first->get(), again->get());
  // The text is the key, byte for byte.
  auto other = compile_pattern("share (me|this) [0-9]+ ");
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(first->get(), other->get());

  const std::weak_ptr<const re2::RE2> watch = *first;
  first->reset();
  EXPECT_FALSE(watch.expired());  // still held by `again`
  again->reset();
  EXPECT_TRUE(watch.expired());
  auto fresh = compile_pattern("share (me|this) [0-9]+");
  ASSERT_TRUE(fresh.has_value());
  EXPECT_TRUE(pattern_full_match(**fresh, "share this 42"));
  EXPECT_FALSE(pattern_full_match(**fresh, "share this"));
}

// A refusal is never remembered: the same text gives the same message every time, also while an
// accepted pattern of another text is held.
TEST(CompilePattern, RefusalsAreGivenAgain) {
  const auto held = compile_pattern("a(b)");
  ASSERT_TRUE(held.has_value());
  for (int i = 0; i < 2; ++i) {
    const auto refused = compile_pattern("a(b");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "invalid pattern: missing ): a(b");
  }
}

TEST(CompilePattern, RulebooksCompiledFromTheSameTextShareTheirPatterns) {
  const std::string text =
      "version: 1\nrules:\n"
      "  - {id: a, trigger: {exact: a, regex: 'zoom (in|out) [0-9]+'}, action: maximize}\n"
      "  - {id: b, trigger: {exact: b, regex: 'tab [0-9]+'}, action: restore}\n";
  auto first = compile_rulebook(text);
  ASSERT_TRUE(first.has_value()) << first.error();
  auto second = compile_rulebook(text);
  ASSERT_TRUE(second.has_value()) << second.error();
  ASSERT_EQ(first->rules.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(first->rules[i].pattern, second->rules[i].pattern);
  const std::weak_ptr<const re2::RE2> watch = first->rules[0].pattern;
  first->rules.clear();
  EXPECT_FALSE(watch.expired());
  second->rules.clear();
  EXPECT_TRUE(watch.expired());
}

// Threads compile and drop the same few patterns at once: each gets a working pattern of its
// text, and whatever one thread holds, the others are given too.
TEST(CompilePattern, TheSharedTableServesSeveralThreads) {
  const std::vector<std::string> sources = {"one [0-9]+", "two [a-z]+", "three (x|y)", "four .*z"};
  const std::vector<std::string> matching = {"one 7", "two ab", "three y", "four abz"};
  constexpr int THREADS = 6;
  constexpr int ROUNDS = 300;
  std::vector<int> wrong(THREADS, 0);
  const auto anchor = compile_pattern(sources[0]);  // held throughout: always shared
  ASSERT_TRUE(anchor.has_value());
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::shared_ptr<const re2::RE2>> kept;
      for (int i = 0; i < ROUNDS; ++i) {
        const std::size_t k = static_cast<std::size_t>(i + t) % sources.size();
        auto compiled = compile_pattern(sources[k]);
        if (!compiled || !pattern_full_match(**compiled, matching[k]) ||
            pattern_full_match(**compiled, matching[(k + 1) % sources.size()]) ||
            (k == 0 && compiled->get() != anchor->get())) {
          ++wrong[static_cast<std::size_t>(t)];
          continue;
        }
        // Some are kept a while, most let go at once.
        if (i % 7 == 0) kept.push_back(std::move(*compiled));
        if (kept.size() > 3) kept.erase(kept.begin());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(THREADS, 0));
}

TEST(CompilePattern, WritesNothingToStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(compile_pattern("a(b").has_value());
  EXPECT_FALSE(compile_pattern("\\pL{500}").has_value());
  EXPECT_FALSE(compile_pattern("[z-a]").has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Each state of this pattern's lazy DFA holds up to 150 threads, so one command of 160
// characters can outgrow the small cache; the answers stay exact and nothing is logged.
TEST(PatternMatch, StaysExactWhenTheCacheFills) {
  const auto compiled = compile_pattern("[ab]*a[ab]{150}");
  ASSERT_TRUE(compiled.has_value());
  std::string text;
  for (int i = 0; i < 32; ++i) text += "abaab";
  ASSERT_EQ(text.size(), 160u);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(pattern_full_match(**compiled, text));
  text[text.size() - 151] = 'a';
  EXPECT_TRUE(pattern_full_match(**compiled, text));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(PatternMatch, IsAlwaysAWholeTextMatch) {
  struct Case {
    std::string source, text;
    bool matches;
  };
  for (const Case& c : {
           Case{"snap|move", "snap", true},
           Case{"snap|move", "move", true},
           Case{"snap|move", "snapx", false},
           Case{"snap|move", "xmove", false},
           Case{"snap|move", "snap move", false},
           Case{"zoom (in|out)", "zoom out", true},
           Case{"zoom", "zoom in", false},
           Case{"(?i)ZOOM", "zoom", true},
           Case{"ZOOM", "zoom", false},  // case-sensitive unless the pattern says otherwise
           Case{"tab \\d+", "tab 12", true},
           Case{"\\pL+", "\xCE\xB1\xCE\xB2", true},  // Unicode classes are on
           Case{"\\w+", "\xCE\xB1\xCE\xB2", false},  // \w is ASCII in RE2
           Case{"a$|b", "a", true},
           Case{"^a", "a", true},
       }) {
    const auto compiled = compile_pattern(c.source);
    ASSERT_TRUE(compiled.has_value()) << c.source << ": " << compiled.error();
    EXPECT_EQ(pattern_full_match(**compiled, c.text), c.matches) << c.source << " / " << c.text;
  }
}

TEST(PatternMatch, RuleWithoutPatternMatchesNothing) {
  CompiledRule rule;
  EXPECT_FALSE(pattern_matches(rule, ""));
  EXPECT_FALSE(pattern_matches(rule, "anything"));
  rule.pattern = *compile_pattern("go( now)?");
  EXPECT_TRUE(pattern_matches(rule, "go now"));
  EXPECT_FALSE(pattern_matches(rule, "go later"));
}

TEST(PatternMatch, OneCompiledPatternServesSeveralThreads) {
  const auto compiled = compile_pattern("(?:next|previous) tab(?: [0-9]+)?");
  ASSERT_TRUE(compiled.has_value());
  const re2::RE2& pattern = **compiled;
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const bool yes = pattern_full_match(pattern, "next tab " + std::to_string(i));
        const bool no = pattern_full_match(pattern, "next tabs " + std::to_string(i));
        if (!yes || no) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace pm
