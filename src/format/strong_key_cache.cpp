#include "format/strong_key_cache.h"

namespace quillet::format {

struct StrongKeyCache::State {};

StrongKeyCache::StrongKeyCache() : state_(std::make_unique<State>()) {}
StrongKeyCache::~StrongKeyCache() = default;

}  // namespace quillet::format
