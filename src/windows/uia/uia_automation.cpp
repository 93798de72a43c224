#include "windows/win32.h"

#include "windows/uia/uia_automation.h"

#include <optional>
#include <string>
#include <utility>

#include "base/unique_resource.h"
#include "base/wide.h"
#include "windows/com_apartment.h"
#include "windows/com_ptr.h"

namespace pm::win {

namespace {

// With the default S_OK the error carries code 0: no COM call failed, and a check made here found
// the problem, such as a null element.
[[nodiscard]] std::unexpected<AutomationError> fail(std::string_view what,
                                                    HRESULT code = S_OK) noexcept {
  return std::unexpected(AutomationError{what, static_cast<std::int32_t>(code)});
}

// A BSTR handed out by a property read, freed when dropped.
struct BstrTraits {
  using Value = BSTR;
  static BSTR invalid() noexcept { return nullptr; }
  static void close(BSTR b) noexcept { SysFreeString(b); }
};
using UniqueBstr = UniqueResource<BstrTraits>;

// UTF-8; a null text is empty. The length is the string's own, so embedded NULs survive.
[[nodiscard]] std::string utf8(const UniqueBstr& text) {
  if (!text) return {};
  return string_from_wide(std::wstring_view(text.get(), SysStringLen(text.get())));
}

// Takes the getter as a member pointer, so the flag properties share one error path. Comparing
// with FALSE counts any nonzero BOOL as true, not only 1.
[[nodiscard]] AutomationResult<bool> read_bool(
    IUIAutomationElement* e, HRESULT (STDMETHODCALLTYPE IUIAutomationElement::*get)(BOOL*),
    std::string_view what) noexcept {
  BOOL value = FALSE;
  if (const HRESULT hr = (e->*get)(&value); FAILED(hr)) return fail(what, hr);
  return value != FALSE;
}

[[nodiscard]] AutomationResult<std::string> read_text(
    IUIAutomationElement* e, HRESULT (STDMETHODCALLTYPE IUIAutomationElement::*get)(BSTR*),
    std::string_view what) {
  UniqueBstr text;
  if (const HRESULT hr = (e->*get)(text.put()); FAILED(hr)) return fail(what, hr);
  return utf8(text);
}

// The element's pattern of interface P; none when the element reports that it has none.
template <class P>
[[nodiscard]] AutomationResult<ComPtr<P>> pattern_of(IUIAutomationElement* e, PATTERNID id,
                                                     std::string_view what) noexcept {
  ComPtr<P> pattern;
  if (const HRESULT hr = e->GetCurrentPatternAs(id, __uuidof(P), pattern.put_void()); FAILED(hr))
    return fail(what, hr);
  // A null pointer inside a successful result means the pattern is absent, while an error means
  // the question went unanswered; callers test the two in turn.
  return pattern;
}

// Owns one element and reads its properties live, through the Current getters and not the cached
// ones. Two reads can therefore disagree when the other program changes between them, and a read
// can fail once the element is gone.
class UiaElement final : public AutomationElement {
 public:
  explicit UiaElement(ComPtr<IUIAutomationElement> element) noexcept
      : element_(std::move(element)) {}

  [[nodiscard]] IUIAutomationElement* get() const noexcept { return element_.get(); }

  AutomationResult<std::uint32_t> process_id() override {
    int pid = 0;
    if (const HRESULT hr = element_->get_CurrentProcessId(&pid); FAILED(hr))
      return fail("process id", hr);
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
    if (const HRESULT hr = element_->get_CurrentBoundingRectangle(&r); FAILED(hr))
      return fail("bounding rectangle", hr);
    return ElementRect{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                       static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
  }
  AutomationResult<std::int32_t> control_type() override {
    CONTROLTYPEID type = 0;
    if (const HRESULT hr = element_->get_CurrentControlType(&type); FAILED(hr))
      return fail("control type", hr);
    return static_cast<std::int32_t>(type);
  }
  AutomationResult<std::string> name() override {
    return read_text(element_.get(), &IUIAutomationElement::get_CurrentName, "name");
  }
  AutomationResult<std::string> automation_id() override {
    return read_text(element_.get(), &IUIAutomationElement::get_CurrentAutomationId,
                     "automation id");
  }
  // Gives an error when a call fails, an empty optional when the element has no such pattern, and
  // otherwise its state. The first test below looks at the result, the second at the pointer
  // within it.
  AutomationResult<std::optional<bool>> is_selected() override {
    auto pattern = pattern_of<IUIAutomationSelectionItemPattern>(
        element_.get(), UIA_SelectionItemPatternId, "selection item pattern");
    if (!pattern) return std::unexpected(pattern.error());
    if (!*pattern) return std::optional<bool>();
    BOOL selected = FALSE;
    if (const HRESULT hr = (*pattern)->get_CurrentIsSelected(&selected); FAILED(hr))
      return fail("is selected", hr);
    return std::optional<bool>(selected != FALSE);
  }
  // The percentage is passed on as reported, including UI Automation's -1 for an element that has
  // the pattern but cannot scroll vertically.
  AutomationResult<std::optional<double>> vertical_scroll_percent() override {
    auto pattern = pattern_of<IUIAutomationScrollPattern>(element_.get(), UIA_ScrollPatternId,
                                                          "scroll pattern");
    if (!pattern) return std::unexpected(pattern.error());
    if (!*pattern) return std::optional<double>();
    double percent = 0.0;
    if (const HRESULT hr = (*pattern)->get_CurrentVerticalScrollPercent(&percent); FAILED(hr))
      return fail("vertical scroll percent", hr);
    return std::optional<double>(percent);
  }
  // Zoom belongs to the second transform pattern, so an element offering only the first gives an
  // empty optional.
  AutomationResult<std::optional<double>> zoom_level() override {
    auto pattern = pattern_of<IUIAutomationTransformPattern2>(
        element_.get(), UIA_TransformPattern2Id, "transform pattern");
    if (!pattern) return std::unexpected(pattern.error());
    if (!*pattern) return std::optional<double>();
    double zoom = 0.0;
    if (const HRESULT hr = (*pattern)->get_CurrentZoomLevel(&zoom); FAILED(hr))
      return fail("zoom level", hr);
    return std::optional<double>(zoom);
  }

 private:
  ComPtr<IUIAutomationElement> element_;
};

// Holds the found set and wraps a member only when asked. Each wrapper has its own reference, so
// it may outlive the array.
class UiaElementArray final : public ElementArray {
 public:
  explicit UiaElementArray(ComPtr<IUIAutomationElementArray> array) noexcept
      : array_(std::move(array)) {}

  AutomationResult<std::size_t> length() override {
    int length = 0;
    if (const HRESULT hr = array_->get_Length(&length); FAILED(hr)) return fail("array length", hr);
    // Refused before the cast, which would turn -1 into the largest size_t.
    if (length < 0) return fail("negative array length");
    return static_cast<std::size_t>(length);
  }
  AutomationResult<ElementPtr> element(std::size_t index) override {
    // GetElement takes an int, and an index such as 2147483648 would not fit. One that fits but
    // lies past the end is left for GetElement to refuse.
    if (index > static_cast<std::size_t>(INT_MAX)) return fail("array index");
    ComPtr<IUIAutomationElement> item;
    if (const HRESULT hr = array_->GetElement(static_cast<int>(index), item.put()); FAILED(hr))
      return fail("array element", hr);
    if (!item) return fail("null array element");
    return std::make_unique<UiaElement>(std::move(item));
  }

 private:
  ComPtr<IUIAutomationElementArray> array_;
};

// Turns a null pointer into an error, so an ElementPtr from a successful result is never null.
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

// May be called again: with the object present it returns at once, and after a failed creation it
// keeps the apartment already joined and retries only the object.
AutomationResult<void> UiaAutomation::ensure_created() {
  if (state_->automation) return {};
  if (!state_->apartment) {
    auto apartment = ComApartment::join_multithreaded();
    if (!apartment) return fail("COM initialization", apartment.error());
    state_->apartment = std::move(*apartment);
  }
  ComPtr<IUIAutomation> automation;
  if (const HRESULT hr = CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER,
                                          __uuidof(IUIAutomation), automation.put_void());
      FAILED(hr))
    return fail("automation object", hr);
  if (!automation) return fail("null automation object");
  state_->automation = std::move(automation);
  return {};
}

AutomationResult<ElementPtr> UiaAutomation::element_from_handle(std::uint64_t window) {
  if (!state_->automation) return fail("no automation object");
  ComPtr<IUIAutomationElement> element;
  const auto hwnd = reinterpret_cast<UIA_HWND>(static_cast<std::uintptr_t>(window));
  if (const HRESULT hr = state_->automation->ElementFromHandle(hwnd, element.put()); FAILED(hr))
    return fail("element from handle", hr);
  return wrap(std::move(element), "null window element");
}

// The answer is whichever element has the keyboard focus at this moment, so a later call may give
// another.
AutomationResult<ElementPtr> UiaAutomation::focused_element() {
  if (!state_->automation) return fail("no automation object");
  ComPtr<IUIAutomationElement> element;
  if (const HRESULT hr = state_->automation->GetFocusedElement(element.put()); FAILED(hr))
    return fail("focused element", hr);
  return wrap(std::move(element), "null focused element");
}

// Searches the whole subtree below the element, not just its children, and leaves out the element
// itself. The match is on the exact control type.
AutomationResult<std::unique_ptr<ElementArray>> UiaAutomation::find_all(AutomationElement& element,
                                                                        std::int32_t control_type) {
  if (!state_->automation) return fail("no automation object");
  // The search needs the COM pointer, which only this file's wrapper exposes; for another
  // implementation of the interface the cast gives null.
  auto* own = dynamic_cast<UiaElement*>(&element);
  if (own == nullptr) return fail("element of another automation");

  // An integer VARIANT owns no memory, so no VariantClear is needed afterwards.
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = control_type;
  ComPtr<IUIAutomationCondition> condition;
  if (const HRESULT hr = state_->automation->CreatePropertyCondition(UIA_ControlTypePropertyId,
                                                                     value, condition.put());
      FAILED(hr))
    return fail("property condition", hr);
  if (!condition) return fail("null property condition");

  ComPtr<IUIAutomationElementArray> array;
  if (const HRESULT hr = own->get()->FindAll(TreeScope_Descendants, condition.get(), array.put());
      FAILED(hr))
    return fail("find all", hr);
  if (!array) return fail("null element array");
  return std::make_unique<UiaElementArray>(std::move(array));
}

// Works without the automation object. A root that does not exist gives DRIVE_NO_ROOT_DIR, which
// is 1, as an ordinary return value.
std::uint32_t UiaAutomation::drive_type(std::string_view root) {
  return GetDriveTypeW(to_wide(root).c_str());
}

}  // namespace pm::win
