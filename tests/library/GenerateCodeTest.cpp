// The PHP source built-in declarations show when opened: constants,
// properties, routines, whole types with their member regions, and the
// one-line texts the nodes print themselves as.
#include "LibraryNodesSupport.h"

#include "library/nodes/LibraryCodeGenerator.h"
#include "library/nodes/LibraryMethodNode.h"
#include "library/nodes/LibraryVariableNode.h"
#include "library/nodes/PrimitiveTypeExtensionNode.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quorvale::php::library {
namespace {

using manual::model::ConstantOrProperty;
using manual::model::Content;
using manual::model::MemberAttributes;
using manual::model::Type;
using testing::BuildLibrary;
using testing::English;
using testing::Func;
using testing::Param;
using testing::U8;

// An absent optional and an empty string are different inputs: no value means nothing is
// documented, while u"" is a value that happens to be empty. The tests below pass both.
ConstantOrProperty Entry(std::u16string name, MemberAttributes kind, std::optional<std::u16string> value = {},
                         std::optional<std::u16string> type = {}, std::optional<std::u16string> summary = {}) {
    ConstantOrProperty entry;
    entry.Name = std::move(name);
    entry.Attributes = kind;
    entry.Value = std::move(value);
    entry.Type = std::move(type);
    // Summary is set only when a text was given, so entries without one keep the field at its
    // default.
    if (summary)
        entry.Summary = English(std::move(*summary));
    return entry;
}

ConstantOrProperty Constant(std::u16string name, std::optional<std::u16string> value = {},
                            std::optional<std::u16string> type = {}, std::optional<std::u16string> summary = {}) {
    return Entry(std::move(name), MemberAttributes::IsConstant, std::move(value), std::move(type), std::move(summary));
}

// The kind flag is added to the caller's attributes, so a caller passes just visibility and
// modifiers, or nothing at all for a plain property.
ConstantOrProperty Property(std::u16string name, MemberAttributes attributes = MemberAttributes::None,
                            std::optional<std::u16string> value = {}, std::optional<std::u16string> type = {}) {
    return Entry(std::move(name), MemberAttributes::IsProperty | attributes, std::move(value), std::move(type));
}

// The same text fills both return fields. ReturnType feeds the @return line of the comment and
// ReturnTypeHint the header, so a method made here shows its type in both places unless a rule
// suppresses it.
manual::model::Function Method(std::u16string name, MemberAttributes attributes,
                               std::optional<std::u16string> returnHint = {}) {
    manual::model::Function method = Func(std::move(name));
    method.Attributes = attributes;
    method.ReturnType = returnHint;
    method.ReturnTypeHint = returnHint;
    return method;
}

// The expected texts in this file are UTF-8 strings, so generated lines are converted once here
// and can then be compared directly.
std::vector<std::string> U8Lines(const std::vector<std::u16string>& lines) {
    std::vector<std::string> result;
    for (const auto& line : lines)
        result.push_back(U8(line));
    return result;
}

/// The lines of `node`, with the index its declaration line got when it is
/// `target` (-1 otherwise).
struct Generated {
    std::vector<std::string> Lines;
    // GenerateCode receives this by reference and writes to it only on reaching the target, so -1
    // survives as "not met".
    int32_t Line = -1;
};

// Leaving out the target is right for tests that look at the text alone; Line then stays -1.
Generated Generate(const BaseLibraryNode& node, const nodes::INode* target = nullptr) {
    std::vector<std::u16string> lines;
    Generated generated;
    node.GenerateCode(lines, target, generated.Line);
    generated.Lines = U8Lines(lines);
    return generated;
}

std::shared_ptr<LibraryNode> WithConstants(std::vector<ConstantOrProperty> constants) {
    Content content;
    content.Constants = std::move(constants);
    return BuildLibrary(content);
}

std::shared_ptr<LibraryNode> WithTypes(std::vector<Type> types) {
    Content content;
    content.Types = std::move(types);
    return BuildLibrary(content);
}

// The cast is made on a reference, so a node of another kind throws std::bad_cast rather than
// giving a null pointer to check.
const BaseLibraryNode& Declaration(const nodes::INode* node) {
    return dynamic_cast<const BaseLibraryNode&>(*node);
}

// The name has to match in full, namespace included and with the same case. A wrong name throws,
// which ends the test instead of letting it continue with a null node.
const LibraryTypeNode& TypeNamed(const LibraryNode& library, std::u16string_view name) {
    for (const nodes::ITypeNode* type : library.Types())
        if (type->QualifiedName().ToString() == name)
            return dynamic_cast<const LibraryTypeNode&>(*type);
    throw std::logic_error("no such type");
}

TEST(GenerateCode, ConstantsWriteADocCommentOnlyForASummaryOrAType) {
    struct Row {
        const char* why;
        ConstantOrProperty constant;
        std::vector<std::string> expected;
    } rows[] = {
        {"typed value", Constant(u"E_ALL", u"30719", u"int"), {"/**", " * @var int", " */", "const E_ALL = 30719;"}},
        {"neither summary nor type nor value",
         Constant(u"PHP_FOO"),
         {"const PHP_FOO = _ /* value is not documented */;"}},
        // An empty value would leave "= ;".
        {"empty value", Constant(u"PHP_EMPTY", u""), {"const PHP_EMPTY = _ /* value is not documented */;"}},
        {"comment end in the summary",
         Constant(u"X", u"'a'", std::nullopt, u"  Ends */ here  \r\nnext */ */\n\n  last"),
         {"/**", " * Ends *\\ here", " * next *\\ *\\", " * ", " * last", " */", "const X = 'a';"}},
    };
    for (const Row& row : rows) {
        auto library = WithConstants({row.constant});
        const BaseLibraryNode& node = Declaration(library->Constants()[0]);
        const Generated generated = Generate(node, library->Constants()[0]);
        EXPECT_EQ(generated.Lines, row.expected) << row.why;
        // The declaration is the last line written, so its index is one less than the size: 3 for
        // the typed value with its three comment lines, 0 for a constant without a comment.
        EXPECT_EQ(generated.Line, static_cast<int32_t>(row.expected.size()) - 1) << row.why;
    }
}

TEST(GenerateCode, TheLineIsLeftAloneWhenTheTargetIsAnotherNode) {
    auto library = WithConstants({Constant(u"A", u"1"), Constant(u"B", u"2")});
    // 42 is a value that no line in this test can have, so it shows whether the call wrote to the
    // variable.
    int32_t line = 42;
    std::vector<std::u16string> lines{u"<?php // Generated code", u""};
    Declaration(library->Constants()[0]).GenerateCode(lines, library->Constants()[1], line);
    EXPECT_EQ(line, 42);
    Declaration(library->Constants()[1]).GenerateCode(lines, library->Constants()[1], line);
    // The index counts from the start of the vector, including lines that were there before the
    // call. Two opening lines take 0 and 1, A takes 2, and B lands on 3.
    EXPECT_EQ(line, 3);
    EXPECT_EQ(U8(lines[3]), "const B = 2;");
}

TEST(GenerateCode, PropertiesPutReadOnlyBeforeTheVisibilityAndDropStatic) {
    Type type;
    // The type sits in Ns, and its members are written relative to that namespace: Ns\Item becomes
    // Item, while the global Closure needs a leading backslash. The keyword null is left as it is.
    type.Name = u"Ns\\Holder";
    type.ConstantsAndProperties = std::vector{
        Property(u"secret", MemberAttributes::Private | MemberAttributes::IsReadOnly),
        // Books name classes in full without the leading "\".
        Property(u"shared", MemberAttributes::Static, u"[]", u"Ns\\Item|Closure|null"),
        Property(u"guarded", MemberAttributes::Protected, u""),
    };
    auto library = WithTypes({type});
    const LibraryTypeNode& holder = TypeNamed(*library, u"Ns\\Holder");
    std::vector<std::vector<std::string>> fields;
    // OwnFields gives the fields sorted by name, so guarded comes first although it is declared
    // last.
    for (const LibraryFieldNode* field : holder.OwnFields())
        fields.push_back(Generate(*field).Lines);
    const std::vector<std::vector<std::string>> expected{
        // An empty default writes no "= ".
        {"protected $guarded;"},
        {"readonly private $secret;"},
        {"/**", " * @var Item|\\Closure|null", " */", "public $shared = [];"},
    };
    // shared was given no visibility and is written as public, whereas the explicit private and
    // protected are kept. The lines have no tab, because indentation belongs to the text of the
    // whole type.
    EXPECT_EQ(fields, expected);
}

TEST(GenerateCode, RoutinesEndInAHiddenBodyUnlessInterfaceOrAbstract) {
    // An abstract class can hold both kinds of method, so the ending has to follow each method's
    // own flag: area is abstract and ends in a semicolon, while make in the same class gets a
    // body.
    Type shape;
    shape.Name = u"Shape";
    shape.Attributes = MemberAttributes::Abstract;
    shape.Methods = std::vector{
        Method(u"area", MemberAttributes::Protected | MemberAttributes::Abstract, u"float"),
        Method(u"make", MemberAttributes::Static | MemberAttributes::Final, u"static"),
        Method(u"__construct", MemberAttributes::None, u"void"),
    };
    Type countable;
    countable.Name = u"Sized";
    countable.Attributes = MemberAttributes::IsInterface;
    countable.Methods = std::vector{Method(u"count", MemberAttributes::Abstract, u"int")};
    auto library = WithTypes({shape, countable});

    // A routine's comment comes before its header, so the last line is the header. Keying by name
    // in a map keeps this test independent of the order in which methods are listed.
    auto headers = [](const LibraryTypeNode& type) {
        std::map<std::string, std::string> result;
        for (const LibraryMethodNode* method : type.OwnMethods())
            result[U8(method->Name().View())] = Generate(*method).Lines.back();
        return result;
    };
    // A constructor shows no return type.
    EXPECT_EQ(headers(TypeNamed(*library, u"Shape")),
              (std::map<std::string, std::string>{
                  {"__construct", "function __construct() { /* function body is hidden */ }"},
                  {"area", "protected abstract function area(): float;"},
                  {"make", "final static function make(): static { /* function body is hidden */ }"}}));
    // No "abstract" in an interface.
    EXPECT_EQ(headers(TypeNamed(*library, u"Sized")),
              (std::map<std::string, std::string>{{"count", "function count(): int;"}}));
}

TEST(GenerateCode, FunctionsShowHintsInTheHeaderAndDocumentedTypesInTheComment) {
    // The two flags after the default stand for passing by reference and for taking any number of
    // arguments, and the last argument is the hint. For rest that gives "mixed &...$rest" in the
    // header, while the documented int[] appears in the comment as int, the type of one element.
    manual::model::Function sort = Func(u"array_multisort",
                                        {Param(u"array", u"array", std::nullopt, true, false, u"array"),
                                         Param(u"rest", u"int[]", std::nullopt, true, true, u"mixed")},
                                        u"bool");
    // Func sets just the documented return type. Without this line the header would end without ":
    // bool".
    sort.ReturnTypeHint = u"bool";
    sort.Summary = English(u"Sorts arrays.");
    // Only value carries a hint. The types of length and flags are documentation, so they are left
    // out of the header although their defaults are written.
    manual::model::Function pad =
        Func(u"pad", {Param(u"value", u"string", std::nullopt, false, false, u"string"), Param(u"length", u"int", u"0"),
                      Param(u"flags", u"?int", u"null"), Param(u"extra", std::nullopt, u"")});
    Content content;
    content.Functions = std::vector{sort, pad};
    auto library = BuildLibrary(content);

    const Generated sorted = Generate(Declaration(library->Functions()[0]), library->Functions()[0]);
    EXPECT_EQ(sorted.Lines, (std::vector<std::string>{
                                "/**",
                                " * Sorts arrays.",
                                " *",
                                " * @param array $array",
                                " * @param int $rest",
                                " * @return bool",
                                " */",
                                "function array_multisort(array &$array, mixed &...$rest): bool { /* function body "
                                "is hidden */ }",
                            }));
    // Eight lines are written: the opening at 0, the summary, a separating line, two parameters,
    // the return, the closing at 6, and the header at 7.
    EXPECT_EQ(sorted.Line, 7);
    // Parameters without a hint show none; an empty default shows no "= ".
    EXPECT_EQ(Generate(Declaration(library->Functions()[1])).Lines.back(),
              "function pad(string $value, $length = 0, $flags = null, $extra) { /* function body is hidden */ }");
}

TEST(GenerateCode, DefaultsReflectionCannotShowAreLeftOut) {
    // PHP's reflection writes "<default>" for a default it does not know.
    manual::model::Function rand = Func(u"mt_rand",
                                        {Param(u"min", u"int", u"<default>", false, false, u"int"),
                                         Param(u"max", u"int", u"<default>", false, false, u"int")},
                                        u"int");
    Content content;
    content.Functions = std::vector{rand};
    auto library = BuildLibrary(content);
    // The header also lacks ": int", because int is given here as the documented return type and
    // not as a hint.
    EXPECT_EQ(Generate(Declaration(library->Functions()[0])).Lines.back(),
              "function mt_rand(int $min, int $max) { /* function body is hidden */ }");
}

TEST(GenerateCode, NamespacedGlobalsAreWrittenInsideTheirNamespace) {
    // The namespace is taken from the function's own name. What remains, import_simplexml, is the
    // name in the header.
    manual::model::Function import = Func(
        u"Dom\\import_simplexml", {Param(u"node", u"object", std::nullopt, false, false, u"object")}, u"Dom\\Element");
    import.ReturnTypeHint = u"Dom\\Attr|Dom\\Element";
    Content content;
    content.Functions = std::vector{import};
    content.Constants = std::vector{Constant(u"Dom\\INDEX_SIZE_ERR", u"1", u"int")};
    auto library = BuildLibrary(content);
    const Generated function = Generate(Declaration(library->Functions()[0]), library->Functions()[0]);
    // The comment has no summary here, yet the separating " *" line before the parameters is still
    // written.
    EXPECT_EQ(function.Lines,
              (std::vector<std::string>{
                  "namespace Dom;",
                  "",
                  "/**",
                  " *",
                  " * @param object $node",
                  " * @return Element",
                  " */",
                  "function import_simplexml(object $node): Attr|Element { /* function body is hidden */ }",
              }));
    // The namespace line and the blank line after it count too: they take 0 and 1, the comment
    // runs from 2 to 6, and the header is at 7.
    EXPECT_EQ(function.Line, 7);
    const Generated constant = Generate(Declaration(library->Constants()[0]), library->Constants()[0]);
    EXPECT_EQ(constant.Lines, (std::vector<std::string>{"namespace Dom;", "", "/**", " * @var int", " */",
                                                        "const INDEX_SIZE_ERR = 1;"}));
    // Namespace, blank line and a three-line comment fill 0 to 4, so the declaration is at 5.
    EXPECT_EQ(constant.Line, 5);
}

TEST(GenerateCode, TraitUsesPrintInTheTypesNamespaceBeforeTheRegions) {
    Type type;
    type.Name = u"Ns\\Repository";
    // The text is PHP source holding two statements and a comment, and it is written anew rather
    // than copied. \Ns\Box is in the type's namespace and becomes Box, \Other\Logs keeps its full
    // name, and the doc comment stays with the statement it precedes.
    type.TraitUses = u"/** @use Box<int> */ use \\Ns\\Box; use \\Other\\Logs { log as protected; }";
    // One constant is enough to make a region appear, which shows that trait uses come before it.
    type.ConstantsAndProperties = std::vector{Constant(u"LIMIT", u"10")};
    auto library = WithTypes({type});
    const std::vector<std::string> expected{
        "namespace Ns;",
        "",
        "/**",
        " */",
        "class Repository",
        "{",
        "",
        "\t/**",
        "\t * @use Box<int>",
        "\t */",
        "\tuse Box;",
        "\tuse \\Other\\Logs{log as protected;}",
        "",
        "\t#region Constants",
        "",
        "\tconst LIMIT = 10;",
        "",
        "\t#endregion",
        "}",
    };
    EXPECT_EQ(Generate(TypeNamed(*library, u"Ns\\Repository")).Lines, expected);
}

TEST(GenerateCode, AnEmptyGlobalTypeIsItsCommentHeaderAndBraces) {
    Type type;
    type.Name = u"Plain";
    auto library = WithTypes({type});
    // The same node is both written and targeted. A type gets its comment even with nothing to put
    // in it, so the header stands at index 2, after the two comment lines.
    const Generated generated = Generate(TypeNamed(*library, u"Plain"), &TypeNamed(*library, u"Plain"));
    EXPECT_EQ(generated.Lines, (std::vector<std::string>{"/**", " */", "class Plain", "{", "}"}));
    EXPECT_EQ(generated.Line, 2);
}

TEST(GenerateCode, ANamespacedTypeShortensItsBasesInItsNamespace) {
    Type type;
    type.Name = u"Random\\Engine\\Mt19937";
    type.Attributes = MemberAttributes::Final;
    type.Summary = English(u"An engine.");
    type.TypeArguments = std::vector<std::u16string>{u"T"};
    // Three cases of shortening meet in this type, whose namespace is Random\Engine.
    // Random\Engine\Base lies inside it and becomes Base. The interface Random\Engine shares the
    // namespace's name but lives in Random, so it is written in full with a backslash.
    type.BaseClass = u"Random\\Engine\\Base";
    // PHP has no syntax for type arguments, so the header names plain \IteratorAggregate and the
    // arguments move to an @implements line in the comment.
    type.Interfaces = std::vector<std::u16string>{u"Random\\Engine", u"IteratorAggregate<int, T>"};
    Type iface;
    // Here the namespace is Random, so the same Random\Engine that needed its full name above is
    // shortened to Engine.
    iface.Name = u"Random\\Contract";
    iface.Attributes = MemberAttributes::IsInterface;
    iface.Interfaces = std::vector<std::u16string>{u"Random\\Engine", u"Countable"};
    auto library = WithTypes({type, iface});
    EXPECT_EQ(Generate(TypeNamed(*library, u"Random\\Engine\\Mt19937")).Lines,
              (std::vector<std::string>{
                  "namespace Random\\Engine;",
                  "",
                  "/**",
                  " * An engine.",
                  " * @template T",
                  " * @implements IteratorAggregate<int, T>",
                  " */",
                  "final class Mt19937 extends Base implements \\Random\\Engine, \\IteratorAggregate",
                  "{",
                  "}",
              }));
    // Index 4 is the header, after the namespace, a blank line and a two-line comment. An
    // interface lists its parents after extends, not implements.
    EXPECT_EQ(Generate(TypeNamed(*library, u"Random\\Contract")).Lines[4],
              "interface Contract extends Engine, \\Countable");
}

TEST(GenerateCode, MemberRegionsAreSortedAsPeopleSortAndIndentedByATab) {
    Type type;
    type.Name = u"Sample";
    type.Summary = English(u"A sample.");
    // B is declared before A to show that the region sorts by name. A has a type and B has neither
    // type nor summary, so only A gets a comment.
    type.ConstantsAndProperties = std::vector{
        Constant(u"B", u"2"),
        Constant(u"A", u"1", u"int"),
        Property(u"items", MemberAttributes::None, std::nullopt, u"string"),
    };
    manual::model::Function run = Method(u"run", MemberAttributes::None);
    run.Parameters = std::vector{Param(u"times", u"int", std::nullopt, false, false, u"int")};
    // A method known just from a doc comment is written among the others like a declared one.
    manual::model::Function helper = Method(u"helper", MemberAttributes::IsFromDocBlock, u"void");
    // The declared order is run, __construct, helper; the expected text has __construct, helper,
    // run.
    type.Methods = std::vector{run, Method(u"__construct", MemberAttributes::None), helper};
    auto library = WithTypes({type});
    const LibraryTypeNode& sample = TypeNamed(*library, u"Sample");
    // If no method matched, this would stay null, the reported line would remain -1, and the last
    // check would fail.
    const LibraryMethodNode* target = nullptr;
    for (const LibraryMethodNode* method : sample.OwnMethods())
        if (method->Name().View() == u"run")
            target = method;

    // The whole type is written while the target is one of its members, so the line found is the
    // member's position within the full text.
    const Generated generated = Generate(sample, target);
    const std::vector<std::string> expected{
        "/**",
        " * A sample.",
        " */",
        "class Sample",
        "{",
        "\t#region Constants",
        "",
        "\t/**",
        "\t * @var int",
        "\t */",
        "\tconst A = 1;",
        "",
        "\tconst B = 2;",
        "",
        "\t#endregion",
        "",
        "\t#region Properties",
        "",
        "\t/**",
        "\t * @var string",
        "\t */",
        "\tpublic $items;",
        "",
        "\t#endregion",
        "",
        "\t#region Functions",
        "",
        "\t/**",
        "\t */",
        "\tfunction __construct() { /* function body is hidden */ }",
        "",
        "\t/**",
        "\t * @return void",
        "\t */",
        "\tfunction helper(): void { /* function body is hidden */ }",
        "",
        "\t/**",
        "\t *",
        "\t * @param int $times",
        "\t */",
        "\tfunction run(int $times) { /* function body is hidden */ }",
        "",
        "\t#endregion",
        "}",
    };
    EXPECT_EQ(generated.Lines, expected);
    // Counting from 0, the Functions region opens at 25, __construct is at 29 and helper at 34.
    // The comment of run takes 36 to 39, which puts its header at 40.
    EXPECT_EQ(generated.Line, 40);
}

TEST(GenerateCode, VariablesHaveNoSourceAndTheLibraryWritesNothing) {
    LibraryVariableNode variable(u"argv", u"array", nullptr, nullptr, std::nullopt, std::nullopt);
    std::vector<std::u16string> lines;
    int32_t line = -1;
    // The lines vector is not cleared after this call, so the emptiness check below also shows
    // that nothing was written before the exception.
    EXPECT_THROW(variable.GenerateCode(lines, &variable, line), NotSupportedException);
    auto library = WithConstants({Constant(u"A", u"1")});
    // The library is passed as its own target, and still the line stays at -1: it accepts the call
    // without throwing, but has no declaration to report.
    library->GenerateCode(lines, library.get(), line);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(line, -1);
}

TEST(LibraryNodeToString, NamesTheKindOfDeclaration) {
    Type strings;
    strings.Name = u"Ns\\Strings";
    strings.Attributes = MemberAttributes::Final;
    manual::model::Function pad =
        Func(u"pad", {Param(u"value", u"string", std::nullopt, false, false, u"string"), Param(u"length", u"int")},
             u"string");
    pad.Attributes = MemberAttributes::Static;
    pad.ReturnTypeHint = u"string";
    strings.Methods = std::vector{pad, Method(u"magic", MemberAttributes::IsFromDocBlock, u"void")};
    Type shape;
    shape.Name = u"Shape";
    shape.Attributes = MemberAttributes::Abstract;
    // A base class is set so that its absence from the printed text means something.
    shape.BaseClass = u"Base";
    Type contract;
    contract.Name = u"A\\Contract";
    contract.Attributes = MemberAttributes::IsInterface;
    contract.Interfaces = std::vector<std::u16string>{u"Countable"};
    Type mixin;
    mixin.Name = u"Mixin";
    mixin.Attributes = MemberAttributes::IsTrait;
    Type suit;
    suit.Name = u"Suit";
    suit.Attributes = MemberAttributes::IsEnum;
    manual::model::Function strlen =
        Func(u"strlen", {Param(u"string", u"string", std::nullopt, false, false, u"string")}, u"int");
    Content content;
    content.Types = std::vector{strings, shape, contract, mixin, suit};
    content.Functions = std::vector{strlen};
    auto library = BuildLibrary(content);

    // The lookup uses the full name and the text repeats it in full, unlike generated source,
    // which splits off the namespace.
    const auto typeText = [&](std::u16string_view name) { return U8(TypeNamed(*library, name).ToString()); };
    EXPECT_EQ(typeText(u"Ns\\Strings"), "Library: final class Ns\\Strings");
    // No bases in the text.
    EXPECT_EQ(typeText(u"Shape"), "Library: abstract class Shape");
    EXPECT_EQ(typeText(u"A\\Contract"), "Library: interface A\\Contract");
    EXPECT_EQ(typeText(u"Mixin"), "Library: trait Mixin");
    EXPECT_EQ(typeText(u"Suit"), "Library: enum Suit");

    const auto& function = dynamic_cast<const LibraryFunctionNodeBase&>(*library->Functions()[0]);
    EXPECT_EQ(U8(function.ToString()), "Library: function strlen(string $string): int");

    const LibraryTypeNode& type = TypeNamed(*library, u"Ns\\Strings");
    const LibraryMethodNode* padNode = nullptr;
    const LibraryMethodNode* magicNode = nullptr;
    // The condition picks which of the two pointers receives the assignment, so the methods are
    // told apart by origin and not by their order.
    for (const LibraryMethodNode* method : type.OwnMethods())
        (method->IsFromDocBlock() ? magicNode : padNode) = method;
    ASSERT_TRUE(padNode && magicNode);
    // length has a documented type but no hint, and still prints as "int $length". Generated
    // headers would leave that type out. The static modifier is not printed either.
    EXPECT_EQ(U8(padNode->ToString()), "Library: function pad(string $value, int $length): string");
    EXPECT_EQ(U8(magicNode->ToString()), "Library (@method): function magic(): void");

    // The extension hides the parameter that receives the value.
    PrimitiveTypeExtensionNode::ExtensionMethodNode extension(library->Share<nodes::IMethodNode>(padNode));
    // With value hidden, length moves to the front, the return type is kept, and the prefix
    // changes from "Library:" to "(extension)".
    EXPECT_EQ(U8(extension.ToString()), "(extension) function pad(int $length): string");
}

} // namespace
} // namespace quorvale::php::library
