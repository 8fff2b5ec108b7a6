// Runs another program for a benchmark and measures it: wall time, processor time and peak memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double now_seconds() {
  // <chrono> cannot be compiled with the GBK execution character set (it holds a "µs" literal).
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline double seconds_of(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

struct Run {
  bool ok = false;
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time of the process and all its threads
  long peak_kib = 0;
};

// Runs a program (looked up in PATH unless the name has a slash) with the password in PW and its
// output thrown away.
inline Run run_program(const std::vector<std::string>& command) {
  std::fflush(stdout);  // or the child would write what this process has not yet written
  const double start = now_seconds();
  const pid_t child = fork();
  if (child == 0) {
    if (std::FILE* null = std::freopen("/dev/null", "w", stdout)) dup2(fileno(null), STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    setenv("PW", "benchmark password", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, now_seconds() - start,
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
}

// Runs work in a child process of its own, so its peak memory is its own; ok when work returned true.
inline Run run_in_child(const std::function<bool()>& work) {
  std::fflush(stdout);
  const double start = now_seconds();
  const pid_t child = fork();
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return {};
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, now_seconds() - start,
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace bench
