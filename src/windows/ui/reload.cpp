#include "windows/ui/reload.h"

namespace pm::win {

void reload_rulebook(UiSession&, bool) {}

}  // namespace pm::win
