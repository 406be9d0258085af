// The declaration predicates of SemanticUtils: parameters, attributes,
// deprecation, never-returning routines and overridable members.
#include "types/SemanticUtils.h"

#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis::helpers {

namespace {

using namespace syntax::ast;

/// The class named by an attribute, when it is written as a class name.
std::optional<syntax::QualifiedName> AttributeClassName(const AttributeElement* attribute) {
    if (!attribute || !attribute->ClassType())
        return std::nullopt;
    const TypeRef* type = attribute->ClassType();
    // Any other kind of type reference yields no name, so an attribute written that way can never
    // match.
    if (NodeCast<ClassTypeRef>(type) || NodeCast<TranslatedTypeRef>(type))
        return type->QualifiedName();
    return std::nullopt;
}

// Goes through groups and attributes in order and stops at the first whose class name satisfies
// `match`. `found` is cleared first, so it is null whenever the result is false. Absent groups and
// attributes are skipped and do not end the search.
template <class Match>
bool FindAttribute(NodeArray<AttributeGroup> groups, const AttributeElement*& found, Match match) {
    found = nullptr;
    for (const AttributeGroup* group : groups) {
        if (!group)
            continue;
        for (const AttributeElement* attribute : group->Attributes()) {
            std::optional<syntax::QualifiedName> name = AttributeClassName(attribute);
            if (name && match(*name)) {
                found = attribute;
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Keeps the position of the last required parameter instead of counting the required ones. For
// `($a, $b = 1, $c, $d = 2)` the count goes to 1 at `$a`, stays at `$b`, jumps to 3 at `$c` and
// stays at `$d`, giving 3.
int32_t SemanticUtils::GetRequiredParamsCount(NodeArray<FormalParam> parameters) noexcept {
    int32_t count = 0;
    int32_t index = 0;
    for (const FormalParam* parameter : parameters) {
        if (!parameter)
            break;
        ++index;
        if (!parameter->DefaultValue() && !parameter->IsVariadicParam())
            count = index;
    }
    return count;
}

bool SemanticUtils::HasAttribute(NodeArray<AttributeGroup> groups, std::u16string_view name,
                                 const AttributeElement*& attribute) {
    // Cleared here as well because the return for an empty name never gets to FindAttribute.
    attribute = nullptr;
    if (name.empty())
        return false;
    return FindAttribute(groups, attribute, [name](const syntax::QualifiedName& candidate) {
        // Only the last part of the name is compared, so `Deprecated` is found in any namespace,
        // as in `Foo\Deprecated`.
        return text::EqualsIgnoreCase(candidate.Name().View(), name);
    });
}

bool SemanticUtils::HasAttribute(NodeArray<AttributeGroup> groups, const syntax::QualifiedName& name,
                                 const AttributeElement*& attribute) {
    return FindAttribute(groups, attribute,
                         [&name](const syntax::QualifiedName& candidate) { return candidate == name; });
}

// The attribute is tried before the doc comment and wins when both are present, even if it gives
// no reason. A true result with an empty `reason` therefore means deprecated without a known text.
bool SemanticUtils::IsDeprecated(const LangElement* element, std::optional<std::u16string>& reason) {
    reason.reset();
    if (!element)
        return false;
    const AttributeElement* attribute = nullptr;
    if (HasAttribute(AstExtensions::GetAttributes(*element), u"Deprecated", attribute)) {
        std::span<const ActualParam> arguments = attribute->CallSignature().Parameters();
        int32_t index = syntax::SyntaxFacts::FindArgument(arguments, u"reason", 0);
        // With no such argument, or one that is not a string literal, such as a constant or a
        // concatenation, the element is still deprecated and `reason` stays unset.
        if (index >= 0 && index < static_cast<int32_t>(arguments.size()))
            if (const auto* literal = NodeCast<StringLiteral>(arguments[index].Expression()))
                reason = literal->ToString();
        return true;
    }
    const auto* block = doccomments::DocCommentExtensions::GetPHPDoc(element);
    // The entries form a linked list. A missing block starts the loop at null, so it ends at once.
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::DeprecatedTag*>(entry)) {
            reason = tag->Text().ToU16String();
            return true;
        }
    return false;
}

// Only the bare type counts, as no wrapper is looked through here.
bool SemanticUtils::NeverReturns(const TypeRef* typeHint) noexcept {
    const auto* primitive = NodeCast<PrimitiveTypeRef>(typeHint);
    return primitive && primitive->Type() == PrimitiveTypeRef::PrimitiveType::Never;
}

bool SemanticUtils::NeverReturns(const php::ast::docblock::IDocBlock* block) {
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::ReturnTag*>(entry)) {
            // The comparison covers the whole text and respects case, so `never|int` and `Never`
            // do not match. A tag that does not match leaves the search running, since a later one
            // may.
            std::u16string_view type = tag->TypeName().View();
            if (type == u"never" || type == u"never-return")
                return true;
        }
    return false;
}

bool SemanticUtils::NeverReturns(NodeArray<AttributeGroup> groups) {
    const AttributeElement* attribute = nullptr;
    // The order matters: HasAttribute sets `attribute`, which is still null when the lookup fails
    // and must not be dereferenced then.
    return HasAttribute(groups, u"NoReturn", attribute) && attribute->CallSignature().Parameters().empty();
}

bool SemanticUtils::CanBeOverriden(const nodes::tables::ITableTypeMember* member) {
    if (!member)
        return false;
    // The modifiers are bit flags, so one mask tests all three at once. A plain protected member
    // leaves no bit and passes; a `final protected` one keeps the final bit and fails.
    auto attributes = static_cast<uint32_t>(member->MemberAttributes());
    constexpr uint32_t sealed = static_cast<uint32_t>(syntax::PhpMemberAttributes::Private) |
                                static_cast<uint32_t>(syntax::PhpMemberAttributes::Static) |
                                static_cast<uint32_t>(syntax::PhpMemberAttributes::Final);
    return (attributes & sealed) == 0;
}

} // namespace quorvale::php::controlflow::analysis::helpers
