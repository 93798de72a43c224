#include "audit/history.h"

#include <algorithm>
#include <cstring>

#include "audit/record_json.h"
#include "audit/unix_time.h"
#include "base/utf8.h"

namespace pm {
namespace {

constexpr std::uint64_t SECONDS_PER_DAY = 86400;
// The rewrite hands the system this much at a time rather than one write per record.
constexpr std::size_t REWRITE_CHUNK = 64 * 1024;
// A journal line is rarely shorter than this; reserving one record per this many bytes of file
// saves the list's regrowth without ever holding more than the file's size in spare records.
constexpr std::uint64_t BYTES_PER_RECORD_HINT = 160;

// Writes the kept records to `file`; the caller decides what a failure leaves behind.
IoResult<void> write_kept(File& file, const std::vector<Record>& records, std::uint64_t cutoff) {
  std::string chunk;
  chunk.reserve(REWRITE_CHUNK + 256);
  for (const Record& record : records) {
    if (record.unix_seconds < cutoff) continue;
    write_record_json(record, chunk);
    chunk += '\n';
    if (chunk.size() >= REWRITE_CHUNK) {
      if (auto put = file.write_all(chunk); !put) return put;
      chunk.clear();
    }
  }
  if (chunk.empty()) return {};
  return file.write_all(chunk);
}

}  // namespace

std::string history_path(std::string_view folder) { return join_path(folder, HISTORY_FILE_NAME); }

IoResult<void> append_history(std::string_view folder, const Record& record,
                              std::uint16_t retention_days) {
  if (retention_days == 0) return {};
  auto file = File::open_append(history_path(folder));
  if (!file) return std::unexpected(file.error());
  std::string line;
  line.reserve(128);
  // A failed append may have left part of a line without its line feed; ending that line first
  // keeps this record readable.
  auto last = file->last_byte();
  if (!last) return std::unexpected(last.error());
  if (last->has_value() && **last != '\n') line += '\n';
  write_record_json(record, line);
  line += '\n';
  auto written = file->write_all(line);
  file->close();
  return written;
}

IoResult<void> prune_history(std::string_view folder, std::uint16_t retention_days) {
  return prune_history(folder, retention_days, now_unix_seconds());
}

IoResult<void> prune_history(std::string_view folder, std::uint16_t retention_days,
                             std::uint64_t now_unix_seconds) {
  const std::string path = history_path(folder);
  if (!file_stat(path)) return {};
  if (retention_days == 0) return remove_file(path);

  auto loaded = load_history_checked(folder);
  if (!loaded) return std::unexpected(loaded.error());
  // The lines after the point where reading stopped were never seen; rewriting would lose them.
  if (!loaded->complete) return {};

  const std::uint64_t window = retention_days * SECONDS_PER_DAY;
  const std::uint64_t cutoff = now_unix_seconds >= window ? now_unix_seconds - window : 0;
  const auto& records = loaded->records;
  if (std::none_of(records.begin(), records.end(),
                   [&](const Record& r) { return r.unix_seconds < cutoff; })) {
    return {};
  }

  // The journal itself is untouched until the final rename; a failure leaves only history.new.
  const std::string rewrite = join_path(folder, HISTORY_REWRITE_NAME);
  auto file = File::create_fresh(rewrite);
  if (!file) return std::unexpected(file.error());
  if (auto written = write_kept(*file, records, cutoff); !written) return written;
  if (auto flushed = file->flush(); !flushed) return flushed;
  file->close();
  return rename_replace(rewrite, path);
}

std::optional<std::string_view> HistoryLineReader::next_line() {
  if (stopped_) return std::nullopt;
  carry_.clear();
  for (;;) {
    if (begin_ < end_) {
      const char* start = buffer_.data() + begin_;
      const auto* feed = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      if (feed != nullptr) {
        const auto length = static_cast<std::size_t>(feed - start) + 1;
        begin_ += length;
        if (carry_.empty()) return std::string_view(start, length);
        carry_.append(start, length);
        return std::string_view(carry_);
      }
      carry_.append(start, end_ - begin_);
      begin_ = end_ = 0;
    }
    if (at_end_) break;
    auto got = source_(std::span<char>(buffer_));
    if (!got) {
      // A line cut short by a failed read is not a line.
      stopped_ = true;
      return std::nullopt;
    }
    if (*got == 0) {
      at_end_ = true;
      break;
    }
    begin_ = 0;
    end_ = std::min(*got, buffer_.size());
  }
  if (carry_.empty()) return std::nullopt;
  return std::string_view(carry_);
}

std::optional<Record> read_history_record(HistoryLineReader& reader) {
  // One record filled in place and returned as itself: a journal has hundreds of thousands.
  std::optional<Record> record(std::in_place);
  for (;;) {
    auto line = reader.next_line();
    if (!line) {
      record.reset();
      return record;
    }
    std::string_view text = *line;
    if (text.ends_with('\n')) {
      text.remove_suffix(1);
      if (text.ends_with('\r')) text.remove_suffix(1);
    }
    // A written line is ASCII throughout, so it needs no look for UTF-8 of its own.
    if (read_written_record_json(text, *record)) return record;
    if (!is_ascii(*line) && !is_valid_utf8(*line)) {
      reader.stop();
      record.reset();
      return record;
    }
    if (auto general = read_record_json_general(text)) {
      *record = std::move(*general);
      return record;
    }
  }
}

IoResult<LoadedHistory> load_history_checked(std::string_view folder) {
  const std::string path = history_path(folder);
  auto file = File::open_read(path);
  if (!file) {
    if (file.error().is_not_found()) return LoadedHistory{};
    return std::unexpected(file.error());
  }
  LoadedHistory loaded;
  if (const auto stat = file_stat(path)) {
    loaded.records.reserve(static_cast<std::size_t>(stat->size / BYTES_PER_RECORD_HINT));
  }
  HistoryLineReader reader([&file](std::span<char> buffer) { return file->read(buffer); });
  while (auto record = read_history_record(reader)) loaded.records.push_back(std::move(*record));
  loaded.complete = reader.reached_end();
  return loaded;
}

IoResult<std::vector<Record>> load_history(std::string_view folder) {
  auto loaded = load_history_checked(folder);
  if (!loaded) return std::unexpected(loaded.error());
  return std::move(loaded->records);
}

}  // namespace pm
