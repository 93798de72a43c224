#pragma once
// How the e2e probe programs hand answers to the Python side and read its commands: files, since
// a program inside the Wine desktop has no console the harness can read. An answer appears whole
// (written beside it, then moved over it).
#include "windows/win32.h"

#include <cstdio>
#include <string>

namespace pm::e2e {

inline bool write_file(const std::wstring& path, const std::string& text) {
  const std::wstring partial = path + L".part";
  FILE* f = _wfopen(partial.c_str(), L"wb");
  if (f == nullptr) return false;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// The file's first 256 bytes without trailing blanks and line ends.
inline bool read_file(const std::wstring& path, std::string& text) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (f == nullptr) return false;
  char buffer[256];
  const size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  text.assign(buffer, n);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return true;
}

}  // namespace pm::e2e
