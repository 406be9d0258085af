// The code actions of a request: which sources offer what on the requested
// lines, how conventions and settings prefer or drop actions, how equal
// titles merge, and the name actions' imports, qualifications and case fixes.
#include "CodeActionsSupport.h"
#include "services/codeactions/CodeActionsBag.h"
#include "services/codeactions/CodeActionsResolver.h"
#include "services/codeactions/HintError.h"
#include "services/codeactions/HintsResolverTask.h"

#include "../../flow/FlowTestSupport.h"
#include "../PlainTextSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ProjectionArtifact.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "refactoring/codeactions/KnownCodeActions.h"
#include "refactoring/codeactions/SimpleCodeAction.h"
#include "services/ErrorUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::languageserver::codeactions {
namespace {

namespace php = quorvale::php;
namespace errs = php::controlflow::analysis::errors;
using php::refactoring::codeactions::KnownAction;
using php::refactoring::codeactions::KnownCodeActions;
using php::syntax::Span;
using protocol::CodeAction;
using protocol::Position;
using protocol::Range;
using testing::Conventions;
using testing::Document;
using testing::U8;

/// Each action's title and the document after its edits; every kind must be
/// `kind` unless it is null.
std::vector<std::pair<std::string, std::string>>
Offered(const Document& document, const std::vector<CodeAction>& actions, const char* kind = nullptr) {
    // Each action is applied to the untouched document, not on top of the one before it. The title
    // is dereferenced, so an action without one must not be passed in.
    std::vector<std::pair<std::string, std::string>> offered;
    for (const CodeAction& action : actions) {
        offered.push_back({U8(*action.title), document.Applied(action)});
        if (kind) {
            EXPECT_EQ(U8(action.kind.value_or(u"")), kind) << offered.back().first;
        }
    }
    return offered;
}

/// "title [kind]" per action, "*" before a preferred one.
std::vector<std::string> Titles(const std::vector<CodeAction>& actions) {
    // An absent kind prints as "(none)" and an empty one as "[]", so the two can be told apart in
    // an expected list. A preferred quick fix reads "*Use [] [quickfix]".
    std::vector<std::string> titles;
    for (const CodeAction& action : actions)
        titles.push_back((action.IsPreferred ? "*" : "") + U8(action.title.value_or(u"")) + " [" +
                         U8(action.kind.value_or(u"(none)")) + "]");
    return titles;
}

/// A registry double: one replacing action per row.
struct FakeAction {
    std::u16string Title;
    // Looked up through KnownCodeActions::Get, which supplies the action's convention name, so the
    // chosen value decides which setting can drop or prefer the row.
    KnownAction Known;
    // An invalid span stands for an action that does not apply.
    Span At;
    std::u16string Text;
};
// The returned function ignores the project, the file and the requested span: its rows are offered
// for whatever lines are asked about. It holds the rows by value because it outlives this call.
CodeActionSources::RegistryFunction Registry(std::vector<FakeAction> rows) {
    return [rows](php::refactoring::codeactions::CodeActionList& list, const php::nodes::project::IProject*,
                  const php::nodes::GlobalCodeNode&, Span) {
        for (const FakeAction& row : rows) {
            // Copied out of the row so that the action's callback does not refer into the
            // registry's storage, which may be gone when the text is asked for.
            const std::u16string text = row.Text;
            list.push_back(std::make_shared<php::refactoring::codeactions::SimpleCodeAction>(
                row.Title, KnownCodeActions::Get(row.Known), row.At,
                [text](php::codesense::parser::TokensBuffer*) { return text; }));
        }
    };
}

// With this in place, the actions a test sees come from the resolver's own handling and not from
// the fix registry.
CodeActionSources::FixesFunction NoFixes() {
    return [](const php::nodes::project::IProject*, const CommonError&) {
        return php::refactoring::codeactions::ErrorFixResolver::FixList{};
    };
}

// The asked kind has to be a prefix of an entry in the list, not the other way round: a list with
// "source.organizeImports" answers for "source", but a list with "source" does not answer for
// "source.fixAll". The prefix may end inside a segment, as "SOURCE.organize" does.
TEST(CodeActionsBagTest, IsRequestingKindMatchesPrefixesOfTheOnlyListIgnoringCase) {
    Document document;
    document.Open(u"<?php\n$0echo 1;\n");
    const struct {
        std::optional<std::vector<std::u16string>> only;
        const char16_t* kind;
        bool expected;
    } rows[] = {
        {std::vector<std::u16string>{u"source.organizeImports"}, u"source", true},
        {std::vector<std::u16string>{u"source.organizeImports"}, u"SOURCE.organize", true},
        {std::vector<std::u16string>{u"source.organizeImports"}, u"quickfix", false},
        {std::vector<std::u16string>{u"source"}, u"source.fixAll", false},
        {std::vector<std::u16string>{}, u"source", false},
        {std::nullopt, u"source", false},
        {std::nullopt, u"", false},
    };
    // An empty list and an absent one both give false, the absent one even for the empty kind, so
    // false does not mean that the client ruled the kind out.
    for (const auto& row : rows) {
        CodeActionsRequest request = document.Request();
        request.Only = row.only;
        CodeActionsBag bag(std::move(request));
        EXPECT_EQ(bag.IsRequestingKind(row.kind), row.expected) << U8(row.kind);
    }
}

// When several import kinds are listed, the one that also removes unused imports decides: the last
// row names it second and still gets its kind and removeUnused set.
TEST(CodeActionsBagTest, OrganizeImportsVariantFollowsTheOnlyList) {
    Document document;
    document.Open(u"<?php\n$0echo 1;\n");
    const struct {
        std::optional<std::vector<std::u16string>> only;
        bool asked, sort, removeUnused;
        const char* kind;
    } rows[] = {
        {std::nullopt, false, false, false, "refactor.inline"},
        {std::vector<std::u16string>{u"source.organizeImports"}, true, true, false, "source.organizeImports"},
        {std::vector<std::u16string>{u"source.sortImports"}, true, true, false, "source.sortImports"},
        {std::vector<std::u16string>{u"source.organizeImports", u"source.sortAndRemoveImports"}, true, true, true,
         "source.sortAndRemoveImports"},
    };
    for (const auto& row : rows) {
        CodeActionsRequest request = document.Request();
        request.Only = row.only;
        CodeActionsBag bag(std::move(request));
        // Start out as true so that the first row, which expects false, shows that the outputs are
        // written even when the answer is no. The kind is then "refactor.inline".
        bool sort = true, removeUnused = true;
        std::u16string kind;
        EXPECT_EQ(bag.IsRequestingOrganizeImports(sort, removeUnused, kind), row.asked);
        EXPECT_EQ(sort, row.sort);
        EXPECT_EQ(removeUnused, row.removeUnused);
        EXPECT_EQ(U8(kind), row.kind);
    }
}

// A request with a Uri but no File throws in the bag's constructor, so the failure comes before
// any resolver can run on it.
TEST(CodeActionsBagTest, AMissingParseIsRefused) {
    CodeActionsRequest request;
    request.Uri = u"file:///w/a.php";
    EXPECT_THROW(CodeActionsBag{std::move(request)}, std::logic_error);
}

// Whether two equal titles merge depends on their known action: the same id joins both diagnostics
// into one action, a different id leaves the first action with its one diagnostic.
TEST(CodeActionsBagTest, EqualTitlesMergeWithBothDiagnosticsOrTheLaterIsDropped) {
    Document document;
    document.Open(u"<?php\n$0$a = array(1);\n");
    const std::shared_ptr<const errs::ErrorInfo>& info = errs::Err::UnusedVariable();
    const CommonError first(info, document.SpanOf(u"$a"), u"a");
    const CommonError second(info, document.SpanOf(u"array(1)"), u"a");
    const struct {
        KnownAction secondId;
        std::size_t diagnostics;
    } rows[] = {{KnownAction::ShortArraySyntax, 2}, {KnownAction::ToStringCast, 1}};
    for (const auto& row : rows) {
        // A fresh bag per row, because a bag collects what is added to it.
        CodeActionsBag bag(document.Request());
        // Empty edit lists cannot overlap, so overlap plays no part in whether these two merge.
        CodeAction a(u"Use []", bag.DocumentEdit({}));
        a.Info = KnownCodeActions::Get(KnownAction::ShortArraySyntax);
        // The trailing space does not make this a different title: the bag still ends up with one
        // action.
        CodeAction b(u"Use [] ", bag.DocumentEdit({}));
        b.Info = KnownCodeActions::Get(row.secondId);
        ASSERT_TRUE(bag.Add(a, &first, document.Mapping()));
        // Add reports true for the second action too, even in the row where it is dropped, so the
        // return value does not tell whether an action survives.
        ASSERT_TRUE(bag.Add(b, &second, document.Mapping()));
        const std::vector<CodeAction> actions = bag.GetCodeActions();
        ASSERT_EQ(actions.size(), 1u);
        ASSERT_TRUE(actions[0].diagnostics);
        EXPECT_EQ(actions[0].diagnostics->size(), row.diagnostics);
    }
}

TEST(CodeActionsBagTest, EqualTitlesWhoseEditsOverlapAreNotMerged) {
    // Nested closures both convert; together their edits would corrupt the file.
    Document document;
    document.Open(u"<?php\n$0$f = function () { return function () { return 1; }; };\n");
    CodeActionsRequest request = document.Request();
    // Span takes a start and a length, so the length is end minus start. The marker matches where
    // a newline follows, at the semicolon after the inner closure; adding 3 steps over "; }" and
    // ends the span behind the outer brace.
    const Span outer(document.Offset(u"function () { return function"),
                     document.Offset(u"; };\n") + 3 - document.Offset(u"function () { return function"));
    const Span inner = document.SpanOf(u"function () { return 1; }");
    // Both rows have the same title and known action, so they would merge if the inner span did
    // not lie within the outer one.
    request.Sources.RegistryActions = Registry(
        {{u"Convert to arrow function", KnownAction::ReplaceWithArrowFn, outer, u"fn() => function () { return 1; }"},
         {u"Convert to arrow function", KnownAction::ReplaceWithArrowFn, inner, u"fn() => 1"}});
    request.SupportsCommand = [](std::u16string_view) { return false; };
    CodeActionsBag bag(std::move(request));
    CodeActionsResolver::ResolveAstActions(bag);
    const std::vector<CodeAction> actions = bag.GetCodeActions();
    // The action added first is kept and the other dropped: the outer closure is converted, the
    // inner one stays as written.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(document.Applied(actions[0]), "<?php\n$f = fn() => function () { return 1; };\n");
}

// The setting named by the action's convention works in two ways: "none" removes the action
// together with its "Do not show" entry, "force" marks the action as preferred. The entry also
// depends on the client supporting the command.
TEST(CodeActionsBagTest, RegistryActionsComeWithHintsAndDoNotShowLastUnlessTheirConventionIsNone) {
    Document document;
    document.Open(u"<?php\n$0$a = array(1);\n");
    const std::u16string convention = *KnownCodeActions::Get(KnownAction::ShortArraySyntax).ConventionName;
    const struct {
        const char* name;
        std::map<std::u16string, std::u16string> conventions;
        bool commands;
        std::vector<std::string> expected;
    } rows[] = {
        {"offered",
         {},
         true,
         {"Use short array syntax [quickfix]", "Do not show: use short array syntax (" + U8(convention) + ") []"}},
        {"without the client command", {}, false, {"Use short array syntax [quickfix]"}},
        {"convention none", {{convention, u"none"}}, true, {}},
        {"convention force", {{convention, u"force"}}, false, {"*Use short array syntax [quickfix]"}},
    };
    for (const auto& row : rows) {
        CodeActionsRequest request = document.Request();
        request.Sources.RegistryActions = Registry(
            {{u"Use short array syntax", KnownAction::ShortArraySyntax, document.SpanOf(u"array(1)"), u"[1]"}});
        request.Conventions = std::make_shared<Conventions>(row.conventions);
        const bool commands = row.commands;
        request.SupportsCommand = [commands](std::u16string_view) { return commands; };
        CodeActionsBag bag(std::move(request));
        CodeActionsResolver::ResolveAstActions(bag);
        const std::vector<CodeAction> actions = bag.GetCodeActions();
        EXPECT_EQ(Titles(actions), row.expected) << row.name;
        if (!actions.empty()) {
            EXPECT_EQ(document.Applied(actions[0]), "<?php\n$a = [1];\n") << row.name;
            // A registry action brings its own hint diagnostic, whose message is the title behind
            // "Hint: " and whose code does not depend on which action it is.
            ASSERT_TRUE(actions[0].diagnostics) << row.name;
            ASSERT_EQ(actions[0].diagnostics->size(), 1u) << row.name;
            EXPECT_EQ(U8(actions[0].diagnostics->front().Code.value_or(u"")), "PHP7103") << row.name;
            EXPECT_EQ(U8(actions[0].diagnostics->front().Message.value_or(u"")), "Hint: Use short array syntax")
                << row.name;
        }
    }
}

// "Do not show" would come before "Zed" by the alphabet, and the diagnostics are resolved first,
// so neither title order nor order of arrival explains the expected result.
TEST(CodeActionsBagTest, DoNotShowSortsAfterEveryActionWithTheEmptyKind) {
    Document document;
    document.Open(u"<?php\n$0$a = array(1);\n");
    const CommonError unused(errs::Err::UnusedVariable(), document.SpanOf(u"$a"), u"a");
    CodeActionsRequest request = document.Request();
    request.Sources.RegistryActions =
        Registry({{u"Zed", KnownAction::ShortArraySyntax, document.SpanOf(u"array(1)"), u"[1]"}});
    request.Sources.ErrorFixes = NoFixes();
    CodeActionsBag bag(std::move(request));
    // The group below points to this list, so it has to live until ResolveDiagnostics has
    // returned.
    const std::vector<CommonError> errors{unused};
    const DiagnosticGroup groups[] = {{&errors, document.Mapping()}};
    CodeActionsResolver::ResolveDiagnostics(bag, groups);
    CodeActionsResolver::ResolveAstActions(bag);
    const std::vector<CodeAction> actions = bag.GetCodeActions();
    // One action from the registry, its "Do not show" entry and the one of the diagnostic; NoFixes
    // keeps the diagnostic from adding more.
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(U8(*actions[0].title), "Zed");
    for (std::size_t i = 1; i < actions.size(); ++i) {
        EXPECT_TRUE(actions[i].title->starts_with(u"Do not show: ")) << U8(*actions[i].title);
        // The kind is present and empty; an absent one would not compare equal.
        EXPECT_EQ(actions[i].kind, std::u16string());
        ASSERT_TRUE(actions[i].command);
        EXPECT_EQ(actions[i].command->command, std::u16string(u"vantorix.hideDiagnostic"));
    }
    // The parentheses hold the diagnostic's code here and the action's convention name in the next
    // title. The first letter of the repeated title is lowered, so "Zed" becomes "zed".
    EXPECT_EQ(U8(*actions[1].title), "Do not show: unused variable (PHP0421)");
    EXPECT_EQ(U8(*actions[2].title), "Do not show: zed (php_short_array_syntax)");
}

// A diagnostic is noticed here through its "Do not show" entry: the document's request supports
// the command and NoFixes leaves nothing else, so a resolved one gives exactly one action and the
// others give none.
TEST(CodeActionsBagTest, DiagnosticsTouchingTheRequestedLinesAreResolved) {
    Document document;
    document.Open(u"<?php\n$x = 1;\n$0$a = 2;\n$b = 3;\n");
    const std::shared_ptr<const errs::ErrorInfo>& info = errs::Err::UnusedVariable();
    // Offset 14: the 6 characters of the first line and the 8 of the second. The touching span is
    // then 11 to 14 and counts, while the one from 10 to 12 falls short.
    const int32_t lineStart = document.Offset(u"$a");
    const struct {
        const char* name;
        Span span;
        bool resolved;
    } rows[] = {
        {"on the line", document.SpanOf(u"$a"), true},
        {"ending where the line starts", Span(lineStart - 3, 3), true},
        {"ending before the line", Span(lineStart - 4, 2), false},
        {"on the next line", document.SpanOf(u"$b"), false},
    };
    for (const auto& row : rows) {
        CodeActionsRequest request = document.Request();
        request.Sources.ErrorFixes = NoFixes();
        CodeActionsBag bag(std::move(request));
        const std::vector<CommonError> errors{CommonError(info, row.span, u"a")};
        const DiagnosticGroup groups[] = {{&errors, document.Mapping()}};
        CodeActionsResolver::ResolveDiagnostics(bag, groups);
        EXPECT_EQ(bag.GetCodeActions().size(), row.resolved ? 1u : 0u) << row.name;
    }
}

TEST(CodeActionsBagTest, DoNotShowIsLeftOutForHintsSyntaxErrorsParenthesesAndSwitchedOffDiagnostics) {
    Document document;
    document.Open(u"<?php\n$0$a = (1);\n");
    const Span span = document.SpanOf(u"$a");
    const auto hint = std::make_shared<const HintError>(u"A hint", protocol::CodeActionInfo{});
    const struct {
        const char* name;
        CommonError error;
        std::map<std::u16string, std::u16string> conventions;
        bool enabled;
    } rows[] = {
        {"a warning", CommonError(errs::Err::UnusedVariable(), span, u"a"), {}, true},
        {"switched off",
         CommonError(errs::Err::UnusedVariable(), span, u"a"),
         {{u"php_diagnostic_php0421", u"none"}},
         false},
        {"a code-action hint", CommonError(hint, span), {}, false},
        {"unnecessary parentheses", CommonError(errs::Err::UnnecessaryParentheses(), span), {}, false},
        {"an unmappable span", CommonError(errs::Err::UnusedVariable(), Span(500, 2), u"a"), {}, false},
    };
    // The refusals have different causes: the convention "none" under the diagnostic's own key,
    // the kind of error, or a span at 500 that lies beyond this short text and cannot be mapped.
    // The first row shows the same warning enabled.
    for (const auto& row : rows) {
        Conventions conventions(row.conventions);
        EXPECT_EQ(CodeActionsResolver::EnableDoNotShowAction(&conventions, row.error, *document.Mapping()), row.enabled)
            << row.name;
    }
}

// The fix's own title wins if it has one. Without it the replacement text serves as the title, and
// an empty replacement, which deletes, reads "Remove ...".
TEST(CodeActionsBagTest, AQuickFixTakesItsTitleFromTheFixOrItsText) {
    Document document;
    document.Open(u"<?php\n$0$a = (1);\n");
    const CommonError error(errs::Err::UnusedVariable(), document.SpanOf(u"(1)"), u"a");
    const struct {
        std::optional<std::u16string> title;
        std::u16string text;
        const char* expected;
    } rows[] = {
        {u"Remove the parentheses", u"1", "Remove the parentheses"},
        {u"1", u"1", "1"},
        {std::nullopt, u"", "Remove ..."},
        {std::nullopt, u"2", "2"},
    };
    for (const auto& row : rows) {
        CodeActionsBag bag(document.Request());
        // Receives the address of the error, which is therefore declared outside the loop and
        // outlives the fix.
        php::refactoring::codeactions::ErrorFixCodeAction fix(
            &error, row.title, error.Span(),
            [text = row.text](php::codesense::parser::TokensBuffer*) { return std::optional<std::u16string>(text); });
        ASSERT_TRUE(bag.Add(error, fix, document.Mapping()));
        const std::vector<CodeAction> actions = bag.GetCodeActions();
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(U8(*actions[0].title), row.expected);
        EXPECT_EQ(U8(actions[0].kind.value_or(u"")), "quickfix");
    }
}

TEST(CodeActionsBagTest, FixAllPrefersTheImportUnlessTheAutoImportModeIsFqn) {
    Document document;
    document.AddOther(u"/w/lib.php", u"<?php\nnamespace Lib;\nclass Foo {}\n");
    document.Open(u"<?php\nnamespace App;\n\n$0new Foo();\n");
    const auto* ref = document.TypeRefNamed(u"Foo");
    ASSERT_NE(ref, nullptr);
    const errs::UnknownTypeError error(ref->Span(), ref, u"Foo");
    for (const bool fqn : {false, true}) {
        CodeActionsRequest request = document.Request();
        // Asking for this kind turns the preferred action's kind into "source.fixAll"; the one not
        // preferred stays a quick fix.
        request.Only = std::vector<std::u16string>{u"source.fixAll"};
        request.AutoImportFqn = fqn;
        request.SupportsCommand = [](std::u16string_view) { return false; };
        request.Sources.ErrorFixes = NoFixes();
        // Both settings ask for preference, so AutoImportFqn decides between them. The order of
        // the two actions is the same in both modes; the star and the kind move from one to the
        // other.
        request.Conventions = std::make_shared<Conventions>(
            std::map<std::u16string, std::u16string>{{u"php_import_class", u"force"}, {u"php_fqn_class", u"force"}});
        CodeActionsBag bag(std::move(request));
        CodeActionsResolver::ResolveErrorFixes(bag, error, document.Mapping());
        const std::vector<CodeAction> actions = bag.GetCodeActions();
        if (fqn)
            EXPECT_EQ(Titles(actions),
                      (std::vector<std::string>{"use Lib\\Foo [quickfix]", "*\\Lib\\Foo [source.fixAll]"}));
        else
            EXPECT_EQ(Titles(actions),
                      (std::vector<std::string>{"*use Lib\\Foo [source.fixAll]", "\\Lib\\Foo [quickfix]"}));
    }
}

// The class rename follows from comparing the declared with the expected name, case included, and
// the file rename from comparing the document's path with the expected one. Each is left out on
// its own when there is nothing to change.
TEST(CodeActionsBagTest, PsrMismatchOffersTheClassAndFileRenamesThatDiffer) {
    const struct {
        const char* name;
        const char16_t* declared;
        const char16_t* expected;
        const char16_t* expectedPath;
        bool fileExists;
        std::vector<std::string> titles;
    } rows[] = {
        {"both differ",
         u"App\\foo",
         u"App\\Foo",
         u"/w/Foo.php",
         false,
         {"Rename class 'foo' to 'Foo'", "Rename file 'doc.php' to 'Foo.php'"}},
        {"file named as expected", u"App\\Bar", u"App\\Doc", u"/w/doc.php", false, {"Rename class 'Bar' to 'Doc'"}},
        {"class named as expected",
         u"App\\Foo",
         u"App\\Foo",
         u"/w/Foo.php",
         false,
         {"Rename file 'doc.php' to 'Foo.php'"}},
        // Renaming onto an existing file would destroy it.
        {"a file of the expected name exists", u"App\\Foo", u"App\\Foo", u"/w/Foo.php", true, {}},
    };
    for (const auto& row : rows) {
        Document document;
        document.Open(u"<?php\nnamespace App;\n$0class foo {}\n");
        // The text says "class foo" in every row. The title takes the old name from the error, as
        // "Bar" in the second row shows, while the edit replaces the span of "foo".
        const errs::PsrClassNameMissmatchError error(
            document.SpanOf(u"foo"), php::syntax::QualifiedName::Parse(row.declared, true),
            php::syntax::QualifiedName::Parse(row.expected, true), row.expectedPath);
        CodeActionsRequest request = document.Request();
        request.SupportsCommand = [](std::u16string_view) { return false; };
        const bool exists = row.fileExists;
        request.Sources.FileExists = [exists](std::u16string_view) { return exists; };
        // Fails the test if it is called: for a mismatch of this kind the general fixes are not
        // consulted, even when no rename can be offered.
        request.Sources.ErrorFixes = [](const php::nodes::project::IProject*, const CommonError&) -> auto{
            ADD_FAILURE() << "the PSR fixes are the only ones";
            return php::refactoring::codeactions::ErrorFixResolver::FixList{};
        };
        CodeActionsBag bag(std::move(request));
        CodeActionsResolver::ResolveErrorFixes(bag, error, document.Mapping());
        const std::vector<CodeAction> actions = bag.GetCodeActions();
        std::vector<std::string> titles;
        for (const CodeAction& action : actions)
            titles.push_back(U8(*action.title));
        EXPECT_EQ(titles, row.titles) << row.name;
        for (const CodeAction& action : actions) {
            ASSERT_TRUE(action.edit) << row.name;
            // A file rename travels in DocumentChanges and a class rename as text edits, so the
            // field tells the two apart.
            if (action.edit->DocumentChanges) {
                const auto& rename = std::get<protocol::RenameFile>(action.edit->DocumentChanges->front());
                ASSERT_TRUE(rename.options);
                // Set explicitly to false, which in the protocol keeps the client from replacing a
                // file that has come to exist under the new name since FileExists was asked.
                EXPECT_EQ(rename.options->overwrite, std::optional<bool>(false)) << row.name;
                EXPECT_EQ(U8(rename.newUri.value_or(u"")), "file:///w/Foo.php") << row.name;
            } else {
                const std::u16string_view expected(row.expected);
                // The new class name is what follows the last backslash: "App\Doc" gives "Doc". A
                // name without one would be taken whole, since npos + 1 is 0.
                EXPECT_EQ(document.Applied(action),
                          "<?php\nnamespace App;\nclass " + U8(expected.substr(expected.rfind(u'\\') + 1)) + " {}\n")
                    << row.name;
            }
        }
    }
}

TEST(CodeActionsBagTest, MissingAbstractMethodsOfferTheCommandThatWritesTheirStubs) {
    Document document;
    document.Open(u"<?php\ninterface I { function f(); }\n$0class A implements I {}\n");
    const errs::UnimplementedAbstractMethodsError missing(document.SpanOf(u"class A"), nullptr, u"A", {}, {u"f()"});
    const CommonError unused(errs::Err::UnusedVariable(), document.SpanOf(u"class A"), u"a");
    const struct {
        const char* name;
        const CommonError* error;
        bool withSource;
        std::vector<std::string> titles;
    } rows[] = {
        {"the command comes", &missing, true, {"Fix it [quickfix]", "Implement abstracts [quickfix]"}},
        {"no command while none runs", &missing, false, {"Fix it [quickfix]"}},
        {"another kind of diagnostic", &unused, true, {"Fix it [quickfix]"}},
    };
    for (const auto& row : rows) {
        CodeActionsRequest request = document.Request();
        request.SupportsCommand = [](std::u16string_view) { return false; };
        // Collects the address of each error the source is asked about. Declared before the bag,
        // whose request holds a lambda that refers to it.
        std::vector<const CommonError*> asked;
        // Left unset in one row: no source means no command, and the ordinary fix is still
        // offered.
        if (row.withSource)
            request.Sources.ImplementAbstracts = [&asked](const CommonError& error) {
                asked.push_back(&error);
                return std::optional<protocol::Command>(
                    protocol::Command(u"Implement abstracts", u"quorvale:implementabstracts",
                                      std::vector<std::optional<std::u16string>>{u"A"}));
            };
        // The diagnostic's other fixes still follow.
        request.Sources.ErrorFixes = [](const php::nodes::project::IProject*, const CommonError& error) {
            php::refactoring::codeactions::ErrorFixResolver::FixList fixes;
            fixes.push_back(std::make_shared<php::refactoring::codeactions::ErrorFixCodeAction>(
                &error, std::u16string(u"Fix it"), std::u16string(u"x")));
            return fixes;
        };
        CodeActionsBag bag(std::move(request));
        CodeActionsResolver::ResolveErrorFixes(bag, *row.error, document.Mapping());
        const std::vector<CodeAction> actions = bag.GetCodeActions();
        std::vector<std::string> titles = Titles(actions);
        // Sorted so that the comparison does not depend on the order in which the bag returns the
        // two.
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(titles, row.titles) << row.name;
        // The source is asked exactly once for the missing methods and not at all for another kind
        // of diagnostic, so it need not filter by itself.
        EXPECT_EQ(asked.size(), row.withSource && row.error == &missing ? 1u : 0u) << row.name;
        for (const CodeAction& action : actions)
            if (action.command) {
                EXPECT_EQ(U8(action.command->command.value_or(u"")), "quorvale:implementabstracts");
                // An action that works through a command is still tied to the one diagnostic it
                // answers, at the range that diagnostic's span maps to.
                ASSERT_TRUE(action.diagnostics && action.diagnostics->size() == 1u) << row.name;
                EXPECT_EQ((*action.diagnostics)[0].Range,
                          CodeActionsBag::MapToDocument(missing.Span(), *document.Mapping()).value_or(Range()));
            }
    }
}

/// The name actions of an unknown class reference `name` in the document.
std::vector<CodeAction> UnknownTypeActions(Document& document, std::u16string_view name) {
    const auto* ref = document.TypeRefNamed(name);
    // EXPECT lets the function go on after a failure, so the null check below is needed. The
    // ASSERT macros cannot be used here because they return without a value.
    EXPECT_NE(ref, nullptr) << U8(name);
    if (!ref)
        return {};
    const errs::UnknownTypeError error(ref->Span(), ref, std::u16string(name));
    CodeActionsRequest request = document.Request();
    // With commands off, neither "Do not show" nor other command entries mix with the name
    // actions.
    request.SupportsCommand = [](std::u16string_view) { return false; };
    request.Sources.ErrorFixes = NoFixes();
    CodeActionsBag bag(std::move(request));
    CodeActionsResolver::ResolveErrorFixes(bag, error, document.Mapping());
    return bag.GetCodeActions();
}

// The import goes below the namespace line, or below an existing use. A name that differs from its
// class in case alone gets just the corrected spelling, and a name already taken by another alias
// gets no import, as two imports cannot both bind "Foo".
TEST(NameActionsTest, UnknownClassNamesOfferImportQualificationShorteningAndCase) {
    const struct {
        const char* name;
        const char16_t* other;
        const char16_t* document;
        const char16_t* written;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        {"import after the namespace line, then the qualification",
         u"<?php\nnamespace Lib;\nclass Foo {}\n",
         u"<?php\nnamespace App;\n\nnew Foo();\n",
         u"Foo",
         {{"use Lib\\Foo", "<?php\nnamespace App;\n\nuse Lib\\Foo;\n\nnew Foo();\n"},
          {"\\Lib\\Foo", "<?php\nnamespace App;\n\nnew \\Lib\\Foo();\n"}}},
        {"the shortened name through a namespace alias",
         u"<?php\nnamespace Lib\\Sub;\nclass Foo {}\n",
         u"<?php\nnamespace App;\nuse Lib\\Sub;\n\nnew Foo();\n",
         u"Foo",
         {{"use Lib\\Sub\\Foo", "<?php\nnamespace App;\nuse Lib\\Sub;\nuse Lib\\Sub\\Foo;\n\nnew Foo();\n"},
          {"\\Lib\\Sub\\Foo", "<?php\nnamespace App;\nuse Lib\\Sub;\n\nnew \\Lib\\Sub\\Foo();\n"},
          {"Sub\\Foo", "<?php\nnamespace App;\nuse Lib\\Sub;\n\nnew Sub\\Foo();\n"}}},
        {"the case fix alone in the same namespace",
         u"<?php\nnamespace App;\nclass Foo {}\n",
         u"<?php\nnamespace App;\n\nnew foo();\n",
         u"foo",
         {{"Foo", "<?php\nnamespace App;\n\nnew Foo();\n"}}},
        {"an alias covering the name: the qualification only",
         u"<?php\nnamespace Lib;\nclass Foo {}\n",
         u"<?php\nnamespace App;\nuse Other\\Foo;\n\nnew Foo();\n",
         u"Foo",
         {{"\\Lib\\Foo", "<?php\nnamespace App;\nuse Other\\Foo;\n\nnew \\Lib\\Foo();\n"}}},
    };
    for (const auto& row : rows) {
        Document document;
        document.AddOther(u"/w/other.php", row.other);
        // The texts have no "$0", so the request covers the start of the file. The actions still
        // reach the name, because the error with its span is handed to the resolver directly.
        document.Open(row.document);
        EXPECT_EQ(Offered(document, UnknownTypeActions(document, row.written)), row.expected) << row.name;
    }
}

TEST(NameActionsTest, ANameBeforeAnyPhpImportsInABlockOfItsOwnAndATemplateGetsNoImport) {
    const struct {
        const char* name;
        bool asTemplate;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        {"plain file",
         false,
         {{"use Lib\\Foo", "<?php \nuse Lib\\Foo;\n?>Foo<?php\n"},
          {"\\Lib\\Foo", "\\Lib\\Foo<?php\n"},
          {"Lib\\Foo", "Lib\\Foo<?php\n"}}},
        {"template", true, {{"\\Lib\\Foo", "\\Lib\\Foo<?php\n"}, {"Lib\\Foo", "Lib\\Foo<?php\n"}}},
    };
    for (const auto& row : rows) {
        Document document;
        document.AddOther(u"/w/lib.php", u"<?php\nnamespace Lib;\nclass Foo {}\n");
        // The name stands in front of the open tag, at 0 to 3, where PHP sees plain text. An
        // import therefore needs a PHP block of its own, opened and closed before the name.
        document.Open(u"Foo<?php\n", u"/w/doc.php", row.asTemplate);
        CodeActionsRequest request = document.Request();
        request.SupportsCommand = [](std::u16string_view) { return false; };
        CodeActionsBag bag(std::move(request));
        // Built without a namespace or imports. In such a context "Lib\Foo" reaches the class
        // without a leading backslash, which is why it is expected as a further action.
        const php::syntax::NamingContext global;
        // Called directly because text outside PHP has no class reference in the tree to build an
        // error from. With no diagnostic behind them, the actions carry "refactor" instead of
        // "quickfix".
        CodeActionsResolver::SimpleNameActions(bag, NameInfo{Span(0, 3), php::syntax::Name(u"Foo")},
                                               php::syntax::AliasKind::Type, nullptr, document.Mapping(), global);
        EXPECT_EQ(Offered(document, bag.GetCodeActions(), "refactor"), row.expected) << row.name;
    }
}

// Leaving out the import does not remove the candidate: the fully qualified name is still offered
// for each class found, the file's own included.
TEST(NameActionsTest, NoImportOfANameTheFileDeclaresOrThatClashesWithOneOfItsDeclarations) {
    const struct {
        const char* name;
        const char16_t* document;
        std::vector<std::string> expected;
    } rows[] = {
        {"the candidate is the file's own class",
         u"<?php\nnamespace Lib;\nclass Foo {}\nnamespace App;\nnew Foo();\n",
         {"\\Lib\\Foo"}},
        // PHP refuses "use Lib\Foo;" here: the name is already in use.
        {"the file declares a class of that name in the namespace",
         u"<?php\nnamespace App;\nclass Foo {}\nnew Foo();\n",
         {"\\App\\Foo", "\\Lib\\Foo"}},
    };
    for (const auto& row : rows) {
        Document document;
        document.AddOther(u"/w/lib.php", u"<?php\nnamespace Lib;\nclass Foo {}\n");
        document.Open(row.document);
        std::vector<std::string> titles;
        // The helper builds the unknown-class error by hand, so actions are computed even where
        // the name would resolve, as it does to App\Foo in the second row.
        for (const CodeAction& action : UnknownTypeActions(document, u"Foo"))
            titles.push_back(U8(*action.title));
        EXPECT_EQ(titles, row.expected) << row.name;
    }
}

} // namespace
} // namespace quorvale::languageserver::codeactions

namespace quorvale::languageserver::codeactions {
namespace {

using testing::Conventions;
using testing::Document;
using testing::U8;

TEST(NameActionsTest, FunctionsOfferTheImportAndTheQualificationAndTheManualsStub) {
    Document document;
    document.AddOther(u"/w/lib.php", u"<?php\nnamespace Lib;\nfunction helper() {}\n");
    document.Open(u"<?php\nnamespace App;\n\n$0strlen('a');\nhelper();\nmb_strlen('a');\n");
    // The book's name becomes the entry suggested for the "php.stubs" setting. An empty one, as
    // for helper, is offered as "*".
    const auto books = std::make_shared<FunctionBooksMap>();
    // strlen has a book as well, yet its row expects no stub entry: the suggestion belongs to
    // unknown functions, and strlen is merely reported as unoptimised.
    books->emplace(php::syntax::QualifiedName::Parse(u"strlen", false), u"standard");
    books->emplace(php::syntax::QualifiedName::Parse(u"helper", false), u"");
    books->emplace(php::syntax::QualifiedName::Parse(u"mb_strlen", false), u"mbstring");
    const struct {
        const char* name;
        CommonError error;
        std::vector<std::pair<std::string, std::string>> expected;
    } rows[] = {
        {"strlen reported as unoptimised",
         errs::UnoptimizedNativeFunctionInvocationError(errs::Err::UnoptimizedNativeFunctionInvocation(),
                                                        document.SpanOf(u"strlen"), {u"strlen"}),
         {{"use function strlen",
           "<?php\nnamespace App;\n\nuse function strlen;\n\nstrlen('a');\nhelper();\nmb_strlen('a');\n"},
          {"\\strlen", "<?php\nnamespace App;\n\n\\strlen('a');\nhelper();\nmb_strlen('a');\n"}}},
        {"an unknown function of a book without a name and one of the project",
         errs::UnknownFunctionError(errs::Err::UnknownFunction(), document.SpanOf(u"helper"), {u"helper"}),
         {{"Add \"*\" to \"php.stubs\" setting.", "(no edit)"},
          {"use function Lib\\helper",
           "<?php\nnamespace App;\n\nuse function Lib\\helper;\n\nstrlen('a');\nhelper();\nmb_strlen('a');\n"},
          {"\\Lib\\helper", "<?php\nnamespace App;\n\nstrlen('a');\n\\Lib\\helper();\nmb_strlen('a');\n"}}},
        {"an unknown function of a named book",
         errs::UnknownFunctionError(errs::Err::UnknownFunction(), document.SpanOf(u"mb_strlen"), {u"mb_strlen"}),
         {{"Add \"mbstring\" to \"php.stubs\" setting.", "(no edit)"}}},
    };
    for (const auto& row : rows) {
        CodeActionsRequest request = document.Request();
        request.FunctionBooks = books;
        // Accepts one command, so the stub entry can appear while "Do not show" stays out.
        request.SupportsCommand = [](std::u16string_view command) { return command == u"vantorix.stubs.add"; };
        request.Sources.ErrorFixes = NoFixes();
        CodeActionsBag bag(std::move(request));
        CodeActionsResolver::ResolveErrorFixes(bag, row.error, document.Mapping());
        EXPECT_EQ(Offered(document, bag.GetCodeActions(), "quickfix"), row.expected) << row.name;
    }
}

TEST(HintDiagnosticTest, AnActionsHintCarriesItsTitleAndFollowsItsOwnConvention) {
    // No document is involved: the hint is made from the action's title, span and known action
    // alone.
    const php::refactoring::codeactions::SimpleCodeAction action(
        u"Use short array syntax", KnownCodeActions::Get(KnownAction::ShortArraySyntax), Span(6, 8),
        [](php::codesense::parser::TokensBuffer*) { return std::u16string(u"[1]"); });
    const CommonError hint = utils::ErrorUtils::ToCommonError(action);
    EXPECT_EQ(hint.Info()->Code(), 7103);
    EXPECT_EQ(U8(hint.Info()->ErrorCode()), "PHP7103");
    // The internal severity of a hint. Without any setting it passes through TryGetSeverity
    // unchanged, and ToDiagnostic turns it into the protocol's Hint.
    EXPECT_EQ(hint.Severity(), -1);
    EXPECT_EQ(hint.Span(), Span(6, 8));
    EXPECT_EQ(U8(hint.ToString()), "Hint: Use short array syntax");

    const std::u16string own = *KnownCodeActions::Get(KnownAction::ShortArraySyntax).ConventionName;
    const struct {
        const char* name;
        std::map<std::u16string, std::u16string> conventions;
        int32_t expected;
    } rows[] = {
        {"no conventions", {}, -1},
        {"the code's key", {{u"php_diagnostic_php7103", u"warning"}}, 1},
        {"the general key", {{u"php_diagnostic", u"error"}}, 2},
        {"the action's key wins", {{u"php_diagnostic_php7103", u"warning"}, {own, u"none"}}, 4},
        {"an empty action key leaves the code's", {{u"php_diagnostic_php7103", u"warning"}, {own, u""}}, 1},
    };
    // The action's own key goes before the one for the code, and the general "php_diagnostic" key
    // works where neither is set. An empty value counts as not set, so the last row falls through
    // to "warning", which is 1; "none" gives 4.
    for (const auto& row : rows) {
        Conventions conventions(row.conventions);
        int32_t severity = 0;
        EXPECT_TRUE(utils::ErrorUtils::TryGetSeverity(&conventions, hint.Severity(), *hint.Info(), severity));
        EXPECT_EQ(severity, row.expected) << row.name;
    }
    // Another diagnostic does not read an action's key.
    Conventions conventions({{own, u"none"}});
    // Starts at 0 so that the 1 checked below must have been written: the severity passed in comes
    // back unchanged, although the same setting silences the hint.
    int32_t severity = 0;
    utils::ErrorUtils::TryGetSeverity(&conventions, 1, *errs::Err::UnusedVariable(), severity);
    EXPECT_EQ(severity, 1);
}

} // namespace
} // namespace quorvale::languageserver::codeactions

namespace quorvale::languageserver::codeactions {
namespace {

using testing::Conventions;
using testing::Document;

TEST(HintsResolverTaskTest, EveryApplicableActionOfTheCurrentTextBecomesOneHint) {
    Document document;
    document.Open(u"<?php\n$a = array(1);\n$b = array(2);\n");
    // Three rows but two hints: the one with the invalid span does not apply and is left out.
    const auto registry = Registry({
        {u"Use short array syntax", KnownAction::ShortArraySyntax, document.SpanOf(u"array(1)"), u"[1]"},
        {u"Use short array syntax", KnownAction::ShortArraySyntax, document.SpanOf(u"array(2)"), u"[2]"},
        {u"Nowhere", KnownAction::ToStringCast, Span::Invalid(), u""},
    });
    const struct {
        const char* name;
        bool staleBefore;
        bool staleAfter;
        std::size_t published;
    } rows[] = {
        {"current", false, false, 2},
        {"stale before the registry is asked", true, false, 0},
        {"stale after the registry answered", false, true, 0},
    };
    for (const auto& row : rows) {
        // Counts the calls of the staleness check, which the task makes once before it asks the
        // registry and again after. The first call answers with staleBefore, a later one with
        // staleAfter.
        int asked = 0;
        std::vector<std::shared_ptr<const HintsResolverTask::ErrorList>> published;
        const bool staleBefore = row.staleBefore, staleAfter = row.staleAfter;
        // The shared pointer gets a deleter that does nothing, because the tree belongs to the
        // document; the task must be done before the document goes away.
        HintsResolverTask task(
            std::shared_ptr<const php::nodes::GlobalCodeNode>(&document.File(), [](const auto*) {}),
            static_cast<int32_t>(document.Code().size()), nullptr,
            [&] { return ++asked == 1 ? staleBefore : staleAfter; },
            [&](std::shared_ptr<const HintsResolverTask::ErrorList> hints) { published.push_back(std::move(hints)); },
            registry);
        // Run answers true when hints were published and false when the text went stale at either
        // check.
        EXPECT_EQ(task.Run({}), row.published > 0) << row.name;
        // Stale means no call to the publisher at all, not a call with an empty list.
        if (row.published == 0) {
            EXPECT_TRUE(published.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(published.size(), 1u) << row.name;
        ASSERT_EQ(published[0]->size(), row.published) << row.name;
        for (const CommonError& hint : *published[0])
            EXPECT_EQ(hint.Info()->Code(), HintError::Code) << row.name;
        // The hints keep the registry's order, so the second one belongs to the second array.
        EXPECT_EQ((*published[0])[1].Span(), document.SpanOf(u"array(2)")) << row.name;
    }
    // A cancelled run asks nothing.
    std::stop_source stop;
    stop.request_stop();
    bool asked = false;
    HintsResolverTask cancelled(
        std::shared_ptr<const php::nodes::GlobalCodeNode>(&document.File(), [](const auto*) {}),
        static_cast<int32_t>(document.Code().size()), nullptr, [&] { return asked = true, false; },
        [](auto) { ADD_FAILURE() << "published"; }, registry);
    // The stop was requested before Run began, so it returns false, and the publisher would fail
    // the test if it were reached.
    EXPECT_FALSE(cancelled.Run(stop.get_token()));
}

TEST(HintsResolverTaskTest, AnActionsConventionNoneSwitchesItsHintOff) {
    Document document;
    document.Open(u"<?php\n$a = array(1);\n");
    const php::refactoring::codeactions::SimpleCodeAction action(
        u"Use short array syntax", KnownCodeActions::Get(KnownAction::ShortArraySyntax), document.SpanOf(u"array(1)"),
        [](php::codesense::parser::TokensBuffer*) { return std::u16string(u"[1]"); });
    const CommonError hint = utils::ErrorUtils::ToCommonError(action);
    const std::u16string own = *KnownCodeActions::Get(KnownAction::ShortArraySyntax).ConventionName;
    Conventions none({{own, u"none"}});
    Conventions warning({{own, u"warning"}});
    // Without conventions the internal hint severity comes out as the protocol's Hint.
    EXPECT_EQ(utils::ErrorUtils::ToDiagnostic(hint, *document.Mapping(), nullptr).Severity,
              protocol::DiagnosticSeverity::Hint);
    // A diagnostic is returned even then; SeverityOff is the sign by which a caller has to
    // recognise that it is switched off.
    EXPECT_EQ(utils::ErrorUtils::ToDiagnostic(hint, *document.Mapping(), &none).Severity,
              utils::ErrorUtils::SeverityOff);
    // The same setting can also raise a hint: "warning" turns it into a Warning.
    EXPECT_EQ(utils::ErrorUtils::ToDiagnostic(hint, *document.Mapping(), &warning).Severity,
              protocol::DiagnosticSeverity::Warning);
}

} // namespace
} // namespace quorvale::languageserver::codeactions
