// The UI Automation adapter against real windows of this process, on a thread of their own that
// pumps messages while the test thread asks about them. Where the system stubs a call, the
// adapter must hand back a failure, never a made-up value.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "windows/com_apartment.h"
#include "windows/uia/uia_automation.h"
#include "worker/automation.h"
#include "worker/observe.h"

namespace pm::win {
namespace {

constexpr std::int32_t WINDOW_CONTROL_TYPE_ID = 50032;

// The title holds an unpaired high surrogate between two letters.
const wchar_t* const PROBE_TITLE = L"Probe \xD800 title";

LRESULT CALLBACK probe_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}

// A top-level window with an edit control, created and served by its own thread.
class ProbeWindow {
 public:
  ProbeWindow() {
    auto windows = created_.get_future();
    thread_ = std::thread([&created = created_] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = probe_proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"Pellmoran.UiaProbe.1";
      RegisterClassW(&wc);
      HWND top = CreateWindowExW(0, wc.lpszClassName, PROBE_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 40, 50, 400, 300, nullptr, nullptr, wc.hInstance, nullptr);
      HWND edit = top == nullptr
                      ? nullptr
                      : CreateWindowExW(0, L"EDIT", L"typed", WS_CHILD | WS_VISIBLE, 10, 20, 200,
                                        24, top, nullptr, wc.hInstance, nullptr);
      created.set_value({top, edit});
      if (top == nullptr) return;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    });
    std::tie(top_, edit_) = windows.get();
  }
  ~ProbeWindow() {
    if (top_ != nullptr) PostMessageW(top_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  [[nodiscard]] HWND top() const noexcept { return top_; }
  [[nodiscard]] HWND edit() const noexcept { return edit_; }
  [[nodiscard]] std::uint64_t top_value() const noexcept {
    return reinterpret_cast<std::uintptr_t>(top_);
  }

 private:
  // A member, so that it outlives the other thread's use of it.
  std::promise<std::pair<HWND, HWND>> created_;
  std::thread thread_;
  HWND top_ = nullptr;
  HWND edit_ = nullptr;
};

class UiaAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(probe.top(), nullptr);
    ASSERT_NE(probe.edit(), nullptr);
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

// What this system leaves unimplemented reads as a failure of that one call; the element stays
// usable afterwards.
TEST_F(UiaAutomationTest, StubbedReadsAreFailuresNotValues) {
  auto element = automation.element_from_handle(probe.top_value());
  ASSERT_TRUE(element) << element.error().what;
  AutomationElement& e = **element;
  EXPECT_FALSE(e.process_id());
  EXPECT_FALSE(e.is_enabled());
  EXPECT_FALSE(e.is_offscreen());
  EXPECT_FALSE(e.is_password());
  EXPECT_FALSE(e.automation_id());
  EXPECT_FALSE(e.is_selected());
  EXPECT_FALSE(e.vertical_scroll_percent());
  EXPECT_FALSE(e.zoom_level());
  EXPECT_FALSE(automation.find_all(e, TAB_ITEM_CONTROL_TYPE_ID));
  EXPECT_FALSE(find_all_of_type(automation, e, DOCUMENT_CONTROL_TYPE_ID));
  EXPECT_TRUE(e.control_type());
}

// The window checks cannot pass where the owner of a window cannot be read, so every
// observation of a real window fails, whatever the action.
TEST_F(UiaAutomationTest, AnObservationOfARealWindowFailsAtTheWindowChecks) {
  for (const Action action :
       {Action::maximize, Action::next_tab, Action::zoom_in, Action::parent_folder}) {
    EXPECT_FALSE(observe_target(automation, probe.top_value(), GetCurrentProcessId(), action));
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
