// The synthetic completion nodes: their names, replacement texts and
// summaries (exact, with their CR LF line ends), the values of magic
// constants at the caret, the override stubs with only declarable types,
// and `$this`'s fallback to the routine's own class.
#include "../nodes/DeclNodesSupport.h"
#include "../nodes/SemanticParseSupport.h"
#include "ParsedCaret.h"

#include "codesense/tables/ArrayKeyNode.h"
#include "codesense/tables/DeclarableType.h"
#include "codesense/tables/DocTagKeywordNode.h"
#include "codesense/tables/FileNode.h"
#include "codesense/tables/FunctionOverrideNode.h"
#include "codesense/tables/LabelNode.h"
#include "codesense/tables/NamespaceNode.h"
#include "codesense/tables/PseudoConstNode.h"
#include "codesense/tables/TemplateTypeNode.h"
#include "codesense/tables/VariableNode.h"
#include "library/nodes/ServerVariableProvider.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeAliasTag.h"
#include "syntax/NamingContext.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::codesense::tables {
namespace {

using text::SharedString;
using text::Utf16ToUtf8;

// Gives a text that is present even when it is empty, whereas a default SharedString is null. The
// stubs below depend on the difference: an empty default value is not the same as no default
// value.
SharedString S(std::u16string_view text) {
    return SharedString::Make(text);
}
std::string U8(const SharedString& text) {
    return text.IsNull() ? "<none>" : Utf16ToUtf8(text.View());
}

TEST(ArrayKeyNodeTest, KeysAreQuotedAsPhpReadsThemBackAndSummariesAreCodeBlocks) {
    ArrayKeyNode id(S(u"id"), S(u"int"));
    // The name already carries the quotes, since it is also the text that gets inserted.
    EXPECT_EQ(U8(id.Name()), "'id'");
    EXPECT_EQ(U8(id.Replacement()), "'id'");
    // No span was handed to the node, so it asks for no particular piece of text to be replaced.
    EXPECT_FALSE(id.ReplacementSpan().IsValid());
    EXPECT_EQ(id.Kind(), nodes::NodeKind::Value);
    // This block starts with an empty line and ends right after the fence. The summary of a server
    // key below is the other way round, so the two layouts cannot be swapped.
    EXPECT_EQ(U8(id.Summary()), "\r\n```php\r\narray['id']: int\r\n```\r\n");

    struct Row {
        std::u16string_view Key;
        std::string Quoted;
    };
    const Row rows[] = {
        {u"it's", "'it\\'s'"}, {u"a\\", "'a\\\\'"}, {u"a\\\\b", "'a\\\\\\\\b'"}, {u"", "''"}, {u"x y", "'x y'"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(U8(ArrayKeyNode(S(row.Key), S(u"mixed")).Name()), row.Quoted) << Utf16ToUtf8(row.Key);
}

TEST(ArrayKeyNodeTest, ServerKeysTakeTheirTypesFromTheTableAndUnknownOnesAreMixed) {
    const auto& table = library::ServerVariableProvider::Instance();
    // A key the table lacks is still a usable node: its type falls back to mixed and its summary
    // is the code block with no description.
    ServerVarArrayKeyNode unknown(S(u"NO_SUCH_KEY"), table);
    EXPECT_EQ(U8(unknown.TypeString()), "mixed");
    EXPECT_EQ(U8(unknown.Summary()), "```php\r\n$_SERVER['NO_SUCH_KEY']: mixed\r\n```\r\n\r\n");
    // The type is the table's own word, "integer", and is not shortened to "int".
    EXPECT_EQ(U8(ServerVarArrayKeyNode(S(u"REQUEST_TIME"), table).TypeString()), "integer");
    ServerVarArrayKeyNode self(S(u"PHP_SELF"), table);
    EXPECT_EQ(U8(self.TypeString()), "string");
    const std::string summary = U8(self.Summary());
    // rfind with position 0 can only match at the very start, so this is a test for a prefix. The
    // description that follows comes from the table and is left open; only the line end that
    // closes it is checked next.
    EXPECT_EQ(summary.rfind("```php\r\n$_SERVER['PHP_SELF']: string\r\n```\r\n", 0), 0u) << summary;
    EXPECT_EQ(summary.substr(summary.size() - 2), "\r\n");
}

TEST(KeywordNodesTest, TagNamesAndTypeKeywords) {
    // Without a snippet the name is simply the tag with "@" in front.
    EXPECT_EQ(U8(DocTagKeywordNode(S(u"param"), {}).Name()), "@param");
    DocTagKeywordNode snippet(S(u"return"), S(u"@return ${1:type} $0"));
    // With a snippet the name is the snippet as it will read once inserted: ${1:type} becomes its
    // default text "type" and $0 becomes nothing. The blank before $0 stays, hence the trailing
    // space.
    EXPECT_EQ(U8(snippet.Name()), "@return type ");
    // The snippet itself keeps its placeholders; only the displayed name is reduced.
    EXPECT_EQ(U8(snippet.Snippet()), "@return ${1:type} $0");
    EXPECT_EQ(snippet.Summary().IsNull(), true);
    EXPECT_THROW(DocTagKeywordNode({}, {}), ArgumentNullException);
    EXPECT_EQ(U8(PrimitiveTypeNode(S(u"int")).Name()), "int");
    // An empty keyword is refused as well as a missing one, since it would give an entry with no
    // name.
    EXPECT_THROW(PrimitiveTypeNode(S(u"")), ArgumentException);
    // The missing path is what is refused. The invalid span beside it is an ordinary value,
    // meaning no text to replace.
    EXPECT_THROW(FileNode({}, syntax::Span::Invalid()), ArgumentNullException);
}

TEST(NamespaceNodeTest, PartsAndCount) {
    const std::vector<syntax::Name> names = {syntax::Name(u"A"), syntax::Name(u"B"), syntax::Name(u"C")};
    // The count takes parts from the left, so one list of names can serve every prefix of a
    // namespace.
    EXPECT_EQ(U8(NamespaceNode(names, 2).Name()), "A\\B");
    EXPECT_EQ(U8(NamespaceNode(names, 1).Name()), "A");
    EXPECT_EQ(U8(NamespaceNode(names, 3).Name()), "A\\B\\C");
    // A try block instead of EXPECT_THROW, because the name of the offending parameter is checked
    // too.
    try {
        NamespaceNode(names, 0);
        ADD_FAILURE() << "count 0 accepted";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "parts");
    }
    // The valid counts run from 1 to the number of names; 4 asks for more than the three there
    // are.
    EXPECT_THROW(NamespaceNode(names, 4), ArgumentException);
    // Equal ignoring case, with the namespace hash.
    const NamespaceNode ab(names, 2), lower(syntax::QualifiedName::Parse(u"a\\b", false));
    EXPECT_TRUE(ab == lower);
    // Nodes that compare equal must hash equal, or a hashed container would keep both spellings of
    // one namespace. The hash therefore has to ignore case just as the comparison does.
    EXPECT_EQ(ab.GetHashCode(), lower.GetHashCode());
    // The constant is XORed in, so the node's hash always differs from that of the bare name, yet
    // still depends only on the name.
    EXPECT_EQ(ab.GetHashCode(), ab.QualifiedName().GetHashCode() ^ 0x30201);
}

TEST(FileNodeTest, AFileIsItsOwnPlace) {
    // Created as a shared object because NodeSpan() gives back a smart pointer to the node itself.
    auto file = std::make_shared<FileNode>(S(u"src/lib/file.php"), syntax::Span(4, 3));
    // Both sides are compared as the same base type: the address of a base part can differ from
    // that of the whole object.
    ASSERT_EQ(file->NodeSpan().get(), static_cast<const nodes::INodeSpan*>(file.get()));
    EXPECT_EQ(file->NodeSpan()->PositionInFile(), (syntax::ShortPosition{0, 0}));
    EXPECT_EQ(file->NodeSpan()->RangeInFile(), nodes::PositionRange(0, 0, 0, 0));
    // Two different places are involved: the position is the start of the listed file, while this
    // span, 4 up to 7, is the text to replace in the file being edited.
    EXPECT_EQ(file->ReplacementSpan(), syntax::Span(4, 3));
    // With no replacement text of its own, the node leaves the inserted text to be taken from
    // elsewhere.
    EXPECT_TRUE(file->Replacement().IsNull());
}

TEST(LabelNodeTest, ALabelIsFoundAtItsStatement) {
    auto parse = nodes::testing::ParseSemantic(u"<?php\n  start: echo 1;\n  goto start;");
    const auto labels = nodes::testing::FindAll<syntax::ast::LabelStmt>(parse->Root());
    // Fatal, because labels[0] is read next. The goto must not be counted as a label statement.
    ASSERT_EQ(labels.size(), 1u);
    LabelNode label(labels[0], nullptr);
    EXPECT_EQ(U8(label.Name()), "start");
    EXPECT_EQ(label.Kind(), nodes::NodeKind::Label);
    ASSERT_NE(label.NodeSpan(), nullptr);
    EXPECT_EQ(label.NodeSpan()->Position(), (syntax::ShortPosition{1, 2}));
    EXPECT_THROW(LabelNode(nullptr, nullptr), ArgumentNullException);
}

TEST(DynamicInstanceFieldNodeTest, TheShapesTypeIsCarriedIntoTheAskingTable) {
    auto own = std::make_shared<controlflow::typeref::TypeRefContext>();
    // A mask holds indexes into the table that made it, so it means nothing without that table.
    // That is why the field is given both.
    const nodes::typeref::TypeRefMask mask = own->GetIntTypeMask() | own->GetStringTypeMask();
    DynamicInstanceFieldNode field(own, mask, syntax::Name(u"count"));
    // Asked for by the table the mask came from, the type comes back as the same mask.
    EXPECT_EQ(field.GetExpectedType(*own, nullptr, 0), mask);
    controlflow::typeref::TypeRefContext other;
    other.GetNullTypeMask(); // other indexes differ
    // Here the mask has to be translated: the null type already holds an index in the other table,
    // so the old bits taken over unchanged could name the wrong types.
    const nodes::typeref::TypeRefMask carried = field.GetExpectedType(other, nullptr, 0);
    // Compared as text because the two masks are not expected to be equal; only the types they
    // name are.
    EXPECT_EQ(Utf16ToUtf8(other.ToString(carried)), "int|string");
    EXPECT_EQ(U8(field.VariableKeyword()), "var");
    EXPECT_EQ(U8(field.Name()), "count");
    EXPECT_EQ(field.Kind(), nodes::NodeKind::Field);
    EXPECT_EQ(U8(DynamicInstanceFieldNode::OwnerName().Name().Value()), "object");
}

TEST(TemplateTypeNodeTest, NameSummaryAndPlaceOfTheIdentifier) {
    auto parse = nodes::testing::ParseSemantic(u"<?php\n/** @template T of Foo  the item */\nclass C {}");
    const auto types = nodes::testing::FindAll<syntax::ast::TypeDecl>(parse->Root());
    ASSERT_EQ(types.size(), 1u);
    const auto* block =
        dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(types[0]));
    // Fatal, because the tag list is read through this pointer. It is null when the class has no
    // doc comment or when the comment is of another type.
    ASSERT_NE(block, nullptr);
    const doccomments::TemplateTag* tag = nullptr;
    // Follows the chain of tags and stops at the first template tag. The cast gives null for other
    // tags, which keeps the loop going.
    for (const doccomments::CommonTag* entry = block->Entries(); entry && !tag; entry = entry->NextTag())
        tag = dynamic_cast<const doccomments::TemplateTag*>(entry);
    ASSERT_NE(tag, nullptr);
    // The element that owns the comment is passed along with the tag, because the place in the
    // file is worked out through it. It is shared for the same reason as a file node.
    auto node = std::make_shared<TemplateTypeNode>(tag, types[0]);
    EXPECT_EQ(U8(node->Name()), "T");
    EXPECT_EQ(U8(node->Replacement()), "T");
    // The bound comes first, in backticks, then the description with the extra blanks before it
    // removed. The line break is a plain LF, unlike the CR LF of the array key summaries.
    EXPECT_EQ(U8(node->Summary()), "`Foo`\nthe item");
    EXPECT_EQ(static_cast<int>(node->Kind()), 262160);
    ASSERT_EQ(node->NodeSpan().get(), static_cast<const nodes::INodeSpan*>(node.get()));
    EXPECT_EQ(U8(node->FileName()), "/test/file.php");
    EXPECT_EQ(node->Position(), (syntax::ShortPosition{1, 14}));
    // The range ends just past the one-letter name, so its end column is exclusive.
    EXPECT_EQ(node->RangeInFile(), nodes::PositionRange(1, 14, 1, 15));
    // Without the owning element there is no place.
    EXPECT_EQ(std::make_shared<TemplateTypeNode>(tag, nullptr)->NodeSpan(), nullptr);
    EXPECT_THROW(TemplateTypeNode(nullptr, nullptr), ArgumentNullException);
}

// ---- magic constants ----

struct ConstRow {
    // A value is written as PHP source, with its quotes. "NULL" without quotes is therefore a
    // known value, and "''" a known empty string; both differ from having no value at all.
    std::u16string_view Snippet;
    PseudoConstNode::Kinds Kind;
    const char* Value; // nullptr: no value
};

TEST(PseudoConstNodeTest, ValuesAtTheCaret) {
    using K = PseudoConstNode::Kinds;
    // A closure has no function name and a function has no method name, so both give NULL, whereas
    // the trait name outside a trait is an empty string. The class inside a trait stays unknown
    // because it depends on the class using the trait. The method value joins namespace, class and
    // name: App, C and f give 'App\C::f'.
    const ConstRow rows[] = {
        {u"<?php $x = function() { $0 };", K::Function, "NULL"},
        {u"<?php function run() { $0 }", K::Function, "'run'"},
        {u"<?php $0", K::Trait, "''"},
        {u"<?php trait T { function f() { $0 } }", K::Trait, "'T'"},
        {u"<?php $0", K::Line, nullptr},
        {u"<?php trait T { function f() { $0 } }", K::Class, nullptr},
        {u"<?php $0", K::Class, nullptr},
        {u"<?php class C { function f() { $0 } }", K::Class, "'C'"},
        {u"<?php namespace App; class C { function f() { $0 } }", K::Method, "'App\\C::f'"},
        {u"<?php function run() { $0 }", K::Method, "NULL"},
        {u"<?php $0", K::File, "'/test/file.php'"},
        {u"<?php $0", K::Dir, "'/test'"},
        {u"<?php class C { function f() { $0 } }", K::Property, nullptr},
    };
    for (const ConstRow& row : rows) {
        // Must outlive the node: the context holds plain pointers to the routine and the tree this
        // object owns.
        parser::testing::ParsedCaret caret(row.Snippet);
        PseudoConstNode node(nullptr, row.Kind, {caret.Context(), nullptr});
        const SharedString value = node.KnownValue();
        if (row.Value)
            EXPECT_EQ(U8(value), row.Value) << Utf16ToUtf8(row.Snippet) << " " << U8(node.Name());
        else
            EXPECT_TRUE(value.IsNull()) << Utf16ToUtf8(row.Snippet) << " " << U8(node.Name()) << " = " << U8(value);
    }
}

TEST(PseudoConstNodeTest, NamesTypesAndTheClassConstant) {
    parser::testing::ParsedCaret caret(u"<?php $0");
    PseudoConstNode line(nullptr, PseudoConstNode::Kinds::Line, {caret.Context(), nullptr});
    EXPECT_EQ(U8(line.Name()), "__LINE__");
    // The type is known even where the value is not: the rows above expect no value for the line.
    EXPECT_EQ(U8(line.KnownType()), "int");
    EXPECT_EQ(line.Kind(), nodes::NodeKind::MagicConstant);
    EXPECT_EQ(U8(PseudoConstNode(nullptr, PseudoConstNode::Kinds::Dir, {caret.Context(), nullptr}).KnownType()),
              "string");

    PseudoClassConstNode user(nullptr, 0, syntax::QualifiedName::Parse(u"App\\Models\\User", true));
    // The full name is given without a leading backslash. Separators are not doubled as they are
    // in array keys: PHP keeps a single backslash before a letter in a single-quoted string.
    EXPECT_EQ(U8(user.KnownValue()), "'App\\Models\\User'");
    EXPECT_EQ(U8(user.KnownType()), "string");
    EXPECT_EQ(U8(user.Name()), "class");
    EXPECT_EQ(static_cast<int>(user.Kind()), 1568);
    controlflow::typeref::TypeRefContext table;
    // The type is asked for as a mask of the caller's table, so it is compared with that table's
    // own string mask.
    EXPECT_EQ(user.GetType(table, nullptr), table.GetStringTypeMask());

    PseudoClassConstNode other(nullptr, 1, syntax::QualifiedName::Parse(u"Foo", true));
    // The second argument selects the constant. For 1 there is no member name, and asking for it
    // throws, but value, type text and type mask still answer with null, null and mixed, so
    // callers can ask for those without a guard.
    EXPECT_THROW(other.MemberName(), ArgumentException);
    EXPECT_TRUE(other.KnownValue().IsNull());
    EXPECT_TRUE(other.KnownType().IsNull());
    EXPECT_TRUE(other.GetType(table, nullptr).IsMixed());
}

// ---- override stubs ----

/// A function whose parameters carry native type texts, as built-in
/// declarations give them.
class TextTypedFunction final : public virtual nodes::IFunctionNode {
public:
    struct Param {
        std::u16string Name;
        std::u16string Native; // empty: none
        // Three states: not set means a required parameter, a text is the default to be written,
        // and an empty text means there is a default whose value is not known.
        std::optional<std::u16string> Init;
        bool ByRef = false, Variadic = false;
    };
    TextTypedFunction(std::vector<Param> params, std::u16string returns)
        : params_(std::move(params)), returns_(std::move(returns)) {}

    SharedString Name() const override { return S(u"m"); }
    SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Method; }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return {}; }
    // The requested sources are ignored, so the native text is the only type this function can
    // offer.
    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources) const override { return Hint(returns_); }
    nodes::typeref::TypeRefMask GetReturnType(nodes::typeref::TypeRefContext&, const nodes::typeref::ICallSiteContext*,
                                              const nodes::typeref::AnalysisContext&) const override {
        return nodes::typeref::TypeRefMask::Mixed();
    }
    SharedString ReturnSummary() const override { return {}; }
    // The index is not checked here or in the methods below: it must be from 0 to ParamsCount() -
    // 1.
    SharedString GetParameterName(int32_t i) const override { return S(params_[i].Name); }
    nodes::TypeHintValue GetParameterType(int32_t i, nodes::TypeHintSources) const override {
        return Hint(params_[i].Native);
    }
    SharedString GetParameterSummary(int32_t) const override { return {}; }
    SharedString GetParameterInitValue(int32_t i) const override {
        // A parameter without a default gives a null text, not an empty one; the stub tells the
        // two apart to decide whether to write "=".
        return params_[i].Init ? S(*params_[i].Init) : SharedString();
    }
    bool ReturnsStatic() const override { return false; }
    bool ReturnsByRef() const override { return false; }
    bool IsPure() const override { return false; }
    nodes::NoReturnFlags NoReturnFlags() const override { return nodes::NoReturnFlags::None; }
    int32_t ParamsCount() const override { return static_cast<int32_t>(params_.size()); }
    // Constant, whatever the parameters are. The stubs still show parameters without a default, so
    // whether one is optional must come from its default text and not from this count.
    int32_t RequiredParamsCount() const override { return 0; }
    bool TryGetParamByName(const syntax::VariableName&, int32_t&) const override { return false; }
    nodes::typeref::TypeRefMask GetExpectedParamType(nodes::typeref::TypeRefContext&, int32_t,
                                                     const nodes::typeref::ICallSiteContext*) const override {
        return nodes::typeref::TypeRefMask::Mixed();
    }
    bool IsParamByRef(int32_t i) const override { return params_[i].ByRef; }
    bool IsParamVariadic(int32_t i) const override { return params_[i].Variadic; }

private:
    // No text gives a hint with nothing in it. Otherwise only the text is filled in, so the stub
    // has to read the type from the text alone, with no tree or mask to help.
    static nodes::TypeHintValue Hint(const std::u16string& text) {
        return text.empty() ? nodes::TypeHintValue() : nodes::TypeHintValue(nullptr, S(text), nullptr, nullptr);
    }
    std::vector<Param> params_;
    std::u16string returns_;
    // Kept as a member because QualifiedName() returns a reference to it.
    syntax::QualifiedName name_{syntax::Name(u"m")};
};

// Gives the text an override entry would insert. Without a naming context the stub is written as
// for global code with no aliases. The local context is enough, since the node lives only until
// the text has been converted.
std::string Stub(std::shared_ptr<const nodes::IFunctionNode> function,
                 syntax::LanguageFeatures level = syntax::LanguageFeatures::PhpLevel82,
                 const syntax::NamingContext* naming = nullptr) {
    parser::CodeSenseContext context;
    context.Naming = naming;
    return U8(FunctionOverrideNode(std::move(function), {context, nullptr}, level).Replacement());
}

TEST(FunctionOverrideNodeTest, NativeTypesDeclarableAtTheLevel) {
    using L = syntax::LanguageFeatures;
    struct Row {
        std::u16string Param;  // the native parameter type
        std::u16string Return; // the native return type
        L Level;
        std::string Expected;
    };
    // A type that cannot be declared at the level is left out and the rest of the signature stays.
    // Pairs of rows mark the edge: mixed is dropped at 7.4 and written at 8.0. Parameter and
    // return type are judged apart, as with object and iterable at 7.1. void is never a parameter
    // type, and int[] or list<int> are no PHP declarations at any level.
    const Row rows[] = {
        {u"int", u"", L::PhpLevel82, "m(int $a)"},
        {u"", u"", L::PhpLevel82, "m($a)"},
        {u"?Foo\\Bar", u"", L::PhpLevel82, "m(?\\Foo\\Bar $a)"},
        {u"mixed", u"mixed", L::PhpLevel74, "m($a)"},
        {u"mixed", u"mixed", L::PhpLevel80, "m(mixed $a): mixed"},
        {u"int|string", u"", L::PhpLevel74, "m($a)"},
        {u"int|string|null", u"", L::PhpLevel80, "m(int|string|null $a)"},
        {u"A&B", u"", L::PhpLevel80, "m($a)"},
        {u"A&B", u"", L::PhpLevel81, "m(A&B $a)"},
        {u"(A&B)|null", u"", L::PhpLevel81, "m($a)"},
        {u"(A&B)|null", u"", L::PhpLevel82, "m((A&B)|null $a)"},
        {u"", u"static", L::PhpLevel74, "m($a)"},
        {u"", u"static", L::PhpLevel80, "m($a): static"},
        {u"", u"void", L::PhpLevel82, "m($a): void"},
        {u"void", u"never", L::PhpLevel80, "m($a)"},
        {u"false", u"null", L::PhpLevel81, "m($a)"},
        {u"false", u"null", L::PhpLevel82, "m(false $a): null"},
        {u"?int", u"?int", L::PhpLevel70, "m($a)"},
        {u"object", u"iterable", L::PhpLevel71, "m($a): iterable"},
        {u"int[]", u"list<int>", L::PhpLevel82, "m($a)"},
    };
    for (const Row& row : rows) {
        // The one parameter has no default, so nothing but the types can change the text between
        // rows.
        auto function = std::make_shared<TextTypedFunction>(
            std::vector<TextTypedFunction::Param>{{u"a", row.Param, std::nullopt}}, row.Return);
        EXPECT_EQ(Stub(function, row.Level), row.Expected)
            << Utf16ToUtf8(row.Param) << " / " << Utf16ToUtf8(row.Return);
    }
}

TEST(FunctionOverrideNodeTest, MarksDefaultsAndNamesSkipped) {
    // The second parameter has no name and is left out altogether. An empty default and
    // "<default>" both become "= null", as neither can be written as PHP. The last one shows the
    // order of the marks: "&", then "...", then "$".
    auto function = std::make_shared<TextTypedFunction>(
        std::vector<TextTypedFunction::Param>{{u"a", u"int", u"5"},
                                              {u"", u"int", std::nullopt},
                                              {u"b", u"", u""},
                                              {u"c", u"int", u"<default>"},
                                              {u"rest", u"", std::nullopt, true, true}},
        u"string");
    // A default reflection could not show still makes the parameter optional.
    EXPECT_EQ(Stub(function), "m(int $a = 5, $b = null, int $c = null, &...$rest): string");
    // Names resolve for the place of writing: the caret's namespace and aliases.
    auto typed = std::make_shared<TextTypedFunction>(
        std::vector<TextTypedFunction::Param>{
            {u"a", u"Lib\\Thing", std::nullopt}, {u"b", u"Lib\\Other", std::nullopt}, {u"c", u"Alias", std::nullopt}},
        u"");
    // The place of writing is namespace Lib, so Lib\Thing can be shortened to Thing.
    syntax::NamingContext lib(syntax::QualifiedName(syntax::Name::EmptyBaseName(), {syntax::Name(u"Lib")}, true));
    // This alias takes the short name: written as Other, the type would mean Elsewhere\Other. The
    // stub therefore has to spell out \Lib\Other.
    lib.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"Other"), syntax::AliasKind::Type),
                                         syntax::QualifiedName::Parse(u"Elsewhere\\Other", true));
    // A global class needs this alias to be written short: without it, Alias inside namespace Lib
    // would mean Lib\Alias.
    lib.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(u"Alias"), syntax::AliasKind::Type),
                                         syntax::QualifiedName::Parse(u"Alias", true));
    EXPECT_EQ(Stub(typed, syntax::LanguageFeatures::PhpLevel82, &lib), "m(Thing $a, \\Lib\\Other $b, Alias $c)");
}

class ParsedStubsTest : public ::testing::Test {
protected:
    /// The override stub of `method` of the last class declared in `code`.
    std::string StubOf(std::u16string code, std::u16string_view method, const syntax::NamingContext* naming = nullptr) {
        // The parsed file is owned by files_, so the reference and the methods reached through it
        // stay good for the whole test.
        const nodes::GlobalCodeNode& file = files_->Add(std::move(code));
        // Base classes have to come first in the code, because the last type is the one examined.
        // The code must declare at least one type: back() on an empty list is undefined.
        const auto& type = file.Types().back();
        // The name is compared exactly, so a different case counts as no such method.
        for (const auto& candidate : type->Methods())
            if (candidate->Name().View() == method)
                return Stub(candidate, syntax::LanguageFeatures::PhpLevel82, naming);
        // A marker that equals no expected stub, so a misspelt method name shows up plainly in the
        // failure.
        return "<no method>";
    }
    std::shared_ptr<nodes::testing::ParsedFiles> files_ = std::make_shared<nodes::testing::ParsedFiles>();
};

TEST_F(ParsedStubsTest, DeclaredSignatures) {
    EXPECT_EQ(StubOf(u"<?php class B { public function name(int $a = 5, &...$rest): string {} }", u"name"),
              "name(int $a = 5, &...$rest): string");
    // The "&" of a function returning by reference goes before its name, not before a parameter.
    EXPECT_EQ(StubOf(u"<?php class R { public function &get($k) {} }", u"get"), "&get($k)");
    // self and parent name the declaring class and its base, wherever the stub goes.
    EXPECT_EQ(StubOf(u"<?php namespace App; class A {} class B extends A { function m(self $x, parent $y): static {} }",
                     u"m"),
              "m(\\App\\B $x, \\App\\A $y): static");
    // Names as the declaring file resolved them.
    EXPECT_EQ(StubOf(u"<?php namespace App; use Lib\\Thing; class C { function t(Thing $t, ?Other $o): Thing|null {} }",
                     u"t"),
              "t(\\Lib\\Thing $t, ?\\App\\Other $o): \\Lib\\Thing|null");
    // Documented types are no declarations: the parent's untyped parameter stays untyped.
    EXPECT_EQ(
        StubOf(u"<?php class D { /** @param int[] $xs\n * @param callable(int): bool $f\n * @return list<int> */\n"
               u"function d($xs, $f) {} }",
               u"d"),
        "d($xs, $f)");
}

// ---- variables ----

/// A routine without syntax: nothing is known of its variables.
class BareRoutine final : public controlflow::analysis::IRoutine {
public:
    controlflow::analysis::RoutineKind Kind() const override { return controlflow::analysis::RoutineKind::Method; }
    // Not static, so asking for $this makes sense in this routine.
    bool IsStatic() const override { return false; }
    // No type table, naming, body or span: with nothing to analyse, GetSelfTypeRef is the one
    // source of a type left.
    const nodes::tables::ITableType* TypeCtx() const override { return nullptr; }
    const syntax::NamingContext* NamingCtx() const override { return nullptr; }
    const syntax::ast::LangElement* Body() const override { return nullptr; }
    syntax::Span BodySpan() const override { return syntax::Span::Invalid(); }
    // The string type is merely a recognisable answer. If it comes out of the node, the node must
    // have asked the routine for its own class.
    nodes::typeref::TypeRefMask GetSelfTypeRef(nodes::typeref::TypeRefContext& table) const override {
        return table.GetStringTypeMask(); // stands for the class
    }
    nodes::typeref::TypeRefMask GetParentTypeRef(nodes::typeref::TypeRefContext&) const override { return {}; }
    bool TryGetTypeArgument(nodes::typeref::TypeRefContext&, const syntax::Name&,
                            const nodes::typeref::ICallSiteContext*, nodes::typeref::TypeRefMask&) const override {
        // No type arguments are known; the output parameter is left untouched.
        return false;
    }
};

TEST(VariableNodeTest, ThisFallsBackToTheRoutinesOwnClass) {
    auto tables = std::make_shared<nodes::tables::EmptyTables>();
    // One table serves all the nodes below, so each node has to express its type in this table and
    // not in that of its own routine.
    controlflow::typeref::TypeRefContext table;
    auto bare = std::make_shared<BareRoutine>();
    ThisVariableNode unknown(bare, 0, tables);
    // Masks can be compared directly here because both were made by the same table.
    EXPECT_EQ(unknown.GetExpectedType(table, nullptr, 0), table.GetStringTypeMask());
    // A plain variable knows nothing there.
    EXPECT_TRUE(VariableNode(tables, bare, 0, S(u"x")).GetExpectedType(table, nullptr, 0).IsMixed());

    parser::testing::ParsedCaret method(u"<?php class A { function f() { $0 } }");
    // The routine is handed over as a shared pointer, while the position is a plain number taken
    // from the caret.
    ThisVariableNode self(method.Routine(), method.Context().Position, tables);
    EXPECT_EQ(Utf16ToUtf8(table.ToString(self.GetExpectedType(table, nullptr, 0))), "A");
    EXPECT_EQ(self.Kind(), nodes::NodeKind::ThisVariable);
    // The flow's word is empty after unset and mixed after `global`: both fall back.
    for (std::u16string_view snippet : {u"<?php class A { function f() { unset($this); $0 } }",
                                        u"<?php class A { function f() { global $this; $0 } }"}) {
        parser::testing::ParsedCaret caret(snippet);
        // Fatal and first, so that a snippet whose routine was not found is not taken for a failed
        // fallback.
        ASSERT_NE(caret.Routine(), nullptr);
        ThisVariableNode node(caret.Routine(), caret.Context().Position, tables);
        EXPECT_EQ(Utf16ToUtf8(table.ToString(node.GetExpectedType(table, nullptr, 0))), "A") << Utf16ToUtf8(snippet);
    }
    // $this is declared nowhere, so there is no place to go to, even where its type is known.
    EXPECT_EQ(self.NodeSpan(), nullptr);
}

TEST(VariableNodeTest, KeywordsTypesAndPlacesFromTheFlowAtTheCaret) {
    auto tables = std::make_shared<nodes::tables::EmptyTables>();
    parser::testing::ParsedCaret caret(u"<?php function f(int $n) { static $s = 1; $local = 'a'; $0 }");
    controlflow::typeref::TypeRefContext table;
    struct Row {
        std::u16string_view Name;
        std::string Keyword;
        std::string Type;
    };
    // The parameter has its type from the declaration, the other two from the values assigned to
    // them. A name the routine does not use has no keyword at all and the type mixed, not an empty
    // type.
    const Row rows[] = {{u"n", "parameter", "int"},
                        {u"s", "static variable", "int"},
                        {u"local", "local variable", "string"},
                        {u"missing", "<none>", "mixed"}};
    for (const Row& row : rows) {
        // A new node for each name, with the same routine and position: only the name decides
        // which variable of the flow is described.
        VariableNode node(tables, caret.Routine(), caret.Context().Position, S(row.Name));
        EXPECT_EQ(U8(node.VariableKeyword()), row.Keyword) << Utf16ToUtf8(row.Name);
        EXPECT_EQ(Utf16ToUtf8(table.ToString(node.GetExpectedType(table, nullptr, 0))), row.Type)
            << Utf16ToUtf8(row.Name);
    }
    // Named and kept, because its place is read twice; the fatal check for null has to come before
    // the position is used.
    VariableNode local(tables, caret.Routine(), caret.Context().Position, S(u"local"));
    ASSERT_NE(local.NodeSpan(), nullptr);
    // The place is the variable's assignment, counted from 0 and including the "$": the text up to
    // and including "static $s = 1; " is 42 characters long.
    EXPECT_EQ(local.NodeSpan()->Position().Column, 42);
    // $_SERVER is provided by PHP itself, so no place in the code declares it.
    EXPECT_EQ(VariableNode(tables, caret.Routine(), 0, S(u"_SERVER")).NodeSpan(), nullptr);
    // An empty file has no block to stop in: nothing is known, nothing fails.
    parser::testing::ParsedCaret empty(u"<?php $0");
    // The routine and position of the empty file are passed on as they are; mixed is the expected
    // answer, the same as for an unknown name.
    EXPECT_TRUE(VariableNode(tables, empty.Routine(), empty.Context().Position, S(u"x"))
                    .GetExpectedType(table, nullptr, 0)
                    .IsMixed());
}

} // namespace
} // namespace quorvale::php::codesense::tables
