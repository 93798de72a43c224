// Neither program symbolizes its own stack, and abseil's symbolizer would import dbghelp.dll,
// which is not a KnownDLL, into both. These stand in for its two entry points, so that the
// linker never takes its object from the archive: a fatal log's stack trace then shows bare
// addresses, which the split debug information resolves offline.
#include <absl/debugging/symbolize.h>

namespace absl {
ABSL_NAMESPACE_BEGIN

void InitializeSymbolizer(const char*) {}

bool Symbolize(const void*, char*, int) { return false; }

ABSL_NAMESPACE_END
}  // namespace absl
