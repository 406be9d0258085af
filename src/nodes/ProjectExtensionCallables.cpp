// The method or function a PHP callable value names.
#include "nodes/ProjectExtension.h"

#include "nodes/AstExtension.h"

#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ITypeRef.h"
#include "types/TypeRefContext.h"

#include <bit>

namespace quorvale::php::nodes {

namespace {

namespace ast = syntax::ast;

/// The text of a string literal; none for any other expression.
std::optional<std::u16string> LiteralText(const ast::Expression* expression) {
    // The literal classes are tried in turn; a raw literal without a value counts as no text,
    // which differs from an empty string.
    if (const auto* utf8 = dynamic_cast<const ast::StringLiteral::Utf8StringLiteral*>(expression))
        return std::u16string(utf8->Value());
    if (const auto* simple = dynamic_cast<const ast::StringLiteral::Utf8SimpleStringLiteral*>(expression))
        return std::u16string(simple->Value());
    if (const auto* raw = dynamic_cast<const ast::StringLiteral::RawStringLiteral*>(expression))
        return raw->Value() ? std::optional<std::u16string>(raw->Value()->ToString()) : std::nullopt;
    return std::nullopt;
}

bool IsClassKeyword(std::u16string_view name) noexcept {
    constexpr std::u16string_view keyword = u"class";
    if (name.size() != keyword.size())
        return false;
    // Setting bit 0x20 lowers ASCII capitals, so 'C' (0x43) becomes 'c' (0x63). Each letter of the
    // keyword already has that bit, so nothing but its two cases can match.
    for (std::size_t i = 0; i < name.size(); ++i)
        if ((name[i] | 0x20) != keyword[i])
            return false;
    return true;
}

/// A two-item array whose second value is `second` (any when null).
const ast::ArrayEx* AsCallableArray(const ast::LangElement* element, const ast::Expression* second) {
    const auto* array = dynamic_cast<const ast::ArrayEx*>(element);
    if (!array || array->Items().size() != 2)
        return nullptr;
    // Compared by identity, not by text: in ['A', 'run'] the literal 'run' finds the array, but
    // 'A' does not.
    if (second && array->Items()[1].Value() != second)
        return nullptr;
    return array;
}

std::shared_ptr<const tables::ITableFunction> GetFunction(const project::IProject& project, std::u16string_view name) {
    const std::shared_ptr<const tables::ITables> tables = project.Tables();
    return tables ? tables->GetFunction(syntax::QualifiedName::Parse(name, true)) : nullptr;
}

/// The method `method` of a class the analysed value may hold: the first
/// class of its mask that has one. A closure stands for itself when `method`
/// is empty.
std::shared_ptr<const tables::ITableFunction> MethodOfValue(const project::IProject& project,
                                                            const ast::Expression* value, std::u16string_view method) {
    AstExtension::InferedType inferred;
    // Stops unless the value has a context and a mask with type bits. A mixed mask could hold
    // anything, so no class is picked from it.
    if (!value || !AstExtension::TryInferType(value, inferred, true) || !inferred.Context ||
        !inferred.Mask.HasTypeBits() || inferred.Mask.IsMixed())
        return nullptr;
    const controlflow::typeref::TypeRefContext& context = *inferred.Context;
    // Visits the set bits from lowest to highest; bits & (bits - 1) clears the lowest one. A mask
    // of 0b1010 looks up type 1, then type 3, and this order decides which class wins.
    for (uint64_t bits = context.GetObjectsFromMask(inferred.Mask).TypeBits(); bits; bits &= bits - 1) {
        const typeref::ITypeRefPtr& type = context.GetType(std::countr_zero(bits));
        // A closure type is itself the answer when no method name is given; with a method name it
        // is skipped, not searched as a class.
        if (type->IsLambda()) {
            if (method.empty())
                if (auto closure = std::dynamic_pointer_cast<const tables::ITableFunction>(type))
                    return closure;
            continue;
        }
        if (type->IsPrimitive() || !type->IsObject())
            continue;
        // An empty method name means the object itself is called, which PHP sends to __invoke. A
        // class without the method does not end the search; the next bit is tried.
        if (auto found = ProjectExtension::TryResolveCallable(&project, type->QualifiedName(),
                                                              method.empty() ? u"__invoke" : method))
            return found;
    }
    return nullptr;
}

std::shared_ptr<const tables::ITableFunction> ResolveArray(const project::IProject& project,
                                                           const ast::ArrayEx& array) {
    // Without a literal method name nothing can be looked up, whatever the first item is.
    const std::optional<std::u16string> method = LiteralText(array.Items()[1].Value());
    if (!method)
        return nullptr;
    const ast::Expression* target = array.Items()[0].Value();
    if (const std::optional<std::u16string> className = LiteralText(target)) {
        // An empty class name ends here instead of falling through to type inference.
        if (className->empty())
            return nullptr;
        return ProjectExtension::TryResolveCallable(&project, syntax::QualifiedName::Parse(*className, true), *method);
    }
    // The parser writes `X::class` as a class constant named "class".
    const ast::TypeRef* type = nullptr;
    if (const auto* pseudo = dynamic_cast<const ast::PseudoClassConstUse*>(target)) {
        if (pseudo->Type() == ast::PseudoClassConstUse::Types::Class)
            type = pseudo->TargetType();
    } else if (const auto* direct = dynamic_cast<const ast::DirectClassConstUse*>(target)) {
        if (IsClassKeyword(direct->Name().Value().View()))
            type = direct->TargetType();
    }
    // A target type that is neither of these two kinds falls through to the inference below, as
    // does a first item that is no class constant at all.
    if (type) {
        if (const auto* translated = dynamic_cast<const ast::TranslatedTypeRef*>(type))
            return ProjectExtension::TryResolveCallable(&project, translated->ClassName(), *method);
        if (const auto* named = dynamic_cast<const ast::ClassTypeRef*>(type))
            return ProjectExtension::TryResolveCallable(&project, named->ClassName(), *method);
    }
    // An object: the classes the analysis found for it.
    return MethodOfValue(project, target, *method);
}

} // namespace

bool ProjectExtension::TryResolveCallable(const project::IProject* project, const syntax::ast::Expression* expression,
                                          std::shared_ptr<const tables::ITableFunction>& callable) {
    // Cleared before anything can throw or return, so a caller's old value does not survive a
    // failure.
    callable = nullptr;
    if (!project)
        throw ArgumentNullException("project");
    if (!expression)
        return false;
    if (const std::optional<std::u16string> text = LiteralText(expression)) {
        const std::size_t separator = text->find(u"::");
        // Both sides must be non-empty. "A::b" has its separator at 1 and size 4, so 1 + 2 < 4
        // passes; "::b" and "A::" fail and are tried as plain text below. The first "::" splits,
        // so later ones stay in the method part.
        if (separator != std::u16string::npos && separator > 0 && separator + 2 < text->size()) {
            callable = TryResolveCallable(
                project, syntax::QualifiedName::Parse(std::u16string_view(*text).substr(0, separator), true),
                std::u16string_view(*text).substr(separator + 2));
        } else if (const ast::ArrayEx* array = AsCallableArray(expression->ContainingElement(), expression)) {
            callable = ResolveArray(*project, *array);
        } else if (dynamic_cast<const ast::FunctionCall*>(expression->ContainingElement())) {
            callable = GetFunction(*project, *text);
        } else if (const auto* concat =
                       dynamic_cast<const ast::BinaryEx::ConcatBinaryEx*>(expression->ContainingElement());
                   concat && concat->Right() == expression) {
            const auto* magic = dynamic_cast<const ast::PseudoConstUse*>(concat->Left());
            if (magic && magic->Type() == ast::PseudoConstUse::Types::Namespace) {
                // The name stays empty outside a named namespace, leaving the literal alone.
                std::u16string name;
                if (const auto* ns = ast::LookupContainingElement<ast::NamespaceDecl>(concat);
                    ns && ns->QualifiedName().HasValue())
                    name = ns->QualifiedName().QualifiedName().NamespacePhpName();
                // The texts are joined as they are: no separator is added here, so a backslash has
                // to come from one of them.
                name += *text;
                callable = GetFunction(*project, name);
            }
        }
    } else if (const ast::ArrayEx* array = AsCallableArray(expression, nullptr)) {
        if (LiteralText(array->Items()[1].Value()))
            callable = ResolveArray(*project, *array);
    } else if (const auto* variable = dynamic_cast<const ast::DirectVarUse*>(expression)) {
        // A closure, or an object called through `__invoke`.
        callable = MethodOfValue(*project, variable, {});
    }
    return callable != nullptr;
}

std::shared_ptr<const tables::ITableFunction>
ProjectExtension::TryResolveCallable(const project::IProject* project, const syntax::QualifiedName& className,
                                     std::u16string_view methodName) {
    if (!project)
        throw ArgumentNullException("project");
    if (className.Name().Value().IsEmpty() || methodName.empty())
        return nullptr;
    // Held in a local, since node is a reference obtained from this graph and GetMethod needs
    // both.
    const std::shared_ptr<controlflow::ClassRefGraph> graph = GetClassRefGraph(project);
    controlflow::ClassRefNode& node = (*graph)[className];
    // Having a node does not mean the class is declared, so the declaration is checked before its
    // methods are searched.
    if (!node.Declaration())
        return nullptr;
    return node.GetMethod(syntax::Name(methodName), true, *graph).ToMemberValue<tables::ITableFunction>().Member;
}

} // namespace quorvale::php::nodes
