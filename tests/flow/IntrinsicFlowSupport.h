// The intrinsic functions analysed in place: a visitor that records what
// each function call was left with, and the target PHP version of a project.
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

/// Records, for each direct function call, the branch it was analysed for
/// and the value the call was left with.
class CallRecordingVisitor : public TablesAnalysisVisitor {
public:
    using TablesAnalysisVisitor::TablesAnalysisVisitor;
    TypeRefMask HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch, Access access) override;

    /// One call, by the simple name written, with the value left on it.
    struct Asked {
        std::u16string Name;
        int32_t Branch = 0;
        std::optional<FactValue> Value;
    };
    std::vector<Asked> Calls;
};

} // namespace quorvale::php::controlflow::analysis::testing
