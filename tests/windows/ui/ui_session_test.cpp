// The end of the UI session on real windows under Wine: the status window goes before the
// palette, the palette takes its edit box and list box with it, and the edit box's font is
// deleted only once the box is gone, whether the session is closed or simply dropped.
#include "windows/win32.h"

#include "windows/ui/ui_session.h"

#include <gtest/gtest.h>

#include "shell/messages.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/view_state.h"
#include "windows/ui/window_setup.h"

namespace pm::win {
namespace {

[[nodiscard]] bool font_exists(HFONT font) {
  LOGFONTW face{};
  return font != nullptr && GetObjectW(font, sizeof face, &face) == sizeof face;
}

// What the edit box saw as it was destroyed, read by a procedure put in front of its own.
struct EditBoxEnd {
  WNDPROC own = nullptr;
  HFONT font = nullptr;
  HWND status_window = nullptr;
  bool destroyed = false;
  bool font_alive = false;
  bool status_window_alive = false;
};
EditBoxEnd edit_box_end;

LRESULT CALLBACK watch_edit_box(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    edit_box_end.destroyed = true;
    edit_box_end.font_alive = font_exists(edit_box_end.font);
    edit_box_end.status_window_alive = IsWindow(edit_box_end.status_window) != FALSE;
  }
  return CallWindowProcW(edit_box_end.own, hwnd, message, w, l);
}

// The windows as the program makes them, the font from placing the palette.
void open_session(UiSession& ui) {
  ui.palette.reset(create_window(L"STATIC", "Pellmoran", WS_EX_TOOLWINDOW,
                                 WS_POPUP | WS_CLIPCHILDREN, nullptr, 0));
  ASSERT_TRUE(ui.palette);
  ui.edit_box = create_window(L"EDIT", "", 0, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                              ui.palette.get(), PALETTE_EDIT_ID);
  ui.list_box = create_window(L"LISTBOX", "Commands", 0, WS_CHILD | WS_VISIBLE | LBS_NOTIFY,
                              ui.palette.get(), PALETTE_LIST_ID);
  ui.status_window.reset(
      create_window(L"STATIC", "Pellmoran status", WS_EX_TOOLWINDOW, WS_POPUP, nullptr, 0));
  ASSERT_NE(ui.edit_box, nullptr);
  ASSERT_NE(ui.list_box, nullptr);
  ASSERT_TRUE(ui.status_window);

  place_palette(ui, ui.palette.get());
  const HFONT first = ui.font.get();
  ASSERT_TRUE(font_exists(first));
  // Placing again replaces the font: the box holds the new one, the old one is gone.
  place_palette(ui, ui.palette.get());
  ASSERT_TRUE(font_exists(ui.font.get()));
  EXPECT_NE(ui.font.get(), first);
  EXPECT_FALSE(font_exists(first));
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(ui.edit_box, WM_GETFONT, 0, 0)), ui.font.get());

  edit_box_end = EditBoxEnd{};
  edit_box_end.font = ui.font.get();
  edit_box_end.status_window = ui.status_window.get();
  edit_box_end.own = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(ui.edit_box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watch_edit_box)));
  ASSERT_NE(edit_box_end.own, nullptr);
}

TEST(UiSessionEnd, WindowsGoBeforeTheFontWhetherClosedOrDropped) {
  enum class End { Closed, Dropped };
  for (const End end : {End::Closed, End::Dropped}) {
    SCOPED_TRACE(end == End::Closed ? "closed" : "dropped");
    HWND palette = nullptr;
    HWND edit_box = nullptr;
    HWND list_box = nullptr;
    HWND status_window = nullptr;
    HFONT font = nullptr;
    {
      UiSession ui;
      open_session(ui);
      if (HasFatalFailure()) return;
      palette = ui.palette.get();
      edit_box = ui.edit_box;
      list_box = ui.list_box;
      status_window = ui.status_window.get();
      font = ui.font.get();
      if (end == End::Closed) {
        ui.close_windows();
        EXPECT_FALSE(ui.palette);
        EXPECT_FALSE(ui.status_window);
        EXPECT_FALSE(ui.font);
        EXPECT_EQ(ui.edit_box, nullptr);
        EXPECT_EQ(ui.list_box, nullptr);
      }
    }
    EXPECT_TRUE(edit_box_end.destroyed);
    EXPECT_TRUE(edit_box_end.font_alive) << "the font was deleted while the edit box held it";
    EXPECT_FALSE(edit_box_end.status_window_alive) << "the status window outlived the palette";
    EXPECT_FALSE(IsWindow(palette));
    EXPECT_FALSE(IsWindow(edit_box));
    EXPECT_FALSE(IsWindow(list_box));
    EXPECT_FALSE(IsWindow(status_window));
    EXPECT_FALSE(font_exists(font));
    view_state() = ViewState{};
  }
}

}  // namespace
}  // namespace pm::win
