/*
 * Gives the system tick count, in milliseconds since boot, as seconds.
 */
#include "cli/elapsed_time.h"

#include <windows.h>

namespace quillet::cli {

double ElapsedTime::now() { return static_cast<double>(::GetTickCount64()) / 1000.0; }

}  // namespace quillet::cli
