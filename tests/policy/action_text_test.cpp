/*
 * Checks two text forms of actions: the underscore name, and a summary that turns underscores into
 * spaces and joins the steps with a slash between double spaces.
 */
#include "policy/action_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace pm {
namespace {

TEST(ActionName, IsTheRulebookName) {
  EXPECT_EQ(action_name(Action::edit_path), "edit_path");
  EXPECT_EQ(action_name(Action::find_on_page), "find_on_page");
  EXPECT_EQ(action_name(Action::snap_left), "snap_left");
  // edit_path is code 19, so 20 lies just past it and yields an empty name instead of a failure.
  EXPECT_EQ(action_name(static_cast<Action>(20)), "");
}

TEST(StepsSummary, Table) {
  struct Case {
    std::vector<Action> steps;
    const char* want;
  };
  const Case cases[] = {
      {{Action::snap_left, Action::maximize}, "snap left  /  maximize"},
      {{Action::find_on_page, Action::page_top}, "find on page  /  page top"},
      {{Action::maximize}, "maximize"},
      {{Action::search_folder}, "search folder"},
      {{Action::next_tab, Action::next_tab, Action::minimize},
       "next tab  /  next tab  /  minimize"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(steps_summary(c.steps), c.want) << c.want;
}

}  // namespace
}  // namespace pm
