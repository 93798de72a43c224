// pellmoran-check: lists a rulebook, dry-runs routing and reads the history journal.
#include <cstdio>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "bin/pellmoran-check/checker.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include "base/wide.h"
#endif

namespace {

// Adapts a C stream to the checker's output interface. The stream is borrowed: it must outlive the
// object, and nothing here closes it.
class StreamOutput final : public pm::CheckerOutput {
 public:
  explicit StreamOutput(std::FILE* f) : f_(f) {}
  bool write(std::string_view bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size();
  }
  // fflush can succeed after an earlier write has failed; the stream's error indicator still
  // remembers that failure.
  bool flush() override { return std::fflush(f_) == 0 && !std::ferror(f_); }

 private:
  std::FILE* f_;
};

constexpr std::string_view NOT_UNICODE = "command-line arguments must be valid Unicode\n";

// Arguments that are not valid Unicode end the program with status 1 before any command runs.
int run(const std::vector<std::string>& args, bool valid) {
  StreamOutput out(stdout), err(stderr);
  if (!valid) {
    (void)err.write(NOT_UNICODE);
    (void)err.flush();
    return 1;
  }
  return pm::checker_main(args, out, err);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
  // Line feeds stay line feeds, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
  // Both modes are set before anything is printed; in text mode the C runtime would write each
  // line feed as a carriage return and a line feed.
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  bool valid = true;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view w(argv[i]);
    for (std::size_t k = 0; k < w.size(); ++k) {
      const unsigned u = static_cast<unsigned>(w[k]);
      if (u >= 0xD800 && u <= 0xDBFF && k + 1 < w.size() &&
          static_cast<unsigned>(w[k + 1]) >= 0xDC00 && static_cast<unsigned>(w[k + 1]) <= 0xDFFF) {
        // Steps over the low half of a valid pair, which would otherwise be taken for a lone
        // surrogate.
        ++k;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        // This has to be judged on the raw units, because string_from_wide replaces a lone
        // surrogate with U+FFFD and the result is valid UTF-8.
        valid = false;
      }
    }
    args.push_back(pm::string_from_wide(w));
  }
  return run(args, valid);
}
#else
int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool valid = true;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
    // Once false, `valid` stays false; the remaining arguments are still collected but not
    // checked.
    valid = valid && pm::is_valid_utf8(args.back());
  }
  return run(args, valid);
}
#endif
