// A rename as the editor applies it: the new text of every found occurrence,
// grouped by document, marks on the occurrences the user should look at, and
// the file of a class that is named after it renamed with the class.
#pragma once

#include "protocol/AnnotatedTextEdit.h"
#include "protocol/Position.h"
#include "protocol/WorkspaceEdit.h"
#include "refactoring/NodeReference.h"
#include "services/NodeUtils.h"
#include "syntax/NodeKind.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {
class SemanticSourceUnit;
namespace project {
class IFileInfo;
}
namespace tables {
class ITables;
}
} // namespace quorvale::php::nodes
namespace quorvale::php::codesense::parser {
class INodeInfo;
class TokensBuffer;
} // namespace quorvale::php::codesense::parser
namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::languageserver::utils {

struct SourceUnitView;

class RefactoringUtils {
public:
    RefactoringUtils() = delete;

    using NodeReference = php::refactoring::NodeReference;
    using NodeKind = protocol::NodeKind;

    /// An occurrence the rename may get wrong (found in text, or a global
    /// variable seen from another file): the editor asks before applying it.
    static constexpr std::u16string_view NotSafeChangeAnnotation = u"s_NotSafeChangeAnnotation";
    /// An occurrence or file rename the user should review.
    static constexpr std::u16string_view PreviewChangeAnnotation = u"s_PreviewChangeAnnotation";

    /// The annotations every rename edit carries; made once, never changed.
    static const protocol::WorkspaceEdit::AnnotationsMap& ChangeAnnotations();

    /// The text that replaces one occurrence; none leaves it as written.
    /// Refusals of the new name are thrown.
    using RenameText =
        std::function<std::optional<std::u16string>(const NodeReference&, NodeKind, std::u16string_view)>;
    /// Whether the document an open unit was parsed from has syntax errors
    /// (the unit itself may be an older text that parsed).
    using SyntaxErrorTest = std::function<bool(const php::nodes::SemanticSourceUnit&)>;

    /// A rename asked at a caret of an open document.
    struct RenameRequest {
        /// The files searched (the workspace's, scope 4) and left out.
        NodeUtils::ReferenceSearch Search;
        /// The caret; the alias a name is written through is itself renamed.
        NodeUtils::ElementRequest Element;
        std::optional<std::u16string> NewName;
        /// The project's file of the document (open or not) and the
        /// document's tokens of its newest text, for a caret that names nothing.
        const php::nodes::project::IFileInfo* File = nullptr;
        php::codesense::parser::TokensBuffer* Tokens = nullptr;
        SyntaxErrorTest HasSyntaxErrors;
    };

    /// The rename at the caret: not supported for an empty new name ("New
    /// name cannot be empty.") or a caret that names nothing renameable
    /// ("Refactoring does not support this location."), except that a caret in
    /// a string, a comment or at the end of the text gives none, quietly.
    static std::optional<protocol::WorkspaceEdit> RenameSymbol(const RenameRequest& request);

    /// Whether the element is PHP's own (or a library's) by its declarations
    /// in `tables`: a function, class or constant found there with no
    /// declaration in parsed code, or a method or class constant that is, or
    /// overrides or implements, a member declared so. Renaming it would break
    /// its uses, or leave the project's methods no longer implementing PHP's
    /// interface, so neither prepare rename nor rename offers it. A name the
    /// tables do not know is not decided here (false).
    /// The kind a rename is decided by: namespace and the flag bits from
    /// `IsInternal` up do not count.
    static constexpr int32_t BareKind(NodeKind kind) noexcept { return static_cast<int32_t>(kind) & 0x7FF & ~0x40; }
    static bool IsBuiltInElement(const php::codesense::parser::INodeInfo& element,
                                 const std::shared_ptr<const php::nodes::tables::ITables>& tables);

    /// The edit renaming `target` at every reference: one document edit per
    /// file (in the order the files first appear), followed by the file's
    /// rename when it declares the renamed class under the file's own name.
    /// A file that is no open document fails as an invalid operation "Cannot
    /// rename a built-in symbol.", one whose document has syntax errors as
    /// "Refactoring cannot be completed. Please fix syntax errors first.".
    /// `renameText` defaults to the refactoring engine's texts.
    static protocol::WorkspaceEdit RenameSymbol(const php::codesense::parser::INodeInfo& target,
                                                const std::vector<NodeReference>& references,
                                                std::u16string_view newName, const SyntaxErrorTest& hasSyntaxErrors,
                                                const RenameText& renameText = {});

    /// The edit of one reference of an open unit, with its annotation; none
    /// when the reference keeps its text. `needsReview` is set for a
    /// reference that is not definite.
    static std::optional<protocol::AnnotatedTextEdit> NodeReplacement(const NodeReference& reference,
                                                                      const php::codesense::parser::INodeInfo& target,
                                                                      const SourceUnitView& unit,
                                                                      std::u16string_view newName, bool& needsReview,
                                                                      const RenameText& renameText = {});

    /// Whether a rename at the position may quietly do nothing: true without
    /// a file, in a string literal, a comment or a doc comment, and at the
    /// end of the text; false without tokens or a position that does not map.
    /// `tokens` hold the document's newest text, `mapping` maps the editor's
    /// document into it.
    static bool IsIgnoredPosition(const php::nodes::project::IFileInfo* file,
                                  php::codesense::parser::TokensBuffer* tokens,
                                  const projection::ITextProjection* mapping, protocol::Position position);

    /// Whether a class file may follow a class renamed to `newName`: the
    /// trimmed name must be a plain PHP identifier, so the new file stays in
    /// the folder of the old one ("../x" or "a/b" would move it).
    static bool IsFileNameForClass(std::u16string_view newName) noexcept;

    /// A file path or document URI as a "file://" URI the editor reads back
    /// as the same file.
    static std::u16string ToClientUri(std::u16string_view path);
};

} // namespace quorvale::languageserver::utils
