// Reading a whole file under a cap, as the rulebook and its last good copy are read: the bytes
// go into a file, and the answer must be the file's text exactly when it is UTF-8 and within
// the cap, the UTF-8 refusal when the bytes read (the cap and one more) are not UTF-8, and the
// cap's refusal otherwise.
//
// The first byte picks the cap (its value modulo 4): the rulebook's, one the second byte sets
// near the file's length, none at all, or a small one the second byte gives. The rest is the
// file.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "base/file.h"
#include "base/utf8.h"
#include "rules/rulebook.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

std::string scratch_folder;

void remove_scratch() {
  (void)unlink((scratch_folder + "/text").c_str());
  (void)rmdir(scratch_folder.c_str());
}

// One file in a folder of this process's own, removed at exit.
const std::string& scratch_file() {
  static const std::string path = [] {
    const char* base = std::getenv("TMPDIR");
    scratch_folder =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pm-capped-text-XXXXXX";
    require(mkdtemp(scratch_folder.data()) != nullptr);
    std::atexit(remove_scratch);
    return scratch_folder + "/text";
  }();
  return path;
}

std::size_t pick_cap(std::uint8_t mode, std::uint8_t arg, std::size_t length) {
  switch (mode % 4) {
    case 0:
      return pm::RULEBOOK_MAX_BYTES;
    case 1: {
      const auto near = static_cast<std::int64_t>(length) + static_cast<std::int8_t>(arg);
      return static_cast<std::size_t>(std::max<std::int64_t>(near, 0));
    }
    case 2:
      return std::numeric_limits<std::size_t>::max();
    default:
      return arg;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t cap = pick_cap(data[0], data[1], text.size());
  const std::string& path = scratch_file();
  require(pm::write_file(path, text).has_value());

  const auto read = pm::read_text_capped(path, cap);
  const std::size_t looked_at = cap == std::numeric_limits<std::size_t>::max() ? cap : cap + 1;
  const std::string_view seen = text.substr(0, std::min(text.size(), looked_at));
  if (!pm::is_valid_utf8(seen)) {
    require(!read && read.error().kind == pm::IoErrorKind::InvalidData &&
            read.error().display() == "stream did not contain valid UTF-8");
  } else if (text.size() > cap) {
    require(!read && read.error().kind == pm::IoErrorKind::InvalidData &&
            read.error().display() == "invalid data");
  } else {
    require(read.has_value() && *read == text);
  }
  return 0;
}
