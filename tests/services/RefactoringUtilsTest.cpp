// Renames as workspace edits: the grouping by document, the annotations of
// uncertain occurrences, the class file renamed with its class, and the
// positions where a rename quietly does nothing.
#include "services/RefactoringUtils.h"

#include "../flow/FlowTestSupport.h"
#include "PlainTextProjection.h"
#include "codesense/parser/INodeInfo.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "nodes/SemanticSourceUnit.h"
#include "nodes/projection/ITextProjection.h"
#include "refactoring/NodeInfo.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/LineBreaks.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/errors/ErrorSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace ast = quorvale::php::syntax::ast;
namespace nodes = quorvale::php::nodes;
namespace lsp = quorvale::languageserver;
using lsp::protocol::NodeKind;
using lsp::protocol::Position;
using lsp::protocol::WorkspaceEdit;
using lsp::utils::RefactoringUtils;
using quorvale::php::controlflow::analysis::testing::FlowProject;
using quorvale::php::refactoring::NodeReference;
using quorvale::php::refactoring::implementation::NodeInfo;
using quorvale::php::syntax::Span;

// The parse of an open document: a unit that maps its own text to the editor.
class OpenUnit final : public nodes::SemanticSourceUnit, public lsp::projection::ITextProjection {
public:
    // Parses the code during construction, so a finished unit can be handed straight to
    // GlobalCodeNode::GetNode.
    OpenUnit(std::u16string code, std::u16string path, const std::shared_ptr<const nodes::project::IProject>& project)
        : SemanticSourceUnit(std::move(code), std::move(path), nodes::AstHelpers::DefaultFeatures) {
        quorvale::php::controlflow::analysis::errors::ErrorSink sink;
        // The factory is tied to this unit and the sink before Parse runs, and the same factory is
        // used again afterwards to finalize the unit's properties.
        nodes::PhpNodesFactory factory(this, &sink, nodes::AstHelpers::DefaultFeatures);
        Parse(&factory, &sink);
        nodes::AstHelpers::FinalizeSourceUnitProperties(*this, project, &factory);
        // The parameter was moved into the base class, so the breaks must be made from Code() and
        // not from code, which no longer holds the text.
        lines_ = quorvale::php::syntax::LineBreaks::Create(Code());
    }
    // Source and content share one table of line breaks and there is no mapping list, so a place
    // in the parsed text is the same place in the editor.
    std::shared_ptr<const quorvale::php::syntax::ILineBreaks> SourceSnapshot() const override { return lines_; }
    std::shared_ptr<const quorvale::php::syntax::ILineBreaks> ContentSnapshot() const override { return lines_; }
    std::shared_ptr<const lsp::projection::ProjectionMappingList> ProjectionMapping() const override { return nullptr; }

private:
    std::shared_ptr<const quorvale::php::syntax::ILineBreaks> lines_;
};

// A project together with the files added to it, in the order they were added. The reference
// search walks Files while the class graph comes from the tables of Project, so a file has to be
// entered in both; Open and Closed do that.
struct Workspace {
    std::shared_ptr<FlowProject> Project = FlowProject::Create();
    std::vector<std::shared_ptr<const nodes::project::IFileInfo>> Files;

    // Adds a file backed by an OpenUnit, which gives it the projection a rename works through. The
    // code is copied into the unit and not moved, because UpdateNode reads it again once the node
    // exists.
    std::shared_ptr<const nodes::GlobalCodeNode> Open(std::u16string path, std::u16string code) {
        std::shared_ptr<const quorvale::php::syntax::CodeSourceUnit> unit = std::make_shared<OpenUnit>(
            code, std::move(path), std::static_pointer_cast<const nodes::project::IProject>(Project));
        auto node = nodes::GlobalCodeNode::GetNode(unit);
        Project->UpdateNode(node, std::u16string_view(code), nodes::project::ContainerUpdateFlags::None);
        Files.push_back(node);
        return node;
    }
    // Lets the project build the node itself, so no OpenUnit stands behind it. RenameSymbol
    // refuses a reference in such a file.
    std::shared_ptr<const nodes::GlobalCodeNode> Closed(std::u16string path, std::u16string code) {
        auto node = Project->Add(std::move(path), std::move(code));
        Files.push_back(node);
        return node;
    }
    // The references of the first class the file declares, as the finder
    // gives them.
    std::vector<NodeReference> ReferencesOfType(const std::shared_ptr<const nodes::GlobalCodeNode>& file,
                                                std::shared_ptr<const NodeInfo>& target) const {
        // The cast is unchecked, so the file must have a SemanticSourceUnit behind it, as the
        // files from Open do. It must also declare at least one type, since the first is taken as
        // the target.
        const auto* unit = static_cast<const nodes::SemanticSourceUnit*>(file->Root().SourceUnit());
        // The target is handed back through the parameter because RenameSymbol needs it along with
        // the references.
        target = std::make_shared<NodeInfo>(file, *unit->DeclaredTypes().at(0));
        quorvale::php::refactoring::RefactoringTypeProvider provider(
            quorvale::php::controlflow::ClassRefGraph::Get(Project->Tables()));
        // Files is searched as it stands at this call, so every file has to be added first; one
        // added later contributes no references.
        return quorvale::php::refactoring::RefactoringFactory::FindReferencesAt(Files, &provider, target.get());
    }
};

std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

// Line and character count from zero and the end is exclusive: three letters from offset 12 of the
// first line read 0:12-0:15.
std::string Describe(const lsp::protocol::Range& range) {
    return std::to_string(range.Start.Line) + ":" + std::to_string(range.Start.Character) + "-" +
           std::to_string(range.End.Line) + ":" + std::to_string(range.End.Character);
}

// "edit URI [range text (annotation)] ...", "rename OLD -> NEW (annotation)", joined by "; ".
std::string Describe(const WorkspaceEdit& edit) {
    std::string text;
    // An edit without document changes gives an empty text. value_or returns the vector by value
    // and the loop keeps that copy alive, so references to its elements stay valid.
    for (const WorkspaceEdit::DocumentChange& change :
         edit.DocumentChanges.value_or(std::vector<WorkspaceEdit::DocumentChange>{})) {
        if (!text.empty())
            text += "; ";
        if (const auto* document = std::get_if<lsp::protocol::TextDocumentEdit>(&change)) {
            text += "edit " + Utf8(document->TextDocument->Uri.value_or(u"?"));
            for (const auto& one : *document->Edits) {
                // Parentheses appear only when an annotation is set, so an expected text without
                // them also asserts that the edit has none.
                text += " [" + Describe(one.Range) + " " + Utf8(one.NewText.value_or(u"")) +
                        (one.AnnotationId ? " (" + Utf8(*one.AnnotationId) + ")" : "") + "]";
            }
        } else {
            // std::get throws if the change is neither a document edit nor a file rename, so
            // another kind of change fails the test instead of dropping out of the text.
            const auto& rename = std::get<lsp::protocol::RenameFile>(change);
            // The options are printed only when they differ from what is expected. A rename that
            // reads without " options?" therefore has overwrite off and ignoreIfExists on.
            text += "rename " + Utf8(*rename.oldUri) + " -> " + Utf8(*rename.newUri) + " (" +
                    Utf8(rename.AnnotationId.value_or(u"")) + ")" +
                    (rename.options && rename.options->overwrite == false && rename.options->ignoreIfExists == true
                         ? ""
                         : " options?");
        }
    }
    return text;
}

// Any name is taken as written, so the file rename is decided alone.
std::optional<std::u16string> AsWritten(const NodeReference&, NodeKind, std::u16string_view name) {
    // A value comes back for every reference, so none is skipped; std::nullopt would leave that
    // occurrence without an edit.
    return std::u16string(name);
}

TEST(RefactoringUtilsTest, RenamingAClassRenamesTheFileNamedAfterIt) {
    // Box covers 12 to 15 in the declaring file and 10 to 13 in use.php. The edit of the declaring
    // file is listed before its rename, so it still addresses the old URI.
    struct Case {
        const char16_t* path;
        const char16_t* newName;
        bool asWritten; // the engine's texts stand aside
        const char* expected;
    } cases[] = {
        {u"/w/src/Box.php", u"Crate", false,
         "edit file:///w/src/Box.php [0:12-0:15 Crate]; "
         "rename file:///w/src/Box.php -> file:///w/src/Crate.php (s_PreviewChangeAnnotation); "
         "edit file:///w/use.php [0:10-0:13 Crate]"},
        // The file's name in another letter case still names the class.
        {u"/w/src/BOX.php", u"Crate", false,
         "edit file:///w/src/BOX.php [0:12-0:15 Crate]; "
         "rename file:///w/src/BOX.php -> file:///w/src/Crate.php (s_PreviewChangeAnnotation); "
         "edit file:///w/use.php [0:10-0:13 Crate]"},
        {u"/w/src/Boxes.php", u"Crate", false,
         "edit file:///w/src/Boxes.php [0:12-0:15 Crate]; edit file:///w/use.php [0:10-0:13 Crate]"},
        // URIs are written as the editor reads them back.
        {u"/w/my src/Box.php", u"Crate", false,
         "edit file:///w/my%20src/Box.php [0:12-0:15 Crate]; "
         "rename file:///w/my%20src/Box.php -> file:///w/my%20src/Crate.php (s_PreviewChangeAnnotation); "
         "edit file:///w/use.php [0:10-0:13 Crate]"},
        // The new file name is the trimmed identifier; a name that is a path
        // moves no file out of its folder, whatever the texts do.
        {u"/w/src/Box.php", u" Crate ", true,
         "edit file:///w/src/Box.php [0:12-0:15  Crate ]; "
         "rename file:///w/src/Box.php -> file:///w/src/Crate.php (s_PreviewChangeAnnotation); "
         "edit file:///w/use.php [0:10-0:13  Crate ]"},
        {u"/w/src/Box.php", u"../x", true,
         "edit file:///w/src/Box.php [0:12-0:15 ../x]; edit file:///w/use.php [0:10-0:13 ../x]"},
        {u"/w/src/Box.php", u"a/b", true,
         "edit file:///w/src/Box.php [0:12-0:15 a/b]; edit file:///w/use.php [0:10-0:13 a/b]"},
        {u"/w/src/Box.php", u"A\\B", true,
         "edit file:///w/src/Box.php [0:12-0:15 A\\B]; edit file:///w/use.php [0:10-0:13 A\\B]"},
    };
    for (const Case& c : cases) {
        // A new workspace for each case keeps Box declared by a single file; a shared one would
        // still hold the classes of the earlier paths.
        Workspace workspace;
        auto declaring = workspace.Open(c.path, u"<?php class Box {}");
        workspace.Open(u"/w/use.php", u"<?php new Box();");
        std::shared_ptr<const NodeInfo> target;
        const std::vector<NodeReference> references = workspace.ReferencesOfType(declaring, target);
        // With asWritten false an empty RenameText is passed, and RenameSymbol works out the new
        // text itself.
        const WorkspaceEdit edit = RefactoringUtils::RenameSymbol(
            *target, references, c.newName, {}, c.asWritten ? RefactoringUtils::RenameText(AsWritten) : nullptr);
        EXPECT_EQ(Describe(edit), c.expected) << Utf8(c.path) << " " << Utf8(c.newName);
        ASSERT_TRUE(edit.ChangeAnnotations.has_value());
        // Both annotations are in the dictionary even when no change refers to them, as in the
        // Boxes.php case.
        EXPECT_EQ(edit.ChangeAnnotations->size(), 2u);
    }
}

TEST(RefactoringUtilsTest, APossibleReferenceInAStringIsUnsafe) {
    Workspace workspace;
    auto declaring = workspace.Open(u"/w/box.php", u"<?php function box() {}");
    workspace.Open(u"/w/use.php", u"<?php $name = 'box'; box();");
    // The target is built by hand because ReferencesOfType handles only types. Its span has to lie
    // exactly on the name: in "<?php function box() {}" that is offset 15, length 3.
    const NodeInfo target(declaring, nullptr, u"box", {}, NodeKind::Function, Span(15, 3));
    quorvale::php::refactoring::RefactoringTypeProvider provider(
        quorvale::php::controlflow::ClassRefGraph::Get(workspace.Project->Tables()));
    // In use.php the string runs from 14 to 19 with its quotes, so its replacement carries quotes
    // too, while the call at 21 to 24 gets the bare name.
    const std::vector<NodeReference> references =
        quorvale::php::refactoring::RefactoringFactory::FindReferencesAt(workspace.Files, &provider, &target);
    // Only a class names its file; the string may name anything.
    EXPECT_EQ(Describe(RefactoringUtils::RenameSymbol(target, references, u"crate", {})),
              "edit file:///w/box.php [0:15-0:18 crate]; "
              "edit file:///w/use.php [0:14-0:19 'crate' (s_NotSafeChangeAnnotation)] [0:21-0:24 crate]");
}

TEST(RefactoringUtilsTest, TheTwoAnnotationsAskForConfirmation) {
    // Bound by reference on purpose: a copy would have an address of its own, and the comparison
    // of addresses at the end would fail.
    const auto& annotations = RefactoringUtils::ChangeAnnotations();
    // Stops the test here if the size is wrong, since the checks below index both entries.
    ASSERT_EQ(annotations.size(), 2u);
    EXPECT_EQ(annotations[0].first, u"s_NotSafeChangeAnnotation");
    EXPECT_EQ(annotations[0].second.Label, u"Unsafe refactoring");
    EXPECT_EQ(annotations[0].second.Description, u"Unsafe refactoring");
    EXPECT_TRUE(annotations[0].second.NeedsConfirmation);
    EXPECT_EQ(annotations[1].first, u"s_PreviewChangeAnnotation");
    EXPECT_EQ(annotations[1].second.Label, u"Needs review");
    EXPECT_EQ(annotations[1].second.Description, u"The refactoring should be reviewed.");
    EXPECT_TRUE(annotations[1].second.NeedsConfirmation);
    // Made once: every edit shares the same dictionary.
    EXPECT_EQ(&annotations, &RefactoringUtils::ChangeAnnotations());
}

// Passes hand-made references to NodeReplacement one at a time, so each annotation rule is checked
// apart from the search that would normally supply them.
TEST(RefactoringUtilsTest, UncertainOccurrencesAreAnnotated) {
    Workspace workspace;
    // "Box" at 12 in the target's file; a string "Box" in another file.
    auto own = workspace.Open(u"/w/a.php", u"<?php class Box {} $g = 1;");
    // Without its quotes the string's Box covers 9 to 12 here, and $g covers 16 to 18. In a.php $g
    // covers 19 to 21.
    auto other = workspace.Open(u"/w/b.php", u"<?php f('Box'); $g;");
    // One root element serves every reference; the cases differ only in kind, file, span and
    // certainty.
    const ast::LangElement* element = &own->Root();
    struct Case {
        // Kinds combine as flags. GlobalVariable with IsPrivate has to give the same result as
        // GlobalVariable alone, which a plain comparison of the whole value would miss.
        NodeKind kind;
        bool ownFile;
        Span span;
        bool definite;
        std::optional<std::u16string> annotation;
        // Follows certainty and not the annotation: it is true for the possible occurrences only.
        // A definite global variable in another file is annotated as unsafe and still leaves it
        // false.
        bool review;
    } cases[] = {
        {NodeKind::Type, true, Span(12, 3), true, std::nullopt, false},
        // A possible occurrence in a string elsewhere may be another thing.
        {NodeKind::Type, false, Span(9, 3), false, u"s_NotSafeChangeAnnotation", true},
        {NodeKind::Type, true, Span(20, 3), false, u"s_NotSafeChangeAnnotation", true},
        // At the target itself a possible occurrence only needs a look.
        {NodeKind::Type, true, Span(12, 3), false, u"s_PreviewChangeAnnotation", true},
        // A global variable seen from another file may be another variable.
        {NodeKind::GlobalVariable, false, Span(16, 2), true, u"s_NotSafeChangeAnnotation", false},
        {NodeKind::GlobalVariable | NodeKind::IsPrivate, false, Span(16, 2), true, u"s_NotSafeChangeAnnotation", false},
        {NodeKind::GlobalVariable, true, Span(19, 2), true, std::nullopt, false},
        {NodeKind::LocalVariable, false, Span(16, 2), true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The target stays at 12 to 15 of a.php whatever its kind. That makes the possible
        // occurrence at 20 a place other than the target, and the one at 12 the target itself.
        const NodeInfo target(own, nullptr, u"Box", {}, c.kind, Span(12, 3));
        const auto& file = c.ownFile ? own : other;
        const NodeReference reference(file, element, nullptr, c.definite ? NodeReference::IsDefiniteFlag : 0, c.span);
        lsp::utils::SourceUnitView unit;
        // Fills unit from the file's projection; the assertion keeps the replacement from running
        // on a view that was not filled.
        ASSERT_TRUE(lsp::utils::ProtocolSpanUtils::TryGetSourceUnit(file.get(), unit));
        // Starts as true so that the definite cases prove the call writes false, and not merely
        // that it leaves the flag alone.
        bool review = true;
        auto edit = RefactoringUtils::NodeReplacement(reference, target, unit, u"N", review, AsWritten);
        ASSERT_TRUE(edit.has_value());
        EXPECT_EQ(edit->AnnotationId, c.annotation) << static_cast<int>(c.kind) << " " << c.span.Start();
        EXPECT_EQ(review, c.review) << c.span.Start();
        // All spans lie on the first line, so offsets equal characters: Span(9, 3) reads 0:9-0:12.
        EXPECT_EQ(Describe(edit->Range), "0:" + std::to_string(c.span.Start()) + "-0:" + std::to_string(c.span.End()));
    }
}

TEST(RefactoringUtilsTest, RenamesThatCannotBeMade) {
    Workspace workspace;
    auto open = workspace.Open(u"/w/a.php", u"<?php class Box {}");
    auto closed = workspace.Closed(u"/w/vendor/b.php", u"<?php new Box();");
    const NodeInfo target(open, nullptr, u"Box", {}, NodeKind::Type, Span(12, 3));
    const NodeReference inOpen(open, &open->Root(), nullptr, NodeReference::IsDefiniteFlag, Span(12, 3));
    const NodeReference inClosed(closed, &closed->Root(), nullptr, NodeReference::IsDefiniteFlag, Span(10, 3));
    // Turns the outcome into a text that can be compared: the exception's message, or "no
    // failure". Only InvalidOperationException is caught, so any other exception fails the test.
    auto message = [&](const std::vector<NodeReference>& references, const RefactoringUtils::SyntaxErrorTest& test) {
        try {
            RefactoringUtils::RenameSymbol(target, references, u"Crate", test, AsWritten);
        } catch (const quorvale::InvalidOperationException& failure) {
            return std::string(failure.what());
        }
        return std::string("no failure");
    };
    // A file no editor has open is no user code to change.
    EXPECT_EQ(message({inOpen, inClosed}, {}), "Cannot rename a built-in symbol.");
    // The syntax test is asked about the source unit, and true stops the rename. An empty test, as
    // passed above, means no such check is made.
    EXPECT_EQ(message({inOpen}, [](const nodes::SemanticSourceUnit&) { return true; }),
              "Refactoring cannot be completed. Please fix syntax errors first.");
    EXPECT_EQ(message({inOpen}, [](const nodes::SemanticSourceUnit&) { return false; }), "no failure");

    // An occurrence that keeps its text gets no edit; the document still has its entry.
    const WorkspaceEdit edit = RefactoringUtils::RenameSymbol(
        target, {inOpen}, u"Crate", {},
        [](const NodeReference&, NodeKind, std::u16string_view) { return std::optional<std::u16string>(); });
    // No brackets follow the URI, because the document's list of edits is present but empty.
    // Describe reads that list without checking for it, so it has to exist.
    EXPECT_EQ(Describe(edit), "edit file:///w/a.php");
}

TEST(RefactoringUtilsTest, PositionsWhereARenameQuietlyDoesNothing) {
    //                               0         1         2         3
    //                               0123456789012345678901234567890123456789
    const std::u16string_view code = u"<?php $a = 'str'; // note\n/** doc */ f();";
    // The parsed file, the token snapshot and the mapping are all made from the same code. They
    // have to agree, because one position is looked up through all three.
    Workspace workspace;
    auto file = workspace.Open(u"/w/a.php", std::u16string(code));
    auto snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, std::u16string(code), 0);
    const lsp::testing::PlainTextProjection mapping(quorvale::php::syntax::LineBreaks::Create(code));
    struct Case {
        // The second line starts at offset 26, after the line feed at 25, and holds 15 characters,
        // so 1:15 is just past the last semicolon.
        Position position;
        bool ignored;
    } cases[] = {
        {Position(0, 7), false},  // $a
        {Position(0, 12), true},  // in the string
        {Position(0, 11), true},  // its opening quote
        {Position(0, 21), true},  // the line comment
        {Position(1, 4), true},   // the doc comment
        {Position(1, 11), false}, // f
        {Position(1, 15), true},  // the end of the text
    };
    for (const Case& c : cases) {
        // A new buffer for each case keeps the state of one lookup from reaching the next.
        quorvale::php::codesense::parser::TokensBuffer tokens(snapshot,
                                                              quorvale::php::syntax::LanguageFeatures::PhpLevel82);
        EXPECT_EQ(RefactoringUtils::IsIgnoredPosition(file.get(), &tokens, &mapping, c.position), c.ignored)
            << c.position.Line << ":" << c.position.Character;
    }
    // The two checks below reuse positions whose answers the table settles: 0:7 is not ignored and
    // 0:12 is. Each expects the opposite, so the null argument alone decides the result.
    quorvale::php::codesense::parser::TokensBuffer tokens(snapshot,
                                                          quorvale::php::syntax::LanguageFeatures::PhpLevel82);
    // Without a file nothing is there to rename; without tokens nothing is known.
    EXPECT_TRUE(RefactoringUtils::IsIgnoredPosition(nullptr, &tokens, &mapping, Position(0, 7)));
    EXPECT_FALSE(RefactoringUtils::IsIgnoredPosition(file.get(), nullptr, &mapping, Position(0, 12)));
}

// Blanks around the name are accepted, in line with the trimmed file name in the rename test. Path
// separators, a dot, a leading digit and an empty name are refused, while letters outside ASCII
// are allowed.
TEST(RefactoringUtilsTest, OnlyPlainIdentifiersNameAClassFile) {
    struct Case {
        const char16_t* name;
        bool valid;
    } cases[] = {
        {u"Crate", true}, {u" Crate\t", true}, {u"Über", true},  {u"_a1", true}, {u"", false},
        {u"../x", false}, {u"a/b", false},     {u"A\\B", false}, {u"1a", false}, {u"a.b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefactoringUtils::IsFileNameForClass(c.name), c.valid) << Utf8(c.name);
}

} // namespace
