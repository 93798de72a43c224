#include "shell/tray/tray_tip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wide.h"

namespace pm {
namespace {

TEST(TrayTip, ModeWordAndPaletteLabel) {
  struct Case {
    bool paused;
    std::string_view label;
    std::u16string tip;
  };
  for (const Case& c : std::vector<Case>{
           {false, "Ctrl+Space", u"Pellmoran  |  Rules only  |  Ctrl+Space"},
           {true, "Ctrl+Alt+Space", u"Pellmoran  |  Paused  |  Ctrl+Alt+Space"},
           {false, "Tray only", u"Pellmoran  |  Rules only  |  Tray only"},
       }) {
    EXPECT_EQ(tray_tip(c.paused, c.label), c.tip) << c.label;
  }
}

TEST(TrayTip, CutAfter127Units) {
  const std::u16string head = u"Pellmoran  |  Rules only  |  ";
  const std::size_t room = TRAY_TIP_MAX_UNITS - head.size();

  // Exactly full stays whole; one more unit is cut.
  EXPECT_EQ(tray_tip(false, std::string(room, 'x')), head + std::u16string(room, u'x'));
  EXPECT_EQ(tray_tip(false, std::string(room + 1, 'x')), head + std::u16string(room, u'x'));

  // A label of astral characters is cut by units, so the last pair may be split.
  std::string astral;
  for (std::size_t i = 0; i < room; ++i) astral += "\xF0\x9F\x98\x80";  // U+1F600
  const std::u16string tip = tray_tip(false, astral);
  ASSERT_EQ(tip.size(), 127U);
  EXPECT_EQ(tip.substr(0, head.size()), head);
  const std::u16string pairs = to_utf16(astral).substr(0, room);
  EXPECT_EQ(tip.substr(head.size()), pairs);
  // One ASCII unit first shifts the pairs by one, so the last unit kept is a high surrogate.
  const std::u16string split = tray_tip(false, (room % 2 == 0 ? "x" : "") + astral);
  ASSERT_EQ(split.size(), 127U);
  EXPECT_EQ(split.back(), u'\xD83D');
}

}  // namespace
}  // namespace pm
