// The YAML rulebook reader takes any bytes: every input ends in a Document or one message, with
// bounded work however the aliases nest, and the same input always gives the same answer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 131072) return -1;  // the compiler refuses longer rulebooks before reading
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto first = pm::read_document_yaml(text);
  if (!first && first.error().empty()) __builtin_trap();
  const auto second = pm::read_document_yaml(text);
  if (first != second) __builtin_trap();
  return 0;
}
