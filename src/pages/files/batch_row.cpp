#include "pages/files/batch_row.h"

#include "pages/files/file_messages.h"

namespace quillet::core {
namespace {

namespace lines = log::lines;

RowResult failed(const FileActionOutcome&, const FileEncryptionFailure& failure) {
  return {failure == FileEncryptionFailure::target_kept ? row_status::target_kept : row_status::encrypt_failed,
          lines::file_encrypt_failed};
}

RowResult failed(const FileActionOutcome&, const PasswordCheckFailure&) {
  return {row_status::decrypt_failed, lines::file_decrypt_failed};
}

RowResult failed(const FileActionOutcome& outcome, const FileDecryptionFailure& failure) {
  // A .nez file is decrypted into a scratch file of its own, which nothing else can hold.
  const bool kept = failure == FileDecryptionFailure::target_kept && outcome.action == FileAction::decrypt;
  return {kept ? row_status::target_kept : row_status::decrypt_failed, lines::file_decrypt_failed};
}

RowResult failed(const FileActionOutcome&, const ArchiveFailure& failure) {
  switch (failure) {
    case ArchiveFailure::not_packed: return {row_status::compress_failed, lines::file_compress_failed};
    case ArchiveFailure::no_scratch: return {row_status::decrypt_failed, lines::file_decrypt_failed};
    case ArchiveFailure::damaged: return {row_status::unpack_failed, lines::file_unpack_failed};
    case ArchiveFailure::target_kept: return {row_status::target_kept, lines::file_unpack_failed};
  }
  return {row_status::unpack_failed, lines::file_unpack_failed};
}

}  // namespace

std::string_view stage_status(FileStage stage) {
  switch (stage) {
    case FileStage::encrypting: return row_status::encrypting;
    case FileStage::compressing: return row_status::compressing;
    case FileStage::decrypting: return row_status::decrypting;
    case FileStage::unpacking: return row_status::unpacking;
  }
  return {};
}

RowResult row_result(const FileActionOutcome& outcome) {
  if (outcome.failure) {
    return std::visit([&](const auto& failure) { return failed(outcome, failure); }, *outcome.failure);
  }
  switch (outcome.action) {
    case FileAction::encrypt: return {row_status::encrypted, lines::file_encrypted};
    case FileAction::decrypt: return {row_status::decrypted, lines::file_decrypted};
    case FileAction::decrypt_archive: return {row_status::unpacked, lines::file_decrypted};
  }
  return {row_status::decrypted, lines::file_decrypted};
}

RowOutcome handle_row(const RowServices& services, const std::string& path, std::string_view password,
                      bool compress) {
  FileActionServices actions{services.files, services.clock, services.key_seed};
  if (services.status) actions.stage = [&services](FileStage stage) { services.status(stage_status(stage)); };
  actions.step = services.step;
  actions.before_last_chunk = services.before_last_chunk;
  FileActionOutcome outcome = file_action(actions, path, password, compress);
  if (outcome.failure) {
    if (const auto message = failure_message(*outcome.failure)) services.boxes.inform(*message);
  }
  const RowResult result = row_result(outcome);
  if (services.status) services.status(result.status);
  return {result.line, std::move(outcome.object)};
}

}  // namespace quillet::core
