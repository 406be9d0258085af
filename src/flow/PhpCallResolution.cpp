// The call half of the member resolution: which function a name calls, and
// which of a receiver's methods accept a call.
#include "flow/PhpMemberResolution.h"

#include "syntax/ast/CallSignature.h"
#include "types/SemanticUtils.h"
#include "types/nodes/IEloquentQueryMethod.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis::helpers {

namespace {

/// A mixin entry whose methods may be called statically too.
constexpr uint32_t StaticMixinFlag = 8;

/// The methods a filter put aside, lent per thread so that a warm
/// resolution allocates nothing.
std::vector<ResolvedMember<nodes::tables::ITableFunction>>& RemovedList() {
    thread_local std::vector<ResolvedMember<nodes::tables::ITableFunction>> removed;
    return removed;
}

} // namespace

std::shared_ptr<const nodes::tables::ITableFunction>
PhpMemberResolution::GetFunction(const ITables& tables, const ITables* wellKnown,
                                 const syntax::TranslatedQualifiedName& name, bool& found) {
    const syntax::QualifiedName& written = name.Name().QualifiedName();
    // An unqualified name inside a namespace falls back to the global one.
    const std::optional<syntax::QualifiedName>& fallback = name.FallbackName();
    const bool tryFallback = fallback && *fallback != written;
    std::shared_ptr<const ITableFunction> function = tables.GetFunction(written);
    if (!function && tryFallback)
        function = tables.GetFunction(*fallback);
    // Only the project's tables make a function known: one of a disabled
    // extension is typed from the well-known tables yet still unknown.
    found = static_cast<bool>(function);
    if (!function && wellKnown) {
        function = wellKnown->GetFunction(written);
        if (!function && tryFallback)
            function = wellKnown->GetFunction(*fallback);
    }
    return function;
}

ResolveMemberResult<nodes::tables::ITableFunction>
PhpMemberResolution::ResolveMethodCall(const IRoutine& routine, ClassRefGraph& graph, TypeRefContext& context,
                                       std::vector<ResolvedMember<ITableFunction>>& result, TypeRefMask receiver,
                                       const syntax::ast::TypeRef* type, const syntax::Name& name,
                                       const syntax::ast::CallSignature* signature) {
    const std::u16string_view magic =
        IsStaticCall(routine, graph, type) == StaticCall::Yes ? std::u16string_view(u"__callStatic")
                                                              : std::u16string_view(u"__call");
    // One reference captured: the function keeps it inline, no allocation.
    const std::function<std::shared_ptr<const ITableFunction>(const ITableType&)> getter =
        [&name](const ITableType& declaration) { return declaration.GetMethod(name); };
    ResolveMemberResult<ITableFunction> answer =
        ResolveMember<ITableFunction>(routine, graph, context, result, receiver, type, getter, magic);
    if (answer.Count < 2)
        return answer;
    // Of several declarations those that accept the call are meant; when
    // none does, all of them stay.
    const std::size_t start = result.size() - static_cast<std::size_t>(answer.Count);
    std::vector<ResolvedMember<ITableFunction>>& removed = RemovedList();
    removed.clear();
    // The filter captures one pointer, which the function keeps inline.
    struct Call {
        const IRoutine& Routine;
        ClassRefGraph& Graph;
        const syntax::ast::TypeRef* Type;
        const syntax::ast::CallSignature* Signature;
    } call{routine, graph, type, signature};
    const std::function<bool(const ResolvedMember<ITableFunction>&)> accepts =
        [&call](const ResolvedMember<ITableFunction>& entry) {
            return IsValidMethodCall(call.Routine, call.Graph, *entry.Member, entry.Flags, call.Type, call.Signature);
        };
    if (!FilterMembers<ITableFunction>(result, start, static_cast<std::size_t>(answer.Count), accepts, removed))
        // Removed last to first: back in their order.
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            result.push_back(std::move(*it));
    removed.clear();
    answer.Count = static_cast<int32_t>(result.size() - start);
    return answer;
}

bool PhpMemberResolution::IsValidMethodCall(const IRoutine& routine, ClassRefGraph& graph,
                                            const ITableFunction& method, uint32_t flags,
                                            const syntax::ast::TypeRef* type,
                                            const syntax::ast::CallSignature* signature) {
    const nodes::tables::ITableTypeMember* member = method.AsTypeMember();
    const bool declaredStatic =
        member && (member->MemberAttributes() & syntax::PhpMemberAttributes::Static) == syntax::PhpMemberAttributes::Static;
    if (!declaredStatic && (flags & StaticMixinFlag) == 0 && IsStaticCall(routine, graph, type) == StaticCall::Yes &&
        !dynamic_cast<const nodes::tables::IEloquentQueryMethod*>(&method))
        return false;
    if (!signature || signature->IsCallableConvert())
        return true;
    const int32_t given = SemanticUtils::GetParamsCount(signature->Parameters());
    const int32_t required = method.RequiredParamsCount();
    const int32_t count = method.ParamsCount();
    if (given < required)
        return false;
    if (given == required)
        return true;
    return given <= count || (count > 0 && method.IsParamVariadic(count - 1));
}

} // namespace quorvale::php::controlflow::analysis::helpers
