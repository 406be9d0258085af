/*
 * Answers each question about a function declared several times by asking its parts in order and
 * folding their answers. Type masks and flags accumulate over the parts, the parameter counts span
 * the widest range, and name and purity lookups stop at the first part that can answer. The
 * platform check is stricter: a single part without a finding cancels the result. It reaches each
 * part through PlatformOf, which overload selection also uses to drop candidates. Nothing is
 * cached, so each call walks the parts again.
 */
#include "types/MergedFunction.h"

#include "text/Version.h"

#include <algorithm>
#include <tuple>

namespace quorvale::php::controlflow::analysis::tables {

using nodes::typeref::TypeRefMask;

TypeRefMask MergedFunction::GetReturnType(nodes::typeref::TypeRefContext& table,
                                          const nodes::typeref::ICallSiteContext* callSite,
                                          const nodes::typeref::AnalysisContext& analysis) const {
    TypeRefMask mask;
    for (const Part& part : Parts())
        mask |= part->GetReturnType(table, callSite, analysis);
    return mask;
}

bool MergedFunction::PostFlow(const IRoutine& caller, nodes::typeref::TypeRefContext& table,
                              const nodes::typeref::ICallSiteContext* callSite,
                              std::vector<nodes::PostFlowAssertion>& result) const {
    bool any = false;
    // The call stands left of the ||, so an earlier true cannot short-circuit it. With the
    // operands swapped, later parts would never add their assertions to result.
    for (const Part& part : Parts())
        if (const auto* behavior = dynamic_cast<const nodes::IFlowThroughBehavior*>(part.get()))
            any = behavior->PostFlow(caller, table, callSite, result) || any;
    return any;
}

std::optional<bool> MergedFunction::IsPureValue() const {
    // A set answer of false ends the search too: with unset, false, true the result is false, and
    // the last part is not asked.
    for (const Part& part : Parts())
        if (std::optional<bool> pure = part->IsPureValue())
            return pure;
    return std::nullopt;
}

bool MergedFunction::ReturnsStatic() const {
    return std::any_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->ReturnsStatic(); });
}

bool MergedFunction::ReturnsByRef() const {
    return std::any_of(Parts().begin(), Parts().end(), [](const Part& p) { return p->ReturnsByRef(); });
}

nodes::NoReturnFlags MergedFunction::NoReturnFlags() const {
    nodes::NoReturnFlags flags{};
    for (const Part& part : Parts())
        flags = flags | part->NoReturnFlags();
    return flags;
}

int32_t MergedFunction::ParamsCount() const {
    int32_t count = 0;
    for (const Part& part : Parts())
        count = std::max(count, part->ParamsCount());
    return count;
}

int32_t MergedFunction::RequiredParamsCount() const {
    // Seeded from the first part because a start of 0 would win every min. Parts taking 1 to 1 and
    // 2 to 3 arguments give 1 here and 3 from ParamsCount.
    int32_t count = Parts()[0]->RequiredParamsCount();
    for (const Part& part : Parts())
        count = std::min(count, part->RequiredParamsCount());
    return count;
}

bool MergedFunction::TryGetParamByName(const syntax::VariableName& name, int32_t& index) const {
    // The index is the position in the first part that knows the name, and other parts may place
    // it elsewhere. For ($a, $b) merged with ($b), looking up b gives 1.
    for (const Part& part : Parts())
        if (part->TryGetParamByName(name, index))
            return true;
    index = -1;
    return false;
}

TypeRefMask MergedFunction::GetExpectedParamType(nodes::typeref::TypeRefContext& table, int32_t index,
                                                 const nodes::typeref::ICallSiteContext* callSite) const {
    TypeRefMask mask;
    // Each part is asked by position, even one with fewer parameters than index, so a part must be
    // able to answer for an index past its own end.
    for (const Part& part : Parts())
        mask |= part->GetExpectedParamType(table, index, callSite);
    return mask;
}

bool MergedFunction::IsParamByRef(int32_t index) const {
    return std::any_of(Parts().begin(), Parts().end(), [index](const Part& p) { return p->IsParamByRef(index); });
}

bool MergedFunction::IsParamVariadic(int32_t index) const {
    return std::any_of(Parts().begin(), Parts().end(), [index](const Part& p) { return p->IsParamVariadic(index); });
}

const nodes::INodePlatform* MergedFunction::PlatformOf(const nodes::tables::ITableFunction& function) {
    std::span<const Part> parts;
    // A merged function is its own platform view, so the pointer returned here lives no longer
    // than the function passed in.
    if (IsMerged(&function, parts))
        return dynamic_cast<const MergedFunction*>(&function);
    const nodes::IFunctionNode* node = function.AsFunctionNode();
    return node ? node->AsPlatform() : nullptr;
}

namespace {

// Unreadable versions order before every readable one.
bool VersionLess(const std::u16string& a, const std::u16string& b) {
    const auto va = text::Version::TryParse(a);
    const auto vb = text::Version::TryParse(b);
    // Two unreadable versions give false both ways, so they count as equal and the ordering stays
    // consistent.
    if (!va || !vb)
        return !va && vb;
    return std::tie(va->Major, va->Minor, va->Build, va->Revision) <
           std::tie(vb->Major, vb->Minor, vb->Build, vb->Revision);
}

} // namespace

int32_t MergedFunction::CheckTargetPlatform(const nodes::environments::IPhpEnvironment& target, std::u16string& version,
                                            std::u16string& message) const {
    version.clear();
    message.clear();
    int32_t kind = 0;
    bool haveVersion = false;
    bool first = true;
    for (const Part& part : Parts()) {
        const nodes::INodePlatform* platform = PlatformOf(*part);
        // One part without a platform view or a finding settles the result as 0. The version may
        // by then hold an earlier part's value, so it is meaningful only with a non-zero result.
        if (!platform)
            return 0;
        std::u16string partVersion;
        std::u16string partMessage;
        const int32_t partKind = platform->CheckTargetPlatform(target, partVersion, partMessage);
        if (partKind == 0)
            return 0;
        if (first || !haveVersion) {
            version = partVersion;
            haveVersion = !partVersion.empty();
            kind = partKind;
        } else {
            if (partKind != kind)
                return 0;
            // Kinds 1 and 4 keep the lowest version, kinds 2, 3 and 5 the highest: 7.4 and 8.0
            // give 7.4 here and 8.0 below. An unreadable version orders first, so it replaces a
            // readable one here but not there.
            if (kind == 1 || kind == 4) {
                if (VersionLess(partVersion, version))
                    version = partVersion;
            } else if (kind == 2 || kind == 3 || kind == 5) {
                if (VersionLess(version, partVersion))
                    version = partVersion;
            }
        }
        first = false;
    }
    return kind;
}

} // namespace quorvale::php::controlflow::analysis::tables
