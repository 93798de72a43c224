/*
 * Runs observe_target against an in-memory automation tree and checks what it measures for an
 * action, what it leaves unknown and what makes it fail. FakeAutomation keeps its nodes by index
 * and maps a window handle to one of them, and search results hang off the window node by control
 * type. A test adds tabs, documents or toolbars, spoils a property with broken() where a failed
 * read is wanted, and then calls the fixture's observe(). That helper also checks that no element
 * is still alive, so success and failure paths are both tested for leaks. Counters for reads and
 * searches show which parts were left alone.
 */
#include "worker/observe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/siphash.h"
#include "fake_automation.h"

namespace pm {
namespace {

using testing::broken;
using testing::FakeAutomation;
using testing::FakeNode;

constexpr std::uint64_t WINDOW = 0x1234;
// A default FakeNode has to report this process id for the plain observation to succeed, and PID +
// 1 stands for a foreign process.
constexpr std::uint32_t PID = 7;

// Starts from a usable window with a harmless focused element, for which an action without a probe
// gives a default Observation. Tests then change one thing at a time.
class ObserveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = fake.add(FakeNode{});
    focused = fake.add(FakeNode{});
    fake.windows[WINDOW] = window;
    fake.focus = focused;
    // One fixed and one removable drive, so that the path tests can tell a folder that gets an
    // identity from one that stays unknown.
    fake.drives["c:\\"] = FIXED_DRIVE_TYPE;
    fake.drives["e:\\"] = 2;  // removable
  }

  // Goes through observe_target with the matching handle and process, then requires the count of
  // live elements to be back at zero. The result holds plain values, so nothing in it has a reason
  // to keep an element.
  AutomationResult<Observation> observe(Action action) {
    auto result = observe_target(fake, WINDOW, PID, action);
    EXPECT_EQ(fake.live, 0) << "an element outlived the observation";
    return result;
  }

  // Fetch the node again after adding others instead of holding on to the reference, which may not
  // survive the growth of the list. The index stays good.
  FakeNode& node(std::size_t i) { return fake.nodes[i]; }

  // Files the child under the given control type in the window's search results, in the order of
  // the calls. The type is just the key of that list; the child's own type field is left as it
  // was.
  void add_found(std::int32_t type, FakeNode child) {
    const std::size_t i = fake.add(std::move(child));
    node(window).found[type].push_back(i);
  }

  void add_tab(std::string name, bool selected) {
    FakeNode tab;
    tab.name = std::move(name);
    // The property has three states: a value, an empty optional when there is no answer to give,
    // and broken() for a failed read. The inner optional is spelled out so that false is stored as
    // a value and not taken for an absent one.
    tab.selected = std::optional<bool>(selected);
    add_found(TAB_ITEM_CONTROL_TYPE_ID, std::move(tab));
  }

  void add_toolbar(std::string name, bool offscreen = false) {
    FakeNode toolbar;
    toolbar.name = std::move(name);
    toolbar.offscreen = offscreen;
    add_found(TOOL_BAR_CONTROL_TYPE_ID, std::move(toolbar));
  }

  FakeAutomation fake;
  // Indexes into fake.nodes, set in SetUp.
  std::size_t window = 0;
  std::size_t focused = 0;
};

// The undisturbed observation comes first, so the failures that follow are due to the one thing
// changed. The calls with another handle or process id go to observe_target directly, because
// observe() fixes both.
TEST_F(ObserveTest, WindowMustBeTheTargetsOwnUsableWindow) {
  ASSERT_TRUE(observe(Action::snap_left).has_value());
  EXPECT_FALSE(observe_target(fake, WINDOW + 1, PID, Action::snap_left).has_value());
  EXPECT_FALSE(observe_target(fake, WINDOW, PID + 1, Action::snap_left).has_value());

  // The unary plus turns the lambdas into plain function pointers. Without it they would have
  // different types and could not share one list.
  for (auto spoil :
       {+[](FakeNode& n) { n.pid = broken(); }, +[](FakeNode& n) { n.enabled = false; },
        +[](FakeNode& n) { n.enabled = broken(); }, +[](FakeNode& n) { n.offscreen = true; },
        +[](FakeNode& n) { n.offscreen = broken(); }}) {
    // The node is saved and put back around each change, so one spoiled property cannot hide the
    // effect of the next.
    FakeNode saved = node(window);
    spoil(node(window));
    EXPECT_FALSE(observe(Action::snap_left).has_value());
    node(window) = saved;
  }
  // A window without a focused element fails even for an action that just moves the window.
  fake.focus.reset();
  EXPECT_FALSE(observe(Action::snap_left).has_value());
}

// A failed creation must not be remembered: the second call tries again and succeeds, which makes
// two creation calls. The window's read count of zero shows that the first call gave up before
// touching an element.
TEST_F(ObserveTest, AutomationThatCannotBeCreatedIsTriedAgainNextTime) {
  fake.create_failures = 1;
  EXPECT_FALSE(observe(Action::maximize).has_value());
  EXPECT_EQ(node(window).reads, 0);
  EXPECT_TRUE(observe(Action::maximize).has_value());
  EXPECT_EQ(fake.create_calls, 2);
}

// The checks run in the order password, enabled, offscreen, and the first one that makes the focus
// unsafe ends the observation.
TEST_F(ObserveTest, UnsafeFocusStopsAtTheFirstConditionAndProbesNothingElse) {
  struct Case {
    AutomationResult<bool> password, enabled, offscreen;
    bool unsafe;
    // How many properties of the focused element may be read: 1 when it is a password field, 2
    // when it is disabled, 3 when it is offscreen.
    int focus_reads;
  };
  // The later properties are broken() on purpose. Reading one would fail the observation, so a
  // successful result shows that the checks stopped in time.
  const Case cases[] = {
      {true, broken(), broken(), true, 1},
      {false, false, broken(), true, 2},
      {false, true, true, true, 3},
  };
  for (const auto& c : cases) {
    for (const Action action :
         {Action::snap_left, Action::next_tab, Action::zoom_in, Action::go_back}) {
      node(focused).password = c.password;
      node(focused).enabled = c.enabled;
      node(focused).offscreen = c.offscreen;
      // The counter runs on from one observation to the next, so it is reset before each
      // measurement.
      node(focused).reads = 0;
      add_tab("a", true);
      const auto o = observe(action);
      ASSERT_TRUE(o.has_value());
      // No other field may be set, not even editable or the focus kind, since nothing may be
      // measured behind an unsafe focus.
      Observation unsafe;
      unsafe.unsafe_focus = true;
      EXPECT_EQ(*o, unsafe);
      EXPECT_EQ(node(focused).reads, c.focus_reads);
      EXPECT_EQ(fake.searches, 0);
    }
  }
}

// A property that cannot be read is an error and not a harmless default. Empty and inverted
// rectangles count as well: the first has equal left and right edges at 10, the second has its
// bottom at 5 above its top at 20. The name and id rows also make the node an edit, because the
// button row in the next test shows that these texts do not count for other types.
TEST_F(ObserveTest, UnreadableFocusFails) {
  for (auto spoil :
       {+[](FakeNode& n) { n.password = broken(); }, +[](FakeNode& n) { n.enabled = broken(); },
        +[](FakeNode& n) { n.offscreen = broken(); }, +[](FakeNode& n) { n.rect = broken(); },
        +[](FakeNode& n) { n.rect = ElementRect{10, 0, 10, 20}; },
        +[](FakeNode& n) { n.rect = ElementRect{0, 20, 10, 5}; },
        +[](FakeNode& n) { n.type = broken(); },
        +[](FakeNode& n) {
          n.type = EDIT_CONTROL_TYPE_ID;
          n.name = broken();
        },
        +[](FakeNode& n) {
          n.type = EDIT_CONTROL_TYPE_ID;
          n.automation_id = broken();
        }}) {
    FakeNode saved = node(focused);
    spoil(node(focused));
    EXPECT_FALSE(observe(Action::address_bar).has_value());
    node(focused) = saved;
  }
}

// Both texts are searched together and without regard to case. Address clues win over search
// clues: "Search" with the id "OmniboxView" is Address, and so is "Address and search bar".
TEST_F(ObserveTest, FocusedEditKindComesFromItsNameAndAutomationId) {
  struct Case {
    std::int32_t type;
    std::string name, id;
    bool editable;
    FocusKind focus;
  };
  const Case cases[] = {
      {EDIT_CONTROL_TYPE_ID, "Address and search bar", "", true, FocusKind::Address},
      {EDIT_CONTROL_TYPE_ID, "", "SearchBox", true, FocusKind::Search},
      {EDIT_CONTROL_TYPE_ID, "Find on page", "findbox", true, FocusKind::Find},
      {EDIT_CONTROL_TYPE_ID, "Search", "OmniboxView", true, FocusKind::Address},
      {EDIT_CONTROL_TYPE_ID, "FIND", "", true, FocusKind::Find},
      {EDIT_CONTROL_TYPE_ID, "Text editor", "15", true, FocusKind::Other},
      // The blank between the two keeps "fin" + "d..." from reading as "find".
      {EDIT_CONTROL_TYPE_ID, "fin", "d", true, FocusKind::Other},
      {testing::BUTTON_CONTROL_TYPE_ID, "Address", "address", false, FocusKind::Other},
  };
  for (const auto& c : cases) {
    node(focused).type = c.type;
    node(focused).name = c.name;
    node(focused).automation_id = c.id;
    const auto o = observe(Action::find_on_page);
    ASSERT_TRUE(o.has_value()) << c.name;
    // The expectation starts from a default Observation, so a field that was measured without need
    // would break the comparison.
    Observation expected;
    expected.editable = c.editable;
    expected.focus = c.focus;
    EXPECT_EQ(*o, expected) << c.name << " / " << c.id;
  }
}

// The window has a tab, a document and an address toolbar, so there is something to find. Zero
// searches after the loop therefore means that these actions did not look.
TEST_F(ObserveTest, ActionsWithoutAProbeMeasureOnlyTheFocus) {
  add_tab("a", true);
  add_found(DOCUMENT_CONTROL_TYPE_ID, FakeNode{});
  add_toolbar("Address: C:\\Users");
  for (const Action action :
       {Action::snap_left, Action::snap_right, Action::maximize, Action::restore, Action::minimize,
        Action::address_bar, Action::find_on_page}) {
    const auto o = observe(action);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(*o, Observation{});
  }
  EXPECT_EQ(fake.searches, 0);
}

// Computes the expected tab identity on its own. The byte FF after each name cannot occur in
// UTF-8, so it marks the boundary: without it the names "ab", "c" and "a", "bc" would hash alike.
std::uint64_t names_hash(const std::vector<std::string>& names) {
  SipHasher13 h;
  for (const auto& name : names) {
    h.update(name);
    h.update("\xFF");
  }
  return h.finish();
}

// The position counts from zero, so the third tab gives 2. The toolbar is there to show that a tab
// action leaves the folder unknown.
TEST_F(ObserveTest, TabStripGivesTheSelectedPositionCountAndIdentity) {
  const std::vector<std::string> names = {"Inbox", "News", "Docs", "Maps", "Überblick"};
  for (std::size_t i = 0; i < names.size(); ++i) add_tab(names[i], i == 2);
  add_toolbar("Address: C:\\Users");
  const auto o = observe(Action::next_tab);
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->tab, 2U);
  EXPECT_EQ(o->tabs, 5U);
  EXPECT_EQ(o->tab_set, names_hash(names));
  EXPECT_EQ(o->folder, std::nullopt);
  EXPECT_EQ(o->zoom, std::nullopt);
  EXPECT_EQ(observe(Action::last_tab)->tab_set, o->tab_set);

  // Tab 4 is now selected beside tab 2. Two selected tabs contradict each other, and the
  // observation fails instead of picking one.
  node(node(window).found[TAB_ITEM_CONTROL_TYPE_ID][4]).selected = std::optional<bool>(true);
  EXPECT_FALSE(observe(Action::previous_tab).has_value());
}

// An empty strip is a valid result and not an error: the count is 0 and the identity is that of a
// hasher fed with nothing. Tabs of which none is selected also leave just the position unknown.
TEST_F(ObserveTest, NoTabItemsGiveNoSelectionAndTheEmptyHash) {
  const auto o = observe(Action::next_tab);
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->tab, std::nullopt);
  EXPECT_EQ(o->tabs, 0U);
  EXPECT_EQ(o->tab_set, SipHasher13().finish());

  add_tab("a", false);
  add_tab("b", false);
  EXPECT_EQ(observe(Action::next_tab)->tab, std::nullopt);
}

TEST_F(ObserveTest, AnUnusableTabItemFails) {
  for (auto spoil :
       {+[](FakeNode& n) { n.password = true; }, +[](FakeNode& n) { n.password = broken(); },
        +[](FakeNode& n) { n.enabled = false; }, +[](FakeNode& n) { n.enabled = broken(); },
        +[](FakeNode& n) { n.selected = std::optional<bool>(); },
        +[](FakeNode& n) { n.selected = broken(); }, +[](FakeNode& n) { n.name = broken(); }}) {
    // Clearing the search results detaches the tabs of the previous round. Their nodes stay in the
    // fake but can no longer be found.
    node(window).found.clear();
    add_tab("a", true);
    add_tab("b", false);
    // The spoiled tab is the unselected one, so an item counts as part of the strip and must be
    // readable even when it is not the current tab.
    spoil(node(node(window).found[TAB_ITEM_CONTROL_TYPE_ID][1]));
    EXPECT_FALSE(observe(Action::next_tab).has_value());
  }
}

// 256 tabs are accepted and the next one makes the observation fail, so a long strip is refused
// and not cut short to a wrong count and identity.
TEST_F(ObserveTest, SearchesAreBoundedAndReleaseWhatTheyTookOnFailure) {
  for (int i = 0; i < 256; ++i) add_tab("t" + std::to_string(i), i == 0);
  const auto full = observe(Action::next_tab);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->tabs, 256U);
  add_tab("one too many", false);
  EXPECT_FALSE(observe(Action::next_tab).has_value());

  node(window).found.clear();
  for (int i = 0; i < 4; ++i) add_tab("t", false);
  // The failure comes partway through a strip of four, when earlier elements have already been
  // taken and must be given back.
  fake.broken_element_at = 3;
  EXPECT_FALSE(observe(Action::next_tab).has_value());  // observe() checks that none stays alive
}

TEST_F(ObserveTest, DocumentScrollAndZoomAreRoundedOrNull) {
  struct Case {
    std::optional<double> scroll, zoom;
    std::optional<std::int32_t> want_scroll;
    std::optional<std::uint32_t> want_zoom;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Scroll is a percentage stored in hundredths and rounded with halves going up: 0.125 becomes
  // 12.5 and then 13, 0.004 becomes 0 and 0.005 becomes 1. Values outside 0 to 100, such as -1 and
  // 100.01, are unknown. Zoom is rounded to a whole percent, 100.5 to 101; zero, negative and
  // non-finite values are unknown, while 1e12 is held at the largest 32-bit number.
  const Case cases[] = {
      {0.0, 100.4, 0, 100},
      {100.0, 100.5, 10000, 101},
      {-1.0, 0.0, std::nullopt, std::nullopt},
      {0.125, 99.5, 13, 100},
      {100.01, -5.0, std::nullopt, std::nullopt},
      {nan, nan, std::nullopt, std::nullopt},
      {0.004, inf, 0, std::nullopt},
      {0.005, 1e12, 1, 4294967295U},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  const std::size_t doc = fake.add(FakeNode{});
  node(window).found[DOCUMENT_CONTROL_TYPE_ID] = {doc};
  for (const auto& c : cases) {
    node(doc).scroll = c.scroll;
    node(doc).zoom = c.zoom;
    const auto o = observe(Action::zoom_in);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->scroll, c.want_scroll) << (c.scroll ? *c.scroll : -99);
    EXPECT_EQ(o->zoom, c.want_zoom) << (c.zoom ? *c.zoom : -99);
    EXPECT_EQ(o->tabs, 0U);
    EXPECT_EQ(o->folder, std::nullopt);
  }
  // Pattern errors leave the fields unknown without failing.
  node(doc).scroll = broken();
  node(doc).zoom = broken();
  const auto o = observe(Action::page_top);
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->scroll, std::nullopt);
  EXPECT_EQ(o->zoom, std::nullopt);
}

// The four documents have different scroll positions, so the result tells which one was measured:
// 10000 belongs to the third, while the hidden, the password and the last one would give 5000,
// 6000 and 1000.
TEST_F(ObserveTest, FirstUsableDocumentIsMeasuredAndLaterOnesAreNotRead) {
  FakeNode hidden;
  hidden.offscreen = true;
  hidden.scroll = std::optional<double>(50.0);
  FakeNode secret;
  secret.password = true;
  secret.scroll = std::optional<double>(60.0);
  FakeNode shown;
  shown.scroll = std::optional<double>(100.0);
  FakeNode later;
  later.scroll = std::optional<double>(10.0);
  for (auto* n : {&hidden, &secret, &shown, &later}) add_found(DOCUMENT_CONTROL_TYPE_ID, *n);
  const auto o = observe(Action::page_bottom);
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->scroll, 10000);
  EXPECT_EQ(node(node(window).found[DOCUMENT_CONTROL_TYPE_ID][3]).reads, 0);

  // An offscreen document is skipped, but one whose state cannot be read fails the whole
  // observation, because it might have been the right one.
  node(node(window).found[DOCUMENT_CONTROL_TYPE_ID][0]).offscreen = broken();
  EXPECT_FALSE(observe(Action::page_bottom).has_value());
  // With no document at all the action still succeeds and the scroll stays unknown.
  node(window).found.clear();
  EXPECT_EQ(observe(Action::reset_zoom)->scroll, std::nullopt);
}

TEST_F(ObserveTest, AddressToolbarGivesFolderAndParentOfALocalFixedPath) {
  struct Case {
    std::string name;
    std::optional<std::string> folder, parent;
  };
  const Case cases[] = {
      {"Address: C:\\Users\\Me", "c:\\users\\me", "c:\\users"},
      {"Address: C:\\Users", "c:\\users", "c:"},
      {"Address: C:\\", "c:", std::nullopt},
      {"Address: C:\\\\", "c:", std::nullopt},
      {"C:\\Users\\Me\\", "c:\\users\\me", "c:\\users"},
      {"Address:  \t C:\\Users\\\\Me\\.\\Docs \u2003", "c:\\users\\\\me\\.\\docs",
       "c:\\users\\\\me"},
      {"Address: C:\\a/b", "c:\\a/b", "c:\\a"},
      {"Address: This PC", std::nullopt, std::nullopt},
      {"Address: \\\\server\\share\\x", std::nullopt, std::nullopt},
      {"Address: E:\\Photos", std::nullopt, std::nullopt},
      {"Address: C:", std::nullopt, std::nullopt},
      {"Address: 1:\\x", std::nullopt, std::nullopt},
      {"Address:C:\\Users", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Toolbars of earlier rows must go, since two different paths in one window would make the
    // observation fail.
    node(window).found.clear();
    add_toolbar(c.name);
    const auto o = observe(Action::parent_folder);
    ASSERT_TRUE(o.has_value()) << c.name;
    // The observation carries a hash of the path and not its text, so the expected text is hashed
    // before comparing.
    EXPECT_EQ(o->folder, c.folder ? std::optional(text_hash(*c.folder)) : std::nullopt) << c.name;
    EXPECT_EQ(o->parent, c.parent ? std::optional(text_hash(*c.parent)) : std::nullopt) << c.name;
    EXPECT_EQ(o->tabs, 0U);
    EXPECT_EQ(o->scroll, std::nullopt);
  }
}

TEST_F(ObserveTest, GoingUpToADriveRootVerifiesByIdentity) {
  add_toolbar("Address: C:\\Users");
  const auto before = observe(Action::parent_folder);
  node(window).found.clear();
  add_toolbar("Address: C:\\");
  const auto after = observe(Action::parent_folder);
  ASSERT_TRUE(before.has_value() && after.has_value());
  EXPECT_EQ(before->parent, after->folder);
  EXPECT_EQ(after->folder, text_hash("c:"));
}

TEST_F(ObserveTest, ToolbarsMustAgreeAndUnreadableOnesFail) {
  add_toolbar("Search", false);
  add_toolbar("Address: C:\\Old", true);  // offscreen: skipped
  add_toolbar("Address: C:\\Users");
  add_toolbar("Address: c:\\users\\");
  const auto o = observe(Action::go_back);
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->folder, text_hash("c:\\users"));

  // A visible toolbar with another folder makes the answer ambiguous, so the observation fails
  // instead of taking the first one.
  add_toolbar("Address: C:\\Windows");
  EXPECT_FALSE(observe(Action::go_forward).has_value());

  for (auto spoil :
       {+[](FakeNode& n) { n.offscreen = broken(); }, +[](FakeNode& n) { n.password = broken(); },
        +[](FakeNode& n) { n.name = broken(); }}) {
    // A single toolbar remains, so the failure comes from the spoiled property and not from a
    // disagreement left over from above.
    node(window).found.clear();
    add_toolbar("Address: C:\\Users");
    spoil(node(node(window).found[TOOL_BAR_CONTROL_TYPE_ID][0]));
    EXPECT_FALSE(observe(Action::edit_path).has_value());
  }
}

}  // namespace
}  // namespace pm
