// Test helper: the class name of a syntax node the caret grammar made.
#pragma once

#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"

#include <string>

namespace quorvale::php::codesense::parser::testing {

// Returns the class name as a fixed literal, because the text of typeid names differs between
// compilers. The tests run from top to bottom and the first match wins. A dynamic_cast also
// succeeds for classes derived from the one asked, so when adding a class that derives from one in
// the chain, put its test before that of its base, or the base's name is returned.
inline std::string NodeName(const syntax::ast::LangElement* node) {
    namespace ast = syntax::ast;
    // A missing node has its own text, so an expectation can tell "nothing was made" from "a node
    // of another class".
    if (!node)
        return "null";
    if (dynamic_cast<const ast::LongIntLiteral*>(node))
        return "LongIntLiteral";
    if (dynamic_cast<const ast::DoubleLiteral*>(node))
        return "DoubleLiteral";
    if (dynamic_cast<const ast::StringLiteral*>(node))
        return "StringLiteral";
    if (dynamic_cast<const ast::BoolLiteral*>(node))
        return "BoolLiteral";
    if (dynamic_cast<const ast::NullLiteral*>(node))
        return "NullLiteral";
    if (dynamic_cast<const ast::DirectVarUse*>(node))
        return "DirectVarUse";
    if (dynamic_cast<const ast::IndirectVarUse*>(node))
        return "IndirectVarUse";
    if (dynamic_cast<const ast::GlobalConstUse*>(node))
        return "GlobalConstUse";
    if (dynamic_cast<const ast::PseudoClassConstUse*>(node))
        return "PseudoClassConstUse";
    if (dynamic_cast<const ast::DirectClassConstUse*>(node))
        return "DirectClassConstUse";
    if (dynamic_cast<const ast::PseudoConstUse*>(node))
        return "PseudoConstUse";
    if (dynamic_cast<const ast::ClassTypeRef*>(node))
        return "ClassTypeRef";
    if (dynamic_cast<const ast::ReservedTypeRef*>(node))
        return "ReservedTypeRef";
    if (dynamic_cast<const ast::IndirectTypeRef*>(node))
        return "IndirectTypeRef";
    if (dynamic_cast<const ast::NewEx*>(node))
        return "NewEx";
    if (dynamic_cast<const ast::DirectStFldUse*>(node))
        return "DirectStFldUse";
    if (dynamic_cast<const ast::DirectStMtdCall*>(node))
        return "DirectStMtdCall";
    if (dynamic_cast<const ast::IndirectFcnCall*>(node))
        return "IndirectFcnCall";
    if (dynamic_cast<const ast::DirectFcnCall*>(node))
        return "DirectFcnCall";
    if (dynamic_cast<const ast::ItemUse*>(node))
        return "ItemUse";
    if (dynamic_cast<const ast::ConditionalEx*>(node))
        return "ConditionalEx";
    // Reached for a non-null node of a class outside the chain. A test that needs to tell such
    // nodes apart has to add a branch here first.
    return "other";
}

} // namespace quorvale::php::codesense::parser::testing
