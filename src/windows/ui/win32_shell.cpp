#include "windows/ui/win32_shell.h"

#include <utility>

#include "windows/ui/notepad.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/status_window.h"
#include "windows/ui/tray.h"
#include "windows/ui/window_setup.h"

namespace pm::win {

bool Win32Shell::register_hotkey(std::int32_t id, std::uint32_t modifiers, std::uint32_t key) {
  return RegisterHotKey(ui_.palette.get(), id, modifiers, key) != FALSE;
}

void Win32Shell::unregister_hotkey(std::int32_t id) { UnregisterHotKey(ui_.palette.get(), id); }

int Win32Shell::show_message(std::string_view text, std::uint32_t flags) {
  return win::show_message(text, flags);
}

void Win32Shell::show_status(std::string_view text, bool urgent) {
  win::show_status(ui_, text, urgent);
}

bool Win32Shell::send_job(Job job) { return ui_.jobs.send(std::move(job)); }

WindowHandle Win32Shell::palette_window() const { return handle_value(ui_.palette.get()); }

bool Win32Shell::palette_visible() const { return win::palette_visible(ui_); }

std::string Win32Shell::palette_text() const { return palette_edit_text(ui_); }

// With no row selected the list box answers LB_ERR, so the result is -1.
int Win32Shell::palette_selection() const {
  return static_cast<int>(SendMessageW(ui_.list_box, LB_GETCURSEL, 0, 0));
}

void Win32Shell::show_palette_view(PaletteView view) {
  win::show_palette_view(ui_, std::move(view));
}

void Win32Shell::place_palette(WindowHandle anchor) {
  win::place_palette(ui_, window_of(anchor));
  SetWindowTextW(ui_.edit_box, L"");
}

void Win32Shell::show_palette() { win::show_palette(ui_); }

void Win32Shell::hide_palette(WindowHandle give_back) {
  win::hide_palette(ui_, window_of(give_back));
}

// The session holds the one UiState, the one this call is given.
void Win32Shell::show_tray_icon(bool add, std::u16string_view tip) {
  // A failed add leaves the program without an icon until a later add succeeds.
  (void)set_tray_icon(ui_, add ? NIM_ADD : NIM_MODIFY, tip);
}

bool Win32Shell::open_in_notepad(std::string_view path) { return win::open_in_notepad(path); }

// A point outside every monitor gives the nearest one, not null.
MonitorHandle Win32Shell::monitor_at(Point at) const {
  const HMONITOR monitor = MonitorFromPoint(POINT{at.x, at.y}, MONITOR_DEFAULTTONEAREST);
  return static_cast<MonitorHandle>(reinterpret_cast<std::uintptr_t>(monitor));
}

IoResult<FileStat> Win32Shell::file_stat(std::string_view path) { return pm::file_stat(path); }

IoResult<std::string> Win32Shell::read_text_capped(std::string_view path, std::size_t cap) {
  return pm::read_text_capped(path, cap);
}

IoResult<void> Win32Shell::write_file_flushed(std::string_view path, std::string_view bytes) {
  return pm::write_file_flushed(path, bytes);
}

IoResult<void> Win32Shell::rename_replace(std::string_view from, std::string_view to) {
  return pm::rename_replace(from, to);
}

IoResult<void> Win32Shell::rename_no_replace(std::string_view from, std::string_view to) {
  return pm::rename_no_replace(from, to);
}

IoResult<void> Win32Shell::remove_file(std::string_view path) { return pm::remove_file(path); }

}  // namespace pm::win
