#pragma once
// Worker processes on Windows: CreateProcessW with no console window, the child's standard
// input and output on anonymous pipes and its standard error on NUL. The child inherits exactly
// those three handles, whatever else is inheritable in this process at that moment, so that a
// second worker started meanwhile never holds the first one's pipes.
#include <string>

#include "worker/spawner.h"

namespace pm::win {

class Win32Spawner final : public Spawner {
 public:
  // `program` empty: this process's own executable, looked up at each start.
  explicit Win32Spawner(std::wstring program = {}, std::wstring arguments = L"--worker")
      : program_(std::move(program)), arguments_(std::move(arguments)) {}

  [[nodiscard]] std::expected<SpawnedChild, std::string> spawn() override;

 private:
  std::wstring program_;
  std::wstring arguments_;
};

// Full path of this process's executable.
[[nodiscard]] std::expected<std::wstring, std::string> own_executable_path();

}  // namespace pm::win
