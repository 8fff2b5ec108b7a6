/*
 * Tests the command-line parser. parse_options turns an argument list into either Options or a
 * UsageError. read_arguments takes option rules and whether operands are allowed, and splits the
 * arguments into named options and operands. The cases cover the accepted spellings, the refused
 * combinations, and how --help and "--" interact. std::get throws when the variant holds the other
 * alternative, so an unexpected result fails the test.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

namespace quillet::cli {
namespace {

using Arguments = std::vector<std::string>;

TEST(Options, ParsesEachCommand) {
  // Options may be mixed with files; "a" and "b" keep their order.
  auto options = std::get<Options>(parse_options({"encrypt", "--zip", "--pass", "env:PW", "a", "b"}));
  EXPECT_EQ(options.action, Action::encrypt);
  EXPECT_TRUE(options.zip);
  EXPECT_EQ(options.pass, "env:PW");
  EXPECT_EQ(options.files, (Arguments{"a", "b"}));

  // After "--", an argument starting with dashes is a file; with no --pass given, pass stays
  // nullopt rather than an empty string.
  options = std::get<Options>(parse_options({"decrypt", "x.nef", "--", "--odd name.nef"}));
  EXPECT_EQ(options.files, (Arguments{"x.nef", "--odd name.nef"}));
  EXPECT_EQ(options.pass, std::nullopt);

  // "blf" selects blowfish; text commands take no files.
  options = std::get<Options>(parse_options({"encrypt-text", "--cipher", "blf", "--raw", "--pass", "file:p.txt"}));
  EXPECT_EQ(options.action, Action::encrypt_text);
  EXPECT_EQ(options.cipher, CipherChoice::blowfish);
  EXPECT_TRUE(options.raw);

  // Without --cipher, the choice defaults to random.
  options = std::get<Options>(parse_options({"decrypt-text"}));
  EXPECT_EQ(options.cipher, CipherChoice::random);
  EXPECT_EQ(std::get<Options>(parse_options({"--help"})).action, Action::help);
  // --help after a command still makes help the action.
  EXPECT_EQ(std::get<Options>(parse_options({"decrypt", "--help"})).action, Action::help);
}

// Options as the usual tools take them: "--name=value", short names, grouped flags, "-" as a file.
TEST(Options, ReadsEachFormOfAnOption) {
  // Each row spells the same request; in the last, -f groups with -p, whose value is then the next
  // argument.
  const Arguments forms[] = {
      {"encrypt", "--pass", "env:PW", "--output", "x", "--force", "-"},
      {"encrypt", "--pass=env:PW", "--output=x", "--force", "-"},
      {"encrypt", "-p", "env:PW", "-o", "x", "-f", "-"},
      {"encrypt", "-penv:PW", "-ox", "-f", "-"},
      {"encrypt", "-fp", "env:PW", "-o", "x", "--", "-"},
  };
  for (const auto& arguments : forms) {
    const auto parsed = parse_options(arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << ::testing::PrintToString(arguments);
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.pass, "env:PW") << ::testing::PrintToString(arguments);
    EXPECT_EQ(options.output, "x") << ::testing::PrintToString(arguments);
    EXPECT_TRUE(options.force) << ::testing::PrintToString(arguments);
    EXPECT_EQ(options.files, Arguments{"-"}) << ::testing::PrintToString(arguments);
  }
  // A group of flags sets every flag in it.
  const auto quiet = std::get<Options>(parse_options({"decrypt", "-qv", "a"}));
  EXPECT_TRUE(quiet.quiet);
  EXPECT_TRUE(quiet.verbose);
  EXPECT_EQ(std::get<Options>(parse_options({"-V"})).action, Action::version);
  // "help <command>" and "<command> -h" both record that command as the help topic.
  EXPECT_EQ(std::get<Options>(parse_options({"help", "verify"})).help_topic, "verify");
  EXPECT_EQ(std::get<Options>(parse_options({"encrypt-text", "-h"})).help_topic, "encrypt-text");
}

TEST(Options, RefusesMisuse) {
  // Each row must be refused, whether for an unknown command or topic, a missing or surplus
  // operand, or an option the command does not accept.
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
      {"decrypt-text", "--zip"},
      {"encrypt", "--force=yes", "a"},  // a flag takes no value
      {"encrypt", "-o", "x", "a", "b"},  // one output of one input
      {"encrypt", "-o"},
      {"encrypt", "-x", "a"},
      {"encrypt", "--zip", "-"},        // standard input is not compressed
      {"decrypt", "-", "-"},
      {"decrypt", "--strong", "a.nef"},  // decryption reads either format
      {"--version", "extra"},
      {"help", "shred"},
  };
  for (const auto& arguments : misuses) {
    // Only the alternative is checked here, not the message.
    EXPECT_TRUE(std::holds_alternative<UsageError>(parse_options(arguments))) << ::testing::PrintToString(arguments);
  }
}

// Every command reads its arguments alike: --help before a lone "--" asks for the help, whatever
// else is there; after it every argument is an operand.
TEST(Options, HelpIsAnOptionUntilTheOptionsEnd) {
  // --help wins even after an unknown option, in place of the value of --pass, or before a stray
  // operand.
  for (const Arguments& arguments : {Arguments{"decrypt", "--bogus", "--help"}, Arguments{"encrypt", "--pass", "--help"},
                                     Arguments{"encrypt-text", "--help", "stray"}}) {
    const auto parsed = parse_options(arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << ::testing::PrintToString(arguments);
    EXPECT_EQ(std::get<Options>(parsed).action, Action::help) << ::testing::PrintToString(arguments);
  }
  // Only the first "--" ends the options; "--help" and a second "--" become files.
  const auto options = std::get<Options>(parse_options({"decrypt", "--", "--help", "--"}));
  EXPECT_EQ(options.action, Action::decrypt);
  EXPECT_EQ(options.files, (Arguments{"--help", "--"}));

  // --size is built with '\0' and true and takes a value, as the read below shows; --force is
  // built from its name alone.
  const OptionRule rules[] = {{"--size", '\0', true}, {"--force"}};
  const Arguments split{"--size", "12", "a", "--force", "--", "--size"};
  // Operands may sit between options, and "--size" after "--" is kept as an operand.
  const auto read = std::get<CommandArguments>(read_arguments(split, rules, true));
  EXPECT_EQ(read.value("--size"), "12");
  EXPECT_TRUE(read.has("--force"));
  EXPECT_EQ(read.operands, (Arguments{"a", "--size"}));
  // Returns the UsageError message, or an empty string when the arguments were accepted, so an
  // accepted case fails its comparison.
  const auto refused = [&](const Arguments& arguments, bool takes_operands) {
    const auto result = read_arguments(arguments, rules, takes_operands);
    return std::holds_alternative<UsageError>(result) ? std::get<UsageError>(result).message : "";
  };
  EXPECT_EQ(refused({"--size"}, true), "--size needs a value");
  EXPECT_EQ(refused({"--upper"}, true), "unknown option --upper");
  // With takes_operands false, any operand is refused and quoted in the message.
  EXPECT_EQ(refused({"a"}, false), "unexpected argument \"a\"");
}

}  // namespace
}  // namespace quillet::cli
