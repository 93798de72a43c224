/*
 * Without a NUL, find gives npos and substr keeps every unit.
 */
#include "execute/desktop.h"

#include "base/wide.h"

namespace pm {

std::string text_of_buffer(std::u16string_view units) {
  return string_from_wide(units.substr(0, units.find(u'\0')));
}

}  // namespace pm
