/*
 * Maps the outcome of one file action to the row's status text and log line, and runs that action
 * for a batch row. handle_row builds the action's services from RowServices and routes stage
 * changes to status texts through stage_status. After the action it shows any failure's message
 * box, then the final status from row_result. The failed overloads, one per failure type, pick the
 * status and line for each failure.
 */
#include "pages/files/batch_row.h"

#include "pages/files/file_messages.h"

namespace quillet::pages {
namespace {

namespace lines = log::lines;

RowResult failed(const format::FileActionOutcome&, const format::FileEncryptionFailure& failure) {
  // Only target_kept gets its own status; every other encryption failure shows encrypt_failed, and
  // all of them write the same encrypt-failed log line.
  return {failure == format::FileEncryptionFailure::target_kept ? row_status::target_kept : row_status::encrypt_failed,
          lines::file_encrypt_failed};
}

RowResult failed(const format::FileActionOutcome&, const format::PasswordCheckFailure&) {
  return {row_status::decrypt_failed, lines::file_decrypt_failed};
}

RowResult failed(const format::FileActionOutcome& outcome, const format::FileDecryptionFailure& failure) {
  // A .nez file is decrypted into a scratch file of its own, which nothing else can hold.
  const bool kept = failure == format::FileDecryptionFailure::target_kept && outcome.action == format::FileAction::decrypt;
  // Whatever the status, every decryption failure writes the decrypt-failed log line.
  return {kept ? row_status::target_kept : row_status::decrypt_failed, lines::file_decrypt_failed};
}

RowResult failed(const format::FileActionOutcome&, const format::ArchiveFailure& failure) {
  switch (failure) {
    case format::ArchiveFailure::not_packed: return {row_status::compress_failed, lines::file_compress_failed};
    // A missing scratch file counts as a decryption failure, not an unpacking one, in both the
    // status and the log line.
    case format::ArchiveFailure::no_scratch: return {row_status::decrypt_failed, lines::file_decrypt_failed};
    case format::ArchiveFailure::damaged:
    case format::ArchiveFailure::unsupported:
    case format::ArchiveFailure::not_unpacked:
    case format::ArchiveFailure::no_space: return {row_status::unpack_failed, lines::file_unpack_failed};
    // The status says the old file was kept, while the log line still records a failed unpacking.
    case format::ArchiveFailure::target_kept: return {row_status::target_kept, lines::file_unpack_failed};
  }
  // Reached only for a value outside the listed enumerators; it falls back to the unpacking
  // failure.
  return {row_status::unpack_failed, lines::file_unpack_failed};
}

}  // namespace

std::string_view stage_status(format::FileStage stage) {
  switch (stage) {
    case format::FileStage::encrypting: return row_status::encrypting;
    case format::FileStage::compressing: return row_status::compressing;
    case format::FileStage::decrypting: return row_status::decrypting;
    case format::FileStage::unpacking: return row_status::unpacking;
  }
  return {};
}

RowResult row_result(const format::FileActionOutcome& outcome) {
  if (outcome.failure) {
    // The failure variant's alternative picks the failed overload; outcome is passed along so a
    // decryption failure can check the action.
    return std::visit([&](const auto& failure) { return failed(outcome, failure); }, *outcome.failure);
  }
  switch (outcome.action) {
    case format::FileAction::encrypt: return {row_status::encrypted, lines::file_encrypted};
    case format::FileAction::decrypt: return {row_status::decrypted, lines::file_decrypted};
    // An unpacked archive shows its own status but logs the same line as a plain decryption.
    case format::FileAction::decrypt_archive: return {row_status::unpacked, lines::file_decrypted};
  }
  return {row_status::decrypted, lines::file_decrypted};
}

RowOutcome handle_row(const RowServices& services, const std::string& path, std::string_view password,
                      bool compress) {
  format::FileActionServices actions{services.files, services.clock, services.key_seed, services.format,
                                     services.strong_keys};
  // actions.stage stays empty when the row has no status callback, so stages are then not reported
  // at all.
  if (services.status) actions.stage = [&services](format::FileStage stage) { services.status(stage_status(stage)); };
  actions.step = services.step;
  actions.before_last_chunk = services.before_last_chunk;
  format::FileActionOutcome outcome = file_action(actions, path, password, compress);
  if (outcome.failure) {
    // A failure without a message, such as a kept target, shows no box.
    if (const auto message = failure_message(*outcome.failure)) services.boxes.inform(*message);
  }
  const RowResult result = row_result(outcome);
  if (services.status) services.status(result.status);
  // failed depends only on whether a failure was reported. The outcome's object is moved into the
  // result, since outcome is not used again.
  return {result.line, std::move(outcome.object), outcome.failure.has_value()};
}

}  // namespace quillet::pages
