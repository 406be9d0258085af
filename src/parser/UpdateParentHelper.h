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
    /// The first element below `root` whose parent is not the one
    /// `UpdateParents` would give it, or null when all agree; changes nothing.
    /// Checks trees whose parents were linked as they were built.
    static const ast::LangElement* FindMisplacedParent(ast::LangElement* root);
    /// Every element below `root` loses its parent (`root` keeps its own): for
    /// a part that was linked as it was built but that the tree's traversal
    /// does not enter.
    static void ClearParents(ast::LangElement* root);

private:
    static void Walk(ast::LangElement* root, bool clear);
};

} // namespace quorvale::php::syntax
