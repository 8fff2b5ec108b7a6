#include "cli/options.h"

#include <gtest/gtest.h>

namespace quillet::cli {
namespace {

using Arguments = std::vector<std::string>;

TEST(Options, ParsesEachCommand) {
  auto options = std::get<Options>(parse_options({"encrypt", "--zip", "--pass", "env:PW", "a", "b"}));
  EXPECT_EQ(options.action, Action::encrypt);
  EXPECT_TRUE(options.zip);
  EXPECT_EQ(options.pass, "env:PW");
  EXPECT_EQ(options.files, (Arguments{"a", "b"}));

  options = std::get<Options>(parse_options({"decrypt", "x.nef", "--", "--odd name.nef"}));
  EXPECT_EQ(options.files, (Arguments{"x.nef", "--odd name.nef"}));
  EXPECT_EQ(options.pass, std::nullopt);

  options = std::get<Options>(parse_options({"encrypt-text", "--cipher", "blf", "--raw", "--pass", "file:p.txt"}));
  EXPECT_EQ(options.action, Action::encrypt_text);
  EXPECT_EQ(options.cipher, CipherChoice::blowfish);
  EXPECT_TRUE(options.raw);

  options = std::get<Options>(parse_options({"decrypt-text"}));
  EXPECT_EQ(options.cipher, CipherChoice::random);
  EXPECT_EQ(std::get<Options>(parse_options({"--help"})).action, Action::help);
  EXPECT_EQ(std::get<Options>(parse_options({"decrypt", "--help"})).action, Action::help);
}

TEST(Options, RefusesMisuse) {
  const Arguments misuses[] = {
      {},
      {"shred", "a"},
      {"encrypt"},                              // no files
      {"encrypt", "--pass"},                    // no value
      {"encrypt", "--pass", "secret", "a"},     // a password in the argument list
      {"encrypt", "--cipher", "aes", "a"},      // texts only
      {"encrypt-text", "--cipher", "des"},
      {"encrypt-text", "stray"},
      {"decrypt", "--zip", "a.nef"},
      {"decrypt", "--raw", "a.nef"},
      {"decrypt-text", "--verbose"},
  };
  for (const auto& arguments : misuses) {
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse_options(arguments))) << ::testing::PrintToString(arguments);
  }
}

}  // namespace
}  // namespace quillet::cli
