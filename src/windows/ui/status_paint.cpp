/*
 * Paints the status window by one of two roads. paint_status opens the paint and, outside high
 * contrast, lets paint_status_direct2d try first; when that returns false, paint_gdi fills the
 * whole client area again and draws the message. Both roads take the text and the DPI from the
 * view state that show_status fills in. The Direct2D road prepares its text items completely
 * before it begins to draw, so most failures leave the DC untouched.
 */
#include "windows/ui/status_paint.h"

#include <array>
#include <string>
#include <string_view>

#include "base/wide.h"
#include "shell/scaled.h"
#include "shell/status/status_layout.h"
#include "windows/com_ptr.h"
#include "windows/ui/gdi_paint.h"
#include "windows/ui/view_state.h"

namespace pm::win {
namespace {

[[nodiscard]] D2D1_COLOR_F color_of(const ColorF& c) noexcept { return {c.r, c.g, c.b, c.a}; }

[[nodiscard]] D2D1_RECT_F box_of(const RectF& r) noexcept {
  return {r.left, r.top, r.right, r.bottom};
}

// Asked of the system's own collection: DirectWrite would otherwise draw a text whose family is
// missing in a fallback face, and GDI's fallback then looks the better of the two.
[[nodiscard]] bool has_status_family(IDWriteFactory& dwrite) {
  ComPtr<IDWriteFontCollection> fonts;
  if (FAILED(dwrite.GetSystemFontCollection(fonts.put(), FALSE)) || !fonts) return false;
  const std::wstring family = to_wide(STATUS_FONT_FAMILY);
  UINT32 index = 0;
  BOOL exists = FALSE;
  // A missing family is not an error to DirectWrite: the call succeeds and sets exists to FALSE,
  // so both have to be tested.
  return SUCCEEDED(fonts->FindFamilyName(family.c_str(), &index, &exists)) && exists != FALSE;
}

// What one DrawText call needs, gathered before drawing starts. The brush belongs to the render
// target that made it and cannot be used with another.
struct TextItem {
  std::wstring text;
  D2D1_RECT_F box{};
  ComPtr<IDWriteTextFormat> format;
  ComPtr<ID2D1SolidColorBrush> brush;
};

// On false the item may be half filled, for instance with a format but no brush, and must not be
// drawn.
[[nodiscard]] bool make_item(IDWriteFactory& dwrite, ID2D1RenderTarget& target,
                             std::string_view text, float size, const ColorF& color,
                             const RectF& box, TextItem& item) {
  const std::wstring family = to_wide(STATUS_FONT_FAMILY);
  const std::wstring locale = to_wide(STATUS_FONT_LOCALE);
  if (FAILED(dwrite.CreateTextFormat(family.c_str(), nullptr,
                                     static_cast<DWRITE_FONT_WEIGHT>(STATUS_FONT_WEIGHT),
                                     DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size,
                                     locale.c_str(), item.format.put())) ||
      !item.format) {
    return false;
  }
  // Paragraph alignment is the vertical one: the line is centred between the top and bottom of its
  // box. Without wrapping a long message stays on one line, and the clip option of DrawText cuts
  // it at the box.
  if (FAILED(item.format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER)) ||
      FAILED(item.format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP))) {
    return false;
  }
  const D2D1_COLOR_F c = color_of(color);
  if (FAILED(target.CreateSolidColorBrush(&c, nullptr, item.brush.put())) || !item.brush) {
    return false;
  }
  item.text = to_wide(text);
  item.box = box_of(box);
  return true;
}

// The area is the real client rectangle, and filling all of it covers whatever a failed Direct2D
// attempt left behind.
void paint_gdi(HDC dc, HWND status, const ViewState& view, const ThemeColors& theme) {
  RECT client{};
  GetClientRect(status, &client);
  const Rect area = from_win_rect(client);
  const StatusGdiPaint paint = status_gdi_paint(area, view.status_text, theme, view.status_dpi);
  fill_rect(dc, area, paint.background);
  draw_label(dc, paint.text_box, paint.text, paint.color, paint.pixel_size, true, false);
}

}  // namespace

bool paint_status_direct2d(HDC dc, const ViewState& view, const DirectWriteLibrary& text,
                           const std::function<const Direct2DLibrary&()>& drawing) {
  // A null entry point means there is no DirectWrite to use, and the caller falls back to GDI.
  if (text.create_factory == nullptr) return false;
  ComPtr<IDWriteFactory> dwrite;
  if (FAILED(text.create_factory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                 reinterpret_cast<IUnknown**>(dwrite.put()))) ||
      !dwrite || !has_status_family(*dwrite.get())) {
    return false;
  }
  const Direct2DLibrary& direct2d = drawing();
  if (direct2d.create_factory == nullptr) return false;
  ComPtr<ID2D1Factory> d2d;
  if (FAILED(direct2d.create_factory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory),
                                     nullptr, d2d.put_void())) ||
      !d2d) {
    return false;
  }
  // Given the window's DPI, the target scales from units of 1/96 inch by itself, so text sizes and
  // boxes are passed unscaled: at 144 DPI a length of 10 covers 15 pixels.
  const auto dpi = static_cast<float>(view.status_dpi);
  const D2D1_RENDER_TARGET_PROPERTIES properties{
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE},
      dpi,
      dpi,
      D2D1_RENDER_TARGET_USAGE_NONE,
      D2D1_FEATURE_LEVEL_DEFAULT,
  };
  ComPtr<ID2D1DCRenderTarget> target;
  if (FAILED(d2d->CreateDCRenderTarget(&properties, target.put())) || !target) return false;
  // BindDC counts in device pixels, unlike the drawing calls, so the size is scaled here by hand.
  const RECT pixels{0, 0, scaled(STATUS_WIDTH, view.status_dpi),
                    scaled(STATUS_HEIGHT, view.status_dpi)};
  if (FAILED(target->BindDC(dc, &pixels))) return false;

  // Both items are made before BeginDraw, so the early return cannot leave a drawing begun and not
  // ended.
  std::array<TextItem, 2> items;
  if (!make_item(*dwrite.get(), *target.get(), STATUS_LABEL, STATUS_LABEL_SIZE,
                 status_label_color(view.status_urgent), STATUS_LABEL_BOX, items[0]) ||
      !make_item(*dwrite.get(), *target.get(), view.status_text, STATUS_MESSAGE_SIZE,
                 STATUS_MESSAGE_COLOR, STATUS_MESSAGE_BOX, items[1])) {
    return false;
  }
  target->BeginDraw();
  const D2D1_COLOR_F background = color_of(STATUS_BACKGROUND);
  target->Clear(&background);
  for (const TextItem& item : items) {
    target->DrawText(item.text.c_str(), static_cast<UINT32>(item.text.size()), item.format.get(),
                     &item.box, item.brush.get(), D2D1_DRAW_TEXT_OPTIONS_CLIP,
                     DWRITE_MEASURING_MODE_NATURAL);
  }
  // Clear and DrawText report no errors of their own; the target keeps the first one and EndDraw
  // returns it. A lost target needs no special case, as the next paint makes a new one.
  return SUCCEEDED(target->EndDraw(nullptr, nullptr));
}

// In high contrast the condition stops at its first half and neither library is asked for.
// Otherwise direct2d_library is handed over uncalled, so that it runs only if the DirectWrite
// checks pass. EndPaint follows on both roads; without it the window would not be marked as
// painted.
void paint_status(HWND status) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(status, &ps);
  if (dc == nullptr) return;
  const ViewState& view = view_state();
  const ThemeColors theme = theme_colors();
  // High contrast asks for the system's colours, which only the GDI drawing uses.
  if (theme.high_contrast ||
      !paint_status_direct2d(dc, view, directwrite_library(), direct2d_library)) {
    paint_gdi(dc, status, view, theme);
  }
  EndPaint(status, &ps);
}

}  // namespace pm::win
