// The UI Automation adapter against real windows of this process, on a thread of their own that
// pumps messages while the test thread asks about them. Every read either gives what Win32 itself
// says of the same window, or fails cleanly: with the system's code, leaving the element usable,
// and only where the system stubs the call (Wine), never with a made-up value.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <thread>

#include "windows/com_apartment.h"
#include "windows/support/wine.h"
#include "windows/uia/uia_automation.h"
#include "worker/automation.h"
#include "worker/observe.h"

namespace pm::win {
namespace {

constexpr std::int32_t WINDOW_CONTROL_TYPE_ID = 50032;
// What a scroll pattern reports for a direction in which the element cannot scroll.
constexpr double NO_SCROLL = -1.0;

// The title holds an unpaired high surrogate between two letters.
const wchar_t* const PROBE_TITLE = L"Probe \xD800 title";

constexpr int EDIT_ID = 101;
constexpr int PASSWORD_ID = 102;
constexpr int TABS_ID = 103;
constexpr std::array<const wchar_t*, 3> TAB_NAMES = {L"One", L"Two", L"Three"};
constexpr std::array<std::string_view, 3> TAB_NAMES_UTF8 = {"One", "Two", "Three"};
constexpr int SELECTED_TAB = 1;

LRESULT CALLBACK probe_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

struct ProbeHandles {
  HWND top = nullptr;
  HWND edit = nullptr;
  HWND password = nullptr;
  HWND tabs = nullptr;
};

// A top-level window with an edit control, a password box and a strip of three tabs (the second
// selected), created and served by its own thread.
class ProbeWindow {
 public:
  ProbeWindow() {
    auto windows = created_.get_future();
    thread_ = std::thread([&created = created_] {
      const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_TAB_CLASSES};
      InitCommonControlsEx(&controls);
      WNDCLASSW wc{};
      wc.lpfnWndProc = probe_proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Pellmoran.UiaProbe.1";
      RegisterClassW(&wc);
      ProbeHandles h;
      h.top = CreateWindowExW(0, wc.lpszClassName, PROBE_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              40, 50, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
      const auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int y, int id) {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y, 200, 24, h.top,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), wc.hInstance,
                               nullptr);
      };
      if (h.top != nullptr) {
        h.edit = child(L"EDIT", L"typed", 0, 20, EDIT_ID);
        h.password = child(L"EDIT", L"secret", ES_PASSWORD, 50, PASSWORD_ID);
        h.tabs = child(WC_TABCONTROLW, L"", 0, 80, TABS_ID);
      }
      if (h.tabs != nullptr) {
        for (std::size_t i = 0; i < TAB_NAMES.size(); ++i) {
          TCITEMW item{};
          item.mask = TCIF_TEXT;
          item.pszText = const_cast<wchar_t*>(TAB_NAMES[i]);
          SendMessageW(h.tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        }
        SendMessageW(h.tabs, TCM_SETCURSEL, SELECTED_TAB, 0);
      }
      created.set_value(h);
      if (h.top == nullptr) return;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    });
    h_ = windows.get();
  }
  ~ProbeWindow() {
    if (h_.top != nullptr) PostMessageW(h_.top, WM_CLOSE, 0, 0);
    thread_.join();
  }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  [[nodiscard]] HWND top() const noexcept { return h_.top; }
  [[nodiscard]] HWND edit() const noexcept { return h_.edit; }
  [[nodiscard]] HWND password() const noexcept { return h_.password; }
  [[nodiscard]] HWND tabs() const noexcept { return h_.tabs; }
  [[nodiscard]] std::uint64_t top_value() const noexcept { return value_of(h_.top); }
  [[nodiscard]] static std::uint64_t value_of(HWND w) noexcept {
    return reinterpret_cast<std::uintptr_t>(w);
  }

 private:
  // A member, so that it outlives the other thread's use of it.
  std::promise<ProbeHandles> created_;
  std::thread thread_;
  ProbeHandles h_;
};

// A read that failed must say so with the system's code (`with_code`: the adapter fails a
// property read only on a failing HRESULT), and only a system that stubs the call may fail it.
void expect_clean_failure(const AutomationError& error, bool with_code = true) {
  EXPECT_FALSE(error.what.empty());
  if (with_code) {
    EXPECT_LT(error.code, 0) << error.what << " failed without the system's code";
  }
  EXPECT_TRUE(test::under_wine()) << error.what << " fails outside Wine";
}

template <class T, class U>
void expect_truth_or_clean_failure(const AutomationResult<T>& read, const U& truth,
                                   std::string_view what) {
  SCOPED_TRACE(what);
  if (read) {
    EXPECT_EQ(*read, truth);
  } else {
    expect_clean_failure(read.error());
  }
}

// What Win32 says of a window's visibility on the screen.
bool offscreen_by_win32(HWND w) {
  RECT r{};
  if (!IsWindowVisible(w) || IsIconic(w) || !GetWindowRect(w, &r)) return true;
  const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  RECT both{};
  return !IntersectRect(&both, &r, &screen);
}

class UiaAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(probe.top(), nullptr);
    ASSERT_NE(probe.edit(), nullptr);
    ASSERT_NE(probe.password(), nullptr);
    ASSERT_NE(probe.tabs(), nullptr);
    ASSERT_TRUE(automation.ensure_created());
  }
  ProbeWindow probe;
  UiaAutomation automation;
};

TEST_F(UiaAutomationTest, TheWindowElementCarriesTypeNameAndRectangle) {
  auto element = automation.element_from_handle(probe.top_value());
  ASSERT_TRUE(element) << element.error().what;
  ASSERT_NE(*element, nullptr);
  auto type = (*element)->control_type();
  ASSERT_TRUE(type) << type.error().what;
  EXPECT_EQ(*type, WINDOW_CONTROL_TYPE_ID);
  auto name = (*element)->name();
  ASSERT_TRUE(name) << name.error().what;
  EXPECT_EQ(*name, "Probe \xEF\xBF\xBD title") << "the lone surrogate becomes U+FFFD";

  RECT expected{};
  ASSERT_TRUE(GetWindowRect(probe.top(), &expected));
  auto rect = (*element)->bounding_rectangle();
  ASSERT_TRUE(rect) << rect.error().what;
  EXPECT_EQ(rect->left, expected.left);
  EXPECT_EQ(rect->top, expected.top);
  EXPECT_EQ(rect->right, expected.right);
  EXPECT_EQ(rect->bottom, expected.bottom);
}

TEST_F(UiaAutomationTest, TheEditControlIsAnEdit) {
  auto element = automation.element_from_handle(reinterpret_cast<std::uintptr_t>(probe.edit()));
  ASSERT_TRUE(element) << element.error().what;
  auto type = (*element)->control_type();
  ASSERT_TRUE(type) << type.error().what;
  EXPECT_EQ(*type, EDIT_CONTROL_TYPE_ID);
  RECT expected{};
  ASSERT_TRUE(GetWindowRect(probe.edit(), &expected));
  auto rect = (*element)->bounding_rectangle();
  ASSERT_TRUE(rect) << rect.error().what;
  EXPECT_EQ(rect->right - rect->left, expected.right - expected.left);
  EXPECT_EQ(rect->bottom - rect->top, expected.bottom - expected.top);
}

TEST_F(UiaAutomationTest, EachReadOfTheWindowGivesTheWin32TruthOrFailsCleanly) {
  auto element = automation.element_from_handle(probe.top_value());
  ASSERT_TRUE(element) << element.error().what;
  AutomationElement& e = **element;
  DWORD owner = 0;
  GetWindowThreadProcessId(probe.top(), &owner);
  expect_truth_or_clean_failure(e.process_id(), static_cast<std::uint32_t>(owner), "process id");
  expect_truth_or_clean_failure(e.is_enabled(), IsWindowEnabled(probe.top()) != FALSE, "enabled");
  expect_truth_or_clean_failure(e.is_offscreen(), offscreen_by_win32(probe.top()), "offscreen");
  expect_truth_or_clean_failure(e.is_password(), false, "password");
  // A top-level window is no selection item, cannot scroll without scroll bars, and does not
  // zoom: the patterns are missing, or the scroll pattern says that it cannot scroll.
  expect_truth_or_clean_failure(e.is_selected(), std::optional<bool>(), "selection item");
  expect_truth_or_clean_failure(e.zoom_level(), std::optional<double>(), "zoom level");
  const auto scroll = e.vertical_scroll_percent();
  if (scroll) {
    if (scroll->has_value()) {
      EXPECT_EQ(**scroll, NO_SCROLL);
    }
  } else {
    expect_clean_failure(scroll.error());
  }
  // The failures, if any, leave the element as usable as before.
  auto type = e.control_type();
  ASSERT_TRUE(type) << type.error().what;
  EXPECT_EQ(*type, WINDOW_CONTROL_TYPE_ID);
}

TEST_F(UiaAutomationTest, EachReadOfTheEditsGivesTheWin32TruthOrFailsCleanly) {
  for (HWND w : {probe.edit(), probe.password()}) {
    SCOPED_TRACE(GetDlgCtrlID(w));
    auto element = automation.element_from_handle(ProbeWindow::value_of(w));
    ASSERT_TRUE(element) << element.error().what;
    AutomationElement& e = **element;
    const bool password = (GetWindowLongW(w, GWL_STYLE) & ES_PASSWORD) != 0;
    expect_truth_or_clean_failure(e.is_password(), password, "password");
    expect_truth_or_clean_failure(e.is_enabled(), IsWindowEnabled(w) != FALSE, "enabled");
    // A Win32 control's automation id is its control id.
    expect_truth_or_clean_failure(e.automation_id(), std::to_string(GetDlgCtrlID(w)),
                                  "automation id");
  }
}

TEST_F(UiaAutomationTest, SearchesFindWhatTheWindowHoldsOrFailCleanly) {
  auto element = automation.element_from_handle(probe.top_value());
  ASSERT_TRUE(element) << element.error().what;
  AutomationElement& e = **element;

  auto tabs = find_all_of_type(automation, e, TAB_ITEM_CONTROL_TYPE_ID);
  if (!tabs) {
    // A search that fails may do so at a call that succeeded with nothing to show.
    expect_clean_failure(tabs.error(), false);
  } else {
    const auto count = SendMessageW(probe.tabs(), TCM_GETITEMCOUNT, 0, 0);
    ASSERT_EQ(tabs->size(), static_cast<std::size_t>(count));
    const auto selected = SendMessageW(probe.tabs(), TCM_GETCURSEL, 0, 0);
    for (std::size_t i = 0; i < tabs->size(); ++i) {
      SCOPED_TRACE(i);
      AutomationElement& item = *(*tabs)[i];
      expect_truth_or_clean_failure(item.name(), std::string(TAB_NAMES_UTF8.at(i)), "tab name");
      expect_truth_or_clean_failure(item.is_selected(),
                                    std::optional<bool>(static_cast<LRESULT>(i) == selected),
                                    "tab selected");
    }
  }

  auto documents = find_all_of_type(automation, e, DOCUMENT_CONTROL_TYPE_ID);
  if (documents) {
    EXPECT_TRUE(documents->empty()) << "the window holds no document";
  } else {
    expect_clean_failure(documents.error(), false);
  }
  EXPECT_TRUE(e.control_type());
}

// No observation passes the window checks for a window of another process, and none passes
// them where they cannot be read; wherever they can, what follows depends on the system focus.
TEST_F(UiaAutomationTest, AnObservationPassesTheWindowChecksOnlyWhereTheyHold) {
  auto element = automation.element_from_handle(probe.top_value());
  ASSERT_TRUE(element) << element.error().what;
  const bool checks_readable =
      (*element)->process_id() && (*element)->is_enabled() && (*element)->is_offscreen();
  const DWORD pid = GetCurrentProcessId();
  for (const Action action :
       {Action::maximize, Action::next_tab, Action::zoom_in, Action::parent_folder}) {
    SCOPED_TRACE(action_name_view(action));
    EXPECT_FALSE(observe_target(automation, probe.top_value(), pid + 4, action));
    if (!checks_readable) {
      EXPECT_FALSE(observe_target(automation, probe.top_value(), pid, action));
    }
  }
}

TEST_F(UiaAutomationTest, TheFocusedElementCanBeHad) {
  auto focused = automation.focused_element();
  ASSERT_TRUE(focused) << focused.error().what;
  EXPECT_NE(*focused, nullptr);
}

TEST_F(UiaAutomationTest, AHandleThatIsNoWindowIsAFailure) {
  HWND gone = CreateWindowExW(0, L"STATIC", L"gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(gone, nullptr);
  ASSERT_TRUE(DestroyWindow(gone));
  EXPECT_FALSE(automation.element_from_handle(reinterpret_cast<std::uintptr_t>(gone)));
  EXPECT_FALSE(automation.element_from_handle(0));
}

TEST(UiaAutomationBareTest, CallsBeforeCreationAreFailures) {
  UiaAutomation automation;
  EXPECT_FALSE(automation.element_from_handle(0x10));
  EXPECT_FALSE(automation.focused_element());
}

TEST(UiaAutomationBareTest, CreationIsKeptAndRepeatable) {
  UiaAutomation automation;
  ASSERT_TRUE(automation.ensure_created());
  EXPECT_TRUE(automation.ensure_created());
  EXPECT_TRUE(automation.focused_element());
}

TEST(UiaAutomationBareTest, FixedAndMissingDrives) {
  UiaAutomation automation;
  EXPECT_EQ(automation.drive_type("c:\\"), FIXED_DRIVE_TYPE);
  EXPECT_NE(automation.drive_type("q:\\"), FIXED_DRIVE_TYPE);
}

// A thread that already lives in a single-threaded apartment cannot join the multithreaded one,
// so no automation object is made there; each later attempt tries again and fails the same way.
TEST(UiaAutomationBareTest, ASingleThreadedApartmentRefusesCreation) {
  std::thread([] {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
      auto joined = ComApartment::join_multithreaded();
      ASSERT_FALSE(joined);
      EXPECT_EQ(joined.error(), RPC_E_CHANGED_MODE);
      UiaAutomation automation;
      EXPECT_FALSE(automation.ensure_created());
      EXPECT_FALSE(automation.ensure_created());
      EXPECT_FALSE(automation.focused_element());
    }
    CoUninitialize();
  }).join();
}

// Each join is matched by one leave: after the adapter is dropped the thread is out of COM and
// may join a single-threaded apartment.
TEST(UiaAutomationBareTest, DroppingTheAdapterLeavesTheApartment) {
  std::thread([] {
    {
      UiaAutomation automation;
      ASSERT_TRUE(automation.ensure_created());
    }
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(hr, S_OK);
    if (SUCCEEDED(hr)) CoUninitialize();
  }).join();
}

}  // namespace
}  // namespace pm::win
