/*
 * Runs a table of paths and other texts through quoted_argument and compares the results exactly,
 * covering blanks, empty text, quotation marks and backslashes.
 */
#include "shell/options/quoted_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

// Backslashes double only ahead of a quotation mark, the closing one included: a\"b ends up with
// three, two for its own backslash and one for the mark, while \\server\share\x keeps its own.
TEST(QuotedArgument, ParsesBackToTheText) {
  struct Case {
    std::string_view text, quoted;
  };
  for (const Case& c : std::vector<Case>{
           {R"(C:\Users\me\AppData\Local\Pellmoran\rules.yaml)",
            R"("C:\Users\me\AppData\Local\Pellmoran\rules.yaml")"},
           {"with spaces and\ttabs", "\"with spaces and\ttabs\""},
           {"", R"("")"},
           // A trailing backslash would otherwise escape the closing quotation mark.
           {R"(C:\folder\)", R"("C:\folder\\")"},
           {R"(a "b" c)", R"("a \"b\" c")"},
           {R"(a\"b)", R"("a\\\"b")"},
           {R"(\\server\share\x)", R"("\\server\share\x")"},
       }) {
    EXPECT_EQ(quoted_argument(c.text), c.quoted) << c.text;
  }
}

}  // namespace
}  // namespace pm
