/*
 * Collects property types in a map made at the first record, merging repeated records of a key,
 * then hands them over together. Records stay in this object until WriteProperties passes them to
 * the dynamic tables, and GetPropertyType reads this map alone. Masks are merged through typeCtx_,
 * which also goes along with each written mask.
 */
#include "flow/RoutineDynamicProperties.h"

#include "nodes/Routines.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/LangElement.h"
#include "text/Exceptions.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"

namespace quorvale::php::controlflow::analysis {

RoutineDynamicProperties::RoutineDynamicProperties(typeref::TypeRefContext* typeCtx,
                                                   std::shared_ptr<const IRoutine> routine)
    : typeCtx_(typeCtx), routine_(std::move(routine)) {
    if (!typeCtx_)
        throw ArgumentNullException("typeCtx");
    if (!routine_)
        throw ArgumentNullException("routine");
}

bool RoutineDynamicProperties::IsValid(const DynamicPropertyKey& key) noexcept {
    return !key.Class.Name().View().empty() && !key.Property.View().empty();
}

nodes::typeref::TypeRefMask RoutineDynamicProperties::GetPropertyType(const DynamicPropertyKey& key) const {
    if (!map_)
        return TypeRefMask();
    const auto found = map_->find(key);
    return found == map_->end() ? TypeRefMask() : found->second;
}

void RoutineDynamicProperties::SetPropertyType(const DynamicPropertyKey& key, TypeRefMask mask) {
    // Leaving before the map is made keeps Empty() true when no mask had type bits.
    if (!mask.HasTypeBits())
        return;
    if (!map_)
        map_ = std::make_unique<std::unordered_map<DynamicPropertyKey, TypeRefMask>>();
    auto [at, added] = map_->try_emplace(key, mask);
    // Both masks must belong to typeCtx_, since the merge reads them through it.
    if (!added)
        at->second = typeref::TypeRefContextExtensions::MergeMixedAware(*typeCtx_, at->second, mask);
}

void RoutineDynamicProperties::Clear() noexcept {
    if (map_)
        map_->clear();
}

void RoutineDynamicProperties::WriteProperties(const nodes::tables::IDynamicTables& tables) const {
    if (Empty())
        return;
    const syntax::ast::LangElement* element = routine_->Element();
    const syntax::SourceUnit* unit = element ? element->ContainingSourceUnit() : nullptr;
    if (!unit)
        return;
    // A method run of a type Job gives Job::run; a function outside any type gives just run. The
    // enclosing declaration supplies the prefix when the routine has no type context.
    std::u16string owner;
    if (const nodes::tables::ITableType* type = routine_->TypeCtx())
        owner = type->QualifiedName().ToString() + u"::";
    else if (const auto* declaration = syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(element))
        owner = declaration->QualifiedName().ToString() + u"::";
    if (const auto* routine = dynamic_cast<const RoutineBase*>(routine_.get()))
        owner += routine->Name().ToString();
    // The Empty() check above guarantees that map_ is not null here.
    for (const auto& [key, mask] : *map_)
        tables.SetDynamicProperty(key, unit->FilePath(), owner, *typeCtx_, mask);
}

} // namespace quorvale::php::controlflow::analysis
