// The inline compose completion: the namespace of a file's folder, the class
// name of its file name, the variable name of a parameter's or property's type.
#include "codesense/compose/ComposeClassNameCompletion.h"
#include "codesense/compose/ComposeNamespaceCompletion.h"
#include "codesense/compose/ComposeParameterNameCompletion.h"
#include "codesense/compose/InlineCompose.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::codesense::compose {
namespace {

using text::Utf16ToUtf8;

// With the two defaults below, the path relative to the folder is src/Mail/user-profile.php, so
// the tables expect the namespace Src\Mail and the class User_profile, the hyphen turned into an
// underscore.
constexpr char16_t kFolder[] = u"file:///work/app";
constexpr char16_t kFile[] = u"file:///work/app/src/Mail/user-profile.php";

// The composed text for a snippet whose "$0" marks the caret; "-" for none.
std::u16string Compose(std::u16string snippet, std::u16string_view file = kFile,
                       std::optional<std::u16string_view> folder = kFolder) {
    // In a snippet ending in "$$0" the search matches at the second dollar, so the first one stays
    // in the text as the start of the variable being typed.
    const std::size_t caret = snippet.find(u"$0");
    const auto offset = static_cast<int32_t>(caret == std::u16string::npos ? snippet.size() : caret);
    // The marker must go before lexing, or its "$0" would become tokens. The offset stays right
    // because the erased characters start exactly at the caret.
    if (caret != std::u16string::npos)
        snippet.erase(caret, 2);
    parser::TokensBuffer tokens(std::make_shared<text::snapshot::TextSnap>(nullptr, snippet, 0),
                                syntax::LanguageFeatures::PhpLevel84);
    std::u16string text;
    // A refusal becomes "-", so one expected column can hold both composed texts and refusals.
    if (!InlineCompose::TryCompose(tokens, offset, file, folder, text))
        return u"-";
    // Success with an empty text would be an offer of nothing. EXPECT is used because a fatal
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_FALSE(text.empty());
    return text;
}

// Shared by the three tables. A row has no workspace folder, so each one runs with kFolder; other
// folders need a direct call to Compose.
struct Row {
    std::u16string snippet;
    std::u16string file;
    std::u16string expected;
};

TEST(ComposeCompletionTest, ClassNameFromTheFileName) {
    // The refusals cover the caret's surroundings as well as the file name: a name already begun
    // ("Us"), no space after the keyword, the readonly modifier, or a function declared earlier. A
    // use statement, comment or attribute before the class does not prevent an offer. In
    // a--b.c.php only the last extension is dropped, the double hyphen gives one underscore and
    // the dot another: A_b_c.
    const Row rows[] = {
        {u"<?php\nclass $0", kFile, u"User_profile"},
        {u"<?php\nfinal class $0", kFile, u"User_profile"},
        {u"<?php\n/** A mail. */\ninterface $0", kFile, u"User_profile"},
        {u"<?php\n#[Attr]\ntrait $0", kFile, u"User_profile"},
        {u"<?php\nuse A\\B;\nabstract class $0\n", kFile, u"User_profile"},
        {u"<?php\nclass Us$0", kFile, u"-"},
        {u"<?php\nclass$0", kFile, u"-"},
        {u"<?php\nreadonly class $0", kFile, u"-"},
        {u"<?php\nfunction f() {} class $0", kFile, u"-"},
        {u"<?php\nclass $0", u"file:///work/app/index.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/Default.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/untitled.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/My Class.php", u"My_Class"},
        {u"<?php\nclass $0", u"file:///work/app/a--b.c.php", u"A_b_c"},
        {u"<?php\nclass $0", u"file:///work/app/café.php", u"Café"},
        // Names PHP refuses: a digit first, an operator, a keyword, a reserved type.
        {u"<?php\nclass $0", u"file:///work/app/2fa.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/a+b.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/list.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/string.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/mixed.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/self.php", u"-"},
        {u"<?php\nclass $0", u"file:///work/app/readonly.php", u"-"},
    };
    // Both sides are converted to UTF-8 so that a mismatch prints as readable text, and EXPECT
    // lets the remaining rows run after one fails.
    for (const Row& row : rows)
        EXPECT_EQ(Utf16ToUtf8(Compose(row.snippet, row.file)), Utf16ToUtf8(row.expected))
            << Utf16ToUtf8(row.snippet) << " in " << Utf16ToUtf8(row.file);
}

TEST(ComposeCompletionTest, NamespaceFromTheFolder) {
    // The expected text carries its own leading space and closing semicolon. Comments and a plain
    // declare may precede the keyword, while an assignment or a declare with a nested call gives
    // nothing, as does a keyword that ends the text. A reserved word is refused as the first part
    // but accepted later: namespace/ alone gives "-", lib/namespace/ gives Lib\Namespace.
    const Row rows[] = {
        {u"<?php\nnamespace$0\n", kFile, u" Src\\Mail;"},
        {u"<?php\ndeclare(strict_types=1);\nnamespace$0\n", kFile, u" Src\\Mail;"},
        {u"<?php\n// the mail\n/* models */\nnamespace$0\n", kFile, u" Src\\Mail;"},
        {u"<?php\n$a = 1;\nnamespace$0\n", kFile, u"-"},
        {u"<?php\ndeclare(a(1));\nnamespace$0\n", kFile, u"-"},
        {u"<?php\nnamespace $0\n", kFile, u" Src\\Mail;"},
        {u"<?php\nnamespace$0", kFile, u"-"},
        {u"<?php\nnamespace$0\n", u"file:///work/app/x.php", u"-"},
        {u"<?php\nnamespace$0\n", u"file:///work/other/src/x.php", u"-"},
        // The workspace compares paths as the file system does.
        {u"<?php\nnamespace$0\n", u"file:///work/App/src/x.php", u"-"},
        // Folders that name no namespace.
        {u"<?php\nnamespace$0\n", u"file:///work/app/src/2024/x.php", u"-"},
        {u"<?php\nnamespace$0\n", u"file:///work/app/my-lib/x.php", u"-"},
        {u"<?php\nnamespace$0\n", u"file:///work/app/namespace/x.php", u"-"},
        {u"<?php\nnamespace$0\n", u"file:///work/app/lib/namespace/x.php", u" Lib\\Namespace;"},
        {u"<?php\nnamespace$0\n", u"file:///work/app/__halt_compiler/x.php", u"-"},
        {u"<?php\nnamespace$0\n", u"file:///work/app/lib/__halt_compiler/x.php", u" Lib\\__halt_compiler;"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Utf16ToUtf8(Compose(row.snippet, row.file)), Utf16ToUtf8(row.expected))
            << Utf16ToUtf8(row.snippet) << " in " << Utf16ToUtf8(row.file);
    // A folder whose name differs from the file's path only in letter case holds nothing.
    EXPECT_EQ(
        Utf16ToUtf8(Compose(u"<?php\nnamespace$0\n", u"file:///work/app/SRC/Mail/x.php", u"file:///work/app/src")),
        "-");
    // The folder is where the namespace starts: with src itself as the workspace folder, only Mail
    // remains of src/Mail/x.php.
    EXPECT_EQ(
        Utf16ToUtf8(Compose(u"<?php\nnamespace$0\n", u"file:///work/app/src/Mail/x.php", u"file:///work/app/src")),
        " Mail;");
    // Without a workspace folder the namespace composer is not asked.
    EXPECT_EQ(Utf16ToUtf8(Compose(u"<?php\nnamespace$0\n", kFile, std::nullopt)), "-");
}

TEST(ComposeCompletionTest, VariableNameFromTheType) {
    // Only parameters and properties with a class type get a name; built-in types such as array
    // and int give none, nor do arguments of a call or of new. A qualified type counts by its last
    // part, so \App\Models\User gives $user. For "$m" the expected text is the whole $mailer, not
    // just the missing letters.
    const Row rows[] = {
        {u"<?php function send(Request $$0", kFile, u"$request"},
        {u"<?php function send(Request &$$0", kFile, u"$request"},
        {u"<?php function f(int $a, \\App\\Models\\User ...$$0", kFile, u"$user"},
        {u"<?php function f(URL $$0", kFile, u"$URL"},
        {u"<?php $f = fn(Foo\\Bar $$0", kFile, u"$bar"},
        {u"<?php function f(array $x = [1, 2], Node $$0", kFile, u"$node"},
        {u"<?php class A { public ?MailClient $$0", kFile, u"$mailClient"},
        {u"<?php class A { private readonly Mailer $m$0", kFile, u"$mailer"},
        {u"<?php class A { var Mailer $$0", kFile, u"$mailer"},
        {u"<?php function f(array $$0", kFile, u"-"},
        {u"<?php function f(int $$0", kFile, u"-"},
        {u"<?php function f(Foo$0", kFile, u"-"},
        {u"<?php $x = new Foo($$0", kFile, u"-"},
        {u"<?php foo(Bar $$0", kFile, u"-"},
        {u"<?php $a->f(Bar $$0", kFile, u"-"},
        {u"<?php use Foo; Bar $$0", kFile, u"-"},
    };
    // The file is left out of the message because each row here uses kFile.
    for (const Row& row : rows)
        EXPECT_EQ(Utf16ToUtf8(Compose(row.snippet, row.file)), Utf16ToUtf8(row.expected)) << Utf16ToUtf8(row.snippet);
}

// Calls the guessing functions directly, without tokens or a caret, to pin down what they return
// when there is no name: the variable guess gives nullopt, the namespace and class guesses an
// empty string.
TEST(ComposeCompletionTest, GuessedNames) {
    EXPECT_EQ(ComposeParameterNameCompletion::GuessVariableName(u"MailClient"), u"$mailClient");
    // The first letter is not always lowered: MailClient becomes $mailClient, but HTTP_2 keeps its
    // capitals, as URL does in the table above.
    EXPECT_EQ(ComposeParameterNameCompletion::GuessVariableName(u"HTTP_2"), u"$HTTP_2");
    EXPECT_EQ(ComposeParameterNameCompletion::GuessVariableName(u"string"), std::nullopt);
    EXPECT_EQ(ComposeParameterNameCompletion::GuessVariableName(u""), std::nullopt);
    // The file name is dropped and each folder is capitalised; a bare file name, as in the next
    // check, leaves no folder and so an empty namespace.
    EXPECT_EQ(ComposeNamespaceCompletion::GuessNamespace(u"src/models/User.php"), u"Src\\Models");
    EXPECT_EQ(ComposeNamespaceCompletion::GuessNamespace(u"User.php"), u"");
    // A run of underscores shrinks to one, so x__y gives X_y.
    EXPECT_EQ(ComposeClassNameCompletion::GuessClassName(u"/a/b/x__y.php"), u"X_y");
    EXPECT_EQ(ComposeClassNameCompletion::GuessClassName(u"/a/b/c:d.php"), u"");
}

} // namespace
} // namespace quorvale::php::codesense::compose
