#include "types/MergedClass.h"

#include "types/MergedConstant.h"
#include "types/MergedFunction.h"
#include "types/MergedVar.h"
#include "types/TypeRefContext.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis::tables {

using nodes::typeref::QualifiedNameSpec;
using nodes::typeref::TypeRefMask;

MergedClass::MergedClass(std::vector<Part> parts) : MergedTableNode(std::move(parts)) {
    // Parts are immutable, so the combined lists are made once.
    bool conflict = false;
    for (const Part& part : Parts()) {
        const QualifiedNameSpec& base = part->BaseClassName();
        if (!base.HasValue())
            continue;
        if (!baseClassName_.HasValue())
            baseClassName_ = base;
        else if (!(baseClassName_.QualifiedName() == base.QualifiedName()))
            conflict = true;
    }
    if (conflict)
        baseClassName_ = {};
    for (const Part& part : Parts())
        for (const QualifiedNameSpec& nameSpec : part->Implements())
            if (std::none_of(implements_.begin(), implements_.end(),
                             [&](const QualifiedNameSpec& s) { return s.QualifiedName() == nameSpec.QualifiedName(); }))
                implements_.push_back(nameSpec);
}

nodes::typeref::TypeAliasRefs MergedClass::TypeArguments() const {
    nodes::typeref::TypeAliasRefs found;
    for (const Part& part : Parts()) {
        const nodes::typeref::TypeAliasRefs arguments = part->TypeArguments();
        if (arguments.empty())
            continue;
        if (found.empty())
            found = arguments;
        else if (arguments.size() != found.size())
            return {};
    }
    return found;
}

bool MergedClass::IsFinal() const {
    return std::all_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->IsFinal(); });
}
bool MergedClass::IsInterface() const {
    return std::all_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->IsInterface(); });
}
bool MergedClass::IsEnum() const {
    return std::all_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->IsEnum(); });
}
bool MergedClass::IsTrait() const {
    return std::all_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->IsTrait(); });
}
bool MergedClass::IsAbstract() const {
    return std::all_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->IsAbstract(); });
}
bool MergedClass::IsAnonymous() const {
    return std::all_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->IsAnonymous(); });
}

namespace {

template <class TMerged, class T, class Ask>
std::shared_ptr<const T> MergeMembers(std::span<const std::shared_ptr<const nodes::tables::ITableType>> parts,
                                      Ask&& ask) {
    // The usual answer comes from one part alone: hand it back as it is and
    // build the list only when a second part answers too.
    std::shared_ptr<const T> first;
    std::vector<std::shared_ptr<const T>> found;
    for (const auto& part : parts) {
        std::shared_ptr<const T> answer = ask(*part);
        if (!answer)
            continue;
        if (!first && found.empty()) {
            first = std::move(answer);
            continue;
        }
        if (first) {
            TMerged::SplitToList(first, found);
            first = nullptr;
        }
        TMerged::SplitToList(answer, found);
    }
    if (first)
        return first;
    return TMerged::Merge(std::span<const std::shared_ptr<const T>>(found));
}

} // namespace

std::shared_ptr<const nodes::tables::ITableFunction> MergedClass::GetMethod(const syntax::Name& name) const {
    return MergeMembers<MergedFunction, nodes::tables::ITableFunction>(
        Parts(), [&](const nodes::tables::ITableType& t) { return t.GetMethod(name); });
}

std::shared_ptr<const nodes::tables::ITableConstant> MergedClass::GetConstant(std::u16string_view name) const {
    return MergeMembers<MergedConstant, nodes::tables::ITableConstant>(
        Parts(), [&](const nodes::tables::ITableType& t) { return t.GetConstant(name); });
}

std::shared_ptr<const nodes::tables::ITableField> MergedClass::GetField(const syntax::VariableName& name) const {
    return MergeMembers<MergedVar, nodes::tables::ITableField>(
        Parts(), [&](const nodes::tables::ITableType& t) { return t.GetField(name); });
}

TypeRefMask MergedClass::GetSelfTypeRef(nodes::typeref::TypeRefContext& table) const {
    if (IsTrait())
        return TypeRefMask::Mixed();
    const syntax::QualifiedName& name = QualifiedName();
    if (name.IsSimpleName() && name.Name().IsReservedClassName())
        return table.GetTypeMaskOfReservedClassName(name.Name(), this, nullptr);
    const int32_t index = table.AddToContext(table.CreateClassTypeRef(name));
    return index >= 0 && index <= 61 ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

TypeRefMask MergedClass::GetParentTypeRef(nodes::typeref::TypeRefContext& table) const {
    TypeRefMask mask;
    for (const Part& part : Parts())
        mask |= part->GetParentTypeRef(table);
    return mask;
}

bool MergedClass::TryGetTypeArgument(nodes::typeref::TypeRefContext& table, const syntax::Name& templateName,
                                     const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const {
    for (const Part& part : Parts())
        if (part->TryGetTypeArgument(table, templateName, callSite, mask))
            return true;
    mask = TypeRefMask();
    return false;
}

void MergedClass::CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                                const controlflow::ClassRefNode& visited,
                                const controlflow::ClassRefNode& start) const {
    for (const Part& part : Parts())
        if (const nodes::IClassWithMixins* mixins = MixinsOf(*part))
            mixins->CollectMixins(result, graph, visited, start);
}

const nodes::IClassWithMixins* MergedClass::MixinsOf(const nodes::tables::ITableType& type) {
    std::span<const Part> parts;
    if (IsMerged(&type, parts))
        return dynamic_cast<const MergedClass*>(&type);
    const nodes::ITypeNode* node = type.AsTypeNode();
    return node ? node->AsClassWithMixins() : nullptr;
}

} // namespace quorvale::php::controlflow::analysis::tables
