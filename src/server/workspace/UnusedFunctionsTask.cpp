/*
 * Runs one analysis step for an open document: it walks the named types declared in the file,
 * tests their private members and hands the resulting diagnostics to the project's error store.
 * The reference counts come from counters reached through the document, and asking for a count
 * waits until the counter's search ends, so the step can block its worker. The snapshot token
 * taken in the constructor ties the step together. It is checked before the work, between members
 * and again before publishing, and a cancellation leaves as an exception, so results for outdated
 * text are not stored.
 */
#include "server/workspace/UnusedFunctionsTask.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "project/editorconfig/FileContext.h"
#include "refactoring/NodeReferenceExtensions.h"
#include "server/IWorkerFactory.h"
#include "server/WorkspaceProject.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "server/workspace/TypeMembersReferences.h"
#include "services/ErrorUtils.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/LaravelNames.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"


namespace quorvale::php::languageserver {

using ::quorvale::languageserver::jsonrpc::OperationCanceledException;
using ::quorvale::languageserver::protocol::NodeKind;
namespace ast = syntax::ast;
namespace errors = php::controlflow::analysis::errors;

namespace {

// Called from the constructor's initializer list, so both failures surface before a task exists.
// The project comes back as a plain reference; the task takes no ownership of it.
WorkspaceProject& ProjectOf(const std::shared_ptr<PhpTextDocument>& document) {
    if (!document)
        throw ArgumentNullException("document");
    if (!document->Project())
        throw InvalidOperationException("The document's project is not a workspace project.");
    return *document->Project();
}

void ThrowIfCancelled(const std::stop_token& token) {
    if (token.stop_requested())
        throw OperationCanceledException();
}

} // namespace

// `project_` is read from `document_`, not from the parameter, which has been moved from by then.
// This works because `document_` is declared before `project_` in the class and members are
// initialised in declaration order. The factory is kept as a reference, so it must outlive the
// task.
UnusedFunctionsTask::UnusedFunctionsTask(IWorkerFactory* factory, std::shared_ptr<PhpTextDocument> document,
                                         std::shared_ptr<const nodes::project::IFileInfo> node)
    : factory_(factory ? *factory : throw ArgumentNullException("factory")), document_(std::move(document)),
      node_(std::move(node)), project_(ProjectOf(document_)) {
    if (!node_)
        throw ArgumentNullException("node");
    // The run belongs to the text it was started for; an edit ends it.
    try {
        token_ = document_->CurrentSnapshotToken();
    } catch (const ObjectDisposedException&) {
        // A disposed document has no snapshot to follow, so the task gets a token that is already
        // stopped. The token shares the stop state and keeps reporting the request after the local
        // source is gone; `NextAsync` then throws at its first check.
        std::stop_source stopped;
        stopped.request_stop();
        token_ = stopped.get_token();
    }
}

void UnusedFunctionsTask::Start(IWorkerFactory& factory, std::shared_ptr<PhpTextDocument> document,
                                std::shared_ptr<const nodes::project::IFileInfo> node) {
    // An empty stop token can never request a stop. The task ends early through the snapshot token
    // its constructor takes.
    factory.StartBackgroundWorker(std::make_shared<UnusedFunctionsTask>(&factory, std::move(document), std::move(node)),
                                  std::stop_token{});
}

bool UnusedFunctionsTask::IsEnabled() const {
    const errors::ErrorInfo& info = *errors::Err::UnnecessarySymbol();
    auto conventions = project_.GetCodeConventions(document_->Uri().ToString());
    // Starts from the diagnostic's default severity, so the comparison below reads a defined value
    // even if the lookup writes nothing.
    int32_t severity = info.Severity();
    ::quorvale::languageserver::utils::ErrorUtils::TryGetSeverity(conventions.get(), info.Severity(), info, severity);
    return severity != 4;
}

bool UnusedFunctionsTask::IsSpecialMethodName(std::u16string_view name) noexcept {
    // The methods PHP calls by themselves: the ones a rename refuses too.
    return refactoring::NodeReferenceExtensions::IsMagicMethodName(name);
}

bool UnusedFunctionsTask::IsEloquentModel(const ast::TypeDecl& type) const {
    // Until frameworks have their own model, a model is a subclass of
    // Eloquent's base model in the project's class graph.
    auto tables = project_.Tables();
    // Without tables there is no class graph to ask, so the type is not treated as a model.
    if (!tables)
        return false;
    controlflow::ClassRefGraph graph(tables);
    return graph.IsSubclassOf(type.QualifiedName(), controlflow::LaravelNames::EloquentModel());
}

// Modifiers and syntax are tested before the counter, which may wait for a search of the whole
// project, and the class graph is built only for a member that passed every other test. An early
// return leaves `Unused` false, though the name, kind word and span may already be filled, so
// callers must look at `Unused` first.
UnusedFunctionsTask::MemberTest UnusedFunctionsTask::IsUnusedAsync(const ast::TypeDecl& type,
                                                                  const ast::TypeMemberDecl& member,
                                                                  std::stop_token token) {
    MemberTest test;
    // The two low bits are compared as one value, so modifier bits above the mask do not affect
    // the test.
    const auto visibility = static_cast<int32_t>(member.Modifiers()) & 3;
    if (visibility != static_cast<int32_t>(syntax::PhpMemberAttributes::Private))
        return test;
    NodeKind kind{};
    if (const auto* method = dynamic_cast<const ast::MethodDecl*>(&member)) {
        kind = NodeKind::Method;
        test.Name = std::u16string(method->Name().Value().View());
        test.KindWord = u"function";
        // A method is marked by its heading alone, the other members by their whole declaration.
        test.Span = method->HeadingSpan();
    } else if (const auto* property = dynamic_cast<const ast::PropertyDecl*>(&member)) {
        kind = NodeKind::Field;
        test.Name = std::u16string(property->Name().Name().View());
        test.KindWord = u"property";
        test.Span = member.Span();
    } else if (const auto* constants = dynamic_cast<const ast::ConstDeclList*>(&member)) {
        // A list of several constants is one declaration; it is never reported.
        if (constants->Constants().size() != 1)
            return test;
        kind = NodeKind::ClassConstant;
        test.Name = std::u16string(constants->Constants()[0]->Name().View());
        test.KindWord = u"constant";
        test.Span = member.Span();
    } else if (const auto* fields = dynamic_cast<const ast::FieldDeclList*>(&member)) {
        // As with constants, one declaration must hold exactly one name: `private $a;` is tested,
        // `private $a, $b;` is skipped.
        if (fields->Fields().size() != 1)
            return test;
        kind = NodeKind::Field;
        test.Name = std::u16string(fields->Fields()[0]->Name().View());
        test.KindWord = u"property";
        test.Span = member.Span();
    } else {
        return test;
    }
    if (test.Name.empty())
        return test;
    // The kind chosen above is part of the counter's key, so a method and a property with the same
    // name are counted apart.
    std::shared_ptr<TypeMembersCounter> counter = document_->GetTypeMembers(&type, kind, factory_);
    if (!counter)
        return test;
    // A member used only where its receiver is not known for sure (a callable
    // array, an untyped variable) is still used.
    const ITypeMembersReferences::Counts counts = counter->GetCountsAsync(test.Name, token);
    if (counts.Definite != 0 || counts.Possible != 0)
        return test;
    // Such a method runs without a visible call, so a count of zero proves nothing about it.
    if (kind == NodeKind::Method && IsSpecialMethodName(test.Name))
        return test;
    // Eloquent reaches many model members through magic methods and names built at run time, so a
    // count of zero is not taken as proof here either.
    if (IsEloquentModel(type))
        return test;
    test.Unused = true;
    return test;
}

UnusedFunctionsTask::ErrorList UnusedFunctionsTask::FindUnused(std::stop_token token) {
    ErrorList found;
    // A node of another kind gives an empty list, not an error.
    const auto* file = dynamic_cast<const nodes::GlobalCodeNode*>(node_.get());
    if (!file)
        return found;
    for (const ast::TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file->Root())) {
        if (dynamic_cast<const ast::AnonymousTypeDecl*>(type))
            continue;
        for (const ast::TypeMemberDecl* member : type->Members()) {
            // `IsUnusedAsync` returns early for non-private members without looking at the token,
            // so a long type would otherwise run on after an edit.
            ThrowIfCancelled(token);
            MemberTest test = IsUnusedAsync(*type, *member, token);
            // The kind word goes before the name because the message takes them in that order, as
            // in "The function 'f' is declared".
            if (test.Unused)
                found.push_back(errors::UnnecessarySymbolError(errors::Err::UnnecessarySymbol(), test.Span,
                                                               {std::move(test.KindWord), std::move(test.Name)}));
        }
    }
    return found;
}

bool UnusedFunctionsTask::NextAsync() {
    const std::stop_token token = token_;
    ThrowIfCancelled(token);
    auto list = std::make_shared<ErrorList>();
    // A report switched off still clears what an earlier run published.
    if (IsEnabled())
        *list = FindUnused(token);
    // The text may have changed while the counters were searching. Without this second check an
    // outdated list could replace newer diagnostics.
    ThrowIfCancelled(token);
    const PhpSourceUnit* unit = PhpSourceUnit::OfNode(node_.get());
    // The aliasing constructor points at the unit but shares ownership of `node_`, so the node
    // stays alive for as long as the store holds the pointer. A node without a unit publishes
    // nothing.
    std::shared_ptr<const syntax::SourceUnit> shared = unit ? std::shared_ptr<const syntax::SourceUnit>(node_, unit)
                                                            : nullptr;
    if (shared)
        project_.Errors().UpdateErrors(std::move(list), FileErrors::UnusedFunctions, std::move(shared), true);
    // False ends the task: the work is done in a single step.
    return false;
}

} // namespace quorvale::php::languageserver
