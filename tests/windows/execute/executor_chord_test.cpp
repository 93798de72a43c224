// The chord road through the executor thread as the desktop program starts it: a chord rule
// aimed at the browser fixture is observed by a worker process through the observer's client,
// typed with SendInput by the chord sender, and verified by observing again. The worker that
// reads standard controls carries the whole road; the product's own worker ends it where the
// system's UI Automation cannot observe the window, and carries it where it can. A ten-step tab
// rule runs again and again against a fixture that, like a browser, retitles its window a
// little after each switch.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/wide.h"
#include "execute/loaded_rulebook.h"
#include "execute/run/rule_run.h"
#include "execute/run/worker_texts.h"
#include "windows/fixtures/browser_layout.h"
#include "windows/support/browser_fixture.h"
#include "windows/support/child_processes.h"
#include "windows/support/chord_input.h"
#include "windows/support/executor_session.h"
#include "windows/support/journal_check.h"
#include "windows/support/test_programs.h"
#include "windows/worker/spawner_win32.h"

namespace pm::win {
namespace {

using test::BrowserFixture;
using test::ExecutorSession;
using test::RunEnd;

constexpr std::string_view BROWSER_RULES = R"(version: 1
retention_days: 7
rules:
  - id: edge.next-tab
    trigger: {exact: next tab}
    when: {app: msedge.exe}
    action: next_tab
  - id: edge.previous-tab
    trigger: {exact: previous tab}
    when: {app: msedge.exe}
    action: previous_tab
  - id: edge.last-tab
    trigger: {exact: last tab}
    when: {app: msedge.exe}
    action: last_tab
  - id: edge.address
    trigger: {exact: address bar}
    when: {app: msedge.exe}
    action: address_bar
  - id: edge.tab-tour
    trigger: {exact: tab tour}
    when: {app: msedge.exe}
    steps: [next_tab, next_tab, next_tab, previous_tab, last_tab, previous_tab, next_tab,
            next_tab, previous_tab, next_tab]
)";

enum BrowserRule : std::size_t { NEXT_TAB, PREVIOUS_TAB, LAST_TAB, ADDRESS_BAR, TAB_TOUR };

std::string narrow(const std::wstring& w) { return string_from_wide(std::wstring_view(w)); }

class ExecutorChordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = load_rulebook(std::string(BROWSER_RULES));
    ASSERT_TRUE(loaded) << loaded.error();
    book = *loaded;
    auto started = BrowserFixture::start(test::browser::DEFAULT_TABS, retitle_after);
    ASSERT_TRUE(started) << started.error();
    browser.emplace(std::move(*started));
    ASSERT_TRUE(browser->bring_to_front()) << "the fixture did not come to the foreground";
    ASSERT_TRUE(browser->wait_for_focus(browser->page())) << "the page does not hold the focus";
  }

  void start(Spawner& observer) {
    auto started = ExecutorSession::start(product, observer);
    ASSERT_TRUE(started) << started.error();
    session = std::move(*started);
    ASSERT_TRUE(session->reload(book));
  }

  void TearDown() override {
    if (!session) return;
    EXPECT_TRUE(session->shutdown());
    // Both workers have ended by the time the thread is joined.
    for (const std::wstring& child : test::running_children()) {
      EXPECT_NE(child, L"pellmoran.exe") << "a worker outlived the executor";
      EXPECT_NE(child, L"controls_worker.exe") << "a worker outlived the executor";
    }
    session.reset();
  }

  // The one-step chord rule at `rule`, run with the fixture in front.
  std::optional<RunEnd> run(BrowserRule rule, TriggerKind trigger,
                            std::optional<std::string> text = std::nullopt) {
    if (!browser->bring_to_front()) {
      ADD_FAILURE() << "the fixture did not come to the foreground";
      return std::nullopt;
    }
    auto job = session->job(book, browser->window(), rule, trigger, std::move(text));
    if (!job) {
      ADD_FAILURE() << job.error();
      return std::nullopt;
    }
    auto end = session->run(std::move(*job));
    if (!end) {
      ADD_FAILURE() << end.error();
      return std::nullopt;
    }
    EXPECT_FALSE(end->running_after_final) << "command_running is cleared before the final message";
    return *end;
  }

  std::optional<Record> one_line(const RunEnd& end, const test::ExpectedStep& step) const {
    return test::one_line(end, step, book->compiled.fingerprint);
  }

  // How long after a tab switch the fixture's title follows; set before SetUp.
  std::chrono::milliseconds retitle_after{0};
  Win32Spawner product{test::pellmoran_program(), L"--worker"};
  Win32Spawner controls{test::controls_worker_program(), L""};
  SharedRulebook book;
  std::optional<BrowserFixture> browser;
  std::unique_ptr<ExecutorSession> session;
};

TEST_F(ExecutorChordTest, EachBrowserRuleRunsThroughTheObserverAndVerifies) {
  start(controls);
  struct Case {
    BrowserRule rule;
    Action action;
    TriggerKind trigger;
    std::optional<std::string> text;
    // The tab selected afterwards, or none when the focus goes to the address bar.
    std::optional<unsigned> tab;
  };
  const Case cases[] = {
      {NEXT_TAB, Action::next_tab, TriggerKind::Palette, "next tab", 1},
      {PREVIOUS_TAB, Action::previous_tab, TriggerKind::Shortcut, std::nullopt, 0},
      {LAST_TAB, Action::last_tab, TriggerKind::Shortcut, std::nullopt, 3},
      {ADDRESS_BAR, Action::address_bar, TriggerKind::Shortcut, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string_view name = action_name_view(c.action);
    SCOPED_TRACE(std::string(name));
    auto end = run(c.rule, c.trigger, c.text);
    ASSERT_TRUE(end);
    const CompiledRule& rule = book->compiled.rules[c.rule];
    EXPECT_EQ(end->messages, (std::vector<StatusMessage>{{progress_text(1, 1, c.action), false},
                                                         {done_text(rule.label), false}}));
    if (c.tab) {
      EXPECT_EQ(narrow(browser->title()), narrow(test::browser::title_for(*c.tab)));
    } else {
      EXPECT_EQ(browser->focus(), browser->address());
    }
    const auto record = one_line(*end, {.rule = rule.id, .action = c.action, .trigger = c.trigger});
    if (record) {
      std::printf("figure: dispatch_us %llu for a %s-started %s of the browser fixture\n",
                  static_cast<unsigned long long>(record->dispatch_us.value_or(0)),
                  std::string(trigger_kind_name(c.trigger)).c_str(), std::string(name).c_str());
    }
  }
}

// Where the system's UI Automation cannot read the fixture, the observation before the chord
// fails and nothing is sent; where it can, the chord goes out and verifies.
TEST_F(ExecutorChordTest, TheProductsWorkerBlocksTheChordOrVerifiesIt) {
  start(product);
  auto end = run(NEXT_TAB, TriggerKind::Shortcut);
  ASSERT_TRUE(end);
  ASSERT_EQ(end->messages.size(), 2u);
  EXPECT_EQ(end->messages[0], (StatusMessage{progress_text(1, 1, Action::next_tab), false}));
  const StatusMessage& final_message = end->messages[1];
  std::printf("the product's worker as observer: %s\n", final_message.text.c_str());
  if (final_message.urgent) {
    EXPECT_EQ(final_message.text, ACCESSIBILITY_UNAVAILABLE);
    EXPECT_TRUE(one_line(*end, {.rule = "edge.next-tab",
                                .action = Action::next_tab,
                                .outcome = Outcome::blocked,
                                .dispatched = false}));
    EXPECT_EQ(narrow(browser->title()), narrow(test::browser::title_for(0))) << "nothing was sent";
  } else {
    EXPECT_EQ(final_message.text, done_text("next tab"));
    EXPECT_TRUE(one_line(*end, {.rule = "edge.next-tab", .action = Action::next_tab}));
    EXPECT_EQ(narrow(browser->title()), narrow(test::browser::title_for(1)));
  }
}

// A browser sets its title a little after its tab strip moves, which may be after a step has
// seen the switch or even after it settled; the next step must still go on.
class ExecutorLateTitleTest : public ExecutorChordTest {
 protected:
  ExecutorLateTitleTest() { retitle_after = std::chrono::milliseconds{25}; }

  [[nodiscard]] unsigned selected_tab() const {
    const LRESULT selected = SendMessageW(browser->tabs(), TCM_GETCURSEL, 0, 0);
    return selected < 0 ? 0 : static_cast<unsigned>(selected);
  }

  // Back on the first tab with its title, where a run that ended part-way did not leave it, so
  // that the runs after a failed one still count.
  [[nodiscard]] bool to_first_tab() {
    for (unsigned i = 0; i < test::browser::MAX_TABS && selected_tab() != 0; ++i) {
      const unsigned from = selected_tab();
      if (!browser->bring_to_front() || !test::type_chord(Action::next_tab)) return false;
      if (!test::wait_until([&] { return selected_tab() != from; }, test::FIXTURE_CHANGE_LIMIT))
        return false;
    }
    return browser->wait_for_title(test::browser::title_for(0));
  }
};

TEST_F(ExecutorLateTitleTest, ATenStepTabRuleVerifiesEveryStepRunAfterRun) {
  start(controls);
  const CompiledRule& rule = book->compiled.rules[TAB_TOUR];
  ASSERT_EQ(rule.steps.size(), 10u);
  std::vector<StatusMessage> expected;
  for (std::size_t i = 0; i < rule.steps.size(); ++i) {
    expected.push_back({progress_text(i + 1, rule.steps.size(), rule.steps[i]), false});
  }
  expected.push_back({done_text(rule.label), false});
  constexpr int RUNS = 12;
  int completed = 0;
  for (int r = 1; r <= RUNS; ++r) {
    SCOPED_TRACE(::testing::Message() << "run " << r);
    // The tour ends on the first tab, where it starts; the run before retitles the window once
    // more after it has ended.
    ASSERT_TRUE(to_first_tab()) << narrow(browser->title());
    auto end = run(TAB_TOUR, TriggerKind::Shortcut);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->messages, expected);
    ASSERT_EQ(end->journal.size(), end->messages.size() - 1) << "one line per step begun";
    for (std::size_t i = 0; i < end->journal.size(); ++i) {
      auto record = test::check_journal_line(
          end->journal[i], {.rule = rule.id, .step = i + 1, .action = rule.steps[i]}, *end,
          book->compiled.fingerprint);
      EXPECT_TRUE(record) << record.error();
    }
    if (end->messages == expected) ++completed;
  }
  EXPECT_TRUE(browser->wait_for_title(test::browser::title_for(0))) << narrow(browser->title());
  std::printf(
      "figure: %d of %d runs of a ten-step tab rule verified every step against a window "
      "that retitles itself 25 ms after each switch\n",
      completed, RUNS);
}

}  // namespace
}  // namespace pm::win
