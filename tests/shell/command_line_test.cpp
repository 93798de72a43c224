/*
 * Checks how the two start-up switches are found in an argument list and how wide arguments become
 * that list. The table calls has_worker_switch and has_tray_switch on ready-made strings. The
 * later tests first pass wide arrays through arguments_from_wide and then ask the same two
 * functions, so conversion and comparison are covered as one path.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pm {
namespace {

struct Case {
  std::vector<std::string> arguments;  // the program name first
  bool worker;
  bool tray;
};

// The NUL case passes length 7 so that the trailing zero stays in the string. Built from the
// literal alone it would be plain "--tray" and would match.
TEST(CommandLine, WorkerOnlyFirstTrayAnywhereByteForByte) {
  for (const Case& c : std::vector<Case>{
           {{"pellmoran.exe"}, false, false},
           {{}, false, false},
           {{"pellmoran.exe", "--worker"}, true, false},
           {{"pellmoran.exe", "--worker", "--tray"}, true, true},
           // --worker in a later position means nothing: the desktop starts, hidden.
           {{"pellmoran.exe", "--tray", "--worker"}, false, true},
           // The program name is not the first argument.
           {{"--worker"}, false, false},
           {{"--tray"}, false, true},
           {{"pellmoran.exe", "x", "y", "--tray"}, false, true},
           {{"pellmoran.exe", "--Tray", "--TRAY", "-tray", "--tray ", " --tray", "--tray="},
            false,
            false},
           {{"pellmoran.exe", "--Worker"}, false, false},
           {{"pellmoran.exe", "--worker "}, false, false},
           {{"pellmoran.exe", std::string("--tray\0", 7)}, false, false},
           {{"pellmoran.exe", ""}, false, false},
       }) {
    std::string shown;
    // The brackets make empty arguments and stray spaces visible in a failure message.
    for (const auto& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(has_worker_switch(c.arguments), c.worker) << shown;
    EXPECT_EQ(has_tray_switch(c.arguments), c.tray) << shown;
  }
}

TEST(CommandLine, WideArgumentsAreComparedAsUtf8) {
  // The null entry must come out as an empty string, so later arguments keep their positions.
  const wchar_t* wide[] = {L"C:\\Program Files\\Pellmoran\\pellmoran.exe", L"--tray", L"caf\u00E9",
                           nullptr};
  const auto arguments = arguments_from_wide(wide);
  EXPECT_EQ(arguments, (std::vector<std::string>{"C:\\Program Files\\Pellmoran\\pellmoran.exe",
                                                 "--tray", "caf\xC3\xA9", ""}));
  EXPECT_TRUE(has_tray_switch(arguments));
  EXPECT_FALSE(has_worker_switch(arguments));
}

TEST(CommandLine, AnUnpairedSurrogateNeverCompletesASwitch) {
  // "--tray" followed by a lone high surrogate, and a lone low surrogate before "--worker".
  const wchar_t tray[] = {L'-', L'-', L't', L'r', L'a', L'y', static_cast<wchar_t>(0xD800), 0};
  const wchar_t worker[] = {
      static_cast<wchar_t>(0xDC00), L'-', L'-', L'w', L'o', L'r', L'k', L'e', L'r', 0};
  // The worker text sits at index 1, the only place where it could count. Were the lone surrogate
  // dropped instead of turned into U+FFFD (EF BF BD), it would read exactly "--worker" and switch
  // the mode on.
  const wchar_t* wide[] = {L"pellmoran.exe", worker, tray};
  const auto arguments = arguments_from_wide(wide);
  EXPECT_EQ(arguments[1], "\xEF\xBF\xBD--worker");
  EXPECT_EQ(arguments[2], "--tray\xEF\xBF\xBD");
  EXPECT_FALSE(has_worker_switch(arguments));
  EXPECT_FALSE(has_tray_switch(arguments));
}

}  // namespace
}  // namespace pm
