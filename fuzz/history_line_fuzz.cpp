// The journal reader on arbitrary bytes: lines, UTF-8, JSON, every field rule. Whatever reads
// as a record must survive the writer and the reader again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "audit/history.h"
#include "audit/record_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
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
    std::string twice;
    pm::write_record_json(*again, twice);
    if (twice != line) std::abort();
  }
  return 0;
}
