/*
 * Joins dropped paths into one text: a lone path bare, several each ending in CR LF.
 */
#include "app/drops.h"

namespace quillet::app {

std::string dropped_text(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return paths.front();
  std::string text;
  for (const auto& path : paths) text.append(path).append("\r\n");
  return text;
}

}  // namespace quillet::app
