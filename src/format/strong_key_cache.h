// The Argon2id derivation of the strong format is slow on purpose. A job that encrypts or decrypts
// many files keeps one cache, so each password and salt is derived once for the whole job; every
// file then gets keys of its own from that and its own salt.
#pragma once

#include <memory>

namespace quillet::format {

class StrongKeyCache {
 public:
  StrongKeyCache();
  ~StrongKeyCache();
  StrongKeyCache(const StrongKeyCache&) = delete;
  StrongKeyCache& operator=(const StrongKeyCache&) = delete;

  struct State;
  [[nodiscard]] State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quillet::format
