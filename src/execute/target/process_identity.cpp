#include "execute/target/process_identity.h"

#include "base/unicode.h"

namespace pm {

std::optional<ProcessIdentity> process_identity(const Desktop& desktop, std::uint32_t pid) {
  std::optional<ProcessFacts> facts = desktop.process_facts(pid);
  if (!facts || facts->token_is_elevated != 0) return std::nullopt;
  return ProcessIdentity{to_lower_full(text_of_buffer(facts->image_path)), facts->created};
}

}  // namespace pm
