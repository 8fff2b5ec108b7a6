// check_file_password and decrypt_file on arbitrary files in a temporary folder of the Linux file
// system: as they come, and with the password's verifier before two arbitrary count bytes so that
// the chunks reach the decryption (the chunk part then also well sealed, or not). A decrypted file holds what des_unseal gives for its one chunk,
// and nothing but the input and a finished target is ever left in the folder. Files encrypt then
// decrypt to the same bytes.
#include "check.h"
#include "format/file_cipher.h"
#include "format/file_format.h"
#include "format/strong_format.h"
#include "crypto/bytes.h"
#include "crypto/des_seal.h"
#include "crypto/key_derivation.h"
#include "crypto/key_texts.h"
#include "platform/linux/linux_file_system.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>
#include <variant>

namespace format = quillet::format;
namespace crypto = quillet::crypto;
namespace platform = quillet::platform;
using quillet::fuzz::require;

namespace {

// A fresh folder for the whole run, emptied after every input and removed at exit.
class Folder {
public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillet-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    root_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  [[nodiscard]] std::string path(const std::string& name) const { return (root_ / name).string(); }
  [[nodiscard]] std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(root_)) result.insert(entry.path().filename().string());
    return result;
  }
  void empty() const {
    for (const auto& entry : std::filesystem::directory_iterator(root_)) std::filesystem::remove_all(entry.path());
  }

private:
  std::filesystem::path root_;
};

struct World {
  Folder folder;
  platform::LinuxFileSystem files;
  std::string key_seed = crypto::default_key_texts().key_seed;
  format::FileCipherServices services{files, key_seed};
};

World& world() {
  static World w;
  return w;
}

std::string read(World& w, const std::string& name) {
  const auto bytes = platform::read_whole_file(w.files, w.folder.path(name));
  require(bytes.has_value(), "a finished file can be read");
  return *bytes;
}

void check_round_trip(World& w, const std::string& plain, const std::string& password) {
  require(platform::write_whole_file(w.files, w.folder.path("plain"), plain), "the input file is written");
  require(!format::encrypt_file(w.services, w.folder.path("plain"), w.folder.path("sealed.nef"), password),
          "any small file encrypts");
  const auto check = format::check_file_password(w.services, w.folder.path("sealed.nef"), password);
  const auto* count = std::get_if<int>(&check);
  require(count && *count == format::chunk_count_for(static_cast<std::int64_t>(plain.size())), "the stored chunk count");
  require(!format::decrypt_file(w.services, w.folder.path("sealed.nef"), w.folder.path("back"), password, *count),
          "an encrypted file decrypts");
  require(read(w, "back") == plain, "decrypt(encrypt(f)) == f");
  require(w.folder.names() == std::set<std::string>{"plain", "sealed.nef", "back"}, "no temporary file is left");
}

void check_decrypt(World& w, const std::string& file, const std::string& password, const std::string& key) {
  require(platform::write_whole_file(w.files, w.folder.path("in.nef"), file), "the input file is written");
  const auto check = format::check_file_password(w.services, w.folder.path("in.nef"), password);
  if (format::strong::starts_with_magic(crypto::byte_span(file))) {
    // Read as the strong format, which a fuzz target of its own covers: bytes that no password
    // sealed are never taken for it.
    require(!std::holds_alternative<int>(check), "arbitrary bytes after the strong magic are no strong file");
    return;
  }
  const std::string_view bytes = file;
  const auto trailer = bytes.size() >= format::trailer_size
                           ? format::parse_trailer(bytes.substr(bytes.size() - format::trailer_size))
                           : std::nullopt;
  const bool right = trailer && trailer->verifier == crypto::key_verifier(key);
  const auto* count = std::get_if<int>(&check);
  require((count != nullptr) == right, "the password is right exactly when the verifier matches");
  require(!count || *count == trailer->count, "the count is the trailer's");
  if (!count) {
    using Failure = format::PasswordCheckFailure;
    const Failure failure = trailer ? Failure::wrong_password : Failure::not_encrypted;
    require(std::get<Failure>(check) == failure,
            "only a file that ends in a trailer can have a wrong password");
  }

  const bool decrypted =
      count && !format::decrypt_file(w.services, w.folder.path("in.nef"), w.folder.path("out"), password, *count);
  if (count) {
    const std::string_view body = bytes.substr(0, bytes.size() - format::trailer_size);
    // Every chunk but the last is a full sealed chunk, more than any input here.
    require(body.size() < format::sealed_chunk_size, "inputs are smaller than a sealed chunk");
    const std::string expected = *count == 1 ? crypto::des_unseal(body, key) : "";
    const bool expected_ok = (*count == 0 && body.empty()) || (*count == 1 && !expected.empty());
    require(decrypted == expected_ok, "decryption succeeds exactly when the chunks unseal");
    if (decrypted) require(read(w, "out") == expected, "the decrypted file is the unsealed chunk");
  }
  const std::set<std::string> left = decrypted ? std::set<std::string>{"in.nef", "out"} : std::set<std::string>{"in.nef"};
  require(w.folder.names() == left, "no temporary or partial file is left");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  FuzzedDataProvider input(data, size);
  const int mode = input.ConsumeIntegralInRange(0, 2);
  const std::string password = input.ConsumeRandomLengthString(16);
  const std::string key = crypto::derive_key_text(password, w.key_seed);
  if (mode == 2) {
    check_round_trip(w, input.ConsumeRemainingBytesAsString(), password);
  } else if (mode == 1) {
    const std::string count = input.ConsumeBytesAsString(format::count_size);
    const bool seal = input.ConsumeBool();
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::string body = seal ? crypto::des_seal(rest, key) : rest;
    check_decrypt(w, body + crypto::key_verifier(key) + count, password, key);
  } else {
    check_decrypt(w, input.ConsumeRemainingBytesAsString(), password, key);
  }
  w.folder.empty();
  return 0;
}
