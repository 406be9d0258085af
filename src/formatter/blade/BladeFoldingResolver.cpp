// The Blade block finder is a template over the caller's document and range
// types, with its tables inline, so that areas below the formatter can use it
// without linking it. This unit compiles the header on its own.
#include "formatter/blade/BladeFoldingResolver.h"
