#pragma once
// Where the programs that Windows tests start are: the build tree's own programs and the browser
// fixture's installed copy.
#include <string>

namespace pm::win::test {

// The build tree, as a Windows path: PELLMORAN_BINARY names it (a Unix path under Wine, seen
// through its Z: drive); without it, the tree the running test was built in.
[[nodiscard]] std::wstring build_tree();

// The product, whose worker is pellmoran.exe --worker.
[[nodiscard]] std::wstring pellmoran_program();

// The rules worker over standard controls; it takes no arguments.
[[nodiscard]] std::wstring controls_worker_program();

// The browser fixture where the test prefix has it installed, the browser's own program path:
// %ProgramFiles(x86)%\Microsoft\Edge\Application\msedge.exe.
[[nodiscard]] std::wstring installed_browser_program();

}  // namespace pm::win::test
