// The code actions of one "textDocument/codeAction" request: collected from
// the diagnostics on the requested lines, the refactoring registry and the
// name actions, then sorted, merged and marked preferred by the document's
// conventions and formatter settings.
//
// Threads: `Add` may be called from any thread (the collection is guarded by
// a mutex); everything else is written once in the constructor.
#pragma once

#include "nodes/projection/ITextProjection.h"
#include "project/editorconfig/FileContext.h"
#include "protocol/CodeAction.h"
#include "protocol/Range.h"
#include "refactoring/codeactions/ErrorFixes.h"
#include "refactoring/codeactions/SimpleCodeAction.h"
#include "syntax/AliasKind.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"
#include "types/errors/CommonError.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::codesense::parser {
class TokensBuffer;
}
namespace quorvale::php::formatter::settings {
class IFormatSettings;
}
namespace quorvale::php::nodes {
class GlobalCodeNode;
class INode;
} // namespace quorvale::php::nodes
namespace quorvale::php::nodes::project {
class IProject;
}
namespace quorvale::php::refactoring::codeactions {
class IExtractCodeAction;
}
namespace quorvale::php::syntax::ast {
class LangElement;
class TypeDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::languageserver::codeactions {

using php::controlflow::analysis::errors::CommonError;

/// The engine pieces the actions come from, each one replaceable (tests give
/// doubles; the server wires the pieces that live outside this library).
struct CodeActionSources {
    using RegistryFunction =
        std::function<void(php::refactoring::codeactions::CodeActionList&, const php::nodes::project::IProject*,
                           const php::nodes::GlobalCodeNode&, php::syntax::Span)>;
    using FixesFunction = std::function<php::refactoring::codeactions::ErrorFixResolver::FixList(
        const php::nodes::project::IProject*, const CommonError&)>;
    /// The edit renaming the file's class `declared`, whose name stands at
    /// `nameSpan`, to `newName` everywhere; null when the rename fails or
    /// changes nothing.
    using RenameFunction = std::function<std::shared_ptr<protocol::WorkspaceEdit>(
        const php::nodes::GlobalCodeNode&, const php::syntax::QualifiedName& declared, php::syntax::Span nameSpan,
        std::u16string_view newName)>;
    /// The command that formats `span` of the document after an edit; none
    /// while no command does.
    using FormatFunction = std::function<std::optional<protocol::Command>(std::u16string_view uri, php::syntax::Span)>;
    /// The command writing the stubs of the methods a class misses, for the
    /// diagnostic that lists them; none while no command does.
    using ImplementAbstractsFunction = std::function<std::optional<protocol::Command>(const CommonError&)>;

    /// The refactoring registry's actions of the elements touching the span.
    RegistryFunction RegistryActions = DefaultRegistry;
    /// The quick fixes of a diagnostic.
    FixesFunction ErrorFixes = DefaultFixes;
    RenameFunction RenameClass;
    FormatFunction FormatCommand;
    ImplementAbstractsFunction ImplementAbstracts;
    /// Whether a file exists at a path (the PSR file fix never replaces one).
    std::function<bool(std::u16string_view path)> FileExists;

    // The commands of the selection visitor and the extraction offer. They
    // remember what they were offered for, so they live with the server;
    // each is absent while nothing offers it (tests give doubles).
    using Commands = std::vector<protocol::Command>;
    /// Getters and setters for properties (`FieldDecl`s) and promoted
    /// constructor parameters (`FormalParam`s), in the order met.
    std::function<Commands(const std::vector<const php::syntax::ast::LangElement*>& fields)> GetterSetterCommands;
    /// The constructors a type may get.
    std::function<Commands(const php::syntax::ast::TypeDecl& type)> ConstructorCommands;
    /// The organise-uses commands for the use block ending at `offset`.
    std::function<Commands(bool removeAndSort, bool remove, bool sort, int32_t offset)> OrganizeUsesCommands;
    /// "Add missing /** ..." for the declarations `span` touches.
    std::function<std::optional<protocol::Command>(php::syntax::Span span)> DocBlockCommand;
    /// The action running an offered extraction of the selection starting at
    /// `selectionStart`; none where the document cannot take one.
    std::function<std::optional<protocol::CodeAction>(
        int32_t selectionStart, std::shared_ptr<php::refactoring::codeactions::IExtractCodeAction> action)>
        ExtractionAction;

    static void DefaultRegistry(php::refactoring::codeactions::CodeActionList& list,
                                const php::nodes::project::IProject* project, const php::nodes::GlobalCodeNode& file,
                                php::syntax::Span span);
    static php::refactoring::codeactions::ErrorFixResolver::FixList
    DefaultFixes(const php::nodes::project::IProject* project, const CommonError& error);
};

/// Function name to the name of the manual book that declares it.
using FunctionBooksMap = std::unordered_map<php::syntax::QualifiedName, std::u16string>;

/// What the server knows of the request and its document.
struct CodeActionsRequest {
    /// The document's URI text.
    std::u16string Uri;
    /// The parse the actions are computed on; required.
    std::shared_ptr<const php::nodes::GlobalCodeNode> File;
    /// The projection mapping the parse's text to the document (the unit
    /// itself for a PHP file); required.
    const projection::ITextProjection* Mapping = nullptr;
    const php::nodes::project::IProject* Project = nullptr;
    /// The parse's token buffer; without one no edit is made from tokens.
    std::shared_ptr<php::codesense::parser::TokensBuffer> Tokens;
    std::shared_ptr<php::formatter::settings::IFormatSettings> FormatSettings;
    std::shared_ptr<editorconfig::IConventionContext> Conventions;
    /// The request's "only" list.
    std::optional<std::vector<std::u16string>> Only;
    protocol::Range Range;
    std::stop_token Cancel;
    /// Whether the client runs a command ("clientFeatures"); none: no command.
    std::function<bool(std::u16string_view)> SupportsCommand;
    /// `ServerOptions::SortUsesFlags`.
    int32_t SortUsesFlags = 17;
    /// `ServerOptions::SortUsesCaseSensitive`, where the settings say nothing.
    bool SortUsesCaseSensitive = false;
    /// The auto-import mode writes fully qualified names ("fqn").
    bool AutoImportFqn = false;
    std::shared_ptr<const FunctionBooksMap> FunctionBooks;
    /// Whether the parse is still the document's current text; none: it is.
    std::function<bool()> IsCurrent;
    CodeActionSources Sources;
};

class CodeActionsBag {
public:
    /// A request without a parse fails with an invalid-operation error
    /// ("Document ... was not processed yet.").
    explicit CodeActionsBag(CodeActionsRequest request);

    const CodeActionsRequest& Request() const noexcept { return request_; }
    const std::u16string& Uri() const noexcept { return request_.Uri; }
    const php::nodes::GlobalCodeNode& File() const noexcept { return *request_.File; }
    const projection::ITextProjection& Mapping() const noexcept { return *request_.Mapping; }
    editorconfig::IConventionContext* Conventions() const noexcept { return request_.Conventions.get(); }
    const std::stop_token& Cancel() const noexcept { return request_.Cancel; }

    /// The requested lines (start line's start to end line's end) and the
    /// requested range, as spans of the document; invalid without a source.
    php::syntax::Span LineSpan() const noexcept { return lineSpan_; }
    php::syntax::Span SelectionSpan() const noexcept { return selectionSpan_; }

    /// Some entry of the only list starts with `kind`, ignoring case; false
    /// without a list.
    bool IsRequestingKind(std::u16string_view kind) const;
    /// Which organise-imports variant the only list asks for.
    bool IsRequestingOrganizeImports(bool& sort, bool& removeUnused, std::u16string& kind) const;
    bool SupportsCommand(std::u16string_view command) const;

    /// The line or selection span in the text of `content` (the request's
    /// own mapping when null); invalid when the span is.
    php::syntax::Span GetLineSpanForContentSnapshot(const projection::ITextProjection* content) const;
    php::syntax::Span GetSelectionSpanForContentSnapshot(const projection::ITextProjection* content) const;

    /// Decides the action's preference, drops it when its convention turns
    /// it off (false), else sets its kind and diagnostic and keeps it.
    /// `diagnostic` and `mapping` may be null.
    bool Add(protocol::CodeAction action, const CommonError* diagnostic, const projection::ITextProjection* mapping);
    /// The action of one quick fix; false when its edit does not map.
    bool Add(const CommonError& diagnostic, php::refactoring::codeactions::IErrorFixCodeAction& fix,
             const projection::ITextProjection* mapping);
    /// "Do not show: ..." running "vantorix.hideDiagnostic", when the client
    /// runs that command; a copy of the added action or none.
    std::optional<protocol::CodeAction> AddDoNotShowDiagnostic(std::u16string_view name, std::u16string_view code);

    /// Sorted, equal titles merged, and with "source.fixAll" requested the
    /// competing import or qualification fixes of one diagnostic narrowed to
    /// the auto-import mode's. A cancelled request throws.
    std::vector<protocol::CodeAction> GetCodeActions();

    /// The range of `span` in the document, or none when it does not map
    /// there (an insertion at the start of the document does).
    static std::optional<protocol::Range> MapToDocument(php::syntax::Span span,
                                                        const projection::ITextProjection& mapping);
    /// The declarations of one kind in the project and its references, read
    /// once per request (the name actions test each against a name).
    const std::vector<std::shared_ptr<const php::nodes::INode>>& Declarations(php::syntax::AliasKind kind) const;
    /// An edit of this document alone.
    std::shared_ptr<protocol::WorkspaceEdit> DocumentEdit(std::vector<protocol::TextEdit> edits) const;
    /// Throws the cancellation error when the request was cancelled.
    void ThrowIfCancelled() const;

private:
    CodeActionsRequest request_;
    php::syntax::Span lineSpan_ = php::syntax::Span::Invalid();
    php::syntax::Span selectionSpan_ = php::syntax::Span::Invalid();
    mutable std::mutex lock_;
    std::vector<protocol::CodeAction> actions_;
    mutable std::mutex declarationsLock_;
    mutable std::array<std::optional<std::vector<std::shared_ptr<const php::nodes::INode>>>, 3> declarations_;
};

/// `action` with the diagnostic as its only one (and "quickfix" for a
/// missing kind); unchanged without a diagnostic.
protocol::CodeAction& WithDiagnostic(protocol::CodeAction& action, const CommonError* diagnostic,
                                     const projection::ITextProjection* mapping);

} // namespace quorvale::languageserver::codeactions
