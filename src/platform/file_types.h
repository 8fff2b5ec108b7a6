// File types that open with this program when the user opens such a file in the shell.
#pragma once

#include <string>
#include <vector>

namespace quillet::platform {

struct FileType {
  std::string id;           // the file type's own name ("Quillet.EncryptedFile")
  std::string description;  // what the shell calls such files (GBK)
  std::vector<std::string> extensions;  // with their dots: ".nef"
};

// Registrations for the current user only: no administrator rights, no other user affected.
class FileTypes {
public:
  virtual ~FileTypes() = default;
  // Files with the type's extensions open with this program, which gets the file's path as its
  // argument; the shell is told. True when everything was written.
  virtual bool associate(const FileType& type) = 0;
  // Removes exactly what associate() wrote; an extension that another program has taken over
  // since keeps its new owner. True when nothing of the registration is left.
  virtual bool dissociate(const FileType& type) = 0;
};

}  // namespace quillet::platform
