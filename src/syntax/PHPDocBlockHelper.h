// Reading and attaching a node's doc block.
#pragma once

#include "syntax/IDocBlock.h"
#include "syntax/ast/LangElement.h"

namespace quorvale::php::syntax {

struct PHPDocBlockHelper {
    /// The doc block in the element's bag, null for no element or no block.
    static php::ast::docblock::IDocBlock* GetPHPDoc(const ast::AstNode* element);
    /// Stores `block` keyed by its class and makes the element its parent; a
    /// null block removes the element's block. The caller guarantees that no
    /// other thread touches the element (the parser, while it builds the tree).
    static void SetPHPDocNoLock(ast::LangElement& element, php::ast::docblock::IDocBlock* block);
};

} // namespace quorvale::php::syntax
