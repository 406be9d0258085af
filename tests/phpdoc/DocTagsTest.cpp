/*
 * Parses short comments and checks what comes out: the class of each tag, its type, variable and
 * text, and the spans that lead back into the file. Most tests go through one helper that keeps
 * the text, the tag list and the summary together, so the tags they inspect stay alive. The last
 * tests turn to the parser for @see targets and to the catalog that maps names to tag classes,
 * snippets and links.
 */
#include "phpdoc/DocParser.h"
#include "phpdoc/DocTagsCatalog.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::php::syntax::Span;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace ast = quorvale::php::syntax::ast;

// Owns the tag list, so references taken from it are valid as long as this object is. A test
// either keeps it in a local or finishes with it inside one expression.
struct Parsed {
    std::u16string text;
    std::unique_ptr<DocTagList> tags;
    std::string summary;
    const CommonTag* first() const { return tags ? tags->First() : nullptr; }
    template <class T>
    const T& Only() const {
        // Looks at the first tag and does not check that it is alone. EXPECT_ is used because the
        // ASSERT_ macros return without a value, which a function returning a reference can't do.
        const auto* tag = first();
        EXPECT_NE(tag, nullptr);
        const auto* typed = dynamic_cast<const T*>(tag);
        EXPECT_NE(typed, nullptr) << "tag class";
        return *typed;
    }
};

// The offset stands for the comment's position in the file and shifts the spans, not the texts.
Parsed ParseDoc(std::string_view comment, int32_t offset = 0) {
    Parsed result;
    result.text = Utf8ToUtf16(comment);
    quorvale::text::SharedString summary;
    result.tags = DocParser::Parse(result.text, offset, nullptr, summary);
    result.summary = Utf16ToUtf8(summary.View());
    return result;
}

// The marker lets the tables tell a part that is absent from one that is present but empty.
std::string U8(const quorvale::text::SharedString& s) {
    return s.IsNull() ? "<null>" : Utf16ToUtf8(s.View());
}

TEST(DocParseTest, SummaryAndTags) {
    auto a = ParseDoc("/** Returns the sum. */");
    EXPECT_EQ(a.summary, "Returns the sum.");
    EXPECT_EQ(a.first(), nullptr);

    auto b = ParseDoc("/**\n * Summary line.\n *\n * Description\n *   indented.\n * @param int $x The x.\n */");
    // The blank line stays as a paragraph break. Of the three blanks before "indented." one
    // belongs to the line's " * " prefix and is dropped; the other two are kept.
    EXPECT_EQ(b.summary, "Summary line.\n\nDescription\n  indented.");
    const auto& param = b.Only<ParamTag>();
    EXPECT_EQ(U8(param.Text()), "The x.");
    EXPECT_EQ(U8(param.TypeName()), "int");
    EXPECT_EQ(U8(param.VariableName()), "x");

    auto c = ParseDoc("/** @deprecated */", 50);
    EXPECT_EQ(c.summary, "");
    const auto& deprecated = c.Only<DeprecatedTag>();
    EXPECT_EQ(U8(deprecated.Text()), "");
    // "@" is at index 4, so the span starts at 50 + 4. Its length is 11 for "@deprecated" plus 1
    // for the blank.
    EXPECT_EQ(deprecated.Span(), Span(54, 12)); // "@deprecated" and its blank

    auto d = ParseDoc("/** @PARAM int $x\n * @Foo\\Bar(1)\n * second line\n */");
    ASSERT_EQ(d.tags->Count(), 2u);
    // A known tag takes its catalog spelling, whatever the case in the comment.
    EXPECT_EQ(U8((*d.tags)[0].Name()), "param");
    EXPECT_NE(dynamic_cast<const ParamTag*>(&(*d.tags)[0]), nullptr);
    EXPECT_EQ(U8((*d.tags)[1].Name()), "Foo");
    EXPECT_NE(dynamic_cast<const UnknownTag*>(&(*d.tags)[1]), nullptr);
    // The name ends at the backslash, and what follows belongs to the text together with the next
    // line.
    EXPECT_EQ(U8((*d.tags)[1].Text()), "\\Bar(1)\nsecond line");
    EXPECT_EQ((*d.tags)[0].Next(), &(*d.tags)[1]);
}

// Type, variable and remaining text of the first tag.
std::string Typed(std::string_view tagLine) {
    // Joins the three parts with "|", so each case checks how a line is divided and not just one
    // part of it.
    auto parsed = ParseDoc("/** " + std::string(tagLine) + " */");
    const auto* tag = dynamic_cast<const TypeVarDescTag*>(parsed.first());
    if (!tag)
        return "<not typed>";
    return U8(tag->TypeName()) + "|" + U8(tag->VariableName()) + "|" + U8(tag->Text());
}

TEST(TypeVarDescTagTest, ReadsTypeVariableAndDescription) {
    struct Case {
        const char* line;
        const char* expected;
    };
    // The division depends on the tag. @param takes a variable and, after a leading "optional" or
    // as a bracketed type, even a type behind it, while the "int" in "$x int" stays text. @return
    // takes none: "int $x" leaves "$x" in the text, but after "array" the variable is dropped. A
    // name followed directly by "[" is not a variable either, so "$x[]" remains text as a whole.
    const Case cases[] = {
        {"@param int $x the count", "int|x|the count"},
        {"@param optional $x int", "int|x|"},
        {"@param optional $x", "<null>|x|"},
        {"@param $x (int)", "(int)|x|"},
        {"@param $x int", "<null>|x|int"},
        {"@return", "<null>|<null>|"},
        {"@param ...$rest", "<null>|rest|"},
        // A by-reference parameter keeps its variable.
        {"@param array &$out the result", "array|out|the result"},
        {"@param int &...$refs", "int|refs|"},
        {"@param &", "<null>|<null>|&"},
        {"@param ..$x", "<null>|<null>|..$x"},
        {"@param int $x[]", "int|<null>|$x[]"},
        {"@var int", "int|<null>|"},
        {"@var int $x", "int|x|"},
        {"@return int $x", "int|<null>|$x"},
        {"@return array $x rest", "array|<null>|rest"},
        {"@param callable(int): void $f run", "callable(int): void|f|run"},
        {"@throws \\RuntimeException when", "\\RuntimeException|<null>|when"},
        {"@param-closure-this Foo $x", "callable(Foo $this)|x|"},
        // A one-line brace text is a description, not an empty shape.
        {"@param array $x {@link https://example.com}", "array|x|{@link https://example.com}"},
        {"@param array $x { a one-line note }", "array|x|{ a one-line note }"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Typed(c.line), c.expected) << c.line;
}

TEST(TypeVarDescTagTest, SpansAndTextForms) {
    auto parsed = ParseDoc("/** @param int $x the count */", 1000);
    const auto& tag = parsed.Only<ParamTag>();
    // Counting from 1000, "@" is at 4, "int" at 11 and "$x" at 15. The spans take in the "$" and
    // the "@", which the names themselves leave out.
    EXPECT_EQ(tag.TypeNameSpan(), Span(1011, 3));
    EXPECT_EQ(tag.VariableNameSpan(), Span(1015, 2));
    EXPECT_EQ(tag.NameSpan(), Span(1004, 6));
    EXPECT_EQ(Utf16ToUtf8(tag.ToString()), "@param int $x the count");
    auto closure = ParseDoc("/** @param-closure-this Foo $x */");
    // The type shown for this tag is composed as "callable(Foo $this)" and does not occur in the
    // comment, so it has no span.
    EXPECT_FALSE(closure.Only<ParamClosureThisTag>().TypeNameSpan().IsValid());
    auto throws = ParseDoc("/** @throws E text */");
    // The text form of @throws ends after the type, while the @param above keeps its description.
    EXPECT_EQ(Utf16ToUtf8(throws.first()->ToString()), "@throws E");
}

TEST(TypeVarDescTagTest, WordPressStructuredDescriptions) {
    auto flat = ParseDoc("/**\n * @param array $args {\n *     Optional. Arguments.\n *\n *     @type string $name The "
                         "name.\n *     @type int $count The count.\n * }\n */");
    const auto& tag = flat.Only<ParamTag>();
    // Each "@type" line becomes a key of the shape. The text before the first entry remains as the
    // tag's description; the entries' own descriptions are not part of the type.
    EXPECT_EQ(U8(tag.TypeName()), "array{name:string,count:int}");
    EXPECT_EQ(U8(tag.Text()), "Optional. Arguments.");
    // As the shape is assembled from several lines, there is no single stretch of the file to
    // point at.
    EXPECT_FALSE(tag.TypeNameSpan().IsValid());

    auto list = ParseDoc("/**\n * @param string[] $a {\n *     @type int\n *     @type string\n * }\n */");
    // The declared "string[]" is kept and joined with the shape, whereas a plain "array" above is
    // replaced by it. Entries without a variable are numbered from 0.
    EXPECT_EQ(U8(list.Only<ParamTag>().TypeName()), "string[]|array{0:int,1:string}");

    auto nested = ParseDoc("/**\n * @param array $a {\n *     @type array $inner {\n *         @type int $n\n *     }\n"
                           " *     @type bool $b\n * }\n */");
    // The inner block is read the same way and its shape takes the place of the entry's "array".
    // The outer list then goes on with "$b".
    EXPECT_EQ(U8(nested.Only<ParamTag>().TypeName()), "array{inner:array{n:int},b:bool}");

    // Lines at another column than the first entry are not entries.
    auto indented = ParseDoc("/**\n * @param array $a {\n *     @type int $x\n *       @type int $y\n * }\n */");
    EXPECT_EQ(U8(indented.Only<ParamTag>().TypeName()), "array{x:int}");

    // Unclosed: no structure, the braces stay in the text.
    auto unclosed = ParseDoc("/**\n * @param array $a {\n *     @type int $x\n */");
    EXPECT_EQ(U8(unclosed.Only<ParamTag>().TypeName()), "array");
}

TEST(CommonTagsTest, AccessNameAndAliases) {
    // The codes checked here are 2 for protected and 1 for private. An unknown word gives 0 and
    // stays available as the text.
    EXPECT_EQ(ParseDoc("/** @access protected */").Only<AccessTag>().Access(), 2);
    auto foo = ParseDoc("/** @access foo */");
    EXPECT_EQ(foo.Only<AccessTag>().Access(), 0);
    EXPECT_EQ(U8(foo.first()->Text()), "foo");
    EXPECT_EQ(ParseDoc("/** @private */").Only<AccessTag>().Access(), 1);
    // The short form is written out as @access, with a blank after the modifier.
    EXPECT_EQ(Utf16ToUtf8(ParseDoc("/** @private */").first()->ToString()), "@access private ");

    quorvale::php::syntax::VariableNameRef var;
    EXPECT_TRUE(ParseDoc("/** @name $foo bar */").Only<NameTag>().HasVariableName(var));
    EXPECT_EQ(var.Name().View(), u"foo");
    // The "$" may be missing, but there has to be a name. The variable is reused from the call
    // before, so its value is checked before this line.
    EXPECT_TRUE(ParseDoc("/** @name foo */").Only<NameTag>().HasVariableName(var));
    EXPECT_FALSE(ParseDoc("/** @name */").Only<NameTag>().HasVariableName(var));

    struct Case {
        const char* line;
        const char* identifier;
        const char* type;
        const char* text;
    };
    // Expectations are the identifier, the type and the text that is left. The words "of" and
    // "from" count as keywords only when complete: a lone "of" and "fromOther" fall back into the
    // text. With "as P" the identifier is the new local name and not the imported one.
    const Case cases[] = {
        {"@template T", "T", "<null>", ""},
        {"@template T of Foo", "T", "Foo", ""},
        {"@template T of", "T", "<null>", "of"},
        {"@template-covariant T", "T", "<null>", ""},
        {"@phpstan-type Pair", "Pair", "<null>", ""},
        {"@phpstan-type Pair = int|string", "Pair", "int|string", ""},
        {"@phpstan-type Pair=int|string", "Pair", "int|string", ""},
        {"@phpstan-type Pair int|string", "Pair", "int|string", ""},
        {"@psalm-import-type Pair from Other", "Pair", "<null>", ""},
        {"@psalm-import-type Pair from Other as P", "P", "<null>", ""},
        {"@psalm-import-type Pair fromOther", "Pair", "<null>", "fromOther"},
    };
    for (const auto& c : cases) {
        auto parsed = ParseDoc("/** " + std::string(c.line) + " */");
        const auto* tag = dynamic_cast<const TypeAliasTag*>(parsed.first());
        ASSERT_NE(tag, nullptr) << c.line;
        EXPECT_EQ(U8(tag->IdentifierName()), c.identifier) << c.line;
        EXPECT_EQ(U8(tag->TypeName()), c.type) << c.line;
        EXPECT_EQ(U8(tag->Text()), c.text) << c.line;
    }
    quorvale::text::SharedString type, from;
    auto import = ParseDoc("/** @psalm-import-type Pair from Other as P */");
    // Here the imported type's own name comes back, "Pair", although IdentifierName gives "P" for
    // the same line.
    EXPECT_TRUE(import.first() && dynamic_cast<const TypeAliasTag*>(import.first())->IsImportType(type, from));
    EXPECT_EQ(U8(type), "Pair");
    EXPECT_EQ(U8(from), "Other");
    EXPECT_FALSE(dynamic_cast<const TypeAliasTag*>(ParseDoc("/** @psalm-import-type Pair fromOther */").first())
                     ->IsImportType(type, from));
    TypeTag made(u"Alias", u"int");
    // This tag is built from strings and not from a comment, so the span counts from 0 and covers
    // the 5 letters of "Alias".
    EXPECT_EQ(made.Identifier().Span(), Span(0, 5));
    EXPECT_EQ(U8(made.Name()), "type");
}

// The flags are compared as a whole, so an unexpected extra flag fails a case as much as a missing
// one. The parameter count sets a null list (-1) apart from an empty one (0).
struct MethodCase {
    const char* line;
    const char* name;
    uint8_t flags;
    const char* type;
    int parameters; // -1: no list
};

TEST(MethodTagTest, NamesFlagsAndTypes) {
    // A single "static" before the name is the modifier, and a second one is the return type.
    // "$this" sets a flag and leaves the type null. A type in front of the name wins over one
    // after the list. "foo()" has no list, while the unclosed "f(int $a" has an empty one.
    const MethodCase cases[] = {
        {"@method static foo()", "foo", MethodTag::Static, "<null>", -1},
        {"@method static static foo()", "foo", MethodTag::Static | MethodTag::ReturnsStatic, "static", -1},
        {"@method $this with(string $x)", "with", MethodTag::ReturnsStatic, "<null>", 1},
        {"@method Foo &bar()", "bar", MethodTag::ReturnsReference, "Foo", -1},
        {"@method bar() static", "bar", MethodTag::Static, "<null>", -1},
        {"@method int foo($a, string $b = 'x', int ...$rest)", "foo", 0, "int", 3},
        {"@method void f(int $a", "f", 0, "void", 0},
        {"@method array<int, string> pairs(): int", "pairs", 0, "array<int, string>", 0},
    };
    for (const auto& c : cases) {
        auto parsed = ParseDoc("/** " + std::string(c.line) + " */");
        const auto& tag = parsed.Only<MethodTag>();
        EXPECT_EQ(U8(tag.MethodName()), c.name) << c.line;
        EXPECT_EQ(tag.Flags(), c.flags) << c.line;
        EXPECT_EQ(U8(tag.TypeName()), c.type) << c.line;
        EXPECT_EQ(tag.Parameters() ? static_cast<int>(tag.Parameters()->size()) : -1, c.parameters) << c.line;
    }
}

TEST(MethodTagTest, ParametersAndDefaults) {
    auto parsed = ParseDoc("/** @method int foo($a, string $b = 'x', int ...$rest, &$r = null) */");
    const auto& params = *parsed.Only<MethodTag>().Parameters();
    // Stops here if the count is wrong, because the lines below index the list directly.
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0]->Name().View(), u"a");
    EXPECT_EQ(params[1]->Name().View(), u"b");
    auto* b = dynamic_cast<ast::StringLiteral*>(params[1]->DefaultValue());
    ASSERT_NE(b, nullptr);
    // The type hint "string" becomes a primitive type and not a class name.
    EXPECT_NE(dynamic_cast<ast::PrimitiveTypeRef*>(params[1]->TypeHint()), nullptr);
    EXPECT_TRUE(params[2]->IsVariadicParam());
    EXPECT_TRUE(params[3]->PassedByRef());
    EXPECT_NE(dynamic_cast<ast::NullLiteral*>(params[3]->DefaultValue()), nullptr);

    auto defaults =
        ParseDoc("/** @method void f($a = [1, 2], $c = -5, $d = 1.5e3, $e = NULL, $f = array(), $g = Foo::BAR, "
                 "$h = PHP_EOL, $i = 0x1A, $j = array( ), $k = true) */");
    const auto& d = *defaults.Only<MethodTag>().Parameters();
    ASSERT_EQ(d.size(), 10u);
    auto* a = dynamic_cast<ast::ArrayEx*>(d[0]->DefaultValue());
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsShortSyntax());
    auto* c = dynamic_cast<ast::LongIntLiteral*>(d[1]->DefaultValue());
    ASSERT_NE(c, nullptr);
    // The sign is part of the literal's value; there is no separate minus expression around it.
    EXPECT_EQ(c->Value(), -5);
    auto* dd = dynamic_cast<ast::DoubleLiteral*>(d[2]->DefaultValue());
    ASSERT_NE(dd, nullptr);
    EXPECT_EQ(dd->Value(), 1500.0);
    // Written NULL in the comment, so the keyword is matched without regard to case.
    EXPECT_NE(dynamic_cast<ast::NullLiteral*>(d[3]->DefaultValue()), nullptr);
    // «array()» is read with its own parentheses and does not end the list.
    auto* f = dynamic_cast<ast::ArrayEx*>(d[4]->DefaultValue());
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->IsShortSyntax());
    auto* g = dynamic_cast<ast::DirectClassConstUse*>(d[5]->DefaultValue());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Name().View(), u"BAR");
    EXPECT_NE(dynamic_cast<ast::GlobalConstUse*>(d[6]->DefaultValue()), nullptr);
    // The hexadecimal form is not taken as a default, yet the parameter itself is kept and the
    // ones after it are still read.
    EXPECT_EQ(d[7]->DefaultValue(), nullptr);
    // A blank between the parentheses changes nothing: "array( )" is read like "array()".
    EXPECT_NE(dynamic_cast<ast::ArrayEx*>(d[8]->DefaultValue()), nullptr);
    EXPECT_NE(dynamic_cast<ast::BoolLiteral*>(d[9]->DefaultValue()), nullptr);
}

TEST(SeeTagTest, ParseSee) {
    std::u16string description;
    Span url;
    quorvale::php::syntax::QualifiedNameRef cls, fn, plain;
    quorvale::php::syntax::NameRef member;
    // The same variables serve all calls, so each case checks just the parts its own form fills: a
    // URL, a class with member, a function, or a plain name.
    ASSERT_TRUE(SeeTag::ParseSee(u"https://example.com/x word", 10, description, url, cls, member, fn, plain));
    EXPECT_EQ(url, Span(10, 21));
    EXPECT_EQ(description, u"word");
    ASSERT_TRUE(SeeTag::ParseSee(u"Foo::bar() text", 0, description, url, cls, member, fn, plain));
    EXPECT_EQ(cls.QualifiedName().ToString(), u"Foo");
    EXPECT_EQ(member.Name().View(), u"bar");
    EXPECT_EQ(description, u"text");
    ASSERT_TRUE(SeeTag::ParseSee(u"Foo::", 0, description, url, cls, member, fn, plain));
    // The member name is missing after "::", but its empty span still marks position 5, where it
    // would begin.
    EXPECT_EQ(member.Span(), Span(5, 0));
    ASSERT_TRUE(SeeTag::ParseSee(u"strlen()", 0, description, url, cls, member, fn, plain));
    EXPECT_EQ(fn.QualifiedName().ToString(), u"strlen");
    ASSERT_TRUE(SeeTag::ParseSee(u"Foo", 0, description, url, cls, member, fn, plain));
    EXPECT_EQ(plain.QualifiedName().ToString(), u"Foo");
    ASSERT_TRUE(SeeTag::ParseSee(u"file.php", 0, description, url, cls, member, fn, plain));
    // "file.php" is taken as a target of the URL kind, over all its 8 characters, and not as a
    // name.
    EXPECT_EQ(url, Span(0, 8));
    EXPECT_FALSE(SeeTag::ParseSee(u"", 0, description, url, cls, member, fn, plain));

    auto see = ParseDoc("/** @see Foo::bar() */", 7);
    const auto& tag = see.Only<SeeTag>();
    // "@" lies at 4 and "@see " takes 5 characters, so the text starts at 9, plus the offset 7.
    EXPECT_EQ(tag.TextStart(), 16);
    EXPECT_EQ(U8(tag.Text()), "Foo::bar()");
    auto provider = ParseDoc("/** @dataProvider */", 3);
    // Without a function name the span is empty and lies at the tag's own start, 4 + 3.
    EXPECT_EQ(provider.Only<DataProviderTag>().FunctionName().Span(), Span(7, 0));
}

TEST(DocTagsCatalogTest, NamesClassesSnippetsAndLinks) {
    const auto& catalog = DocTagsCatalog::Instance();
    // A fixed count, so adding or removing a catalog entry means changing this number, and
    // possibly the two totals at the end.
    EXPECT_EQ(catalog.Descriptors().size(), 107u);
    std::set<std::u16string> folded;
    for (const auto& d : catalog.Descriptors()) {
        std::u16string key(d.TagName);
        for (auto& ch : key)
            ch = static_cast<char16_t>(std::tolower(ch));
        // Fails if two names differ only in case, which would make a lookup that ignores case
        // ambiguous.
        EXPECT_TRUE(folded.insert(key).second);
        auto tag = catalog.Create(d.TagName);
        EXPECT_EQ(tag->Name().View(), d.TagName);
        // Each catalog name has to lead to a class of its own kind; UnknownTag is left for names
        // outside the catalog.
        EXPECT_EQ(dynamic_cast<UnknownTag*>(tag.get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<ParamTag*>(catalog.Create(u"PHPStan-Param").get()), nullptr);
    EXPECT_EQ(catalog.Create(u"PHPStan-Param")->Name().View(), u"phpstan-param");
    EXPECT_NE(dynamic_cast<ParamOutTag*>(catalog.Create(u"psalm-param-out").get()), nullptr);
    EXPECT_NE(dynamic_cast<ParamClosureThisTag*>(catalog.Create(u"param-closure-this").get()), nullptr);
    EXPECT_EQ(catalog.Create(u"INHERITDOC")->Name().View(), u"inheritDoc");
    auto custom = catalog.Create(u"custom");
    EXPECT_NE(dynamic_cast<UnknownTag*>(custom.get()), nullptr);
    // A name outside the catalog is kept as it was given, since there is no catalog spelling to
    // replace it.
    EXPECT_EQ(custom->Name().View(), u"custom");
    std::optional<std::u16string_view> s;
    EXPECT_TRUE(catalog.TryGetTagSnippet(u"param", s));
    EXPECT_EQ(*s, u"@param ${1:mixed} $${2:name}");
    // Both misses return false, but they differ in the out value: a known tag without a snippet
    // leaves it set, an unknown tag leaves it without a value.
    EXPECT_FALSE(catalog.TryGetTagSnippet(u"psalm-param", s));
    EXPECT_EQ(*s, u"");
    EXPECT_FALSE(catalog.TryGetTagSnippet(u"nosuchtag", s));
    EXPECT_FALSE(s.has_value());
    EXPECT_TRUE(catalog.TryGetTagUri(u"suppresswarnings", s));
    EXPECT_FALSE(catalog.TryGetTagUri(u"param", s));
    int snippets = 0, links = 0;
    for (const auto& d : catalog.Descriptors()) {
        // Adding the comparison's bool counts 1 for each descriptor that has a snippet, and the
        // next line does the same for links.
        snippets += !d.Snippet.empty();
        links += d.Uri.has_value();
    }
    EXPECT_EQ(snippets, 32);
    EXPECT_EQ(links, 3);
}

} // namespace
