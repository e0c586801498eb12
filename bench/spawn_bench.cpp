// SPDX-License-Identifier: MIT
// Start-up cost, side by side: spawns each program against the floor in
// alternating pairs (floor, program, floor, program, ...) so that drift in the
// machine's speed hits both alike, and reports medians.  The ratios, not the
// absolute times, are the result.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Sample {
  double seconds;
  long minor_faults;
};

Sample run_once(const char* path, const posix_spawn_file_actions_t* actions) {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): posix_spawn never writes argv
  char* const argv[] = {const_cast<char*>(path), nullptr};
  char* const envp[] = {nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, path, actions, nullptr, argv, envp) != 0) {
    std::perror(path);
    std::exit(1);
  }
  int status;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    (void)std::fprintf(stderr, "%s did not exit with 0\n", path);
    std::exit(1);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-union-access): glibc wraps the field in a union
  return {elapsed.count(), usage.ru_minflt};
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    (void)std::fprintf(stderr, "usage: %s PAIRS FLOOR [NAME=PROGRAM ...]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const long pairs_wanted = std::strtol(argv[1], &end, 10);
  if (*end != 0 || pairs_wanted < 1 || pairs_wanted > 1000000) {
    (void)std::fprintf(stderr, "PAIRS must be a number from 1 to 1000000\n");
    return 2;
  }
  const int pairs = static_cast<int>(pairs_wanted);
  const char* floor = argv[2];
  const int warm_up = std::max(50, pairs / 20);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);

  std::printf("%d pairs per row, after %d warm-up pairs; all streams on /dev/null\n\n", pairs,
              warm_up);
  std::printf("| program | median time per run | median minor faults | median ratio to floor |\n");
  std::printf("|---|---:|---:|---:|\n");
  // The floor against itself comes first: it shows the noise of the method.
  std::vector<std::pair<std::string, std::string>> rows = {{"floor (against itself)", floor}};
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    rows.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
  }
  for (const auto& [name, path] : rows) {
    for (int w = 0; w < warm_up; ++w) {
      run_once(floor, &actions);
      run_once(path.c_str(), &actions);
    }
    std::vector<double> times, ratios;
    std::vector<long> faults;
    for (int p = 0; p < pairs; ++p) {
      const Sample a = run_once(floor, &actions);
      const Sample b = run_once(path.c_str(), &actions);
      times.push_back(b.seconds);
      faults.push_back(b.minor_faults);
      ratios.push_back(b.seconds / a.seconds);
    }
    std::printf("| %s | %.1f µs | %ld | %.3f |\n", name.c_str(), median(times) * 1e6,
                median(faults), median(ratios));
    (void)std::fflush(stdout);
  }
  posix_spawn_file_actions_destroy(&actions);
}
