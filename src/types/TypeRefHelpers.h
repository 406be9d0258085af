// Assignability of masks entry by entry, as the argument checks of a call
// use it: every target entry is asked, so that every template parameter
// records what it is given.
#pragma once

#include "types/TypeRefContext.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}

namespace quorvale::php::controlflow::typeref {

class TypeRefHelpers {
public:
    TypeRefHelpers() = delete;

    /// True when the masks share a type bit; otherwise every entry of
    /// `target` is asked (all of them) and any yes is the answer. A mixed
    /// target with a void source is false.
    static bool IsAssignableFrom(TypeRefContext& table, TypeRefMask target, TypeRefMask source,
                                 const syntax::ast::Expression* sourceExpression, ClassRefGraph* graph,
                                 std::unique_ptr<nodes::typeref::TemplateBindings>* bindings);

    /// The text of a string literal of any of its forms; none for anything else.
    static std::optional<std::u16string> StringLiteralText(const syntax::ast::Expression* expression);

    /// The class of `X::class` (either form the parser gives it); null for
    /// anything else.
    static const syntax::ast::TypeRef* ClassConstantTarget(const syntax::ast::Expression* expression);

    /// The class entries of a mask: objects that are not the `object`
    /// keyword or an object shape; none for mixed.
    static TypeRefMask ClassEntries(const TypeRefContext& table, TypeRefMask mask) noexcept {
        return TypeRefMask(table.GetObjectsFromMask(mask).Value & ~table.PrimitivesMask().Value);
    }
};

} // namespace quorvale::php::controlflow::typeref
