#include "shell/status/status_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/palette/theme_colors.h"

namespace pm {
namespace {

TEST(StatusLayout, NearTheBottomOfTheWorkAreaAtEachDpi) {
  struct Case {
    std::string_view name;
    Rect work;
    std::uint32_t dpi;
    Rect window;
    std::int32_t corner;
  };
  for (const Case& c : std::vector<Case>{
           {"96: 496 x 52, 40 above the bottom",
            {0, 0, 1920, 1040},
            96,
            {712, 948, 1208, 1000},
            26},
           {"120: 620 x 65, 50 above", {0, 0, 2400, 1300}, 120, {890, 1185, 1510, 1250}, 33},
           {"144: 744 x 78, 60 above", {0, 0, 2880, 1560}, 144, {1068, 1422, 1812, 1500}, 39},
           {"a monitor left of the primary", {-1920, 0, 0, 1040}, 96, {-1208, 948, -712, 1000}, 26},
           {"a taskbar on top", {0, 40, 1920, 1080}, 96, {712, 988, 1208, 1040}, 26},
           {"narrower than the strip", {0, 0, 401, 80}, 96, {-47, -12, 449, 40}, 26},
           {"no foreground window: the primary at 96",
            {0, 0, 1280, 984},
            0,
            {392, 892, 888, 944},
            26},
       }) {
    EXPECT_EQ(status_window_rect(c.work, c.dpi), c.window) << c.name;
    EXPECT_EQ(status_corner(c.dpi), c.corner) << c.name;
  }
}

TEST(StatusLayout, UrgentMessagesStayLongerInAnotherColour) {
  EXPECT_EQ(status_display_ms(false), 2400U);
  EXPECT_EQ(status_display_ms(true), 4400U);
  EXPECT_EQ(status_label_color(false), (ColorF{0.48F, 0.94F, 0.82F, 1.0F}));
  EXPECT_EQ(status_label_color(true), (ColorF{1.0F, 0.78F, 0.5F, 1.0F}));
}

TEST(StatusLayout, GdiFallback) {
  const ThemeColors high =
      choose_theme_colors(HIGH_CONTRAST_ON, {0x000000, 0x00FFFF, 0x800080, 0xFFFFFF});
  struct Case {
    std::string_view name;
    Rect client;
    std::string_view message;
    const ThemeColors* theme;
    std::uint32_t dpi;
    StatusGdiPaint paint;
  };
  for (const Case& c : std::vector<Case>{
           {"normal",
            {0, 0, 496, 52},
            "Maximize sent",
            &NORMAL_THEME,
            96,
            {0x3A2B10, 0xFFFFFF, {16, 0, 486, 52}, 15, "RULES     Maximize sent"}},
           {"an empty message leaves the label",
            {0, 0, 496, 52},
            "",
            &NORMAL_THEME,
            96,
            {0x3A2B10, 0xFFFFFF, {16, 0, 486, 52}, 15, "RULES     "}},
           {"at 144",
            {0, 0, 744, 78},
            "Focus changed. No action sent",
            &NORMAL_THEME,
            144,
            {0x3A2B10, 0xFFFFFF, {24, 0, 729, 78}, 23, "RULES     Focus changed. No action sent"}},
           {"high contrast takes the system's window colours",
            {0, 0, 496, 52},
            "Paused",
            &high,
            96,
            {0x000000, 0x00FFFF, {16, 0, 486, 52}, 15, "RULES     Paused"}},
       }) {
    EXPECT_EQ(status_gdi_paint(c.client, c.message, *c.theme, c.dpi), c.paint) << c.name;
  }
}

TEST(ThemeColors, HighContrastReplacesEveryFixedColour) {
  const SystemColors system{.window = 0x000001,
                            .window_text = 0x000002,
                            .highlight = 0x000003,
                            .highlight_text = 0x000004};
  const ThemeColors normal{0xFFFFFF, 0x392D11, 0x756650, 0x596A00,
                           0xEFF5E0, 0x4A5500, 0xE5E2D7, false};
  const ThemeColors high{0x000001, 0x000002, 0x000002, 0x000002,
                         0x000003, 0x000004, 0x000002, true};
  struct Case {
    std::uint32_t flags;
    ThemeColors colors;
  };
  for (const Case& c : std::vector<Case>{
           {0, normal},
           {HIGH_CONTRAST_ON, high},
           {0x00000002, normal},  // available, not on
           {0x0000007E, normal},  // every other flag, still not on
           {0x00000003, high},
       }) {
    EXPECT_EQ(choose_theme_colors(c.flags, system), c.colors) << std::hex << c.flags;
  }
}

}  // namespace
}  // namespace pm
