#pragma once
// The system DLLs that only some processes need, loaded when first needed rather than imported:
// an import maps its DLL into every process, workers included, and a DLL that is not a KnownDLL
// would be looked for beside the program first. The loader is a seam, so that a system without
// a library or one of its entry points can be played in tests.
#include "windows/win32.h"

#include <utility>

namespace pm::win {

class LibraryLoader {
 public:
  virtual ~LibraryLoader() = default;
  // Null when the library cannot be loaded.
  [[nodiscard]] virtual HMODULE load(const wchar_t* file) const noexcept = 0;
  // Null when the library lacks the entry point.
  [[nodiscard]] virtual FARPROC find(HMODULE module, const char* entry) const noexcept = 0;
  virtual void release(HMODULE module) const noexcept = 0;
};

// Loads from the system folder only, never from the program's folder or the current one.
[[nodiscard]] const LibraryLoader& system32_loader() noexcept;

// One loaded library, released when dropped.
class SystemLibrary {
 public:
  SystemLibrary(const LibraryLoader& loader, const wchar_t* file) noexcept
      : loader_(&loader), module_(loader.load(file)) {}
  SystemLibrary(SystemLibrary&& other) noexcept
      : loader_(other.loader_), module_(std::exchange(other.module_, nullptr)) {}
  SystemLibrary& operator=(SystemLibrary&&) = delete;
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;
  ~SystemLibrary() {
    if (module_ != nullptr) loader_->release(module_);
  }

  [[nodiscard]] bool loaded() const noexcept { return module_ != nullptr; }

  // What a call through a null entry of this library fails with: the library or the entry point
  // is missing.
  [[nodiscard]] HRESULT missing_code() const noexcept {
    return HRESULT_FROM_WIN32(loaded() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
  }

  // Null when the library is missing or lacks the entry point; `Fn` is the entry's own type.
  template <class Fn>
  [[nodiscard]] Fn* entry(const char* name) const noexcept {
    if (module_ == nullptr) return nullptr;
    // Through the generic function type, which converts to any other without a warning.
    return reinterpret_cast<Fn*>(reinterpret_cast<void (*)()>(loader_->find(module_, name)));
  }

 private:
  const LibraryLoader* loader_;
  HMODULE module_;
};

}  // namespace pm::win
