// The system libraries that the program loads when it first needs them. The process's own set
// names every library and entry point it calls (a misspelt one would quietly send each caller
// down its fallback), loads nothing from beside the program, and each caller goes its fallback
// way, with the same codes, when a library or entry point is missing: played through a loader
// that lacks them or stands in for one entry.
#include "windows/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "shell/scaled.h"
#include "windows/capture/d3d_device.h"
#include "windows/capture/dxgi_duplication.h"
#include "windows/support/wine.h"
#include "windows/system_libraries.h"
#include "windows/ui/status_paint.h"
#include "windows/ui/view_state.h"
#include "windows/ui/window_monitor.h"

namespace pm::win {
namespace {

// The system's loader, less the libraries and entry points a test takes away, plus the entry
// points it stands in for; it counts what it loaded and released.
class PlayedLoader final : public LibraryLoader {
 public:
  std::set<std::wstring> missing_files;
  std::set<std::string> missing_entries;
  std::map<std::string, FARPROC> stand_ins;
  mutable int loads = 0;
  mutable int releases = 0;

  HMODULE load(const wchar_t* file) const noexcept override {
    if (missing_files.contains(file)) return nullptr;
    HMODULE module = system32_loader().load(file);
    if (module != nullptr) ++loads;
    return module;
  }
  FARPROC find(HMODULE module, const char* entry) const noexcept override {
    if (missing_entries.contains(entry)) return nullptr;
    if (const auto it = stand_ins.find(entry); it != stand_ins.end()) return it->second;
    return system32_loader().find(module, entry);
  }
  void release(HMODULE module) const noexcept override {
    ++releases;
    system32_loader().release(module);
  }
};

template <class Fn>
FARPROC as_entry(Fn* fn) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(fn));
}

const HRESULT MODULE_MISSING = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
const HRESULT ENTRY_MISSING = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);

TEST(SystemLibraries, TheProcessesOwnHaveEveryEntryPointAndAreMadeOnce) {
  const DirectWriteLibrary& dwrite = directwrite_library();
  EXPECT_NE(dwrite.create_factory, nullptr);
  const Direct2DLibrary& d2d = direct2d_library();
  EXPECT_NE(d2d.create_factory, nullptr);
  const Direct3DLibraries& d3d = direct3d_libraries();
  EXPECT_NE(d3d.create_device, nullptr);
  EXPECT_NE(d3d.create_dxgi_factory, nullptr);
  // Wine's d3d11.dll does not export the conversion.
  EXPECT_EQ(d3d.device_from_dxgi == nullptr, pm::test::under_wine());
  EXPECT_NE(dpi_library().dpi_for_monitor, nullptr);
  EXPECT_NE(session_library().register_notification, nullptr);
  EXPECT_NE(session_library().unregister_notification, nullptr);
  EXPECT_EQ(&directwrite_library(), &dwrite);
  EXPECT_EQ(&direct2d_library(), &d2d);
  EXPECT_EQ(&direct3d_libraries(), &d3d);
  EXPECT_EQ(&dpi_library(), &dpi_library());
  EXPECT_EQ(&session_library(), &session_library());
}

TEST(SystemLibraries, TheSystemLoaderNeverTakesAProgramFromBesideThisOne) {
  // target_fixture.exe lies beside this test program, where a bare name would find it.
  const wchar_t* beside = L"target_fixture.exe";
  HMODULE found = LoadLibraryExW(beside, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(found, nullptr) << "the fixture is not beside the test program";
  FreeLibrary(found);
  const SystemLibrary library(system32_loader(), beside);
  EXPECT_FALSE(library.loaded());
  EXPECT_EQ(library.missing_code(), MODULE_MISSING);
}

TEST(SystemLibraries, AMissingLibraryOrEntryLeavesOnlyItsOwnEntriesNull) {
  struct Case {
    const wchar_t* file;
    const char* entry;
  };
  // Each library taken away whole, then each entry point alone.
  for (const Case c :
       {Case{L"d2d1.dll", nullptr}, Case{L"DWrite.dll", nullptr}, Case{L"d3d11.dll", nullptr},
        Case{L"dxgi.dll", nullptr}, Case{L"SHCORE.dll", nullptr}, Case{L"WTSAPI32.dll", nullptr},
        Case{nullptr, "D2D1CreateFactory"}, Case{nullptr, "DWriteCreateFactory"},
        Case{nullptr, "D3D11CreateDevice"}, Case{nullptr, "CreateDXGIFactory1"},
        Case{nullptr, "GetDpiForMonitor"}, Case{nullptr, "WTSRegisterSessionNotification"},
        Case{nullptr, "WTSUnRegisterSessionNotification"}}) {
    PlayedLoader loader;
    if (c.file != nullptr) loader.missing_files.insert(c.file);
    if (c.entry != nullptr) loader.missing_entries.insert(c.entry);
    const std::string name =
        c.file != nullptr ? std::string(c.file, c.file + wcslen(c.file)) : std::string(c.entry);
    SCOPED_TRACE(name);
    const auto gone = [&](const wchar_t* file, const char* entry) {
      return (c.file != nullptr && std::wstring(c.file) == file) ||
             (c.entry != nullptr && std::string(c.entry) == entry);
    };
    {
      const DirectWriteLibrary dwrite(loader);
      EXPECT_EQ(dwrite.create_factory == nullptr, gone(L"DWrite.dll", "DWriteCreateFactory"));
      const Direct2DLibrary d2d(loader);
      EXPECT_EQ(d2d.create_factory == nullptr, gone(L"d2d1.dll", "D2D1CreateFactory"));
      const Direct3DLibraries d3d(loader);
      EXPECT_EQ(d3d.create_device == nullptr, gone(L"d3d11.dll", "D3D11CreateDevice"));
      EXPECT_EQ(d3d.create_dxgi_factory == nullptr, gone(L"dxgi.dll", "CreateDXGIFactory1"));
      const DpiLibrary dpi(loader);
      EXPECT_EQ(dpi.dpi_for_monitor == nullptr, gone(L"SHCORE.dll", "GetDpiForMonitor"));
      const SessionLibrary session(loader);
      EXPECT_EQ(session.register_notification == nullptr,
                gone(L"WTSAPI32.dll", "WTSRegisterSessionNotification"));
      EXPECT_EQ(session.unregister_notification == nullptr,
                gone(L"WTSAPI32.dll", "WTSUnRegisterSessionNotification"));
      EXPECT_EQ(loader.loads, c.file != nullptr ? 5 : 6);
    }
    // Every library loaded is released with its owner, and nothing else is.
    EXPECT_EQ(loader.releases, loader.loads);
  }
}

HRESULT WINAPI dpi_144(HMONITOR, MONITOR_DPI_TYPE, UINT* x, UINT* y) {
  *x = 144;
  *y = 144;
  return S_OK;
}

HRESULT WINAPI dpi_fails(HMONITOR, MONITOR_DPI_TYPE, UINT* x, UINT* y) {
  *x = 192;
  *y = 192;
  return E_INVALIDARG;
}

TEST(SystemLibraries, TheMonitorsDpiComesFromShcoreAndIs96WithoutIt) {
  struct Case {
    const char* what;
    bool library_missing;
    bool entry_missing;
    FARPROC stand_in;
    std::uint32_t dpi;
  };
  for (const Case& c : {Case{"its answer", false, false, as_entry(dpi_144), 144},
                        Case{"its failure", false, false, as_entry(dpi_fails), BASE_DPI},
                        Case{"no SHCORE", true, false, nullptr, BASE_DPI},
                        Case{"no GetDpiForMonitor", false, true, nullptr, BASE_DPI}}) {
    SCOPED_TRACE(c.what);
    PlayedLoader loader;
    if (c.library_missing) loader.missing_files.insert(L"SHCORE.dll");
    if (c.entry_missing) loader.missing_entries.insert("GetDpiForMonitor");
    if (c.stand_in != nullptr) loader.stand_ins["GetDpiForMonitor"] = c.stand_in;
    const DpiLibrary library(loader);
    const WindowMonitor monitor = window_monitor(nullptr, library);
    EXPECT_EQ(monitor.dpi, c.dpi);
    // The work area is read all the same.
    EXPECT_GT(monitor.work.right, monitor.work.left);
  }
}

int factory_calls = 0;

HRESULT WINAPI text_factory_fails(DWRITE_FACTORY_TYPE, REFIID, IUnknown** out) {
  ++factory_calls;
  *out = nullptr;
  return E_OUTOFMEMORY;
}

TEST(SystemLibraries, TheStatusDirect2DRoadGivesWayWithoutDirectWrite) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  ViewState view;
  view.status_text = "Done    /    maximize";
  struct Case {
    const char* what;
    bool library_missing;
    bool entry_missing;
    int calls;  // of the stand-in factory
  };
  for (const Case& c :
       {Case{"no DWrite", true, false, 0}, Case{"no DWriteCreateFactory", false, true, 0},
        Case{"a failing factory", false, false, 1}}) {
    SCOPED_TRACE(c.what);
    PlayedLoader loader;
    if (c.library_missing) loader.missing_files.insert(L"DWrite.dll");
    if (c.entry_missing) loader.missing_entries.insert("DWriteCreateFactory");
    loader.stand_ins["DWriteCreateFactory"] = as_entry(text_factory_fails);
    factory_calls = 0;
    const DirectWriteLibrary text(loader);
    int drawing_asked = 0;
    const Direct2DLibrary drawing(loader);
    EXPECT_FALSE(paint_status_direct2d(dc, view, text, [&]() -> const Direct2DLibrary& {
      ++drawing_asked;
      return drawing;
    }));
    EXPECT_EQ(factory_calls, c.calls);
    // Direct2D, and the graphics stack it loads, is never asked for without the text.
    EXPECT_EQ(drawing_asked, 0);
  }
  DeleteDC(dc);
}

TEST(SystemLibraries, TheCaptureDevicesFailWithTheMissingLibrarysCode) {
  struct Case {
    const wchar_t* file;
    const char* entry;
    HRESULT device;     // create_d3d_device; S_OK for whatever the system's device gives
    HRESULT duplicate;  // open_display_duplication of the primary monitor
  };
  const auto primary = static_cast<MonitorHandle>(
      reinterpret_cast<std::uintptr_t>(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
  for (const Case c : {Case{L"d3d11.dll", nullptr, MODULE_MISSING, MODULE_MISSING},
                       Case{L"dxgi.dll", nullptr, S_OK, MODULE_MISSING},
                       Case{nullptr, "D3D11CreateDevice", ENTRY_MISSING, ENTRY_MISSING},
                       Case{nullptr, "CreateDXGIFactory1", S_OK, ENTRY_MISSING}}) {
    PlayedLoader loader;
    if (c.file != nullptr) loader.missing_files.insert(c.file);
    if (c.entry != nullptr) loader.missing_entries.insert(c.entry);
    SCOPED_TRACE(c.file != nullptr ? "a library" : c.entry);
    const Direct3DLibraries libraries(loader);
    auto device = create_d3d_device(libraries);
    if (c.device == S_OK) {
      if (!device) {
        EXPECT_NE(device.error(), MODULE_MISSING);
        EXPECT_NE(device.error(), ENTRY_MISSING);
      }
    } else {
      ASSERT_FALSE(device);
      EXPECT_EQ(device.error(), c.device);
    }
    auto duplication = open_display_duplication(primary, libraries);
    ASSERT_FALSE(duplication);
    EXPECT_EQ(duplication.error().code, static_cast<std::int32_t>(c.duplicate));
  }
  PlayedLoader loader;
  loader.missing_entries.insert("CreateDirect3D11DeviceFromDXGIDevice");
  const Direct3DLibraries libraries(loader);
  auto converted = winrt_device_from_dxgi(nullptr, libraries);
  ASSERT_FALSE(converted);
  EXPECT_EQ(converted.error(), ENTRY_MISSING);
}

}  // namespace
}  // namespace pm::win
