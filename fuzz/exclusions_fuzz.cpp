// The rulebook's exclusions, matched against other programs' image paths and window titles:
// building them refuses exactly the lists the three messages name, and the two matchers agree
// with references that compare characters one at a time, sigma and final sigma as one letter.
//
// The input is the subject (used as a path and as a title) and then the entries, each after a
// NUL; an entry's first byte, odd or even, makes it an app or a title.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/unicode.h"
#include "base/utf8.h"
#include "rules/exclusions.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// The text as characters, an invalid byte as a value no character has, final sigma as sigma.
std::vector<std::uint32_t> folded_chars(std::string_view text) {
  std::vector<std::uint32_t> chars;
  for (std::size_t pos = 0; pos < text.size();) {
    const pm::Decoded d = pm::decode_utf8(text, pos);
    if (!d.valid) {
      chars.push_back(0x110000u + static_cast<unsigned char>(text[pos]));
    } else {
      chars.push_back(d.code_point == U'\u03C2' ? U'\u03C3' : d.code_point);
    }
    pos += d.length;
  }
  return chars;
}

std::string compile_entry(std::string_view entry) {
  return pm::to_lower_full(pm::trim_white_space(entry));
}

std::expected<void, std::string> reference_build(const pm::Exclusions& as_read) {
  if (as_read.apps.size() + as_read.titles.size() > pm::MAX_EXCLUSIONS)
    return std::unexpected("at most 128 exclusions");
  bool bad_length = false;
  bool bad_name = false;
  for (const auto& entry : as_read.apps) {
    const std::string e = compile_entry(entry);
    bad_length |= e.empty() || e.size() > pm::MAX_EXCLUSION_BYTES;
    bad_name |= !e.ends_with(".exe") || e.find_first_of("*?/\\") != std::string::npos;
  }
  for (const auto& entry : as_read.titles) {
    const std::string e = compile_entry(entry);
    bad_length |= e.empty() || e.size() > pm::MAX_EXCLUSION_BYTES;
  }
  if (bad_length) return std::unexpected("invalid exclusion");
  if (bad_name) return std::unexpected("excluded apps must use file names such as notepad.exe");
  return {};
}

bool reference_app(const pm::Exclusions& as_read, std::string_view path) {
  std::size_t name = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == '/') name = i + 1;
  }
  const auto chars = folded_chars(pm::to_lower_full(path.substr(name)));
  return std::ranges::any_of(as_read.apps, [&](const std::string& entry) {
    return folded_chars(compile_entry(entry)) == chars;
  });
}

bool reference_title(const pm::Exclusions& as_read, std::string_view title) {
  const auto chars = folded_chars(pm::to_lower_full(title));
  return std::ranges::any_of(as_read.titles, [&](const std::string& entry) {
    const auto wanted = folded_chars(compile_entry(entry));
    return !std::ranges::search(chars, wanted).empty();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> pieces;
  for (std::size_t begin = 0;;) {
    const std::size_t end = input.find('\0', begin);
    pieces.push_back(input.substr(begin, end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  const std::string_view subject = pieces.front();
  pm::Exclusions as_read;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (pieces[i].empty()) continue;
    auto& list = (static_cast<unsigned char>(pieces[i][0]) & 1) ? as_read.apps : as_read.titles;
    list.emplace_back(pieces[i].substr(1));
  }

  const auto built = pm::build_exclusions(as_read);
  const auto expected = reference_build(as_read);
  require(built.has_value() == expected.has_value());
  if (!built) {
    require(built.error() == expected.error());
    return 0;
  }
  require(*built != nullptr);
  const bool app = pm::exclusions_match_app(**built, subject);
  const bool title = pm::exclusions_match_title(**built, subject);
  // Titles and image paths come from UTF-16 and entries from a rulebook, so all are UTF-8;
  // other bytes need only be safe.
  const auto utf8 = [](const std::string& e) { return pm::is_valid_utf8(e); };
  if (!pm::is_valid_utf8(subject) || !std::ranges::all_of(as_read.apps, utf8) ||
      !std::ranges::all_of(as_read.titles, utf8))
    return 0;
  require(app == reference_app(as_read, subject));
  require(title == reference_title(as_read, subject));
  return 0;
}
