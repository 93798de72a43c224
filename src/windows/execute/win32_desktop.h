/*
 * Declares the Desktop implementation in terms of plain values, so code that includes it handles
 * windows as integers and text as UTF-16 units. Methods that build strings are not noexcept,
 * because allocating can throw. A window handle may go stale between two calls, so answers about
 * it should be read as snapshots.
 */
#pragma once
// The Desktop of the running session, read and changed through user32, kernel32 and advapi32.
// It keeps no state: one instance serves every thread.
#include "execute/desktop.h"

namespace pm::win {

class Win32Desktop final : public Desktop {
 public:
  [[nodiscard]] WindowHandle foreground_window() const noexcept override;
  [[nodiscard]] WindowHandle root_owner(WindowHandle w) const noexcept override;
  [[nodiscard]] WindowHandle last_active_popup(WindowHandle w) const noexcept override;
  [[nodiscard]] bool is_visible(WindowHandle w) const noexcept override;
  [[nodiscard]] bool is_enabled(WindowHandle w) const noexcept override;
  [[nodiscard]] bool is_iconic(WindowHandle w) const noexcept override;
  [[nodiscard]] bool is_zoomed(WindowHandle w) const noexcept override;
  [[nodiscard]] std::uint32_t style(WindowHandle w) const noexcept override;
  [[nodiscard]] std::uint32_t ex_style(WindowHandle w) const noexcept override;
  [[nodiscard]] WindowThread window_thread(WindowHandle w) const noexcept override;
  // Carries the system's own count together with the text, so a caller can tell a count of zero
  // from real text.
  [[nodiscard]] WideBuffer class_name(WindowHandle w) const override;
  [[nodiscard]] WideBuffer window_text(WindowHandle w) const override;
  [[nodiscard]] std::optional<GuiThreadFacts> gui_thread_info(
      std::uint32_t thread_id) const noexcept override;
  [[nodiscard]] std::optional<Rect> window_rect(WindowHandle w) const noexcept override;
  [[nodiscard]] std::optional<Rect> normal_position(WindowHandle w) const noexcept override;
  [[nodiscard]] std::optional<Rect> work_area(WindowHandle w) const noexcept override;
  // Does nothing asynchronous by itself; the caller has to pass the flag for that.
  [[nodiscard]] bool set_position_async(WindowHandle w, Point at, std::int32_t width,
                                        std::int32_t height,
                                        std::uint32_t flags) const noexcept override;
  [[nodiscard]] bool show_async(WindowHandle w, ShowCommand command) const noexcept override;
  [[nodiscard]] std::uint32_t current_process_id() const noexcept override;
  // Empty when the process or its token cannot be opened or a query fails. For an elevated process
  // only the elevation is meaningful.
  [[nodiscard]] std::optional<ProcessFacts> process_facts(std::uint32_t pid) const override;
  [[nodiscard]] bool remote_session() const noexcept override;
  // Empty also when this process may not open the desktop that currently receives input.
  [[nodiscard]] std::optional<std::u16string> input_desktop_name() const override;
  [[nodiscard]] std::optional<std::u16string> environment(std::string_view name) const override;
  [[nodiscard]] std::optional<Point> cursor_position() const noexcept override;
  [[nodiscard]] bool key_down(std::uint16_t virtual_key) const noexcept override;
  // Returns how many events were inserted; compare it with events.size() to notice a partial send.
  // An empty or overlong span gives zero and sends nothing.
  [[nodiscard]] std::uint32_t send_input(std::span<const KeyEvent> events) const noexcept override;
};

// The one instance of the process.
[[nodiscard]] const Win32Desktop& win32_desktop() noexcept;

}  // namespace pm::win
