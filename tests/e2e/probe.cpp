// A small Windows program the end-to-end tests use to read window state that X cannot see:
//   e2e_probe OUT notepad-text    writes the text of the first Notepad window's edit control
// The answer goes to the file OUT (UTF-8), since a program inside the Wine desktop has no
// console the harness can read.
#include "windows/win32.h"

#include <cstdio>
#include <string>

namespace {

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

bool notepad_text(std::string& out) {
  HWND top = FindWindowW(L"Notepad", nullptr);
  if (!top) return false;
  HWND edit = FindWindowExW(top, nullptr, L"Edit", nullptr);
  if (!edit) return false;
  const LRESULT n = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(edit, WM_GETTEXT, static_cast<WPARAM>(n + 1), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  out = narrow(text);
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  std::string answer;
  const std::wstring what = argv[2];
  bool ok = false;
  if (what == L"notepad-text") ok = notepad_text(answer);
  FILE* f = _wfopen(argv[1], L"wb");
  if (!f) return 3;
  if (ok) std::fwrite(answer.data(), 1, answer.size(), f);
  std::fclose(f);
  return ok ? 0 : 1;
}
