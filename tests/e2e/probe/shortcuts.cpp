// Global shortcuts as another program sees them: free to take, or held against the desktop
// program.
#include <cwchar>

#include "probe/commands.h"

namespace pm::e2e {
namespace {

[[nodiscard]] bool register_shortcut(const Call& call) {
  const UINT modifiers = static_cast<UINT>(std::wcstoul(call.args[0], nullptr, 16));
  const UINT key = static_cast<UINT>(std::wcstoul(call.args[1], nullptr, 16));
  return RegisterHotKey(nullptr, 1, modifiers, key) != FALSE;
}

}  // namespace

int free_shortcut(const Call& call) {
  const bool registered = register_shortcut(call);
  if (registered) UnregisterHotKey(nullptr, 1);
  return Answer().add("free", registered ? 1 : 0).write(call);
}

int hold(const Call& call) {
  const bool registered = register_shortcut(call);
  if (Answer().add("held", registered ? 1 : 0).write(call) != 0) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
  }
  return 0;
}

}  // namespace pm::e2e
