#include "audit/record.h"

#include <charconv>

namespace pm {
namespace {

template <typename T, std::size_t N>
std::expected<T, std::string> from_name(std::string_view name,
                                        const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<T>(i);
  std::string message = "unknown variant `";
  message.append(name);
  message += "`, expected one of ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) message += ", ";
    message += '`';
    message.append(names[i]);
    message += '`';
  }
  return std::unexpected(std::move(message));
}

void append_u64(std::string& out, std::uint64_t value) {
  char digits[20];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void append_quoted(std::string& out, std::string_view name) {
  out += '"';
  out.append(name);
  out += '"';
}

// Only the escapes that JSON requires; everything else, non-ASCII included, is copied as is.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 0xF];
    }
  }
  out.append(text.substr(plain));
  out += '"';
}

}  // namespace

std::expected<Outcome, std::string> outcome_from_name(std::string_view name) {
  return from_name<Outcome>(name, OUTCOME_NAMES);
}

std::expected<TriggerKind, std::string> trigger_kind_from_name(std::string_view name) {
  return from_name<TriggerKind>(name, TRIGGER_KIND_NAMES);
}

void write_record_json(const Record& record, std::string& out) {
  out += "{\"unix_seconds\":";
  append_u64(out, record.unix_seconds);
  out += ",\"run\":";
  append_u64(out, record.run);
  out += ",\"book\":";
  append_u64(out, record.book);
  out += ",\"rule\":";
  append_json_string(out, record.rule);
  out += ",\"step\":";
  append_u64(out, record.step);
  out += ",\"action\":";
  append_quoted(out, action_name_view(record.action));
  out += ",\"trigger\":";
  append_quoted(out, trigger_kind_name(record.trigger));
  out += ",\"outcome\":";
  append_quoted(out, outcome_name(record.outcome));
  out += ",\"dispatch_us\":";
  if (record.dispatch_us) {
    append_u64(out, *record.dispatch_us);
  } else {
    out += "null";
  }
  out += ",\"elapsed_us\":";
  append_u64(out, record.elapsed_us);
  out += '}';
}

}  // namespace pm
