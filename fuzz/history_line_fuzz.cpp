// The journal reader on arbitrary bytes: lines, UTF-8, JSON, every field rule. Whatever reads
// as a record must survive the writer and the reader again unchanged, and the reader of written
// lines must agree with the general reader on every line: the same record, or no record from
// the first (the general reader then decides alone).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "audit/history.h"
#include "audit/record_json.h"

namespace {

void check_same_reading(std::string_view text) {
  const auto general = pm::read_record_json_general(text);
  if (const auto written = pm::read_written_record_json(text)) {
    if (!general || !(*written == *general)) std::abort();
  }
  const auto combined = pm::read_record_json(text);
  if (combined.has_value() != general.has_value()) std::abort();
  if (combined && !(*combined == *general)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Each line as the journal reader hands it on: without its line feed and a carriage return
  // before that. The whole input is one more text, so that a line feed inside is tried too.
  check_same_reading(input);
  for (std::size_t start = 0; start < input.size();) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    check_same_reading(line);
    start = end + 1;
  }

  // Small reads put line ends at every position relative to the buffer.
  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 64;
  std::size_t offset = 0;
  pm::HistoryLineReader reader([&](std::span<char> buffer) -> pm::IoResult<std::size_t> {
    const std::size_t n = std::min({chunk, buffer.size(), input.size() - offset});
    std::memcpy(buffer.data(), input.data() + offset, n);
    offset += n;
    return n;
  });
  while (auto record = pm::read_history_record(reader)) {
    std::string line;
    pm::write_record_json(*record, line);
    auto again = pm::read_record_json(line);
    if (!again || !(*again == *record)) std::abort();
    auto general = pm::read_record_json_general(line);
    if (!general || !(*general == *record)) std::abort();
    std::string twice;
    pm::write_record_json(*again, twice);
    if (twice != line) std::abort();
  }
  return 0;
}
