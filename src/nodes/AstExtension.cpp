#include "nodes/AstExtension.h"

#include "syntax/ast/NodeCast.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::nodes {

using namespace syntax::ast;
using syntax::Span;

Span AstExtension::ModifiersSpan(const MethodDecl& method) {
    const int32_t start = method.Span().Start();
    int32_t end = method.NameStart() - 1;
    if (method.Signature().ReturnsByReference)
        --end;
    return Span(start, std::max(0, end - start));
}

Span AstExtension::Combine(std::span<const Span> spans) {
    Span result = Span::Invalid();
    for (const Span& span : spans) {
        if (!span.IsValid())
            continue;
        if (!result.IsValid()) {
            result = span;
            continue;
        }
        result = Span::FromBounds(std::min(result.Start(), span.Start()), std::max(result.End(), span.End()));
    }
    return result;
}

bool AstExtension::IsPhp5Constructor(const MethodDecl* method) {
    return method && quorvale::text::EqualsIgnoreAsciiCase(method->Name().View(), u"__construct");
}

bool AstExtension::IsClass(std::u16string_view text) noexcept {
    return quorvale::text::EqualsIgnoreAsciiCase(text, u"class");
}

std::optional<PrimitiveTypeRef::PrimitiveType> AstExtension::GetLiteralPrimitiveType(const Expression* literal) {
    using P = PrimitiveTypeRef::PrimitiveType;
    if (!literal)
        return std::nullopt;
    if (NodeCast<StringLiteral>(literal) || NodeCast<BinaryStringLiteral>(literal))
        return P::String;
    if (NodeCast<LongIntLiteral>(literal))
        return P::Int;
    if (NodeCast<BoolLiteral>(literal))
        return P::Bool;
    if (NodeCast<NullLiteral>(literal))
        return P::Null;
    if (NodeCast<DoubleLiteral>(literal))
        return P::Float;
    return std::nullopt;
}

} // namespace quorvale::php::nodes
