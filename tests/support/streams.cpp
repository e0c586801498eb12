// SPDX-License-Identifier: MIT
#include "streams.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace test {

namespace {

// Holds one open descriptor for the stream's whole life. It leaves written() at nullopt, as
// nothing written to a device can be read back.
class FdStream : public Stream {
 public:
  explicit FdStream(int fd) : fd_(fd) {}
  int child_fd() const override { return fd_.get(); }

 protected:
  Fd fd_;
};

// Aborts rather than returning -1, because child_fd() uses -1 for a closed descriptor and a failed
// open would pass for one.
int open_or_die(const char* path, int flags) {
  int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

class Closed : public Stream {
 public:
  int child_fd() const override { return -1; }
};

// started() has to run before written(): while the parent holds its copy of the write end, the
// pipe never reaches end of file.
class PipeToParent : public Stream {
 public:
  explicit PipeToParent(int flags = 0) : pipe_(make_pipe(flags)) {}
  int child_fd() const override { return pipe_.write.get(); }
  void started() override { pipe_.write.reset(); }
  std::optional<std::string> written() override { return read_all(pipe_.read.get()); }

 protected:
  Pipe pipe_;
};

class PipeReaderGone : public Stream {
 public:
  // The read end goes before a child can exist, so no reader is left: a write raises SIGPIPE, or
  // fails with EPIPE where that signal is ignored.
  PipeReaderGone() : pipe_(make_pipe()) { pipe_.read.reset(); }
  int child_fd() const override { return pipe_.write.get(); }

 private:
  Pipe pipe_;
};

class SocketPeerClosed : public Stream {
 public:
  SocketPeerClosed() {
    int s[2];
    // A stream socket whose peer has closed refuses writes with EPIPE, as a pipe without a reader
    // does.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) std::abort();
    ::close(s[1]);
    fd_.reset(s[0]);
  }
  int child_fd() const override { return fd_.get(); }

 private:
  Fd fd_;
};

// A file the child gets on a read-only descriptor: writes fail with EBADF.
class ReadOnlyFile : public Stream {
 public:
  ReadOnlyFile() : fd_(open_or_die(file_.path.c_str(), O_RDONLY)) {}
  int child_fd() const override { return fd_.get(); }
  std::optional<std::string> written() override { return file_.contents(); }

 private:
  // Must stay declared before fd_: members are initialised in declaration order, and the
  // constructor opens file_.path.
  TempFile file_;
  Fd fd_;
};

// A non-blocking pipe filled to the brim: every write fails with EAGAIN.
class FullNonblockingPipe : public PipeToParent {
 public:
  FullNonblockingPipe() : PipeToParent(O_NONBLOCK) {
    const char block[512] = {};
    for (;;) {
      // A pipe takes a write this small whole or not at all, so EAGAIN here can still leave room
      // for fewer than 512 bytes; the single-byte write below finds it. The loop ends only once
      // one byte is refused too.
      ssize_t n = ::write(pipe_.write.get(), block, sizeof block);
      if (n > 0) {
        filled_ += static_cast<size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        ssize_t one = ::write(pipe_.write.get(), block, 1);  // the last partial page
        if (one == 1) {
          ++filled_;
          continue;
        }
        break;
      } else {
        std::abort();
      }
    }
  }
  std::optional<std::string> written() override {
    // Back to blocking, so that reading an empty pipe waits for end of file instead of failing
    // with EAGAIN.
    int flags = ::fcntl(pipe_.read.get(), F_GETFL);
    ::fcntl(pipe_.read.get(), F_SETFL, flags & ~O_NONBLOCK);
    std::string all = *PipeToParent::written();
    // Drops the filler: with 65536 bytes filled and 65541 read, the child's 5 remain; with 65536
    // read, the result is empty.
    return all.size() >= filled_ ? all.substr(filled_) : "(filler lost)";
  }

 private:
  size_t filled_ = 0;
};

// Opened without O_APPEND or O_TRUNC, so the child's writes start at offset 0. The contents are
// read back through the file, so started() has nothing to drop.
class RegularFile : public Stream {
 public:
  RegularFile() : fd_(open_or_die(file_.path.c_str(), O_WRONLY)) {}
  int child_fd() const override { return fd_.get(); }
  std::optional<std::string> written() override { return file_.contents(); }

 private:
  TempFile file_;
  Fd fd_;
};

// A pseudo-terminal with the line discipline in raw mode, so the bytes read
// from the master are exactly those written to the slave.
class Terminal : public Stream {
 public:
  Terminal() {
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master_.get() < 0 || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0)
      std::abort();
    slave_.reset(open_or_die(::ptsname(master_.get()), O_RDWR | O_NOCTTY));
    // Without raw mode the terminal would turn a written "\n" into "\r\n".
    termios t{};
    ::tcgetattr(slave_.get(), &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_.get(), TCSANOW, &t);
  }
  int child_fd() const override { return slave_.get(); }
  std::optional<std::string> written() override {
    // With every slave descriptor closed the master reads what is buffered,
    // then fails with EIO.
    slave_.reset();
    return read_all(master_.get());
  }

 private:
  Fd master_, slave_;
};

// An input pipe whose writer stays open and silent: a read would block.
class PipeNeverDelivering : public Stream {
 public:
  PipeNeverDelivering() : pipe_(make_pipe()) {}
  int child_fd() const override { return pipe_.read.get(); }

 private:
  // Keeps both ends and leaves started() alone: closing the write end would give the child an end
  // of file instead of silence.
  Pipe pipe_;
};

class InputFileAtOffset : public Stream {
 public:
  static constexpr off_t offset = 3;
  InputFileAtOffset() {
    // A separate open has its own offset, so this write does not move the one under test.
    Fd w(open_or_die(file_.path.c_str(), O_WRONLY));
    if (::write(w.get(), "some input\n", 11) != 11) std::abort();
    fd_.reset(open_or_die(file_.path.c_str(), O_RDONLY));
    ::lseek(fd_.get(), offset, SEEK_SET);
  }
  int child_fd() const override { return fd_.get(); }
  std::string problem() override {
    // An inherited descriptor shares its file offset with this one, so a child that read 4 bytes
    // would show here as 7. Seeking by 0 reports the offset without changing it.
    off_t now = ::lseek(fd_.get(), 0, SEEK_CUR);
    return now == offset ? "" : "the input's offset moved to " + std::to_string(now);
  }

 private:
  TempFile file_;
  Fd fd_;
};

}  // namespace

std::unique_ptr<Stream> closed() { return std::make_unique<Closed>(); }
std::unique_ptr<Stream> dev_null() {
  return std::make_unique<FdStream>(open_or_die("/dev/null", O_RDWR));
}
std::unique_ptr<Stream> dev_full() {
  // Writes to this device fail with ENOSPC.
  return std::make_unique<FdStream>(open_or_die("/dev/full", O_RDWR));
}
std::unique_ptr<Stream> dev_zero() {
  return std::make_unique<FdStream>(open_or_die("/dev/zero", O_RDONLY));
}
std::unique_ptr<Stream> pipe_to_parent() { return std::make_unique<PipeToParent>(); }
std::unique_ptr<Stream> pipe_reader_gone() { return std::make_unique<PipeReaderGone>(); }
std::unique_ptr<Stream> socket_peer_closed() { return std::make_unique<SocketPeerClosed>(); }
std::unique_ptr<Stream> read_only_file() { return std::make_unique<ReadOnlyFile>(); }
std::unique_ptr<Stream> full_nonblocking_pipe() { return std::make_unique<FullNonblockingPipe>(); }
std::unique_ptr<Stream> regular_file() { return std::make_unique<RegularFile>(); }
std::unique_ptr<Stream> terminal() { return std::make_unique<Terminal>(); }
std::unique_ptr<Stream> pipe_never_delivering() { return std::make_unique<PipeNeverDelivering>(); }
std::unique_ptr<Stream> input_file_at_offset() { return std::make_unique<InputFileAtOffset>(); }

}  // namespace test
