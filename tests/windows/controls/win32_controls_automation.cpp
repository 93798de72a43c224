/*
 * Answers UI Automation style queries about standard controls with plain window calls and
 * messages. A caller gets a first element from a window handle or the focus, searches below it by
 * control type, and receives an array that builds window or tab item elements on demand. Elements
 * hold bare handles and ask the live window again for nearly every property, so a window that has
 * closed shows up as an error. Messages go out with a time limit, and tab item data, which is
 * exchanged through pointers, passes through memory allocated in the control's own process.
 */
#include "windows/win32.h"

#include "windows/controls/win32_controls_automation.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/wide.h"
#include "windows/unique_handle.h"

namespace pm::win::test {

namespace {

// A control that does not answer within this is hung, and the read fails.
constexpr UINT MESSAGE_TIMEOUT_MS = 1000;
// Room for an item's text in the control's process, terminator included.
constexpr int ITEM_TEXT_UNITS = 260;

// The default S_OK marks failures without a system code, such as a control that refuses a request.
[[nodiscard]] std::unexpected<AutomationError> fail(std::string_view what,
                                                    HRESULT code = S_OK) noexcept {
  return std::unexpected(AutomationError{what, static_cast<std::int32_t>(code)});
}

// Must be read straight after the failing call, before another call replaces the thread's error.
// Access denied, error 5, becomes 0x80070005.
[[nodiscard]] HRESULT last_error() noexcept { return HRESULT_FROM_WIN32(GetLastError()); }

[[nodiscard]] HWND to_hwnd(std::uint64_t value) noexcept {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

// A message to a window that may belong to another process, given up on if that process hangs.
[[nodiscard]] AutomationResult<LRESULT> send(HWND w, UINT message, WPARAM wp, LPARAM lp,
                                             std::string_view what) noexcept {
  DWORD_PTR result = 0;
  // The return value tells only whether the message was answered; the answer itself lands in
  // result and may well be zero. SMTO_BLOCK keeps this thread from handling other requests while
  // it waits.
  if (SendMessageTimeoutW(w, message, wp, lp, SMTO_ABORTIFHUNG | SMTO_BLOCK, MESSAGE_TIMEOUT_MS,
                          &result) == 0)
    return fail(what, last_error());
  return static_cast<LRESULT>(result);
}

// A failed read gives an empty name, which matches none of the classes compared here.
[[nodiscard]] std::wstring class_of(HWND w) {
  std::array<wchar_t, 256> name{};
  const int length = GetClassNameW(w, name.data(), static_cast<int>(name.size()));
  return std::wstring(name.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

// Window class names ignore case, so "EDIT" and "Edit" are the same class.
[[nodiscard]] bool class_is(HWND w, const wchar_t* name) {
  return lstrcmpiW(class_of(w).c_str(), name) == 0;
}

[[nodiscard]] bool is_child(HWND w) noexcept {
  return (GetWindowLongW(w, GWL_STYLE) & WS_CHILD) != 0;
}

// Goes by window class alone, so a check box, whose class is also Button, is reported as a button.
// A class outside the table becomes a pane if it is a child window and a window otherwise.
[[nodiscard]] std::int32_t control_type_of(HWND w) {
  struct Kind {
    const wchar_t* window_class;
    std::int32_t type;
  };
  static constexpr std::array<Kind, 5> KINDS = {{
      {L"Edit", EDIT_CONTROL_TYPE_ID},
      {WC_TABCONTROLW, TAB_CONTROL_TYPE_ID},
      {L"Static", TEXT_CONTROL_TYPE_ID},
      {L"Button", BUTTON_CONTROL_TYPE_ID},
      {TOOLBARCLASSNAMEW, TOOL_BAR_CONTROL_TYPE_ID},
  }};
  const std::wstring name = class_of(w);
  for (const Kind& kind : KINDS)
    if (lstrcmpiW(name.c_str(), kind.window_class) == 0) return kind.type;
  return is_child(w) ? PANE_CONTROL_TYPE_ID : WINDOW_CONTROL_TYPE_ID;
}

// Takes two messages, and the text may change between them. The system carries WM_GETTEXT buffers
// across processes, so a local buffer will do here, unlike for the tab messages.
[[nodiscard]] AutomationResult<std::wstring> window_text(HWND w) {
  const auto length = send(w, WM_GETTEXTLENGTH, 0, 0, "text length");
  if (!length) return std::unexpected(length.error());
  // Without this, a reply of -1 would make an empty buffer, and text.size() - 1 below would wrap
  // to the largest size.
  if (*length < 0) return fail("negative text length");
  std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
  const auto copied =
      send(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), "text");
  if (!copied) return std::unexpected(copied.error());
  // The count copied leaves out the terminator: for "Save" the length is 4, the buffer 5 and the
  // result min(4, 4) = 4. A text that shrank in the meantime is cut to what really arrived.
  text.resize(std::min(static_cast<std::size_t>(*copied < 0 ? 0 : *copied), text.size() - 1));
  return text;
}

// A label's text as shown: "&&" is an ampersand, any other "&" only underlines what follows.
[[nodiscard]] std::wstring without_mnemonics(std::wstring_view text) {
  std::wstring shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The character after an ampersand is taken without being examined, so "Save && E&xit" becomes
    // "Save & Exit". A lone ampersand at the end is dropped.
    if (text[i] == L'&') {
      if (i + 1 == text.size()) break;
      ++i;
    }
    shown.push_back(text[i]);
  }
  return shown;
}

// The name standard controls give an edit: the static label just before it among its visible
// siblings, or nothing.
[[nodiscard]] AutomationResult<std::wstring> label_before(HWND edit) {
  // Walks up the sibling Z order past hidden windows. Only the nearest visible sibling counts:
  // with a label, a button and then the edit, the edit has no name.
  HWND before = GetWindow(edit, GW_HWNDPREV);
  while (before != nullptr && !IsWindowVisible(before)) before = GetWindow(before, GW_HWNDPREV);
  if (before == nullptr || !class_is(before, L"Static")) return std::wstring();
  auto text = window_text(before);
  if (!text) return std::unexpected(text.error());
  // With SS_NOPREFIX the label draws its ampersands literally, so none may be removed.
  if ((GetWindowLongW(before, GWL_STYLE) & SS_NOPREFIX) != 0) return *text;
  return without_mnemonics(*text);
}

// Memory in another process, released when dropped: where a control's messages that carry a
// pointer must point, since the control reads and writes its own address space.
class RemoteBlock {
 public:
  // The process is the one that owns the given window, and it is opened with just the rights
  // needed to allocate, read, write and free. The block starts out zeroed.
  [[nodiscard]] static AutomationResult<RemoteBlock> allocate(HWND owner_window, std::size_t size) {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(owner_window, &pid) == 0) return fail("owner of the control");
    UniqueHandle process(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (!process.valid()) return fail("open the control's process", last_error());
    void* address =
        VirtualAllocEx(process.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (address == nullptr) return fail("memory in the control's process", last_error());
    return RemoteBlock(std::move(process), static_cast<std::byte*>(address));
  }
  // The source loses its address, so the block is freed once, by the new owner.
  RemoteBlock(RemoteBlock&& other) noexcept
      : process_(std::move(other.process_)), address_(std::exchange(other.address_, nullptr)) {}
  RemoteBlock& operator=(RemoteBlock&&) = delete;
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  ~RemoteBlock() {
    // Runs before the members are destroyed, so the process handle is still open. MEM_RELEASE
    // demands a size of 0 and frees the whole allocation.
    if (address_ != nullptr) VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE);
  }

  // The result is an address in the other process: it may be put into messages or passed to read,
  // but never dereferenced here.
  [[nodiscard]] std::byte* at(std::size_t offset) const noexcept { return address_ + offset; }
  [[nodiscard]] AutomationResult<void> write(std::size_t offset, const void* bytes,
                                             std::size_t size) const noexcept {
    SIZE_T written = 0;
    // A partial transfer counts as a failure, as it does in read.
    if (!WriteProcessMemory(process_.get(), at(offset), bytes, size, &written) || written != size)
      return fail("write to the control's process", last_error());
    return {};
  }
  // Takes an address instead of an offset, because a control may answer with a pointer that lies
  // outside this block.
  [[nodiscard]] AutomationResult<void> read(const void* remote, void* bytes,
                                            std::size_t size) const noexcept {
    SIZE_T got = 0;
    if (!ReadProcessMemory(process_.get(), remote, bytes, size, &got) || got != size)
      return fail("read from the control's process", last_error());
    return {};
  }

 private:
  RemoteBlock(UniqueHandle process, std::byte* address) noexcept
      : process_(std::move(process)), address_(address) {}

  UniqueHandle process_;
  std::byte* address_ = nullptr;
};

// The block holds the TCITEMW at offset 0 and the text buffer right behind it. The structure is
// copied byte for byte, so the control's process must use the same pointer size as this one.
[[nodiscard]] AutomationResult<std::wstring> tab_item_text(HWND tabs, int index) {
  auto block = RemoteBlock::allocate(tabs, sizeof(TCITEMW) + ITEM_TEXT_UNITS * sizeof(wchar_t));
  if (!block) return std::unexpected(block.error());
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  // This pointer is meant for the control, so it is the buffer's address over there.
  item.pszText = reinterpret_cast<wchar_t*>(block->at(sizeof(TCITEMW)));
  item.cchTextMax = ITEM_TEXT_UNITS;
  if (auto written = block->write(0, &item, sizeof item); !written)
    return std::unexpected(written.error());
  const auto got = send(tabs, TCM_GETITEMW, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(block->at(0)), "tab item");
  if (!got) return std::unexpected(got.error());
  // Zero is the control's refusal, for example when the tab at this index has been removed since
  // the search.
  if (*got == 0) return fail("tab item refused");
  // The control may point the item at text of its own instead of filling the buffer.
  if (auto back = block->read(block->at(0), &item, sizeof item); !back)
    return std::unexpected(back.error());
  if (item.pszText == nullptr) return std::wstring();
  std::array<wchar_t, ITEM_TEXT_UNITS> text{};
  if (auto read = block->read(item.pszText, text.data(), sizeof text); !read)
    return std::unexpected(read.error());
  // Stops at the terminator, or at the end of the array if there is none.
  std::size_t length = 0;
  while (length < text.size() && text[length] != L'\0') ++length;
  return std::wstring(text.data(), length);
}

[[nodiscard]] AutomationResult<ElementRect> screen_rect(HWND w) {
  RECT r{};
  if (!GetWindowRect(w, &r)) return fail("window rectangle", last_error());
  return ElementRect{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                     static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
}

[[nodiscard]] AutomationResult<std::string> utf8(AutomationResult<std::wstring> text) {
  if (!text) return std::unexpected(text.error());
  return string_from_wide(std::wstring_view(*text));
}

// Does not own the window, which may close at any time. The IsWindow checks matter because many
// window calls answer a dead handle with plain FALSE, which would pass for a real property such as
// "disabled".
class WindowElement final : public AutomationElement {
 public:
  explicit WindowElement(HWND w) noexcept : window_(w) {}
  [[nodiscard]] HWND window() const noexcept { return window_; }

  AutomationResult<std::uint32_t> process_id() override {
    DWORD pid = 0;
    if (GetWindowThreadProcessId(window_, &pid) == 0) return fail("window gone");
    return static_cast<std::uint32_t>(pid);
  }
  AutomationResult<bool> is_enabled() override {
    if (!IsWindow(window_)) return fail("window gone");
    return IsWindowEnabled(window_) != FALSE;
  }
  AutomationResult<bool> is_offscreen() override {
    if (!IsWindow(window_)) return fail("window gone");
    // The children of a minimized window keep their visible style, so the top-level ancestor has
    // to be asked as well.
    return !IsWindowVisible(window_) || IsIconic(GetAncestor(window_, GA_ROOT));
  }
  AutomationResult<bool> is_password() override {
    if (!IsWindow(window_)) return fail("window gone");
    // The class is checked first because the same style bit means something else elsewhere: on a
    // button, 0x20 is BS_LEFTTEXT.
    return class_is(window_, L"Edit") && (GetWindowLongW(window_, GWL_STYLE) & ES_PASSWORD) != 0;
  }
  AutomationResult<ElementRect> bounding_rectangle() override { return screen_rect(window_); }
  AutomationResult<std::int32_t> control_type() override {
    if (!IsWindow(window_)) return fail("window gone");
    return control_type_of(window_);
  }
  AutomationResult<std::string> name() override {
    if (!IsWindow(window_)) return fail("window gone");
    // An edit's window text is its content, so its name comes from the label instead and typed
    // text is not reported as a name.
    if (class_is(window_, L"Edit")) return utf8(label_before(window_));
    return utf8(window_text(window_));
  }
  AutomationResult<std::string> automation_id() override {
    if (!IsWindow(window_)) return fail("window gone");
    // Only child windows have a control id; for a top-level window the same slot belongs to the
    // menu.
    if (!is_child(window_)) return std::string();
    const int id = GetDlgCtrlID(window_);
    return id == 0 ? std::string() : std::to_string(id);
  }
  // An empty optional says that the property does not apply, which differs from a false "not
  // selected".
  AutomationResult<std::optional<bool>> is_selected() override { return std::optional<bool>(); }
  AutomationResult<std::optional<double>> vertical_scroll_percent() override {
    return std::optional<double>();
  }
  AutomationResult<std::optional<double>> zoom_level() override { return std::optional<double>(); }

 private:
  HWND window_;
};

// A tab item has no window of its own, so it is addressed by its control and position. Inserting
// or removing tabs can make the index point at a different tab.
class TabItemElement final : public AutomationElement {
 public:
  TabItemElement(HWND tabs, int index, bool selected) noexcept
      : tabs_(tabs), index_(index), selected_(selected) {}

  AutomationResult<std::uint32_t> process_id() override {
    return WindowElement(tabs_).process_id();
  }
  AutomationResult<bool> is_enabled() override { return WindowElement(tabs_).is_enabled(); }
  AutomationResult<bool> is_offscreen() override { return WindowElement(tabs_).is_offscreen(); }
  AutomationResult<bool> is_password() override {
    if (!IsWindow(tabs_)) return fail("window gone");
    return false;
  }
  AutomationResult<ElementRect> bounding_rectangle() override {
    // The control writes the rectangle through the pointer it is given, so the pointer must be
    // valid in its process; the result is then copied back.
    auto block = RemoteBlock::allocate(tabs_, sizeof(RECT));
    if (!block) return std::unexpected(block.error());
    const auto got = send(tabs_, TCM_GETITEMRECT, static_cast<WPARAM>(index_),
                          reinterpret_cast<LPARAM>(block->at(0)), "tab item rectangle");
    if (!got) return std::unexpected(got.error());
    if (*got == 0) return fail("tab item rectangle refused");
    RECT r{};
    if (auto read = block->read(block->at(0), &r, sizeof r); !read)
      return std::unexpected(read.error());
    // The control answers in its client coordinates, and the RECT is mapped as two points. With
    // the client area at (100, 200), (2, 2)-(60, 22) becomes (102, 202)-(160, 222).
    MapWindowPoints(tabs_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return ElementRect{static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                       static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
  }
  AutomationResult<std::int32_t> control_type() override {
    if (!IsWindow(tabs_)) return fail("window gone");
    return TAB_ITEM_CONTROL_TYPE_ID;
  }
  AutomationResult<std::string> name() override { return utf8(tab_item_text(tabs_, index_)); }
  AutomationResult<std::string> automation_id() override {
    if (!IsWindow(tabs_)) return fail("window gone");
    return std::string();
  }
  AutomationResult<std::optional<bool>> is_selected() override {
    if (!IsWindow(tabs_)) return fail("window gone");
    // This is the state at the time of the search, not a fresh read, so that the items of one
    // search agree with each other.
    return std::optional<bool>(selected_);
  }
  AutomationResult<std::optional<double>> vertical_scroll_percent() override {
    return std::optional<double>();
  }
  AutomationResult<std::optional<double>> zoom_level() override { return std::optional<double>(); }

 private:
  HWND tabs_;
  int index_;
  bool selected_;
};

// What a search found, turned into elements one at a time as the walk takes them.
struct Found {
  HWND window = nullptr;
  // The position of a tab item in the tab control `window`; none for the window itself.
  std::optional<int> item;
  // Has a meaning only together with item; a window element reports no selection.
  bool selected = false;
};

// Each call to element makes a new object that the caller owns and that does not depend on the
// array afterwards.
class FoundArray final : public ElementArray {
 public:
  explicit FoundArray(std::vector<Found> found) noexcept : found_(std::move(found)) {}
  AutomationResult<std::size_t> length() override { return found_.size(); }
  AutomationResult<ElementPtr> element(std::size_t index) override {
    if (index >= found_.size()) return fail("index past the end");
    const Found& f = found_[index];
    if (f.item) return std::make_unique<TabItemElement>(f.window, *f.item, f.selected);
    return std::make_unique<WindowElement>(f.window);
  }

 private:
  std::vector<Found> found_;
};

}  // namespace

AutomationResult<ElementPtr> Win32ControlsAutomation::element_from_handle(std::uint64_t window) {
  HWND w = to_hwnd(window);
  if (w == nullptr || !IsWindow(w)) return fail("no such window");
  return std::make_unique<WindowElement>(w);
}

AutomationResult<ElementPtr> Win32ControlsAutomation::focused_element() {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is filled in. Thread 0 stands for the foreground
  // thread, so the focus may be in another process.
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(0, &info)) return fail("foreground thread", last_error());
  if (info.hwndFocus == nullptr) return fail("no focus window");
  return std::make_unique<WindowElement>(info.hwndFocus);
}

// Searches all levels below the element, without the element itself, and skips windows that are
// not visible. One tab control that fails to answer fails the whole search.
AutomationResult<std::unique_ptr<ElementArray>> Win32ControlsAutomation::find_all(
    AutomationElement& element, std::int32_t control_type) {
  auto* root = dynamic_cast<WindowElement*>(&element);
  if (root == nullptr) {
    // A tab item has no descendants; an element of another adapter is no element here.
    if (dynamic_cast<TabItemElement*>(&element) == nullptr)
      return fail("element of another automation");
    return std::unique_ptr<ElementArray>(std::make_unique<FoundArray>(std::vector<Found>{}));
  }
  if (!IsWindow(root->window())) return fail("window gone");

  std::vector<HWND> descendants;
  // Handles are only collected here; messages go out after the enumeration has ended. The callback
  // cannot capture, so the list travels as its LPARAM.
  EnumChildWindows(
      root->window(),
      [](HWND w, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&descendants));

  std::vector<Found> found;
  for (HWND w : descendants) {
    if (!IsWindowVisible(w)) continue;
    const std::int32_t type = control_type_of(w);
    // Tab items do not appear among the child windows, so each visible tab control is expanded
    // into them. Three tabs with selection 1 give three entries, of which the second is selected;
    // a selection of -1 marks none.
    if (control_type == TAB_ITEM_CONTROL_TYPE_ID && type == TAB_CONTROL_TYPE_ID) {
      const auto count = send(w, TCM_GETITEMCOUNT, 0, 0, "tab count");
      if (!count) return std::unexpected(count.error());
      // One read for all items: a switch while the walk reads them one by one would otherwise
      // show two selected items, or none.
      const auto selected = send(w, TCM_GETCURSEL, 0, 0, "selected tab");
      if (!selected) return std::unexpected(selected.error());
      for (LRESULT i = 0; i < *count; ++i)
        found.push_back({w, static_cast<int>(i), i == *selected});
    } else if (type == control_type) {
      found.push_back({w, std::nullopt});
    }
  }
  return std::unique_ptr<ElementArray>(std::make_unique<FoundArray>(std::move(found)));
}

std::uint32_t Win32ControlsAutomation::drive_type(std::string_view root) {
  // Returns the system's DRIVE_ constant unchanged, including the values for an unknown drive or a
  // missing root.
  return GetDriveTypeW(to_wide(root).c_str());
}

}  // namespace pm::win::test
