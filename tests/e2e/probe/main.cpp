// The e2e tests' eyes and hands inside the Wine desktop: they start the desktop program, read
// what X cannot see of its windows, the tray, other programs' windows and the processes, and
// poke it with messages.
//   e2e_probe OUT COMMAND [ARG...]
// Every answer goes to the file OUT as key=value lines (UTF-8), written whole, since a program
// inside the Wine desktop has no console the tests can read. The table below says what each
// command takes and answers; the exit status is 0 once an answer is written, 1 when there is
// nothing to answer, 2 for a call the table does not know (a call short of words is answered
// with the command's usage) and 3 when the answer file could not be written.
#include "windows/win32.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "probe/commands.h"

namespace {

using pm::e2e::Call;

struct Command {
  std::wstring_view name;
  std::size_t least_args;
  int (*run)(const Call&);
  std::string_view answers;
};

constexpr std::array COMMANDS{
    Command{L"launch", 2, pm::e2e::launch,
            "PROFILE EXE [ARG...]: starts EXE with LOCALAPPDATA=PROFILE, waits for it: exit=N"},
    Command{L"launch-env", 4, pm::e2e::launch_env,
            "NAME VALUE PROFILE EXE [ARG...]: as launch, with NAME=VALUE set as well"},
    Command{L"startup", 2, pm::e2e::startup,
            "PROFILE EXE [ARG...]: starts EXE as launch does and leaves it running: tray_ms (a "
            "tray icon more than before) and loaded_ms (the journal in PROFILE\\Pellmoran "
            "pruned, right after the first Loaded), in ms from its start, -1 after 60 s"},
    Command{L"windows", 0, pm::e2e::program_windows,
            "palettes, palette_visible, pid (of the palette's process), status_visible, "
            "status_text, boxes (visible message boxes)"},
    Command{L"box", 0, pm::e2e::boxes,
            "the program's visible message boxes (boxes=N) and the first one's caption, text "
            "(one line) and button_LABEL=x,y (the centres on the screen)"},
    Command{L"menus", 0, pm::e2e::menus,
            "the program's visible popup menus: menus=N, menu.K=l,t,r,b"},
    Command{L"palette", 0, pm::e2e::palette,
            "found, visible, rect, region and its corners, the edit box (edit_rect, edit_text), "
            "the list (list_rect, item_height, rows, rowK, selection), the foreground's class, "
            "focus_is_edit, menus"},
    Command{L"overlay", 0, pm::e2e::overlay,
            "a click catcher under the status window's place (armed=1); once the status window "
            "shows: shown, rect, text, exstyle; clicked=x,y and click_ms for a click that "
            "reached the catcher; hidden_ms once it hides (-1 after 30 s)"},
    Command{L"window", 1, pm::e2e::window,
            "CLASS [front]: the first top-level window of CLASS: found, title, zoomed, rect, "
            "image (its program file), edit (its first Edit child's text, one line), and the "
            "foreground's class; with front, put in front first unless it is maximized"},
    Command{L"redraw", 1, pm::e2e::redraw,
            "CLASS: the first top-level window of CLASS repaints all of itself (redrawn=1 or 0)"},
    Command{L"tray", 0, pm::e2e::tray,
            "[raise]: the system tray window (found, visible, rect), its icons (icons=N child "
            "windows; shown=M visible, icon.K=x,y their centres, hit.K=1 when a click there "
            "reaches the icon); with raise, the tray is put above every window first and what "
            "is drawn in it reported (drawn=WxH, drawn_icon=1 with drawn_at=x,y)"},
    Command{L"untray", 0, pm::e2e::untray,
            "removes the palette window's tray icon, as a restarted shell would have lost it: "
            "deleted=1 or 0"},
    Command{L"post", 2, pm::e2e::post,
            "MSG WP [LP]: posts MSG (hex), wParam WP, lParam LP (decimal) to the palette: "
            "posted=1 or 0"},
    Command{L"post-named", 1, pm::e2e::post_named,
            "NAME: posts the registered message NAME to the palette: posted=1 or 0"},
    Command{L"broadcast-named", 1, pm::e2e::broadcast_named,
            "NAME: sends the registered message NAME to every top-level window, as a shell "
            "announces its restart: sent=1 or 0"},
    Command{L"await-resize", 0, pm::e2e::await_resize,
            "[MSG WP]: puts the clamped fixture in front (armed=1), then resized=1 once a window "
            "action has reached it (0 after 20 s); with MSG, posts it to the palette then: "
            "posted=1 or 0"},
    Command{L"hold", 2, pm::e2e::hold,
            "MODS VK (hex): holds that global shortcut until killed: held=1 or 0"},
    Command{L"free", 2, pm::e2e::free_shortcut,
            "MODS VK (hex): whether that global shortcut can be registered now: free=1 or 0"},
    Command{L"processes", 1, pm::e2e::processes,
            "NAME: count=N, proc.K=pid,parent,working set,peak working set (bytes)"},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::span<wchar_t* const> words(argv + 3, static_cast<std::size_t>(argc - 3));
  for (const Command& command : COMMANDS) {
    if (command.name != argv[2]) continue;
    if (words.size() < command.least_args) {
      // Said in the answer file, where the test that made the call looks when it fails.
      (void)pm::e2e::Answer()
          .add("usage", pm::string_from_wide(command.name) + " " + std::string(command.answers))
          .write(Call{argv[1], words});
      return 2;
    }
    return command.run(Call{argv[1], words});
  }
  return 2;
}
