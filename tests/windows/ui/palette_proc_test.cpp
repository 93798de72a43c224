// The palette's window procedure on a real window under Wine: what it forwards to the message
// loop, posted to the palette itself, what it answers at once, and the rows it draws, at the
// palette DPI of the view state (Wine itself reports 96 everywhere).
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "policy/action.h"
#include "shell/messages.h"
#include "shell/palette/theme_colors.h"
#include "windows/support/own_palette.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/view_state.h"

namespace pm::win {
namespace {

class PaletteProc : public ::testing::Test {
 protected:
  void SetUp() override {
    palette = test::create_own_palette();
    ASSERT_NE(palette, nullptr);
    while (next_posted()) {
    }
  }
  void TearDown() override {
    DestroyWindow(palette);
    view_state() = ViewState{};
  }

  // The next private message posted to the palette, if any.
  std::optional<MSG> next_posted() {
    MSG msg;
    // The range runs from WM_APP, 0x8000, to the end of the application's private messages; system
    // messages outside it are neither returned nor removed.
    if (PeekMessageW(&msg, palette, WM_APP, 0xBFFF, PM_REMOVE) == FALSE) return std::nullopt;
    return msg;
  }

  HWND palette = nullptr;
};

// Each row sends one message and expects an answer of 0 and exactly one posted message. Closing
// and deactivation share a posted message and differ in wParam, 1 against 0. Display events carry
// the original message number in wParam and the original wParam in lParam, so a display change of
// 32 bits at 1280 by 800 passes on the 32 but not the size.
TEST_F(PaletteProc, ForwardsWhatTheLoopActsOnAsPostedMessages) {
  struct Case {
    UINT message;
    WPARAM w;
    LPARAM l;
    UINT posted;
    WPARAM posted_w;
    LPARAM posted_l;
  };
  for (const Case& c : std::vector<Case>{
           {WM_CLOSE, 0, 0, WM_PALETTE_DEACTIVATE, 1, 0},
           {WM_ACTIVATE, WA_INACTIVE, 0, WM_PALETTE_DEACTIVATE, 0, 0},
           {WM_COMMAND, MAKEWPARAM(PALETTE_EDIT_ID, EN_CHANGE), 0x1234, WM_PALETTE_COMMAND,
            MAKEWPARAM(PALETTE_EDIT_ID, EN_CHANGE), 0x1234},
           {WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800), WM_DISPLAY_EVENT, WM_DISPLAYCHANGE, 32},
           {WM_WTSSESSION_CHANGE, 7, 1, WM_DISPLAY_EVENT, WM_WTSSESSION_CHANGE, 7},
           {WM_DPICHANGED, MAKEWPARAM(144, 144), 0, WM_DISPLAY_EVENT, WM_DPICHANGED,
            MAKEWPARAM(144, 144)},
       }) {
    EXPECT_EQ(SendMessageW(palette, c.message, c.w, c.l), 0) << c.message;
    const auto posted = next_posted();
    ASSERT_TRUE(posted) << c.message;
    EXPECT_EQ(posted->message, c.posted) << c.message;
    EXPECT_EQ(posted->wParam, c.posted_w) << c.message;
    EXPECT_EQ(posted->lParam, c.posted_l) << c.message;
    // A second message would make the loop act twice, and would also be mistaken for the next
    // row's result.
    EXPECT_FALSE(next_posted()) << c.message;
  }
  // Activation itself is the system's; only losing it is forwarded.
  SendMessageW(palette, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_FALSE(next_posted());
}

// How a message reaches the palette's procedure.
enum class Road {
  SentFromAnotherThread,      // SendMessageW, as a shell in another process or thread does
  NotifiedFromAnotherThread,  // SendNotifyMessageW, which a shell's broadcast uses
  SentFromThisThread,
  PostedAndDispatched,  // what a modal loop does with what is posted to the palette
};

[[nodiscard]] std::string road_name(Road road) {
  switch (road) {
    case Road::SentFromAnotherThread:
      return "sent from another thread";
    case Road::NotifiedFromAnotherThread:
      return "notified from another thread";
    case Road::SentFromThisThread:
      return "sent from this thread";
    case Road::PostedAndDispatched:
      return "posted and dispatched";
  }
  return "?";
}

// Delivers the message by that road and returns once the procedure has handled it.
void deliver(HWND palette, Road road, UINT message, WPARAM w, LPARAM l) {
  switch (road) {
    case Road::SentFromAnotherThread:
    case Road::NotifiedFromAnotherThread: {
      std::atomic<bool> done{false};
      std::thread sender([&] {
        if (road == Road::SentFromAnotherThread) {
          SendMessageW(palette, message, w, l);
        } else {
          SendNotifyMessageW(palette, message, w, l);
          // Messages sent from one thread are handled in order: once this returns, the
          // notification before it has been handled too.
          SendMessageW(palette, WM_NULL, 0, 0);
        }
        done = true;
      });
      // Sent messages are handled while this thread looks at its queue.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done && std::chrono::steady_clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
        MSG peeked;
        PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE);
      }
      sender.join();
      break;
    }
    case Road::SentFromThisThread:
      SendMessageW(palette, message, w, l);
      break;
    case Road::PostedAndDispatched: {
      ASSERT_NE(PostMessageW(palette, message, w, l), FALSE);
      MSG msg;
      ASSERT_NE(PeekMessageW(&msg, palette, message, message, PM_REMOVE), FALSE);
      DispatchMessageW(&msg);
      break;
    }
  }
}

// The copies of the message now queued for the palette, taken from the queue; each must carry
// the parameters it was delivered with.
[[nodiscard]] int take_queued(HWND palette, UINT message, WPARAM w, LPARAM l) {
  int count = 0;
  MSG msg;
  while (PeekMessageW(&msg, palette, message, message, PM_REMOVE) != FALSE) {
    EXPECT_EQ(msg.wParam, w);
    EXPECT_EQ(msg.lParam, l);
    ++count;
  }
  return count;
}

TEST_F(PaletteProc, TheTrayCallbackReachesTheLoopOnceAndNeverCirclesInAModalLoop) {
  struct Case {
    Road road;
    int queued;
  };
  for (const Case& c : std::vector<Case>{
           {Road::SentFromAnotherThread, 1},
           {Road::NotifiedFromAnotherThread, 1},
           {Road::SentFromThisThread, 0},
           {Road::PostedAndDispatched, 0},
       }) {
    deliver(palette, c.road, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
    EXPECT_EQ(take_queued(palette, WM_TRAY_NOTIFY, 1, WM_RBUTTONUP), c.queued) << road_name(c.road);
    EXPECT_FALSE(take_noted_taskbar_created()) << road_name(c.road);
  }
}

TEST_F(PaletteProc, TheShellsRestartReachesTheLoopOnceOnEveryRoad) {
  const UINT taskbar_created = taskbar_created_message();
  ASSERT_NE(taskbar_created, 0u);
  ASSERT_EQ(taskbar_created, RegisterWindowMessageW(L"TaskbarCreated"));
  struct Case {
    Road road;
    int queued;  // for the loop to take
    bool noted;  // for the loop to act on once the modal loop has returned
  };
  for (const Case& c : std::vector<Case>{
           {Road::SentFromAnotherThread, 1, false},
           {Road::NotifiedFromAnotherThread, 1, false},
           {Road::SentFromThisThread, 0, true},
           {Road::PostedAndDispatched, 0, true},
       }) {
    deliver(palette, c.road, taskbar_created, 0, 0);
    EXPECT_EQ(take_queued(palette, taskbar_created, 0, 0), c.queued) << road_name(c.road);
    EXPECT_EQ(take_noted_taskbar_created(), c.noted) << road_name(c.road);
    // Noted once, taken once.
    EXPECT_FALSE(take_noted_taskbar_created()) << road_name(c.road);
    EXPECT_FALSE(next_posted()) << road_name(c.road);
  }
}

// Probes both sides of the corner's left and lower edges. At 96 DPI it starts at x 482 and its
// last row is y 52. At 144 DPI the edges scale by 1.5: 482 becomes 723, and 53 becomes 79.5, so y
// 79 is inside and y 80 outside.
TEST_F(PaletteProc, OnlyAClickReleasedInTheOptionsCornerOpensTheMenu) {
  struct Case {
    std::uint32_t dpi;
    int x;
    int y;
    bool opens;
  };
  for (const Case& c : std::vector<Case>{
           {96, 482, 0, true},
           {96, 579, 52, true},
           {96, 481, 10, false},
           {96, 500, 53, false},
           {96, 100, 20, false},
           {144, 723, 79, true},
           {144, 722, 79, false},
           {144, 723, 80, false},
       }) {
    view_state().palette_dpi = c.dpi;
    EXPECT_EQ(SendMessageW(palette, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y)), 0);
    const auto posted = next_posted();
    // With nothing posted the left side is false, so one comparison covers both the clicks that
    // open the menu and those that do not.
    EXPECT_EQ(posted && posted->message == WM_OPEN_OPTIONS, c.opens)
        << c.x << "," << c.y << " at " << c.dpi;
    EXPECT_FALSE(next_posted());
  }
}

// The height is 44 at 96 DPI and grows in proportion: 44 * 120 / 96 = 55 and 44 * 144 / 96 = 66.
// The DPI is read from the view state when the message arrives, so it can change without a new
// window.
TEST_F(PaletteProc, RowsAreAsTallAsThePaletteDpiScales) {
  for (const auto& [dpi, height] :
       std::vector<std::pair<std::uint32_t, UINT>>{{96, 44}, {120, 55}, {144, 66}}) {
    view_state().palette_dpi = dpi;
    MEASUREITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = PALETTE_LIST_ID;
    EXPECT_EQ(
        SendMessageW(palette, WM_MEASUREITEM, PALETTE_LIST_ID, reinterpret_cast<LPARAM>(&item)),
        TRUE);
    EXPECT_EQ(item.itemHeight, height) << dpi;
  }
}

// A 544 × 44 row drawn into a memory bitmap, read back pixel by pixel.
class DrawnRow {
 public:
  DrawnRow() : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 544;
    // A negative height makes the bitmap top-down, so y 0 is the top row.
    info.bmiHeader.biHeight = -44;
    info.bmiHeader.biPlanes = 1;
    // Full colour depth, so that pixels can be compared with theme colours for equality.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The bitmap the context came with is kept, because it has to be selected back before cleanup.
    old_ = SelectObject(dc_, bitmap_);
  }
  ~DrawnRow() {
    // The order matters: a bitmap cannot be deleted while it is selected into a device context.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would free the same handles a second time.
  DrawnRow(const DrawnRow&) = delete;
  DrawnRow& operator=(const DrawnRow&) = delete;

  // Plays the part of a list box asking its parent to draw one item, and returns the procedure's
  // answer: TRUE when drawn, 0 when not.
  LRESULT draw(HWND palette, UINT control, UINT item_id, UINT state) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = control;
    item.itemID = item_id;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hDC = dc_;
    item.rcItem = {0, 0, 544, 44};
    return SendMessageW(palette, WM_DRAWITEM, control, reinterpret_cast<LPARAM>(&item));
  }
  [[nodiscard]] ColorRef at(int x, int y) const { return GetPixel(dc_, x, y); }
  // Whether any pixel of the column x between the two rows has the colour.
  [[nodiscard]] bool column_has(int x, int top, int bottom, ColorRef color) const {
    // Both end rows are included.
    for (int y = top; y <= bottom; ++y) {
      if (at(x, y) == color) return true;
    }
    return false;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Checks a pixel near the corner for the fill and a column through the glyph for the foreground
// colour, first unselected and then selected.
TEST_F(PaletteProc, DrawsEachRowOfItsListInTheThemeColours) {
  view_state().rows = {{"Maximize", "Window", static_cast<std::uint8_t>(Action::maximize)}};
  // The window glyph's top edge runs along y 15 at 96 DPI, from x 13 to 31.
  for (const bool selected : {false, true}) {
    // A new bitmap for each state, so nothing drawn before can satisfy the check.
    DrawnRow row;
    EXPECT_EQ(row.draw(palette, PALETTE_LIST_ID, 0, selected ? ODS_SELECTED : 0), TRUE);
    EXPECT_EQ(row.at(2, 2), selected ? NORMAL_THEME.selection : NORMAL_THEME.background);
    // Column 22 is the middle of the edge from x 13 to 31, and rows 13 to 17 leave two pixels of
    // play around y 15.
    EXPECT_TRUE(
        row.column_has(22, 13, 17, selected ? NORMAL_THEME.selection_text : NORMAL_THEME.accent))
        << selected;
  }
  // The empty list's focus row is only filled; another control's item is not drawn at all.
  DrawnRow empty;
  // A list box uses item -1 when it has no items. The view state still holds a row here, so it is
  // the item number that keeps the glyph away.
  EXPECT_EQ(empty.draw(palette, PALETTE_LIST_ID, static_cast<UINT>(-1), 0), TRUE);
  EXPECT_EQ(empty.at(2, 2), NORMAL_THEME.background);
  EXPECT_FALSE(empty.column_has(22, 13, 17, NORMAL_THEME.accent));
  DrawnRow other;
  // Read before drawing, so the check does not depend on what a new bitmap contains.
  const ColorRef untouched = other.at(2, 2);
  EXPECT_EQ(other.draw(palette, PALETTE_LIST_ID + 1, 0, 0), 0);
  EXPECT_EQ(other.at(2, 2), untouched);
}

TEST_F(PaletteProc, ChildrenGetTheThemesBackgroundAndText) {
  for (const UINT message : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX}) {
    // A fresh context for each message, so colours set by the first cannot pass for the second's.
    HDC dc = CreateCompatibleDC(nullptr);
    const LRESULT brush = SendMessageW(palette, message, reinterpret_cast<WPARAM>(dc), 0);
    // The answer is the system's own shared brush, so the test does not delete it.
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
    EXPECT_EQ(GetBkColor(dc), NORMAL_THEME.background);
    EXPECT_EQ(GetTextColor(dc), NORMAL_THEME.text);
    DeleteDC(dc);
  }
  // Answering 1 says the background is dealt with, so the system does not erase it.
  EXPECT_EQ(SendMessageW(palette, WM_ERASEBKGND, 0, 0), 1);
}

}  // namespace
}  // namespace pm::win
