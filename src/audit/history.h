#pragma once
// The history journal: `history.jsonl` in a folder the caller names, one record per line.
// Every operation opens the file, works and closes it again; every open shares reading, writing
// and deletion, so the checker can read while the desktop program appends.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audit/record.h"
#include "base/file.h"

namespace pm {

inline constexpr std::string_view HISTORY_FILE_NAME = "history.jsonl";
inline constexpr std::string_view HISTORY_REWRITE_NAME = "history.new";

// `folder` joined with "history.jsonl".
[[nodiscard]] std::string history_path(std::string_view folder);

// Adds one line at the end of the journal, created when missing, in one write so that readers
// normally see whole lines. With a retention of 0 days nothing is opened or written.
[[nodiscard]] IoResult<void> append_history(std::string_view folder, const Record& record,
                                            std::uint16_t retention_days);

// Drops the records older than the retention, rewriting the journal through "history.new" only
// when something falls out; 0 days deletes the journal. A missing journal is success. A journal
// that could not be read to its end (a line that is not UTF-8, a read error) is left as it is,
// because a rewrite could carry over only the lines before that point.
[[nodiscard]] IoResult<void> prune_history(std::string_view folder, std::uint16_t retention_days);
// The same with the current time given, in whole seconds since 1970.
[[nodiscard]] IoResult<void> prune_history(std::string_view folder, std::uint16_t retention_days,
                                           std::uint64_t now_unix_seconds);

// Streams lines from a source of bytes through a fixed buffer.
class HistoryLineReader {
 public:
  // Fills the buffer with up to its size in bytes; 0 at the end.
  using Source = std::function<IoResult<std::size_t>(std::span<char>)>;

  explicit HistoryLineReader(Source source) : source_(std::move(source)) {}

  // The next line, with its line feed when it has one, valid until the next call; none when no
  // byte is left or the source failed.
  [[nodiscard]] std::optional<std::string_view> next_line();

  // Whether the reading ended because the whole input was consumed, rather than at a failed
  // read or at a line that was not UTF-8.
  [[nodiscard]] bool reached_end() const noexcept { return at_end_ && !stopped_; }
  // Called by the record reader when it meets a line that ends the reading.
  void stop() noexcept { stopped_ = true; }
  [[nodiscard]] bool stopped() const noexcept { return stopped_; }

 private:
  Source source_;
  std::array<char, 8192> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::string carry_;  // a line that spans more than one buffer
  bool at_end_ = false;
  bool stopped_ = false;
};

// The next record that reads, skipping lines that do not; none at the end of the journal, at a
// read failure and at a line that is not UTF-8 (the journal ends there for this reader).
[[nodiscard]] std::optional<Record> read_history_record(HistoryLineReader& reader);

struct LoadedHistory {
  std::vector<Record> records;  // in file order
  bool complete = true;         // the reader reached the end of the file
};

// Every readable record of the journal; a folder without one gives the empty list. Once the
// file is open this always succeeds.
[[nodiscard]] IoResult<std::vector<Record>> load_history(std::string_view folder);
// The same, also telling whether the whole file was read.
[[nodiscard]] IoResult<LoadedHistory> load_history_checked(std::string_view folder);

}  // namespace pm
