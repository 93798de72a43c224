#pragma once
// How a step of a run ends when it does not go through: the journal's outcome for it and the
// fixed text the user sees.
#include <string_view>

#include "audit/record.h"
#include "execute/run/worker_texts.h"

namespace pm {

struct StepFailure {
  Outcome outcome = Outcome::blocked;
  std::string_view text;
  friend bool operator==(const StepFailure&, const StepFailure&) = default;
};

}  // namespace pm
