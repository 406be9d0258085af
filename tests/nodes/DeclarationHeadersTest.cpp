// Header lines and generated doc comments of functions, methods, constants
// and types, and the shortening of class names in type texts.
#include "MemberNodesSupport.h"

#include "nodes/FunctionHelpers.h"
#include "nodes/FunctionNode.h"
#include "nodes/NameHelpers.h"
#include "nodes/NodeHelpers.h"
#include "syntax/NamingContext.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

namespace {

// Parses small PHP snippets, picks nodes out of the result and compares the text that the header,
// doc comment and name helpers produce for them with exact strings. The nodes are references into
// a ParsedNodes object, so each test that parses keeps that object alive until its last check. Two
// small fakes supply what a snippet does not: a call site that binds one chosen template
// parameter, and a constant that knows its value only as source text. Options objects are often
// changed between checks, so the order of the statements within a test matters.
const IFunctionNode& Function(const ParsedNodes& parsed, std::u16string_view name) {
    for (const auto& function : parsed.Root().Functions())
        if (function->Name().View() == name)
            return *function;
    // ADD_FAILURE only records the message and lets execution go on. The throw is what leaves the
    // function, because there is no node to which a reference could be returned.
    ADD_FAILURE() << "no function " << Utf8(name);
    throw std::runtime_error("missing function");
}

FunctionHelpers::HeaderOptions AllModifiers() {
    FunctionHelpers::HeaderOptions options;
    // Sets the low sixteen bits, so no modifier in that range is filtered out. Default options
    // have no such mask: ps() below then reads "function ps(): void", without "private static".
    options.ModifierMask = 0xffff;
    options.ShowPublic = true;
    return options;
}

std::string Joined(const std::vector<std::u16string>& lines) {
    std::string text;
    // Each line gets its own newline, the last one too, so expected texts must end in "\n". An
    // empty vector gives an empty string.
    for (const auto& line : lines)
        text += Utf8(line) + "\n";
    return text;
}

/// Binds the template parameters it was given, and no others.
class BindingCallSite final : public typeref::ICallSiteContext {
public:
    explicit BindingCallSite(std::u16string bound) : bound_(std::move(bound)) {}
    typeref::TypeRefMask GetCallingTypeRef(controlflow::typeref::TypeRefContext&,
                                           std::span<const typeref::TypeRefMask>) const override {
        return {};
    }
    bool TryBindTemplateType(const syntax::Name& name, controlflow::typeref::TypeRefContext& table,
                             typeref::TypeRefMask& mask) const override {
        // The comparison is exact. For other names the mask stays untouched and false is returned,
        // after which the header falls back to the parameter's own name.
        if (name.View() != bound_)
            return false;
        // The mask is made by the table the caller passed in, the one it will be read with. A
        // bound parameter is always int here, which is where the "int" in "pair<int, U>" comes
        // from.
        mask = table.GetPrimitiveTypeMask(controlflow::typeref::PhpTypeCode::Int);
        return true;
    }

private:
    std::u16string bound_;
};

/// A global constant known only by the source text of its value.
class SourceTextConstant final : public IConstantNode {
public:
    explicit SourceTextConstant(std::u16string value)
        : value_(quorvale::text::SharedString::Make(value)), name_(syntax::Name(u"MULTI")) {}
    quorvale::text::SharedString Name() const override { return quorvale::text::SharedString::Make(u"MULTI"); }
    quorvale::text::SharedString Summary() const override { return {}; }
    NodeKind Kind() const override { return NodeKind::Constant; }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    typeref::TypeRefMask GetType(controlflow::typeref::TypeRefContext&,
                                 const typeref::ICallSiteContext*) const override {
        return {};
    }
    // Reporting no evaluated value leaves the text from KnownValue as the only value a header can
    // show.
    bool TryGetValue(tables::ConstantValue&) const override { return false; }
    quorvale::text::SharedString KnownType() const override { return {}; }
    quorvale::text::SharedString KnownValue() const override { return value_; }

private:
    quorvale::text::SharedString value_;
    // Held as a member because QualifiedName() returns a reference, which must stay valid after
    // the call.
    syntax::QualifiedName name_;
};

} // namespace

// Modifiers come out in one order whatever the source says: visibility first, then static,
// abstract or final. So "abstract protected" is expected as "protected abstract", and "final
// public" as "public final".
TEST(DeclarationHeadersTest, ModifiersAndReturnTypesOfMethods) {
    ParsedNodes parsed(uR"(<?php
interface I { public function f(int $a): string; }
abstract class C {
    public function pub() {}
    private static function ps(): void {}
    abstract protected function ab(): ?int;
    public function __construct(int $x) {}
    /** @return static */
    public function fluent() {}
    /** @return never */
    public function stop() {}
    final public function &byRef(): array {}
})");
    const TypeNode& c = parsed.Type(u"C");
    const FunctionHelpers::HeaderOptions all = AllModifiers();
    struct Case {
        // Points into the parse above, which outlives the table of cases.
        const IFunctionNode* method;
        FunctionHelpers::HeaderOptions options;
        std::u16string expected;
    };
    // fluent() and stop() have no written return type, so the ": static" and ": never" expected
    // with these options come from their @return tags.
    FunctionHelpers::HeaderOptions inferredOnly = all;
    inferredOnly.ReturnTypes = TypeHintSources::Inferred;
    FunctionHelpers::HeaderOptions prefixed = all;
    // With the prefix the class name stands directly before the method name, and the by-reference
    // sign goes in front of both: "&C::byRef()".
    prefixed.TypePrefix = true;
    prefixed.IncludeKeyword = false;
    const Case cases[] = {
        {&MethodNamed(c, u"pub"), all, u"public function pub()"},
        {&MethodNamed(c, u"ps"), all, u"private static function ps(): void"},
        {&MethodNamed(c, u"ab"), all, u"protected abstract function ab(): ?int"},
        {&MethodNamed(parsed.Type(u"I"), u"f"), all, u"public function f(int $a): string"},
        {&MethodNamed(c, u"__construct"), all, u"public function __construct(int $x)"},
        {&MethodNamed(c, u"fluent"), inferredOnly, u"public function fluent(): static"},
        {&MethodNamed(c, u"stop"), inferredOnly, u"public function stop(): never"},
        {&MethodNamed(c, u"byRef"), all, u"public final function &byRef(): array"},
        {&MethodNamed(c, u"byRef"), prefixed, u"public final &C::byRef(): array"},
        // Without a modifier mask nothing is written, "public" neither.
        {&MethodNamed(c, u"ps"), FunctionHelpers::HeaderOptions{}, u"function ps(): void"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(*test.method, test.options)), Utf8(test.expected));

    // An interface method is flagged abstract, yet its header shows no "abstract".
    const IFunctionNode& f = MethodNamed(parsed.Type(u"I"), u"f");
    // ASSERT ends the test here on null, since the next line dereferences the same pointer.
    ASSERT_NE(f.AsTypeMember(), nullptr);
    EXPECT_NE(static_cast<int32_t>(f.AsTypeMember()->MemberAttributes()) & 0x20, 0);
    // The mask 0xffff includes the bit 0x20 just tested, so a missing "abstract" cannot be put
    // down to the mask.
    EXPECT_EQ(FunctionHelpers::HeaderString(f, all).find(u"abstract"), std::u16string::npos);
}

TEST(DeclarationHeadersTest, ParameterListsWidthBracketsAndVariadics) {
    ParsedNodes parsed(uR"(<?php
function wide(string $alphaAlpha, string $bravoBravo, string $charlieCharlie, string $deltaDelta) {}
function opt($a, $b = 1, $c = array()) {}
function rest(int &...$items) {}
function one(int $only) {}
)");
    FunctionHelpers::HeaderOptions options;
    // On one line the header of wide() takes 97 characters, more than 60, so it is folded. That of
    // one() takes 23 and stays whole.
    options.MaxWidth = 60;
    // A folded header puts each parameter on its own line, indented by four spaces. Those lines
    // are separated by "\n", while "\r\n" stands before the closing bracket, and the exact
    // comparison holds both.
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(Function(parsed, u"wide"), options)),
              "function wide(\n    string $alphaAlpha,\n    string $bravoBravo,\n    string $charlieCharlie,\n"
              "    string $deltaDelta\r\n)");
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(Function(parsed, u"one"), options)), "function one(int $only)");
    options.MaxWidth = FunctionHelpers::SingleLine;
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(Function(parsed, u"wide"), options)),
              "function wide(string $alphaAlpha, string $bravoBravo, string $charlieCharlie, string $deltaDelta)");

    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(Function(parsed, u"opt"), options)),
              "function opt($a, $b = 1, $c = array())");
    // Each optional parameter opens a bracket that closes only at the end of the list, so $b and
    // $c nest and give "]]". The two spaces before each "[" belong to the expected text.
    options.BracketOptional = true;
    options.IncludeDefaultValues = false;
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(Function(parsed, u"opt"), options)), "function opt($a,  [$b,  [$c]])");
    // The options object is shared by the checks, so bracketing has to be switched off again
    // before the next one.
    options.BracketOptional = false;
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(Function(parsed, u"rest"), options)), "function rest(int &...$items)");
}

TEST(DeclarationHeadersTest, TemplateArgumentsAppearOnlyWhenBound) {
    ParsedNodes parsed(uR"(<?php
/**
 * @template T
 * @template U
 */
function pair($t, $u) {}
)");
    const IFunctionNode& pair = Function(parsed, u"pair");
    FunctionHelpers::HeaderOptions options;
    options.IncludeTemplateArguments = true;
    // Parameter and return types are turned off, so the only types that can appear in these
    // headers are the template arguments.
    options.ParameterTypes = TypeHintSources::None;
    options.ReturnTypes = TypeHintSources::None;
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(pair, options)), "function pair($t, $u)");
    // A call site is present but binds neither T nor U, so the list is left out just as it is
    // without a call site.
    const BindingCallSite none(u"X");
    options.CallSite = &none;
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(pair, options)), "function pair($t, $u)");
    const BindingCallSite bindsT(u"T");
    options.CallSite = &bindsT;
    // One bound parameter is enough to bring out the whole list. U, which is not bound, appears
    // under its own name.
    EXPECT_EQ(Utf8(FunctionHelpers::HeaderString(pair, options)), "function pair<int, U>($t, $u)");
}

TEST(DeclarationHeadersTest, NodeHeadersOfConstantsTypesAndFunctions) {
    ParsedNodes parsed(uR"(<?php
namespace App;
interface Shape extends \Countable {}
abstract class Base implements Shape, \JsonSerializable {
    const LIST = [1, 2];
    const NOTE = "first
second";
    final public const PUB = 1;
    protected final const PROT = 'x';
    private const PRIV = 2;
}
enum Suit: string { case Hearts = 'H'; }
function longer(string $first, string $second, string $third, $fourth = null) {}
)");
    const TypeNode& base = parsed.Type(u"App\\Base");
    auto header = [&](const INode& node) {
        return Utf8(NodeHelpers::ConstructNodeHeader(node, false, nullptr, nullptr).value_or(u"<none>"));
    };
    // The name must belong to a constant or case of the given type, because neither lookup result
    // is tested before it is dereferenced.
    auto constant = [&](const TypeNode& type, std::u16string_view name) -> const INode& {
        return *type.GetConstant(name)->AsConstantNode();
    };
    EXPECT_EQ(header(parsed.Type(u"App\\Shape")), "interface App\\Shape extends Countable");
    EXPECT_EQ(header(base), "abstract class App\\Base implements App\\Shape, JsonSerializable");
    // A constant is prefixed with the short class name, Base rather than App\Base, and its array
    // is written anew without the space after the comma.
    EXPECT_EQ(header(constant(base, u"LIST")), "const array Base::LIST = [1,2]");
    // The line break inside the string is shown as the two characters \n, which keeps the header
    // on one line.
    EXPECT_EQ(header(constant(base, u"NOTE")), "const string Base::NOTE = \"first\\nsecond\"");
    // Source text that spans lines is cut after its first line, so "[" is followed by " ...". No
    // type is shown, as GetType gives an empty mask.
    const SourceTextConstant multiLine(u"[\n    1,\n]");
    EXPECT_EQ(header(multiLine), "const MULTI = [ ...");
    // Neither modifier is expected for a final public constant, whereas the protected final one
    // below keeps both.
    EXPECT_EQ(header(constant(base, u"PUB")), "const int Base::PUB = 1");
    EXPECT_EQ(header(constant(base, u"PROT")), "protected final const string Base::PROT = \"x\"");
    EXPECT_EQ(header(constant(base, u"PRIV")), "private const int Base::PRIV = 2");
    EXPECT_EQ(header(constant(parsed.Type(u"App\\Suit"), u"Hearts")), "case Suit::Hearts = \"H\"");
    // No width is passed, yet this header, 77 characters on one line, is expected folded.
    EXPECT_EQ(header(Function(parsed, u"longer")),
              "function longer(\n    string $first,\n    string $second,\n    string $third,\n    $fourth = null\r\n)");
}

TEST(DeclarationHeadersTest, GeneratedDocComments) {
    ParsedNodes parsed(uR"(<?php
/**
 * Joins things.
 * @template T
 * @param string $glue the text between
 *   two items
 * @param T[] $items
 * @return string the joined text
 */
function join(string $glue, array $items): string {}
function bare() {}
)");
    std::vector<std::u16string> lines;
    // Even a function without a doc comment gets the opening and closing lines, both behind the
    // given indent.
    FunctionHelpers::GenerateDocComment(Function(parsed, u"bare"), lines, u"    ", nullptr);
    EXPECT_EQ(Joined(lines), "    /**\n     */\n");

    // The vector is reused, so the lines of bare() must go before the text of join() is checked
    // from its beginning.
    lines.clear();
    FunctionHelpers::GenerateDocComment(Function(parsed, u"join"), lines, u"", nullptr);
    const std::string text = Joined(lines);
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    EXPECT_EQ(text.rfind("/**\n", 0), 0u) << text;
    EXPECT_NE(text.find(" * @template T\n"), std::string::npos) << text;
    // The continuation lines up under the description: " @param string $glue " is 21 characters
    // long, hence 21 spaces after " *". The bare " *" line in front separates the parameters from
    // what precedes them.
    EXPECT_NE(text.find(" *\n * @param string $glue the text between\n" + std::string(" *") + std::string(21, ' ') +
                        "two items\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" * @return string the joined text\n */\n"), std::string::npos) << text;
}

TEST(DeclarationHeadersTest, SummaryEntriesEscapeTheCommentEndAndAlignContinuations) {
    std::vector<std::u16string> lines;
    NodeHelpers::GenerateDocCommentSummary(lines, u" *", u"", u"  ends */ here  \n  second line  ");
    // The tag text is 14 characters long and one space follows it, so "second" is indented by 15
    // spaces and stands under "first".
    NodeHelpers::GenerateDocCommentSummary(lines, u" *", u" @param int $a", u"first\nsecond");
    // A blank tag with a blank text adds no line at all; the expected text has nothing for this
    // call.
    NodeHelpers::GenerateDocCommentSummary(lines, u" *", u" ", u"   ");
    // A tag without a text is still written, with no space after it.
    NodeHelpers::GenerateDocCommentSummary(lines, u" *", u" @return int", {});
    EXPECT_EQ(Joined(lines), " * ends *\\ here\n *   second line\n * @param int $a first\n *               second\n"
                             " * @return int\n");
}

TEST(DeclarationHeadersTest, ShortenNames) {
    const std::u16string_view parts[] = {u"App", u"Models"};
    // The names are shortened as seen from App\Models, so names in that namespace lose their
    // prefix.
    syntax::NamingContext naming(syntax::QualifiedName(parts, false, true));
    struct Case {
        std::u16string_view text;
        std::u16string_view expected;
    };
    // Reserved words and empty text come back unchanged, in the case they were written in. A name
    // outside the namespace keeps its leading backslash, and a union of one type with null is
    // turned into the "?" form.
    const Case cases[] = {
        {u"SELF", u"SELF"},
        {u"static", u"static"},
        {u"int", u"int"},
        {u"", u""},
        {u"\\App\\Models\\User&\\App\\Models\\HasName", u"User&HasName"},
        {u"\\App\\Models\\User|null", u"?User"},
        {u"\\Other\\Thing", u"\\Other\\Thing"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Utf8(NameHelpers::ShortenNames(test.text, &naming, true, false, true, nullptr, 0)),
                  Utf8(test.expected))
            << Utf8(test.text);
    // This call differs from those above in its fourth argument. With it set, void is treated like
    // null, so the union again ends up as "?User".
    EXPECT_EQ(Utf8(NameHelpers::ShortenNames(u"void|\\App\\Models\\User", &naming, true, true, true, nullptr, 0)),
              "?User");
}

TEST(DeclarationHeadersTest, Overrideable) {
    ParsedNodes parsed(uR"(<?php
class C {
    public function open() {}
    final public function closed() {}
    private function hidden() {}
    public function __DESTRUCT() {}
})");
    const TypeNode& c = parsed.Type(u"C");
    EXPECT_TRUE(FunctionHelpers::IsOverrideable(&MethodNamed(c, u"open")));
    EXPECT_FALSE(FunctionHelpers::IsOverrideable(&MethodNamed(c, u"closed")));
    EXPECT_FALSE(FunctionHelpers::IsOverrideable(&MethodNamed(c, u"hidden")));
    // The destructor is written in upper case and looked up in lower case. It is public and not
    // final, so the refusal rests on its name, compared without regard to case.
    EXPECT_FALSE(FunctionHelpers::IsOverrideable(&MethodNamed(c, u"__destruct")));
    // Null is a permitted argument and counts as not overrideable.
    EXPECT_FALSE(FunctionHelpers::IsOverrideable(nullptr));
}
