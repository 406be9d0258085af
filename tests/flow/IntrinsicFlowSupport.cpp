#include "IntrinsicFlowSupport.h"

#include "flow/PhpMemberResolution.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/ManualNodes.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "syntax/ast/Expressions.h"
#include "text/Version.h"
#include "types/ExpressionValue.h"
#include "types/errors/ErrorSink.h"

namespace quorvale::php::controlflow::analysis::testing {

namespace {

using namespace nodes::project;

/// The default books, the one reference every such project has.
class BooksReferences final : public IProjectReferences {
public:
    ReferenceList References() const override {
        static const std::shared_ptr<const library::LibraryNode> books = [] {
            std::vector<std::u16string> names;
            for (std::u16string_view name : library::ManualNodes::DefaultBooks())
                names.emplace_back(name);
            return library::LibraryNodesProvider::Instance().GetNodeForBooks(names, u"en");
        }();
        return {books->AsReference()};
    }
    utils::EventSource<const ReferencesChangedEventArgs&>& ReferencesChanged() const override { return changed_; }

private:
    mutable utils::EventSource<const ReferencesChangedEventArgs&> changed_;
};

class VersionEnvironment final : public nodes::environments::IPhpEnvironment {
public:
    explicit VersionEnvironment(std::optional<text::Version> version) : id_{u"PHP", {}, version} {}
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    nodes::environments::PhpEnvironmentId id_;
};

} // namespace

LibraryFlowProject::LibraryFlowProject(Token) : references_(std::make_shared<BooksReferences>()) {}

LibraryFlowProject::~LibraryFlowProject() {
    if (!IsDisposed())
        Dispose();
}

std::vector<std::shared_ptr<IProjectReferences>> LibraryFlowProject::ResolveReferences() const {
    return {references_};
}

std::shared_ptr<const nodes::GlobalCodeNode> LibraryFlowProject::Add(std::u16string path, std::u16string code) {
    errors::ErrorSink sink;
    std::unique_ptr<nodes::AstSourceUnit> unit;
    std::unique_ptr<nodes::PhpNodesFactory> factory;
    nodes::AstHelpers::CreateUnit(code, std::move(path), &sink, unit, factory, syntax::LanguageFeatures::PhpLevel84);
    unit->Parse(*factory, sink);
    nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, std::static_pointer_cast<const IProject>(shared_from_this()),
                                                    factory.get());
    std::shared_ptr<const syntax::CodeSourceUnit> shared = std::move(unit);
    auto node = nodes::GlobalCodeNode::GetNode(shared);
    UpdateNode(node, std::u16string_view(code), ContainerUpdateFlags::None);
    return node;
}

void LibraryFlowProject::SetPhpVersion(std::optional<std::u16string_view> version) {
    SetEnvironment(std::make_shared<VersionEnvironment>(version ? text::Version::TryParse(*version) : std::nullopt));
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
