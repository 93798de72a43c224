#pragma once
// Rulebooks that a test builds on rather than tests: compiled, or the test fails with the
// compiler's message and the text, and goes on with an empty rulebook.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "rules/rulebook.h"
#include "rules/starter.h"

namespace pm::test {

[[nodiscard]] inline Rulebook compile_or_fail(std::string_view text) {
  auto book = compile_rulebook(text);
  if (!book) {
    ADD_FAILURE() << "rulebook does not compile: " << book.error() << "\n" << text;
    return {};
  }
  return std::move(*book);
}

// The starter rulebook, compiled once for the test program.
[[nodiscard]] inline const Rulebook& compiled_starter() {
  static const Rulebook book = compile_or_fail(STARTER_RULEBOOK);
  return book;
}

}  // namespace pm::test
