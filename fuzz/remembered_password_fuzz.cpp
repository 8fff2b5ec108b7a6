// Reading the remembered password from arbitrary stored values, under arbitrary recovery key
// texts: it gives a password or nothing, and a password sealed by seal_password reads back the
// same.
#include "check.h"
#include "support/fake_secrets.h"
#include "settings/remembered_password.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace settings = quillet::settings;
using quillet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  quillet::platform::FakeSecrets secrets;
  const std::string recovery_key = input.ConsumeRandomLengthString(32);
  const std::string key_seed = input.ConsumeRandomLengthString(64);
  const std::string password = input.ConsumeRandomLengthString(64);
  const std::string stored = input.ConsumeRemainingBytesAsString();

  (void)settings::open_stored_password(secrets, stored, recovery_key, key_seed);
  (void)settings::open_stored_password(secrets, std::string(settings::sealed_prefix) + stored, recovery_key, key_seed);
  const auto sealed = settings::seal_password(secrets, password);
  require(sealed.has_value(), "the fake secrets always seal");
  require(settings::open_stored_password(secrets, *sealed, recovery_key, key_seed) == password,
          "a sealed password reads back");
  return 0;
}
