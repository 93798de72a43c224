// The spawner contract natively: the POSIX spawner and the worker client over it, against real
// echo children.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>

#include "support/spawner_posix.h"
#include "worker/spawner_contract.h"

namespace pm::test {
namespace {

class PosixStrayPipe final : public StrayPipe {
 public:
  PosixStrayPipe() {
    // Without close-on-exec: any child that is not kept from it inherits both ends.
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PosixStrayPipe() override {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  void close_write_end() override {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  bool write_end_gone() override {
    pollfd p{fds_[0], POLLIN, 0};
    return fds_[0] >= 0 && ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
  }

 private:
  int fds_[2];
};

struct PosixFactory {
  static std::unique_ptr<Spawner> echo() {
    return std::make_unique<PosixSpawner>(PELLMORAN_ECHO_CHILD, std::vector<std::string>{});
  }
  static std::unique_ptr<Spawner> missing() {
    return std::make_unique<PosixSpawner>("/nonexistent/worker", std::vector<std::string>{});
  }
  static std::unique_ptr<StrayPipe> stray_pipe() { return std::make_unique<PosixStrayPipe>(); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Posix, SpawnerContract, PosixFactory);

}  // namespace pm::test
