/*
 * Runs the ordinary call analysis and copies what it left on the node, so that tests can inspect
 * calls inside real code. The environment set here supplies the PHP version of the project being
 * analysed.
 */
#include "IntrinsicFlowSupport.h"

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

// Replaces the project's environment, so it has to run before the analysis that should see the
// version.
void SetPhpVersion(nodes::project::containers::ProjectContainer& project, std::optional<std::u16string_view> version) {
    project.SetEnvironment(
        std::make_shared<VersionEnvironment>(version ? text::Version::TryParse(*version) : std::nullopt));
}

CallRecordingVisitor::TypeRefMask CallRecordingVisitor::HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch,
                                                                           Access access) {
    // The base runs first because the value recorded below is read from the node afterwards.
    const TypeRefMask mask = TablesAnalysisVisitor::HandleFunctionCall(x, branch, access);
    // Method calls and calls through an expression are analysed but not recorded.
    if (auto* direct = dynamic_cast<syntax::ast::DirectFcnCall*>(&x); direct && !direct->IsMemberOf())
        Calls.push_back({std::u16string(direct->SimpleName().View()), branch, ExpressionValue::GetValue(&x)});
    return mask;
}

} // namespace quorvale::php::controlflow::analysis::testing
