#pragma once
// The shell port on Windows: shortcuts on the palette window, message boxes, the status window,
// the profile's files through base's file functions, the palette's controls, the tray icon,
// Notepad, the monitors and the executor's job channel, all of the UI thread's session.
#include "shell/shell_port.h"
#include "windows/ui/ui_session.h"

namespace pm::win {

class Win32Shell final : public ShellPort {
 public:
  explicit Win32Shell(UiSession& ui) noexcept : ui_(ui) {}

  [[nodiscard]] bool register_hotkey(std::int32_t id, std::uint32_t modifiers,
                                     std::uint32_t key) override;
  void unregister_hotkey(std::int32_t id) override;
  [[nodiscard]] int show_message(std::string_view text, std::uint32_t flags) override;
  void show_status(std::string_view text, bool urgent) override;
  [[nodiscard]] bool send_job(Job job) override;
  [[nodiscard]] WindowHandle palette_window() const override;
  [[nodiscard]] bool palette_visible() const override;
  [[nodiscard]] std::string palette_text() const override;
  [[nodiscard]] int palette_selection() const override;
  void show_palette_view(PaletteView view) override;
  void place_palette(WindowHandle anchor) override;
  void show_palette() override;
  void hide_palette(WindowHandle give_back) override;
  void show_tray_icon(bool add, std::u16string_view tip) override;
  [[nodiscard]] bool open_in_notepad(std::string_view path) override;
  [[nodiscard]] MonitorHandle monitor_at(Point at) const override;
  [[nodiscard]] IoResult<FileStat> file_stat(std::string_view path) override;
  [[nodiscard]] IoResult<std::string> read_text_capped(std::string_view path,
                                                       std::size_t cap) override;
  [[nodiscard]] IoResult<void> write_file_flushed(std::string_view path,
                                                  std::string_view bytes) override;
  [[nodiscard]] IoResult<void> rename_replace(std::string_view from, std::string_view to) override;
  [[nodiscard]] IoResult<void> rename_no_replace(std::string_view from,
                                                 std::string_view to) override;
  [[nodiscard]] IoResult<void> remove_file(std::string_view path) override;

 private:
  UiSession& ui_;
};

}  // namespace pm::win
