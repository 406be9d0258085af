#include "IntrinsicFlowSupport.h"

#include "flow/PhpMemberResolution.h"
#include "syntax/ast/Expressions.h"
#include "text/Version.h"
#include "types/ExpressionValue.h"

namespace quorvale::php::controlflow::analysis::testing {

namespace {

class VersionEnvironment final : public nodes::environments::IPhpEnvironment {
public:
    explicit VersionEnvironment(std::optional<text::Version> version) : id_{u"PHP", {}, version} {}
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    nodes::environments::PhpEnvironmentId id_;
};

} // namespace

void SetPhpVersion(nodes::project::containers::ProjectContainer& project, std::optional<std::u16string_view> version) {
    project.SetEnvironment(
        std::make_shared<VersionEnvironment>(version ? text::Version::TryParse(*version) : std::nullopt));
}

IntrinsicCallsVisitor::TypeRefMask IntrinsicCallsVisitor::HandleFunctionCall(syntax::ast::FunctionCall& x,
                                                                             int32_t branch, Access access) {
    auto* direct = dynamic_cast<syntax::ast::DirectFcnCall*>(&x);
    if (direct && !direct->IsMemberOf() && !x.CallSignature().IsCallableConvert()) {
        bool known = false;
        const auto function = helpers::PhpMemberResolution::GetFunction(*DeclarationTables(), WellKnownTables(),
                                                                        direct->FullName(), known);
        if (function && function->QualifiedName().IsSimpleName()) {
            const bool handled =
                HandleIntrinsicCall(x, CallInfo{direct->NameSpan(), function->QualifiedName()}, function, branch);
            Intrinsics.push_back({std::u16string(function->QualifiedName().Name().View()), branch, handled,
                                  ExpressionValue::GetValue(&x)});
            if (handled)
                return TypeRefMask(x.TypeRefMask());
        }
    }
    return TablesAnalysisVisitor::HandleFunctionCall(x, branch, access);
}

} // namespace quorvale::php::controlflow::analysis::testing
