// The expression actions: assignments, operators, casts, clone, exit, yield,
// inclusions, isset/empty/eval, destructuring, closures and arrow functions.
#include "ParserTestSupport.h"
#include "TreeDump.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/TraverseChildrenVisitor.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace quorvale::php::syntax {
namespace {

using testing::RecordingSink;
using O = ast::Operations;

/// One snippet parsed into a tree, with the diagnostics of the parse.
struct Parsed {
    // The text is needed twice: code gets a copy first, and only then is the parameter moved into
    // the parser. Swapping the two would leave code empty or unspecified, and the spans could no
    // longer be matched with their text.
    explicit Parsed(std::u16string text, LanguageFeatures level = LanguageFeatures::PhpLevel82) : code(text) {
        unit =
            CodeSourceUnit::ParseCode(std::move(text), u"test.php", nullptr, &sink, level, LexicalStates::INITIAL, 0);
    }
    // Null means that the parse gave no tree. Tests use this as the sign of a rejected source,
    // while a construct that is merely diagnosed still has a tree and leaves its record in sink.
    ast::GlobalCode* Root() const { return unit ? unit->Ast() : nullptr; }
    /// The expression of the last top-level statement (an expression statement).
    ast::Expression* Last() const {
        ast::GlobalCode* root = Root();
        // back() on an empty list is undefined, so the list is checked before it is used.
        if (!root || root->Statements().empty())
            return nullptr;
        // A last statement of another kind, such as a for or a function declaration, gives null
        // here, not an earlier expression.
        auto* statement = dynamic_cast<ast::ExpressionStmt*>(root->Statements().back());
        return statement ? statement->Expression() : nullptr;
    }
    // The node must come from this object's own parse, because the dump prints each node's text
    // from code by the node's span.
    std::string Dump(ast::LangElement* node) const { return testing::DumpTree(node, code); }

    // Spans are offsets into this text in UTF-16 units, with the opening tag counted: after "<?php
    // " the first token of a snippet starts at 6.
    std::u16string code;
    // Declared before unit and therefore destroyed after it, so the sink whose address went into
    // the parse outlives the unit.
    RecordingSink sink;
    // Root and Last hand out plain pointers reached through this unit, so use them only while the
    // Parsed object is alive.
    std::unique_ptr<CodeSourceUnit> unit;
};

// Test messages and SCOPED_TRACE are narrow text, while the snippets are UTF-16.
std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Dereferencing the node makes typeid report its dynamic class, not LangElement. The spelling of
// name() depends on the implementation and may be mangled, so compare it by searching for a part,
// not for equality.
std::string NameOf(const ast::LangElement* node) {
    return node ? typeid(*node).name() : "null";
}

// Casts a node and records a non-fatal failure that names the actual class when it doesn't fit. A
// fatal ASSERT can't be used in a function that returns a value, so callers must follow with
// ASSERT_NE before they dereference the result. A null node is reported as "null".
template <class T>
T* As(ast::LangElement* node) {
    auto* typed = dynamic_cast<T*>(node);
    EXPECT_NE(typed, nullptr) << NameOf(node);
    return typed;
}

TEST(ParserExpressionsTest, AssignmentsChooseTheirOperation) {
    struct Case {
        const char16_t* code;
        O operation;
    };
    const Case cases[] = {
        {u"$a = 1;", O::AssignValue},        {u"$a = &$b;", O::AssignRef},        {u"$a += 1;", O::AssignAdd},
        {u"$a -= 1;", O::AssignSub},         {u"$a *= 1;", O::AssignMul},         {u"$a **= 1;", O::AssignPow},
        {u"$a /= 1;", O::AssignDiv},         {u"$a .= 'x';", O::AssignAppend},    {u"$a %= 1;", O::AssignMod},
        {u"$a &= 1;", O::AssignAnd},         {u"$a |= 1;", O::AssignOr},          {u"$a ^= 1;", O::AssignXor},
        {u"$a <<= 1;", O::AssignShiftLeft},  {u"$a >>= 1;", O::AssignShiftRight}, {u"$a ?\?= 1;", O::AssignCoalesce},
        {u"[$a, $b] = $c;", O::AssignValue}, {u"list($a) = $c;", O::AssignValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        auto* assignment = As<ast::AssignEx>(parsed.Last());
        ASSERT_NE(assignment, nullptr);
        EXPECT_EQ(assignment->Operation(), c.operation);
        // Comparing two booleans checks both directions: "$a = &$b" must be a RefAssignEx, and
        // every other row, the compound assignments included, must not be one.
        EXPECT_EQ(dynamic_cast<ast::RefAssignEx*>(assignment) != nullptr, c.operation == O::AssignRef);
        EXPECT_TRUE(parsed.sink.Errors.empty());
    }
}

TEST(ParserExpressionsTest, BinaryOperatorsKeepTheWrittenToken) {
    struct Case {
        const char16_t* code;
        O operation;
        Tokens token;
    };
    // The operation alone loses the spelling: "or" and "||" are both O::Or, and only the token
    // tells them apart. "!=" and "<>" share the token too. For "&" the token depends on what
    // follows: a variable in "$a & $b", something else in "$a & 1".
    const Case cases[] = {
        {u"$a or $b;", O::Or, Tokens::T_LOGICAL_OR},
        {u"$a || $b;", O::Or, Tokens::T_BOOLEAN_OR},
        {u"$a and $b;", O::And, Tokens::T_LOGICAL_AND},
        {u"$a && $b;", O::And, Tokens::T_BOOLEAN_AND},
        {u"$a xor $b;", O::Xor, Tokens::T_LOGICAL_XOR},
        {u"$a & $b;", O::BitAnd, Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG},
        {u"$a & 1;", O::BitAnd, Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG},
        {u"$a . $b;", O::Concat, Tokens::T_DOT},
        {u"$a ** $b;", O::Pow, Tokens::T_POW},
        {u"$a <=> $b;", O::Spaceship, Tokens::T_SPACESHIP},
        {u"$a ?? $b;", O::Coalesce, Tokens::T_COALESCE},
        {u"$a != $b;", O::NotEqual, Tokens::T_IS_NOT_EQUAL},
        {u"$a <> $b;", O::NotEqual, Tokens::T_IS_NOT_EQUAL},
        {u"$a >= $b;", O::GreaterThanOrEqual, Tokens::T_IS_GREATER_OR_EQUAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        auto* binary = As<ast::BinaryEx>(parsed.Last());
        ASSERT_NE(binary, nullptr);
        EXPECT_EQ(binary->Operation(), c.operation);
        // Only the common form stores the token; "." has a class of its own.
        if (auto* common = dynamic_cast<ast::BinaryEx::CommonBinaryEx*>(binary)) {
            EXPECT_EQ(common->Token(), c.token);
        } else {
            // A node outside the common form is accepted only for the "." row. If another operator
            // stopped using CommonBinaryEx, its expected token would differ from T_DOT and fail
            // here.
            EXPECT_EQ(c.token, Tokens::T_DOT);
        }
    }
}

TEST(ParserExpressionsTest, UnaryOperatorsAndCasts) {
    struct Case {
        const char16_t* code;
        O operation;
    };
    // Several spellings lead to one operation: (int) and (integer), (double) and (float), (string)
    // and (binary). "( boolean )" covers spaces inside the parentheses, and "clone ($a)" shows
    // that a parenthesised operand still gives a unary node.
    const Case cases[] = {
        {u"+$a;", O::Plus},
        {u"-$a;", O::Minus},
        {u"!$a;", O::LogicNegation},
        {u"~$a;", O::BitNegation},
        {u"@f();", O::AtSign},
        {u"print $a;", O::Print},
        {u"(int)$a;", O::Int64Cast},
        {u"(integer)$a;", O::Int64Cast},
        {u"(double)$a;", O::DoubleCast},
        {u"(float)$a;", O::DoubleCast},
        {u"(string)$a;", O::StringCast},
        {u"(binary)$a;", O::StringCast},
        {u"(array)$a;", O::ArrayCast},
        {u"(object)$a;", O::ObjectCast},
        {u"(bool)$a;", O::BoolCast},
        {u"( boolean )$a;", O::BoolCast},
        {u"(unset)$a;", O::UnsetCast},
        {u"clone $a;", O::Clone},
        {u"clone ($a);", O::Clone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        auto* unary = As<ast::UnaryEx>(parsed.Last());
        ASSERT_NE(unary, nullptr);
        EXPECT_EQ(unary->Operation(), c.operation);
        EXPECT_EQ(unary->Span().Start(), 6); // from the operator on
        // The span stops before the semicolon. For "<?php +$a;" the text has 10 units, so the node
        // covers [6,9).
        EXPECT_EQ(unary->Span().End(), static_cast<int32_t>(parsed.code.size()) - 1);
    }
}

TEST(ParserExpressionsTest, VoidCastIsAStatementOrAForExpressionFromPhp85) {
    // One source puts the cast in three places: as a statement, in the first part of a for and in
    // its last part. The first is written in capitals with inner spaces, so matching must ignore
    // both.
    const char16_t* statements = u"<?php ( VOID ) $a = 1; for ((void) f(), $i = 0;; (void)g()) {}";
    Parsed parsed(statements, LanguageFeatures::PhpLevel85);
    ASSERT_NE(parsed.Root(), nullptr);
    // The raw strings use the delimiter "~" because dumped text such as "f()" contains a
    // parenthesis followed by a quote, which would end a plain raw string. Spans are half-open:
    // the cast covers [6,21), the statement takes the semicolon too and ends at 22. The cast's
    // operand is the whole assignment, not just $a.
    EXPECT_EQ(parsed.Dump(parsed.Root()), R"~(GlobalCode
  ExpressionStmt [6,22) "( VOID ) $a = 1;"
    UnaryEx [6,21) "( VOID ) $a = 1"
      ValueAssignEx [15,21) "$a = 1"
        DirectVarUse::LocalDirectVarUse [15,17) "$a"
        LongIntLiteral [20,21) "1"
  ForStmt [23,62) "for ((void) f(), $i = 0;; (void)g()) {}"
    UnaryEx [28,38) "(void) f()"
      DirectFcnCall::SimpleLocalDirectFcnCall [35,38) "f()"
    ValueAssignEx [40,46) "$i = 0"
      DirectVarUse::LocalDirectVarUse [40,42) "$i"
      LongIntLiteral [45,46) "0"
    UnaryEx [49,58) "(void)g()"
      DirectFcnCall::SimpleLocalDirectFcnCall [55,58) "g()"
    BlockStmt [60,62) "{}"
)~");
    // Last() would give null here, since the final statement is the for loop, so the cast is
    // fetched from the first statement.
    auto* statement = dynamic_cast<ast::ExpressionStmt*>(parsed.Root()->Statements().front());
    ASSERT_NE(statement, nullptr);
    auto* cast = As<ast::UnaryEx>(statement->Expression());
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->Operation(), O::VoidCast);
    // Before 8.5 "(void)" is a constant in parentheses: called here, a syntax error before a name.
    EXPECT_NE(Parsed(u"<?php (void)(1);", LanguageFeatures::PhpLevel84).Root(), nullptr);
    // The temporary and its tree are gone at the end of the statement, which is enough for a
    // comparison with null.
    EXPECT_EQ(Parsed(u"<?php (void) f();", LanguageFeatures::PhpLevel84).Root(), nullptr);
    // The same text gave a tree above at level 8.5, so the language level alone decides the
    // outcome.
    EXPECT_EQ(Parsed(statements, LanguageFeatures::PhpLevel84).Root(), nullptr);
    // Never an operand.
    EXPECT_EQ(Parsed(u"<?php $x = (void) f();", LanguageFeatures::PhpLevel85).Root(), nullptr);
}

// Golden dumps of the expression families: one node per line with its span and text.
TEST(ParserExpressionsTest, ExpressionTreesMatchGoldenDumps) {
    struct Case {
        const char16_t* code;
        const char* dump;
    };
    // Skipped positions leave no line in a dump: "list(, $b)" shows only $b, which is why a
    // separate test checks the items themselves. "exit()" has no child, while "exit(1)" keeps its
    // parentheses as a ParenthesisExpression. For "$b[1]" the index is printed before the array it
    // belongs to.
    const Case cases[] = {
        // The short ternary has no middle operand.
        {u"$a = $b ?: $c;", R"~(ValueAssignEx [6,19) "$a = $b ?: $c"
  DirectVarUse::LocalDirectVarUse [6,8) "$a"
  ConditionalEx [11,19) "$b ?: $c"
    DirectVarUse::LocalDirectVarUse [11,13) "$b"
    DirectVarUse::LocalDirectVarUse [17,19) "$c"
)~"},
        {u"$a ? $b : $c;", R"~(ConditionalEx [6,18) "$a ? $b : $c"
  DirectVarUse::LocalDirectVarUse [6,8) "$a"
  DirectVarUse::LocalDirectVarUse [11,13) "$b"
  DirectVarUse::LocalDirectVarUse [16,18) "$c"
)~"},
        {u"list(, $b) = $c;", R"~(ValueAssignEx [6,21) "list(, $b) = $c"
  ArrayEx [6,16) "list(, $b)"
    DirectVarUse::LocalDirectVarUse [13,15) "$b"
  DirectVarUse::LocalDirectVarUse [19,21) "$c"
)~"},
        {u"list() = $c;", R"~(ValueAssignEx [6,17) "list() = $c"
  ArrayEx [6,12) "list()"
  DirectVarUse::LocalDirectVarUse [15,17) "$c"
)~"},
        {u"[] = $c;", R"~(ValueAssignEx [6,13) "[] = $c"
  ArrayEx [6,8) "[]"
  DirectVarUse::LocalDirectVarUse [11,13) "$c"
)~"},
        {u"[$a, [$b]] = $c;", R"~(ValueAssignEx [6,21) "[$a, [$b]] = $c"
  ArrayEx [6,16) "[$a, [$b]]"
    DirectVarUse::LocalDirectVarUse [7,9) "$a"
    ArrayEx [11,15) "[$b]"
      DirectVarUse::LocalDirectVarUse [12,14) "$b"
  DirectVarUse::LocalDirectVarUse [19,21) "$c"
)~"},
        {u"$x instanceof Foo;", R"~(InstanceOfEx [6,23) "$x instanceof Foo"
  DirectVarUse::LocalDirectVarUse [6,8) "$x"
  ClassTypeRef [20,23) "Foo"
)~"},
        {u"exit;", R"~(ExitEx [6,10) "exit"
)~"},
        {u"exit();", R"~(ExitEx [6,12) "exit()"
)~"},
        {u"exit(1);", R"~(ExitEx [6,13) "exit(1)"
  ParenthesisExpression [10,13) "(1)"
    LongIntLiteral [11,12) "1"
)~"},
        {u"die('x');", R"~(ExitEx [6,14) "die('x')"
  ParenthesisExpression [9,14) "('x')"
    StringLiteral::Utf8SimpleStringLiteral [10,13) "'x'"
)~"},
        {u"yield;", R"~(YieldEx [6,11) "yield"
)~"},
        {u"yield $v;", R"~(YieldEx [6,14) "yield $v"
  DirectVarUse::LocalDirectVarUse [12,14) "$v"
)~"},
        {u"yield $k => $v;", R"~(YieldEx [6,20) "yield $k => $v"
  DirectVarUse::LocalDirectVarUse [12,14) "$k"
  DirectVarUse::LocalDirectVarUse [18,20) "$v"
)~"},
        {u"yield from $g;", R"~(YieldFromEx [6,19) "yield from $g"
  DirectVarUse::LocalDirectVarUse [17,19) "$g"
)~"},
        {u"$a ?? throw $e;", R"~(BinaryEx::CommonBinaryEx [6,20) "$a ?? throw $e"
  DirectVarUse::LocalDirectVarUse [6,8) "$a"
  ThrowEx [12,20) "throw $e"
    DirectVarUse::LocalDirectVarUse [18,20) "$e"
)~"},
        {u"isset($a, $b[1]);", R"~(IssetEx [6,22) "isset($a, $b[1])"
  DirectVarUse::LocalDirectVarUse [12,14) "$a"
  ItemUse::SimpleItemUse [16,21) "$b[1]"
    LongIntLiteral [19,20) "1"
    DirectVarUse::LocalDirectVarUse [16,18) "$b"
)~"},
        {u"empty($a);", R"~(EmptyEx [6,15) "empty($a)"
  DirectVarUse::LocalDirectVarUse [12,14) "$a"
)~"},
        {u"eval('1;');", R"~(EvalEx [6,16) "eval('1;')"
  StringLiteral::Utf8SimpleStringLiteral [11,15) "'1;'"
)~"},
        {u"$a++;", R"~(IncDecEx [6,10) "$a++"
  DirectVarUse::LocalDirectVarUse [6,8) "$a"
)~"},
        {u"--$a;", R"~(IncDecEx [6,10) "--$a"
  DirectVarUse::LocalDirectVarUse [8,10) "$a"
)~"},
        {u"(($a));", R"~(ParenthesisExpression [6,12) "(($a))"
  ParenthesisExpression [7,11) "($a)"
    DirectVarUse::LocalDirectVarUse [8,10) "$a"
)~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        // The fatal check keeps a rejected snippet from passing a null node to the dump.
        ASSERT_NE(parsed.Last(), nullptr);
        // The comparison is exact, with two spaces of indentation per level and a line break after
        // the last node. The dump starts at the expression, so the statement's semicolon appears
        // nowhere in it.
        EXPECT_EQ(parsed.Dump(parsed.Last()), c.dump);
        EXPECT_TRUE(parsed.sink.Errors.empty());
    }
}

TEST(ParserExpressionsTest, DestructuringKeepsSkippedPositions) {
    struct Case {
        const char16_t* code;
        const char16_t* listText;
        bool shortSyntax;
        const char* items; // one letter per item: v value, k keyed value, r by reference, - skipped
    };
    // A position is kept as an empty item when a real one is written beside it: "[$a, , &$b]"
    // gives "v-r" and "list(, $b)" gives "-v". A nested list with a key is a keyed value like any
    // other, hence "kk" in the last row.
    const Case cases[] = {
        {u"list(, $b) = $c;", u"list(, $b)", false, "-v"},
        {u"list() = $c;", u"list()", false, ""},
        {u"[] = $c;", u"[]", true, ""},
        {u"[, ,] = $c;", u"[, ,]", true, ""}, // only skipped positions: no items kept
        {u"[$a, , &$b] = $c;", u"[$a, , &$b]", true, "v-r"},
        {u"list('k' => $v, 'l' => [$w]) = $c;", u"list('k' => $v, 'l' => [$w])", false, "kk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        auto* assignment = As<ast::ValueAssignEx>(parsed.Last());
        ASSERT_NE(assignment, nullptr);
        auto* list = As<ast::ArrayEx>(assignment->Target());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Operation(), O::List);
        // Both spellings have the operation List, so this flag is what separates "[...]" from
        // "list(...)".
        EXPECT_EQ(list->IsShortSyntax(), c.shortSyntax);
        std::u16string_view text(c.listText);
        // Span takes a start and a length, not an end: "list(, $b)" has 10 units, so Span(6, 10)
        // is what a dump prints as [6,16).
        EXPECT_EQ(list->Span(), Span(6, static_cast<int32_t>(text.size())));
        std::string items;
        // The order of the tests matters. An empty item is settled before its other properties are
        // asked for, and the reference is tested before the key, so a keyed reference would be
        // shown as "r", not "k".
        for (const ast::ArrayItem& item : list->Items())
            items += item.IsEmpty() ? '-' : item.IsByRef() ? 'r' : item.Index() ? 'k' : 'v';
        EXPECT_EQ(items, c.items);
    }
}

TEST(ParserExpressionsTest, CloneWithoutItsOwnParenthesesIsUnary) {
    struct Case {
        const char16_t* code;
        bool call;
        std::size_t arguments;
        bool callableConvert;
    };
    // One plain argument without a comma stays an operand, so "clone ($x)" is unary. Empty
    // parentheses, a trailing comma, a named argument, a second argument or "..." turn it into a
    // call. "clone($x,)" counts 2 because the marker takes a place in the list, and "clone(...)"
    // counts 1 for the placeholder.
    const Case cases[] = {
        {u"clone $x;", false, 1, false},
        {u"clone ($x);", false, 1, false}, // a parenthesised operand, not an argument list
        {u"clone();", true, 0, false},
        {u"clone($x, foo: 1);", true, 2, false},
        {u"clone($x,);", true, 2, false}, // the argument and the trailing-comma marker
        {u"clone(foo: 1);", true, 1, false},
        {u"clone(...);", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code, LanguageFeatures::PhpLevel85);
        ast::Expression* clone = parsed.Last();
        ASSERT_NE(clone, nullptr);
        // The 7 units taken off are the opening tag with its space (6) and the semicolon (1).
        // "<?php clone $x;" has 15 units, so the node is 8 long.
        EXPECT_EQ(clone->Span(), Span(6, static_cast<int32_t>(parsed.code.size()) - 7));
        if (!c.call) {
            auto* unary = As<ast::UnaryEx>(clone);
            ASSERT_NE(unary, nullptr);
            EXPECT_EQ(unary->Operation(), O::Clone);
            continue;
        }
        auto* call = As<ast::DirectFcnCall::CloneFcnCall>(clone);
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->CallSignature().Parameters().size(), c.arguments);
        EXPECT_EQ(call->CallSignature().IsCallableConvert(), c.callableConvert);
        // The argument list starts right after the keyword, at 6 + 5 = 11, and the semicolon is
        // left out: for "<?php clone();" that is Span(11, 2), the text "()". This holds only while
        // the call rows have no space before the parenthesis.
        EXPECT_EQ(call->CallSignature().Span(), Span(11, static_cast<int32_t>(parsed.code.size()) - 12));
    }
}

TEST(ParserExpressionsTest, IssetKeepsTheTrailingCommaMarker) {
    // Only the first element spells out std::pair. The braced ones can't be deduced by themselves
    // and take their type from it, so a new first row must name the type too.
    for (auto [code, count] : {std::pair{u"isset($a);", 1u}, {u"isset($a, $b);", 2u}, {u"isset($a, $b,);", 3u}}) {
        SCOPED_TRACE(Utf8(code));
        Parsed parsed(std::u16string(u"<?php ") + code);
        auto* isset = As<ast::IssetEx>(parsed.Last());
        ASSERT_NE(isset, nullptr);
        ASSERT_EQ(isset->VarList().size(), count);
        EXPECT_NE(isset->VarList()[0], nullptr);
        // A trailing comma is stored as a null entry at the end, so "isset($a, $b,)" has two
        // variables and a third entry that is null. Code that walks this list must expect it.
        EXPECT_EQ(isset->VarList()[count - 1] == nullptr, count == 3u);
    }
}

// Diagnostics of the actions: the parse goes on and the tree keeps what was written.
TEST(ParserExpressionsTest, WriteContextAndReferenceToNewAreReported) {
    struct Case {
        const char16_t* code;
        int32_t id;         // 0: no diagnostic
        const char16_t* at; // the text the diagnostic spans
        const char* kept;   // the class of the statement's expression
    };
    // The two diagnostics recover differently. For 2015 the increment is dropped and its operand
    // becomes the expression, so "foo()++" leaves only the call. For 181 the reference assignment
    // stays in the tree as written. The "$a++" and "&$y" rows make sure that the legal forms stay
    // silent.
    const Case cases[] = {
        {u"foo()++;", 2015, u"foo()", "DirectFcnCall"},
        {u"++f();", 2015, u"f()", "DirectFcnCall"},
        {u"--$a->b();", 2015, u"$a->b()", "DirectFcnCall"},
        {u"$a++;", 0, nullptr, "IncDecEx"},
        {u"$x = &new Foo;", 181, u"$x = &new Foo", "RefAssignEx"},
        {u"$x = &new Foo();", 181, u"$x = &new Foo()", "RefAssignEx"},
        {u"$x = &$y;", 0, nullptr, "RefAssignEx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        ASSERT_NE(parsed.Last(), nullptr);
        // The search for a part also accepts classes nested in the named one, such as the special
        // forms of DirectFcnCall, and copes with mangled names.
        EXPECT_NE(NameOf(parsed.Last()).find(c.kept), std::string::npos) << NameOf(parsed.Last());
        // Rows without a diagnostic have a null text in at, so they must leave the loop before a
        // string view is built from it.
        if (c.id == 0) {
            EXPECT_TRUE(parsed.sink.Errors.empty());
            continue;
        }
        ASSERT_EQ(parsed.sink.Errors.size(), 1u);
        const testing::ErrorRecord& error = parsed.sink.Errors[0];
        EXPECT_EQ(error.Id, c.id);
        EXPECT_TRUE(error.Args.empty());
        std::u16string_view at(c.at);
        // The expected place is the first occurrence of the text in the whole source, opening tag
        // included. In "<?php ++f();" the call is found at 8, so the diagnostic must cover Span(8,
        // 3) and not the operator.
        EXPECT_EQ(error.Position, Span(static_cast<int32_t>(parsed.code.find(at)), static_cast<int32_t>(at.size())));
    }
}

TEST(ParserExpressionsTest, InclusionsInsideScopesAreConditional) {
    using K = ast::IncludingEx::InclusionTypes;
    struct Case {
        const char16_t* code;
        K kind;
        bool conditional;
    };
    // Being conditional depends on the enclosing construct, not on braces: a bare block stays
    // unconditional, while a branch or loop body without braces is conditional. The row "if ($a) {
    // } include" checks that the state is restored after the branch. Bodies of functions, methods
    // and closures count as conditional.
    const Case cases[] = {
        {u"include 'a.php';", K::Include, false},
        {u"include_once 'a.php';", K::IncludeOnce, false},
        {u"require 'a.php';", K::Require, false},
        {u"require_once 'a.php';", K::RequireOnce, false},
        {u"{ require 'a.php'; }", K::Require, false},
        {u"if ($a) include 'a.php';", K::Include, true},
        {u"if ($a) { } else { require_once 'a.php'; }", K::RequireOnce, true},
        {u"while ($a) { include 'a.php'; }", K::Include, true},
        {u"foreach ($a as $b) include 'a.php';", K::Include, true},
        {u"if ($a) { } include 'a.php';", K::Include, false},
        {u"function f() { include 'a.php'; }", K::Include, true},
        {u"$f = fn() => require 'a.php';", K::Require, false}, // an arrow function opens no scope
        {u"$f = function() { require 'a.php'; };", K::Require, true},
        {u"class C { function m() { include_once 'a.php'; } }", K::IncludeOnce, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        ASSERT_NE(parsed.Root(), nullptr);
        std::vector<ast::IncludingEx*> found;
        std::vector<ast::LangElement*> stack{parsed.Root()};
        helpers::TraverseChildrenVisitor children;
        // Inclusions sit at different depths, so the whole tree is walked with an explicit stack:
        // each node taken off puts its children on the same stack. The visiting order doesn't
        // matter, as one match is expected.
        while (!stack.empty()) {
            ast::LangElement* node = stack.back();
            stack.pop_back();
            if (auto* inclusion = dynamic_cast<ast::IncludingEx*>(node))
                found.push_back(inclusion);
            children.CollectChildren(node, &stack);
        }
        // The exact count fails both when the walk misses the inclusion and when it reaches the
        // node twice. It must be fatal, because found[0] is read next.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->InclusionKind(), c.kind);
        EXPECT_EQ(found[0]->IsConditional(), c.conditional);
    }
}

TEST(ParserExpressionsTest, ClosureUseListKeepsModesAndTrailingComma) {
    // One closure combines a by-reference return, a parameter, a use variable of each mode and a
    // trailing comma, so a mix-up between the parameter list and the use list shows up in the
    // checks below.
    Parsed parsed(u"<?php function &($x) use ($a, &$b,) { return $x; };");
    auto* closure = As<ast::LambdaFunctionExpr>(parsed.Last());
    ASSERT_NE(closure, nullptr);
    EXPECT_EQ(closure->Operation(), O::Closure);
    EXPECT_FALSE(closure->IsStatic());
    EXPECT_TRUE(closure->Signature().ReturnsByReference);
    ast::NodeArray<ast::FormalParam> uses = closure->UseVariables();
    // Two variables and the trailing comma make three entries. The size is checked fatally before
    // any of them is indexed.
    ASSERT_EQ(uses.size(), 3u);
    ASSERT_NE(uses[0], nullptr);
    EXPECT_EQ(uses[0]->Name().View(), u"a");
    EXPECT_FALSE(uses[0]->PassedByRef());
    ASSERT_NE(uses[1], nullptr);
    EXPECT_EQ(uses[1]->Name().View(), u"b");
    EXPECT_TRUE(uses[1]->PassedByRef());
    EXPECT_EQ(uses[2], nullptr); // the trailing comma
    // The heading runs from the keyword to the end of the use list.
    EXPECT_EQ(closure->HeadingSpan(), Span(6, static_cast<int32_t>(parsed.code.find(u" {")) - 6));
    // Unlike the heading, the full span goes on to the closing brace. Taking off 7 removes the
    // opening tag with its space and the semicolon.
    EXPECT_EQ(closure->Span(), Span(6, static_cast<int32_t>(parsed.code.size()) - 7));
}

TEST(ParserExpressionsTest, StaticAndAttributedClosuresGetTheirSpans) {
    struct Case {
        const char16_t* code;
        bool arrow;
        bool isStatic;
        const char16_t* spanText;    // what the closure's span covers
        const char16_t* headingText; // the heading, up to the return type or the use list
        std::size_t attributeGroups;
    };
    // Where a span starts depends on "static". Without it, attributes stay outside: "#[A]
    // function() {}" starts at "function". With it, the span of "#[A] static function() {}" starts
    // at the attribute. "static" itself belongs to the span and to the heading in the rows that
    // give one.
    const Case cases[] = {
        {u"fn() => 1;", true, false, u"fn() => 1", u"fn()", 0},
        {u"fn&(array $x): ?int => $x;", true, false, u"fn&(array $x): ?int => $x", u"fn&(array $x): ?int", 0},
        {u"function() use ($a): int {};", false, false, u"function() use ($a): int {}", u"function() use ($a): int", 0},
        {u"static fn() => 1;", true, true, u"static fn() => 1", u"static fn()", 0},
        {u"static function() {};", false, true, u"static function() {}", u"static function()", 0},
        {u"#[A] function() {};", false, false, u"function() {}", u"function()", 1},
        {u"#[A] #[B] fn($x): int => $x;", true, false, u"fn($x): int => $x", u"fn($x): int", 2},
        {u"#[A] static function() {};", false, true, u"#[A] static function() {}", nullptr, 1},
        {u"#[A] static fn() => 1;", true, true, u"#[A] static fn() => 1", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        auto* closure = As<ast::LambdaFunctionExpr>(parsed.Last());
        ASSERT_NE(closure, nullptr);
        // Arrow functions pass the cast to LambdaFunctionExpr above as well, so only this second
        // cast tells the two forms apart.
        EXPECT_EQ(dynamic_cast<ast::ArrowFunctionExpr*>(closure) != nullptr, c.arrow);
        EXPECT_EQ(closure->IsStatic(), c.isStatic);
        std::u16string_view text(c.spanText);
        // The place is worked out from the text: in "<?php #[A] function() {};" the closure is
        // found at 11 and has 13 units, so Span(11, 13) is expected.
        EXPECT_EQ(closure->Span(),
                  Span(static_cast<int32_t>(parsed.code.find(text)), static_cast<int32_t>(text.size())));
        // A null heading text means that the row makes no claim about the heading.
        if (c.headingText) {
            std::u16string_view heading(c.headingText);
            EXPECT_EQ(closure->HeadingSpan(),
                      Span(static_cast<int32_t>(parsed.code.find(heading)), static_cast<int32_t>(heading.size())));
        }
        // Bracket groups are counted, so "#[A] #[B]" gives 2.
        EXPECT_EQ(ast::AstExtensions::GetAttributes(*closure).size(), c.attributeGroups);
    }
}

TEST(ParserExpressionsTest, ClosuresTakeTheDocCommentBeforeThem) {
    struct Case {
        const char16_t* code;
        bool documented;
    };
    // The comment may stand before "static", between "static" and the keyword, or after an
    // attribute. The rows with "$g" put it before an earlier statement instead: it must not be
    // carried over to a closure that comes later.
    const Case cases[] = {
        {u"$f = /** A */ function() {};", true},
        {u"$f = /** A */ fn() => 1;", true},
        {u"$f = /** A */ static function() {};", true},
        {u"$f = /** A */ static fn() => 1;", true},
        {u"$f = static /** A */ function() {};", true},
        {u"$f = #[X] /** A */ static function() {};", true},
        {u"$f = #[X] /** A */ function() {};", true},
        {u"/** A */ $g = 1; $f = static fn() => 1;", false},
        {u"$f = function() {};", false},
        {u"/** A */ $g = 1; $f = fn() => 1;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        Parsed parsed(std::u16string(u"<?php ") + c.code);
        // Last() picks the final statement, so in the rows with "$g = 1" it is still the
        // assignment to $f that is examined.
        auto* assignment = As<ast::ValueAssignEx>(parsed.Last());
        ASSERT_NE(assignment, nullptr);
        auto* closure = As<ast::LambdaFunctionExpr>(assignment->RValue());
        ASSERT_NE(closure, nullptr);
        // Only the presence of a doc comment is compared, not its text.
        EXPECT_EQ(PHPDocBlockHelper::GetPHPDoc(closure) != nullptr, c.documented);
    }
}

} // namespace
} // namespace quorvale::php::syntax
