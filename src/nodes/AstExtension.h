// Questions about declarations: the span of a method's modifiers, the union
// of spans, the constructor, the primitive type of a literal.
#pragma once

#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Span.h"

#include <optional>
#include <span>
#include <string_view>

namespace quorvale::php::nodes {

class AstExtension {
public:
    AstExtension() = delete;

    /// From the declaration's start to just before its name, without the
    /// blank before the name (and without a `&` with the character before it).
    static syntax::Span ModifiersSpan(const syntax::ast::MethodDecl& method);
    /// The smallest span holding every valid span; the invalid span when none is valid.
    static syntax::Span Combine(std::span<const syntax::Span> spans);
    /// A method named "__construct" (ignoring case).
    static bool IsPhp5Constructor(const syntax::ast::MethodDecl* method);
    /// "class" in any ASCII letter case.
    static bool IsClass(std::u16string_view text) noexcept;
    /// The primitive type of a literal; none for null and for other nodes.
    static std::optional<syntax::ast::PrimitiveTypeRef::PrimitiveType>
    GetLiteralPrimitiveType(const syntax::ast::Expression* literal);
};

} // namespace quorvale::php::nodes
