// Sets the containing element of every node of a finished tree.
#pragma once

#include "syntax/ast/LangElement.h"

namespace quorvale::php::syntax {

class UpdateParentHelper {
public:
    /// Every language element below `root` gets its parent: exactly the
    /// children the default traversal visits. Iterative, so the depth of the
    /// tree costs no stack; nothing for a null root.
    static void UpdateParents(ast::LangElement* root);
};

} // namespace quorvale::php::syntax
