// What the caret recognition answers for the situations an editor meets
// while a line is typed: one row per situation, every field of the record.
#include "CaretFixture.h"
#include "FoundNode.h"
#include "codesense/parser/AstNodeText.h"
#include "codesense/parser/CodeSenseExtensions.h"
#include "codesense/parser/NodeInfo.h"
#include "library/nodes/ManualNodes.h"
#include "phpdoc/DocBlock.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::codesense::parser {
namespace {

// These are the values of the last required argument of FindNodeAt. Some rows pass 4 or 6
// directly, so the flags of a row need not be one of these three.
constexpr int32_t Completion = 10;
constexpr int32_t Signature = 2;
constexpr int32_t Hover = 1;

/// One situation. Spans are written "start:text" of the typed text (the
/// text starts with "<?php ", 6 characters); "*" leaves a field unchecked.
struct Row {
    // The marker $0 stands for the caret and is not part of the text, so "$$0" is a typed dollar
    // sign with the caret behind it. Where letters follow the caret, the flags decide how much
    // counts: for "$counte$0r" a completion sees the name counte, while a hover sees counter.
    const char16_t* Typed;
    int32_t Flags;
    // The values combine as bits. After "$user->" a hover gives 514 and a signature request on a
    // call gives 520; a completion cannot tell yet which of the two is being typed and gives 522,
    // which is 514 | 520.
    int32_t Kind; // -1: no record
    // This is a bit mask, which is why Describe prints it in hexadecimal. For a row with kind -1
    // it is never compared, because Check returns before it gets there.
    int32_t Usage;
    // An empty text and "<null>" are different answers. After "$user->" the name is present but
    // empty, while after "goto " or "function " there is no name at all.
    const char16_t* Name = u"*"; // u"<null>" for none
    // Starts count from the beginning of the whole text with its opening tag. In "$user->na" the
    // member begins after 6 + 7 characters, hence "13:na". A span of no length keeps its start and
    // has nothing after the colon, as in "13:".
    const char16_t* Span = u"*";
    // This covers the last part of a qualified name where Span covers all of it. For "use App\Fo"
    // the span is "10:App\Fo" and the name span is "14:Fo", because App and the backslash take
    // four characters.
    const char16_t* NameSpan = u"*";
    const char16_t* TypeName = u"*";
    // A record without a receiver and a receiver that yields no text both compare equal to the
    // empty text, so the field cannot tell these two apart.
    const char16_t* MemberOf = u"*"; // the receiver's text, u"" for none
    // The single "*" means unchecked, but an explicit {} replaces it with an empty list and so
    // demands that the record has no words. Rows that go on to give Tree must fill this field and
    // the next by position, and most of them thereby also check that both lists are empty; a row
    // that wants neither checked has to repeat {u"*"}.
    std::vector<std::u16string> Expected = {u"*"};
    std::vector<std::u16string> Except = {u"*"};
    /// The text the tree is parsed from, when the typed text does not parse.
    const char16_t* Tree = nullptr;
};

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// The brackets make an empty list visible as "[]". The words keep their order, so comparing two
// joined texts also compares the order in which the recognition lists its keywords.
std::string Join(const std::vector<std::u16string>& words) {
    std::string out;
    for (const auto& word : words)
        out += (out.empty() ? "" : ",") + Utf8(word);
    return "[" + out + "]";
}

// Puts the whole record on one line for the failure trace. It has to cope with everything Check
// may meet later, above all a null record, since it runs before the first expectation on the
// result.
std::string Describe(testing::FoundNode& found, const ICodeSenseNodeInfo* info) {
    if (!info)
        return "null";
    // The type name is read from the implementation class, not through the interface. If the cast
    // fails, the type is printed as empty here, and Check reports the failure with its own
    // assertion when the row asks for that field.
    auto* node = dynamic_cast<const implementation::NodeInfo*>(info);
    const auto& name = info->ElementName();
    std::string out = "kind=" + std::to_string(static_cast<int32_t>(info->NodeKind()));
    char usage[32];
    // A 32-bit value takes at most eight hexadecimal digits, so with the prefix and the closing
    // zero it needs 11 of the 32 characters.
    std::snprintf(usage, sizeof usage, "0x%X", static_cast<unsigned>(info->Usage()));
    out += " usage=" + std::string(usage);
    out += " name=" + (name ? "'" + Utf8(*name) + "'" : std::string("<null>"));
    out += " span=" + Utf8(found.Describe(info->ElementSpan()));
    out += " nameSpan=" + Utf8(found.Describe(info->NameSpan()));
    out += " type='" + (node ? Utf8(node->TypeName().ToString()) : std::string()) + "'";
    // There are two ways to have no text: no receiver at all, or a receiver for which GetText
    // gives nothing. Both end as an empty text in the trace.
    auto owner = info->IsMemberOf() ? AstNodeText::GetText(info->IsMemberOf()) : std::nullopt;
    out += " memberOf='" + Utf8(owner.value_or(u"")) + "'";
    out += " expected=" + Join(info->Expected()) + " except=" + Join(info->Except());
    return out;
}

// Runs the recognition for one row and compares the fields that the row asks for. The typed text
// supplies the tokens, and a second text, which must parse, supplies the tree; each carries its
// own caret marker, so the two may differ in length. A failed ASSERT leaves only this function, so
// a caller that did more work after it would carry on.
void Check(const Row& row) {
    std::u16string typed = u"<?php " + std::u16string(row.Typed);
    std::optional<std::u16string> tree;
    // A statement typed to its end parses once it is closed.
    tree = u"<?php " + (row.Tree ? std::u16string(row.Tree) : std::u16string(row.Typed) + u";");
    // Where a row gives no tree, the closing semicolon was added to the typed text. A row that
    // already ends in one, such as "$user->save$0();", then has two, and PHP reads the second as
    // an empty statement.
    testing::FoundNode found(typed, tree);
    ASSERT_TRUE(found.File()) << "the tree text does not parse: " << Utf8(tree.value_or(typed));
    auto info = found.Find(row.Flags);
    // The description is built before the first check on the result, so that each later failure
    // shows the full record next to the one field that differs.
    const std::string seen = Describe(found, info.get());
    SCOPED_TRACE(Utf8(typed) + " flags " + std::to_string(row.Flags) + " -> " + seen);
    // Only the absence of a record is checked for such a row. The return is needed because all the
    // code below dereferences info.
    if (row.Kind < 0) {
        EXPECT_EQ(info, nullptr);
        return;
    }
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<int32_t>(info->NodeKind()), row.Kind);
    EXPECT_EQ(static_cast<int32_t>(info->Usage()), row.Usage);
    // Compares the characters and not the pointers, since two equal literals need not share an
    // address.
    auto checks = [](const char16_t* want) { return std::u16string_view(want) != u"*"; };
    if (checks(row.Name)) {
        const auto& name = info->ElementName();
        // A missing name is replaced by the same word that the rows use for it, so one comparison
        // covers both cases.
        EXPECT_EQ(name ? *name : u"<null>", std::u16string(row.Name));
    }
    if (checks(row.Span)) {
        EXPECT_EQ(Utf8(found.Describe(info->ElementSpan())), Utf8(row.Span));
    }
    if (checks(row.NameSpan)) {
        EXPECT_EQ(Utf8(found.Describe(info->NameSpan())), Utf8(row.NameSpan));
    }
    if (checks(row.TypeName)) {
        auto* node = dynamic_cast<const implementation::NodeInfo*>(info.get());
        // Without this assertion a record of another class would crash the test on the next line
        // instead of failing it.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Utf8(node->TypeName().ToString()), Utf8(row.TypeName));
    }
    if (checks(row.MemberOf)) {
        auto owner = info->IsMemberOf() ? AstNodeText::GetText(info->IsMemberOf()) : std::nullopt;
        EXPECT_EQ(Utf8(owner.value_or(u"")), Utf8(row.MemberOf));
    }
    // Comparing with the one-element default is how a row that left the field out is recognised.
    // An empty list differs from that default and is therefore checked.
    if (row.Expected != std::vector<std::u16string>{u"*"}) {
        EXPECT_EQ(Join(info->Expected()), Join(row.Expected));
    }
    if (row.Except != std::vector<std::u16string>{u"*"}) {
        EXPECT_EQ(Join(info->Except()), Join(row.Except));
    }
}

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Row. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << Utf8(row.Typed) << " flags " << row.Flags;
}

// The fixture has no state of its own. Both tables run through it under different prefixes,
// Elements and Places, so a failing row can be found by its prefix and its index.
class FindNodeAtRows : public ::testing::TestWithParam<Row> {};

// The check is the last statement, so an assertion that ends it early leaves nothing here to run
// on with a missing record.
TEST_P(FindNodeAtRows, Recognises) {
    Check(GetParam());
}

// clang-format off
const Row ElementRows[] = {
    // 59: a member after "->".
    {u"$user->na$0", Completion, 522, 0x1000080, u"na", u"13:na", u"13:na", u"", u"$user"},
    {u"$user->na$0", Hover, 514, 0x1000080, u"na", u"13:na", u"*", u"*", u"$user"},
    {u"$user->save$0();", Signature, 520, 0x1000080, u"save", u"*", u"*", u"*", u"$user"},
    {u"$user->$0", Completion, 522, 0x1000080, u"", u"13:", u"13:", u"", u"$user", {}, {}, u"$user->$0x;"},
    {u"$this->items[0]->fi$0", Completion, 522, 0x1000080, u"fi", u"*", u"*", u"*", u"$this->items[]"},
    {u"return $this->store()->$0\n    get();", Completion, 522, 0x1000080, u"", u"*", u"*", u"*", u"$this->store()", {}, {}, u"return $this->store()->$0\n    get();"},
    {u"return $this->store->$0\n    get();", Completion, 522, 0x1000080, u"", u"*", u"*", u"*", u"$this->store", {}, {}, u"return $this->store->$0\n    get();"},
    // 60: a member after "::".
    {u"Foo::$0", Completion, 552, 0x1000040, u"", u"11:", u"11:", u"Foo", u"", {}, {}, u"Foo::$0X;"},
    {u"Foo:$0:", Completion, 0, 0, u"", u"10:", u"10:", u"*", u"", {}, {}, u"Foo:$0:X;"},
    {u"Foo::bar$0();", Signature, 520, 0x1000040, u"bar", u"11:bar", u"*", u"Foo"},
    {u"self::$0", Completion, 552, 0x1000040, u"", u"*", u"*", u"self", u"", {}, {}, u"self::$0X;"},
    {u"$cls::$0", Completion, 552, 0x1000040, u"", u"*", u"*", u"", u"$cls", {}, {}, u"$cls::$0X;"},
    {u"class A { use T { T::fo$0", Completion, 520, 0x8000000, u"fo", u"27:fo", u"*", u"T", u"", {}, {}, u"class A { use T { T::fo$0 as bar; } }"},
    // 61: a static property.
    {u"namespace N; Foo::$co$0", Completion, 514, 0x1000100, u"co", u"24:$co", u"*", u"N\\Foo"},
    // 62: a label.
    {u"goto lab$0", Completion, 128, 0x800, u"lab", u"11:lab"},
    {u"goto $0", Completion, 128, 0x800, u"<null>", u"*", u"*", u"*", u"*", {}, {}, u"goto $0a;"},
    // 64 to 66: closures.
    {u"$f = function () use $0", Completion, 0, 0, u"", u"27:", u"*", u"*", u"*", {}, {}, u"$f = function () use $0($x) {};"},
    {u"$f = function () u$0", Completion, 256, 0x1000, u"u", u"23:u", u"*", u"*", u"*", {u"use"}, {}, u"$f = function () u$0se ($x) {};"},
    {u"function f() { $a = 1; $g = function () use ($$0", Completion, 2, 0x200, u"", u"51:$", u"*", u"*", u"*", {}, {}, u"function f() { $a = 1; $g = function () use ($$0a) {}; }"},
    // 68, 75 to 77: trait uses.
    {u"class A { use Fo$0", Completion, 16, 0x200000, u"Fo", u"20:Fo", u"20:Fo", u"*", u"*", {}, {}, u"class A { use Fo$0o; }"},
    {u"class A { use T { fo$0", Completion, 536, 0x8000000, u"fo", u"24:fo", u"24:fo", u"*", u"*", {}, {}, u"class A { use T { fo$0o as bar; } }"},
    {u"class A { use T { T::f insteadof U$0", Completion, 16, 0x8000000, u"U", u"39:U", u"39:U", u"*", u"*", {}, {}, u"class A { use T { T::f insteadof U$0; } }"},
    // 78: a property's hook list.
    {u"class A { public int $x { g$0", Completion, 256, 0x480000, u"g", u"32:g", u"*", u"*", u"*", {}, {}, u"class A { public int $x { g$0et; } }"},
    {u"class A { public int $x { get; s$0", Completion, 256, 0x480000, u"s", u"*", u"*", u"*", u"*", {}, {}, u"class A { public int $x { get; s$0et; } }"},
    // 79, 80: enum cases and member starts.
    {u"enum E { case A$0", Completion, 544, 0x410000, u"A", u"20:A", u"*", u"E", u"*", {}, {}, u"enum E { case A$0; }"},
    {u"class A { pu$0", Completion, 256, 0x1000, u"pu", u"16:pu", u"*", u"*", u"*",
     {u"function", u"case", u"protected", u"private", u"public", u"static", u"const", u"abstract", u"final", u"var", u"use"}, {}, u"class A { pu$0blic $x; }"},
    // 81, 82: use statements.
    {u"use Fo$0", Completion, 272, 0x200000, u"Fo", u"10:Fo", u"*", u"*", u"*", {u"const", u"function"}, {}, u"use Fo$0o;"},
    {u"use App\\Fo$0", Completion, 16, 0x200000, u"App\\Fo", u"10:App\\Fo", u"14:Fo", u"*", u"*", {}, {}, u"use App\\Fo$0o;"},
    {u"use function App\\fo$0", Completion, 8, 0x200000, u"App\\fo", u"*", u"*", u"*", u"*", {}, {}, u"use function App\\fo$0o;"},
    // 83 to 87: declaration headers.
    {u"class A ex$0", Completion, 256, 0x1000, u"ex", u"14:ex", u"*", u"*", u"*", {u"extends", u"implements"}, {}, u"class A ex$0tends B {}"},
    {u"function fo$0", Completion, 8, 0x402000, u"fo", u"15:fo", u"*", u"", u"*", {}, {}, u"function fo$0() {}"},
    {u"function $0", Completion, 8, 0x402000, u"<null>", u"*", u"*", u"*", u"*", {}, {}, u"function $0f() {}"},
    {u"class A { public function f$0", Completion, 520, 0x402000, u"f", u"32:f", u"*", u"A", u"*", {}, {}, u"class A { public function f$0() {} }"},
    // A closure or a function in a method body declares no method.
    {u"class A { function m() { $f = function $0", Completion, 8, 0x402000, u"<null>", u"*", u"*", u"", u"*", {}, {}, u"class A { function m() { $f = function $0() {}; } }"},
    {u"class A { function m() { $f = function () { $g = function $0", Completion, 8, 0x402000, u"<null>", u"*", u"*", u"", u"*", {}, {}, u"class A { function m() { $f = function () { $g = function $0() {}; }; } }"},
    {u"class A { function m() { function inner$0", Completion, 8, 0x402000, u"inner", u"*", u"*", u"", u"*", {}, {}, u"class A { function m() { function inner$0() {} } }"},
    {u"abstract class A { abstract function f$0", Completion, 520, 0x402000, u"f", u"*", u"*", u"A", u"*", {}, {}, u"abstract class A { abstract function f$0(); }"},
    {u"class A { function $0", Completion, 520, 0x402000, u"<null>", u"*", u"*", u"A", u"*", {}, {}, u"class A { function $0f() {} }"},
    {u"namespace N; class Fo$0", Completion, 16, 0x404000, u"\\N\\Fo", u"25:Fo", u"*", u"*", u"*", {}, {}, u"namespace N; class Fo$0 {}"},
    {u"namespace App\\Fo$0", Completion, 64, 0x408000, u"App\\Fo", u"16:App\\Fo", u"20:Fo", u"*", u"*", {}, {}, u"namespace App\\Fo$0;"},
    {u"use Foo as Ba$0", Completion, 0, 0x100000, u"Ba", u"17:Ba", u"*", u"*", u"*", {}, {}, u"use Foo as Ba$0;"},
    // 88, 89: parameters and constants.
    {u"function f(int $co$0", Completion, 2, 0x440000, u"co", u"21:$co", u"*", u"*", u"*", {}, {}, u"function f(int $co$0) {}"},
    {u"const FO$0", Completion, 32, 0x410000, u"FO", u"12:FO", u"*", u"", u"*", {}, {}, u"const FO$0 = 1;"},
    {u"class A { const FO$0", Completion, 544, 0x410000, u"FO", u"22:FO", u"*", u"A", u"*", {}, {}, u"class A { const FO$0 = 1; }"},
    // 90 to 93: modifiers in a type body.
    {u"abstract class A { abstract fu$0", Completion, 256, 0x1000, u"fu", u"34:fu", u"*", u"*", u"*",
     {u"function", u"protected", u"private", u"public", u"static", u"const"}, {}, u"abstract class A { abstract fu$0nction f(); }"},
    {u"class A { public fu$0", Completion, 272, 0x1020, u"fu", u"23:fu", u"*", u"*", u"*",
     {u"function", u"abstract", u"final", u"static", u"array", u"mixed", u"const"}, {}, u"class A { public fu$0nction f() {} }"},
    {u"class A { public int $co$0", Completion, 514, 0x420000, u"co", u"27:$co", u"*", u"A", u"*", {}, {}, u"class A { public int $co$0; }"},
    {u"class A { var Fo$0", Completion, 272, 0x20, u"Fo", u"20:Fo", u"20:Fo", u"*", u"*", {}, {}, u"class A { var Fo$0o $x; }"},
    {u"class A { public App\\Fo$0", Completion, 16, 0x20, u"App\\Fo", u"23:App\\Fo", u"27:Fo", u"*", u"*", {}, {}, u"class A { public App\\Fo$0o $x; }"},
    // 94, 95: global statements and class modifiers.
    {u"function f() { global $a, $b, $$0", Completion, 1, 0x400, u"", u"*", u"*", u"*", u"*", {}, {u"$a", u"$b"}, u"function f() { global $a, $b, $$0c; }"},
    {u"global $a, $b, $$0", Completion, 2, 0x200, u"", u"*", u"*", u"*", u"*", {}, {}, u"global $a, $b, $$0c;"},
    {u"abstract cl$0", Completion, 256, 0x1000, u"cl", u"15:cl", u"*", u"*", u"*", {u"class"}, {}, u"$0"},
    // 96, 97: type hints.
    {u"function f(): ar$0", Completion, 272, 0x40000000, u"ar", u"20:ar", u"*", u"*", u"*",
     {u"array", u"mixed", u"void", u"never", u"true", u"false", u"resource"}, {}, u"function f(): ar$0ray {}"},
    {u"function f() { static in$0", Completion, 272, 0x40000000, u"in", u"28:in", u"*", u"*", u"*", {u"array", u"mixed", u"void", u"never", u"true", u"false", u"resource"}, {}, u"function f() { $0 }"},
    // 98 to 103: array keys and type names.
    {u"$arr[$0", Completion, 303, 0x4000000, u"", u"11:", u"11:", u"*", u"*", {}, {}, u"$arr[$0];"},
    {u"$arr[ke$0", Completion, 303, 0x4000000, u"ke", u"11:ke", u"*", u"*", u"*", {}, {}, u"$arr[ke$0];"},
    {u"throw new Fo$0", Completion, 16, 0x3, u"Fo", u"16:Fo", u"16:Fo"},
    {u"new Fo$0", Completion, 16, 0x1, u"Fo", u"10:Fo", u"10:Fo"},
    {u"new \\App\\Fo$0", Completion, 16, 0x1, u"\\App\\Fo", u"10:\\App\\Fo", u"15:Fo"},
    {u"new $0", Completion, 16, 0x1, u"", u"9: ", u"10:", u"*", u"*", {}, {}, u"new $0X;"},
    {u"#[Fo$0", Completion, 16, 0x2000001, u"Fo", u"8:Fo", u"*", u"*", u"*", {}, {}, u"#[Fo$0o] function f() {}"},
    {u"class A extends Fo$0", Completion, 16, 0x8, u"Fo", u"22:Fo", u"*", u"*", u"*", {}, {}, u"class A extends Fo$0o {}"},
    {u"class A implements Fo$0", Completion, 16, 0x10, u"Fo", u"25:Fo", u"*", u"*", u"*", {}, {}, u"class A implements Fo$0o {}"},
    {u"interface I extends Fo$0", Completion, 16, 0x10, u"Fo", u"*", u"*", u"*", u"*", {}, {}, u"interface I extends Fo$0o {}"},
    {u"$x instanceof Fo$0", Completion, 16, 0x4, u"Fo", u"20:Fo"},
    // 104 to 109: names in code.
    {u"strlen$0(", Completion, 383, 0x20, u"strlen", u"6:strlen", u"6:strlen", u"*", u"*", {}, {}, u"strlen$0();"},
    {u"strlen$0(", Signature, 8, 0x20, u"strlen", u"*", u"*", u"*", u"*", {}, {}, u"strlen$0();"},
    {u"App\\fo$0", Completion, 120, 0x20, u"App\\fo", u"6:App\\fo", u"10:fo"},
    {u"__DIR__$0;", Signature, 1056, 0x20, u"__DIR__"},
    {u"f(FOO$0);", Signature, 32, 0x20, u"FOO"},
    {u"echo$0 1;", Signature, 8, 0x20, u"echo"},
    {u"Foo$0::bar();", Signature, 16, 0x20, u"Foo", u"6:Foo"},
    {u"foo$0:", Signature, 128, 0x20, u"foo", u"*", u"*", u"*", u"*", {}, {}, u"foo$0: ;"},
    {u"$counte$0r", Completion, 2, 0x200, u"counte", u"6:$counte"},
    {u"$counte$0r", Hover, 2, 0x200, u"counter", u"6:$counter"},
    {u"$a->Fo\\Ba$0", Completion, 16, 0x20, u"Fo\\Ba", u"10:Fo\\Ba", u"13:Ba", u"*", u"*", {}, {}, u"$0"},
    {u"f(\\$0", Signature, 120, 0x20, u"\\", u"8:\\", u"9:", u"*", u"*", {}, {}, u"f(\\$0A);"},
    {u"class A { #[X(\\$0", Completion, 16, 0x20, u"\\", u"20:\\", u"21:", u"*", u"*", {}, {}, u"class A { $0 }"},
    {u"class A { #[X(a, fo$0", Completion, 314, 0x20, u"fo", u"23:fo", u"*", u"*", u"*", {}, {}, u"class A { $0 }"},
    {u"class A { #[X(fo$0(", Signature, 8, 0x20, u"fo", u"*", u"*", u"*", u"*", {}, {}, u"class A { $0 }"},
    {u"class A { #[X] tr$0", Completion, 296, 0x20, u"tr", u"21:tr", u"*", u"*", u"*", {}, {}, u"class A { $0 }"},
    {u"class A { #[X] true$0", Completion, 1056, 0x20, u"true", u"*", u"*", u"*", u"*", {}, {}, u"class A { $0 }"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Elements, FindNodeAtRows, ::testing::ValuesIn(ElementRows));

// clang-format off
const Row PlaceRows[] = {
    // Include paths.
    {u"require 'lib/ut$0';", Completion, 524288, 0x10000000, u"~include/lib/ut", u"19:ut", u"19:ut"},
    {u"require 'lib/ut$0';", Signature, 524288, 0x10000000, u"~include/lib/ut", u"15:lib/ut"},
    {u"require 'li$0b/ut';", Completion, 524288, 0x10000000, u"~include/lib", u"15:lib"},
    {u"include_once('lib\\\\ut$0');", Completion, 524288, 0x10000000, u"~include/lib/ut", u"25:ut"},
    {u"require __DIR__ . '/lib/ut$0';", Completion, 524288, 0x10000000, u".//lib/ut", u"30:ut"},
    {u"require __FILE__ . '/x$0';", Completion, 524288, 0x10000000, u"./file.php//x"},
    {u"require dirname(__DIR__) . '/x$0';", Completion, 524288, 0x10000000, u"..//x", u"35:x"},
    {u"require dirname(__FILE__) . '/x$0';", Completion, 524288, 0x10000000, u".//x"},
    {u"$loader->include('f$0');", Completion, 0, 0x20000000, u"f", u"23:'f'"},
    {u"$x = 'lib/ut$0';", Completion, 0, 0x20000000, u"lib/ut"},
    // Strings.
    {u"$x = 'App\\Domain\\Billing\\Invoice$0';", Completion, 16, 0x200000, u"App\\Domain\\Billing\\Invoice",
     u"12:App\\Domain\\Billing\\Invoice", u"31:Invoice"},
    {u"$x = 'App\\Domain\\Billing\\Inv$0oice';", Completion, 16, 0x200000, u"App\\Domain\\Billing\\Invoice",
     u"12:App\\Domain\\Billing\\Invoice", u"31:Invoice"},
    {u"$x = 'App\\Models\\User$0';", Completion, 0, 0x20000000, u"App\\Models\\User", u"11:'App\\Models\\User'"},
    {u"$x = 'App\\Domain\\Bill-ing\\Invoice$0';", Completion, 0, 0x20000000},
    {u"$x = \"Total: $$0\";", Completion, 7, 0x200, u"", u"19:$"},
    {u"$x = 'Total: $$0';", Completion, 0, 0x20000000, u"Total: $"},
    // The caret at the start of a token.
    {u"$name$0 ;", Signature, 2, 0x200, u"name", u"6:$name"},
    {u"$name$0 ;", 6, 2, 0x200, u"name", u"6:$name"},
    {u"// c\n$0 $x;", 6, -1, 0},
    {u"// c\n$0 $x;", Completion, 0, 0x20, u"", u"11:", u"11:"},
    {u"$x = 'App\\Domain\\Billing\\Caf\u00e9$0';", Completion, 0, 0x20000000},
    {u"$a = 1; $0 $b;", 4, -1, 0},
    // Comments.
    {u"#reg$0ion Setup\n", Completion, 256, 0x1020, u"#region", u"6:#region"},
    {u"#region$0 Setup\n", Completion, 256, 0x1020, u"#region", u"6:#region"},
    {u"#region Se$0tup\n", Completion, -1, 0},
    {u"// x$0\n", Completion, -1, 0},
    // Doc comments.
    {u"/** @param Fo$0o $x */ function f($x) {}", Signature, 16, 0x800000, u"Foo", u"17:Foo", u"17:Foo"},
    {u"/** @param \\App\\Fo$0o $x */ function f($x) {}", Signature, 16, 0x800000, u"\\App\\Foo", u"17:\\App\\Foo", u"22:Foo"},
    {u"/** @param Foo $$0x */ function f($x) {}", Signature, -1, 0},
    {u"/** @return Foo::BA$0R */ function f() {}", Signature, 544, 0x800000, u"BAR", u"23:BAR", u"*", u"Foo",
     u"*", {u"*"}, {u"*"}, nullptr},
    {u"/** @return Fo$0o::BAR */ function f() {}", Signature, 16, 0x800000, u"Foo", u"18:Foo"},
    {u"/** @template T$0 of Foo */ function f() {}", Signature, 16, 0xC00000, u"T", u"20:T"},
    {u"class Test { /** @dataProvider pro$0vide */ function testA() {} }", Signature, 520, 0x800000, u"provide",
     u"37:provide", u"*", u"Test"},
    {u"/** @method Fo$0o bar(Baz $b) */ class A {}", Signature, 16, 0x800000, u"Foo", u"18:Foo"},
    {u"/** @method Foo bar(Ba$0z $b) */ class A {}", Signature, 16, 0x800000, u"Baz", u"26:Baz"},
    {u"/** @ORM\\Col$0umn */ class A {}", Signature, 16, 0x800000, u"ORM\\Column", u"11:ORM\\Column", u"14:\\Column"},
    {u"/** @see Fo$0o::bar() */ function f() {}", Signature, 16, 0x800000, u"Foo", u"15:Foo"},
    {u"/** @see Foo::ba$0r() */ function f() {}", Signature, 554, 0x800000, u"bar", u"20:bar", u"*", u"Foo"},
    {u"/** @see lib/ut$0il.php */ function f() {}", Signature, 524288, 0x10000000, u"lib/util.php"},
    {u"class A { /** @see m$0() */ function m() {} }", Signature, 520, 0x800000, u"m", u"*", u"*", u"A"},
    {u"/** @see m$0() */ function m() {}", Signature, 8, 0x800000, u"m"},
    {u"/**\n * @retu$0\n */ function f() {}", Completion, 256, 0x800000, u"@retu", u"13:@retu"},
    {u"/**\n * x@retu$0\n */ function f() {}", Completion, -1, 0},
    {u"/** {@lin$0 */ function f() {}", Completion, 256, 0x800000, u"@lin"},
    // Nothing recognised.
    {u"$a = 1;$0", Completion, 0, 0x20, u"", u"13:", u"13:"},
    {u"class A {$0", Completion, 0, 0x1000, u"", u"15:", u"*", u"*", u"*", {}, {}, u"class A {$0}"},
    {u"$a = 1;$0", Signature, -1, 0},
    {u"$a = 1$0;", Completion, -1, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Places, FindNodeAtRows, ::testing::ValuesIn(PlaceRows));

} // namespace
} // namespace quorvale::php::codesense::parser

namespace quorvale::php::codesense::parser {
namespace {

// The file and the position in it come first, then the token buffer and the offset in that. A null
// file and a negative offset throw, whereas an offset beyond the text is accepted.
TEST(FindNodeAtTest, ArgumentsOfACallersFault) {
    testing::FoundNode found(u"<?php $a$0;");
    EXPECT_THROW(ParserFactory::FindNodeAt(nullptr, 0, found.Buffer(), 0, Completion), ArgumentNullException);
    EXPECT_THROW(ParserFactory::FindNodeAt(found.File(), 0, found.Buffer(), -1, Completion),
                 ArgumentOutOfRangeException);
    // Past the end of the text the caret stands on the last token.
    EXPECT_NE(ParserFactory::FindNodeAt(found.File(), 0, found.Buffer(), 1000, Completion), nullptr);
}

TEST(FindNodeAtTest, TheResultKeepsTheSourceUnitAlive) {
    auto parse = nodes::testing::ParseSemantic(u"<?php class A { function m() { $x->y; } }");
    // The unit is moved out of the parse result, so parse no longer owns the tree. Otherwise it
    // would keep the tree alive to the end of the test, and the last expectation could not hold.
    std::shared_ptr<const syntax::CodeSourceUnit> unit(std::move(parse->Unit));
    std::weak_ptr<const syntax::CodeSourceUnit> watch = unit;
    auto file = nodes::GlobalCodeNode::GetNode(unit);
    ASSERT_NE(file, nullptr);
    // The buffer holds only the text up to the caret, while the tree was parsed from the full
    // statement. Both start with the same 35 characters: 6 for the opening tag, 10 for the class
    // header, 15 for the method header and 4 for "$x->". That is why 35 serves as the position in
    // the file and as the offset in the buffer.
    TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, u"<?php class A { function m() { $x->", 0),
                        syntax::LanguageFeatures::PhpLevel84);
    auto info = ParserFactory::FindNodeAt(file.get(), 35, buffer, 35, Completion);
    ASSERT_NE(info, nullptr);
    // With the file node and the unit released, the record is the remaining owner that the test
    // knows of, so a live watch shows that the record holds the tree itself.
    file.reset();
    unit.reset();
    EXPECT_FALSE(watch.expired());
    // The context's tree and the synthetic receiver are still readable.
    ASSERT_NE(info->Context().TypeDecl, nullptr);
    EXPECT_EQ(info->Context().TypeDecl->QualifiedName().ToString(), u"A");
    // The buffer ends at the arrow, and the receiver can still be read once file and unit are
    // gone, so its lifetime is tied to the record as well.
    EXPECT_EQ(AstNodeText::GetText(info->IsMemberOf()).value_or(u""), u"$x");
    // The derived record must carry the ownership over, because the one it came from is released
    // next. The final expectation also shows that the records form no cycle: if one held itself,
    // the tree would never be freed.
    auto derived = info->With(info);
    info.reset();
    EXPECT_FALSE(watch.expired());
    derived.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(FindNodeAtTest, AClosuresUseListOffersTheEnclosingScope) {
    // A variable in a closure's use list is captured from the function around it, so the names to
    // offer are those of f, here $a, and not those of the closure that is being declared.
    testing::FoundNode found(u"<?php function f() { $a = 1; $g = function () use ($$0",
                             u"<?php function f() { $a = 1; $g = function () use ($$0a) {}; }");
    auto info = found.Find(Completion);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Usage(), NodeUsage::Variable);
    EXPECT_NE(dynamic_cast<const syntax::ast::FunctionDecl*>(info->Scope()), nullptr);
    // Inside the closure's body its own routine stays.
    testing::FoundNode body(u"<?php function f() { $g = function () use ($a) { $$0",
                            u"<?php function f() { $g = function () use ($a) { $$0b; }; }");
    auto inside = body.Find(Completion);
    ASSERT_NE(inside, nullptr);
    // The opening brace is the border. One step further on the caret is in the closure's own body,
    // where $a is visible only because the use list brought it in.
    EXPECT_NE(dynamic_cast<const syntax::ast::LambdaFunctionExpr*>(inside->Scope()), nullptr);
}

TEST(FindNodeAtTest, KeywordRulesReadTheRealCaret) {
    std::shared_ptr<const nodes::IKeywordNode> ret;
    // The keyword is taken from the library's own list, so the rules under test are the ones that
    // completion works with and not a copy made here.
    for (const auto& keyword : library::ManualNodes::GlobalKeywords())
        if (keyword->Name().View() == u"return")
            ret = keyword;
    ASSERT_NE(ret, nullptr);
    // The two texts differ only in the method header, so the different answers below come from
    // where the caret stands.
    testing::FoundNode member(u"<?php class A {$0", u"<?php class A {$0}");
    testing::FoundNode method(u"<?php class A { function m() {$0", u"<?php class A { function m() {$0} }");
    auto inMember = member.Find(Completion);
    auto inMethod = method.Find(Completion);
    ASSERT_NE(inMember, nullptr);
    ASSERT_NE(inMethod, nullptr);
    // The scope kind alone cannot tell a class body from top-level code, since both count as
    // global code. The enclosing type makes the difference, and it is what keeps "return" from
    // being offered between members.
    EXPECT_EQ(inMember->Context().ScopeKind(), nodes::KeywordScopeKind::GlobalCode);
    EXPECT_TRUE(inMember->Context().HasEnclosingType());
    EXPECT_FALSE(CodeSenseExtensions::IsApplicableIn(*ret, *inMember));
    EXPECT_EQ(inMethod->Context().ScopeKind(), nodes::KeywordScopeKind::Method);
    EXPECT_TRUE(CodeSenseExtensions::IsApplicableIn(*ret, *inMethod));
}

TEST(FindNodeAtTest, PseudoConstantsAreExactSimpleNames) {
    using Types = syntax::ast::PseudoConstUse::Types;
    // One leading backslash is accepted, but a namespace in front is not, and neither are other
    // letter case or missing underscores. A name that fails gives an empty optional and not some
    // default type.
    EXPECT_EQ(ParserFactory::IsPseudoConstant(syntax::QualifiedName::Parse(u"__DIR__", false)), Types::Dir);
    EXPECT_EQ(ParserFactory::IsPseudoConstant(syntax::QualifiedName::Parse(u"\\__DIR__", false)), Types::Dir);
    EXPECT_EQ(ParserFactory::IsPseudoConstant(syntax::QualifiedName::Parse(u"__LINE__", false)), Types::Line);
    EXPECT_EQ(ParserFactory::IsPseudoConstant(syntax::QualifiedName::Parse(u"__dir__", false)), std::nullopt);
    EXPECT_EQ(ParserFactory::IsPseudoConstant(syntax::QualifiedName::Parse(u"Foo\\__DIR__", false)), std::nullopt);
    EXPECT_EQ(ParserFactory::IsPseudoConstant(syntax::QualifiedName::Parse(u"DIR", false)), std::nullopt);
}

TEST(FindNodeAtTest, ResolveSymbolByNameTellsClassesMembersAndCalls) {
    CodeSenseContext context;
    // One word with the caret in it, and the record expected for it. Rows with kind -1 leave the
    // remaining fields at their defaults.
    struct Case {
        const char16_t* Word;
        // Counts from the start of the word, not from the start of the document. The word itself
        // is placed at 100 in each case.
        int32_t Caret;
        int32_t Kind; // -1: nothing
        const char16_t* Name = nullptr;
        // This is a document position: in "Foo::bar" the member begins at index 5 of the word, so
        // 105 is expected, while a class or a plain name begins at 100.
        int32_t Start = 0;
        const char16_t* Owner = nullptr;
    };
    // The caret picks the part. In "Foo::bar" the caret at 3, right behind the class name, still
    // gives Foo; at 4, between the colons, it gives nothing; at 7 it gives bar. Parentheses narrow
    // a member from 554 to 520 and are not part of the name, and a caret at or behind the opening
    // one finds nothing.
    const Case cases[] = {
        {u"Foo::bar", 7, 554, u"bar", 105, u"Foo"},
        {u"Foo::bar()", 7, 520, u"bar", 105, u"Foo"},
        {u"Foo::bar()", 8, -1},
        {u"Foo::bar()", 9, -1},
        {u"Foo::bar", 4, -1},
        {u"Fo::bar", 1, 16, u"Fo", 100, u""},
        {u"Foo::bar", 3, 16, u"Foo", 100, u""},
        {u"strlen()", 2, 56, u"strlen", 100, u""},
        {u"App\\Foo", 5, 56, u"App\\Foo", 100, u""},
        {u"", 0, 56, u"", 100, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Word) + " at " + std::to_string(c.Caret));
        auto info = ParserFactory::ResolveSymbolByName(context, c.Word, 100, c.Caret);
        // The continue is required and not just a shortcut: the name and the owner are null
        // pointers in these rows, and building a text from either below would be undefined.
        if (c.Kind < 0) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(static_cast<int32_t>(info->NodeKind()), c.Kind);
        EXPECT_EQ(info->Usage(), NodeUsage::PhpDoc);
        EXPECT_EQ(info->ElementName().value_or(u"<null>"), c.Name);
        EXPECT_EQ(info->ElementSpan().Start(), c.Start);
        // The length is that of the bare name. For "strlen()" it is 6 although the word has 8
        // characters.
        EXPECT_EQ(info->ElementSpan().Length(), static_cast<int32_t>(std::u16string_view(c.Name).size()));
        auto* node = dynamic_cast<const implementation::NodeInfo*>(info.get());
        ASSERT_NE(node, nullptr);
        // The owner is the class in front of the colons. It is empty for a class or a plain name,
        // so a record for Foo itself does not list Foo as its own owner.
        EXPECT_EQ(node->TypeName().ToString(), c.Owner);
    }
}

TEST(FindNodeAtTest, TheSeeLookBackStopsAtTheStartOfTheText) {
    CodeSenseContext context;
    // Fewer than eight characters before the word: the piece starts at 0.
    EXPECT_EQ(ParserFactory::FindSymbolAfterPhpDocSee(context, u"see Foo", 0, 5), nullptr);
    EXPECT_EQ(ParserFactory::FindSymbolAfterPhpDocSee(context, u"x Foo", 0, 3), nullptr);
    // The third argument is where the text starts in the document and the fourth is an index into
    // the text. Index 6 is inside Foo, which begins at 5, so the span starts at 40 + 5 = 45.
    auto info = ParserFactory::FindSymbolAfterPhpDocSee(context, u"@see Foo", 40, 6);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ElementName().value_or(u""), u"Foo");
    EXPECT_EQ(info->ElementSpan().Start(), 45);
    // The tag is matched in any letter case, two blanks are allowed, and the quotes do not belong
    // to the symbol. Index 15 is the b of bar, so the member is found and not the class. With four
    // blanks after the tag the "@" would be exactly eight characters before the word; a fifth
    // blank pushes it out of reach.
    auto quoted = ParserFactory::FindSymbolAfterPhpDocSee(context, u" * @SEE  'Foo::bar'", 0, 15);
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->ElementName().value_or(u""), u"bar");
    // More than four blanks: the "@" is too far back.
    EXPECT_EQ(ParserFactory::FindSymbolAfterPhpDocSee(context, u"@see     Foo", 0, 10), nullptr);
    // Index 8 equals the length of the text, so there is no character under the caret and nothing
    // is found, although a word ends right there.
    EXPECT_EQ(ParserFactory::FindSymbolAfterPhpDocSee(context, u"@see Foo", 0, 8), nullptr);
    EXPECT_EQ(ParserFactory::FindSymbolAfterPhpDocSee(context, std::u16string_view(), 0, 0), nullptr);
}

TEST(FindNodeAtTest, PhpDocKeywordsStandAtALineStartOrInBraces) {
    // Returns the text that the span covers, or a fixed word for an invalid span. An invalid span
    // must not reach substr, which throws when the start lies beyond the text.
    auto text = [](std::u16string_view source, int32_t index) {
        const syntax::Span span = ParserFactory::FindPhpDocKeyword(source, index);
        return span.IsValid() ? Utf8(source.substr(span.Start(), span.Length())) : std::string("<invalid>");
    };
    EXPECT_EQ(text(u"/**\n * @retu", 11), "@retu");
    // The index may be anywhere in the keyword. Here it is on the first letter after the "@", and
    // the span still reaches back to the "@" and forward to the end of the word.
    EXPECT_EQ(text(u"/**\n * @return int", 8), "@return");
    EXPECT_EQ(text(u"/**\n * @", 7), "@");
    EXPECT_EQ(text(u"/**\n * x@retu", 11), "<invalid>");
    // The opening brace permits the keyword in the middle of a line but is not part of the span.
    EXPECT_EQ(text(u"/** see {@lin", 12), "@lin");
    // Index 7 is on b, a separate word behind the keyword, so the search does not run back across
    // the blank to reach "@a".
    EXPECT_EQ(text(u"/** @a b", 7), "<invalid>");
    // The "@" is the first character here, with neither the opening of a comment nor a line of one
    // before it, and that is not enough.
    EXPECT_EQ(text(u"@retu", 3), "<invalid>");
    EXPECT_EQ(text(u"/** @x", 0), "<invalid>");
    EXPECT_EQ(text(u"/** @x", 6), "<invalid>");
    // The Unicode line separator is accepted in front of the keyword, and a letter outside ASCII
    // belongs to it. The two bytes expected at the end are the UTF-8 form of that letter.
    EXPECT_EQ(text(u"/**\u2028@p\u00e9", 6), "@p\xc3\xa9");
}

TEST(FindNodeAtTest, ACaretOutsideTheDocCommentIsTheCallersFault) {
    const std::u16string text = u"<?php /** @var int $x */";
    // The comment begins behind the 6 characters of the opening tag and is 18 long, so it covers 6
    // up to 24. The two carets below, 5 and 25, lie one step outside on either side.
    doccomments::DocBlock block(syntax::Span(6, 18), std::u16string_view(text).substr(6));
    CodeSenseContext context;
    EXPECT_THROW(ParserFactory::FindNodeAtPhpDoc(context, text, block, 5, Signature), ArgumentOutOfRangeException);
    EXPECT_THROW(ParserFactory::FindNodeAtPhpDoc(context, text, block, 25, Signature), ArgumentOutOfRangeException);
    // A default-constructed view has a null data pointer, which is reported as a null argument
    // even though the caret 10 would lie within the block.
    EXPECT_THROW(ParserFactory::FindNodeAtPhpDoc(context, std::u16string_view(), block, 10, Signature),
                 ArgumentNullException);
    // Index 17 is the last letter of int, which covers 15 to 17, so the caret does not have to be
    // at the start of the type.
    auto type = ParserFactory::FindNodeAtPhpDoc(context, text, block, 17, Signature);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->ElementName().value_or(u""), u"int");
}

TEST(FindNodeAtTest, DeepInputCostsBoundedWork) {
    // A 100,000-token line before the caret, and 50,000 open parentheses.
    std::u16string line = u"<?php $a = 1";
    // Each round adds two tokens, a plus sign and a number, which makes the 100,000. The statement
    // is closed before the caret's own one begins, so none of it is needed for the answer.
    for (int i = 0; i < 50000; ++i)
        line += u"+1";
    line += u"; $b->$0";
    std::u16string nested = u"<?php f(";
    for (int i = 0; i < 50000; ++i)
        nested += u"(";
    // Both open and closed must be copied from nested here, before the receiver is appended to it
    // further down. Moving that line up would put "$x->" in the middle of these two texts.
    std::u16string open = nested + u"$0";
    std::u16string closed = nested;
    for (int i = 0; i < 50000; ++i)
        closed += u")";
    // The extra parenthesis closes the call f( itself, so the receiver of the arrow is the whole
    // call with its 50,000 nested groups.
    closed += u")->$0";
    nested += u"$x->$0";
    for (const std::u16string& typed : {line, nested, open, closed}) {
        // The tree is parsed from an empty script. The test measures the reading of tokens, and a
        // tree for the nested texts would send the parser through 50,000 levels as well.
        testing::FoundNode found(typed, u"<?php $0");
        RecognitionWork work;
        auto info = ParserFactory::FindNodeAt(found.File(), found.Position(), found.Buffer(), found.Offset(),
                                              Completion, &work);
        ASSERT_NE(info, nullptr);
        // Only these two texts end in a variable and an arrow, the same situation as "$user->" in
        // the rows, and so must give the same kind. For the other two a record of some kind is
        // enough.
        if (typed == line || typed == nested) {
            EXPECT_EQ(static_cast<int32_t>(info->NodeKind()), 522);
        }
        // Shows that the counters are filled in at all. If they stayed at zero, the upper limits
        // below would hold without proving anything.
        EXPECT_GT(work.Evaluations, 0);
        if (typed == closed) {
            // Closed groups are read back at most 512 tokens each, at most
            // 256 symbols deep: bounded, though not small.
            EXPECT_LT(work.Evaluations, 10000);
            // The product is 131,072 token reads, and with the allowance the limit is 141,072.
            EXPECT_LT(work.TokenReads, 256 * 512 + 10000);
        } else {
            // A walk over the line or the nesting would read tens of thousands.
            EXPECT_LT(work.Evaluations, 500);
            EXPECT_LT(work.TokenReads, 5000);
        }
    }
}

} // namespace
} // namespace quorvale::php::codesense::parser

namespace quorvale::php::codesense::parser {
namespace {

// In a trait-use block "T::" is taken by the static-member entry first; the
// block's own entry answers where that one is absent.
TEST(FindNodeAtTest, TraitBlockMemberEntryAnswersBehindTheStaticMemberEntry) {
    testing::Caret caret(u"<?php class A { use T { T::fo$0");
    // The table is copied without entry 60, the one for a member after "::", so that the trait
    // block's entry gets its turn. The language's own table is not changed, and other tests still
    // see it in full.
    std::vector<RuleEntry> entries;
    for (const RuleEntry& entry : Language::Table())
        if (entry.Number != 60)
            entries.push_back(entry);
    // The lookup takes over the entries and is passed by address to both runs below, so it has to
    // live until the second one is done.
    const RuleLookup lookup(std::move(entries));
    auto match = caret.Run(Language::StartSymbol, &lookup);
    ASSERT_TRUE(match.Matched);
    // The result is a variant, and get_if gives null when it holds something other than a node.
    // The node pointer inside may be null too, so both levels are checked before the fields are
    // read.
    auto* const* node = std::get_if<implementation::RecognizedNode*>(&match.Value);
    ASSERT_TRUE(node && *node);
    const auto& fields = (*node)->Fields;
    EXPECT_EQ(fields.NodeKind, languageserver::protocol::NodeKind::Method);
    // The usage shows which entry answered, since it names the adaptation in the trait block and
    // not an ordinary static access.
    EXPECT_EQ(fields.Usage, NodeUsage::TraitAdaptation);
    EXPECT_EQ(fields.ElementName.value_or(u"<null>"), u"fo");
    EXPECT_EQ(fields.TypeName.ToString(), u"T");
    EXPECT_EQ(caret.TextOf(fields.ElementSpan), u"fo");
    // Nothing typed yet: no name, the span that a completion fills at the caret.
    testing::Caret empty(u"<?php class A { use T { T::$0");
    auto blank = empty.Run(Language::StartSymbol, &lookup);
    ASSERT_TRUE(blank.Matched);
    const auto& none = (*std::get_if<implementation::RecognizedNode*>(&blank.Value))->Fields;
    EXPECT_FALSE(none.ElementName.has_value());
    // The span has no length but a definite place: a completion inserts its text exactly there,
    // and an invalid span would leave it without a target.
    EXPECT_EQ(none.NameSpan, syntax::Span(empty.Offset(), 0));
}

} // namespace
} // namespace quorvale::php::codesense::parser
