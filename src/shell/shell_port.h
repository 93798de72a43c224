#pragma once
// What the UI thread's portable code asks of the system: global shortcuts on the palette window,
// a question in a message box, the profile's files, the status overlay, the palette's controls,
// the tray icon, Notepad, the monitors and the executor's job channel. One implementation
// talks to Windows; tests script the answers. Each member returns plain data and hides no
// decision, and none is given the UI state, so shortcut registration, the reload pass, the
// dispatch checks, the palette's opening, closing and rows and the tray's tip stay portable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file.h"
#include "execute/desktop.h"
#include "execute/job.h"
#include "shell/palette/palette_view.h"

namespace pm {

class ShellPort {
 public:
  virtual ~ShellPort() = default;

  // Registers a global shortcut on the palette window under `id`, with `modifiers` passed to the
  // system as given (the caller adds the no-repeat flag). False when the system refuses, which
  // it does when any window, of this process or another, holds the combination.
  [[nodiscard]] virtual bool register_hotkey(std::int32_t id, std::uint32_t modifiers,
                                             std::uint32_t key) = 0;
  // Frees the shortcut registered under `id` on the palette window; an id that holds nothing is
  // no error worth reporting.
  virtual void unregister_hotkey(std::int32_t id) = 0;

  // A message box without an owner, captioned with the product word, with the given box flags
  // (the implementation adds the one that brings it to the foreground); the id of the button
  // pressed.
  [[nodiscard]] virtual int show_message(std::string_view text, std::uint32_t flags) = 0;

  // Shows a text in the status overlay for its normal or its urgent time.
  virtual void show_status(std::string_view text, bool urgent) = 0;

  // Hands a job to the executor without waiting; false once the executor has ended.
  [[nodiscard]] virtual bool send_job(Job job) = 0;

  // The palette as the dispatch of a command reads it.
  [[nodiscard]] virtual WindowHandle palette_window() const = 0;
  [[nodiscard]] virtual bool palette_visible() const = 0;
  // The edit box's text, read into 162 UTF-16 units, unpaired surrogates as U+FFFD.
  [[nodiscard]] virtual std::string palette_text() const = 0;
  // The list box's current selection; negative for none.
  [[nodiscard]] virtual int palette_selection() const = 0;
  // The list refilled with the view's rows (the selection cleared) and the palette sized to
  // them, with its status line and header; the view's rule indices are the caller's to keep.
  virtual void show_palette_view(PaletteView view) = 0;
  // Sizes and places the hidden palette for the monitor of `anchor` and empties its edit box.
  virtual void place_palette(WindowHandle anchor) = 0;
  // Hides the status overlay and shows the palette in the foreground, the focus in its edit box.
  virtual void show_palette() = 0;
  // Hides the palette, first giving the foreground to `give_back` unless it is 0, and empties
  // its edit box and the box's undo.
  virtual void hide_palette(WindowHandle give_back) = 0;

  // Adds the tray icon (`add`) or modifies it, showing `tip`; a failed add leaves the program
  // without an icon until a later add succeeds.
  virtual void show_tray_icon(bool add, std::u16string_view tip) = 0;

  // Starts the system's own Notepad on `path` without waiting for it; false when it cannot be
  // started.
  [[nodiscard]] virtual bool open_in_notepad(std::string_view path) = 0;

  // The monitor nearest to a point on the screen.
  [[nodiscard]] virtual MonitorHandle monitor_at(Point at) const = 0;

  // The profile's files, UTF-8 paths, with the errors of base/file.h.
  [[nodiscard]] virtual IoResult<FileStat> file_stat(std::string_view path) = 0;
  [[nodiscard]] virtual IoResult<std::string> read_text_capped(std::string_view path,
                                                               std::size_t cap) = 0;
  // Writes a file made new at `path` (whatever had the name is removed first, a link itself and
  // never what it names), returning only once the bytes are on the disk: a file about to be
  // renamed over one that must survive a power loss.
  [[nodiscard]] virtual IoResult<void> write_file_flushed(std::string_view path,
                                                          std::string_view bytes) = 0;
  // Moves `from` over `to`, replacing it when it exists.
  [[nodiscard]] virtual IoResult<void> rename_replace(std::string_view from,
                                                      std::string_view to) = 0;
  // Moves `from` to `to` only while nothing has that name; otherwise fails with an error whose
  // `is_already_exists` holds, and both stay as they were.
  [[nodiscard]] virtual IoResult<void> rename_no_replace(std::string_view from,
                                                         std::string_view to) = 0;
  [[nodiscard]] virtual IoResult<void> remove_file(std::string_view path) = 0;
};

}  // namespace pm
