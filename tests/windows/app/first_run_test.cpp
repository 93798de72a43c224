// The first start's rulebook through the Windows shell port on real files: the starter reaches
// rules.yaml whole through rules.new, a stale rules.new (a hard link to a file of the user's
// included) is replaced without touching what it named, and a rules.yaml of the user's stays.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "rules/starter.h"
#include "shell/profile.h"
#include "windows/ui/ui_session.h"
#include "windows/ui/win32_shell.h"

namespace pm::win {
namespace {

namespace fs = std::filesystem;

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("pm-first-run-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void put(const char* name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }
  [[nodiscard]] std::string get(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      found.push_back(entry.path().filename().string());
    }
    std::ranges::sort(found);
    return found;
  }

  fs::path dir_;
  UiSession ui;
  Win32Shell shell{ui};
};

TEST_F(FirstRun, TheStarterArrivesWholeAndNothingElseStays) {
  ASSERT_TRUE(write_first_run_rulebook(shell, dir_.string()).has_value());
  EXPECT_EQ(get("rules.yaml"), STARTER_RULEBOOK);
  EXPECT_EQ(names(), std::vector<std::string>{"rules.yaml"});
}

TEST_F(FirstRun, AStaleRulesNewIsReplacedWithoutTouchingWhatItNamed) {
  const std::string own = "the user's own file\n";
  put("mine.txt", own);
  fs::create_hard_link(dir_ / "mine.txt", dir_ / "rules.new");
  ASSERT_TRUE(write_first_run_rulebook(shell, dir_.string()).has_value());
  EXPECT_EQ(get("rules.yaml"), STARTER_RULEBOOK);
  EXPECT_EQ(get("mine.txt"), own);
  EXPECT_EQ(names(), (std::vector<std::string>{"mine.txt", "rules.yaml"}));
}

TEST_F(FirstRun, ARulebookOfTheUsersStaysEvenWhileAnEditorHoldsIt) {
  const std::string own = "version: 1\nrules: [not a rule\n";
  put("rules.yaml", own);
  auto editor = File::open_read((dir_ / "rules.yaml").string());
  ASSERT_TRUE(editor.has_value()) << editor.error().display();
  ASSERT_TRUE(write_first_run_rulebook(shell, dir_.string()).has_value());
  EXPECT_EQ(get("rules.yaml"), own);
  EXPECT_EQ(names(), std::vector<std::string>{"rules.yaml"});
}

TEST_F(FirstRun, AMissingFolderFailsWithTheSystemsTextAndMakesNothing) {
  const auto missing = (dir_ / "no-such-folder").string();
  const auto written = write_first_run_rulebook(shell, missing);
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(written.error().ends_with("(os error 3)")) << written.error();
  EXPECT_TRUE(names().empty());
}

}  // namespace
}  // namespace pm::win
