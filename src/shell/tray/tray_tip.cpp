#include "shell/tray/tray_tip.h"

#include <format>

#include "base/wide.h"

namespace pm {

std::u16string tray_tip(bool paused, std::string_view palette_label) {
  std::u16string tip =
      to_utf16(std::format("Pellmoran  |  {}  |  {}", tray_mode_word(paused), palette_label));
  if (tip.size() > TRAY_TIP_MAX_UNITS) tip.resize(TRAY_TIP_MAX_UNITS);
  return tip;
}

}  // namespace pm
