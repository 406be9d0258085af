// The node factory's declaration checks, fixture by fixture, and the edge
// cases around them.
#include "DeclarationCheckCases.h"
#include "SemanticParseSupport.h"

#include "text/Utf.h"
#include "types/ReturnsStaticTag.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvale::php::nodes {
namespace {

using testing::DeclarationCheckCases;
using testing::ParseSemantic;

// The Php4CtorDeprecated row needs the 7.4 level, as the same class gives no diagnostic at
// PhpLevel80 (see EdgeCases). The rest are parsed at the level of the PHP 8.2 oracle.
syntax::LanguageFeatures LevelOf(const testing::DeclarationCheckCase& c) {
    return c.Oracle == testing::PhpOracle::Run74 ? syntax::LanguageFeatures::PhpLevel74
                                                 : syntax::LanguageFeatures::PhpLevel82;
}

// Needs no PHP installation, so it pins the codes even where the oracle test cannot run.
TEST(DeclarationChecksTest, EachErrorAndItsValidTwin) {
    for (const auto& c : DeclarationCheckCases) {
        SCOPED_TRACE(c.Key);
        auto invalid = ParseSemantic(text::Utf8ToUtf16(c.Invalid), LevelOf(c));
        // A reported declaration must still leave a tree: the checks add diagnostics and do not
        // abort the parse.
        ASSERT_NE(invalid->Root(), nullptr);
        // Compares the complete list, so a second diagnostic or a repeated one fails as well as a
        // wrong code.
        EXPECT_EQ(invalid->Codes(), std::vector<int32_t>{c.Code});
        auto valid = ParseSemantic(text::Utf8ToUtf16(c.Valid), LevelOf(c));
        ASSERT_NE(valid->Root(), nullptr);
        EXPECT_TRUE(valid->Codes().empty());
    }
}

// Pins the formatted text, where the codes alone would not show arguments in the wrong order or a
// missing class name. The promoted parameter case also shows that `public $x` in a constructor
// counts as a declaration of A::$x and collides with the ordinary property.
TEST(DeclarationChecksTest, Messages) {
    struct Case {
        const char16_t* Code;
        const char16_t* Message;
    } cases[] = {
        {u"<?php class A { function f(); }", u"Non-abstract method A::f() must contain body"},
        {u"<?php class A { const X = 1; const X = 2; }", u"Cannot redeclare constant 'A::X'"},
        {u"<?php class A { function __get() {} }", u"Method A::__get() must take exactly 1 argument(s)"},
        {u"<?php class A { public $x; function __construct(public $x) {} }", u"Cannot redeclare A::$x"},
        {u"<?php class A { abstract function f(); }", u"'f' is abstract but it is contained in non-abstract class 'A'"},
    };
    for (const Case& c : cases) {
        auto parse = ParseSemantic(c.Code);
        ASSERT_EQ(parse->Sink->Errors().size(), 1u);
        EXPECT_EQ(parse->Sink->Errors()[0].ToString(), c.Message);
    }
}

// Covers a method wrong in both visibility and staticness and one wrong only in being static. Each
// must give one error, not one per broken rule.
TEST(DeclarationChecksTest, MagicMethodVisibilityOffersPublicFunction) {
    // The fix replaces the marked modifiers and keyword.
    for (const char16_t* code : {u"<?php class A { private static function __get($n) {} }",
                                 u"<?php class A { static function __clone() {} }"}) {
        auto parse = ParseSemantic(code);
        ASSERT_EQ(parse->Sink->Errors().size(), 1u) << text::Utf16ToUtf8(code);
        const auto& error = parse->Sink->Errors()[0];
        EXPECT_EQ(error.Info()->Code(), 171);
        // The replacement text carried by the error. Put over the marked range, it turns `static
        // function __clone()` into `public function __clone()`.
        EXPECT_EQ(error.Text(), std::optional<std::u16string>(u"public function"));
        // Cuts the marked range out of the source. Only its end is pinned: it must stop after the
        // keyword `function`, because a range reaching into the name would make the replacement
        // delete part of it.
        const std::u16string_view marked =
            std::u16string_view(code).substr(error.Span().Start(), error.Span().Length());
        EXPECT_TRUE(marked.ends_with(u"static function")) << text::Utf16ToUtf8(std::u16string(marked));
    }
}

// Mostly inputs close to a check that must stay silent, shown by an empty list. The four rows with
// a method named like its type mark the limits of the Php4CtorDeprecated check: no report in a
// namespace, at PhpLevel80, for a static method or in an interface. The two __toString rows differ
// in the nullable mark, which alone brings code 435. A function inside `if` does not clash with
// one of the same name at the top level, whereas an imported alias does clash with a class.
TEST(DeclarationChecksTest, EdgeCases) {
    struct Case {
        const char16_t* Code;
        std::vector<int32_t> Codes;
        // Applies to rows that give no third value; rows about PHP 4 style constructors set it
        // themselves.
        syntax::LanguageFeatures Level = syntax::LanguageFeatures::PhpLevel82;
    } cases[] = {
        // Properties compare by case; methods differing in case are left to the analysis.
        {u"<?php class A { public $a; public $A; function f() {} function F() {} }", {}},
        {u"<?php class A { function __tostring(): string { return ''; } }", {}},
        {u"<?php class A { function __toString(): ?string { return ''; } }", {435}},
        {u"<?php if (1) { function f() {} } function f() {}", {}},
        {u"<?php class A { public static function __callStatic($a, $b) {} }", {}},
        {u"<?php class A { public function __callStatic($a, $b) {} }", {172}},
        {u"<?php namespace N; class A { function A() {} }", {}, syntax::LanguageFeatures::PhpLevel74},
        {u"<?php class A { function A() {} }", {}, syntax::LanguageFeatures::PhpLevel80},
        {u"<?php class A { static function A() {} }", {}, syntax::LanguageFeatures::PhpLevel74},
        {u"<?php interface I { function I(); }", {}, syntax::LanguageFeatures::PhpLevel74},
        {u"<?php use Other\\A; class A {}", {2000}},
        {u"<?php const TRUE = 1;", {2002}},
        {u"<?php $f = fn(public $x) => $x;", {2416}},
        {u"<?php class A { function __construct(public readonly $x) {} }", {2431}},
        {u"<?php interface I { function __construct(public $x); }", {2415}},
        {u"<?php trait T { abstract private function f(); }", {}},
        {u"<?php enum E { case A; const A = 1; }", {}},
    };
    for (const Case& c : cases) {
        auto parse = ParseSemantic(c.Code, c.Level);
        // The source text is printed on failure because these rows have no key.
        EXPECT_EQ(parse->Codes(), c.Codes) << text::Utf16ToUtf8(c.Code);
    }
}

// Checks which methods are marked as returning their own object. `return $this` and `new static()`
// count, also under a `self` or an interface return type. A bare `return`, an `int` return type
// and a body without `return` do not. In e() the `return 1` belongs to the inner closure and must
// not spoil the mark of the method around it.
TEST(DeclarationChecksTest, ReturnsStaticMark) {
    using controlflow::analysis::helpers::ReturnsStaticTag;
    auto parse = ParseSemantic(u"<?php class A implements I {\n"
                               u"  function a() { return $this; }\n"
                               u"  function b(): self { if (1) { return new static(); } return $this; }\n"
                               u"  function c(): I { return $this; }\n"
                               u"  function d() { return; }\n"
                               u"  function e() { $f = function () { return 1; }; return $this; }\n"
                               u"  function g(): int { return $this; }\n"
                               u"  function h() {}\n"
                               u"}");
    const auto& types = parse->Unit->DeclaredTypes();
    ASSERT_EQ(types.size(), 1u);
    std::vector<bool> marks;
    // The marks are collected in member order, so the seven expected values stand for a, b, c, d,
    // e, g and h.
    for (auto* member : types[0]->Members())
        marks.push_back(ReturnsStaticTag::Has(member));
    EXPECT_EQ(marks, (std::vector<bool>{true, true, true, false, true, false, false}));
}

} // namespace
} // namespace quorvale::php::nodes
