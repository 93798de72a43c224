#pragma once
// The rulebook built into both programs: written as the user's first rulebook, compiled on every
// start as the one to fall back on, and listed by the checker when no rulebook is named.
#include <string_view>

namespace pm {

// Fixed byte for byte: its fingerprint and the first-run file are taken from this exact text.
extern const std::string_view STARTER_RULEBOOK;

}  // namespace pm
