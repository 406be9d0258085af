// The editor services over the model: what the caret names, what a
// declaration looks like to the editor (symbols, hover, completion), each
// feature in its own source file behind this one class.
#pragma once

#include "codesense/completion/BoundNode.h"
#include "protocol/CompletionItem.h"
#include "protocol/DocumentSymbol.h"
#include "protocol/Location.h"
#include "protocol/MarkedString.h"
#include "protocol/SignatureHelp.h"
#include "protocol/SymbolInformation.h"
#include "protocol/SymbolKind.h"
#include "protocol/custom/ResolveTokenResult.h"
#include "refactoring/NodeInfo.h"
#include "refactoring/NodeReference.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {
class GlobalCodeNode;
class INode;
class SemanticSourceUnit;
namespace environments {
class IPhpEnvironment;
}
namespace typeref {
class ICallSiteContext;
}
} // namespace quorvale::php::nodes
namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::php::nodes::project {
class IFileInfo;
class IProject;
}

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::codesense::parser {
class ICodeSenseNodeInfo;
class INodeInfo;
class TokensBuffer;
} // namespace quorvale::php::codesense::parser

namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::languageserver::utils {

class NodeUtils {
public:
    NodeUtils() = delete;

    using INode = php::nodes::INode;

    // ---- completion and hover: NodeUtilsCompletion.cpp -----------------

    /// What fills the completion list once the caret is recognised.
    class ICompletionTarget {
    public:
        virtual ~ICompletionTarget() = default;
        virtual void Resolve(const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>& info,
                             const std::shared_ptr<const php::nodes::tables::ITables>& tables, int32_t position,
                             int32_t flags) = 0;
    };

    /// One completion request over a PHP document.
    struct CompletionRequest {
        /// The tree of the newest text that parsed.
        const php::nodes::GlobalCodeNode* File = nullptr;
        /// The tokens of the editor's current text.
        php::codesense::parser::TokensBuffer* Tokens = nullptr;
        std::shared_ptr<const php::nodes::tables::ITables> Tables;
        /// The caret in the editor's text.
        int32_t Offset = -1;
        /// The same caret in the text of `File`.
        int32_t Position = -1;
        /// 1 invoked, 2 a trigger character, 3 an incomplete list again; 0 none.
        int32_t TriggerKind = 0;
        std::optional<char16_t> TriggerCharacter;
        int32_t Flags = 0;
        /// A template's own text (what the editor shows) and the caret in it;
        /// none for a plain PHP document.
        std::optional<std::u16string_view> SourceText;
        int32_t SourceOffset = -1;
    };

    /// Recognises the caret and lets `target` fill the list; false when the
    /// caret offers no completion (then the target is left as it was).
    static bool ResolvePhpCompletion(ICompletionTarget& target, const CompletionRequest& request);
    /// Whether the trigger at `offset` asks for completion there.
    static bool IsAllowedPhpCompletion(php::codesense::parser::TokensBuffer* tokens, int32_t offset,
                                       int32_t triggerKind, std::optional<char16_t> triggerCharacter);
    /// "(" is the next token after the caret, or the one after it.
    static bool CheckParenthesesFollow(php::codesense::parser::TokensBuffer& tokens, int32_t offset);

    // ---- caret context and resolution (definition, type definition, the
    //      hover request): NodeUtilsResolve.cpp ------------------------------

    /// The caret context: `offset` in the token buffer's text, `position` the
    /// same caret in the text `file` was parsed from; null without file or
    /// when nothing is recognised.
    static std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>
    FindNodeAt(const php::nodes::GlobalCodeNode* file, int32_t position, php::codesense::parser::TokensBuffer& tokens,
               int32_t offset, int32_t flags);

    /// What a resolution learnt about the document around the caret.
    struct DocumentContext {
        const php::nodes::GlobalCodeNode* File = nullptr;
        /// The naming scope of the element under the caret, when known.
        const php::syntax::NamingContext* Naming = nullptr;
        /// The element under the caret, in the parsed text; invalid when unknown.
        php::syntax::Span Span = php::syntax::Span::Invalid();
    };

    /// A caret in an open document, as `FindNodeAt` takes it.
    struct ResolveRequest {
        const php::nodes::GlobalCodeNode* File = nullptr;
        php::codesense::parser::TokensBuffer* Tokens = nullptr;
        std::shared_ptr<const php::nodes::tables::ITables> Tables;
        int32_t Offset = -1;
        int32_t Position = -1;
        int32_t Flags = 2;
        /// After `new`, the constructor joins the class.
        bool IncludeConstructors = false;
    };

    /// The declarations the caret designates (hover, definition, type
    /// definition): a named argument's parameter, else the visible
    /// candidates, else the callable a string or array names. Empty for a
    /// caret that names nothing.
    static std::vector<php::codesense::completion::BoundNode>
    ResolveNode(const ResolveRequest& request, std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>& caret,
                DocumentContext& document);
    /// The resolver's candidates, visible ones first, then members hidden
    /// from the caret, then ignored kinds; where every visible candidate is of
    /// one kind and some are declared in the caret's file, only those.
    static std::vector<php::codesense::completion::BoundNode>
    ResolveVisibleNodes(const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>& caret,
                        const std::shared_ptr<const php::nodes::tables::ITables>& tables, bool includeConstructors);
    /// The parameter a named argument at the caret ("name:" in a call) names.
    static bool TryResolveNamedArgument(const ResolveRequest& request, std::shared_ptr<const php::nodes::INode>& node);
    /// Whether the file declares a type of exactly that qualified name.
    static bool ContainsClass(const php::nodes::GlobalCodeNode& file, const php::syntax::QualifiedName& name);

    // ---- hover texts, summaries, doc text to Markdown: NodeUtilsHover.cpp -

    /// What a hover reads of the place it is asked at.
    struct HoverContext {
        /// The tables summaries and see-also references are looked up in.
        const php::nodes::project::IProject* Project = nullptr;
        /// The caret's names: headers and see-also references are written
        /// and read through it.
        const php::syntax::NamingContext* Naming = nullptr;
        /// The target platform deprecations are checked against; none
        /// checks nothing.
        const php::nodes::environments::IPhpEnvironment* Platform = nullptr;
    };
    /// The hover settings: "php.hover.parameters" is `ShowParameters`,
    /// "php.hover.fullname" a `HeaderOption` of 2, "php.hover.containingClass"
    /// `ShowContainer`, "php.hover.documentation" `ShowInternal`.
    struct HoverOptions {
        /// "@param" and "@return" lines of a function.
        bool ShowParameters = true;
        bool ShowDeprecated = true;
        /// The header's name style: 0 names shortened through the caret's
        /// names, 1 simple names, 2 full names.
        int32_t HeaderOption = 0;
        /// Past this width a function header puts every parameter on a line
        /// (the width headers elsewhere wrap at).
        int32_t HeaderWidthOption = 60;
        /// A "# Type::member" line above the header.
        bool ShowContainer = true;
        /// The "@internal" line and the manual link.
        bool ShowInternal = true;
    };
    /// The declaration's header (language "phpx") and Markdown body; false
    /// without context or node, and for a keyword without summary.
    static bool GetNodeHover(const HoverContext* context, const INode* node,
                             const php::nodes::typeref::ICallSiteContext* callSite, protocol::MarkedString& header,
                             std::u16string& body, const HoverOptions& options);
    /// The hover as completion documentation: the header in a "phpx" code
    /// block, a blank line, the body; empty when either is empty.
    static std::u16string HoverMarkdown(const protocol::MarkedString& header, std::u16string_view body);
    /// The node's summary as Markdown (aliases followed, a constructor
    /// taking its class's), with the manual link and the returns line when
    /// asked for.
    static std::u16string GetSummary(const INode* node, const php::nodes::project::IProject* project,
                                     bool showHelpLink, bool showReturns);
    /// "(kind) name".
    static std::u16string GetDefaultNodeDetail(const INode& node);
    /// The "@see" text as Markdown: a link, or the referenced declaration
    /// linked to its place.
    static bool TryGetSeeAlsoAsMarkdown(const HoverContext& context, const INode& node, std::u16string_view seeText,
                                        std::u16string& markdown);
    /// "[label](uri#line)", or the label alone when the node has no place.
    static std::u16string GetNodeAsMarkdown(const INode& node, std::u16string_view label);
    /// The URL as is when it names a scheme, else resolved against the URI
    /// of the node's file.
    static bool TryMakeAbsoluteUri(const INode& node, std::u16string_view url, std::u16string& absolute);
    /// The text a template snippet adds after its label, on one line.
    static std::optional<protocol::CompletionItemLabelDetails> GetLabelDetails(const protocol::CompletionItem& item);
    /// Marks the item whose label starts most like the proposed text; its
    /// index, or -1 when no label shares a first character.
    static int32_t PreSelect(std::vector<protocol::CompletionItem>& items, std::u16string_view proposedText);

    // ---- signature help: NodeUtilsSignature.cpp ---------------------------

    /// What a call named by the caret context invokes (functions, methods,
    /// constructors, `__invoke`, closures); none without a file or project,
    /// or when the resolution fails.
    static std::vector<php::codesense::completion::BoundNode>
    ResolveCallable(const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>& caret);
    /// The index of the argument holding `endOffset` in the call whose
    /// argument list opens at token `startToken`; `argumentName` is that
    /// argument's name when written as "name:", else empty.
    static int32_t ParameterCount(php::codesense::parser::TokensBuffer& tokens, int32_t startToken, int32_t endOffset,
                                  std::u16string& argumentName);
    /// Appends the function's signatures: without parameter `skipIndex`, and
    /// when a variadic parameter is not the last one listed, first the one
    /// without it. Types are written through `naming` and bound by `callSite`.
    static void GetSignatures(const php::nodes::IFunctionNode& function, const php::syntax::NamingContext* naming,
                              const php::nodes::typeref::ICallSiteContext* callSite,
                              std::vector<protocol::SignatureInformation>& signatures, int32_t skipIndex = -1);
    /// The signatures of the call around the caret: `offset` in the token
    /// buffer's text, `position` the same caret in the text `file` was parsed
    /// from. None when the caret is in no argument list or nothing is called.
    static std::optional<protocol::SignatureHelp> ResolveSignature(const php::nodes::GlobalCodeNode* file,
                                                                   php::codesense::parser::TokensBuffer& tokens,
                                                                   int32_t offset, int32_t position);

    // ---- references and implementations: NodeUtilsReferences.cpp --------

    /// The element a search starts from, as the element finder describes it.
    using ElementInfo = php::refactoring::implementation::NodeInfo;
    using NodeReference = php::refactoring::NodeReference;
    using FileList = std::vector<std::shared_ptr<const php::nodes::project::IFileInfo>>;

    /// The reference scopes: the element's own file; the project's files;
    /// those of the project and of everything it references; the same over
    /// the workspace project. Any other value searches no file.
    enum ReferenceScope : int32_t { FileScope = 1, ProjectScope = 2, ReferencedScope = 3, WorkspaceScope = 4 };

    /// What a search walks and leaves out, as the server sees it.
    struct ReferenceSearch {
        /// The project of the element's document: scopes 2 and 3 walk from it.
        const php::nodes::project::IProject* Project = nullptr;
        /// Scope 4 walks from this one (the server's workspace) instead.
        const php::nodes::project::IProject* Workspace = nullptr;
        /// Whether "search.exclude" leaves a file (by path) out; none keeps
        /// every file. The element's own file is always searched.
        std::function<bool(std::u16string_view path)> IsExcluded;
        /// The file list is searched in this many pieces at once on the
        /// shared pool, joined in file order; 1 searches on the caller's thread.
        std::size_t Chunks = 1;
    };

    /// A caret in an open document.
    struct ElementRequest {
        /// The document's parsed tree.
        std::shared_ptr<const php::nodes::GlobalCodeNode> File;
        /// Maps the editor's text to the tree's (the document's unit).
        const projection::ITextProjection* Mapping = nullptr;
        protocol::Position Position;
        /// Bit 1: a name written through a `use` alias stands for its target;
        /// without it the alias is the element (rename).
        int32_t Flags = 1;
    };

    /// The element at the caret (a loop keyword, "endforeach" too, becomes
    /// "break", whose search finds the whole loop's keywords) and the type
    /// provider, over `project`'s tables, that found it. False without a
    /// tree, mapping or project, when the caret does not map into the tree or
    /// names nothing.
    static bool TryResolveNodeAt(const ElementRequest& request, const php::nodes::project::IProject* project,
                                 std::shared_ptr<const ElementInfo>& element,
                                 std::unique_ptr<php::refactoring::RefactoringTypeProvider>& typeProvider);
    /// The references of the element at the caret over the files of `scope`
    /// (references, highlights, linked editing, rename). `element` is the
    /// element found, null when none was or `filter` refused it (then the
    /// result is empty).
    static std::vector<NodeReference> ResolveReferences(const ReferenceSearch& search, const ElementRequest& request,
                                                        int32_t scope,
                                                        const std::function<bool(const ElementInfo&)>& filter,
                                                        std::shared_ptr<const ElementInfo>& element);
    /// The references of a known element (code lenses, peek commands); a
    /// constructor's are followed by the `new` expressions of its class.
    /// Empty for an element without a file.
    static std::vector<NodeReference>
    ResolveReferences(const ReferenceSearch& search, const php::codesense::parser::INodeInfo& element, int32_t scope);
    /// The subtypes of a type, the overrides of a method.
    static std::vector<NodeReference> ResolveImplementations(const ReferenceSearch& search,
                                                             const php::codesense::parser::INodeInfo& element,
                                                             int32_t scope);
    /// The files a search of `element` walks: chosen by scope, in project
    /// order (each project once), without the excluded ones but the
    /// element's own file.
    static FileList SearchFiles(const ReferenceSearch& search, const php::codesense::parser::INodeInfo& element,
                                int32_t scope);
    /// "__construct" in any letter case, as PHP names methods.
    static bool IsConstructorName(std::u16string_view name) noexcept;
    /// A method of that name that belongs to exactly one type.
    static bool IsConstructor(const php::codesense::parser::INodeInfo& element);

    // ---- symbols, selection ranges, token queries: NodeUtilsSymbols.cpp --

    /// The outline of an open file: its types with their members, then its
    /// functions and constants nested into the symbol whose range holds them.
    /// Empty for a file that is not an open document's.
    static std::vector<protocol::DocumentSymbol> GetDocumentSymbols(const php::nodes::GlobalCodeNode& file);
    /// Every character of the query in order in the node's name; an upper-case
    /// query character matches only itself, any other ignores case.
    static bool IsQueryMatch(const INode& node, std::u16string_view query);
    static bool IsQueryMatch(std::u16string_view name, std::u16string_view query);
    /// "Type::member" for members ("$" before a property's name), the kind,
    /// the location and, when deprecated for `platform`, the tag.
    static protocol::SymbolInformation ToSymbolInformation(const INode& node,
                                                           const php::nodes::environments::IPhpEnvironment* platform);
    static protocol::SymbolKind GetSymbolKind(const INode& node);
    /// Deprecated, or removed, for the target platform.
    static bool IsDeprecated(const INode& node, const php::nodes::environments::IPhpEnvironment& platform,
                             std::u16string& version, std::u16string& message);

    /// The declaration's location: in an open document its span (the name's
    /// with `useNameSpan`) mapped to the document, else its range in its file;
    /// no URI and the empty range when it has none.
    static protocol::Location ToLocation(const INode& node, bool useNameSpan = false);
    /// A syntax element of an open document; false with the empty location
    /// otherwise.
    static bool TryGetLocation(const php::syntax::ast::LangElement& element, protocol::Location& location);
    /// A reference's range in the document that shows its file: through the
    /// projection of an open document, else over the lines of the file's
    /// text. A reference without a parsed file fails as an invalid argument.
    static protocol::Range GetRange(const NodeReference& reference);
    /// One "file://" location per reference, in order.
    static std::vector<protocol::Location> ToLocation(const std::vector<NodeReference>& references);
    /// A span of a unit's text in the document that shows it: through
    /// `mapping`, else the unit's own projection, else the unit's lines. An
    /// invalid span gives the empty range.
    static protocol::Location ToLocation(const php::nodes::SemanticSourceUnit& unit, php::syntax::Span span,
                                         const projection::ITextProjection* mapping = nullptr);
    /// A "file://", "phar:///" or "phpmanual://" URI of the declaration, or none.
    static std::optional<std::u16string> TryGetUri(const INode& node);
    /// The innermost element holding the offset (ties to the later one); an
    /// offset below 0 fails naming "start".
    static php::syntax::ast::LangElement* GetNodeAtPosition(php::syntax::ast::LangElement& root, int32_t offset);

    /// The token of a text that holds the position or ends at it, the text
    /// read as code (`isEval`) or from its start as a file; none when the
    /// text ends first.
    static std::optional<protocol::custom::ResolveTokenResult> ResolveToken(std::u16string_view source, bool isEval,
                                                                            protocol::Position position);
    /// The token of an open document's buffer at an offset of its text; none
    /// when the offset lies outside every token.
    static std::optional<protocol::custom::ResolveTokenResult>
    ResolveToken(php::codesense::parser::TokensBuffer& tokens, int32_t offset);
};

} // namespace quorvale::languageserver::utils
