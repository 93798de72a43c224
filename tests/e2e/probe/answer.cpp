/*
 * Builds each answer by appending key=value lines to one string, and turns window handles,
 * rectangles and points into the text those lines carry. A write clears nothing, so a command that
 * writes again after adding more sends its earlier lines too. The window helpers use fixed, zeroed
 * buffers, so a failed read comes out as empty text and a long one is cut short.
 */
#include "probe/answer.h"

#include "base/wide.h"
#include "probe_files.h"
#include "windows/ui/ui_session.h"

namespace pm::e2e {

bool Call::has(std::wstring_view word, std::size_t first) const {
  for (std::size_t i = first; i < args.size(); ++i) {
    if (word == args[i]) return true;
  }
  return false;
}

Answer& Answer::add(std::string_view key, std::string_view value) {
  text_.append(key).append("=").append(value).append("\n");
  return *this;
}

Answer& Answer::add(std::string_view key, long long value) {
  return add(key, std::to_string(value));
}

int Answer::write(const Call& call) const { return write_file(call.out, text_) ? 0 : 3; }

std::string window_text(HWND w) {
  wchar_t text[512] = {};
  GetWindowTextW(w, text, 512);
  return string_from_wide(std::wstring_view(text));
}

std::string sent_text(HWND w) {
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  // The wait ends after 5 seconds, or sooner when the window's thread counts as hung, so a stuck
  // program cannot block the probe. At most 511 characters and the terminator fit.
  SendMessageTimeoutW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  return string_from_wide(std::wstring_view(text));
}

std::string class_of(HWND w) {
  wchar_t name[256] = {};
  if (w != nullptr) GetClassNameW(w, name, 256);
  return string_from_wide(std::wstring_view(name));
}

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

std::string point_text(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string one_line(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\n') {
      escaped += "\\n";
    } else if (c != '\r') {
      escaped += c;
    }
  }
  return escaped;
}

DWORD process_of(HWND w) {
  DWORD pid = 0;
  if (w != nullptr) GetWindowThreadProcessId(w, &pid);
  return pid;
}

HWND palette_window() { return FindWindowW(win::PALETTE_CLASS, nullptr); }

DWORD palette_process() { return process_of(palette_window()); }

}  // namespace pm::e2e
