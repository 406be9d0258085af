#include "types/TypeRefContextExtensions.h"

#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "types/GenericClassTypeRef.h"
#include "types/IRoutine.h"
#include "types/NameUtils.h"
#include "types/PrimitiveTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/NodeInterfaces.h"

#include <vector>

namespace quorvale::php::controlflow::typeref {

TypeRefMask TypeRefContextExtensions::MergeMixedAware(TypeRefContext& table, TypeRefMask a, TypeRefMask b) {
    if (a.IsMixed() == b.IsMixed())
        return a | b;
    const TypeRefMask other = a.IsMixed() ? b : a;
    if (other.IsVoid() || (IsMixedOnly(table, a) && IsMixedOnly(table, b)))
        return TypeRefMask::Mixed();
    return table.GetPrimitiveTypeMask(PhpTypeCode::Mixed) | other;
}

TypeRefMask TypeRefContextExtensions::MergeMixedAware(TypeRefContext& table, std::span<const TypeRefMask> masks) {
    TypeRefMask result;
    for (TypeRefMask mask : masks)
        result = MergeMixedAware(table, result, mask);
    return result;
}

TypeRefMask TypeRefContextExtensions::WithTypeArgs(TypeRefMask mask, TypeRefContext& table,
                                                   std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.empty() || mask.IsMixed() || !mask.IsSingleType())
        return mask;
    const int32_t index = std::countr_zero(mask.TypeBits());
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
    return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

// The alias imports being resolved on this thread.
struct PendingImportedTypeResolve {
    syntax::QualifiedName ClassName;
    syntax::Name Alias;
    friend bool operator==(const PendingImportedTypeResolve& a, const PendingImportedTypeResolve& b) noexcept {
        return a.ClassName == b.ClassName && a.Alias == b.Alias;
    }
};
thread_local std::vector<PendingImportedTypeResolve> pendingImports;
constexpr std::size_t MaxPendingImports = 16;

// Enters an import and leaves it on every way out, exceptions included.
class PendingImportGuard {
public:
    explicit PendingImportGuard(PendingImportedTypeResolve entry) {
        if (pendingImports.size() >= MaxPendingImports)
            return;
        for (const auto& pending : pendingImports)
            if (pending == entry)
                return;
        pendingImports.push_back(std::move(entry));
        entered_ = true;
    }
    PendingImportGuard(const PendingImportGuard&) = delete;
    PendingImportGuard& operator=(const PendingImportGuard&) = delete;
    ~PendingImportGuard() {
        if (entered_)
            pendingImports.pop_back();
    }
    bool Entered() const noexcept { return entered_; }

private:
    bool entered_ = false;
};

} // namespace

TypeRefMask TypeRefContextExtensions::GetTypeMask(TypeRefContext& table, const QualifiedNameSpec& spec,
                                                  const syntax::NamingContext* naming, const ITypeContext* typeContext,
                                                  const ICallSiteContext* node) {
    if (!spec.HasValue())
        return TypeRefMask();
    if (!spec.Spec().Text().empty() && typeContext)
        return TypeRefMaskParser::GetTypeMask(table, spec.Spec().Text(), naming, typeContext, node);
    const syntax::QualifiedName& name = spec.QualifiedName();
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
    if (!typed || !typed->IsImported())
        return GetTypeMask(table, alias, node);
    if (!tables)
        return TypeRefMask::Mixed();
    const auto source = tables->GetClass(typed->ImportedFrom());
    if (!source)
        return TypeRefMask::Mixed();
    const syntax::Name importedName(typed->ImportedAliasName());
    PendingImportGuard guard({typed->ImportedFrom(), importedName});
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
    if (answer.HasTypeBits() && !answer.IsMixed())
        return typeArguments.empty() ? answer : WithTypeArgs(answer, table, typeArguments);
    const auto* routine = dynamic_cast<const analysis::IRoutine*>(typeContext);
    const nodes::tables::ITableType* trait = routine ? routine->TypeCtx() : nullptr;
    if (!subTypes || !trait || !trait->IsTrait())
        return answer;
    TypeRefMask result = ResolveTraitParentTypeMask(table, *trait);
    if (!result.HasTypeBits() || result.IsMixed()) {
        // The parents of the classes that use the trait.
        const auto users = subTypes->GetTraitUsers(trait->QualifiedName());
        if (!users.empty()) {
            result = TypeRefMask();
            for (const auto& user : users)
                if (user)
                    result = MergeMixedAware(table, result, user->GetParentTypeRef(table));
        }
    }
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

TypeRefMask TypeRefContextExtensions::GetStaticTypeMask(TypeRefContext& table, const ITypeContext* typeContext,
                                                        const ICallSiteContext* callSite,
                                                        std::span<const TypeRefMask> typeArguments) {
    if (callSite) {
        const TypeRefMask calling = callSite->GetCallingTypeRef(table, typeArguments);
        if (calling.HasTypeBits() && !calling.IsMixed())
            return calling;
    }
    if (!typeContext)
        return TypeRefMask::Mixed();
    return typeContext->GetSelfTypeRef(table).WithSubclasses(true);
}

TypeRefMask TypeRefContextExtensions::ResolveTraitParentTypeMask(TypeRefContext& table,
                                                                 const nodes::tables::ITableType& trait) {
    const nodes::ITypeNode* node = trait.AsTypeNode();
    const nodes::INodeWithDocBlock* withDoc = node ? node->AsNodeWithDocBlock() : nullptr;
    const auto* block = withDoc ? withDoc->DocBlock() : nullptr;
    if (!block)
        return TypeRefMask::Mixed();
    const std::shared_ptr<const syntax::NamingContext> naming = NameUtils::CreateNamingContext(node);
    TypeRefMask result;
    for (const auto* entry = block->GetEntries(); entry; entry = entry->Next()) {
        const auto* tag = dynamic_cast<const doccomments::TypeVarDescTag*>(entry);
        if (!tag || (!dynamic_cast<const doccomments::ExtendsTag*>(tag) &&
                     !dynamic_cast<const doccomments::RequireExtendsTag*>(tag)))
            continue;
        if (tag->TypeName().IsEmpty())
            continue;
        result |= TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), naming.get(), &trait, nullptr);
    }
    return result.HasTypeBits() ? result : TypeRefMask::Mixed();
}

} // namespace quorvale::php::controlflow::typeref
