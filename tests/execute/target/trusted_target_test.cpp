// The application of a target from its class and exact program path, the environment paths it
// is compared with, the identity of a process and the input desktop check.
#include "execute/target/trusted_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "base/fake_clock.h"
#include "execute/fake_desktop.h"
#include "execute/target/input_desktop.h"
#include "execute/target/process_identity.h"

namespace pm {
namespace {

using test::FakeClock;
using test::FakeDesktop;
using State = EnvironmentValue::State;

struct Variable {
  std::string name;
  std::optional<std::u16string> units;  // none: unset
};

struct Case {
  std::string_view what;
  std::string_view class_name;
  std::string path;  // as process_identity gives it: lowercased
  std::vector<Variable> environment;
  AppKind app;
};

const std::vector<Variable> WINDOWS_ENVIRONMENT = {
    {"SystemRoot", u"C:\\Windows"},
    {"ProgramFiles", u"C:\\Program Files"},
    {"ProgramFiles(x86)", u"C:\\Program Files (x86)"},
    {"LOCALAPPDATA", u"C:\\Users\\Ann\\AppData\\Local"},
};

std::vector<Variable> with(std::vector<Variable> env, Variable v) {
  for (auto& e : env) {
    if (e.name == v.name) {
      e.units = v.units;
      return env;
    }
  }
  env.push_back(std::move(v));
  return env;
}

constexpr std::string_view PACKAGE =
    "c:\\program files\\windowsapps\\microsoft.windowsnotepad_11.2112.32.0_x64__8wekyb3d8bbwe";

TEST(TrustedTarget, EveryBranch) {
  const std::string packaged = std::string(PACKAGE) + "\\notepad\\notepad.exe";
  const std::string packaged_flat = std::string(PACKAGE) + "\\notepad.exe";
  const std::vector<Case> cases = {
      {"Notepad in System32", "Notepad", "c:\\windows\\system32\\notepad.exe", WINDOWS_ENVIRONMENT,
       AppKind::Notepad},
      {"Notepad in the Windows folder", "Notepad", "c:\\windows\\notepad.exe", WINDOWS_ENVIRONMENT,
       AppKind::Notepad},
      {"the class in capitals", "NOTEPAD", "c:\\windows\\system32\\notepad.exe",
       WINDOWS_ENVIRONMENT, AppKind::Notepad},
      {"SystemRoot in capitals", "Notepad", "c:\\windows\\system32\\notepad.exe",
       with(WINDOWS_ENVIRONMENT, {"SystemRoot", u"C:\\WINDOWS"}), AppKind::Notepad},
      {"Notepad from SysWOW64", "Notepad", "c:\\windows\\syswow64\\notepad.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"Notepad elsewhere", "Notepad", "c:\\tools\\notepad.exe", WINDOWS_ENVIRONMENT,
       AppKind::Other},
      {"a class of the same length", "Notepaq", "c:\\windows\\system32\\notepad.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"SystemRoot unset", "Notepad", "c:\\windows\\system32\\notepad.exe",
       with(WINDOWS_ENVIRONMENT, {"SystemRoot", std::nullopt}), AppKind::Other},
      {"SystemRoot not Unicode", "Notepad", "c:\\windows\\system32\\notepad.exe",
       with(WINDOWS_ENVIRONMENT, {"SystemRoot", std::u16string(u"C:\\Windows") + u'\xD800'}),
       AppKind::Other},
      {"packaged Notepad", "Notepad", packaged, WINDOWS_ENVIRONMENT, AppKind::Notepad},
      {"packaged Notepad at the package's top", "Notepad", packaged_flat, WINDOWS_ENVIRONMENT,
       AppKind::Notepad},
      {"packaged Notepad, ProgramFiles in capitals", "Notepad", packaged,
       with(WINDOWS_ENVIRONMENT, {"ProgramFiles", u"C:\\PROGRAM FILES"}), AppKind::Notepad},
      {"a package folder anywhere else", "Notepad",
       "c:\\temp\\windowsapps\\microsoft.windowsnotepad_x\\notepad.exe", WINDOWS_ENVIRONMENT,
       AppKind::Other},
      {"a package folder one level too deep", "Notepad",
       "c:\\program files\\x\\windowsapps\\microsoft.windowsnotepad_x\\notepad.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"the package folder piece alone", "Notepad", "\\windowsapps\\microsoft.windowsnotepad_",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"a package with another program", "Notepad", std::string(PACKAGE) + "\\notepad2.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"packaged Notepad, ProgramFiles unset", "Notepad", packaged,
       with(WINDOWS_ENVIRONMENT, {"ProgramFiles", std::nullopt}), AppKind::Other},
      {"Edge under ProgramFiles(x86)", "Chrome_WidgetWin_1",
       "c:\\program files (x86)\\microsoft\\edge\\application\\msedge.exe", WINDOWS_ENVIRONMENT,
       AppKind::Edge},
      {"Edge under ProgramFiles", "Chrome_WidgetWin_1",
       "c:\\program files\\microsoft\\edge\\application\\msedge.exe", WINDOWS_ENVIRONMENT,
       AppKind::Edge},
      {"Edge under ProgramFiles with ProgramFiles(x86) unset", "Chrome_WidgetWin_1",
       "c:\\program files\\microsoft\\edge\\application\\msedge.exe",
       with(WINDOWS_ENVIRONMENT, {"ProgramFiles(x86)", std::nullopt}), AppKind::Edge},
      {"Edge for one user", "Chrome_WidgetWin_1",
       "c:\\users\\ann\\appdata\\local\\microsoft\\edge\\application\\msedge.exe",
       WINDOWS_ENVIRONMENT, AppKind::Edge},
      {"Edge's class in lower case", "chrome_widgetwin_1",
       "c:\\program files (x86)\\microsoft\\edge\\application\\msedge.exe", WINDOWS_ENVIRONMENT,
       AppKind::Other},
      {"another browser's program", "Chrome_WidgetWin_1",
       "c:\\program files\\google\\chrome\\application\\chrome.exe", WINDOWS_ENVIRONMENT,
       AppKind::Other},
      {"Explorer", "CabinetWClass", "c:\\windows\\explorer.exe", WINDOWS_ENVIRONMENT,
       AppKind::Explorer},
      {"Explorer's class in lower case", "cabinetwclass", "c:\\windows\\explorer.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"Explorer's program with Notepad's class", "Notepad", "c:\\windows\\explorer.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
      {"Notepad's program with Explorer's class", "CabinetWClass",
       "c:\\windows\\system32\\notepad.exe", WINDOWS_ENVIRONMENT, AppKind::Other},
      {"any other class", "Pellmoran.Fixture.1", "c:\\windows\\system32\\notepad.exe",
       WINDOWS_ENVIRONMENT, AppKind::Other},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    FakeDesktop desktop(clock);
    for (const auto& v : c.environment) desktop.set_environment_units(v.name, v.units);
    EXPECT_EQ(app_kind_name(trusted_target(desktop, c.path, c.class_name)), app_kind_name(c.app))
        << c.what;
  }
}

TEST(TrustedTarget, KnownPathEquals) {
  const EnvironmentValue windows{State::text, "C:\\Windows"};
  EXPECT_TRUE(known_path_equals(windows, "\\explorer.exe", "c:\\windows\\explorer.exe"));
  EXPECT_FALSE(known_path_equals(windows, "\\explorer.exe", "c:\\windows\\explorer.exe2"));
  EXPECT_FALSE(known_path_equals(windows, "\\explorer.exe", "d:\\c:\\windows\\explorer.exe"));
  EXPECT_FALSE(known_path_equals(windows, "\\explorer.exe", "C:\\Windows\\explorer.exe"))
      << "the path is compared as given, already lowercased";
  // The full Unicode mapping, not just ASCII: capital A with ring and dotted capital I.
  EXPECT_TRUE(known_path_equals({State::text, "C:\\\xC3\x85PPS\\\xC4\xB0"}, "\\x.exe",
                                "c:\\\xC3\xA5pps\\i\xCC\x87\\x.exe"));
  EXPECT_FALSE(known_path_equals({State::missing, {}}, "\\x.exe", "\\x.exe"));
  EXPECT_FALSE(known_path_equals({State::not_unicode, {}}, "\\x.exe", "\\x.exe"));
  EXPECT_TRUE(known_path_equals({State::text, ""}, "\\x.exe", "\\x.exe"))
      << "a variable set to nothing is still set";
}

TEST(TrustedTarget, ReadEnvironmentTellsMissingInvalidAndText) {
  FakeClock clock;
  FakeDesktop desktop(clock);
  desktop.set_environment_units("Lone", std::u16string(u"a") + u'\xDC00');
  desktop.set_environment_units("Pair", std::u16string(u"\xD83D\xDE00"));
  desktop.set_environment_units("Reversed", std::u16string(u"\xDE00\xD83D"));
  EXPECT_EQ(read_environment(desktop, "Unset").state, State::missing);
  EXPECT_EQ(read_environment(desktop, "Lone").state, State::not_unicode);
  EXPECT_EQ(read_environment(desktop, "Reversed").state, State::not_unicode);
  const EnvironmentValue pair = read_environment(desktop, "Pair");
  EXPECT_EQ(pair.state, State::text);
  EXPECT_EQ(pair.text, "\xF0\x9F\x98\x80");
}

TEST(TrustedTarget, EqualsIgnoreAsciiCase) {
  static_assert(equals_ignore_ascii_case("Default", "dEFAULT"));
  EXPECT_TRUE(equals_ignore_ascii_case("NOTEPAD", "notepad"));
  EXPECT_FALSE(equals_ignore_ascii_case("notepad", "notepa"));
  EXPECT_FALSE(equals_ignore_ascii_case("default", "defaulu"));
  // Only ASCII capitals map: the bytes of a capital A with ring stay as they are.
  EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x85", "\xC3\xA5"));
  // '@' and '[' sit right outside A to Z.
  EXPECT_FALSE(equals_ignore_ascii_case("@", "`"));
  EXPECT_FALSE(equals_ignore_ascii_case("[", "{"));
}

TEST(ProcessIdentity, LowercasedPathAndCreationTimeOfAnUnelevatedProcess) {
  FakeClock clock;
  FakeDesktop desktop(clock);
  desktop.process(5) = {0, "C:\\Program Files\\\xC3\x85pp\\X.EXE", 99};
  desktop.process(6) = {1, "C:\\Windows\\regedit.exe", 100};
  desktop.process(8) = {0, std::string("C:\\A.EXE\0junk", 13), 101};
  const auto identity = process_identity(desktop, 5);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->image_path, "c:\\program files\\\xC3\xA5pp\\x.exe");
  EXPECT_EQ(identity->created, 99u);
  EXPECT_FALSE(process_identity(desktop, 6).has_value()) << "elevated";
  EXPECT_FALSE(process_identity(desktop, 7).has_value()) << "cannot be opened";
  EXPECT_EQ(process_identity(desktop, 8)->image_path, "c:\\a.exe") << "up to the first NUL";
}

TEST(InputDesktop, OnlyTheLocalDesktopNamedDefault) {
  struct Case {
    bool remote;
    std::optional<std::u16string> name;
    bool is_default;
  };
  for (const Case& c : std::vector<Case>{
           {false, u"Default", true},
           {false, u"default", true},
           {false, u"DEFAULT", true},
           {true, u"Default", false},
           {false, u"Winlogon", false},
           {false, u"Defaults", false},
           {false, u"Defaul", false},
           {false, u"", false},
           {false, std::nullopt, false},
       }) {
    FakeClock clock;
    FakeDesktop desktop(clock);
    desktop.set_remote_session(c.remote);
    desktop.set_input_desktop_name(c.name);
    EXPECT_EQ(input_desktop_is_default(desktop), c.is_default)
        << (c.name ? string_from_wide(std::u16string_view(*c.name)) : "none") << " remote "
        << c.remote;
  }
}

}  // namespace
}  // namespace pm
