#pragma once
// Notepad from the system folder in the foreground of a scripted desktop, as this program (pid
// 7) sees it on a system whose SystemRoot is C:\Windows: the window most target, dispatch and
// Options tests start from.
#include <cstdint>
#include <string>

#include "execute/desktop.h"
#include "execute/fake_desktop.h"

namespace pm::test {

inline constexpr WindowHandle NOTEPAD = 0x100;
inline constexpr WindowHandle NOTEPAD_EDIT = 0x101;
inline constexpr std::uint32_t NOTEPAD_PID = 40, NOTEPAD_THREAD = 41;
inline constexpr std::uint32_t OWN_PID = 7;

// What a test may vary: the image path as the system reports it, the process's creation time,
// and the focused control (none by default).
struct NotepadFacts {
  std::string image_path = "C:\\Windows\\System32\\notepad.exe";
  std::uint64_t created = 1;
  WindowHandle focus = 0;
};

// Puts Notepad in front and returns its window for the test to change further.
inline FakeWindow& show_notepad(FakeDesktop& desktop, NotepadFacts facts = {}) {
  desktop.set_environment("SystemRoot", "C:\\Windows");
  desktop.set_own_pid(OWN_PID);
  FakeWindow& w = desktop.window(NOTEPAD);
  w.thread_id = NOTEPAD_THREAD;
  w.pid = NOTEPAD_PID;
  w.class_name = "Notepad";
  w.title = "notes.txt - Notepad";
  desktop.process(NOTEPAD_PID) = {0, std::move(facts.image_path), facts.created};
  desktop.set_gui_thread(NOTEPAD_THREAD, GuiThreadFacts{0, facts.focus});
  desktop.set_foreground(NOTEPAD);
  return w;
}

}  // namespace pm::test
