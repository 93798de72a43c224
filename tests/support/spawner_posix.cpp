/*
 * Starts a worker as a real child process and hands back its process object and two byte streams.
 * spawn() makes one socket pair per direction, has posix_spawn put the child's ends on descriptors
 * 0 and 1, then closes its own copies of those ends and wraps the other two as streams.
 * Descriptors sit in move-only owners as soon as their pair exists, so an early return closes
 * whatever was opened. The process object kills and reaps its child on destruction unless wait()
 * has already run.
 */
#include "support/spawner_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace pm {

namespace {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    // Without this check a self-move would close the very descriptor it should keep.
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~UniqueFd() { reset(); }
  [[nodiscard]] int get() const noexcept { return fd_; }
  void reset() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// `code` is errno as the caller read it, before the string work here can overwrite it.
StreamError os_error(std::string_view what, int code) {
  return StreamError{StreamErrorKind::Io, std::string(what) + ": " + std::strerror(code)};
}

class SocketInput final : public InputStream {
 public:
  explicit SocketInput(UniqueFd fd) noexcept : fd_(std::move(fd)) {}
  // Blocks until bytes arrive. A result of 0 means the end of the stream, so callers should pass a
  // non-empty buffer to keep the two apart.
  StreamResult<std::size_t> read_some(std::span<char> buffer) override {
    for (;;) {
      const ssize_t n = ::recv(fd_.get(), buffer.data(), buffer.size(), 0);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      // The worker died with a request unread: as good as the end of its output.
      if (errno == ECONNRESET) return 0;
      return std::unexpected(os_error("read from worker", errno));
    }
  }

 private:
  UniqueFd fd_;
};

class SocketOutput final : public OutputStream {
 public:
  explicit SocketOutput(UniqueFd fd) noexcept : fd_(std::move(fd)) {}
  // May take fewer bytes than given; the caller has to send the rest.
  StreamResult<std::size_t> write_some(std::span<const char> bytes) override {
    for (;;) {
      // MSG_NOSIGNAL: a worker that has exited must give an error here, not SIGPIPE.
      const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EINTR) continue;
      return std::unexpected(os_error("write to worker", errno));
    }
  }
  StreamResult<void> flush() override { return {}; }

 private:
  UniqueFd fd_;
};

class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(pid_t pid) noexcept : pid_(pid) {}
  ~PosixChild() override {
    // Never leave a zombie behind, even when no one waited.
    if (!reaped_) {
      ::kill(pid_, SIGKILL);
      static_cast<void>(wait());
    }
  }
  void kill() noexcept override {
    // Once reaped, the pid may already belong to an unrelated process, so no signal goes out.
    if (!reaped_) ::kill(pid_, SIGKILL);
  }
  // Blocks until the child ends, with no time limit. The result is kept for later calls; it is
  // empty if waitpid failed.
  std::optional<std::uint32_t> wait() noexcept override {
    if (reaped_) return status_;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    // Set even after a failed waitpid, so that neither a later call nor the destructor uses the
    // pid again.
    reaped_ = true;
    if (r == pid_) {
      // An exit with code 3 gives 3, SIGKILL gives 1, and SIGSEGV (11) gives 128 + 11 = 139.
      if (WIFEXITED(status)) {
        status_ = static_cast<std::uint32_t>(WEXITSTATUS(status));
      } else if (WIFSIGNALED(status)) {
        // Ended by our kill: exit code 1, as on Windows.
        status_ = WTERMSIG(status) == SIGKILL ? 1u : 128u + static_cast<unsigned>(WTERMSIG(status));
      }
    }
    return status_;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
  std::optional<std::uint32_t> status_;
};

struct FileActions {
  posix_spawn_file_actions_t actions;
  // False when the init failed; `actions` must then be neither used nor destroyed.
  bool ok;
  FileActions() noexcept : ok(posix_spawn_file_actions_init(&actions) == 0) {}
  ~FileActions() {
    if (ok) posix_spawn_file_actions_destroy(&actions);
  }
};

}  // namespace

std::expected<SpawnedChild, std::string> PosixSpawner::spawn() {
  // Close-on-exec from the start, so that no other child started meanwhile inherits them; the
  // child gets its own ends through dup2, which clears the flag on the copies.
  int input_pair[2];
  int output_pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) {
    return std::unexpected(std::string("cannot create the worker's input: ") +
                           std::strerror(errno));
  }
  UniqueFd input_parent(input_pair[0]), input_child(input_pair[1]);
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, output_pair) != 0) {
    return std::unexpected(std::string("cannot create the worker's output: ") +
                           std::strerror(errno));
  }
  UniqueFd output_parent(output_pair[0]), output_child(output_pair[1]);
  // One direction each, so that either side's close reads as the end of the stream.
  ::shutdown(input_parent.get(), SHUT_RD);
  ::shutdown(input_child.get(), SHUT_WR);
  ::shutdown(output_parent.get(), SHUT_WR);
  ::shutdown(output_child.get(), SHUT_RD);

  FileActions files;
  // Testing `ok` first keeps the add calls off an uninitialised object.
  if (!files.ok || posix_spawn_file_actions_adddup2(&files.actions, input_child.get(), 0) != 0 ||
      posix_spawn_file_actions_adddup2(&files.actions, output_child.get(), 1) != 0 ||
      posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0) != 0) {
    return std::unexpected(std::string("cannot prepare the worker's standard handles"));
  }

  std::vector<std::string> args;
  args.push_back(program_);
  args.insert(args.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> argv;
  // Pointers are taken only once `args` is complete, since a growing vector would move its strings
  // and leave them dangling.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = extra_environment_;
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) envp.push_back(*e);
  for (auto& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error number, so the message is built from rc and not from errno.
  const int rc =
      posix_spawn(&pid, program_.c_str(), &files.actions, nullptr, argv.data(), envp.data());
  if (rc != 0) {
    return std::unexpected(std::string("cannot start the worker: ") + std::strerror(rc));
  }
  // The parent must not keep these copies: with output_child still open here, reads would not see
  // the end of the stream after the worker exits.
  input_child.reset();
  output_child.reset();
  SpawnedChild child;
  child.process = std::make_unique<PosixChild>(pid);
  // Named from the worker's side: its input is the stream this process writes to.
  child.input = std::make_unique<SocketOutput>(std::move(input_parent));
  child.output = std::make_unique<SocketInput>(std::move(output_parent));
  return child;
}

}  // namespace pm
