// The expected arguments of known functions: literal-type texts made
// expressions, and string literals carrying a declaration's facts.
#include "../GermanLocale.h"
#include "../nodes/DeclNodesSupport.h"
#include "codesense/compose/SpecializedArgumentsCompletion.h"
#include "library/SemanticModelHooks.h"
#include "nodes/AstHelpers.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <locale>
#include <sstream>
#include <string>

namespace quorvale::php::codesense::compose {
namespace {

namespace ast = syntax::ast;
using text::Utf16ToUtf8;

// One expression as "kind:value", the list joined with " ".
std::string Show(const ExpectedArgumentList& list) {
    // Each item becomes one word that starts with a mark for its node class: s, i, f or c. A word
    // is never empty, so shown is empty only before the first item, and that is how the separator
    // below stays out of the front. A null item or another node class gives "?", so it breaks the
    // comparison instead of vanishing from it.
    std::string shown;
    for (ast::Expression* item : list.Items) {
        std::ostringstream one;
        // A new stream takes the global locale, and a German one would print 2.5 as 2,5. With the
        // classic locale fixed here, a difference between two results can only come from how the
        // text was read.
        one.imbue(std::locale::classic());
        if (auto* text = dynamic_cast<ast::StringLiteral*>(item)) {
            one << "s:" << Utf16ToUtf8(text->ToString());
        } else if (auto* integer = dynamic_cast<ast::LongIntLiteral*>(item)) {
            one << "i:" << integer->Value();
        } else if (auto* real = dynamic_cast<ast::DoubleLiteral*>(item)) {
            // The stream's default precision of six digits applies: 9223372036854775808 shows as
            // 9.22337e+18 and 1e3 as plain 1000. The mark, not the digits, tells a double from an
            // integer.
            one << "f:" << real->Value();
        } else if (auto* constant = dynamic_cast<ast::DirectClassConstUse*>(item)) {
            if (auto* named = dynamic_cast<ast::ClassTypeRef*>(constant->TargetType()))
                one << "c:" << Utf16ToUtf8(named->ClassName().ToString());
            else if (dynamic_cast<ast::ReservedTypeRef*>(constant->TargetType()))
                one << "c:self";
            one << "::" << Utf16ToUtf8(constant->Name().View());
        } else {
            one << "?";
        }
        shown += (shown.empty() ? "" : " ") + one.str();
    }
    return shown;
}

class ExpectedArgumentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        library::InstallSemanticModelHooks();
        files_ = std::make_shared<nodes::testing::ParsedFiles>();
        files_->AttachProject();
        // The constants are declared out of name order, with OTHER between two SORT_ names, so the
        // wildcard rows can tell source order from the order the type gives and show that a
        // pattern skips what does not match. The doc comment above Foo is the summary that
        // LiteralsCarryTheDeclarationsFacts expects.
        files_->Add(uR"(<?php
namespace App;
trait Sorting { const SORT_NATURAL = 4; }
/** Sorts things. */
class Foo {
    use Sorting;
    const SORT_ASC = 1;
    const OTHER = 0;
    const SORT_DESC = 2;
    const BAR = 'b';
}
)");
    }

    // The naming context is null here; the test that needs one calls GetExpectedArguments itself.
    // The result is returned as text because the list and its arena end with the call.
    std::string Expected(std::u16string_view text, const ast::TypeDecl* type = nullptr) {
        ExpectedArgumentList list;
        SpecializedArgumentsCompletion::GetExpectedArguments(list, text, files_.get(), nullptr, type);
        return Show(list);
    }

    // Only the last part of the name is compared, without the namespace. The pointer belongs to
    // the tree in files_, so it must not outlive the fixture, and null means that the source did
    // not declare the class.
    const ast::TypeDecl* Foo() {
        for (ast::TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(files_->Unit(0)->Ast()))
            if (type->QualifiedName().Name().View() == u"Foo")
                return type;
        return nullptr;
    }

    std::shared_ptr<nodes::testing::ParsedFiles> files_;
};

TEST_F(ExpectedArgumentsTest, LiteralTypeTexts) {
    // The number rows cover each base: 0x1F is 31, 0b11 is 3, and both 017 and 0o17 are octal 15.
    // An exponent makes a double even when the value is whole, as in 1e3. 9223372036854775807 is
    // the largest 64-bit integer, and one more turns into a double. A part that names no known
    // constant is dropped and its neighbours stay, as the row with 'a' shows.
    const struct {
        std::u16string text;
        std::string expected;
    } rows[] = {
        {u"'asc'|'desc'", "s:asc s:desc"},
        {u"\"a\"|('b'|'c')", "s:a s:b s:c"},
        {u"'it\\'s'", "s:it's"},
        {u"10|2.5", "i:10 f:2.5"},
        {u"0x1F|0b11|017|0o17", "i:31 i:3 i:15 i:15"},
        {u"1_000|1e3|9223372036854775807", "i:1000 f:1000 i:9223372036854775807"},
        {u"9223372036854775808|0", "f:9.22337e+18 i:0"},
        {u"\\App\\Foo::BAR", "c:App\\Foo::BAR"},
        {u"\\App\\Foo::SORT_*", "c:App\\Foo::SORT_ASC c:App\\Foo::SORT_DESC c:App\\Foo::SORT_NATURAL"},
        // In the order the type gives its constants: its own, then its traits'.
        {u"\\App\\Foo::*", "c:App\\Foo::BAR c:App\\Foo::OTHER c:App\\Foo::SORT_ASC c:App\\Foo::SORT_DESC "
                           "c:App\\Foo::SORT_NATURAL"},
        {u"\\App\\Foo::NONE_*", ""},
        {u"\\App\\Missing::X", ""},
        {u"'a'|\\App\\Missing::X", "s:a"},
        {u"", ""},
        {u"|||", ""},
        {u"int", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Expected(row.text), row.expected) << Utf16ToUtf8(row.text);
}

TEST_F(ExpectedArgumentsTest, ClassNamesAreReadInTheNamingContextAtTheCaret) {
    const syntax::NamingContext inApp(syntax::QualifiedName(syntax::Name(std::u16string_view()),
                                                            std::vector<syntax::Name>{syntax::Name(u"App")}, true));
    ExpectedArgumentList list;
    // In namespace App the relative Foo resolves to App\Foo. The leading backslash in the second
    // part bypasses the namespace, and there is no global Foo, so one item is left of two.
    SpecializedArgumentsCompletion::GetExpectedArguments(list, u"Foo::BAR|\\Foo::BAR", files_.get(), &inApp, nullptr);
    EXPECT_EQ(Show(list), "c:App\\Foo::BAR");
}

TEST_F(ExpectedArgumentsTest, ConstantsOfTheTypeAtTheCaretAreWrittenOnSelf) {
    // The type passed below is the class that the text names, and that match is what turns App\Foo
    // into self. Were Foo() null, the calls would run as if the caret stood outside a class.
    ASSERT_NE(Foo(), nullptr);
    EXPECT_EQ(Expected(u"\\App\\Foo::BAR", Foo()), "c:self::BAR");
    EXPECT_EQ(Expected(u"self::SORT_D*", Foo()), "c:self::SORT_DESC");
    // Without a type at the caret "self" names nothing.
    EXPECT_EQ(Expected(u"self::BAR"), "");
}

TEST_F(ExpectedArgumentsTest, AnEmptyOrUnparsableTextLeavesTheListAsItWas) {
    ExpectedArgumentList list;
    // The list starts with one item, so a call that cleared it, or added something for a text
    // without literals, would show.
    list.Items.push_back(SpecializedArgumentsCompletion::AsExpr(*list.Arena, u"kept"));
    for (std::u16string_view text : {u"", u"|", u"<>", u"array{"})
        SpecializedArgumentsCompletion::GetExpectedArguments(list, text, files_.get(), nullptr, nullptr);
    EXPECT_EQ(Show(list), "s:kept");
    // A string literal needs no class lookup, so it is read even with no files, and it is appended
    // behind the item already there.
    SpecializedArgumentsCompletion::GetExpectedArguments(list, u"'x'", nullptr, nullptr, nullptr);
    EXPECT_EQ(Show(list), "s:kept s:x");
}

TEST_F(ExpectedArgumentsTest, NumbersDoNotFollowTheProcessLocale) {
    // This has to run before the locale object exists, since it is the reference for the second
    // reading. In a German locale the decimal sign is a comma, and a parser that followed it would
    // stop at the point and read 2.5 as 2.
    const std::string before = Expected(u"10|2.5|1_000.5");
    ::quorvale::testing::GermanLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no de_DE.UTF-8 locale and localedef could not make one";
    EXPECT_EQ(before, "i:10 f:2.5 f:1000.5");
    EXPECT_EQ(Expected(u"10|2.5|1_000.5"), before);
}

TEST_F(ExpectedArgumentsTest, LiteralsCarryTheDeclarationsFacts) {
    ExpectedArgumentList list;
    const ast::Expression* plain = SpecializedArgumentsCompletion::AsExpr(*list.Arena, u"plain");
    EXPECT_EQ(plain->GetProperty<SpecializedArgumentsCompletion::SummaryProperty>(), nullptr);
    EXPECT_EQ(plain->GetProperty<SpecializedArgumentsCompletion::ListedProperty>(), nullptr);
    EXPECT_EQ(plain->GetProperty<SpecializedArgumentsCompletion::LocationProperty>(), nullptr);
    // The literal is made in the arena and comes from no source text, so it has no valid position.
    EXPECT_FALSE(plain->Span().IsValid());

    int asked = 0;
    const ast::Expression* listed = SpecializedArgumentsCompletion::AsExpr(
        *list.Arena, u"listed", nullptr, text::SharedString::Make(u"A summary."),
        [&](const ast::Expression& expression, const nodes::project::IFileInfo*) {
            ++asked;
            return dynamic_cast<const ast::StringLiteral&>(expression).ToString() == u"listed";
        });
    auto* summary = listed->GetProperty<SpecializedArgumentsCompletion::SummaryProperty>();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Summary.View(), u"A summary.");
    auto* callback = listed->GetProperty<SpecializedArgumentsCompletion::ListedProperty>();
    ASSERT_NE(callback, nullptr);
    EXPECT_TRUE(callback->Listed(*listed, nullptr));
    // The count is one after the single explicit call above, which shows that AsExpr stores the
    // callback without running it.
    EXPECT_EQ(asked, 1);

    // A declaration gives its name, its place and its summary.
    auto type = files_->GetClass(syntax::QualifiedName::Parse(u"App\\Foo", true));
    // The node is a view into the object that type owns, so type has to stay in scope while node
    // is used.
    const auto* node = dynamic_cast<const nodes::INode*>(type.get());
    ASSERT_NE(node, nullptr);
    const ast::Expression* declared = SpecializedArgumentsCompletion::AsExpr(*list.Arena, *node);
    EXPECT_EQ(Utf16ToUtf8(dynamic_cast<const ast::StringLiteral*>(declared)->ToString()), "App\\Foo");
    auto* location = declared->GetProperty<SpecializedArgumentsCompletion::LocationProperty>();
    ASSERT_NE(location, nullptr);
    EXPECT_NE(location->Location, nullptr);
    auto* declaredSummary = declared->GetProperty<SpecializedArgumentsCompletion::SummaryProperty>();
    ASSERT_NE(declaredSummary, nullptr);
    EXPECT_EQ(Utf16ToUtf8(declaredSummary->Summary.View()), "Sorts things.");
    EXPECT_EQ(declared->GetProperty<SpecializedArgumentsCompletion::ListedProperty>(), nullptr);
}

} // namespace
} // namespace quorvale::php::codesense::compose
