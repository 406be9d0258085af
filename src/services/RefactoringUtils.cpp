/*
 * Turns a rename request into one workspace edit for the client. The request overload of
 * RenameSymbol finds the element and its references, refuses names that PHP or a library owns, and
 * hands over to the second overload, which groups the references by file and builds the text edits
 * and file renames. NodeReplacement makes the single edits and marks doubtful ones with an
 * annotation id that ChangeAnnotations explains. The local helpers judge where a name is declared.
 * Apart from the annotation map, built once, no state is kept between calls.
 */
#include "services/RefactoringUtils.h"

#include "codesense/parser/INodeInfo.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/TextMapping.h"
#include "refactoring/NodeReferenceExtensions.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "services/PathUtils2.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "support/ClientUri.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/Tokens.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MergedClass.h"
#include "types/MergedConstant.h"
#include "types/MergedFunction.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>

namespace quorvale::languageserver::utils {

namespace {

using php::syntax::Span;
using php::syntax::Tokens;
using NodeReference = RefactoringUtils::NodeReference;

// Resource texts are UTF-16 and exceptions carry UTF-8, so refusals worded by a resource are
// converted here.
std::string Message(std::u16string_view key) {
    return text::Utf16ToUtf8(Resources::GetString(key));
}

// With NeedsConfirmation set, a client asks the user before it applies an edit that bears the
// annotation.
protocol::ChangeAnnotation Annotation(std::u16string_view label, std::u16string_view description) {
    protocol::ChangeAnnotation annotation;
    annotation.Label = std::u16string(label);
    annotation.Description = std::u16string(description);
    annotation.NeedsConfirmation = true;
    return annotation;
}

// Takes both kinds of separator, so `/src/Foo.php` and `C:\src\Foo.php` both give `Foo.php`; a
// path without one is returned whole. The result is a view into `path` and lives no longer than
// its text.
std::u16string_view FileNameOf(std::u16string_view path) {
    const std::size_t separator = path.find_last_of(u"/\\");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

// The reference declares a class, interface, trait or enum named as the
// unit's file (the base name and ".php", any case).
bool DeclaresFileClass(const NodeReference& reference, const php::nodes::SemanticSourceUnit& unit) {
    if (!reference.IsDeclaration())
        return false;
    const auto* type = php::syntax::ast::NodeCast<php::syntax::ast::NamedTypeDecl>(reference.Element());
    if (!type)
        return false;
    // Class `Foo` in `/src/foo.php` expects `Foo.php`, which matches ignoring case. In
    // `Foo.class.php` it does not match, and the file will keep its name.
    const std::u16string expected = std::u16string(type->Name().Name().View()) + u".php";
    return text::EqualsIgnoreCase(expected, FileNameOf(unit.FilePath()));
}

// Functions, types and global constants: names whose declaration is one
// place of their own.
// A method or a class constant (an enum case too). Fields are left out: a
// property written only dynamically has no declaration either.
bool IsDeclaredMember(RefactoringUtils::NodeKind kind) {
    // A kind also carries flags such as IsPrivate, so the bare kind is compared; a plain
    // comparison would miss a private method.
    const int32_t bare = RefactoringUtils::BareKind(kind);
    return bare == static_cast<int32_t>(RefactoringUtils::NodeKind::Method) ||
           bare == static_cast<int32_t>(RefactoringUtils::NodeKind::ClassConstant);
}

// The reference is where its element is declared; member searches give the
// declaration node itself.
bool IsDeclarationReference(const NodeReference& reference) {
    using namespace php::syntax::ast;
    const LangElement* element = reference.Element();
    return reference.IsDeclaration() || NodeCast<MethodDecl>(element) || NodeCast<ClassConstantDecl>(element) ||
           NodeCast<EnumCaseDecl>(element);
}

// Kinds that must have a declaration among the references before RenameSymbol goes on. Global
// variables are not listed, as PHP variables come into being by use and have no declaration to
// look for.
bool IsGlobalName(RefactoringUtils::NodeKind kind) {
    const int32_t bare = RefactoringUtils::BareKind(kind);
    return bare == static_cast<int32_t>(RefactoringUtils::NodeKind::Function) ||
           bare == static_cast<int32_t>(RefactoringUtils::NodeKind::Type) ||
           bare == static_cast<int32_t>(RefactoringUtils::NodeKind::Constant);
}

// The cast is unchecked, so the target's file must be a GlobalCodeNode. NodeReplacement uses the
// pointer only to compare identity.
const php::nodes::GlobalCodeNode* FileOf(const php::codesense::parser::INodeInfo& target) {
    return static_cast<const php::nodes::GlobalCodeNode*>(target.File());
}

// A declaration of parsed code: the built-in library's have no syntax element.
bool IsParsed(const php::nodes::INode* node) {
    const php::nodes::INodeWithElement* withElement = node ? node->AsNodeWithElement() : nullptr;
    return withElement && withElement->Element();
}

// Found, and no part of it (a name declared both by PHP and by the project
// is one merged entry) comes from parsed code.
template <class Merged, class Part, class AsNode>
bool OnlyOutsideSources(const std::shared_ptr<const Part>& declaration, AsNode asNode) {
    // A name that was not found is not called built in; RenameSymbol's later test for a missing
    // declaration deals with it.
    if (!declaration)
        return false;
    // One parsed part is enough to make the name the project's own: when PHP has a function and a
    // project file declares a replacement for it, the merged entry has two parts and the answer is
    // false.
    for (const std::shared_ptr<const Part>& part : Merged::Split(declaration))
        if (part && IsParsed(asNode(*part)))
            return false;
    return true;
}

// This and the two functions below differ only in the merged type that splits the entry and in the
// accessor that leads from a part to its node.
bool IsBuiltInFunction(const std::shared_ptr<const php::nodes::tables::ITableFunction>& function) {
    return OnlyOutsideSources<php::controlflow::analysis::tables::MergedFunction>(
        function, [](const php::nodes::tables::ITableFunction& part) -> const php::nodes::INode* {
            return part.AsFunctionNode();
        });
}

bool IsBuiltInConstant(const std::shared_ptr<const php::nodes::tables::ITableConstant>& constant) {
    return OnlyOutsideSources<php::controlflow::analysis::tables::MergedConstant>(
        constant, [](const php::nodes::tables::ITableConstant& part) -> const php::nodes::INode* {
            return part.AsConstantNode();
        });
}

bool IsBuiltInType(const std::shared_ptr<const php::nodes::tables::ITableType>& type) {
    return OnlyOutsideSources<php::controlflow::analysis::tables::MergedClass>(
        type, [](const php::nodes::tables::ITableType& part) -> const php::nodes::INode* { return part.AsTypeNode(); });
}

// A global name as the element names it: a simple name in a namespace falls
// back to the global one when the namespace declares none.
template <class Lookup>
auto FindGlobal(const php::codesense::parser::INodeInfo& element, Lookup lookup) {
    using php::syntax::QualifiedName;
    const QualifiedName name = QualifiedName::Parse(element.ElementName().value_or(u""), true);
    auto found = lookup(name);
    // For `strlen` used in namespace App, `App\strlen` is looked up first, then `strlen`. A name
    // written with its namespace lacks the simple-name flag and gets no second lookup, just as PHP
    // itself would not fall back.
    if (!found &&
        (element.NodeKind() & RefactoringUtils::NodeKind::IsSimpleName) == RefactoringUtils::NodeKind::IsSimpleName &&
        !name.IsSimpleName())
        found = lookup(QualifiedName(name.Name()));
    return found;
}

} // namespace

// Built on the first call, once even when threads race, so the label text is fixed from then on.
// The keys are the ids that the edits carry; an id used there without an entry here would mean
// nothing to the client.
const protocol::WorkspaceEdit::AnnotationsMap& RefactoringUtils::ChangeAnnotations() {
    static const protocol::WorkspaceEdit::AnnotationsMap annotations = [] {
        const std::u16string_view unsafe = Resources::GetString(u"RefactoringUnsafeChangeLabel");
        return protocol::WorkspaceEdit::AnnotationsMap{
            {std::u16string(NotSafeChangeAnnotation), Annotation(unsafe, unsafe)},
            {std::u16string(PreviewChangeAnnotation),
             Annotation(u"Needs review", u"The refactoring should be reviewed.")},
        };
    }();
    return annotations;
}

std::u16string RefactoringUtils::ToClientUri(std::u16string_view path) {
    if (path.find(u"://") != std::u16string_view::npos)
        return textdocument::ClientUri(path).ToUriString();
    return textdocument::ClientUri::FromLocalPath(path).ToUriString();
}

bool RefactoringUtils::IsFileNameForClass(std::u16string_view newName) noexcept {
    // The name is trimmed, so " Bar " passes, while `App\Bar` fails because an identifier has no
    // backslash. A failing name still renames the references but leaves the files' names alone.
    return php::syntax::SyntaxFacts::IsValidIdentifier(text::TrimWhiteSpace(newName), false);
}

std::optional<protocol::AnnotatedTextEdit>
RefactoringUtils::NodeReplacement(const NodeReference& reference, const php::codesense::parser::INodeInfo& target,
                                  const SourceUnitView& unit, std::u16string_view newName, bool& needsReview,
                                  const RenameText& renameText) {
    // Cleared first, so the return without an edit leaves it false.
    needsReview = false;
    // A caller's own `renameText` replaces the default generator. No text means this reference
    // gets no edit, and the caller skips it.
    std::optional<std::u16string> text =
        renameText ? renameText(reference, target.NodeKind(), newName)
                   : php::refactoring::NodeReferenceExtensions::GenerateRename(reference, target.NodeKind(), newName);
    if (!text)
        return std::nullopt;
    if (!unit.Projection)
        throw ArgumentNullException("projection");
    // Reference spans count in the unit's text while the client edits the source document, and in
    // a template the two differ.
    const protocol::Range range = ProtocolSpanUtils::ToProtocol(
        projection::TextMapping(*unit.Projection).MapToSourceRange(reference.Span(), true));
    protocol::AnnotatedTextEdit edit(range, std::move(text));
    needsReview = !reference.IsDefinite();

    const bool inTargetFile = reference.File().get() == FileOf(target);
    const bool atTarget = inTargetFile && reference.Span() == target.ElementSpan();
    // Two cases are marked unsafe: an uncertain reference away from the renamed element, and a
    // global variable's use in another file, even a definite one. An uncertain reference at the
    // element itself gets the milder preview mark, and the remaining definite ones get none.
    if ((!reference.IsDefinite() && !atTarget) ||
        (RefactoringUtils::BareKind(target.NodeKind()) == static_cast<int32_t>(NodeKind::GlobalVariable) &&
         !inTargetFile))
        edit.AnnotationId = std::u16string(NotSafeChangeAnnotation);
    else if (needsReview)
        edit.AnnotationId = std::u16string(PreviewChangeAnnotation);
    return edit;
}

// False also covers what cannot be told, such as a missing name or no tables. RenameSymbol
// therefore still checks afterwards that a declaration was found.
bool RefactoringUtils::IsBuiltInElement(const php::codesense::parser::INodeInfo& element,
                                        const std::shared_ptr<const php::nodes::tables::ITables>& tables) {
    using php::syntax::QualifiedName;
    // An alias is renamed as itself; a template's name is the doc comment's.
    if (!tables || !element.ElementName() ||
        (element.NodeKind() & (NodeKind::IsAlias | NodeKind::IsTemplateTypeName)) != NodeKind::Unknown)
        return false;
    const std::u16string& name = *element.ElementName();
    switch (static_cast<NodeKind>(RefactoringUtils::BareKind(element.NodeKind()))) {
    case NodeKind::Function:
        return IsBuiltInFunction(FindGlobal(element, [&](const QualifiedName& n) { return tables->GetFunction(n); }));
    case NodeKind::Constant:
        return IsBuiltInConstant(FindGlobal(element, [&](const QualifiedName& n) { return tables->GetConstant(n); }));
    case NodeKind::Type:
        // Class names have no fallback to the global namespace in PHP, so one lookup is enough:
        // `App\Date` is not taken for `Date`.
        return IsBuiltInType(tables->GetClass(QualifiedName::Parse(name, true)));
    case NodeKind::Method: {
        // A private method takes no part in overriding, so no prototype can bind its name.
        if ((element.NodeKind() & NodeKind::IsPrivate) == NodeKind::IsPrivate)
            return false;
        const std::shared_ptr<php::controlflow::ClassRefGraph> graph = php::controlflow::ClassRefGraph::Get(tables);
        // A method is bound by what it overrides or implements. In a project class that implements
        // `Countable`, `count` has a prototype in PHP's interface, and renaming it would break
        // that contract. One such prototype in one of the types is enough.
        for (const QualifiedName& type : element.TypeNames()) {
            const auto prototypes =
                php::controlflow::ClassRefNode::TryFindPrototypes(*graph, type, php::syntax::Name(name));
            if (prototypes && std::any_of(prototypes->begin(), prototypes->end(), IsBuiltInFunction))
                return true;
        }
        return false;
    }
    case NodeKind::ClassConstant: {
        const std::unique_ptr<php::refactoring::RefactoringTypeProvider> provider =
            php::refactoring::RefactoringTypeProvider::Create(tables);
        for (const QualifiedName& type : element.TypeNames()) {
            // The class of the hierarchy that declares it first.
            const std::shared_ptr<const php::nodes::tables::ITableType> declaring =
                tables->GetClass(provider->FindBaseWithConstant(type, name));
            // The constant is judged where it is declared, so one that a project class inherits
            // from a PHP class still counts as built in.
            if (declaring && IsBuiltInConstant(declaring->GetConstant(name)))
                return true;
        }
        return false;
    }
    // Other kinds, such as variables and fields, are not refused here.
    default:
        return false;
    }
}

std::optional<protocol::WorkspaceEdit> RefactoringUtils::RenameSymbol(const RenameRequest& request) {
    // A name of white space alone counts as empty.
    if (!request.NewName || text::TrimWhiteSpace(*request.NewName).empty())
        throw NotSupportedException("New name cannot be empty.");
    std::shared_ptr<const NodeUtils::ElementInfo> target;
    // The element's own alias is renamed, not what it stands for.
    NodeUtils::ElementRequest element = request.Element;
    element.Flags = 0;
    // Refused before the search: it would walk every file for nothing.
    bool builtIn = false;
    // Without a project there are no tables, and the built-in test below answers false.
    const std::shared_ptr<const php::nodes::tables::ITables> tables =
        request.Search.Project ? request.Search.Project->Tables() : nullptr;
    // The callback does two things: it keeps the verdict in `builtIn` and returns its negation,
    // which tells the search whether to go on.
    const std::vector<NodeReference> references = NodeUtils::ResolveReferences(
        request.Search, element, NodeUtils::WorkspaceScope,
        [&](const NodeUtils::ElementInfo& found) { return !(builtIn = IsBuiltInElement(found, tables)); }, target);
    // Tested before `target`, so a search stopped by the callback is reported as a built-in name
    // whatever `target` holds.
    if (builtIn)
        throw InvalidOperationException(Message(u"RefactoringNonUserCodeRename"));
    if (!target) {
        // Inside a comment or a plain string there is simply nothing to rename, so the answer is
        // no edit; elsewhere the user gets an error.
        if (IsIgnoredPosition(request.File, request.Tokens, element.Mapping, element.Position))
            return std::nullopt;
        throw NotSupportedException(Message(u"RefactoringNotSupported"));
    }
    // A function, class, constant, method or class constant declared in none
    // of the searched files is PHP's own (or a library's): renaming its uses
    // alone would break them, and a method of PHP's class reached through a
    // class of the project would no longer be the one PHP calls. "__LINE__"
    // and its kin are found as constants too; the rename text refuses them
    // with its own reason.
    const bool magicConstant = std::any_of(references.begin(), references.end(), [](const NodeReference& reference) {
        return php::syntax::ast::NodeCast<php::syntax::ast::PseudoConstUse>(reference.Element()) != nullptr;
    });
    // If `foo()` is called in three files and declared in none, no reference is a declaration and
    // the rename is refused. An empty reference list counts as undeclared too, as none_of is true
    // for no elements.
    const bool undeclaredName = IsGlobalName(target->NodeKind()) && !magicConstant &&
                                std::none_of(references.begin(), references.end(),
                                             [](const NodeReference& reference) { return reference.IsDeclaration(); });
    const bool undeclaredMember = IsDeclaredMember(target->NodeKind()) &&
                                  std::none_of(references.begin(), references.end(), IsDeclarationReference);
    if (undeclaredName || undeclaredMember)
        throw InvalidOperationException(Message(u"RefactoringNonUserCodeRename"));
    return RenameSymbol(*target, references, *request.NewName, request.HasSyntaxErrors);
}

// Works on references that are already found. The result is whole or nothing: one file that has no
// usable unit or has syntax errors throws, and the edits collected so far are dropped, so the
// client does not receive half a rename.
protocol::WorkspaceEdit RefactoringUtils::RenameSymbol(const php::codesense::parser::INodeInfo& target,
                                                       const std::vector<NodeReference>& references,
                                                       std::u16string_view newName,
                                                       const SyntaxErrorTest& hasSyntaxErrors,
                                                       const RenameText& renameText) {
    // Groups in the order their files first appear.
    std::vector<std::pair<const php::nodes::GlobalCodeNode*, std::vector<const NodeReference*>>> groups;
    // Files are told apart by the identity of their root node. References in the order A, B, A
    // give group A with two entries, then group B with one. The groups hold pointers into
    // `references`, which must stay unchanged until the edits are made.
    for (const NodeReference& reference : references) {
        const php::nodes::GlobalCodeNode* file = reference.File().get();
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& entry) { return entry.first == file; });
        if (group == groups.end())
            groups.emplace_back(file, std::vector<const NodeReference*>{&reference});
        else
            group->second.push_back(&reference);
    }

    const bool renamesFile = IsFileNameForClass(newName);
    std::vector<protocol::WorkspaceEdit::DocumentChange> changes;
    for (const auto& [file, group] : groups) {
        SourceUnitView unit;
        // Also fails for a reference without a file, as a null node has no unit.
        if (!ProtocolSpanUtils::TryGetSourceUnit(file, unit))
            throw InvalidOperationException(Message(u"RefactoringNonUserCodeRename"));
        // The test is optional: an empty function lets files with syntax errors through.
        if (hasSyntaxErrors && hasSyntaxErrors(*unit.Unit))
            throw InvalidOperationException(Message(u"RefactoringSyntaxError"));

        // The editor takes URIs only: a bare path makes it refuse the whole edit.
        const std::u16string uri = ToClientUri(unit.Unit->FilePath());
        protocol::TextDocumentEdit document;
        document.TextDocument.emplace();
        document.TextDocument->Uri = uri;
        document.Edits.emplace();
        bool renameFile = false;
        for (const NodeReference* reference : group) {
            bool needsReview = false;
            std::optional<protocol::AnnotatedTextEdit> edit =
                NodeReplacement(*reference, target, unit, newName, needsReview, renameText);
            if (!edit)
                continue;
            document.Edits->push_back(std::move(*edit));
            // One matching declaration is enough, and only a reference that received an edit
            // counts.
            renameFile = renameFile || DeclaresFileClass(*reference, *unit.Unit);
        }
        // Added before the file's rename because a client applies document changes in order, and
        // these edits still name the old URI.
        changes.emplace_back(std::move(document));

        if (renameFile && renamesFile) {
            protocol::RenameFile rename;
            rename.oldUri = uri;
            rename.newUri = PathUtils2::ChangeFileName(uri, std::u16string(text::TrimWhiteSpace(newName)) + u".php");
            rename.options = protocol::RenameFileOptions{false, true};
            // The annotation makes the client ask before it renames the file.
            rename.AnnotationId = std::u16string(PreviewChangeAnnotation);
            changes.emplace_back(std::move(rename));
        }
    }

    protocol::WorkspaceEdit edit;
    edit.DocumentChanges = std::move(changes);
    edit.ChangeAnnotations = ChangeAnnotations();
    return edit;
}

// Decides whether a position without a renameable element is passed over in silence (true) or
// reported to the user (false).
bool RefactoringUtils::IsIgnoredPosition(const php::nodes::project::IFileInfo* file,
                                         php::codesense::parser::TokensBuffer* tokens,
                                         const projection::ITextProjection* mapping, protocol::Position position) {
    if (!file)
        return true;
    // Without tokens or a mapping the place cannot be judged, so the caller reports it as
    // unsupported.
    if (!tokens || !mapping)
        return false;
    const int32_t offset =
        projection::TextMapping(*mapping).MapFromSource(ProtocolSpanUtils::ToLinePosition(position), true, true);
    // The position has no counterpart in the unit's text.
    if (offset < 0)
        return false;
    // Lexes only as far as the offset.
    for (int32_t index = tokens->FindTokenIndex(offset);; ++index) {
        const php::codesense::parser::TokenInfo token = (*tokens)[index];
        // No token lies at or after the offset, as at the end of the text. This test also ends the
        // loop.
        if (token.Token == Tokens::END || !token.Span.IsValid())
            return true;
        // The end is exclusive: for a string at 5 to 9, offset 9 belongs to the next token, so a
        // caret right behind the string is judged by what follows.
        if (token.Span.End() <= offset)
            continue;
        switch (token.Token) {
        // Only strings without interpolation are this token; a string with variables in it lexes
        // into several others and falls to the default, as its variables can be renamed.
        case Tokens::T_CONSTANT_ENCAPSED_STRING:
        case Tokens::T_COMMENT:
        case Tokens::T_DOC_COMMENT:
            // The token ends after the offset, but it may also start after it. For a comment at 5
            // to 9, offset 7 is inside and offset 3 is not.
            return token.Span.Start() <= offset;
        default:
            return false;
        }
    }
}

} // namespace quorvale::languageserver::utils
