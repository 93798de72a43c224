// The chord road through real processes: the browser fixture, installed where the browser's
// program lives, is observed by a worker process through the real worker client, while the test
// types the browser actions' chords into it with SendInput. The worker that reads standard
// controls carries the observations; the product's own worker must fail cleanly where the
// system's UI Automation cannot read the window, or observe it correctly where it can.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/siphash.h"
#include "base/unicode.h"
#include "base/wide.h"
#include "execute/fake_desktop.h"
#include "execute/run/chord.h"
#include "execute/run/observation_request.h"
#include "execute/stop/stop_flags.h"
#include "execute/target/trusted_target.h"
#include "policy/verification.h"
#include "windows/fixtures/browser_layout.h"
#include "windows/support/browser_fixture.h"
#include "windows/support/chord_input.h"
#include "windows/support/test_programs.h"
#include "windows/unique_handle.h"
#include "windows/worker/spawner_win32.h"
#include "worker/client.h"

namespace pm::win::test {
namespace {

using namespace std::chrono_literals;

// Room for a worker's first start under a cold system; the executor's own deadlines are not
// what these tests measure.
constexpr auto REPLY_LIMIT = 10s;

// The identity of the fixture's tab strip: every tab name, each followed by 0xFF.
std::uint64_t fixture_tab_set(unsigned tabs) {
  SipHasher13 hasher;
  for (unsigned i = 0; i < tabs; ++i) {
    hasher.update(string_from_wide(std::wstring_view(browser::tab_name(i))));
    hasher.update("\xFF");
  }
  return hasher.finish();
}

std::string describe(const WorkerFailure& failure) {
  return std::string(worker_failure_name(failure.kind)) + " " + failure.message;
}

// A worker client over one worker program, with the stop controls in place and no stop raised.
class Observer {
 public:
  explicit Observer(std::wstring program, std::wstring arguments)
      : spawner_(std::move(program), std::move(arguments)) {
    flags_.stop_controls_active.set();
  }

  [[nodiscard]] std::expected<Reply, WorkerFailure> ask(const BrowserFixture& target,
                                                        Action action) {
    return client_.worker_request(ObserveRequest{target.handle(), target.pid(), action},
                                  REPLY_LIMIT);
  }

  // The View of `target` for `action`; a failed test when there is none.
  [[nodiscard]] std::optional<Observation> view(const BrowserFixture& target, Action action) {
    auto reply = ask(target, action);
    if (!reply) {
      ADD_FAILURE() << "no reply: " << describe(reply.error());
      return std::nullopt;
    }
    if (const auto* seen = std::get_if<ViewReply>(&*reply)) return seen->observation;
    ADD_FAILURE() << "the worker did not answer with a View";
    return std::nullopt;
  }

  [[nodiscard]] WorkerClient& client() noexcept { return client_; }
  [[nodiscard]] const StopFlags& flags() const noexcept { return flags_; }

 private:
  Win32Spawner spawner_;
  StopFlags flags_;
  WorkerClient client_{spawner_, flags_.signals(), monotonic_clock()};
};

class ChordRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = BrowserFixture::start();
    ASSERT_TRUE(started) << started.error();
    browser.emplace(std::move(*started));
    ASSERT_TRUE(browser->bring_to_front()) << "the fixture did not come to the foreground";
    ASSERT_TRUE(browser->wait_for_focus(browser->page())) << "the page does not hold the focus";
  }

  std::optional<BrowserFixture> browser;
  Observer observer{controls_worker_program(), L""};
};

// The installed copy runs under the browser's own program path, so the product's rule for trusted
// targets, given this system's folders, takes its window for the browser's.
TEST_F(ChordRoadTest, TheFixtureRunsAsTheBrowser) {
  UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, browser->pid()));
  ASSERT_TRUE(process.valid());
  std::wstring image(MAX_PATH, L'\0');
  DWORD size = static_cast<DWORD>(image.size());
  ASSERT_TRUE(QueryFullProcessImageNameW(process.get(), 0, image.data(), &size));
  image.resize(size);
  EXPECT_EQ(image, installed_browser_program());

  wchar_t window_class[64] = {};
  ASSERT_GT(GetClassNameW(browser->window(), window_class, 64), 0);
  pm::test::FakeDesktop desktop(monotonic_clock());
  const std::wstring program_files = installed_browser_program().substr(
      0, installed_browser_program().find(L"\\Microsoft\\Edge\\"));
  desktop.set_environment("ProgramFiles(x86)", string_from_wide(std::wstring_view(program_files)));
  EXPECT_EQ(trusted_target(desktop, to_lower_full(string_from_wide(std::wstring_view(image))),
                           string_from_wide(std::wstring_view(window_class))),
            AppKind::Edge);
}

TEST_F(ChordRoadTest, TheWorkerSeesTheTabStripAndTheFocusedPage) {
  const auto tabs = observer.view(*browser, Action::next_tab);
  ASSERT_TRUE(tabs);
  EXPECT_FALSE(tabs->unsafe_focus);
  EXPECT_FALSE(tabs->editable) << "the page is no edit";
  EXPECT_EQ(tabs->focus, FocusKind::Other);
  EXPECT_EQ(tabs->tab, 0u);
  EXPECT_EQ(tabs->tabs, browser->tab_count());
  EXPECT_EQ(tabs->tab_set, fixture_tab_set(browser->tab_count()))
      << "the tab names are read from the fixture's own process";

  // A window action probes nothing beyond the focus.
  const auto window = observer.view(*browser, Action::maximize);
  ASSERT_TRUE(window);
  EXPECT_EQ(*window, Observation{});

  // The window of another process is refused, and the worker stays in step for the next one.
  auto wrong = observer.client().worker_request(
      ObserveRequest{browser->handle(), browser->pid() + 4, Action::next_tab}, REPLY_LIMIT);
  ASSERT_TRUE(wrong) << describe(wrong.error());
  EXPECT_EQ(*wrong, Reply(FailedReply{}));
  EXPECT_EQ(observer.view(*browser, Action::last_tab), tabs);
}

// Each chord, typed while the fixture is in front, moves the selection as a browser's would,
// and the observations before and after verify the action.
TEST_F(ChordRoadTest, EachTabChordMovesTheSelectionAndVerifies) {
  struct Step {
    Action action;
    unsigned selected_after;
  };
  static constexpr Step STEPS[] = {
      {Action::next_tab, 1},     {Action::next_tab, 2}, {Action::previous_tab, 1},
      {Action::last_tab, 3},     {Action::next_tab, 0}, {Action::previous_tab, 3},
      {Action::previous_tab, 2}, {Action::last_tab, 3},
  };
  for (const Step& step : STEPS) {
    SCOPED_TRACE(std::string(action_name_view(step.action)) + " to tab " +
                 std::to_string(step.selected_after));
    const auto before = observer.view(*browser, step.action);
    ASSERT_TRUE(before);
    EXPECT_EQ(blocked_reason(step.action, *before), std::nullopt);

    auto typed = type_chord(step.action);
    ASSERT_TRUE(typed) << typed.error();
    ASSERT_TRUE(browser->wait_for_title(browser::title_for(step.selected_after)))
        << "the title stayed " << string_from_wide(std::wstring_view(browser->title()));

    const auto after = observer.view(*browser, step.action);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->tab, step.selected_after);
    EXPECT_EQ(after->tab_set, before->tab_set);
    EXPECT_TRUE(action_verified(step.action, *before, *after));
  }
}

TEST_F(ChordRoadTest, CtrlLPutsTheFocusInTheAddressBarAndVerifies) {
  const auto before = observer.view(*browser, Action::address_bar);
  ASSERT_TRUE(before);
  EXPECT_FALSE(before->editable);
  EXPECT_EQ(before->focus, FocusKind::Other);
  EXPECT_FALSE(action_verified(Action::address_bar, *before, *before));

  auto typed = type_chord(Action::address_bar);
  ASSERT_TRUE(typed) << typed.error();
  ASSERT_TRUE(browser->wait_for_focus(browser->address()));

  const auto after = observer.view(*browser, Action::address_bar);
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->editable);
  EXPECT_EQ(after->focus, FocusKind::Address) << "the edit is named after its label";
  EXPECT_FALSE(after->unsafe_focus);
  EXPECT_TRUE(action_verified(Action::address_bar, *before, *after));

  // The tab chords are the window's accelerators, so they work from the address bar too, and
  // the focus stays where it is.
  const auto tabs_before = observer.view(*browser, Action::next_tab);
  ASSERT_TRUE(tabs_before);
  EXPECT_EQ(tabs_before->focus, FocusKind::Address);
  ASSERT_TRUE(type_chord(Action::next_tab));
  ASSERT_TRUE(browser->wait_for_title(browser::title_for(1)));
  const auto tabs_after = observer.view(*browser, Action::next_tab);
  ASSERT_TRUE(tabs_after);
  EXPECT_TRUE(action_verified(Action::next_tab, *tabs_before, *tabs_after));
  EXPECT_EQ(tabs_after->focus, FocusKind::Address);
}

// Where the system's UI Automation cannot read the window the product's worker answers Failed,
// which the executor reports as unavailable accessibility; where it can, what it reads is the
// fixture's real state. Either way the worker stays in step.
TEST_F(ChordRoadTest, TheProductsWorkerFailsCleanlyOrObservesTheTabs) {
  Observer product{pellmoran_program(), L"--worker"};
  for (int round = 0; round < 2; ++round) {
    auto reply = product.ask(*browser, Action::next_tab);
    ASSERT_TRUE(reply) << describe(reply.error());
    if (std::holds_alternative<FailedReply>(*reply)) continue;
    const auto* seen = std::get_if<ViewReply>(&*reply);
    ASSERT_NE(seen, nullptr) << "an Observe is answered with View or Failed";
    EXPECT_FALSE(seen->observation.unsafe_focus);
    EXPECT_EQ(seen->observation.tabs, browser->tab_count());
    EXPECT_EQ(seen->observation.tab, 0u);
  }
  EXPECT_TRUE(product.client().connected()) << "a Failed reply keeps the worker";

  const auto observed = request_observation(product.client(), product.flags(), browser->handle(),
                                            browser->pid(), Action::next_tab);
  if (!observed) {
    EXPECT_EQ(observed.error(), (StepFailure{Outcome::blocked, ACCESSIBILITY_UNAVAILABLE}));
  } else {
    EXPECT_EQ(observed->tabs, browser->tab_count());
  }
}

}  // namespace
}  // namespace pm::win::test
