#include "pages/files/batch_row.h"

#include "format/file_cipher.h"
#include "platform/output_file.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

namespace quillet::core {
namespace {

namespace lines = log::lines;

FileCipherServices cipher(const RowServices& s) { return {s.files, s.boxes, s.key_seed, s.before_last_chunk}; }

void show(const RowServices& s, std::string_view text) {
  if (s.status) s.status(text);
}

void step(const RowServices& s, int index, int count, const std::string& input) {
  if (s.step) s.step(index, count, input);
}

// The name of the file at path, without its folder.
std::string file_name(const platform::FileSystem& files, const std::string& path) {
  std::string_view name = path;
  name.remove_prefix(files.folder_of(path).size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  return std::string(name);
}

// Decrypts path into target after a password check: a failed check shows its one message instead.
FileOutcome decrypt_checked(const RowServices& s, const std::string& path, const std::string& target,
                     std::string_view password, const std::variant<int, PasswordCheckFailure>& check) {
  if (const auto* failure = std::get_if<PasswordCheckFailure>(&check)) {
    show_check_failure(s.boxes, *failure);
    return false;
  }
  return decrypt_file(cipher(s), path, target, password, std::get<int>(check));
}

RowOutcome finish(const RowServices& s, std::string_view status, const log::ObjectLine& line, std::string object) {
  show(s, status);
  return {line, std::move(object)};
}

// The status of a row whose file operation failed: its own, unless the failure was a file kept at
// the output's place.
std::string_view failed_status(const FileOutcome& outcome, std::string_view failed) {
  return outcome.target_kept() ? row_status::target_kept : failed;
}

RowOutcome encrypt_plain(const RowServices& s, const std::string& path, std::string_view password) {
  show(s, row_status::encrypting);
  step(s, 0, 1, path);
  const auto outcome = encrypt_file(cipher(s), path, encryption_target(path, false), password);
  if (outcome) return finish(s, row_status::encrypted, lines::file_encrypted, path);
  return finish(s, failed_status(outcome, row_status::encrypt_failed), lines::file_encrypt_failed, path);
}

RowOutcome encrypt_compressed(const RowServices& s, const std::string& path, std::string_view password) {
  show(s, row_status::compressing);
  const platform::ScratchFile archive(s.files, path + ".zip");
  step(s, 0, 2, path);
  if (!archive.ok() || zip::write_single_file_archive(s.files, path, archive.path(), file_name(s.files, path),
                                                      s.clock.now()) != zip::WriteResult::ok) {
    return finish(s, row_status::compress_failed, lines::file_compress_failed, path);
  }
  step(s, 1, 2, archive.path());
  const auto outcome = encrypt_file(cipher(s), archive.path(), encryption_target(path, true), password);
  if (outcome) return finish(s, row_status::encrypted, lines::file_encrypted, path);
  return finish(s, failed_status(outcome, row_status::encrypt_failed), lines::file_encrypt_failed, path);
}

RowOutcome decrypt_archive(const RowServices& s, const std::string& path, const std::string& output,
                           std::string_view password) {
  const auto check = check_file_password(cipher(s), path, password);
  show(s, row_status::decrypting);
  const platform::ScratchFile archive(s.files, output + ".zip");
  step(s, 0, 2, path);
  if (!archive.ok() || !decrypt_checked(s, path, archive.path(), password, check)) {
    return finish(s, row_status::decrypt_failed, lines::file_decrypt_failed, output);
  }
  show(s, row_status::unpacking);
  step(s, 1, 2, archive.path());
  // No entry may take the place of the encrypted file itself.
  const std::string kept[] = {path};
  const auto unpacked = zip::extract_all(s.files, archive.path(), s.files.folder_of(path), kept);
  if (unpacked == zip::ExtractResult::target_kept) {
    return finish(s, row_status::target_kept, lines::file_unpack_failed, output);
  }
  if (unpacked != zip::ExtractResult::ok) {
    s.boxes.inform(file_damaged, platform::Icon::error);
    return finish(s, row_status::unpack_failed, lines::file_unpack_failed, output);
  }
  return finish(s, row_status::unpacked, lines::file_decrypted, output);
}

}  // namespace

RowOutcome encrypt_row(const RowServices& services, const std::string& path, std::string_view password,
                       bool compress) {
  return compress ? encrypt_compressed(services, path, password) : encrypt_plain(services, path, password);
}

RowOutcome decrypt_row(const RowServices& services, const std::string& path, const DecryptionTarget& target,
                       std::string_view password) {
  if (target.kind == EncryptedKind::nez) return decrypt_archive(services, path, target.output, password);
  const auto check = check_file_password(cipher(services), path, password);
  show(services, row_status::decrypting);
  step(services, 0, 1, path);
  const auto outcome = decrypt_checked(services, path, target.output, password, check);
  if (outcome) return finish(services, row_status::decrypted, lines::file_decrypted, target.output);
  return finish(services, failed_status(outcome, row_status::decrypt_failed), lines::file_decrypt_failed,
                target.output);
}

RowOutcome handle_row(const RowServices& services, const std::string& path, std::string_view password,
                      bool compress) {
  if (const auto target = decryption_target(path)) return decrypt_row(services, path, *target, password);
  return encrypt_row(services, path, password, compress);
}

}  // namespace quillet::core
