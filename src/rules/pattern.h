#pragma once
// A rule's `regex`: compiled as written within the engine's memory budget and a nesting limit,
// and always matched against the whole command, never a part of it.
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace pm {

// The deepest nesting of groups, repetitions, alternations and bracketed classes in a pattern:
// "a" is 0, "(a)" and "a*" are 1, "(a|b)*" is 3. Written for valid RE2 syntax; on text that the
// engine would refuse it still ends and gives some depth, and the engine then names the error.
[[nodiscard]] int pattern_nesting_depth(std::string_view source) noexcept;

// The compiled pattern, or "invalid pattern: " and the reason: the engine's description of a
// syntax error (naming the pattern as written), "Compiled regex exceeds size limit of 131072
// bytes." for a program over the budget, or our own text for a pattern nested too deeply.
// A pattern of the same text that is still held anywhere in the process is shared rather than
// built again; the compiled object is immutable and safe to match from any thread.
[[nodiscard]] std::expected<std::shared_ptr<const re2::RE2>, std::string> compile_pattern(
    std::string_view source);

// True when the pattern matches all of `text`, from its first byte to its last.
[[nodiscard]] bool pattern_full_match(const re2::RE2& pattern, std::string_view text) noexcept;

}  // namespace pm
