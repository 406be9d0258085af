// A constant a file declares: a file-level `const` or a `define` call.
#pragma once

#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/LangElement.h"

namespace quorvale::php::syntax::ast {
class Expression;
}
namespace quorvale::php::ast::docblock {
class IDocBlock;
}

namespace quorvale::php::nodes {

class ConstantDeclarationInfo {
public:
    /// `element` is a `GlobalConstantDecl` or a `define` call.
    explicit ConstantDeclarationInfo(syntax::ast::LangElement* element) noexcept : element_(element) {}

    syntax::ast::LangElement* Element() const noexcept { return element_; }

    /// The constant's name (with the span of its name), its value and its doc
    /// block; false for a call that is not a valid `define` call.
    bool TryResolveConstant(const syntax::NamingContext* naming, syntax::QualifiedName& name, syntax::Span& nameSpan,
                            syntax::ast::Expression*& value, php::ast::docblock::IDocBlock*& docBlock) const;

private:
    syntax::ast::LangElement* element_;
};

} // namespace quorvale::php::nodes
