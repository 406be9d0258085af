/*
 * Turns class names, aliases, reserved class words and attribute arguments into type masks, in
 * which a type bit stands for an entry of the type table passed in. Methods here may add entries
 * to that table, so a mask has meaning only together with the table it was made from. Written type
 * text goes to the mask parser, while plain class names are entered in the table directly.
 * `AsObjectTypeMask` resolves `parent` through `GetParentTypeMask`, which for traits falls back to
 * doc tags and then to the classes using the trait. Import resolution also shares a per-thread
 * list of pending imports, which ends cycles.
 */
#include "types/TypeRefContextExtensions.h"

#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/GenericClassTypeRef.h"
#include "types/IRoutine.h"
#include "types/NameUtils.h"
#include "types/PendingGuard.h"
#include "types/PrimitiveTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefHelpers.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/NodeInterfaces.h"

#include <deque>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::typeref {

TypeRefMask TypeRefContextExtensions::MergeMixedAware(TypeRefContext& table, TypeRefMask a, TypeRefMask b) {
    // With both sides mixed or neither, a plain union loses nothing; the care below is for exactly
    // one mixed side.
    if (a.IsMixed() == b.IsMixed())
        return a | b;
    const TypeRefMask other = a.IsMixed() ? b : a;
    // There is no known member to keep when the other side is void or is just the explicit `mixed`
    // entry. So mixed with void stays mixed, while mixed with int becomes the `mixed` entry plus
    // int.
    if (other.IsVoid() || (IsMixedOnly(table, a) && IsMixedOnly(table, b)))
        return TypeRefMask::Mixed();
    return table.GetPrimitiveTypeMask(PhpTypeCode::Mixed) | other;
}

TypeRefMask TypeRefContextExtensions::WithPlainArrays(TypeRefContext& table, TypeRefMask mask) {
    if (mask.IsMixed() || !table.IsArray(mask))
        return mask;
    // The array bits are cleared before the one general array is added, and the remaining bits
    // pass through. For example, int|int[]|string[] becomes int plus an array of mixed.
    return TypeRefMask(mask.Value & ~table.ArraysMask().Value) | table.GetArrayTypeMask(TypeRefMask::Mixed());
}

TypeRefMask TypeRefContextExtensions::MergeMixedAware(TypeRefContext& table, std::span<const TypeRefMask> masks) {
    // Starting from void makes an empty span give void. Folding mixed and then int first gives
    // mixed, then the `mixed` entry plus int.
    TypeRefMask result;
    for (TypeRefMask mask : masks)
        result = MergeMixedAware(table, result, mask);
    return result;
}

TypeRefMask TypeRefContextExtensions::WithTypeArgs(TypeRefMask mask, TypeRefContext& table,
                                                   std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.empty() || mask.IsMixed() || !mask.IsSingleType())
        return mask;
    // The mask holds exactly one type bit here, so the count of zeros below it is the entry's
    // table index: bits 1000 in binary give index 3.
    const int32_t index = std::countr_zero(mask.TypeBits());
    // A bit beyond the table's entries names no type, and looking it up would read past the end.
    if (index >= table.Count())
        return mask;
    const syntax::QualifiedName& name = table.GetType(index)->QualifiedName();
    auto generic = std::make_shared<GenericClassTypeRef>(
        name, std::vector<TypeRefMask>(typeArguments.begin(), typeArguments.end()));
    return table.GetTypeMask(generic);
}

namespace {

using nodes::typeref::ICallSiteContext;
using nodes::typeref::ITypeContext;
using nodes::typeref::QualifiedNameSpec;
using nodes::typeref::TypeAliasRef;

TypeRefMask BitOrMixed(int32_t index) {
    // An index without a bit of its own, negative or from `MaxTypes` up, widens to mixed, so a
    // type that got no usable index is not silently dropped from the result. Index 3 gives the bit
    // of entry 3, and -1 gives mixed.
    return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

// The alias imports being resolved on this thread.
struct PendingImportedTypeResolve {
    // The class the alias is imported from, not the one importing it.
    syntax::QualifiedName ClassName;
    // The alias's name in the source class, which can differ from its local name.
    syntax::Name Alias;
    friend bool operator==(const PendingImportedTypeResolve& a, const PendingImportedTypeResolve& b) noexcept {
        return a.ClassName == b.ClassName && a.Alias == b.Alias;
    }
};
// Per thread, so that one thread resolving an alias does not look like a cycle to another thread
// resolving the same one.
thread_local std::vector<PendingImportedTypeResolve> pendingImports;
constexpr std::size_t MaxPendingImports = 16;

} // namespace

TypeRefMask TypeRefContextExtensions::GetTypeMask(TypeRefContext& table, const QualifiedNameSpec& nameSpec,
                                                  const syntax::NamingContext* naming, const ITypeContext* typeContext,
                                                  const ICallSiteContext* node) {
    if (!nameSpec.HasValue())
        return TypeRefMask();
    // Written text wins over the resolved name because it can say more than a class name, but it
    // is read only when there is a type context.
    if (!nameSpec.Written().Text().empty() && typeContext)
        return TypeRefMaskParser::GetTypeMask(table, nameSpec.Written().Text(), naming, typeContext, node);
    const syntax::QualifiedName& name = nameSpec.QualifiedName();
    // Only an unqualified name can be a reserved word; with a namespace in front it is an ordinary
    // class.
    if (name.IsSimpleName() && name.Name().IsReservedClassName())
        return table.GetTypeMaskOfReservedClassName(name.Name(), typeContext, node);
    return BitOrMixed(table.AddToContext(table.CreateClassTypeRef(name)));
}

TypeRefMask TypeRefContextExtensions::GetTypeMask(TypeRefContext& table, const TypeAliasRef* alias,
                                                  const ICallSiteContext* node) {
    if (!alias)
        return TypeRefMask();
    if (const TypeAliasRef::TypeRef* typed = alias->AsTypeRef(); typed && !typed->IsTemplate()) {
        const std::u16string_view text = typed->TypeSpec().Text();
        // Text equal to the alias's own name would lead back to this alias, so it is not parsed;
        // that case, like a missing owner, falls through to a template argument entry.
        if (!text.empty() && text != alias->Name().View() && typed->Owner())
            return TypeRefMaskParser::GetTypeMask(table, text, typed->NamingContext(), typed->Owner(), node);
    }
    return BitOrMixed(table.AddToContext(TemplateArgumentTypeRef::Create(table, *alias, node)));
}

TypeRefMask TypeRefContextExtensions::GetImportedTypeMask(TypeRefContext& table, const nodes::tables::ITables* tables,
                                                          const TypeAliasRef* alias, const ICallSiteContext* node) {
    if (!alias)
        return TypeRefMask();
    const TypeAliasRef::TypeRef* typed = alias->AsTypeRef();
    // Aliases declared locally need no lookup in another class and take the direct route.
    if (!typed || !typed->IsImported())
        return GetTypeMask(table, alias, node);
    if (!tables)
        return TypeRefMask::Mixed();
    const auto source = tables->GetClass(typed->ImportedFrom());
    if (!source)
        return TypeRefMask::Mixed();
    const syntax::Name importedName(typed->ImportedAliasName());
    // Imports nested too deep give up as a cycle does.
    PendingGuard<PendingImportedTypeResolve> guard(pendingImports, {typed->ImportedFrom(), importedName},
                                                   MaxPendingImports);
    // If T of class B comes from A, and A's T comes from B again, the pair (B, T) is met while
    // still pending and the result is mixed instead of endless recursion. The guard must stay
    // alive through the lookup below for this to work.
    if (!guard.Entered())
        return TypeRefMask::Mixed();
    TypeRefMask mask;
    if (source->TryGetTypeArgument(table, importedName, node, mask))
        return mask;
    return TypeRefMask::Mixed();
}

TypeRefMask TypeRefContextExtensions::GetParentTypeMask(TypeRefContext& table, const ITypeContext* typeContext,
                                                        const nodes::tables::ITypeInheritanceGraph* subTypes,
                                                        std::span<const TypeRefMask> typeArguments) {
    if (!typeContext)
        return TypeRefMask::Mixed();
    const TypeRefMask answer = typeContext->GetParentTypeRef(table);
    // Void and mixed both count as no real answer, and only these go on to the trait lookup.
    if (answer.HasTypeBits() && !answer.IsMixed())
        return typeArguments.empty() ? answer : WithTypeArgs(answer, table, typeArguments);
    // Only a routine leads to its enclosing type here; for other contexts the cast gives null and
    // the context's own answer is returned, even when it is void.
    const auto* routine = dynamic_cast<const analysis::IRoutine*>(typeContext);
    const nodes::tables::ITableType* trait = routine ? routine->TypeCtx() : nullptr;
    if (!subTypes || !trait || !trait->IsTrait())
        return answer;
    TypeRefMask result = ResolveTraitParentTypeMask(table, *trait);
    // A mixed result can mean that the trait has no usable tags, so the classes using it may still
    // tell more.
    if (!result.HasTypeBits() || result.IsMixed()) {
        // The parents of the classes that use the trait.
        const auto users = subTypes->GetTraitUsers(trait->QualifiedName());
        if (!users.empty()) {
            // The mixed result is dropped first, or it would add the `mixed` entry to the union of
            // the parents. The merge keeps known parents even when one user's parent is mixed.
            result = TypeRefMask();
            for (const auto& user : users)
                if (user)
                    result = MergeMixedAware(table, result, user->GetParentTypeRef(table));
        }
    }
    // Users without a parent can leave the union void, which becomes mixed because a trait's
    // parent is then unknown rather than absent.
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

TypeRefMask TypeRefContextExtensions::GetStaticTypeMask(TypeRefContext& table, const ITypeContext* typeContext,
                                                        const ICallSiteContext* callSite,
                                                        std::span<const TypeRefMask> typeArguments) {
    if (callSite) {
        const TypeRefMask calling = callSite->GetCallingTypeRef(table, typeArguments);
        // A calling type that is void or mixed is less precise than the enclosing class, so it
        // gives way to the self type below.
        if (calling.HasTypeBits() && !calling.IsMixed())
            return calling;
    }
    if (!typeContext)
        return TypeRefMask::Mixed();
    // Late static binding can name a derived class at run time, hence the subclasses flag.
    return typeContext->GetSelfTypeRef(table).WithSubclasses(true);
}

TypeRefMask TypeRefContextExtensions::ResolveTraitParentTypeMask(TypeRefContext& table,
                                                                 const nodes::tables::ITableType& trait) {
    const nodes::ITypeNode* node = trait.AsTypeNode();
    const nodes::INodeWithDocBlock* withDoc = node ? node->AsNodeWithDocBlock() : nullptr;
    const auto* block = withDoc ? withDoc->DocBlock() : nullptr;
    if (!block)
        return TypeRefMask::Mixed();
    // The shared pointer must outlive the loop, since the parser is handed only the raw pointer.
    const std::shared_ptr<const syntax::NamingContext> naming = NameUtils::CreateNamingContext(node);
    TypeRefMask result;
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next()) {
        const auto* tag = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
        if (!tag || (!dynamic_cast<const doccomments::ExtendsTag*>(tag) &&
                     !dynamic_cast<const doccomments::RequireExtendsTag*>(tag)))
            continue;
        if (tag->TypeName().IsEmpty())
            continue;
        // This is a plain union, so one tag that reads as mixed makes the whole result mixed, and
        // `GetParentTypeMask` then turns to the trait's users. The trait itself is the context in
        // which the tag text is read.
        result |= TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), naming.get(), &trait, nullptr);
    }
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

namespace {

const syntax::QualifiedName* NamedClass(const syntax::ast::TypeRef* type) {
    namespace ast = syntax::ast;
    // The returned pointer refers into the syntax node and is valid only as long as that node is.
    // A null type or a form without a class name gives null.
    if (const auto* named = type ? ast::NodeCast<ast::ClassTypeRef>(type) : nullptr)
        return &named->ClassName();
    if (const auto* translated = type ? ast::NodeCast<ast::TranslatedTypeRef>(type) : nullptr)
        return &translated->ClassName();
    return nullptr;
}

const syntax::NamingContext* NamingOf(const ITypeContext* typeContext) {
    // A null context fails both casts and yields a null naming context.
    if (const auto* element = dynamic_cast<const TypeContextExtensions::TypeContext*>(typeContext))
        return &NameUtils::GetNamingContext(element->Element());
    if (const auto* routine = dynamic_cast<const analysis::IRoutine*>(typeContext))
        return routine->NamingCtx();
    return nullptr;
}

} // namespace

TypeRefMask TypeRefContextExtensions::AsObjectTypeMask(TypeRefContext& table, const syntax::ast::TypeRef* type,
                                                       const ITypeContext* typeContext, ClassRefGraph* graph,
                                                       bool useInferredType) {
    namespace ast = syntax::ast;
    // The written form tells `self`, `static`, `parent` and `$var`; a class
    // name keeps its translation (the name with its namespace).
    if (const auto* translated = type ? ast::NodeCast<ast::TranslatedTypeRef>(type) : nullptr)
        if (const auto* written = translated->AsWritten();
            written && (ast::NodeCast<ast::ReservedTypeRef>(written) || ast::NodeCast<ast::IndirectTypeRef>(written)))
            type = written;
    TypeRefMask result;
    if (const auto* reserved = type ? ast::NodeCast<ast::ReservedTypeRef>(type) : nullptr) {
        // `parent` is taken apart from the other reserved words so that the graph's inheritance
        // data can serve inside traits; without a graph, only the context and the trait's tags can
        // answer.
        if (reserved->Type() == ast::ReservedTypeRef::ReservedType::Parent)
            result = GetParentTypeMask(table, typeContext, graph ? &graph->SubTypes() : nullptr, {});
        else
            result = table.GetTypeMaskOfReservedClassName(reserved->Type(), typeContext, nullptr);
    } else if (const auto* indirect = type ? ast::NodeCast<ast::IndirectTypeRef>(type) : nullptr) {
        const TypeRefMask mask = table.GetTypeMaskFromIndirectType(*indirect, typeContext, useInferredType);
        // Non-object members are dropped because they can't be the class of an object: int|Foo
        // leaves Foo.
        result = table.GetObjectsFromMask(mask);
        // A string may hold the name of any class, so string|Foo gives Foo plus `object` with
        // subclasses. Mixed is excluded because it is no evidence of a string.
        if (useInferredType && !mask.IsMixed() && table.IsString(mask))
            result |= table.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true);
    } else {
        result = table.GetObjectsFromMask(table.GetTypeMask(type, typeContext, nullptr));
    }
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

bool TypeRefContextExtensions::TryGetArrayShapeTypeMask(TypeRefContext& table, const ITypeContext* typeContext,
                                                        const ICallSiteContext* node,
                                                        const syntax::ast::AttributeElement& attribute,
                                                        TypeRefMask& mask) {
    namespace ast = syntax::ast;
    // Cleared up front so that every false return leaves void in the output.
    mask = TypeRefMask();
    const syntax::QualifiedName* name = NamedClass(attribute.ClassType());
    // PHP class names ignore case, so the comparison does too.
    if (!name || !text::EqualsIgnoreAsciiCase(name->Name().View(), u"ArrayShape"))
        return false;
    const auto arguments = attribute.CallSignature().Parameters();
    if (arguments.empty()) {
        mask = table.GetPrimitiveTypeMask(PhpTypeCode::Array);
        return true;
    }
    const auto parts = name->Namespaces();
    const auto* literal = ast::NodeCast<ast::ArrayEx>(arguments[0].Expression());
    if (parts.size() != 2 || !text::EqualsIgnoreAsciiCase(parts[0].View(), u"JetBrains") ||
        !text::EqualsIgnoreAsciiCase(parts[1].View(), u"PhpStorm") || !literal)
        return false;
    const syntax::NamingContext* naming = NamingOf(typeContext);
    // The parser gets an empty global context in place of null, while reserved class words below
    // still receive the caller's context as it is.
    const ITypeContext* context = typeContext ? typeContext : &TypeContextExtensions::EmptyGlobal();
    std::deque<std::u16string> keys; // the keys' text must live until the shape is made
    std::vector<TypeRefContext::KeyedItem> items;
    for (const ast::ArrayItem& item : literal->Items()) {
        // An item with neither key nor value contributes nothing to the shape; one with only a
        // value is kept without a key.
        if (!item.Index() && !item.Value())
            continue;
        TypeRefContext::KeyedItem keyed;
        if (const ast::Expression* index = item.Index()) {
            keyed.KeySpan = index->Span();
            // A deque keeps earlier elements in place as it grows, so keys already stored stay
            // valid.
            if (auto text = TypeRefHelpers::StringLiteralText(index))
                keyed.Key = keys.emplace_back(std::move(*text));
            else if (const auto* number = ast::NodeCast<ast::LongIntLiteral>(index)) {
                // Integer keys are stored as their decimal text, so `5 => 'int'` and `'5' =>
                // 'int'` get the same key, as in PHP arrays.
                const std::string digits = std::to_string(number->Value());
                keyed.Key = keys.emplace_back(digits.begin(), digits.end());
            }
        }
        // Mixed stands for a value that is neither a string literal nor a `::class` constant with
        // a recognized target.
        keyed.Value = TypeRefMask::Mixed();
        // In `['id' => 'int', 'owner' => User::class]`, the text `int` is parsed as a type here,
        // while `User::class` takes the branch below and enters class User in the table.
        if (auto text = TypeRefHelpers::StringLiteralText(item.Value())) {
            keyed.Value = TypeRefMaskParser::GetTypeMask(table, *text, naming, context, node);
        } else if (const ast::TypeRef* classType = TypeRefHelpers::ClassConstantTarget(item.Value())) {
            if (const auto* reserved = ast::NodeCast<ast::ReservedTypeRef>(classType))
                keyed.Value = table.GetTypeMaskOfReservedClassName(reserved->Type(), typeContext, nullptr);
            else if (const syntax::QualifiedName* target = NamedClass(classType))
                keyed.Value = target->IsSimpleName() && target->Name().IsReservedClassName()
                                  ? table.GetTypeMaskOfReservedClassName(target->Name(), typeContext, nullptr)
                                  : BitOrMixed(table.AddToContext(table.CreateClassTypeRef(*target)));
        }
        items.push_back(keyed);
    }
    // Must run while `keys` is still in scope, since the items refer to its text.
    mask = table.GetArrayTypeMask(std::span<const TypeRefContext::KeyedItem>(items));
    return true;
}

} // namespace quorvale::php::controlflow::typeref
