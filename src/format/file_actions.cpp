/*
 * Runs one file action from start to finish on top of the file cipher. file_action picks
 * decryption or encryption from decryption_target of the path. Each public entry wraps the
 * caller's services in WithKeys, so one StrongKeyCache serves both the password check and the
 * decryption. Compressed encryption zips the file into a scratch archive and encrypts that; .nez
 * decryption decrypts into a scratch archive and unpacks it beside the encrypted file. The stream
 * actions skip the sized path and run the strong stream cipher directly. Progress reaches the
 * caller only through the optional stage and step callbacks.
 */
#include "format/file_actions.h"

#include "format/cipher_files.h"
#include "format/strong_stream_cipher.h"
#include "platform/output_file.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

namespace quillet::format {
namespace {

// Narrows the action's services to what the file cipher takes, leaving clock, stage and step
// behind.
FileCipherServices cipher(const FileActionServices& s) {
  return {s.files, s.key_seed, s.before_last_chunk, s.format, s.strong_keys};
}

// The services with a key cache of the action's own when the job gave none, so the password check
// and the decryption of one file derive the strong keys once.
struct WithKeys {
  // A copy of a WithKeys would keep a pointer to the original's own cache, so each entry keeps it
  // as a local for its whole call.
  StrongKeyCache own;
  FileActionServices services;
  explicit WithKeys(const FileActionServices& s) : services(s) {
    // Only an absent cache is replaced, so a job's cache goes on being shared across its files.
    if (!services.strong_keys) services.strong_keys = &own;
  }
};

// The callbacks may be empty, so each is called only when set.
void stage(const FileActionServices& s, FileStage stage) {
  if (s.stage) s.stage(stage);
}

void step(const FileActionServices& s, int index, int count, const std::string& input) {
  if (s.step) s.step(index, count, input);
}

// The name of the file at path, without its folder.
std::string file_name(const platform::FileSystem& files, const std::string& path) {
  // Whatever folder_of returns is cut off, then any separators left between it and the name.
  std::string_view name = path;
  name.remove_prefix(files.folder_of(path).size());
  while (name.starts_with('/') || name.starts_with('\\')) name.remove_prefix(1);
  return std::string(name);
}

// Decrypts path into target after a password check, or says why the check failed.
std::optional<FileActionFailure> decrypt_checked(const FileActionServices& s, const std::string& path,
                                                 const std::string& target, std::string_view password,
                                                 const std::variant<int, PasswordCheckFailure>& check) {
  // A failed check stops here, before decryption opens any output; otherwise the check holds the
  // chunk count that decrypt_file needs.
  if (const auto* failure = std::get_if<PasswordCheckFailure>(&check)) return *failure;
  if (const auto failure = decrypt_file(cipher(s), path, target, password, std::get<int>(check))) return *failure;
  return std::nullopt;
}

FileActionOutcome encrypt(const FileActionServices& s, const std::string& source, const std::string& path,
                          std::string_view password, bool compressed) {
  // encryption_target is given the original path, so the output is named after the file even when
  // the source is the scratch archive.
  if (const auto failure = encrypt_file(cipher(s), source, encryption_target(path, compressed), password)) {
    return {FileAction::encrypt, path, *failure};
  }
  return {FileAction::encrypt, path, std::nullopt};
}

FileActionOutcome encrypt_plain(const FileActionServices& s, const std::string& path, std::string_view password) {
  stage(s, FileStage::encrypting);
  step(s, 0, 1, path);
  // The file read and the path the output is named after are the same here.
  return encrypt(s, path, path, password, false);
}

FileActionOutcome encrypt_compressed(const FileActionServices& s, const std::string& path,
                                     std::string_view password) {
  stage(s, FileStage::compressing);
  // The scratch archive sits beside path and is removed on every return below.
  const platform::ScratchFile archive(s.files, path + ".zip");
  step(s, 0, 2, path);
  // A scratch file that could not be made is treated like a failed write, so both end as
  // not_packed.
  const auto packed = archive.ok() ? zip::write_single_file_archive(s.files, path, archive.path(),
                                                                    file_name(s.files, path), s.clock.now())
                                    : zip::WriteResult::archive_failed;
  // A source that changed while it was zipped is reported as an encryption failure, not as an
  // archive one.
  if (packed == zip::WriteResult::source_changed) return {FileAction::encrypt, path, FileEncryptionFailure::source_changed};
  if (packed != zip::WriteResult::ok) return {FileAction::encrypt, path, ArchiveFailure::not_packed};
  step(s, 1, 2, archive.path());
  return encrypt(s, archive.path(), path, password, true);
}

FileActionOutcome decrypt_archive(const FileActionServices& s, const std::string& path, const std::string& output,
                                  std::string_view password) {
  const auto failed = [&](FileActionFailure failure) {
    return FileActionOutcome{FileAction::decrypt_archive, output, failure};
  };
  // The check runs before the scratch archive exists, but its result is only read in
  // decrypt_checked. So a missing scratch file is reported as no_scratch even when the password
  // was wrong.
  const auto check = check_file_password(cipher(s), path, password);
  stage(s, FileStage::decrypting);
  const platform::ScratchFile archive(s.files, output + ".zip");
  step(s, 0, 2, path);
  if (!archive.ok()) return failed(ArchiveFailure::no_scratch);
  if (const auto failure = decrypt_checked(s, path, archive.path(), password, check)) return failed(*failure);
  stage(s, FileStage::unpacking);
  step(s, 1, 2, archive.path());
  // No entry may take the place of the encrypted file itself.
  const std::string kept[] = {path};
  // Entries are unpacked into the .nez file's folder; kept stops any entry from taking path's
  // place.
  const auto unpacked = zip::extract_all(s.files, archive.path(), s.files.folder_of(path), kept);
  if (unpacked != zip::ExtractResult::ok) return failed(unpacking_failure(unpacked));
  return {FileAction::decrypt_archive, output, std::nullopt};
}

}  // namespace

// Results with no closer ArchiveFailure end as damaged; ok is not expected here.
ArchiveFailure unpacking_failure(zip::ExtractResult result) {
  switch (result) {
    case zip::ExtractResult::unsupported: return ArchiveFailure::unsupported;
    case zip::ExtractResult::write_failed: return ArchiveFailure::not_unpacked;
    case zip::ExtractResult::no_space: return ArchiveFailure::no_space;
    case zip::ExtractResult::target_kept: return ArchiveFailure::target_kept;
    case zip::ExtractResult::ok:
    case zip::ExtractResult::unreadable:
    case zip::ExtractResult::damaged:
    case zip::ExtractResult::unsafe_name: break;
  }
  // unreadable, damaged and unsafe_name reach this line.
  return ArchiveFailure::damaged;
}

FileActionOutcome encrypt_file_action(const FileActionServices& given, const std::string& path,
                                      std::string_view password, bool compress) {
  // with owns the cache that services may point at, so it must outlive every use of services in
  // this call.
  const WithKeys with(given);
  const FileActionServices& services = with.services;
  return compress ? encrypt_compressed(services, path, password) : encrypt_plain(services, path, password);
}

FileActionOutcome decrypt_file_action(const FileActionServices& given, const std::string& path,
                                      const DecryptionTarget& target, std::string_view password) {
  const WithKeys with(given);
  const FileActionServices& services = with.services;
  // A .nez target takes the archive way; every other kind is decrypted straight into
  // target.output.
  if (target.kind == EncryptedKind::nez) return decrypt_archive(services, path, target.output, password);
  const auto check = check_file_password(cipher(services), path, password);
  stage(services, FileStage::decrypting);
  step(services, 0, 1, path);
  // object is the decrypted file's path, whether the action failed or not.
  return {FileAction::decrypt, target.output, decrypt_checked(services, path, target.output, password, check)};
}

FileActionOutcome encrypt_stream_action(const FileActionServices& given, const std::string& path,
                                        const std::string& target, std::string_view password) {
  using Failure = FileEncryptionFailure;
  const WithKeys with(given);
  const FileActionServices& services = with.services;
  const auto failed = [&](Failure failure) { return FileActionOutcome{FileAction::encrypt, path, failure}; };
  stage(services, FileStage::encrypting);
  step(services, 0, 1, path);
  // The input is opened once and never asked for its size, so standard input works.
  const auto input = services.files.open(path, platform::OpenMode::read);
  if (!input) return failed(Failure::source_not_opened);
  const auto output = open_output(cipher(services), path, target);
  if (!output) return failed(Failure::target_not_created);
  // No length is given, so the stream cipher reads until the input ends.
  if (const auto failure = strong::encrypt_stream(cipher(services), *input, std::nullopt, output->file(), password)) {
    return failed(*failure);
  }
  // commit puts the finished output in target's place; target_kept tells a target that could not
  // be retired apart from an output that was never made.
  if (!output->commit()) return failed(output->target_kept() ? Failure::target_kept : Failure::target_not_created);
  return {FileAction::encrypt, path, std::nullopt};
}

FileActionOutcome decrypt_stream_action(const FileActionServices& given, const std::string& path,
                                        const std::string& target, std::string_view password) {
  using Failure = FileDecryptionFailure;
  const WithKeys with(given);
  const FileActionServices& services = with.services;
  const auto failed = [&](FileActionFailure failure) {
    return FileActionOutcome{FileAction::decrypt, target, failure};
  };
  stage(services, FileStage::decrypting);
  step(services, 0, 1, path);
  const auto input = services.files.open(path, platform::OpenMode::read);
  // An unopened input is reported as a password-check failure, as it is for the file actions,
  // where the check is the first thing to open the file.
  if (!input) return failed(PasswordCheckFailure::not_opened);
  const auto output = open_output(cipher(services), path, target);
  if (!output) return failed(Failure::target_not_created);
  if (const auto failure = strong::decrypt_stream(cipher(services), *input, output->file(), password)) {
    // The stream cipher's failure is a variant of its own; visit turns whichever alternative it
    // holds into a FileActionFailure.
    return failed(std::visit([](auto why) { return FileActionFailure(why); }, *failure));
  }
  if (!output->commit()) return failed(output->target_kept() ? Failure::target_kept : Failure::target_not_created);
  return {FileAction::decrypt, target, std::nullopt};
}

FileActionOutcome file_action(const FileActionServices& services, const std::string& path, std::string_view password,
                              bool compress) {
  // A name that decryption_target recognises means decryption; anything else is encrypted, and
  // compress matters only then.
  if (const auto target = decryption_target(path)) return decrypt_file_action(services, path, *target, password);
  return encrypt_file_action(services, path, password, compress);
}

}  // namespace quillet::format
