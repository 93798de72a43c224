// The window a second start hands over to, among real windows of the palette's class made by
// this test and by other processes: the fixture program from its own path and a copy of it at
// another path, which stands for any other program that makes a window of that class.
#include "windows/win32.h"

#include "windows/app/running_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/support/own_palette.h"
#include "windows/support/real_windows.h"
#include "windows/ui/palette_window.h"
#include "windows/ui/ui_session.h"

namespace pm::win {
namespace {

using test::own_folder;
using test::TestProcess;
using test::wait_until;

// A top-level window of the palette's class that the process `pid` made, hidden ones included.
[[nodiscard]] HWND palette_of(DWORD pid) {
  for (HWND w = FindWindowExW(nullptr, nullptr, PALETTE_CLASS, nullptr); w != nullptr;
       w = FindWindowExW(nullptr, w, PALETTE_CLASS, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid) return w;
  }
  return nullptr;
}

[[nodiscard]] HWND wait_for_palette_of(const TestProcess& program) {
  HWND found = nullptr;
  (void)wait_until([&] { return (found = palette_of(program.pid())) != nullptr; });
  return found;
}

[[nodiscard]] std::wstring full_path(const std::wstring& path) {
  std::wstring full(MAX_PATH * 4, L'\0');
  const DWORD n =
      GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  full.resize(n < full.size() ? n : 0);
  return full;
}

[[nodiscard]] std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
  return text;
}

// A copy of the fixture program in a folder of its own, removed with it.
class FixtureCopy {
 public:
  explicit FixtureCopy(const std::wstring& original) {
    std::wstring temp(MAX_PATH, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    folder_ = temp + L"pellmoran-squatter-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    path_ = folder_ + L"\\target_fixture.exe";
    copied_ = CopyFileW(original.c_str(), path_.c_str(), FALSE) != FALSE;
  }
  ~FixtureCopy() {
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  FixtureCopy(const FixtureCopy&) = delete;
  FixtureCopy& operator=(const FixtureCopy&) = delete;

  [[nodiscard]] bool copied() const noexcept { return copied_; }
  [[nodiscard]] const std::wstring& path() const noexcept { return path_; }

 private:
  std::wstring folder_;
  std::wstring path_;
  bool copied_ = false;
};

class RunningInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    own = test::create_own_palette();
    ASSERT_NE(own, nullptr);
    fixture = full_path(own_folder() + L"..\\target_fixture.exe");
    ASSERT_NE(GetFileAttributesW(fixture.c_str()), INVALID_FILE_ATTRIBUTES);
  }
  void TearDown() override { DestroyWindow(own); }

  HWND own = nullptr;
  std::wstring fixture;
};

TEST_F(RunningInstance, OwnImageIsThePathTheSystemGivesForThisProgram) {
  std::wstring module(MAX_PATH * 4, L'\0');
  module.resize(GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size())));
  const std::wstring image = process_image(GetCurrentProcess());
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(CompareStringOrdinal(image.c_str(), -1, module.c_str(), -1, TRUE), CSTR_EQUAL)
      << "image " << std::string(image.begin(), image.end());
  EXPECT_EQ(find_own_window(PALETTE_CLASS, image), own);
}

TEST_F(RunningInstance, OnlyAWindowOfAProcessRunningTheImageIsTrusted) {
  auto original = TestProcess::start(L"\"" + fixture + L"\" palette");
  ASSERT_TRUE(original) << original.error();
  const HWND genuine = wait_for_palette_of(*original);
  ASSERT_NE(genuine, nullptr);

  // The same program's bytes at another path, its window made after the genuine one and so in
  // front of it, where the first lookup by class alone finds it.
  FixtureCopy copy(fixture);
  ASSERT_TRUE(copy.copied());
  auto squatter = TestProcess::start(L"\"" + copy.path() + L"\" palette");
  ASSERT_TRUE(squatter) << squatter.error();
  const HWND foreign = wait_for_palette_of(*squatter);
  ASSERT_NE(foreign, nullptr);
  ASSERT_EQ(FindWindowW(PALETTE_CLASS, nullptr), foreign);

  struct Case {
    std::wstring image;
    HWND found;
    const char* what;
  };
  for (const Case& c : std::vector<Case>{
           {fixture, genuine, "the fixture's path"},
           {upper(fixture), genuine, "the fixture's path in capitals"},
           {copy.path(), foreign, "the copy's path"},
           {process_image(GetCurrentProcess()), own, "this test's path"},
           {fixture + L"x", nullptr, "a longer path that begins with the fixture's"},
           {fixture.substr(0, fixture.size() - 1), nullptr, "a prefix of the fixture's path"},
           {L"", nullptr, "no path"},
       }) {
    EXPECT_EQ(find_own_window(PALETTE_CLASS, c.image), c.found) << c.what;
  }

  // The genuine instance gone, only a foreign window of the class is left: nothing is trusted.
  const DWORD original_pid = original->pid();
  original->end();
  ASSERT_TRUE(wait_until([&] { return palette_of(original_pid) == nullptr; }));
  EXPECT_EQ(find_own_window(PALETTE_CLASS, fixture), nullptr);
  EXPECT_EQ(find_own_window(PALETTE_CLASS, copy.path()), foreign);
  squatter->end();
}

}  // namespace
}  // namespace pm::win
