// The intrinsic functions analysed in place: a visitor whose function calls
// ask the intrinsic rules first, the way the call handling does, and the
// target PHP version of a project.
#pragma once

#include "flow/TablesAnalysisVisitor.h"
#include "project/container/ProjectContainer.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::controlflow::analysis::testing {

/// Gives the project an environment of that PHP version ("8.0" and the
/// like); none leaves it without a version.
void SetPhpVersion(nodes::project::containers::ProjectContainer& project, std::optional<std::u16string_view> version);

/// Routes a direct call of a function without namespace through
/// `HandleIntrinsicCall`, as step 4 of the call handling does; any other
/// call, and an intrinsic that leaves the call to the ordinary path, goes
/// to the visitor's own call handling.
class IntrinsicCallsVisitor : public TablesAnalysisVisitor {
public:
    using TablesAnalysisVisitor::TablesAnalysisVisitor;
    TypeRefMask HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch, Access access) override;

    /// One call the intrinsic rules were asked about, with the value they
    /// left on it.
    struct Asked {
        std::u16string Name;
        int32_t Branch = 0;
        bool Handled = false;
        std::optional<FactValue> Value;
    };
    std::vector<Asked> Intrinsics;
};

} // namespace quorvale::php::controlflow::analysis::testing
