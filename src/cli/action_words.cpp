/*
 * Turns the failures of file, text, MD5 and split operations into English words for the command
 * line. For a file action, result_words gives a short headline and failure_words the detail; both
 * visit the failure variant, and overload resolution picks the overload of result or words that
 * matches the alternative it holds. The other functions switch directly on their enum, and each
 * returns an empty view for a value that matches no case.
 */
#include "cli/action_words.h"

namespace quillet::cli {
namespace {

using format::ArchiveFailure;
using format::FileDecryptionFailure;
using format::FileEncryptionFailure;
using format::PasswordCheckFailure;

// Shared by several failure kinds so that the same situation reads alike whatever operation met
// it: not_opened and no_keys serve encryption, password checks and decryption, and damaged serves
// a file that is not encrypted.
constexpr std::string_view not_opened = "the file cannot be opened; make sure it exists and is not locked";
constexpr std::string_view damaged = "the file is damaged";
constexpr std::string_view no_keys = "the key could not be derived: not enough memory";

// Headlines depend only on the failure kind, except for archives; a failed password check reads
// "decryption failed", the same as a failed decryption.
std::string_view result(FileEncryptionFailure) { return "encryption failed"; }
std::string_view result(PasswordCheckFailure) { return "decryption failed"; }
std::string_view result(FileDecryptionFailure) { return "decryption failed"; }
std::string_view result(ArchiveFailure failure) {
  // Only not_packed reads as compression and no_scratch as decryption; every other archive
  // failure, target_kept included, reads "unpacking failed".
  if (failure == ArchiveFailure::not_packed) return "compression failed";
  if (failure == ArchiveFailure::no_scratch) return "decryption failed";
  return "unpacking failed";
}

std::string_view words(FileEncryptionFailure failure) {
  switch (failure) {
    case FileEncryptionFailure::source_not_opened: return not_opened;
    case FileEncryptionFailure::source_too_large:
      return "the file is larger than the format holds (1980 MiB for the compatible format; --strong has no such limit)";
    case FileEncryptionFailure::target_not_created: return "the output cannot be made; check that the folder can be written";
    case FileEncryptionFailure::chunk_not_read: return "the file could not be read while it was encrypted";
    case FileEncryptionFailure::source_changed: return "the file changed while it was read, so it was not encrypted";
    case FileEncryptionFailure::chunk_not_written: return "the encrypted file could not be written (is the disk full?)";
    case FileEncryptionFailure::trailer_not_confirmed: return "the written data could not be checked, so the encryption was not completed";
    case FileEncryptionFailure::keys_not_derived: return no_keys;
    case FileEncryptionFailure::target_kept: return {};  // a line of its own names the file kept
  }
  return {};
}

std::string_view words(PasswordCheckFailure failure) {
  switch (failure) {
    case PasswordCheckFailure::not_opened: return not_opened;
    case PasswordCheckFailure::not_encrypted: return damaged;
    case PasswordCheckFailure::wrong_password: return "wrong password";
    case PasswordCheckFailure::keys_not_derived: return no_keys;
  }
  return {};
}

std::string_view words(FileDecryptionFailure failure) {
  switch (failure) {
    case FileDecryptionFailure::source_not_opened: return not_opened;
    case FileDecryptionFailure::count_mismatch: return "the file is damaged (its chunk count does not fit its length)";
    case FileDecryptionFailure::target_not_created: return "the decrypted file cannot be made; check that the folder can be written";
    case FileDecryptionFailure::chunk_not_unsealed: return "a part of the file could not be decrypted; it is damaged";
    case FileDecryptionFailure::chunk_not_written: return "the decrypted file could not be written (is the disk full?)";
    case FileDecryptionFailure::damaged: return "the file is damaged or was changed; nothing was written";
    case FileDecryptionFailure::keys_not_derived: return no_keys;
    // Empty, as for the target_kept of encryption; the archive words below do the same.
    case FileDecryptionFailure::target_kept: return {};
  }
  return {};
}

std::string_view words(ArchiveFailure failure) {
  switch (failure) {
    case ArchiveFailure::not_packed: return "the zip archive could not be made";
    case ArchiveFailure::no_scratch: return "there is no room for the decrypted archive or its files";
    case ArchiveFailure::damaged: return "the archive inside is damaged or would unpack outside its folder";
    case ArchiveFailure::unsupported: return "the archive inside holds entries that cannot be unpacked here";
    case ArchiveFailure::not_unpacked:
      return "the files inside could not be written; check that the folder can be written and takes their names";
    case ArchiveFailure::no_space: return "the files inside do not fit in the free space of the folder";
    case ArchiveFailure::target_kept: return {};
  }
  return {};
}

}  // namespace

std::string_view result_words(const format::FileActionOutcome& outcome) {
  // With a failure set, the headline comes from the failure alone and the action is not read;
  // otherwise any action other than encrypt reads "decrypted".
  if (outcome.failure) return std::visit([](auto failure) { return result(failure); }, *outcome.failure);
  return outcome.action == format::FileAction::encrypt ? "encrypted" : "decrypted";
}

std::string_view failure_words(const format::FileActionFailure& failure) {
  // The detail words for the alternative held; the target_kept of encryption, decryption or an
  // archive gives an empty view.
  return std::visit([](auto value) { return words(value); }, failure);
}

std::string_view text_failure_words(format::TextFailure failure, bool encrypting) {
  switch (failure) {
    case format::TextFailure::no_password: return "no password was given";
    case format::TextFailure::passwords_differ: return "the two passwords differ";
    // encrypting changes the wording of this case only; every other text failure reads the same
    // either way.
    case format::TextFailure::no_text: return encrypting ? "there is no text to encrypt" : "there is no text to decrypt";
    case format::TextFailure::wrong_password: return "wrong password";
    case format::TextFailure::nothing_decrypted: return "the text is not an encrypted text, or it is damaged";
    case format::TextFailure::damaged: return "the encrypted text is damaged: it does not authenticate";
    case format::TextFailure::keys_not_derived: return no_keys;
  }
  return {};
}

std::string_view md5_failure_words(tools::Md5Failure failure) {
  switch (failure) {
    case tools::Md5Failure::cannot_open: return "the file cannot be opened; make sure it exists and is not locked";
    case tools::Md5Failure::read_failed: return "the file could not be read";
    case tools::Md5Failure::changed_while_read: return "the file changed while it was read; try again later";
  }
  return {};
}

std::string_view split_refusal_words(tools::SplitRefusal refusal) {
  switch (refusal) {
    case tools::SplitRefusal::incomplete: return "--size takes a whole number of kilobytes, at least 1";
    case tools::SplitRefusal::too_small: return "the file is missing or not larger than one piece";
  }
  return {};
}

std::string_view split_failure_words(tools::SplitFailure failure) {
  switch (failure) {
    case tools::SplitFailure::open_source: return "the file cannot be opened";
    // Both piece-creation failures share one sentence, so the last piece is not told apart from
    // the others.
    case tools::SplitFailure::create_piece:
    case tools::SplitFailure::create_last_piece: return "a piece cannot be made";
    case tools::SplitFailure::write_piece: return "a piece could not be written (is the disk full?)";
    case tools::SplitFailure::read_source: return "the file could not be read";
    case tools::SplitFailure::write_script: return "the merge script could not be written";
    // Unlike the target_kept of the file actions, which yields no words, a kept split target reads
    // "nothing was split".
    case tools::SplitFailure::target_kept: return "nothing was split";
  }
  return {};
}

}  // namespace quillet::cli
