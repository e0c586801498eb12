// SPDX-License-Identifier: MIT
// Stream set-ups for a child's descriptors 0-2: each makes the descriptor the
// child inherits and, after the child has ended, tells what it can observe.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "child.h"

namespace test {

class Stream {
 public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  Stream(Stream&&) = delete;
  Stream& operator=(Stream&&) = delete;
  virtual ~Stream() = default;
  // The descriptor the child gets, or -1 for a closed one.
  virtual int child_fd() const = 0;
  // Called once the child has been started: drop the parent's copies that
  // would keep an end of file from arriving.
  virtual void started() {}
  // The bytes the child wrote here, where they can be observed.
  virtual std::optional<std::string> written() { return std::nullopt; }
  // Anything the child did to the stream that it must not have (empty: fine).
  virtual std::string problem() { return {}; }
};

using StreamFactory = std::unique_ptr<Stream> (*)();

std::unique_ptr<Stream> closed();
std::unique_ptr<Stream> dev_null();
std::unique_ptr<Stream> dev_full();
std::unique_ptr<Stream> dev_zero();  // an endless input
std::unique_ptr<Stream> pipe_to_parent();
std::unique_ptr<Stream> pipe_reader_gone();
std::unique_ptr<Stream> socket_peer_closed();
std::unique_ptr<Stream> read_only_file();
std::unique_ptr<Stream> full_nonblocking_pipe();
std::unique_ptr<Stream> regular_file();
std::unique_ptr<Stream> terminal();               // a pseudo-terminal in raw mode
std::unique_ptr<Stream> pipe_never_delivering();  // input whose writer stays open
std::unique_ptr<Stream> input_file_at_offset();   // reading it would move its offset

// The streams of one launch, for its descriptors 0, 1 and 2.
struct Streams {
  std::unique_ptr<Stream> in = dev_null();
  std::unique_ptr<Stream> out = dev_null();
  std::unique_ptr<Stream> err = pipe_to_parent();

  void attach(Launch& launch) const {
    launch.fds[0] = in->child_fd();
    launch.fds[1] = out->child_fd();
    launch.fds[2] = err->child_fd();
  }
  // Once the child runs (see Stream::started).
  void started() const {
    in->started();
    out->started();
    err->started();
  }
};

}  // namespace test
