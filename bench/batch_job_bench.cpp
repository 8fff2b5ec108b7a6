// The batch file job against its references, in the same run:
//  - encrypting one 1 GiB file (sparse, so nothing large is written to make it) through the file
//    page's job, against encrypt_file alone: at least 0.9 times its throughput, and a peak resident
//    memory below 64 MiB;
//  - a .nez file of 1 GiB of text through the job, against "zip -6" followed by "quillet encrypt"
//    of the archive: no slower;
//  - 2,000 files of 1 KB through the job with a log of 1,000,000 lines, against the same with an
//    empty log: at most 1.1 times its time.
// "batch_job_bench small" measures the small files alone.
// Each measurement runs in a child process of its own (its own peak memory); the fastest of a few
// rounds counts. Exits 1 when a target is missed.
#include "format/file_cipher.h"
#include "pages/files/file_page.h"
#include "crypto/key_texts.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_file_system.h"
#include "support/fake_service_set.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillet;

constexpr long memory_limit_kib = 64 * 1024;
constexpr int rounds = 2;
const std::string password = "benchmark password";

struct Measure {
  bool ok = false;
  long peak_kib = 0;
  double seconds = 0;
};

double now_seconds() {
  // <chrono> cannot be compiled with the GBK execution character set (it holds a "µs" literal).
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs work in a child process; its time and peak resident memory.
Measure in_child(const std::function<bool()>& work) {
  const double start = now_seconds();
  const pid_t child = fork();
  if (child == 0) _exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss, now_seconds() - start};
}

bool run_program(const std::vector<std::string>& arguments) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    setenv("PW", password.c_str(), 1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file page on fake widgets over the real file system, as the program has it. A log already in
// the folder is kept; else an empty one is made.
bool run_file_page(const fs::path& folder, const std::vector<std::string>& batch, bool compress) {
  test_support::FakeServiceSet fake{platform::FakeFolders{folder.string(), folder.string() + "/"}};
  platform::LinuxClock clock;
  ui::Services services = fake.with({.clock = &clock});
  platform::LinuxFileSystem& files = fake.files;
  ui::FakeToolkit& toolkit = fake.toolkit;
  log::ActivityLog log(files, clock, folder.string());
  if (!log.exists()) (void)log.rewrite_log_file("创建日志文件");
  auto window = toolkit.create_window({});
  auto& pages = window->add_page_area({}, {"0", "1"});
  ui::BusyOverlay overlay{&pages.page(1).add(ui::control_spec(ui::Kind::label, "")),
                          &pages.page(1).add(ui::control_spec(ui::Kind::progress_bar, ""))};
  std::set<std::string> queue_paths;
  settings::EncryptionFormatChoice format;
  pages::FilePage page(services, log, pages.page(1), {*window, overlay, queue_paths, format});
  page.add_command_line(batch);
  auto& main = static_cast<ui::FakeWindow&>(*window);
  main.find("file_password").type(password);
  main.find("file_password_repeat").type(password);
  if (compress) main.find("加密前压缩文件").click();
  main.find("开始加解密").click();
  auto& queue = main.find_list("file_queue");
  for (int row = 0; row < queue.row_count(); ++row) {
    if (queue.cell(row, 3) != "加密成功") return false;
  }
  return queue.row_count() == static_cast<int>(batch.size());
}

bool run_file_page(const fs::path& folder, const std::string& file, bool compress) {
  return run_file_page(folder, std::vector<std::string>{file}, compress);
}

// Many small files through the job, with the log as it stands in the folder; the outputs go again.
Measure many_files_through_the_job(const fs::path& folder, const std::vector<std::string>& batch) {
  const Measure measure = in_child([&] { return run_file_page(folder, batch, false); });
  for (const auto& file : batch) fs::remove(file + ".nef");
  return measure;
}

void write_log_of(const fs::path& path, int lines) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < lines; ++i) out << "a|2017年3月5日|D:\\文件\\" << i << ".doc|加密成功\r\n";
}

bool encrypt_alone(const std::string& file, const std::string& target) {
  platform::LinuxFileSystem files;
  const std::string seed = crypto::default_key_texts().key_seed;
  return !format::encrypt_file({files, seed}, file, target, password);
}

Measure fastest(const std::function<Measure()>& measure) {
  Measure best;
  for (int i = 0; i < rounds; ++i) {
    const Measure m = measure();
    if (i == 0 || m.seconds < best.seconds) best = m;
    best.ok = (i == 0 || best.ok) && m.ok;
    best.peak_kib = std::max(best.peak_kib, m.peak_kib);
  }
  return best;
}

void make_text(const fs::path& path, std::uintmax_t size) {
  std::ofstream out(path, std::ios::binary);
  std::string block;
  for (int i = 0; block.size() < (1u << 20); ++i) {
    block += "line " + std::to_string(i * 7919 % 100003) + " of the yearly report, figures " +
             std::to_string(i * 31 % 977) + " and " + std::to_string(i % 13) + "\r\n";
  }
  for (std::uintmax_t written = 0; written < size; written += block.size()) {
    // Every block a little different, as real text is.
    block[static_cast<std::size_t>(written / block.size() % block.size())] ^= 1;
    out.write(block.data(), static_cast<std::streamsize>(std::min<std::uintmax_t>(block.size(), size - written)));
  }
}

struct SmallFiles {
  Measure empty_log;
  Measure large_log;
  [[nodiscard]] bool pass() const {
    return empty_log.ok && large_log.ok && large_log.seconds <= 1.1 * empty_log.seconds;
  }
  void print() const {
    std::printf("2,000 files of 1 KB, empty log:            %s, %.2f s\n", empty_log.ok ? "ok" : "FAILED",
                empty_log.seconds);
    std::printf("2,000 files of 1 KB, 1,000,000-line log:   %s, %.2f s\n", large_log.ok ? "ok" : "FAILED",
                large_log.seconds);
    std::printf("time with the large log / with the empty log: %.3f (at most 1.1)\n",
                large_log.seconds / empty_log.seconds);
  }
};

SmallFiles small_files_with_logs(const fs::path& folder) {
  const fs::path small_files = folder / "small";
  fs::create_directories(small_files);
  std::vector<std::string> batch;
  for (int i = 0; i < 2000; ++i) {
    batch.push_back((small_files / ("file" + std::to_string(i) + ".txt")).string());
    std::ofstream(batch.back(), std::ios::binary) << std::string(1000, static_cast<char>('a' + i % 26));
  }
  const fs::path log_path = folder / "remenber.log";
  SmallFiles measured;
  measured.empty_log = fastest([&] {
    fs::remove(log_path);
    return many_files_through_the_job(folder, batch);
  });
  measured.large_log = fastest([&] {
    write_log_of(log_path, 1'000'000);
    return many_files_through_the_job(folder, batch);
  });
  fs::remove_all(small_files);
  fs::remove(log_path);
  return measured;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = fs::temp_directory_path() / ("quillet-batch-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  if (argc > 1 && std::string(argv[1]) == "small") {
    const SmallFiles small = small_files_with_logs(folder);
    fs::remove_all(folder);
    small.print();
    return small.pass() ? 0 : 1;
  }
  constexpr std::uintmax_t gib = std::uintmax_t{1} << 30;

  const fs::path plain = folder / "one-gib.bin";
  { std::ofstream touch(plain); }
  fs::resize_file(plain, gib);
  const Measure alone = fastest([&] { return in_child([&] { return encrypt_alone(plain, plain.string() + ".ref"); }); });
  const Measure batch = fastest([&] { return in_child([&] { return run_file_page(folder, plain, false); }); });
  fs::remove(plain);
  fs::remove(plain.string() + ".ref");
  fs::remove(plain.string() + ".nef");
  const double ratio = alone.seconds / batch.seconds;

  const fs::path text = folder / "report.txt";
  make_text(text, gib);
  const fs::path archive = folder / "reference.zip";
  const Measure nez = fastest([&] { return in_child([&] { return run_file_page(folder, text, true); }); });
  const Measure reference = fastest([&] {
    fs::remove(archive);
    return in_child([&] {
      return run_program({"zip", "-6", "-q", "-j", archive.string(), text.string()}) &&
             run_program({QUILLET_BINARY, "encrypt", "--pass", "env:PW", archive.string()});
    });
  });
  const auto nez_size = fs::file_size(text.string() + ".nez");
  const auto reference_size = fs::file_size(archive.string() + ".nef");
  fs::remove(text);
  fs::remove(text.string() + ".nez");
  const SmallFiles small = small_files_with_logs(folder);
  fs::remove_all(folder);

  std::printf("1 GiB, encrypt_file alone:   %s, %.2f s, peak %.1f MiB\n", alone.ok ? "ok" : "FAILED", alone.seconds,
              static_cast<double>(alone.peak_kib) / 1024);
  std::printf("1 GiB, the file page's job:  %s, %.2f s, peak %.1f MiB\n", batch.ok ? "ok" : "FAILED", batch.seconds,
              static_cast<double>(batch.peak_kib) / 1024);
  std::printf("throughput of the job / encrypt_file alone: %.3f (at least 0.9); peak below %ld MiB\n", ratio,
              memory_limit_kib / 1024);
  std::printf("1 GiB of text into .nez by the job:        %s, %.2f s, %ju bytes\n", nez.ok ? "ok" : "FAILED",
              nez.seconds, static_cast<std::uintmax_t>(nez_size));
  std::printf("zip -6, then quillet encrypt of the archive: %s, %.2f s, %ju bytes\n", reference.ok ? "ok" : "FAILED",
              reference.seconds, static_cast<std::uintmax_t>(reference_size));
  std::printf("time of the job / the reference: %.3f (at most 1)\n", nez.seconds / reference.seconds);
  small.print();

  const bool pass = small.pass() && alone.ok && batch.ok && ratio >= 0.9 && batch.peak_kib < memory_limit_kib &&
                    nez.ok && reference.ok && nez.seconds <= reference.seconds;
  return pass ? 0 : 1;
}
