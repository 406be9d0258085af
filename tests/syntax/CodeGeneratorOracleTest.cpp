// Printed code checked against PHP 8.2: every printed text passes the parser
// (token_get_all with TOKEN_PARSE), re-lexes to the tokens of the source it
// stands for (our lexer and PHP's), and printed constant expressions evaluate
// to the values of the sources (var_export).
#include "LexerTestSupport.h"
#include "OracleAvailability.h"
#include "ServicesFixture.h"

#include "syntax/printer/CodeGeneratorExtensions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <unistd.h>

using namespace quorvale;
using namespace quorvale::php::syntax;
using namespace quorvale::php::syntax::ast;
using namespace quorvale::php::syntax::printer;
using namespace quorvale::php::syntax::testing;

namespace {

// Each case is handled within its own try, so a parse error costs one FAIL line and the answers
// stay in step with the input. Details go out as hex because they may contain line breaks.
// Whitespace tokens are dropped, which leaves the printer free in its spacing. Values are compared
// as var_export text and not directly: NAN is not equal to itself, and -0.0 equals 0.0, but their
// texts compare correctly. A printed value must parse before it is evaluated.
constexpr const char* CheckScript = R"PHP(<?php
// One case per line: KIND TAB hex(source) TAB hex(printed). Answers one line each.
function toks($code) {
    $out = [];
    foreach (token_get_all($code, TOKEN_PARSE) as $t) {
        if (is_array($t)) {
            if ($t[0] === T_WHITESPACE) continue;
            $out[] = token_name($t[0]) . ' ' . $t[1];
        } else {
            $out[] = $t;
        }
    }
    return implode("\n", $out);
}
foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $line) {
    [$kind, $source, $printed] = explode("\t", $line);
    $source = hex2bin($source);
    $printed = hex2bin($printed);
    try {
        if ($kind === 'value') {
            toks("<?php return $printed;");
            $a = var_export(eval("return $source;"), true);
            $b = var_export(eval("return $printed;"), true);
            echo $a === $b ? "OK\n" : "FAIL value " . bin2hex("$a <> $b") . "\n";
        } else {
            $b = toks("<?php $printed");
            $a = toks("<?php $source");
            echo $a === $b ? "OK\n" : "FAIL tokens " . bin2hex("$a\n<>\n$b") . "\n";
        }
    } catch (Throwable $e) {
        echo "FAIL error " . bin2hex(get_class($e) . ': ' . $e->getMessage()) . "\n";
    }
}
)PHP";

// Makes any bytes fit for the tab-separated case file, where a tab or line break in the code would
// split a record. The loop variable is unsigned so that bytes from 0x80 up give a valid index:
// 0xC3 becomes c3.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverses Hex for the details the script sends back. A single digit left at the end is ignored,
// and an empty string gives an empty result; stoi throws on text that is not hex.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// One expected text and the way to build the tree for it. The tree is made by a function and not
// stored, because its nodes live in the arena of a fixture that exists only while the case is
// printed. The script treats the kind value specially and any other kind as tokens. The source has
// no opening tag, and for a value also no return or semicolon.
struct OracleCase {
    const char* kind;
    std::string source;
    std::function<LangElement*(ServicesFixture&)> make;
};

using F = ServicesFixture;
using T = Tokens;

// Builds a static closure with an empty parameter list. The captured $x is passed as a FormalParam
// as well, in the separate list for the use clause.
LambdaFunctionExpr* Closure(F& f) {
    return f.arena.New<LambdaFunctionExpr>(f.At(0), f.At(0), PhpMemberAttributes::Static, false,
                                           NodeArray<FormalParam>(), f.At(0, 2), f.Nodes<FormalParam>({f.Param("x")}),
                                           nullptr, f.Block({}));
}

// Builds an if statement in colon form. Each block stores the keyword that ends it, which belongs
// to the following branch: the block of $b ends with elseif, that of $d with else, and the last
// one with endif.
IfStmt* AlternativeIf(F& f) {
    auto block = [&](const char* var, T closing) {
        return f.arena.New<ColonBlockStmt>(f.At(0), f.Nodes<Statement>({f.Stmt(f.Var(var))}), closing);
    };
    // A null condition marks the else branch.
    auto* b3 = f.arena.New<ConditionalStmt>(f.At(0), nullptr, f.At(0), block("e", T::T_ENDIF));
    auto* b2 = f.arena.New<ConditionalStmt>(f.At(0), f.Var("c"), f.At(0), block("d", T::T_ELSE));
    auto* b1 = f.arena.New<ConditionalStmt>(f.At(0), f.Var("a"), f.At(0), block("b", T::T_ELSEIF));
    // The branches form a linked list. The IfStmt receives just the first, so a branch that is not
    // linked here would be missing from the output.
    b1->SetNext(b2);
    b2->SetNext(b3);
    return f.arena.New<IfStmt>(f.At(0), b1);
}

// Returns the fixed cases followed by the random floats. No node is created yet; that happens when
// make is called.
std::vector<OracleCase> Cases() {
    std::vector<OracleCase> cases = {
        {"tokens", "$a - -1;", [](F& f) { return f.Stmt(f.Bin(T::T_MINUS, f.Var("a"), f.Int(-1))); }},
        {"tokens", "$a + +$b;",
         [](F& f) { return f.Stmt(f.Bin(T::T_PLUS, f.Var("a"), f.Unary(Operations::Plus, f.Var("b")))); }},
        {"tokens", "- -$b;",
         [](F& f) { return f.Stmt(f.Unary(Operations::Minus, f.Unary(Operations::Minus, f.Var("b")))); }},
        {"tokens", "$a . 5;", [](F& f) { return f.Stmt(f.Bin(T::T_DOT, f.Var("a"), f.Int(5))); }},
        {"tokens", "1 . $x;", [](F& f) { return f.Stmt(f.Bin(T::T_DOT, f.Int(1), f.Var("x"))); }},
        {"tokens", "$x = -1;", [](F& f) { return f.Stmt(f.Assign(f.Var("x"), f.Int(-1))); }},
        {"tokens",
         "echo \xC3\x84"
         "BC;",
         [](F& f) {
             // The name is UTF-16 here, while the expected source holds the UTF-8 bytes C3 84.
             // That literal is split before BC because B and C are hex digits and would be read as
             // part of the escape.
             auto* c = f.arena.New<GlobalConstUse>(f.At(0),
                                                   TranslatedQualifiedName(QualifiedName(Name(u"\u00C4BC")), f.At(0)));
             return f.arena.New<EchoStmt::SimpleEcho>(f.At(0), c);
         }},
        {"tokens", "$c ? 1 : 2;", [](F& f) { return f.Stmt(f.Cond(f.Var("c"), f.Int(1), f.Int(2))); }},
        {"tokens", "$c ?: 2;", [](F& f) { return f.Stmt(f.Cond(f.Var("c"), nullptr, f.Int(2))); }},
        {"tokens", "new \\Foo(1);", [](F& f) { return f.Stmt(f.New(f.Type("\\Foo"), f.Args({f.Int(1)}))); }},
        {"tokens", "$a = \\Foo;", [](F& f) { return f.Stmt(f.Assign(f.Var("a"), f.Const("\\Foo"))); }},
        {"tokens", "foo(...$args);",
         [](F& f) { return f.Stmt(f.Call("foo", f.Args({f.Var("args")}, {ActualParam::IsUnpack}))); }},
        {"tokens", "static function() use ($x) {};", [](F& f) { return f.Stmt(Closure(f)); }},
        {"tokens", "fn($x) => $x * 2;",
         [](F& f) {
             return f.Stmt(f.arena.New<ArrowFunctionExpr>(f.At(0), f.At(0), PhpMemberAttributes{}, false,
                                                          f.Nodes<FormalParam>({f.Param("x")}), f.At(0, 2), nullptr,
                                                          f.Bin(T::T_MUL, f.Var("x"), f.Int(2))));
         }},
        {"tokens", "$$name;",
         [](F& f) { return f.Stmt(f.arena.New<IndirectVarUse>(f.At(0), f.Var("name"), nullptr)); }},
        {"tokens", "A::$$name;",
         [](F& f) { return f.Stmt(f.arena.New<IndirectStFldUse>(f.At(0), f.Type("A"), f.Var("name"))); }},
        {"tokens", "\"a\\$b{$c}\\n\";",
         [](F& f) {
             // The first part contains a real dollar sign, which has to be printed as \$ or PHP
             // would read a variable there. The quotes are not among the parts; they come from the
             // delimiter token.
             auto* parts =
                 f.arena.New<ConcatEx>(f.At(0), f.Nodes<Expression>({f.Str(u"a$b"), f.Var("c"), f.Str(u"\n")}));
             return f.Stmt(EncapsedExpression::Create(f.arena, f.At(0), parts, T::T_DOUBLE_QUOTES));
         }},
        {"tokens", "if ($a): $b; elseif ($c): $d; else: $e; endif;", [](F& f) { return AlternativeIf(f); }},
        {"tokens", "while ($x): $y; endwhile;",
         [](F& f) {
             // The colon form comes from the body, which brings its own closing keyword.
             auto* body = f.arena.New<ColonBlockStmt>(f.At(0), f.Nodes<Statement>({f.Stmt(f.Var("y"))}), T::T_ENDWHILE);
             return f.arena.New<WhileStmt>(f.At(0), f.Var("x"), f.At(0), body);
         }},
        {"tokens", "do {} while ($x);",
         [](F& f) { return f.arena.New<WhileStmt>(f.At(0), f.Block({}), f.Var("x"), f.At(0), f.At(0)); }},
        {"tokens", "switch ($x): case 1: break; endswitch;",
         [](F& f) {
             // For a switch the closing token on the statement itself selects the colon form. The
             // null operand of break means that no level is written.
             auto* item = f.arena.New<CaseItem>(
                 f.At(0), f.Int(1),
                 f.Nodes<Statement>({f.arena.New<JumpStmt>(f.At(0), JumpStmt::Types::Break, nullptr)}));
             return f.arena.New<SwitchStmt>(f.At(0), f.Var("x"), f.At(0), f.Nodes<SwitchItem>({item}), T::T_ENDSWITCH,
                                            f.At(0));
         }},
        {"tokens", "abstract class A extends \\B implements I, J { const X = 1; }",
         [](F& f) {
             auto* c = f.arena.New<ConstDeclList>(f.At(0), PhpMemberAttributes{},
                                                  f.Nodes<ClassConstantDecl>({f.arena.New<ClassConstantDecl>(
                                                      f.At(0), VariableName(u"X"), f.At(0), f.Int(1))}),
                                                  nullptr);
             // The word abstract comes from the attribute flags. The constant has none, so no
             // visibility is expected in front of it.
             return f.arena.New<NamedTypeDecl>(
                 f.At(0, 9), f.At(0), false, PhpMemberAttributes::Abstract, false, NameRef(f.At(0), Name(u"A")),
                 f.Type("\\B"), f.Nodes<TypeRef>({f.Type("I"), f.Type("J")}), f.Nodes<TypeMemberDecl>({c}), f.At(0));
         }},
        {"tokens", "use A\\{B, C as D};",
         [](F& f) {
             // Each clause holds the full name, such as A\B, and the group has to print it without
             // the prefix A. The alias B equals the last part of the name and is left out; D
             // differs from C and appears as C as D.
             auto clause = [&](const char* name, const char16_t* alias) {
                 return f.arena.New<SimpleUse>(f.At(0), QualifiedNameRef(f.At(0), F::QN(name)),
                                               NameRef(f.At(0), Name(alias)));
             };
             auto* group = f.arena.New<GroupUse>(f.At(0), QualifiedNameRef(f.At(0), F::QN("A")),
                                                 f.Nodes<SimpleUse>({clause("A\\B", u"B"), clause("A\\C", u"D")}));
             return f.arena.New<UseStatement>(f.At(0), f.Nodes<UseBase>({group}), AliasKind::Type);
         }},
        {"tokens", "namespace A\\B; $x;",
         [](F& f) {
             auto* ns =
                 f.arena.New<NamespaceDecl>(f.At(0), QualifiedNameRef(f.At(0), F::Namespace({"A", "B"})), nullptr);
             // The body is attached after construction. It is a block, yet the expected text has
             // the semicolon form without braces.
             ns->SetBody(f.Block({f.Stmt(f.Var("x"))}));
             return ns;
         }},
        {"tokens", "try {} catch (E $e) {} finally {}",
         [](F& f) {
             auto* c = f.arena.New<CatchItem>(f.At(0), f.Type("E"), f.Var("e"), f.Block({}));
             return f.arena.New<TryStmt>(f.At(0), f.Block({}), f.Nodes<CatchItem>({c}),
                                         f.arena.New<FinallyItem>(f.At(0), f.Block({})));
         }},
        {"tokens", "for ($i = 0; $i < 10; $i++) {}",
         [](F& f) {
             // The two true values give the postfix increment $i++.
             return f.arena.New<ForStmt>(f.At(0), f.Nodes<Expression>({f.Assign(f.Var("i"), f.Int(0))}),
                                         f.Nodes<Expression>({f.Bin(T::T_LT, f.Var("i"), f.Int(10))}),
                                         f.Nodes<Expression>({f.arena.New<IncDecEx>(f.At(0), true, true, f.Var("i"))}),
                                         f.At(0), f.Block({}));
         }},
        // Values of constant expressions.
        {"value", "2.0", [](F& f) { return f.Dbl(2.0); }},
        {"value", "1e100", [](F& f) { return f.Dbl(1e100); }},
        {"value", "0.00001", [](F& f) { return f.Dbl(0.00001); }},
        {"value", "1e15", [](F& f) { return f.Dbl(1e15); }},
        {"value", "1e14", [](F& f) { return f.Dbl(1e14); }},
        {"value", "INF", [](F& f) { return f.Dbl(std::numeric_limits<double>::infinity()); }},
        {"value", "-INF", [](F& f) { return f.Dbl(-std::numeric_limits<double>::infinity()); }},
        {"value", "NAN", [](F& f) { return f.Dbl(std::numeric_limits<double>::quiet_NaN()); }},
        {"value", "-0.0", [](F& f) { return f.Dbl(-0.0); }},
        {"value", "0x1F", [](F& f) { return f.Int(0x1F); }},
        {"value", "PHP_INT_MAX", [](F& f) { return f.Int(std::numeric_limits<int64_t>::max()); }},
        {"value", "- -1", [](F& f) { return f.Unary(Operations::Minus, f.Int(-1)); }},
        {"value", "'it\\'s'", [](F& f) { return f.Str(u"it's"); }},
        {"value", "'a\\\\'", [](F& f) { return f.Str(u"a\\"); }},
        {"value", "'\\\\\\\\n'", [](F& f) { return f.Str(u"\\\\n"); }},
        {"value", "\"\\x00\\x01\\t\\u{e9}'\\\\\"", [](F& f) { return f.Str(std::u16string(u"\0\x01\t\u00E9'\\", 6)); }},
        {"value", "\"a\\x80b\"",
         [](F& f) {
             // Static, because a span does not own its bytes and the node is printed after this
             // function has returned.
             static const uint8_t bytes[] = {'a', 0x80, 'b'};
             return f.arena.New<BinaryStringLiteral>(f.At(0), std::span<const uint8_t>(bytes));
         }},
        {"value", "[1, 'k' => 2.5, true, null]",
         [](F& f) {
             std::vector<ArrayItem> items{
                 ArrayItem::CreateValue(nullptr, f.Int(1)), ArrayItem::CreateValue(f.Str(u"k"), f.Dbl(2.5)),
                 ArrayItem::CreateValue(nullptr, f.Bool(true)), ArrayItem::CreateValue(nullptr, f.Null())};
             // The items are copied into the arena, since the vector is gone by the time the node
             // is printed.
             return ArrayEx::CreateArray(f.arena, f.At(0), f.arena.NewArray(items), true);
         }},
        {"value", "1 . 5", [](F& f) { return f.Bin(T::T_DOT, f.Int(1), f.Int(5)); }},
        {"value", "\"x\" . \"y\"", [](F& f) { return f.Bin(T::T_DOT, f.Str(u"x"), f.Str(u"y")); }},
    };
    // Floats over the whole range: the printed text reads back as the same value.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 300; ++i) {
        uint64_t bits = random();
        // Every third value loses bits 56 to 61. If bit 62 is set, the biased exponent is then
        // between 1024 and 1039, which means magnitudes from 2 to just under 131072.
        if (i % 3 == 1)
            bits &= 0xC0FFFFFFFFFFFFFFull; // moderate exponents, where the plain form is used
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Random bits can also form an infinity or NaN. Those have fixed cases above, so up to 300
        // floats are added, not exactly 300.
        if (!std::isfinite(value))
            continue;
        // Writes the bits as 16 hex digits, highest byte first, as unpack with E expects. Bytes
        // below 16 need the extra zero: 1.0 is 3ff0000000000000. Taking the bits keeps the
        // expected value free of decimal rounding.
        std::ostringstream big;
        for (int b = 7; b >= 0; --b)
            big << std::hex << ((bits >> (b * 8) & 0xFF) < 16 ? "0" : "") << ((bits >> (b * 8)) & 0xFF);
        // The value is captured by copy, because the function runs long after this loop.
        cases.push_back(
            {"value", "unpack('E', hex2bin('" + big.str() + "'))[1]", [value](F& f) { return f.Dbl(value); }});
    }
    return cases;
}

// Lexes with the opening tag in front, as plain text would otherwise count as inline HTML.
// Dropping whitespace lets the printed code differ from the source in spacing only.
std::vector<std::string> NonBlankTokens(const std::string& php) {
    std::u16string text = text::Utf8ToUtf16("<?php " + php);
    std::vector<std::string> tokens;
    for (const std::string& line : SplitLines(TokenLines(text, LanguageFeatures::PhpLevel82, nullptr)))
        if (!line.starts_with("T_WHITESPACE"))
            tokens.push_back(line);
    return tokens;
}

// Prints all cases first, checking the token cases with our own lexer on the way, and then starts
// PHP once for the whole list. The cases, the printed texts and the answer lines share one index,
// so none may be skipped or reordered.
TEST(CodeGeneratorOracleTest, PrintedCodeParsesRelexesAndEvaluatesLikeTheSource) {
    if (std::system("php -v > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    // The process id keeps test processes that run at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("qv-printer-oracle-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto cases = Cases();
    std::vector<std::string> printed;
    {
        // The enclosing block closes the stream, so the list is fully written before PHP reads it.
        std::ofstream list(dir / "cases.txt");
        for (const auto& c : cases) {
            // A fresh fixture for each case. Only the printed text outlives it.
            F f;
            printed.push_back(text::Utf16ToUtf8(CodeGeneratorExtensions::GenerateCode(c.make(f))));
            list << c.kind << '\t' << Hex(c.source) << '\t' << Hex(printed.back()) << '\n';
            if (std::string(c.kind) == "tokens") {
                EXPECT_EQ(NonBlankTokens(printed.back()), NonBlankTokens(c.source))
                    << c.source << " printed as " << printed.back();
            }
        }
        std::ofstream(dir / "check.php") << CheckScript;
    }
    // Error reporting is off because a warning in the output would add lines and shift the
    // answers.
    auto lines = SplitLines(
        RunCommand("php -d error_reporting=0 " + (dir / "check.php").string() + " " + (dir / "cases.txt").string()));
    // Must hold before the loop, which reads both lists by the same index.
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (lines[i] == "OK")
            continue;
        // A failure reads FAIL, kind, hex. The search starts at 5, behind "FAIL ", and so finds
        // the space before the hex part, which is decoded for the message. A line without that
        // space is shown as it is.
        auto space = lines[i].find(' ', 5);
        std::string detail =
            space == std::string::npos ? lines[i] : lines[i].substr(0, space) + " " + Unhex(lines[i].substr(space + 1));
        ADD_FAILURE() << cases[i].source << " printed as " << printed[i] << ": " << detail;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
