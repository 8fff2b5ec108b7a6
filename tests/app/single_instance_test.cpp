/*
 * Round-trips path lists through handover_message and handed_over_paths. Each path is followed by
 * one zero byte, non-ASCII and empty paths survive unchanged, and a message whose last path lacks
 * its zero yields nullopt.
 */
#include "app/single_instance.h"

#include <gtest/gtest.h>

namespace quillet::app {
namespace {

using Paths = std::vector<std::string>;

TEST(HandoverMessage, CarriesEveryPathByteForByte) {
  const Paths cases[] = {
      {"D:\\a.txt"},
      {"D:\\my docs\\a.nef", "E:\\\xC4\xE3\xBA\xC3.doc", "\\\\server\\share\\b"},
      {"", "x"},  // an empty argument stays one
  };
  for (const auto& paths : cases) EXPECT_EQ(handed_over_paths(handover_message(paths)), paths) << paths.size();
  // The length 5 is given explicitly because the expected string holds zero bytes.
  EXPECT_EQ(handover_message({"a", "\xC4\xE3"}), std::string("a\0\xC4\xE3\0", 5));
}

TEST(HandoverMessage, AMessageThatDoesNotEndItsLastPathIsRefused) {
  for (const std::string& message : {std::string(), std::string("D:\\a.txt"), std::string("a\0b", 3)}) {
    EXPECT_EQ(handed_over_paths(message), std::nullopt) << message.size();
  }
}

}  // namespace
}  // namespace quillet::app
