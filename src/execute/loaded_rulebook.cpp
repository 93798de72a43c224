/*
 * Turns rulebook text into one shared, immutable value, or passes on the compile error.
 */
#include "execute/loaded_rulebook.h"

#include <string_view>

namespace pm {

namespace {
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
}  // namespace

std::expected<SharedRulebook, std::string> load_rulebook(std::string text) {
  std::size_t start = 0;
  while (std::string_view(text).substr(start).starts_with(BYTE_ORDER_MARK)) {
    start += BYTE_ORDER_MARK.size();
  }
  // Two leading marks give a start of 6. Erasing before compiling keeps the stored text identical
  // to what was compiled.
  text.erase(0, start);
  auto compiled = compile_rulebook(text);
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  return std::make_shared<const LoadedRulebook>(
      LoadedRulebook{std::move(text), std::move(*compiled)});
}

}  // namespace pm
