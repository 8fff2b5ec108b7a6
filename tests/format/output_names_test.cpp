/*
 * Checks how an encrypted file's path maps to its kind and decrypted path, and how a plain path
 * gains its encrypted extension. Decryption first looks for an exact `.nef` or `.nez` extension
 * and strips it; failing that, it takes the older naming, where the file's own name holds `_加密`
 * and ends in `.bak`.
 */
#include "format/output_names.h"

#include <gtest/gtest.h>

namespace quillet::format {
namespace {

// The extension wins over the older naming, as "report_加密.nef" shows. Of two `_加密`, only the last
// becomes `_解密`.
TEST(OutputNames, DecryptionFollowsTheExtensionThenTheOlderNaming) {
  struct Case {
    std::string path;
    std::optional<EncryptedKind> kind;
    std::string output;
  };
  const Case cases[] = {
      {"D:\\docs\\plan.doc.nef", EncryptedKind::nef, "D:\\docs\\plan.doc"},
      {"/home/u/data.txt.nez", EncryptedKind::nez, "/home/u/data.txt"},
      {"D:\\work\\plan_加密.doc.bak", EncryptedKind::older_naming, "D:\\work\\plan_解密.doc"},
      {"/a.b/plan_加密.doc.bak", EncryptedKind::older_naming, "/a.b/plan_解密.doc"},  // first dot of the name
      {"D:\\v1.2\\plan_加密.doc.bak", EncryptedKind::older_naming, "D:\\v1.2\\plan_解密.doc"},
      {"D:\\v1.2\\plan_加密.bak", EncryptedKind::older_naming, "D:\\v1.2\\plan_解密"},
      {"x_加密_加密.txt.bak", EncryptedKind::older_naming, "x_加密_解密.txt"},
      {"report_加密.nef", EncryptedKind::nef, "report_加密"},
      // Only the file's own name counts: a folder named *_加密 holds ordinary files.
      {"D:\\备份_加密\\photo.jpg", std::nullopt, ""},
      {"/home/u/备份_加密/photo.jpg", std::nullopt, ""},
      {"D:\\备份_加密/photo", std::nullopt, ""},
      {"D:\\备份_加密\\plan_加密.doc.bak", EncryptedKind::older_naming, "D:\\备份_加密\\plan_解密.doc"},
      {"D:\\备份_加密\\photo.jpg.nef", EncryptedKind::nef, "D:\\备份_加密\\photo.jpg"},
      {"REPORT.NEF", std::nullopt, ""},  // exact, case-sensitive
      {"nef", EncryptedKind::nef, ""},   // no dot: the whole path is the extension
      {"plain.doc", std::nullopt, ""},
      {"file.nef.txt", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto target = decryption_target(c.path);
    // ASSERT stops a mismatched case before `*c.kind` is read from an empty optional.
    ASSERT_EQ(target.has_value(), c.kind.has_value()) << c.path;
    if (!target) continue;
    EXPECT_EQ(target->kind, *c.kind) << c.path;
    EXPECT_EQ(target->output, c.output) << c.path;
  }
}

TEST(OutputNames, EncryptionAppendsTheExtension) {
  // The flag picks `.nez` when true and `.nef` when false.
  EXPECT_EQ(encryption_target("D:\\docs\\plan.doc", false), "D:\\docs\\plan.doc.nef");
  EXPECT_EQ(encryption_target("data.txt", true), "data.txt.nez");
  EXPECT_EQ(encryption_target("noext", false), "noext.nef");
}

}  // namespace
}  // namespace quillet::format
