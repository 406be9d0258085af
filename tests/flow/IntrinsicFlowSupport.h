// The intrinsic functions analysed in place: a project over the library's
// default books, and a visitor whose function calls ask the intrinsic rules
// first, the way the call handling does.
#pragma once

#include "flow/TablesAnalysisVisitor.h"
#include "nodes/GlobalCodeNode.h"
#include "project/container/ProjectContainer.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::controlflow::analysis::testing {

/// A project of files parsed from text that references the default manual
/// books, so built-in functions and classes are known; its PHP version is
/// unknown until `SetPhpVersion`.
class LibraryFlowProject final : public nodes::project::containers::ProjectContainer {
    struct Token {};

public:
    explicit LibraryFlowProject(Token);
    ~LibraryFlowProject() override;
    static std::shared_ptr<LibraryFlowProject> Create() { return std::make_shared<LibraryFlowProject>(Token{}); }

    text::SharedString ProjectName() const override { return text::SharedString::Make(u"intrinsics"); }
    text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    bool EnableFileWatcher() const override { return false; }
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override;

    /// Parses and stores the file.
    std::shared_ptr<const nodes::GlobalCodeNode> Add(std::u16string path, std::u16string code);
    /// "8.0" and the like; none leaves the environment without a version.
    void SetPhpVersion(std::optional<std::u16string_view> version);

private:
    std::shared_ptr<nodes::project::IProjectReferences> references_;
};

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
