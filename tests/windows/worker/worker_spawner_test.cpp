// The spawner contract under Wine: the Win32 spawner and the worker client over it, against real
// echo children; and what only the Win32 spawner has, the lookup of its own program.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "windows/unique_handle.h"
#include "windows/worker/spawner_win32.h"
#include "worker/spawner_contract.h"

namespace pm::test {
namespace {

// The echo child of this build tree, a Unix path under Wine, seen through its Z: drive.
std::wstring echo_child_path() {
  std::string path = PELLMORAN_ECHO_CHILD;
  if (path.starts_with('/')) path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return std::wstring(path.begin(), path.end());
}

class Win32StrayPipe final : public StrayPipe {
 public:
  Win32StrayPipe() {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(read_end_.put(), write_end_.put(), &inheritable, 0)) {
      read_end_.reset();
      write_end_.reset();
    }
  }
  void close_write_end() override { write_end_.reset(); }
  bool write_end_gone() override {
    DWORD available = 0;
    if (!read_end_.valid()) return false;
    if (PeekNamedPipe(read_end_.get(), nullptr, 0, nullptr, &available, nullptr)) return false;
    return GetLastError() == ERROR_BROKEN_PIPE;
  }

 private:
  win::UniqueHandle read_end_;
  win::UniqueHandle write_end_;
};

struct Win32Factory {
  static std::unique_ptr<Spawner> echo() {
    return std::make_unique<win::Win32Spawner>(echo_child_path(), L"");
  }
  static std::unique_ptr<Spawner> missing() {
    return std::make_unique<win::Win32Spawner>(L"C:\\nonexistent\\worker.exe");
  }
  static std::unique_ptr<StrayPipe> stray_pipe() { return std::make_unique<Win32StrayPipe>(); }
};

TEST(Win32SpawnerTest, OwnPathIsThisProgram) {
  auto own = win::own_executable_path();
  ASSERT_TRUE(own) << own.error();
  EXPECT_TRUE(own->ends_with(L"\\windows_worker_spawner_test.exe"));
}

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SpawnerContract, Win32Factory);

}  // namespace pm::test
