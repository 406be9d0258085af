#include "formatter/FormatOnTypeHelper.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using quorvale::php::codesense::parser::TokensBuffer;
using quorvale::php::formatter::FormatOnTypeHelper;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::php::syntax::Span;
using quorvale::text::snapshot::TextSnap;

struct Case {
    const char16_t* Code; // "|" marks the typed character (the one after it)
    const char16_t* Range;
};

// The stretch the server formats after the character was typed.
std::u16string RangeOf(std::u16string code) {
    auto marker = code.find(u'|');
    code.erase(marker, 1);
    auto offset = static_cast<int32_t>(marker);
    TokensBuffer tokens(std::make_shared<TextSnap>(nullptr, code, 0), LanguageFeatures::PhpLevel84);
    tokens.GetTokens(Span(offset, 1));
    FormatOnTypeHelper helper(tokens, -1, tokens.FindTokenIndex(offset), offset);
    Span range = helper.GetFormatRange();
    EXPECT_TRUE(range.IsValid());
    return code.substr(static_cast<std::size_t>(range.Start()), static_cast<std::size_t>(range.Length()));
}

TEST(FormatOnTypeHelperTest, RangeEndsAtTheTypedCharacterAndStartsWithItsStatement) {
    const Case cases[] = {
        // The statement after the previous ";", without the white space.
        {u"<?php\n$a = 1;\n$b = 2|;", u"$b = 2;"},
        // The block of an if: the scan goes through the condition to "if".
        {u"<?php\n$x = 0;\nif ($x) {\n    foo();\n|}", u"if ($x) {\n    foo();\n}"},
        {u"<?php\n$y = 1;\n$f = function () use ($y) {\n    foo();\n|}", u"function () use ($y) {\n    foo();\n}"},
        {u"<?php\n$m = match ($v) {\n    1 => 2,\n|}", u"match ($v) {\n    1 => 2,\n}"},
        {u"<?php\n$a = 1;\ndo {\n    foo();\n|}", u"do {\n    foo();\n}"},
        // Inside a block the enclosing "{" ends the scan ...
        {u"<?php\nif ($x) { foo()|;", u"foo();"},
        // ... but a closure's body belongs to the statement holding it.
        {u"<?php\n$f = function () { foo()|;", u"$f = function () { foo();"},
        // A closure with a return type is not recognised as one.
        {u"<?php\n$f = function (): int { foo()|;", u"foo();"},
        // A closed block before the typed statement ends the scan.
        {u"<?php\nif ($a) {\n}\nbar()|;", u"bar();"},
        // A closure before it is part of the statement.
        {u"<?php\n$g = fn() => 1;\n$h = array_map(function ($v) { return $v; }, $xs)|;",
         u"$h = array_map(function ($v) { return $v; }, $xs);"},
        {u"<?php\n$a = [1, 2]|;", u"$a = [1, 2];"},
        // The first statement after the open tag starts after it.
        {u"<?php\nfoo()|;", u"foo();"},
        {u"<?php echo 1|;", u"echo 1;"},
        // A close tag right after an open tag: the range starts at the open tag.
        {u"<?php ?|>", u"<?php ?>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorvale::text::Utf16ToUtf8(RangeOf(c.Code)), quorvale::text::Utf16ToUtf8(c.Range))
            << quorvale::text::Utf16ToUtf8(c.Code);
}

TEST(FormatOnTypeHelperTest, AtTheStartOfTheDocumentTheRangeBeginsWithTokenZero) {
    std::u16string code = u"foo();";
    TokensBuffer tokens(std::make_shared<TextSnap>(nullptr, code, 0), LanguageFeatures::PhpLevel84);
    tokens.GetTokens(Span(5, 1));
    FormatOnTypeHelper helper(tokens, -1, tokens.FindTokenIndex(5), 5);
    EXPECT_EQ(helper.GetFormatRange(), Span(0, 6));
}

} // namespace
