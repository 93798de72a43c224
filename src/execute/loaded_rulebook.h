#pragma once
// The accepted rulebook as the desktop program's threads pass it around: the text as compiled
// and its compiled form, immutable once built and shared by reference, so the UI thread, the
// executor's jobs and the worker loads read it without locking.
#include <expected>
#include <memory>
#include <string>

#include "rules/rulebook.h"

namespace pm {

struct LoadedRulebook {
  // The file's text without its leading U+FEFF characters; what the router worker is sent.
  std::string text;
  Rulebook compiled;
};

using SharedRulebook = std::shared_ptr<const LoadedRulebook>;

// Drops every leading U+FEFF (and nothing else) and compiles the rest, so a file that differs
// from another only by byte-order marks has the same fingerprint. The compiler's message is
// returned unchanged.
[[nodiscard]] std::expected<SharedRulebook, std::string> load_rulebook(std::string text);

}  // namespace pm
