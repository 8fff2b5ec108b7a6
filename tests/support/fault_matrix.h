// Runs one write path again and again with a fault injected: for every kind of file operation and
// every N, the Nth operation of that kind fails (and, once more, the disk fills up at the Nth
// write), until N passes the last such operation the path makes. After every run:
// - a run that reports failure left every file as it was, the activity log excepted, which holds
//   either its old content or its old content under one new line;
// - a run that reports success left every file as a run without faults does, the log again either
//   old or old under one new line;
// - no temporary file remains (but one whose removal the file system refused);
// - when the fault never fired, the run succeeded.
// The path's own checks (its messages) run after each run as well.
#pragma once

#include "support/faulty_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace quillet::test_support {

// Every file under a folder, by its path relative to the folder, with its bytes.
using FileTree = std::map<std::string, std::string>;

inline FileTree file_tree(const std::filesystem::path& root) {
  FileTree tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    tree[std::filesystem::relative(entry.path(), root).string()] = {std::istreambuf_iterator<char>(in), {}};
  }
  return tree;
}

// Removes everything inside folder.
inline void empty_folder(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
}

struct FaultPath {
  std::filesystem::path root;  // every file the path may touch is under it
  std::string log;             // the activity log, relative to root; "" when the path writes none
  std::function<void()> prepare;  // puts the files as they are before each run
  std::function<bool()> run;      // runs the path; true when it reports success
  std::function<void(bool succeeded)> check = {};  // the path's own checks after a run
};

namespace detail {

// Whether now is old, or old under one more line.
inline bool old_or_one_more_line(const std::string& old, const std::string& now) {
  if (now == old) return true;
  if (!now.ends_with(old)) return false;
  const std::string added = now.substr(0, now.size() - old.size());
  return added.ends_with("\r\n") && added.find("\r\n") == added.size() - 2;
}

inline std::string differences(const FileTree& expected, const FileTree& actual) {
  std::string text;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) text += " missing " + name + ";";
    else if (found->second != bytes) text += " changed " + name + ";";
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) text += " extra " + name + ";";
  }
  return text;
}

// Compares the files with expected; the log (when there is one) may hold old_log, old_log under one
// more line, or what a run without faults leaves (a log rewritten whole).
inline void expect_files(const FaultPath& path, FileTree expected, FileTree actual, const std::string& old_log,
                         const std::string& reference_log) {
  if (!path.log.empty()) {
    const auto log = actual.find(path.log);
    ASSERT_NE(log, actual.end()) << "the log is gone";
    EXPECT_TRUE(old_or_one_more_line(old_log, log->second) || log->second == reference_log)
        << "log now:\n" << log->second;
    actual.erase(path.log);
    expected.erase(path.log);
  }
  EXPECT_EQ(expected, actual) << differences(expected, actual);
}

}  // namespace detail

struct MatrixSize {
  int runs = 0;       // runs with a fault armed
  int failed = 0;     // of them, runs that reported failure
};

// Runs the matrix over path; returns how many runs it made.
inline MatrixSize run_fault_matrix(FaultyFiles& files, const FaultPath& path) {
  MatrixSize size;
  files.heal();
  path.prepare();
  const FileTree before = file_tree(path.root);
  const std::string old_log = path.log.empty() ? std::string() : before.at(path.log);
  const bool reference_ok = path.run();
  EXPECT_TRUE(reference_ok) << "the path fails without a fault";
  if (path.check) path.check(true);
  const FileTree reference = file_tree(path.root);
  if (!reference_ok) return size;
  const std::string reference_log = path.log.empty() ? std::string() : reference.at(path.log);

  struct Kind {
    std::string name;
    std::function<void(int n)> arm;
  };
  std::vector<Kind> kinds;
  for (const FileOperation operation : all_file_operations) {
    kinds.push_back({std::string(operation_name(operation)), [&files, operation](int n) { files.fail(operation, n); }});
  }
  kinds.push_back({"disk full", [&files](int n) { files.fill_disk_at(n); }});

  for (const auto& kind : kinds) {
    for (int n = 1; n < 1000; ++n) {
      SCOPED_TRACE(testing::Message() << kind.name << " #" << n);
      files.heal();
      path.prepare();
      kind.arm(n);
      const bool ok = path.run();
      const bool fired = files.fired();
      const std::string refused = files.refused_removal();
      files.heal();
      ++size.runs;
      if (!ok) ++size.failed;
      if (!fired) {
        EXPECT_TRUE(ok) << "failed without a fault";
      }
      if (path.check) path.check(ok);

      FileTree after = file_tree(path.root);
      if (!refused.empty()) {
        // A file whose removal the file system refused may stay; nothing else may.
        const auto relative = std::filesystem::relative(refused, path.root).string();
        if (!(ok ? reference : before).contains(relative)) {
          after.erase(relative);
          std::filesystem::remove(refused);
        }
      }
      detail::expect_files(path, ok ? reference : before, after, old_log, reference_log);
      if (!fired || testing::Test::HasFatalFailure()) break;
    }
  }
  return size;
}

}  // namespace quillet::test_support
