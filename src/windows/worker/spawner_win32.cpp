#include "windows/win32.h"

#include "windows/worker/spawner_win32.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

#include "base/file.h"
#include "windows/unique_handle.h"

namespace pm::win {

namespace {

std::string failure(std::string_view what, DWORD code) {
  return std::string(what) + ": " + system_message(static_cast<int>(code)) + " (os error " +
         std::to_string(code) + ")";
}

StreamError stream_failure(std::string_view what, DWORD code) {
  return StreamError{StreamErrorKind::Io, failure(what, code)};
}

class PipeInput final : public InputStream {
 public:
  explicit PipeInput(UniqueHandle h) noexcept : h_(std::move(h)) {}
  StreamResult<std::size_t> read_some(std::span<char> buffer) override {
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(buffer.size(), std::numeric_limits<DWORD>::max()));
    if (want == 0) return 0;
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(h_.get(), buffer.data(), want, &got, nullptr)) {
        const DWORD e = GetLastError();
        // Every writer has closed its end: the worker has ended.
        if (e == ERROR_BROKEN_PIPE) return 0;
        return std::unexpected(stream_failure("read from worker", e));
      }
      // A zero-byte write on the other side is not the end of the stream.
      if (got > 0) return static_cast<std::size_t>(got);
    }
  }

 private:
  UniqueHandle h_;
};

class PipeOutput final : public OutputStream {
 public:
  explicit PipeOutput(UniqueHandle h) noexcept : h_(std::move(h)) {}
  StreamResult<std::size_t> write_some(std::span<const char> bytes) override {
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max()));
    DWORD put = 0;
    if (!WriteFile(h_.get(), bytes.data(), want, &put, nullptr)) {
      return std::unexpected(stream_failure("write to worker", GetLastError()));
    }
    return static_cast<std::size_t>(put);
  }
  // The pipe is written directly; nothing is held back.
  StreamResult<void> flush() override { return {}; }

 private:
  UniqueHandle h_;
};

class Win32Child final : public ChildProcess {
 public:
  explicit Win32Child(UniqueHandle process) noexcept : process_(std::move(process)) {}
  void kill() noexcept override {
    // Fails with access denied once the process has ended, which is what was asked.
    TerminateProcess(process_.get(), 1);
  }
  std::optional<std::uint32_t> wait() noexcept override {
    if (WaitForSingleObject(process_.get(), INFINITE) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
    return static_cast<std::uint32_t>(code);
  }

 private:
  UniqueHandle process_;
};

// An attribute list that names the only handles a child may inherit.
class HandleList {
 public:
  explicit HandleList(std::span<HANDLE> handles) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<char[]>(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) {
      error_ = GetLastError();
      return;
    }
    initialized_ = true;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size_bytes(), nullptr, nullptr)) {
      error_ = GetLastError();
    }
  }
  HandleList(const HandleList&) = delete;
  HandleList& operator=(const HandleList&) = delete;
  ~HandleList() {
    if (initialized_) DeleteProcThreadAttributeList(get());
  }
  [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST get() const noexcept {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
  }
  // 0 when the list is ready.
  [[nodiscard]] DWORD error() const noexcept { return error_; }

 private:
  std::unique_ptr<char[]> storage_;
  bool initialized_ = false;
  DWORD error_ = 0;
};

// A pipe whose ends are not inheritable, except `child_end` afterwards: the end that stays with
// us can never leak into any child.
bool make_pipe(UniqueHandle& read_end, UniqueHandle& write_end, bool child_reads) {
  HANDLE r = nullptr;
  HANDLE w = nullptr;
  if (!CreatePipe(&r, &w, nullptr, 0)) return false;
  read_end.reset(r);
  write_end.reset(w);
  HANDLE child_end = child_reads ? r : w;
  return SetHandleInformation(child_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

}  // namespace

std::expected<std::wstring, std::string> own_executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::unexpected(failure("cannot find the program's path", GetLastError()));
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // Cut short: the buffer was too small.
    if (path.size() >= 32768) {
      return std::unexpected(failure("cannot find the program's path", ERROR_INSUFFICIENT_BUFFER));
    }
    path.resize(path.size() * 2);
  }
}

std::expected<SpawnedChild, std::string> Win32Spawner::spawn() {
  std::wstring program = program_;
  if (program.empty()) {
    auto own = own_executable_path();
    if (!own) return std::unexpected(std::move(own.error()));
    program = std::move(*own);
  }
  // A Windows path cannot hold a quotation mark, so quoting it whole is exact.
  std::wstring command = L"\"" + program + L"\"";
  if (!arguments_.empty()) command += L" " + arguments_;

  UniqueHandle input_read, input_write, output_read, output_write;
  if (!make_pipe(input_read, input_write, true)) {
    return std::unexpected(failure("cannot create the worker's input", GetLastError()));
  }
  if (!make_pipe(output_read, output_write, false)) {
    return std::unexpected(failure("cannot create the worker's output", GetLastError()));
  }
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle null_device(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!null_device.valid()) {
    return std::unexpected(failure("cannot open the null device", GetLastError()));
  }

  std::array<HANDLE, 3> inherited = {input_read.get(), output_write.get(), null_device.get()};
  HandleList handle_list(inherited);
  if (handle_list.error() != 0) {
    return std::unexpected(failure("cannot limit the worker's handles", handle_list.error()));
  }

  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input_read.get();
  startup.StartupInfo.hStdOutput = output_write.get();
  startup.StartupInfo.hStdError = null_device.get();
  startup.lpAttributeList = handle_list.get();

  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      &startup.StartupInfo, &info)) {
    return std::unexpected(failure("cannot start the worker", GetLastError()));
  }
  UniqueHandle process(info.hProcess);
  // Nothing is ever asked of the child's main thread; its handle closes here.
  const UniqueHandle thread(info.hThread);
  SpawnedChild child;
  child.process = std::make_unique<Win32Child>(std::move(process));
  child.input = std::make_unique<PipeOutput>(std::move(input_write));
  child.output = std::make_unique<PipeInput>(std::move(output_read));
  // The child's ends close here, so that its end alone decides when our reads end.
  return child;
}

}  // namespace pm::win
