#include "execute/target/input_desktop.h"

#include "base/ascii_case.h"

namespace pm {

bool input_desktop_is_default(const Desktop& desktop) {
  if (desktop.remote_session()) return false;
  const std::optional<std::u16string> name = desktop.input_desktop_name();
  if (!name) return false;
  return equals_ignore_ascii_case(text_of_buffer(*name), "default");
}

}  // namespace pm
