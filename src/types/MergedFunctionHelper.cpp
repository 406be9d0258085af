/*
 * Picks the overloads a call can mean by passing the split parts through successive filters:
 * argument count, target platform, then literal arguments. Whenever a filter leaves exactly one
 * candidate, that one is the choice and later filters do not run. A filter that removes everything
 * does not by itself end the search, since the next one can start again from the full set. What
 * survives all of them is merged again, provided it is smaller than the original set.
 */
#include "types/MergedFunctionHelper.h"

#include "syntax/ast/Operations.h"
#include "types/MergedFunction.h"
#include "types/SemanticUtils.h"
#include "types/TypeRefContext.h"

#include <string>
#include <vector>

namespace quorvale::php::controlflow {

using analysis::tables::MergedFunction;
using Function = std::shared_ptr<const nodes::tables::ITableFunction>;
using nodes::typeref::TypeRefMask;

namespace {

bool IsStringLiteral(const syntax::ast::Expression& e) {
    const syntax::ast::Operations op = e.Operation();
    return op == syntax::ast::Operations::StringLiteral || op == syntax::ast::Operations::BinaryStringLiteral;
}

bool IsArrayLiteral(const syntax::ast::Expression& e) {
    return e.Operation() == syntax::ast::Operations::Array;
}

// Whether a literal argument contradicts the candidate's single declared type.
bool Contradicts(const nodes::tables::ITableFunction& candidate, int32_t index, const syntax::ast::Expression& arg,
                 const nodes::typeref::ICallSiteContext* callSite) {
    // A mask is read back through the table that filled it, so both stay local and the caller's
    // own table is untouched.
    typeref::TypeRefContext table;
    const TypeRefMask expected = candidate.GetExpectedParamType(table, index, callSite);
    // An untyped, mixed or multi-type parameter might accept the literal, so only a single
    // declared type can rule a candidate out.
    if (!expected.HasTypeBits() || expected.IsMixed() || !expected.IsSingleType())
        return false;
    return (table.IsArray(expected) && IsStringLiteral(arg)) || (table.IsString(expected) && IsArrayLiteral(arg));
}

bool Single(const std::vector<Function>& candidates, Function& choice) {
    if (candidates.size() != 1)
        return false;
    choice = candidates[0];
    return true;
}

} // namespace

bool MergedFunctionHelper::TrySelectBestOverload(const Function& function,
                                                 const nodes::environments::IPhpEnvironment& target,
                                                 const syntax::ast::CallSignature& call,
                                                 const nodes::typeref::ICallSiteContext* callSite, Function& choice) {
    // Cleared before function is read, so the two references must not name the same pointer. Each
    // false return leaves it null.
    choice = nullptr;
    const std::vector<Function> overloads = MergedFunction::Split(function);
    if (overloads.empty())
        return false;
    const bool callableConvert = call.IsCallableConvert();
    std::vector<Function> candidates;
    if (!callableConvert) {
        const int32_t n = analysis::helpers::SemanticUtils::GetParamsCount(call.Parameters());
        // With two arguments, an overload taking 1 to 1 is dropped and one taking 2 to 3 stays.
        for (const Function& overload : overloads)
            if (overload->RequiredParamsCount() <= n && n <= overload->ParamsCount())
                candidates.push_back(overload);
        if (Single(candidates, choice))
            return true;
    }
    // Reached with no candidates when no overload fits the count or the count test was skipped;
    // the platform filter then sees them all.
    if (candidates.empty())
        candidates = overloads;

    std::erase_if(candidates, [&target](const Function& candidate) {
        const nodes::INodePlatform* platform = MergedFunction::PlatformOf(*candidate);
        std::u16string version;
        std::u16string message;
        // Only Removed drops a candidate; one without a platform view, or with another finding,
        // stays.
        return platform && platform->CheckTargetPlatform(target, version, message) == nodes::INodePlatform::Removed;
    });
    if (Single(candidates, choice))
        return true;

    if (!call.Parameters().empty() && !callableConvert) {
        // If the target has removed every candidate, the literal test starts from all overloads,
        // including those of the wrong count.
        if (candidates.empty())
            candidates = overloads;
        std::erase_if(candidates, [&](const Function& candidate) {
            int32_t position = 0;
            for (const syntax::ast::ActualParam& argument : call.Parameters()) {
                // The position advances before the skip below, so an argument without an
                // expression still occupies its slot and later ones keep their indexes.
                const int32_t at = position++;
                const syntax::ast::Expression* expression = argument.Expression();
                if (!expression)
                    continue;
                int32_t index = at;
                if (const auto name = argument.Name()) {
                    // A named argument is checked at this candidate's own position for that name;
                    // a candidate lacking the name cannot take the call.
                    if (!candidate->TryGetParamByName(name->Name(), index))
                        return true;
                }
                if (Contradicts(*candidate, index, *expression, callSite))
                    return true;
            }
            return false;
        });
        if (Single(candidates, choice))
            return true;
    }

    // With three overloads, two survivors become a new merged function, while three or none give
    // false.
    if (candidates.size() >= 2 && candidates.size() < overloads.size()) {
        choice = MergedFunction::Merge(std::span<const Function>(candidates));
        return true;
    }
    return false;
}

} // namespace quorvale::php::controlflow
