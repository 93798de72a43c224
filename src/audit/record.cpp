#include "audit/record.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "audit/record_keys.h"
#include "json/variant.h"
#include "json/writer.h"

namespace pm {
std::expected<Outcome, std::string> outcome_from_name(std::string_view name) {
  return json_variant_from_name<Outcome>(name, OUTCOME_NAMES);
}

std::expected<TriggerKind, std::string> trigger_kind_from_name(std::string_view name) {
  return json_variant_from_name<TriggerKind>(name, TRIGGER_KIND_NAMES);
}

namespace {

template <std::size_t N>
char* put(char* out, const char (&text)[N]) noexcept {
  std::memcpy(out, text, N - 1);
  return out + N - 1;
}

// The key's lead, copied as a whole of a size known at compile time.
template <RecordKey KEY>
char* put_lead(char* out) noexcept {
  constexpr const auto& BYTES = JSON_LEAD_BYTES<RECORD_LEADS, KEY>;
  std::memcpy(out, BYTES.data(), BYTES.size());
  return out + BYTES.size();
}

// No name needs escaping.
char* put_name(char* out, std::string_view name) noexcept {
  *out++ = '"';
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  *out++ = '"';
  return out;
}

template <std::size_t N>
constexpr std::size_t longest(const std::array<std::string_view, N>& names) {
  std::size_t most = 0;
  for (const std::string_view name : names) most = std::max(most, name.size());
  return most;
}

// Everything of a line but its rule: the keys and punctuation with the closing brace, six
// numbers, three quoted names.
constexpr std::size_t LINE_BOUND_WITHOUT_RULE =
    RECORD_LEADS.text_size() + 1 + 6 * JSON_U64_BOUND + longest(ACTION_NAMES) +
    longest(TRIGGER_KIND_NAMES) + longest(OUTCOME_NAMES) + 3 * 2;

}  // namespace

// The line is written in place into room for its longest form: a journal print writes hundreds
// of thousands of them.
void write_record_json(const Record& record, std::string& out) {
  const std::size_t start = out.size();
  const std::size_t bound = LINE_BOUND_WITHOUT_RULE + json_string_bound(record.rule.size());
  out.resize_and_overwrite(start + bound, [&](char* data, std::size_t) noexcept {
    char* p = data + start;
    using enum RecordKey;
    p = put_lead<unix_seconds>(p);
    p = write_json_u64(p, record.unix_seconds);
    p = put_lead<run>(p);
    p = write_json_u64(p, record.run);
    p = put_lead<book>(p);
    p = write_json_u64(p, record.book);
    p = put_lead<rule>(p);
    p = write_json_string(p, record.rule);
    p = put_lead<step>(p);
    p = write_json_u64(p, record.step);
    p = put_lead<action>(p);
    p = put_name(p, action_name_view(record.action));
    p = put_lead<trigger>(p);
    p = put_name(p, trigger_kind_name(record.trigger));
    p = put_lead<outcome>(p);
    p = put_name(p, outcome_name(record.outcome));
    p = put_lead<dispatch_us>(p);
    p = record.dispatch_us ? write_json_u64(p, *record.dispatch_us) : put(p, "null");
    p = put_lead<elapsed_us>(p);
    p = write_json_u64(p, record.elapsed_us);
    p = put(p, "}");
    return static_cast<std::size_t>(p - data);
  });
}

}  // namespace pm
