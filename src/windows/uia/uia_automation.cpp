#include "windows/win32.h"

#include "windows/uia/uia_automation.h"

#include <optional>
#include <string>
#include <utility>

#include "base/wide.h"
#include "windows/com_apartment.h"
#include "windows/com_ptr.h"

namespace pm::win {

namespace {

[[nodiscard]] std::unexpected<AutomationError> fail(std::string_view what) noexcept {
  return std::unexpected(AutomationError{what});
}

// A BSTR handed out by a property read, freed when dropped.
class UniqueBstr {
 public:
  UniqueBstr() noexcept = default;
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  ~UniqueBstr() { SysFreeString(b_); }
  [[nodiscard]] BSTR* put() noexcept {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  // UTF-8; a null text is empty. The length is the string's own, so embedded NULs survive.
  [[nodiscard]] std::string utf8() const {
    if (b_ == nullptr) return {};
    return string_from_wide(std::wstring_view(b_, SysStringLen(b_)));
  }

 private:
  BSTR b_ = nullptr;
};

[[nodiscard]] AutomationResult<bool> read_bool(
    IUIAutomationElement* e, HRESULT (STDMETHODCALLTYPE IUIAutomationElement::*get)(BOOL*),
    std::string_view what) noexcept {
  BOOL value = FALSE;
  if (FAILED((e->*get)(&value))) return fail(what);
  return value != FALSE;
}

[[nodiscard]] AutomationResult<std::string> read_text(
    IUIAutomationElement* e, HRESULT (STDMETHODCALLTYPE IUIAutomationElement::*get)(BSTR*),
    std::string_view what) {
  UniqueBstr text;
  if (FAILED((e->*get)(text.put()))) return fail(what);
  return text.utf8();
}

// The element's pattern of interface P; none when the element reports that it has none.
template <class P>
[[nodiscard]] AutomationResult<ComPtr<P>> pattern_of(IUIAutomationElement* e, PATTERNID id,
                                                     std::string_view what) noexcept {
  ComPtr<P> pattern;
  if (FAILED(e->GetCurrentPatternAs(id, __uuidof(P), pattern.put_void()))) return fail(what);
  return pattern;
}

class UiaElement final : public AutomationElement {
 public:
  explicit UiaElement(ComPtr<IUIAutomationElement> element) noexcept
      : element_(std::move(element)) {}

  [[nodiscard]] IUIAutomationElement* get() const noexcept { return element_.get(); }

  AutomationResult<std::uint32_t> process_id() override {
    int pid = 0;
    if (FAILED(element_->get_CurrentProcessId(&pid))) return fail("process id");
    return static_cast<std::uint32_t>(pid);
  }
  AutomationResult<bool> is_enabled() override {
    return read_bool(element_.get(), &IUIAutomationElement::get_CurrentIsEnabled, "enabled");
  }
  AutomationResult<bool> is_offscreen() override {
    return read_bool(element_.get(), &IUIAutomationElement::get_CurrentIsOffscreen, "offscreen");
  }
  AutomationResult<bool> is_password() override {
    return read_bool(element_.get(), &IUIAutomationElement::get_CurrentIsPassword, "password");
  }
  AutomationResult<ElementRect> bounding_rectangle() override {
    RECT r{};
    if (FAILED(element_->get_CurrentBoundingRectangle(&r))) return fail("bounding rectangle");
    return ElementRect{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                       static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
  }
  AutomationResult<std::int32_t> control_type() override {
    CONTROLTYPEID type = 0;
    if (FAILED(element_->get_CurrentControlType(&type))) return fail("control type");
    return static_cast<std::int32_t>(type);
  }
  AutomationResult<std::string> name() override {
    return read_text(element_.get(), &IUIAutomationElement::get_CurrentName, "name");
  }
  AutomationResult<std::string> automation_id() override {
    return read_text(element_.get(), &IUIAutomationElement::get_CurrentAutomationId,
                     "automation id");
  }
  AutomationResult<std::optional<bool>> is_selected() override {
    auto pattern = pattern_of<IUIAutomationSelectionItemPattern>(
        element_.get(), UIA_SelectionItemPatternId, "selection item pattern");
    if (!pattern) return std::unexpected(pattern.error());
    if (!*pattern) return std::optional<bool>();
    BOOL selected = FALSE;
    if (FAILED((*pattern)->get_CurrentIsSelected(&selected))) return fail("is selected");
    return std::optional<bool>(selected != FALSE);
  }
  AutomationResult<std::optional<double>> vertical_scroll_percent() override {
    auto pattern = pattern_of<IUIAutomationScrollPattern>(element_.get(), UIA_ScrollPatternId,
                                                          "scroll pattern");
    if (!pattern) return std::unexpected(pattern.error());
    if (!*pattern) return std::optional<double>();
    double percent = 0.0;
    if (FAILED((*pattern)->get_CurrentVerticalScrollPercent(&percent)))
      return fail("vertical scroll percent");
    return std::optional<double>(percent);
  }
  AutomationResult<std::optional<double>> zoom_level() override {
    auto pattern = pattern_of<IUIAutomationTransformPattern2>(
        element_.get(), UIA_TransformPattern2Id, "transform pattern");
    if (!pattern) return std::unexpected(pattern.error());
    if (!*pattern) return std::optional<double>();
    double zoom = 0.0;
    if (FAILED((*pattern)->get_CurrentZoomLevel(&zoom))) return fail("zoom level");
    return std::optional<double>(zoom);
  }

 private:
  ComPtr<IUIAutomationElement> element_;
};

class UiaElementArray final : public ElementArray {
 public:
  explicit UiaElementArray(ComPtr<IUIAutomationElementArray> array) noexcept
      : array_(std::move(array)) {}

  AutomationResult<std::size_t> length() override {
    int length = 0;
    if (FAILED(array_->get_Length(&length)) || length < 0) return fail("array length");
    return static_cast<std::size_t>(length);
  }
  AutomationResult<ElementPtr> element(std::size_t index) override {
    if (index > static_cast<std::size_t>(INT_MAX)) return fail("array index");
    ComPtr<IUIAutomationElement> item;
    if (FAILED(array_->GetElement(static_cast<int>(index), item.put())) || !item)
      return fail("array element");
    return std::make_unique<UiaElement>(std::move(item));
  }

 private:
  ComPtr<IUIAutomationElementArray> array_;
};

[[nodiscard]] AutomationResult<ElementPtr> wrap(ComPtr<IUIAutomationElement> element,
                                                std::string_view what) {
  if (!element) return fail(what);
  return std::make_unique<UiaElement>(std::move(element));
}

}  // namespace

// Declared in this order so that the automation object is released before the apartment is left.
struct UiaAutomation::State {
  std::optional<ComApartment> apartment;
  ComPtr<IUIAutomation> automation;
};

UiaAutomation::UiaAutomation() : state_(std::make_unique<State>()) {}

UiaAutomation::~UiaAutomation() = default;

AutomationResult<void> UiaAutomation::ensure_created() {
  if (state_->automation) return {};
  if (!state_->apartment) {
    auto apartment = ComApartment::join_multithreaded();
    if (!apartment) return fail("COM initialization");
    state_->apartment = std::move(*apartment);
  }
  ComPtr<IUIAutomation> automation;
  if (FAILED(CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER,
                              __uuidof(IUIAutomation), automation.put_void())) ||
      !automation)
    return fail("automation object");
  state_->automation = std::move(automation);
  return {};
}

AutomationResult<ElementPtr> UiaAutomation::element_from_handle(std::uint64_t window) {
  if (!state_->automation) return fail("no automation object");
  ComPtr<IUIAutomationElement> element;
  const auto hwnd = reinterpret_cast<UIA_HWND>(static_cast<std::uintptr_t>(window));
  if (FAILED(state_->automation->ElementFromHandle(hwnd, element.put())))
    return fail("element from handle");
  return wrap(std::move(element), "null window element");
}

AutomationResult<ElementPtr> UiaAutomation::focused_element() {
  if (!state_->automation) return fail("no automation object");
  ComPtr<IUIAutomationElement> element;
  if (FAILED(state_->automation->GetFocusedElement(element.put()))) return fail("focused element");
  return wrap(std::move(element), "null focused element");
}

AutomationResult<std::unique_ptr<ElementArray>> UiaAutomation::find_all(AutomationElement& element,
                                                                        std::int32_t control_type) {
  if (!state_->automation) return fail("no automation object");
  auto* own = dynamic_cast<UiaElement*>(&element);
  if (own == nullptr) return fail("element of another automation");

  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = control_type;
  ComPtr<IUIAutomationCondition> condition;
  if (FAILED(state_->automation->CreatePropertyCondition(UIA_ControlTypePropertyId, value,
                                                         condition.put())) ||
      !condition)
    return fail("property condition");

  ComPtr<IUIAutomationElementArray> array;
  if (FAILED(own->get()->FindAll(TreeScope_Descendants, condition.get(), array.put())) || !array)
    return fail("find all");
  return std::make_unique<UiaElementArray>(std::move(array));
}

std::uint32_t UiaAutomation::drive_type(std::string_view root) {
  return GetDriveTypeW(to_wide(root).c_str());
}

}  // namespace pm::win
