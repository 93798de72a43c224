#include "windows/system_library.h"

namespace pm::win {
namespace {

class System32Loader final : public LibraryLoader {
 public:
  HMODULE load(const wchar_t* file) const noexcept override {
    return LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  FARPROC find(HMODULE module, const char* entry) const noexcept override {
    return GetProcAddress(module, entry);
  }
  void release(HMODULE module) const noexcept override { FreeLibrary(module); }
};

constinit const System32Loader INSTANCE;

}  // namespace

const LibraryLoader& system32_loader() noexcept { return INSTANCE; }

}  // namespace pm::win
