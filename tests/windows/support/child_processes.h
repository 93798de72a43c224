#pragma once
// The processes that this process started and that still run, as the system lists them.
#include <string>
#include <vector>

namespace pm::win::test {

// The executable file names ("pellmoran.exe") of this process's running children.
[[nodiscard]] std::vector<std::wstring> running_children();

}  // namespace pm::win::test
