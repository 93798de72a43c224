#pragma once
// What every report of the e2e probe shares: the call it answers (the answer file and the words
// after the command's name), the answer as key=value lines, and the texts of other processes'
// windows in UTF-8.
#include "windows/win32.h"

#include <span>
#include <string>
#include <string_view>

#include "base/wide.h"

namespace pm::e2e {

struct Call {
  std::wstring out;
  std::span<wchar_t* const> args;

  [[nodiscard]] std::wstring arg(std::size_t i) const {
    return i < args.size() ? std::wstring(args[i]) : std::wstring();
  }
  // Whether `word` is among the words from `first` on: the optional words of a command.
  [[nodiscard]] bool has(std::wstring_view word, std::size_t first = 0) const;
};

// One answer, written whole with `write`: a reader never sees a half-written file.
class Answer {
 public:
  Answer& add(std::string_view key, std::string_view value);
  Answer& add(std::string_view key, long long value);
  [[nodiscard]] const std::string& text() const noexcept { return text_; }
  // 0 when the answer file is written, 3 when it could not be.
  [[nodiscard]] int write(const Call& call) const;

 private:
  std::string text_;
};

[[nodiscard]] std::string window_text(HWND w);
// What a control of another process holds now, asked of the window's own thread:
// GetWindowTextW would give the text it was made with, not what has been typed since.
[[nodiscard]] std::string sent_text(HWND w);
[[nodiscard]] std::string class_of(HWND w);
[[nodiscard]] std::string rect_text(const RECT& r);
[[nodiscard]] std::string point_text(POINT p);
// Line feeds written as \n (carriage returns dropped), so that a text stays one answer line.
[[nodiscard]] std::string one_line(std::string_view text);
// The process that made `w` (0 for none).
[[nodiscard]] DWORD process_of(HWND w);

// The desktop program's palette window (the first of its class) and its process.
[[nodiscard]] HWND palette_window();
[[nodiscard]] DWORD palette_process();

}  // namespace pm::e2e
