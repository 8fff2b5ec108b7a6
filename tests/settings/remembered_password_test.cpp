/*
 * Tests how the last encryption's kind and password are kept in the settings and read back.
 * remember_password stores the kind as a number and the password sealed by the platform secrets
 * service, behind a "dpapi:" prefix. recall_password unseals that form and also reads an older
 * form, which is encrypted with the recovery key text. PasswordRecorder serves jobs that encrypt
 * many files: it seals each new password once but rewrites both values after every file. A value
 * that neither form reads gives no password and shows no message.
 */
#include "settings/remembered_password.h"

#include "format/text_cipher.h"
#include "crypto/base64.h"
#include "settings/key_settings.h"
#include "settings/setting_names.h"
#include "support/fake_secrets.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

namespace quillet::settings {
namespace {

class RememberedPasswordTest : public ::testing::Test {
protected:
  std::string stored() { return fake_.settings.read_setting_text(names::last_password); }

  test_support::FakeServices fake_;
  ui::Services& services_ = fake_.services;
  // Used to build the older form with the same recovery key text and seed that recall_password
  // uses when the settings hold no key text of their own.
  crypto::KeyTexts keys_ = crypto::default_key_texts();
};

TEST_F(RememberedPasswordTest, EachEncryptionStoresItsKindAndTheSealedPassword) {
  // With nothing stored, the kind is none and no password comes back.
  EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::none);
  EXPECT_EQ(recall_password(services_), std::nullopt);

  remember_password(services_, PasswordKind::text, "文本密码 p");
  // The text kind is stored as 1 and, further down, the file kind as 2.
  EXPECT_EQ(fake_.settings.read_setting_number(names::last_type), 1);
  EXPECT_TRUE(stored().starts_with("dpapi:")) << stored();
  // The plain password does not appear anywhere in the stored value.
  EXPECT_EQ(stored().find("文本密码"), std::string::npos);
  EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::text);
  EXPECT_EQ(recall_password(services_), "文本密码 p");

  // Only the last encryption is remembered.
  remember_password(services_, PasswordKind::file, "q");
  EXPECT_EQ(fake_.settings.read_setting_number(names::last_type), 2);
  EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::file);
  EXPECT_EQ(recall_password(services_), "q");
  // Remembering and recalling show no box.
  EXPECT_TRUE(fake_.boxes.shown().empty());
}

TEST_F(RememberedPasswordTest, TheOlderFormUnderTheRecoveryKeyTextStillReads) {
  fake_.settings.write_setting(names::last_password,
                               format::encrypt_text_legacy("旧的密码", keys_.recovery_key, 128, keys_.key_seed));
  EXPECT_EQ(recall_password(services_), "旧的密码");

  // A recovery key text of this installation's own, from the settings, is the one used.
  const std::string own_key(crypto::key_text_length, 'A');
  fake_.settings.write_setting(names::recovery_key, own_key);
  fake_.settings.write_setting(names::last_password, format::encrypt_text_legacy("p2", own_key, 128, keys_.key_seed));
  EXPECT_EQ(recall_password(services_), "p2");
  EXPECT_TRUE(fake_.boxes.shown().empty());
}

TEST_F(RememberedPasswordTest, AValueNeitherFormReadsGivesNoPasswordAndNoMessage) {
  // Flipping one bit makes the older form reject the value instead of returning altered text.
  std::string damaged = format::encrypt_text_legacy("p", keys_.recovery_key, 128, keys_.key_seed);
  damaged[damaged.size() - 10] ^= 1;  // inside the verifier
  // Empty text, an empty or undecodable sealed part, bytes the secrets service never sealed, plain
  // text, a damaged older form, one made with another key text, and bytes that are not text at
  // all.
  for (const std::string& value : {
           std::string(),
           std::string("dpapi:"),
           std::string("dpapi:not base64!"),
           "dpapi:" + crypto::base64_encode("bytes nobody sealed"),
           std::string("plain password"),
           damaged,
           format::encrypt_text_legacy("p", "another key", 128, keys_.key_seed),  // another key text
           std::string(200, '\xFF'),
       }) {
    fake_.settings.write_setting(names::last_password, value);
    EXPECT_EQ(recall_password(services_), std::nullopt) << value;
  }
  fake_.settings.write_setting(names::last_password, std::int32_t{7});  // a value of the other kind
  EXPECT_EQ(recall_password(services_), std::nullopt);
  EXPECT_TRUE(fake_.boxes.shown().empty());
}

TEST_F(RememberedPasswordTest, APasswordTheSystemWillNotSealIsNotKept) {
  struct RefusingSecrets final : platform::Secrets {
    std::optional<std::string> protect(std::string_view) override { return std::nullopt; }
    std::optional<std::string> unprotect(std::string_view) override { return std::nullopt; }
  } refusing;
  // These services use secrets that refuse both sealing and unsealing; fake_.services keeps the
  // working fake secrets.
  ui::Services services = fake_.with({.secrets = &refusing});
  // A password is remembered first with working secrets, so there is an earlier value for the
  // refused one to remove.
  remember_password(services_, PasswordKind::file, "earlier file password");
  remember_password(services, PasswordKind::text, "p");
  EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::text);
  // The kind still changes to text, but no password value is left, not even the earlier one.
  EXPECT_FALSE(fake_.settings.raw(names::last_password).has_value());
  EXPECT_EQ(recall_password(services), std::nullopt);
}

// A job that encrypts many files with one password seals it once, and still leaves the values as
// remembering after every file would: its kind over another kind's, and each new password.
TEST_F(RememberedPasswordTest, ARecorderSealsEachPasswordOnceAndWritesAfterEveryFile) {
  struct CountingSecrets final : platform::Secrets {
    platform::FakeSecrets inner;
    bool refuse = false;
    int sealed = 0;
    // Counts every sealing request, whether it is refused or not.
    std::optional<std::string> protect(std::string_view plain) override {
      ++sealed;
      return refuse ? std::nullopt : inner.protect(plain);
    }
    std::optional<std::string> unprotect(std::string_view sealed_bytes) override {
      return inner.unprotect(sealed_bytes);
    }
  } secrets;
  ui::Services services = fake_.with({.secrets = &secrets});
  PasswordRecorder recorder(services, PasswordKind::file);
  // Three files with one password give a single sealing request.
  for (int file = 0; file < 3; ++file) recorder.remember("文件密码 1");
  EXPECT_EQ(secrets.sealed, 1);
  EXPECT_EQ(recall_password(services), "文件密码 1");

  remember_password(services, PasswordKind::text, "text password");  // another job, meanwhile
  // The recorder's next file rewrites the kind and the password from its already sealed copy. This
  // undoes the other job's values without sealing again.
  recorder.remember("文件密码 1");
  EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::file);
  EXPECT_EQ(recall_password(services), "文件密码 1");
  EXPECT_EQ(secrets.sealed, 2) << "once by the recorder, once by the other job";

  // A different password is sealed anew.
  recorder.remember("文件密码 2");  // the password box changed during the job
  EXPECT_EQ(recall_password(services), "文件密码 2");
  EXPECT_EQ(secrets.sealed, 3);

  // A password the system will not seal is not kept, after every file.
  secrets.refuse = true;
  PasswordRecorder refused(services, PasswordKind::file);
  // One refused sealing request, which brings the count to 4.
  refused.remember("p");
  // fake_.services seals with the default fake secrets, so this request is not counted; it stores
  // a text password.
  remember_password(fake_.services, PasswordKind::text, "text password");
  // The same password makes no new sealing request, yet the recorder still sets the kind to file
  // and removes the password the other job stored.
  refused.remember("p");
  EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::file);
  EXPECT_FALSE(fake_.settings.raw(names::last_password).has_value());
  EXPECT_EQ(secrets.sealed, 4);
}

TEST_F(RememberedPasswordTest, UnknownKindsReadAsNone) {
  // Neither 1 (text) nor 2 (file): zero, a number past the known kinds, and a negative one.
  for (const std::int32_t value : {0, 3, -1}) {
    fake_.settings.write_setting(names::last_type, value);
    EXPECT_EQ(remembered_kind(fake_.settings), PasswordKind::none) << value;
  }
}

}  // namespace
}  // namespace quillet::settings
