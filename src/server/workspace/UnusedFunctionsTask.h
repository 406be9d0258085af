// Reports the private members of an open file that nothing in the project
// uses ("The function 'f' is declared but not used."), once per analysis.
#pragma once

#include "server/IWorker.h"
#include "syntax/NodeKind.h"
#include "text/Span.h"
#include "types/errors/CommonError.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::nodes::project {
class IFileInfo;
}
namespace quorvale::php::syntax::ast {
class TypeDecl;
class TypeMemberDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::languageserver {

class IWorkerFactory;
class PhpTextDocument;
class WorkspaceProject;

/// One step: asks the document's counters about each private member of the
/// file's named types, then replaces the file's unused-member diagnostics
/// (an empty list too). It runs on a worker of its own, since it waits for
/// the counters; a counter cancelled meanwhile (the text changed) ends it
/// without storing anything.
class UnusedFunctionsTask final : public IWorker {
public:
    using ErrorList = std::vector<php::controlflow::analysis::errors::CommonError>;

    /// What the member test found for one member.
    struct MemberTest {
        bool Unused = false;
        std::u16string KindWord;
        std::u16string Name;
        syntax::Span Span = syntax::Span::Invalid();
    };

    /// Null arguments fail naming "factory", "document" and "node"; the
    /// document's project must be a workspace project.
    UnusedFunctionsTask(IWorkerFactory* factory, std::shared_ptr<PhpTextDocument> document,
                        std::shared_ptr<const nodes::project::IFileInfo> node);

    /// Starts a task on its own worker.
    static void Start(IWorkerFactory& factory, std::shared_ptr<PhpTextDocument> document,
                      std::shared_ptr<const nodes::project::IFileInfo> node);

    /// Disabled when the file's conventions switch diagnostic 7104 off.
    bool IsEnabled() const;
    bool NextAsync() override;
    bool WaitForWorkAsync(std::stop_token) override { return true; }

    /// The unused members of the file, in declaration order.
    ErrorList FindUnused(std::stop_token token);
    MemberTest IsUnusedAsync(const syntax::ast::TypeDecl& type, const syntax::ast::TypeMemberDecl& member,
                             std::stop_token token);

    /// PHP's special method names, which PHP calls without a visible call.
    static bool IsSpecialMethodName(std::u16string_view name) noexcept;

private:
    bool IsEloquentModel(const syntax::ast::TypeDecl& type) const;

    IWorkerFactory& factory_;
    std::shared_ptr<PhpTextDocument> document_;
    std::shared_ptr<const nodes::project::IFileInfo> node_;
    WorkspaceProject& project_;
    std::stop_token token_;
};

} // namespace quorvale::php::languageserver
