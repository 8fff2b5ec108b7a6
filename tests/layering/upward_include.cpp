// Built only by the layering test: a file of the platform layer that includes a header of the
// widget layer above it. It must not build.
#include "ui/widgets.h"
