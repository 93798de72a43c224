// pellmoran-check: lists a rulebook, dry-runs routing and reads the history journal.
#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view CHECKER_USAGE =
    "pellmoran-check [RULEBOOK|-] [APP.EXE COMMAND]\n"
    "pellmoran-check history DIRECTORY [SEARCH]\n"
    "pellmoran-check timings DIRECTORY";

int checker_main() {
  std::fwrite(CHECKER_USAGE.data(), 1, CHECKER_USAGE.size(), stdout);
  std::fputc('\n', stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int, wchar_t**) { return checker_main(); }
#else
int main(int, char**) { return checker_main(); }
#endif
