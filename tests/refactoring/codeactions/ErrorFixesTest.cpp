// Quick fixes of diagnostics: their titles, spans and texts as applied to
// the document, and where a diagnostic gets none.
#include "refactoring/codeactions/ErrorFixes.h"

#include "../RefactoringTestSupport.h"

#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvale::php::refactoring::codeactions {
namespace {

namespace errors = controlflow::analysis::errors;
using syntax::Span;

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

/// Each fix as "title | id => code after applying" ("(none)" for a fix
/// without a title of its own).
std::string Fixes(const nodes::project::IProject* project, const CommonError& err, std::u16string_view code) {
    std::string text;
    // Every fix gets its own tokens and its own copy of the code, so the lines are alternatives to
    // each other and not steps that build up.
    for (const auto& fix : ErrorFixResolver::GetCodeFixes(project, err)) {
        codesense::parser::TokensBuffer tokens(
            std::make_shared<text::snapshot::TextSnap>(nullptr, std::u16string(code), 0),
            syntax::LanguageFeatures::PhpLevel84);
        // The start of the diagnostic's span stands in for the caret.
        const TextReplacement replacement = fix->Apply(&tokens, err.Span().Start());
        std::u16string result(code);
        // A fix with an invalid replacement still gets its line, showing the code unchanged.
        if (!replacement.IsInvalid())
            result.replace(static_cast<std::size_t>(replacement.Span.Start()),
                           static_cast<std::size_t>(replacement.Span.Length()), replacement.Text.value_or(u""));
        // The cast gives null for an action of another class, whose Title() is then printed as it
        // is. "(none)" is therefore kept for an ErrorFixCodeAction without a title, while an empty
        // result means that no fix was offered at all.
        const auto* own = dynamic_cast<const ErrorFixCodeAction*>(fix.get());
        if (!text.empty())
            text += "\n";
        text += (own && !own->HasTitle() ? std::string("(none)") : Utf8(fix->Title())) + " | " +
                Utf8(fix->Info().Id.value_or(u"")) + " => " + Utf8(result);
    }
    return text;
}

// Takes the first occurrence at or after `from`, so a snippet must not contain the part any
// earlier than the place that is meant.
Span SpanOf(std::u16string_view code, std::u16string_view part, std::size_t from = 0) {
    const std::size_t at = code.find(part, from);
    EXPECT_NE(at, std::u16string_view::npos) << Utf8(part);
    return Span(static_cast<int32_t>(at), static_cast<int32_t>(part.size()));
}

TEST(ErrorFixesTest, AClassNameThatBreaksTheMappingIsRenamed) {
    const std::u16string code = u"<?php class Foo {}";
    const Span name = SpanOf(code, u"Foo");
    // The current name stays App\Foo and only the expected one varies. The span covers just "Foo"
    // (12 to 15), so the fix has to write the last segment, "Bar", and not the qualified name.
    auto mismatch = [&](std::u16string_view expected) {
        return errors::PsrClassNameMissmatchError(name, syntax::QualifiedName::Parse(u"App\\Foo", true),
                                                  syntax::QualifiedName::Parse(expected, true), u"/x.php");
    };
    EXPECT_EQ(Fixes(nullptr, mismatch(u"App\\Bar"), code),
              "Rename class 'Foo' to 'Bar' | ErrorFixCodeAction => <?php class Bar {}");
    // Names that differ in letter case only, and no expected name, get none.
    EXPECT_EQ(Fixes(nullptr, mismatch(u"App\\FOO"), code), "");
    EXPECT_EQ(Fixes(nullptr, mismatch(u""), code), "");
}

TEST(ErrorFixesTest, AnUnknownPropertySuggestsTheDeclaredOnesLikeIt) {
    auto project = testing::TestProject::Create();
    project->Add(u"/t/p.php", u"<?php class P { public $name; public $names; public $other; }\n"
                              u"class Q { public $nam; }\n");
    const std::u16string code = u"<?php $p->nam;";
    const struct {
        // Each name offered in these rows begins with the unknown one, ignoring case. Closeness
        // alone is not enough: "nmae" has the same letters and length as "name" and gets nothing.
        // "n" is 3 shorter than "name", which is offered, and 4 shorter than "names", which is
        // not.
        const char16_t* unknown;
        // An empty list and a class the project does not declare both give no fixes instead of an
        // error.
        std::vector<std::u16string> classes;
        const char* expected;
    } rows[] = {
        {u"nam", {u"P"}, "Did you mean name? | ErrorFixCodeAction => <?php $p->name;\n"
                         "Did you mean names? | ErrorFixCodeAction => <?php $p->names;"},
        // A match ignoring letter case ends the search.
        {u"NAME", {u"P"}, "Did you mean name? | ErrorFixCodeAction => <?php $p->name;"},
        {u"nmae", {u"P"}, ""},
        // A length difference of 3 is allowed, 4 is not.
        {u"n", {u"P"}, "Did you mean name? | ErrorFixCodeAction => <?php $p->name;"},
        // Each class in the diagnostic's order.
        {u"na", {u"Q", u"P"}, "Did you mean nam? | ErrorFixCodeAction => <?php $p->nam;\n"
                              "Did you mean name? | ErrorFixCodeAction => <?php $p->name;\n"
                              "Did you mean names? | ErrorFixCodeAction => <?php $p->names;"},
        {u"nam", {}, ""},
        {u"nam", {u"Unknown"}, ""},
    };
    // The document reads "nam" in every row, whatever name the diagnostic carries. The search thus
    // uses the row's name, while the text replaced is always 10 to 13.
    const Span span = SpanOf(code, u"nam");
    for (const auto& row : rows)
        EXPECT_EQ(Fixes(project.get(), errors::UnknownPropertyError(span, row.classes, row.unknown), code),
                  row.expected)
            << Utf8(row.unknown);
    // The first row's diagnostic, which offered two names, offers none without a project to look
    // the classes up in.
    EXPECT_EQ(Fixes(nullptr, errors::UnknownPropertyError(span, {u"P"}, u"nam"), code), "");
}

/// The deprecation reported for the first direct call of the snippet.
struct DeprecatedCall {
    std::shared_ptr<testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    // Built with a pointer to the call inside the file's tree, so the file and project are kept
    // beside it. Members are destroyed in reverse order, which makes the error go before the tree.
    std::unique_ptr<errors::DeprecatedConstructError> Error;
};

DeprecatedCall Deprecated(const std::u16string& code) {
    struct Finder : syntax::TreeVisitor {
        const syntax::ast::DirectFcnCall* Found = nullptr;
        void VisitDirectFcnCall(syntax::ast::DirectFcnCall& x) override {
            // The first call visited stays, and the override does not itself go on into the call's
            // arguments.
            if (!Found)
                Found = &x;
        }
    };
    DeprecatedCall call;
    call.Project = testing::TestProject::Create();
    call.File = call.Project->Add(u"/t/d.php", code);
    Finder finder;
    // The visitor wants a mutable tree, but the finder only records a pointer and changes nothing.
    finder.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(call.File->Root()));
    EXPECT_NE(finder.Found, nullptr);
    // The diagnostic names utf8_encode whatever the snippet calls. The utf8_decode row therefore
    // shows that the fix checks the call itself and does not rely on the reported name.
    call.Error = std::make_unique<errors::DeprecatedConstructError>(
        finder.Found->NameSpan(), u"Function", u"utf8_encode", u"8.2", nullptr, finder.Found);
    return call;
}

TEST(ErrorFixesTest, Utf8EncodeOfOneArgumentBecomesAConversion) {
    const struct {
        // The argument's text is carried over as written, operators included, and the function
        // name matches in either letter case. A second argument or an unpacked one rules the
        // rewrite out.
        const char16_t* code;
        const char* expected;
    } rows[] = {
        {u"<?php echo utf8_encode($s . 'x');",
         "(none) | ErrorFixCodeAction => <?php echo mb_convert_encoding($s . 'x', 'UTF-8', 'ISO-8859-1');"},
        {u"<?php echo UTF8_ENCODE($s);",
         "(none) | ErrorFixCodeAction => <?php echo mb_convert_encoding($s, 'UTF-8', 'ISO-8859-1');"},
        {u"<?php echo utf8_encode($a, $b);", ""},
        {u"<?php echo utf8_encode(...$a);", ""},
        {u"<?php echo utf8_decode($s);", ""},
    };
    for (const auto& row : rows) {
        const DeprecatedCall call = Deprecated(row.code);
        EXPECT_EQ(Fixes(nullptr, *call.Error, row.code), row.expected) << Utf8(row.code);
    }
    // Without the call there is nothing to rewrite.
    EXPECT_EQ(Fixes(nullptr, errors::DeprecatedConstructError(Span(0, 1), u"Function", u"f", u"8.2", nullptr),
                    u"<?php"),
              "");
}

TEST(ErrorFixesTest, SurplusArgumentsAndImplicitlyNullableTypes) {
    const std::u16string call = u"<?php f(1, 2, 3);";
    // The span to delete starts at the comma behind the first argument, 9 to 15. Deleting only the
    // reported "2, 3", 11 to 15, would leave "f(1, )".
    const Span surplus = Span::FromBounds(SpanOf(call, u", 2").Start(), SpanOf(call, u"3").End());
    EXPECT_EQ(Fixes(nullptr, errors::TooManyArgsError(SpanOf(call, u"2, 3"), u"f", 3, 1, surplus), call),
              "Remove unnecessary arguments | ErrorFixCodeAction => <?php f(1);");

    const struct {
        const char16_t* code;
        // Located by its first occurrence to give the diagnostic's span. A single name gets a
        // leading "?", a union gets "|null" at its end, and an intersection is put in parentheses
        // first, because PHP does not accept a bare "A&B|null".
        const char16_t* type;
        const char* expected;
    } rows[] = {
        {u"<?php function f(int $a = null) {}", u"int",
         "The explicit nullable type must be used. | ErrorFixCodeAction => <?php function f(?int $a = null) {}"},
        {u"<?php function f(\\A\\B $a = null) {}", u"\\A\\B",
         "The explicit nullable type must be used. | ErrorFixCodeAction => <?php function f(?\\A\\B $a = null) {}"},
        // "?" cannot mark a union or an intersection.
        {u"<?php function f(int|string $a = null) {}", u"int|string",
         "The explicit nullable type must be used. | ErrorFixCodeAction => "
         "<?php function f(int|string|null $a = null) {}"},
        {u"<?php function f(A&B $a = null) {}", u"A&B",
         "The explicit nullable type must be used. | ErrorFixCodeAction => <?php function f((A&B)|null $a = null) {}"},
    };
    for (const auto& row : rows) {
        const std::u16string code = row.code;
        // The last span is the default value: none of the types in the rows spells "null", so the
        // first occurrence is the right one.
        const errors::ImplicitlyNullableParameterError err(SpanOf(code, row.type), u"a", SpanOf(code, u"null"));
        EXPECT_EQ(Fixes(nullptr, err, code), row.expected) << Utf8(row.code);
        // Without tokens the text cannot be read: nothing is applied, the type is not deleted.
        auto fixes = ErrorFixResolver::GetCodeFixes(nullptr, err);
        // Has to be an ASSERT, as the next line indexes the list. A failure here ends the whole
        // test, later rows included.
        ASSERT_EQ(fixes.size(), 1U);
        EXPECT_TRUE(fixes[0]->Apply(nullptr, 0).IsInvalid());
    }
}

TEST(ErrorFixesTest, UnnecessaryParenthesesGoWithoutGluingTheirNeighbours) {
    const struct {
        // Simply dropping the parentheses would turn "echo(1)" into the name "echo1", "-(-$b)"
        // into a decrement of $b, ".(5)" into the number ".5" and "($b)instanceof" into the
        // variable "$binstanceof". "=($b)" needs no space, and blanks just inside the parentheses
        // go with them.
        const char16_t* code;
        const char16_t* parenthesised;
        const char* expected;
    } rows[] = {
        {u"<?php echo(1);", u"(1)", "<?php echo 1;"},
        {u"<?php $a = ($b);", u"($b)", "<?php $a = $b;"},
        {u"<?php $a = ( $b + 1 );", u"( $b + 1 )", "<?php $a = $b + 1;"},
        // Neighbours that would lex as other tokens keep a space.
        {u"<?php $a = -(-$b);", u"(-$b)", "<?php $a = - -$b;"},
        {u"<?php $a = +(+$b);", u"(+$b)", "<?php $a = + +$b;"},
        {u"<?php $a = $b-(-1);", u"(-1)", "<?php $a = $b- -1;"},
        {u"<?php $a = 1 .(5);", u"(5)", "<?php $a = 1 . 5;"},
        {u"<?php $a = ($b)instanceof C;", u"($b)", "<?php $a = $b instanceof C;"},
        {u"<?php $a=($b);", u"($b)", "<?php $a=$b;"},
    };
    for (const auto& row : rows) {
        const std::u16string code = row.code;
        const Span span = SpanOf(code, row.parenthesised);
        // The pair is the whole span, both parentheses included, and both diagnostics carry it.
        // For "echo(1)" it is 10 to 13, with the opening diagnostic at 10 and the closing one at
        // 12.
        const auto pair = errors::UnnecessaryParenthesesError::Pair(span);
        const errors::UnnecessaryParenthesesError open(errors::Err::UnnecessaryParentheses(), Span(span.Start(), 1),
                                                       pair);
        EXPECT_EQ(Fixes(nullptr, open, code), std::string("Remove unnecessary parentheses | RemoveParentheses => ") +
                                                  row.expected)
            << Utf8(row.code);
        // The closing parenthesis' diagnostic does not start the span: no fix.
        const errors::UnnecessaryParenthesesError close(errors::Err::UnnecessaryParentheses(),
                                                        Span(span.End() - 1, 1), pair);
        // Offering the fix at the opening parenthesis alone keeps one pair from getting the same
        // fix twice.
        EXPECT_EQ(Fixes(nullptr, close, code), "") << Utf8(row.code);
    }
}

TEST(ErrorFixesTest, TheDiagnosticsOwnReplacementComesFirst) {
    errors::CommonError err(errors::Err::UnnecessaryParentheses(), Span(6, 2));
    // The text serves as the title and also as the replacement for the diagnostic's span, 6 to 8,
    // which is "$x".
    err.SetText(u"$this->x");
    EXPECT_EQ(Fixes(nullptr, err, u"<?php $x;"), "$this->x | ErrorFixCodeAction => <?php $this->x;");
    // The kind by itself brings no fix: this plain diagnostic has neither a text nor a pair of
    // parentheses.
    EXPECT_EQ(Fixes(nullptr, errors::CommonError(errors::Err::UnnecessaryParentheses(), Span(6, 2)), u"<?php $x;"), "");
}

TEST(ErrorFixesTest, TheFixRequiresItsParts) {
    const errors::CommonError err(errors::Err::UnnecessaryParentheses(), Span(6, 2));
    // Gives the parameter name held by the exception, or "no error" when construction succeeds.
    // Exceptions of other types pass through and fail the test.
    auto named = [](auto make) {
        try {
            make();
        } catch (const quorvale::ArgumentNullException& error) {
            return error.ParamName();
        }
        // Spelled as a std::string because the lambda's return type is deduced, and both returns
        // must agree on it.
        return std::string("no error");
    };
    // Each of these calls leaves out one part and supplies the others, so the name that comes back
    // shows which check fired.
    EXPECT_EQ(named([] { ErrorFixCodeAction(nullptr, u"t", u"x"); }), "err");
    EXPECT_EQ(named([&] { ErrorFixCodeAction(&err, std::nullopt, u"x"); }), "title");
    EXPECT_EQ(named([&] { ErrorFixCodeAction(&err, u"t", Span(0, 0), nullptr); }), "replacement");
    // A missing replacement text is accepted here, unlike the missing title and the null
    // replacement above.
    const ErrorFixCodeAction plain(&err, u"t", std::nullopt);
    // With no span passed in, the action falls back to that of the diagnostic.
    EXPECT_EQ(plain.AppliableSpan(), err.Span());
    EXPECT_EQ(Utf8(plain.Info().ConventionName.value_or(u"")), "php_error_fix_code_action");
    EXPECT_EQ(plain.Info().Type, ::quorvale::languageserver::protocol::CodeActionType::QuickFix);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions
