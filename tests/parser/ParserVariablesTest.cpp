// The variable, call, scalar and string actions: calls, class names, arrays
// and destructuring, literals, heredocs, constants, variables and members,
// and the parts of interpolated strings.
#include "ParserTestSupport.h"
#include "TreeDump.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;

// Parses one piece of source and keeps everything the tree may need for as long as the test looks
// at it. Nodes obtained from it belong to the unit and must not be used after this object is gone.
struct Parsed {
    // Lexing starts in the INITIAL state, outside PHP code, so each text has to bring its own
    // "<?php" tag. Errors end up in the sink and do not stop the construction.
    explicit Parsed(std::u16string text) : code(std::move(text)) {
        unit = CodeSourceUnit::ParseCode(code, u"test.php", nullptr, &sink, LanguageFeatures::PhpLevel82,
                                         LexicalStates::INITIAL, 0);
    }
    ast::GlobalCode* Root() const { return unit ? unit->Ast() : nullptr; }
    /// The expression of the last top-level statement.
    ast::Expression* Last() const {
        // Null when there is no tree, when the tree has no statements, or when the last statement
        // is not an expression statement. Callers therefore check the result, mostly through As.
        ast::GlobalCode* root = Root();
        if (!root || root->Statements().empty())
            return nullptr;
        auto* statement = dynamic_cast<ast::ExpressionStmt*>(root->Statements().back());
        return statement ? statement->Expression() : nullptr;
    }
    // Counts the reports with one id, so a test can tell an error reported once from the same
    // error reported for every line.
    int Count(int32_t id) const {
        int n = 0;
        for (const auto& error : sink.Errors)
            n += error.Id == id ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so the unit goes first and the text and the sink it
    // was given outlive it. Keep the unit last.
    std::u16string code;
    RecordingSink sink;
    std::unique_ptr<CodeSourceUnit> unit;
};

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Casts a node and records a test failure naming the actual type when it does not fit. It is an
// EXPECT, so the test carries on with a null result; callers that go on to use the node need an
// ASSERT of their own.
template <class T>
T* As(ast::LangElement* node) {
    auto* typed = dynamic_cast<T*>(node);
    EXPECT_NE(typed, nullptr) << (node ? typeid(*node).name() : "null");
    return typed;
}

/// What PHP prints for an interpolated string when $a is an object whose
/// items print as "[" var_export(key) "]" and whose properties print as
/// "->name", and every other variable $v holds "<v>".
std::u16string Render(const ast::Expression* node);

// Mirrors var_export: an integer key prints bare and a string key in single quotes. So $a[0] gives
// 0 and $a[01], whose key is a string, gives '01'. Any other key is rendered and quoted, because a
// variable holds a string such as "<b>": $a[$b] gives '<b>'.
std::u16string RenderKey(const ast::Expression* key) {
    if (auto* number = dynamic_cast<const ast::LongIntLiteral*>(key))
        return text::Utf8ToUtf16(std::to_string(number->Value()));
    if (auto* string = dynamic_cast<const ast::IStringLiteralValue*>(key))
        return u"'" + string->ToString() + u"'";
    return u"'" + Render(key) + u"'";
}

// Works from the outermost node inwards, so a chain prints its owner first. For $a->p->q the node
// of q renders its owner p, which renders $a as nothing, and the result is "->p->q".
std::u16string Render(const ast::Expression* node) {
    if (!node)
        return u"<null>";
    if (auto* concat = dynamic_cast<const ast::ConcatEx*>(node)) {
        std::u16string out;
        for (const ast::Expression* part : concat->Expressions())
            out += Render(part);
        return out;
    }
    // Braces around an interpolation print nothing themselves, so {$b} and $b render alike.
    if (auto* encapsed = dynamic_cast<const ast::EncapsedExpression*>(node))
        return Render(encapsed->Expression());
    if (auto* string = dynamic_cast<const ast::IStringLiteralValue*>(node))
        return string->ToString();
    if (auto* variable = dynamic_cast<const ast::DirectVarUse*>(node)) {
        // The owner is tested before the name, so a property called a still prints as "->a" and is
        // not taken for the variable $a.
        if (variable->IsMemberOf())
            return Render(variable->IsMemberOf()) + u"->" + std::u16string(variable->Variable().View());
        // $a stands for the object and leaves no text, so that "$a[0]" prints just "[0]".
        if (variable->Variable().View() == u"a")
            return u"";
        return u"<" + std::u16string(variable->Variable().View()) + u">";
    }
    if (auto* item = dynamic_cast<const ast::ItemUse*>(node))
        return Render(item->Array()) + u"[" + RenderKey(item->Index()) + u"]";
    // A kind of node that is not handled above prints its type name, which makes the comparison
    // fail and shows what the parser built.
    return u"<" + text::Utf8ToUtf16(typeid(*node).name()) + u">";
}

/// The body of the double-quoted string of the last statement; a string
/// without interpolation is a literal of its own.
ast::Expression* StringBody(const Parsed& parsed) {
    // Strips the quotes node when there is one and otherwise returns the expression unchanged,
    // which may be null.
    auto* encapsed = dynamic_cast<ast::EncapsedExpression*>(parsed.Last());
    return encapsed ? encapsed->Expression() : parsed.Last();
}

// Each string is parsed and its tree printed by Render, so the test checks where the parts begin
// and end and also how the escapes in them are decoded.
TEST(ParserVariablesTest, InterpolatedPartsEqualPhpValues) {
    // The expected texts are what PHP 8.2 prints for each string (see Render).
    struct Case {
        const char* inside; // between the double quotes
        const char16_t* expected;
    };
    // The raw literals hand the backslashes to the PHP lexer untouched. The key rules differ
    // inside braces: $a[01] in plain interpolation has the string key '01', while {$a[01]} holds
    // an ordinary expression in which 01 is the octal number 1. The offset 9223372036854775807 is
    // the largest 64-bit integer, so the next higher one becomes a string. In "$b->1" the arrow
    // stays text, since no property name starts with a digit.
    const Case cases[] = {
        {R"(a$b c)", u"a<b> c"},
        {R"(\x41\101\u{1F600}\u{41})", u"AA\U0001F600A"},
        {R"(\t\n\\\$b\"\v\f\r\e)", u"\t\n\\$b\"\v\f\r\x1b"},
        {R"(\q \' \{$b})", u"\\q \\' \\{<b>}"},
        // Only a plain decimal offset within 64 bits is an integer key.
        {R"($a[0]|$a[12]|$a[01]|$a[0x1]|$a[0b11]|$a[0o7]|$a[1_0])",
         u"[0]|[12]|['01']|['0x1']|['0b11']|['0o7']|['1_0']"},
        {R"($a[9223372036854775807]|$a[9223372036854775808]|$a[00])",
         u"[9223372036854775807]|['9223372036854775808']|['00']"},
        {R"($a[x]|$a[$b]|$a[_k1])", u"['x']|['<b>']|['_k1']"},
        {R"({$a->p}|$a->p|$a->p->q|${b}|${a['k']}|${a[1]})", u"->p|->p|->p->q|<b>|['k']|[1]"},
        {R"({$a[1]}|{$a['k']}|{$a[01]}|{ $b}|$b->1)", u"[1]|['k']|[1]|{ <b>}|<b>->1"},
        {R"(a $ b $1 {$b}c)", u"a $ b $1 <b>c"},
        {R"(\u{2028}x\u{85})", u"\u2028x\u0085"},
        // A "b" alone between an interpolation and the closing quote is text,
        // not the prefix of a binary string.
        {R"({$b}b)", u"<b>b"},
        {R"(x$a[0]B)", u"x[0]B"},
        {R"(${b}b)", u"<b>b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        Parsed parsed(u"<?php \"" + text::Utf8ToUtf16(c.inside) + u"\";");
        ASSERT_NE(parsed.Root(), nullptr);
        ast::Expression* body = StringBody(parsed);
        ASSERT_NE(body, nullptr);
        // Both sides are converted to UTF-8 so that a failure prints readable text.
        EXPECT_EQ(Utf8(Render(body)), Utf8(c.expected));
    }
}

// Looks at the key node itself, which Render reduces to text: its type, its value, its source text
// and its span.
TEST(ParserVariablesTest, NumericStringOffsetsKeepTheirSourceText) {
    // The flag selects the expected node type. For string keys value is not looked at, and text is
    // the string's value; for integers text is the source text.
    struct Case {
        const char16_t* code;
        bool integer;
        int64_t value;
        const char16_t* text;
    };
    // A leading zero, a hex prefix or a number beyond 64 bits makes the key a string with exactly
    // the digits that were written, so 012 stays "012" and is not turned into 10 or 12.
    const Case cases[] = {
        {u"<?php \"$a[12]\";", true, 12, u"12"},
        {u"<?php \"$a[0]\";", true, 0, u"0"},
        {u"<?php \"$a[012]\";", false, 0, u"012"},
        {u"<?php \"$a[0x1A]\";", false, 0, u"0x1A"},
        {u"<?php \"$a[99999999999999999999]\";", false, 0, u"99999999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(c.code);
        auto* concat = As<ast::ConcatEx>(StringBody(parsed));
        ASSERT_NE(concat, nullptr);
        // A string made of one interpolation is still a concatenation, with a single part and no
        // empty literals around it.
        ASSERT_EQ(concat->Expressions().size(), 1u);
        auto* item = As<ast::ItemUse>(concat->Expressions()[0]);
        ASSERT_NE(item, nullptr);
        if (c.integer) {
            auto* number = As<ast::LongIntLiteral>(item->Index());
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->Value(), c.value);
            EXPECT_EQ(number->SourceText(), std::optional<std::u16string_view>(c.text));
        } else {
            auto* string = As<ast::StringLiteral>(item->Index());
            ASSERT_NE(string, nullptr);
            EXPECT_EQ(string->ToString(), c.text);
        }
        // The span covers the key without its brackets: three units for 012, whether the node is a
        // number or a string.
        EXPECT_EQ(item->Index()->Span().Length(), static_cast<int32_t>(std::u16string_view(c.text).size()));
    }
}

// Compares type, span, source text and nesting of each node with a written dump. A change to the
// class names, the spans or the order of children shows up here.
TEST(ParserVariablesTest, VariablesCallsAndMembersMatchGoldenDumps) {
    struct Case {
        const char16_t* code;
        const char* dump;
    };
    // Offsets are half-open and count the "<?php " put in front, which is six units long, so each
    // expression starts at 6. Children are listed in the order of the dump, not of the source: an
    // item shows its index before its array. A::$b() calls the method whose name is in $b, while
    // A::$b[0]() calls what the static property's item holds, hence the two different call nodes.
    const Case cases[] = {
        {u"foo();", "DirectFcnCall::SimpleLocalDirectFcnCall [6,11) \"foo()\"\n"},
        {u"A::b();", "DirectStMtdCall [6,12) \"A::b()\"\n"
                     "  ClassTypeRef [6,7) \"A\"\n"},
        {u"A::$b();", "IndirectStMtdCall [6,13) \"A::$b()\"\n"
                      "  ClassTypeRef [6,7) \"A\"\n"
                      "  DirectVarUse::LocalDirectVarUse [9,11) \"$b\"\n"},
        {u"A::{'b'}();", "IndirectStMtdCall [6,16) \"A::{'b'}()\"\n"
                         "  ClassTypeRef [6,7) \"A\"\n"
                         "  BracesExpression [9,14) \"{'b'}\"\n"
                         "    StringLiteral::Utf8SimpleStringLiteral [10,13) \"'b'\"\n"},
        {u"$a::b();", "DirectStMtdCall [6,13) \"$a::b()\"\n"
                      "  IndirectTypeRef [6,8) \"$a\"\n"
                      "    DirectVarUse::LocalDirectVarUse [6,8) \"$a\"\n"},
        {u"$a[1]->b();", "DirectFcnCall::MemberDirectFcnCall [6,16) \"$a[1]->b()\"\n"
                         "  ItemUse::SimpleItemUse [6,11) \"$a[1]\"\n"
                         "    LongIntLiteral [9,10) \"1\"\n"
                         "    DirectVarUse::LocalDirectVarUse [6,8) \"$a\"\n"},
        {u"$a->$b;", "IndirectVarUse [6,12) \"$a->$b\"\n"
                     "  DirectVarUse::LocalDirectVarUse [6,8) \"$a\"\n"
                     "  DirectVarUse::LocalDirectVarUse [10,12) \"$b\"\n"},
        {u"$a->b->c;", "DirectVarUse::MemberDirectVarUse [6,14) \"$a->b->c\"\n"
                       "  DirectVarUse::MemberDirectVarUse [6,11) \"$a->b\"\n"
                       "    DirectVarUse::LocalDirectVarUse [6,8) \"$a\"\n"},
        {u"$$a;", "IndirectVarUse [6,9) \"$$a\"\n"
                  "  DirectVarUse::LocalDirectVarUse [7,9) \"$a\"\n"},
        {u"${'a'};", "IndirectVarUse [6,12) \"${'a'}\"\n"
                     "  BracesExpression [7,12) \"{'a'}\"\n"
                     "    StringLiteral::Utf8SimpleStringLiteral [8,11) \"'a'\"\n"},
        {u"static::$x;", "DirectStFldUse [6,16) \"static::$x\"\n"
                         "  ReservedTypeRef [6,12) \"static\"\n"},
        {u"$cls::$x;", "DirectStFldUse [6,14) \"$cls::$x\"\n"
                       "  IndirectTypeRef [6,10) \"$cls\"\n"
                       "    DirectVarUse::LocalDirectVarUse [6,10) \"$cls\"\n"},
        {u"(new A)::$x;", "DirectStFldUse [6,17) \"(new A)::$x\"\n"
                          "  IndirectTypeRef [6,13) \"(new A)\"\n"
                          "    ParenthesisExpression [6,13) \"(new A)\"\n"
                          "      NewEx [7,12) \"new A\"\n"
                          "        ClassTypeRef [11,12) \"A\"\n"},
        {u"A::$$b;", "IndirectStFldUse [6,12) \"A::$$b\"\n"
                     "  DirectVarUse::LocalDirectVarUse [10,12) \"$b\"\n"
                     "  ClassTypeRef [6,7) \"A\"\n"},
        {u"new $a[1]::$c;", "NewEx [6,19) \"new $a[1]::$c\"\n"
                            "  IndirectTypeRef [10,19) \"$a[1]::$c\"\n"
                            "    DirectStFldUse [10,19) \"$a[1]::$c\"\n"
                            "      IndirectTypeRef [10,15) \"$a[1]\"\n"
                            "        ItemUse::SimpleItemUse [10,15) \"$a[1]\"\n"
                            "          LongIntLiteral [13,14) \"1\"\n"
                            "          DirectVarUse::LocalDirectVarUse [10,12) \"$a\"\n"},
        {u"new (f());", "NewEx [6,15) \"new (f())\"\n"
                        "  IndirectTypeRef [10,15) \"(f())\"\n"
                        "    ParenthesisExpression [10,15) \"(f())\"\n"
                        "      DirectFcnCall::SimpleLocalDirectFcnCall [11,14) \"f()\"\n"},
        {u"Foo::BAR;", "DirectClassConstUse [6,14) \"Foo::BAR\"\n"
                       "  ClassTypeRef [6,9) \"Foo\"\n"},
        {u"$a::BAR;", "DirectClassConstUse [6,13) \"$a::BAR\"\n"
                      "  IndirectTypeRef [6,8) \"$a\"\n"
                      "    DirectVarUse::LocalDirectVarUse [6,8) \"$a\"\n"},
        {u"Foo::{$name};", "IndirectClassConstUse [6,18) \"Foo::{$name}\"\n"
                           "  ClassTypeRef [6,9) \"Foo\"\n"
                           "  DirectVarUse::LocalDirectVarUse [12,17) \"$name\"\n"},
        {u"\"a$b\";", "DoubleQuotedExpression [6,11) \"\"a$b\"\"\n"
                      "  ConcatEx [7,10) \"a$b\"\n"
                      "    StringLiteral::Utf8StringLiteral [7,8) \"a\"\n"
                      "    DirectVarUse::LocalDirectVarUse [8,10) \"$b\"\n"},
        {u"\"$a[x]$a[$i]\";", "DoubleQuotedExpression [6,19) \"\"$a[x]$a[$i]\"\"\n"
                              "  ConcatEx [7,18) \"$a[x]$a[$i]\"\n"
                              "    ItemUse::SimpleItemUse [7,12) \"$a[x]\"\n"
                              "      StringLiteral::Utf8StringLiteral [10,11) \"x\"\n"
                              "      DirectVarUse::LocalDirectVarUse [7,9) \"$a\"\n"
                              "    ItemUse::SimpleItemUse [12,18) \"$a[$i]\"\n"
                              "      DirectVarUse::LocalDirectVarUse [15,17) \"$i\"\n"
                              "      DirectVarUse::LocalDirectVarUse [12,14) \"$a\"\n"},
        {u"\"{$a->b}x\";", "DoubleQuotedExpression [6,16) \"\"{$a->b}x\"\"\n"
                           "  ConcatEx [7,15) \"{$a->b}x\"\n"
                           "    BracesExpression [7,14) \"{$a->b}\"\n"
                           "      DirectVarUse::MemberDirectVarUse [8,13) \"$a->b\"\n"
                           "        DirectVarUse::LocalDirectVarUse [8,10) \"$a\"\n"
                           "    StringLiteral::Utf8StringLiteral [14,15) \"x\"\n"},
        {u"\"${$a}\";", "DoubleQuotedExpression [6,13) \"\"${$a}\"\"\n"
                        "  ConcatEx [7,12) \"${$a}\"\n"
                        "    DollarBracesExpression [7,12) \"${$a}\"\n"
                        "      IndirectVarUse [9,11) \"$a\"\n"
                        "        DirectVarUse::LocalDirectVarUse [9,11) \"$a\"\n"},
        // A name inside "${ }" is written without its "$": its span ends at the name.
        {u"\"${b}\";", "DoubleQuotedExpression [6,12) \"\"${b}\"\"\n"
                       "  ConcatEx [7,11) \"${b}\"\n"
                       "    DollarBracesExpression [7,11) \"${b}\"\n"
                       "      DirectVarUse::BracedDirectVarUse [9,10) \"b\"\n"},
        {u"\"${a[1]}\";", "DoubleQuotedExpression [6,15) \"\"${a[1]}\"\"\n"
                          "  ConcatEx [7,14) \"${a[1]}\"\n"
                          "    DollarBracesExpression [7,14) \"${a[1]}\"\n"
                          "      ItemUse::SimpleItemUse [9,13) \"a[1]\"\n"
                          "        LongIntLiteral [11,12) \"1\"\n"
                          "        DirectVarUse::BracedDirectVarUse [9,10) \"a\"\n"},
        {u"`ls $a`;", "ShellEx [6,13) \"`ls $a`\"\n"
                      "  BackQuotedExpression [6,13) \"`ls $a`\"\n"
                      "    ConcatEx [7,12) \"ls $a\"\n"
                      "      StringLiteral::Utf8StringLiteral [7,10) \"ls \"\n"
                      "      DirectVarUse::LocalDirectVarUse [10,12) \"$a\"\n"},
        {u"__LINE__;", "PseudoConstUse [6,14) \"__LINE__\"\n"},
        // Reserved words name members; a static property's item is what gets called.
        {u"A::list();", "DirectStMtdCall [6,15) \"A::list()\"\n"
                        "  ClassTypeRef [6,7) \"A\"\n"},
        {u"$$$a;", "IndirectVarUse [6,10) \"$$$a\"\n"
                   "  IndirectVarUse [7,10) \"$$a\"\n"
                   "    DirectVarUse::LocalDirectVarUse [8,10) \"$a\"\n"},
        {u"A::$b[0]();", "IndirectFcnCall [6,16) \"A::$b[0]()\"\n"
                         "  ItemUse::SimpleItemUse [6,14) \"A::$b[0]\"\n"
                         "    LongIntLiteral [12,13) \"0\"\n"
                         "    DirectStFldUse [6,11) \"A::$b\"\n"
                         "      ClassTypeRef [6,7) \"A\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(u"<?php " + std::u16string(c.code));
        ASSERT_NE(parsed.Root(), nullptr);
        // A tree can exist although errors were reported, so the dump alone would not show that
        // the code was accepted.
        EXPECT_TRUE(parsed.sink.Errors.empty());
        // The dump cuts the source text out of parsed.code by span, so it must be the full text
        // with the opening tag, not the bare case.
        EXPECT_EQ(testing::DumpTree(parsed.Last(), parsed.code), c.dump);
    }
}

// The flag is read from the outermost node, the call or the property use that the operator leads
// to, not from the object in front of it.
TEST(ParserVariablesTest, NullSafeOperatorMarksCallsAndProperties) {
    struct Case {
        const char16_t* code;
        bool nullSafe;
    };
    const Case cases[] = {{u"$a?->b();", true}, {u"$a?->b;", true},  {u"$a->b;", false},
                          {u"$a->b();", false}, {u"$a?->$b;", true}, {u"\"$a->b\";", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(u"<?php " + std::u16string(c.code));
        ast::Expression* node = parsed.Last();
        // In the interpolated case the property use is the first part inside the quotes, so the
        // quotes and the concatenation have to be unwrapped first.
        if (auto* quoted = dynamic_cast<ast::DoubleQuotedExpression*>(node))
            node = As<ast::ConcatEx>(quoted->Expression())->Expressions()[0];
        auto* use = As<ast::VarLikeConstructUse>(node);
        ASSERT_NE(use, nullptr);
        EXPECT_EQ(ast::VarLikeConstructUse::NullSafeOperationFlag::HasFlag(*use), c.nullSafe);
    }
}

// Reduces each array pattern to a short string of letters, one or two per item, so that positions,
// keys and kinds are compared in one step.
TEST(ParserVariablesTest, DestructuringKeepsSkippedPositionsAndSpreads) {
    struct Case {
        const char16_t* code;
        const char* items; // per item: k (has a key), then e (empty), v (value), r (by reference),
                           // s (spread), l (a list(...)) or a (a [...])
    };
    // In the fifth case the first item has a key and a list(...) value, giving "kl", and the
    // second is a nested [...], giving "a": together "kla". A skipped position still takes up an
    // item, so the $b in "[, $b]" stays second.
    const Case cases[] = {
        {u"[, $b] = $c;", "ev"},
        {u"list(, $b) = $c;", "ev"},
        {u"list($a, , $b) = $c;", "vev"},
        {u"[$a, ...$b];", "vs"},
        {u"['k' => list($x, $y), [$z]] = $c;", "kla"},
        {u"[&$a, 'k' => &$b];", "rkr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(u"<?php " + std::u16string(c.code));
        ast::Expression* node = parsed.Last();
        // The pattern is the target of the assignment. The case without an assignment is an array
        // expression already and is used as it is.
        if (auto* assign = dynamic_cast<ast::AssignEx*>(node))
            node = assign->Target();
        auto* array = As<ast::ArrayEx>(node);
        ASSERT_NE(array, nullptr);
        std::string kinds;
        for (const ast::ArrayItem& item : array->Items()) {
            if (item.Index())
                kinds += 'k';
            // A skipped position may have no value; the cast of a null pointer is null, and the
            // test for an empty item comes first anyway.
            auto* nested = dynamic_cast<ast::ArrayEx*>(item.Value());
            // The order decides which letter an item gets: spread and by-reference come before the
            // nested kinds, so an item shows only the first property that applies.
            if (item.IsEmpty())
                kinds += 'e';
            else if (item.IsSpread())
                kinds += 's';
            else if (item.IsByRef())
                kinds += 'r';
            else if (nested)
                kinds += nested->IsShortSyntax() ? 'a' : 'l';
            else
                kinds += 'v';
        }
        EXPECT_EQ(kinds, c.items);
    }
    // A keyed nested list spans from its keyword to its closing parenthesis.
    Parsed nested(u"<?php ['k' => list($x)] = $c;");
    auto* target = As<ast::ArrayEx>(As<ast::AssignEx>(nested.Last())->Target());
    ASSERT_NE(target, nullptr);
    // "<?php " takes 6 units and "['k' => " another 8, so the keyword starts at 14; "list($x)" is
    // 8 units long.
    EXPECT_EQ(target->Items()[0].Value()->Span(), Span(14, 8));
}

// The literal has to remember how it was written, since 0x1A and 26 have the same value. Both the
// exact text and the format flags are checked.
TEST(ParserVariablesTest, NumbersKeepTheirSourceTextAndFormat) {
    using F = ast::Literal::NumberFlags;
    struct Case {
        const char16_t* code;
        uint8_t flags;
    };
    // Flags are bits and can be combined. 017 has only the leading zero, while 0o17 sets IsOctal
    // as well, so the two octal notations can be told apart.
    const Case cases[] = {
        {u"0x1A", F::IsHex},
        {u"1_000", F::HasSeparator},
        {u"017", F::LeadingZero},
        {u"0b11", F::IsBinary},
        {u"0o17", F::LeadingZero | F::IsOctal},
        {u"42", F::None},
        {u"1.5e3", F::IsDouble | F::HasExponent},
        {u"1_0.5", F::IsDouble | F::HasSeparator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(u"<?php " + std::u16string(c.code) + u";");
        auto* literal = As<ast::Literal>(parsed.Last());
        ASSERT_NE(literal, nullptr);
        // The text includes prefix and separators but not the semicolon added for parsing: 1_000
        // stays "1_000".
        EXPECT_EQ(literal->SourceText(), std::optional<std::u16string_view>(c.code));
        uint8_t flags = 0;
        // The flags are read through the concrete integer and floating-point classes, so the
        // literal is cast to each in turn.
        if (auto* integer = dynamic_cast<ast::LongIntLiteral*>(literal))
            flags = integer->Flags();
        else if (auto* real = dynamic_cast<ast::DoubleLiteral*>(literal))
            flags = real->Flags();
        EXPECT_EQ(flags, c.flags);
    }
}

// With a variable in it, the command is a back-quoted node around a concatenation, as the golden
// dumps show. Without one it is a plain string literal directly under the shell expression, even
// when there is nothing between the quotes.
TEST(ParserVariablesTest, BackQuotedCommandsWithoutVariablesAreLiterals) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {{u"``;", u""}, {u"`ls -l`;", u"ls -l"}};
    for (const auto& [code, value] : cases) {
        SCOPED_TRACE(Utf8(code));
        Parsed parsed(u"<?php " + std::u16string(code));
        auto* shell = As<ast::ShellEx>(parsed.Last());
        ASSERT_NE(shell, nullptr);
        auto* literal = As<ast::StringLiteral>(shell->Command());
        ASSERT_NE(literal, nullptr);
        EXPECT_EQ(literal->ToString(), value);
        EXPECT_EQ(literal->Span(), shell->Span()); // the back quotes belong to the literal
    }
}

TEST(ParserVariablesTest, StringValuesWithRawBytesOutliveTheParse) {
    // The token provider is gone once the tree is returned: the literal's
    // value must belong to the tree.
    Parsed parsed(u"<?php \"a\\xFFb\"; 'plain';");
    // The doubled backslash leaves the escape \xFF for the PHP lexer to decode, which makes the
    // value one with a raw byte. Another string follows, so the lexer has moved on to different
    // text before the first value is read.
    ASSERT_NE(parsed.Root(), nullptr);
    auto* statement = As<ast::ExpressionStmt>(parsed.Root()->Statements()[0]);
    ASSERT_NE(statement, nullptr);
    auto* literal = As<ast::StringLiteral>(statement->Expression());
    ASSERT_NE(literal, nullptr);
    EXPECT_TRUE(literal->Contains8bitText());
    std::u16string text = literal->ToString();
    // The escape counts as one character, so the value has three. The middle one is not compared;
    // only its neighbours are, which shows that the text around the byte is intact.
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], u'a');
    EXPECT_EQ(text[2], u'b');
}

// In a namespace an unqualified constant such as FOO means N\FOO and, if that does not exist, the
// global FOO. The three reserved names skip this in any spelling and have no fallback.
TEST(ParserVariablesTest, ConstantNamesNullTrueAndFalseAreNeverNamespaced) {
    struct Case {
        const char16_t* name;
        const char16_t* resolved;
        bool fallback;
    };
    // The resolved name keeps the case of the source, so TRUE is not turned into true.
    const Case cases[] = {
        {u"null", u"null", false}, {u"TRUE", u"TRUE", false}, {u"False", u"False", false}, {u"FOO", u"N\\FOO", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.name));
        Parsed parsed(u"<?php namespace N { " + std::u16string(c.name) + u"; }");
        ASSERT_NE(parsed.Root(), nullptr);
        auto* ns = As<ast::NamespaceDecl>(parsed.Root()->Statements()[0]);
        ASSERT_NE(ns, nullptr);
        // The constant sits inside the braces of the namespace, so it is found through the
        // namespace's body; Last only looks at top-level statements.
        auto* statement = As<ast::ExpressionStmt>(ns->Body()->Statements()[0]);
        ASSERT_NE(statement, nullptr);
        auto* constant = As<ast::GlobalConstUse>(statement->Expression());
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(Utf8(constant->FullName().Name().QualifiedName().ToString()), Utf8(c.resolved));
        // Only the presence of a fallback name is checked, not the name itself.
        EXPECT_EQ(constant->FullName().FallbackName().has_value(), c.fallback);
    }
}

// The indentation of the closing marker is taken off each line of the body. Interpolation splits a
// line over several parts, so only text that follows a line end, or opens the body, may lose
// blanks.
TEST(ParserVariablesTest, InterpolatedHeredocsLoseTheirIndentation) {
    struct Case {
        const char16_t* code;
        const char16_t* expected; // the body as Render prints it
        int errors;               // invalid_heredoc_indent reports
        bool concat;              // whether the body is still a concatenation
    };
    // In the first case the marker is indented by four blanks: the line with foo loses all four of
    // its own, and the next line has six and keeps two. U+2028, U+2029 and U+0085 do not end a
    // line, so the blanks after them stay. When text has too little indentation, its blanks are
    // kept: "  a" under a marker with four still prints as "  a".
    const Case cases[] = {
        // The indentation goes before text and before a variable; the text after it stays.
        {u"<<<EOT\n    foo $b bar\n      $b\n    EOT;", u"foo <b> bar\n  <b>", 0, true},
        // Lines end at CR and LF only, also around interpolations.
        {u"<<<EOT\r\n    a\u2028 $b\r\n    \u0085$b\n    EOT;", u"a\u2028 <b>\r\n\u0085<b>", 0, true},
        {u"<<<EOT\n    a\u2029$b \u2028c\u0085d\n    EOT;", u"a\u2029<b> \u2028c\u0085d", 0, true},
        // A variable at the start of a line lacks the indentation: one report.
        // (The short blank run before the second one goes like that of a blank line.)
        {u"<<<EOT\n$b\n  $b\n    EOT;", u"<b>\n<b>", 1, true},
        // A single interpolated part under an indented marker is the body itself...
        {u"<<<EOT\n    $b\n    EOT;", u"<b>", 0, true},
        {u"<<<EOT\n$b\n    EOT;", u"<b>", 1, false},
        // ...without indentation it stays a one-part concatenation.
        {u"<<<EOT\n$b\nEOT;", u"<b>", 0, true},
        // Too little indentation before text: reported once for the heredoc.
        {u"<<<\"EOT\"\n  a $b\n  c\n    EOT;", u"  a <b>\n  c", 1, true},
        {u"<<<EOT\n    {$b}x${b}\n    EOT;", u"<b>x<b>", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(u"<?php " + std::u16string(c.code));
        ASSERT_NE(parsed.Root(), nullptr);
        auto* heredoc = As<ast::HereDocExpression>(parsed.Last());
        ASSERT_NE(heredoc, nullptr);
        EXPECT_EQ(Utf8(Render(heredoc->Expression())), Utf8(c.expected));
        // The id is that of invalid_heredoc_indent. The exact count matters, because a body with
        // several short lines is reported once, not once per line.
        EXPECT_EQ(parsed.Count(2016), c.errors);
        // The printed text is the same for a lone part and for a concatenation holding just that
        // part, so the shape of the body is checked separately.
        EXPECT_EQ(dynamic_cast<ast::ConcatEx*>(heredoc->Expression()) != nullptr, c.concat);
    }
}

TEST(ParserVariablesTest, EmptyHeredocAndNowdoc) {
    // The empty body is still a node, a literal with an empty value, so code that reads the
    // expression of a heredoc finds one here too. "<?php " and the opening token with its line end
    // take 6 and 7 units, which puts the empty span at 13.
    Parsed empty(u"<?php <<<EOT\nEOT;");
    auto* heredoc = As<ast::HereDocExpression>(empty.Last());
    ASSERT_NE(heredoc, nullptr);
    EXPECT_EQ(heredoc->Expression()->Span(), Span(13, 0)); // at the end of the opening token
    EXPECT_EQ(As<ast::StringLiteral>(heredoc->Expression())->ToString(), u"");

    // Nothing is interpolated in a nowdoc, so "$a" stays text and the body is one literal. The
    // marker's four blanks are removed just as in a heredoc, and the line end before the marker is
    // not part of the value.
    Parsed nowdoc(u"<?php <<<'EOT'\n    x $a\n    EOT;");
    auto* encapsed = As<ast::NowDocExpression>(nowdoc.Last());
    ASSERT_NE(encapsed, nullptr);
    EXPECT_EQ(As<ast::StringLiteral>(encapsed->Expression())->ToString(), u"x $a");
}

} // namespace
} // namespace quorvale::php::syntax
