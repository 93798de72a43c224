// The small readers of outside input, one chosen by the first byte (its value modulo 4):
//   0  shortcut text from the rulebook: parse_key_combo against a slow reference, and the
//      formatted combo parses back to itself
//   1  a worker's observations: action_verified and blocked_reason against references written
//      from each action's condition, and no step refused before it can be verified after
//   2  dispatch times from the journal: percentiles are ordered, taken from the list and of the
//      nearest rank, counted without sorting
//   3  the command line: quoted_argument read back by the system's rules for splitting a
//      command line gives the argument, and arguments_from_wide gives valid UTF-8 that converts
//      back to the wide text whenever that was valid UTF-16
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/percentiles.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "base/wide.h"
#include "execute/run/chord.h"
#include "policy/action.h"
#include "policy/family.h"
#include "policy/observation.h"
#include "policy/verification.h"
#include "rules/shortcut.h"
#include "shell/command_line.h"
#include "shell/options/quoted_argument.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// Reads fixed-size values from the input, zeros once it runs out.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  [[nodiscard]] bool empty() const noexcept { return bytes_.empty(); }
  [[nodiscard]] std::uint8_t u8() noexcept {
    if (bytes_.empty()) return 0;
    const auto value = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return value;
  }
  [[nodiscard]] std::uint64_t u64(int bytes) noexcept {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{u8()} << (8 * i);
    return value;
  }

 private:
  std::string_view bytes_;
};

// --- shortcut text

std::string reference_trim(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // characters that are not White_Space
  for (std::size_t pos = 0; pos < text.size();) {
    const pm::Decoded d = pm::decode_utf8(text, pos);
    if (!(d.valid && pm::is_white_space(d.code_point))) kept.emplace_back(pos, pos + d.length);
    pos += d.length;
  }
  if (kept.empty()) return {};
  return std::string(text.substr(kept.front().first, kept.back().second - kept.front().first));
}

std::expected<pm::KeyCombo, std::string> reference_parse(std::string_view text) {
  std::vector<std::string> tokens(1);
  for (char c : text) {
    if (c == '+') {
      tokens.emplace_back();
    } else {
      tokens.back() += c;
    }
  }
  for (auto& token : tokens) {
    token = reference_trim(token);
    for (char& c : token) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  pm::KeyCombo combo;
  const std::string& key = tokens.back();
  if (key == "SPACE") {
    combo.key = ' ';
  } else if (key.size() == 1 &&
             ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
    combo.key = static_cast<std::uint32_t>(key[0]);
  } else {
    return std::unexpected("end the shortcut with Space, a letter or a digit");
  }
  tokens.pop_back();
  for (const auto& token : tokens) {
    std::uint32_t bit = token == "CTRL"    ? pm::KeyCombo::CTRL
                        : token == "ALT"   ? pm::KeyCombo::ALT
                        : token == "SHIFT" ? pm::KeyCombo::SHIFT
                                           : 0;
    if (bit == 0) return std::unexpected("use Ctrl, Alt or Shift for modifiers");
    if (combo.modifiers & bit) return std::unexpected("repeated shortcut modifier");
    combo.modifiers |= bit;
  }
  if (!(combo.modifiers & pm::KeyCombo::CTRL) ||
      (combo.key != ' ' && combo.modifiers == pm::KeyCombo::CTRL))
    return std::unexpected("use Ctrl+Space or Ctrl with Alt or Shift and a key");
  return combo;
}

void check_shortcut(std::string_view text) {
  const auto parsed = pm::parse_key_combo(text);
  require(parsed == reference_parse(text));
  if (!parsed) return;
  const std::string shown = pm::format_key_combo(*parsed);
  require(pm::parse_key_combo(shown) == parsed);
  require(pm::format_key_combo(*pm::parse_key_combo(shown)) == shown);
}

// --- observations

pm::Observation read_observation(Bytes& in) {
  pm::Observation o;
  const std::uint8_t flags = in.u8();
  o.unsafe_focus = flags & 1;
  o.editable = flags & 2;
  o.focus = static_cast<pm::FocusKind>(in.u8() % 4);
  // Small counts most of the time, so that positions and counts meet; any value otherwise.
  const auto count = [&](bool wide) {
    return static_cast<std::uint32_t>(wide ? in.u64(4) : in.u8() % 5);
  };
  if (flags & 4) o.tab = count(flags & 0x80);
  o.tabs = count(flags & 0x80);
  o.tab_set = in.u8() % 2;
  if (flags & 8) o.folder = in.u8() % 3;
  if (flags & 16) o.parent = in.u8() % 3;
  if (flags & 32)
    o.zoom = (flags & 0x80) ? static_cast<std::uint32_t>(in.u64(4)) : 98 + in.u8() % 5;
  if (flags & 64) {
    const std::uint8_t pick = in.u8() % 4;
    o.scroll = pick == 0   ? 0
               : pick == 1 ? 10000
               : pick == 2 ? static_cast<std::int32_t>(in.u64(4))
                           : static_cast<std::int32_t>(in.u8()) - 128;
  }
  return o;
}

bool reference_verified(pm::Action action, const pm::Observation& b, const pm::Observation& a) {
  using enum pm::Action;
  if (a.unsafe_focus) return false;
  // The tab strip, its size and the selection before must all be known and consistent.
  const auto tab_now = [&](auto expected_from) {
    if (!b.tab || b.tabs < 2 || *b.tab >= b.tabs) return false;
    if (a.tabs != b.tabs || a.tab_set != b.tab_set || !a.tab) return false;
    return std::uint64_t{*a.tab} == expected_from(std::uint64_t{*b.tab}, std::uint64_t{b.tabs});
  };
  switch (action) {
    case next_tab:
      return tab_now([](std::uint64_t c, std::uint64_t n) { return (c + 1) % n; });
    case previous_tab:
      return tab_now([](std::uint64_t c, std::uint64_t n) { return (c + n - 1) % n; });
    case last_tab:
      return tab_now([](std::uint64_t, std::uint64_t n) { return n - 1; });
    case address_bar:
    case edit_path:
      return a.focus == pm::FocusKind::Address;
    case find_on_page:
      return a.focus == pm::FocusKind::Find;
    case search_folder:
      return a.focus == pm::FocusKind::Search;
    case zoom_in:
      return b.zoom.has_value() && a.zoom.has_value() && a.zoom.value() > b.zoom.value();
    case zoom_out:
      return b.zoom.has_value() && a.zoom.has_value() && a.zoom.value() < b.zoom.value();
    case reset_zoom:
      return a.zoom == std::optional<std::uint32_t>(100);
    case page_top:
      return a.scroll == std::optional<std::int32_t>(0);
    case page_bottom:
      return a.scroll == std::optional<std::int32_t>(10000);
    case parent_folder:
      return b.parent.has_value() && a.folder == b.parent;
    case go_back:
    case go_forward:
      return b.folder.has_value() && a.folder.has_value() && a.folder != b.folder;
    default:
      return false;  // window actions are judged by the window's state
  }
}

std::optional<std::string_view> reference_blocked(pm::Action action, const pm::Observation& b) {
  using enum pm::Action;
  if (b.unsafe_focus) return pm::PROTECTED_FIELD;
  if (action == next_tab || action == previous_tab || action == last_tab) {
    if (!b.tab.has_value() || b.tabs <= 1) return pm::NO_TAB_SELECTION;
  }
  if ((action == page_top || action == page_bottom) && b.editable) return pm::FOCUS_THE_PAGE;
  if (pm::action_family(action) == pm::ActionFamily::Folder) {
    if (b.editable) return pm::FINISH_EDITING;
    if (!b.folder.has_value()) return pm::SELECT_A_FOLDER;
  }
  return std::nullopt;
}

void check_observations(Bytes in) {
  const std::uint8_t code = in.u8();
  const pm::Observation before = read_observation(in);
  const pm::Observation after = read_observation(in);
  // Codes past the approved actions come in from a worker as well, and are never verified.
  if (code >= pm::ACTION_COUNT) {
    require(!pm::action_verified(static_cast<pm::Action>(code), before, after));
    return;
  }
  const auto action = static_cast<pm::Action>(code);
  const bool verified = pm::action_verified(action, before, after);
  const auto blocked = pm::blocked_reason(action, before);
  require(verified == reference_verified(action, before, after));
  require(blocked == reference_blocked(action, before));
  // A step refused for want of a tab strip or a folder could not have been verified either.
  const bool needs_before =
      blocked && (*blocked == pm::NO_TAB_SELECTION ||
                  (*blocked == pm::SELECT_A_FOLDER &&
                   (action == pm::Action::go_back || action == pm::Action::go_forward)));
  if (needs_before) require(!verified);
}

// --- percentiles

constexpr std::uint64_t NONE_KEY = std::numeric_limits<std::uint64_t>::max();

std::uint64_t key(const pm::DispatchTime& t) { return t.value_or(NONE_KEY); }

// True when `value` is the nearest-rank `percent` percentile of `times`: fewer than the rank's
// count of entries lie below it and at least that many lie at or below it.
bool is_percentile(const std::vector<pm::DispatchTime>& times, unsigned percent,
                   const pm::DispatchTime& value) {
  const std::uint64_t rank = (std::uint64_t{times.size()} * percent + 99) / 100;
  std::uint64_t below = 0;
  std::uint64_t at_or_below = 0;
  for (const auto& t : times) {
    below += key(t) < key(value);
    at_or_below += key(t) <= key(value);
  }
  return below < rank && rank <= at_or_below;
}

void check_percentiles(Bytes in) {
  std::vector<pm::DispatchTime> times;
  // A few distinct values most of the time, so that ties and runs are common.
  while (!in.empty()) {
    const std::uint8_t tag = in.u8();
    if (tag % 5 == 0) {
      times.emplace_back(std::nullopt);
    } else if (tag % 5 == 1) {
      times.emplace_back(in.u64(8));
    } else {
      times.emplace_back(tag % 7);
    }
  }
  const std::vector<pm::DispatchTime> given = times;
  const pm::Percentiles p = pm::percentiles(times);
  if (given.empty()) {
    require(p == pm::Percentiles{});
    return;
  }
  // None sorts as the largest time, and ties (the largest time among them) keep journal order.
  std::vector<pm::DispatchTime> sorted = given;
  std::ranges::stable_sort(sorted, {}, key);
  require(times == sorted);
  require(key(p.p50) <= key(p.p95) && key(p.p95) <= key(p.p99));
  require(key(times.front()) <= key(p.p50) && key(p.p99) <= key(times.back()));
  require(is_percentile(given, 50, p.p50));
  require(is_percentile(given, 95, p.p95));
  require(is_percentile(given, 99, p.p99));
}

// --- the command line

// Splits a command line after its program name as the system does for every argument but the
// first: white space separates arguments outside quotation marks; 2n backslashes before a mark
// give n and the mark opens or closes quoting, 2n + 1 give n and a literal mark; other
// backslashes are literal.
std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, '\\');
        if (i < line.size() && (quoted || !blank(line[i]))) argument += line[i++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

bool valid_utf16(std::wstring_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto u = static_cast<std::uint32_t>(units[i]);
    if (u > 0xFFFF || (u >= 0xDC00 && u <= 0xDFFF)) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 == units.size()) return false;
      const auto next = static_cast<std::uint32_t>(units[++i]);
      if (next < 0xDC00 || next > 0xDFFF) return false;
    }
  }
  return true;
}

void check_command_line(std::string_view bytes) {
  // The text up to the first 0xFF are arguments separated by NUL; what follows are raw
  // little-endian UTF-16 units, which the system may hand over unpaired.
  const std::size_t cut = bytes.find('\xFF');
  const std::string_view text = bytes.substr(0, cut);
  std::vector<std::string> given;
  for (std::size_t begin = 0;;) {
    const std::size_t end = text.find('\0', begin);
    given.emplace_back(text.substr(begin, end - begin));
    if (end == std::string_view::npos) break;
    begin = end + 1;
  }
  std::string line = "C:\\Windows\\notepad.exe";
  for (const auto& argument : given) line += " " + pm::quoted_argument(argument);
  require(split_command_line(std::string_view(line).substr(line.find(' '))) == given);

  std::vector<std::wstring> wide;
  for (const auto& argument : given) wide.push_back(pm::to_wide(argument));
  if (cut != std::string_view::npos) {
    std::wstring units;
    for (std::size_t i = cut + 1; i + 1 < bytes.size(); i += 2) {
      const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
      units += unit == 0 ? L'\x1' : unit;
    }
    wide.push_back(units);
  }
  std::vector<const wchar_t*> pointers;
  for (const auto& w : wide) pointers.push_back(w.c_str());
  const std::vector<std::string> arguments = pm::arguments_from_wide(pointers);
  require(arguments.size() == wide.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    require(pm::is_valid_utf8(arguments[i]));
    if (i < given.size() && pm::is_valid_utf8(given[i])) require(arguments[i] == given[i]);
    // A text that was valid UTF-16 survives the conversion; a damaged one never turns into
    // a switch.
    if (valid_utf16(wide[i])) {
      require(pm::to_wide(arguments[i]) == wide[i]);
    } else {
      require(arguments[i] != pm::WORKER_SWITCH && arguments[i] != pm::TRAY_SWITCH);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      check_shortcut(rest);
      break;
    case 1:
      check_observations(Bytes(rest));
      break;
    case 2:
      check_percentiles(Bytes(rest));
      break;
    case 3:
      check_command_line(rest);
      break;
  }
  return 0;
}
