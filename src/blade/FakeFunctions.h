// Function names that projections call so that later stages can find the
// Blade constructs (imports, props, rendered directives, layouts) in the
// parsed PHP by name.
#pragma once

#include "syntax/Name.h"

namespace quorvale::php::blade {

struct FakeFunctions {
    static const syntax::Name& Use();
    static const syntax::Name& Props();
    static const syntax::Name& Aware();
    static const syntax::Name& Render();
    static const syntax::Name& Error();
    static const syntax::Name& Extends();
};

} // namespace quorvale::php::blade
