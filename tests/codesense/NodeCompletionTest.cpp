// The completion candidates of a recognised caret: which producer the usage
// bits pick, statement-level names, variables (also from code that does not
// parse), keywords, reserved class names, magic constants, names after
// `new`, `extends`, `implements` and `use`, labels, namespaces and the
// doc-comment candidates.
#include "../flow/IntrinsicFlowSupport.h"
#include "CaretWorkspace.h"

#include "codesense/completion/NodeCompletion.h"
#include "codesense/parser/ParserFactory.h"
#include "library/nodes/KeywordNode.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::codesense::completion {
namespace {

using parser::NodeUsage;
using text::Utf16ToUtf8;

// Workspace::Caret hands this same value to each recognition it asks for, so the records compared
// in this suite come from one recognition setting.
constexpr int32_t CompletionFlags = 10;
using Names = std::vector<std::string>;

/// "$name" for variables, "Type" for types, "name()" for functions, "const
/// NAME" for constants, "keyword name" for keywords and the name otherwise.
std::string Describe(const nodes::INode& node) {
    // The short name, without a namespace. The type and function branches below ignore it and
    // print the qualified name instead, which is why a class in namespace Lib reads "Lib\Open"
    // while a global one reads just "Widget".
    const std::string name = Utf16ToUtf8(node.Name().View());
    if (node.AsVariable())
        return "$" + name;
    if (const nodes::ITypeNode* type = node.AsType())
        return Utf16ToUtf8(type->QualifiedName().ToString());
    // Asked before AsFunction so that a node answering to both prints as a bare method name and
    // not as a qualified function name.
    if (node.AsMethod())
        return name + "()";
    if (const nodes::IFunctionNode* function = node.AsFunction())
        return Utf16ToUtf8(function->QualifiedName().ToString()) + "()";
    // Must come before the AsConstant check: a magic constant that also answers as a constant
    // would otherwise read "const __LINE__", and the expected lists spell it "__LINE__".
    if (node.Kind() == nodes::NodeKind::MagicConstant)
        return name;
    if (node.AsConstant())
        return "const " + name;
    switch (node.Kind()) {
    case nodes::NodeKind::Keyword:
        return "keyword " + name;
    case nodes::NodeKind::Label:
        return "label " + name;
    case nodes::NodeKind::Namespace:
        return "namespace " + name;
    default:
        return name;
    }
}

// Walking the sequence is what makes its lazy sources run, so a call to this is also the moment
// the tables are read. Order and duplicates are kept as the sequence yields them.
Names Describe(const NodeSequence& nodes) {
    Names out;
    nodes.ForEach([&](const NodeCompletion::Node& node) { out.push_back(Describe(*node)); });
    return out;
}

// Compares the whole described string, prefix and letter case included: "static" does not match
// "keyword static".
bool Contains(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// The names of `wanted` that occur in `names`, in the order of `names`.
Names Only(const Names& names, const Names& wanted) {
    Names out;
    // The loop runs over `names`, not over `wanted`, so a name offered twice comes out twice even
    // if it is wanted once. A wanted name that was not offered leaves no trace here; it shows up
    // as a missing entry in the caller's comparison.
    for (const std::string& name : names)
        if (Contains(wanted, name))
            out.push_back(name);
    return out;
}

/// A recognition record with other usage bits, kind or expected keywords:
/// situations the caret grammar gives only in rare texts.
class Posed final : public parser::ICodeSenseNodeInfo {
public:
    // `inner` is moved into inner_ first, so the later initialisers must read inner_ and not the
    // parameter. It may not be null. For the two optionals, nullopt keeps the inner record's
    // value, while an empty vector for `expected` is a real override that says no keyword is
    // expected.
    Posed(std::shared_ptr<const parser::ICodeSenseNodeInfo> inner, NodeUsage usage,
          std::optional<nodes::NodeKind> kind = std::nullopt, std::optional<std::vector<std::u16string>> expected = {})
        : inner_(std::move(inner)), usage_(usage), kind_(kind.value_or(inner_->NodeKind())),
          expected_(expected.value_or(inner_->Expected())) {}
    const void* File() const override { return inner_->File(); }
    const syntax::ast::LangElement* Scope() const override { return inner_->Scope(); }
    // The reference points into the inner record, which stays alive because inner_ shares its
    // ownership.
    const std::optional<std::u16string>& ElementName() const override { return inner_->ElementName(); }
    syntax::Span ElementSpan() const override { return inner_->ElementSpan(); }
    nodes::NodeKind NodeKind() const override { return kind_; }
    std::vector<syntax::QualifiedName> TypeNames() const override { return inner_->TypeNames(); }
    const parser::CodeSenseContext& Context() const override { return inner_->Context(); }
    NodeUsage Usage() const override { return usage_; }
    const syntax::ast::LangElement* IsMemberOf() const override { return inner_->IsMemberOf(); }
    const syntax::ast::LangElement* ArrayExpression() const override { return inner_->ArrayExpression(); }
    syntax::Span NameSpan() const override { return inner_->NameSpan(); }
    const std::vector<std::u16string>& Expected() const override { return expected_; }
    const std::vector<std::u16string>& Except() const override { return inner_->Except(); }
    std::shared_ptr<const parser::ICodeSenseNodeInfo>
    With(const std::shared_ptr<const parser::INodeInfo>&) const override {
        // Ignores its argument and returns the wrapped record, so the posed usage, kind and
        // expected names are gone from the result.
        return inner_;
    }

private:
    // Has to stay the first data member: members are initialised in declaration order, and kind_
    // and expected_ take their defaults through this pointer.
    std::shared_ptr<const parser::ICodeSenseNodeInfo> inner_;
    NodeUsage usage_;
    nodes::NodeKind kind_;
    std::vector<std::u16string> expected_;
};

/// The caret workspace at completion's recognition.
class Workspace : public parser::testing::CaretWorkspace {
public:
    // The caret is written as $0 in the text. `tree` is a second text for carets in code that does
    // not parse: the callers pass the broken text as `typed` and a parsable one as `tree`, with
    // the caret at the matching place.
    std::shared_ptr<const parser::ICodeSenseNodeInfo> Caret(std::u16string_view typed,
                                                            std::optional<std::u16string_view> tree = std::nullopt) {
        // The path is fixed, so repeated calls on one workspace are about the same file. Files
        // that a test adds for the project need other paths, such as /proj/lib.php.
        return CaretWorkspace::Caret(typed, CompletionFlags, u"/proj/main.php", tree);
    }

    Names Complete(std::u16string_view typed, std::optional<std::u16string_view> tree = std::nullopt) {
        auto info = Caret(typed, tree);
        // CompleteNodes throws on a null record, so an unrecognised caret is turned into a
        // one-entry list here, which no test expects as a candidate.
        if (!info)
            return {"<no element>"};
        return Describe(NodeCompletion::CompleteNodes(Tables(), info));
    }
};

// A method of a class without a parent. Many tests need just some valid record and replace its
// usage bits through Posed; those that use it unposed get statement-level candidates.
constexpr const char16_t* ClassCaret = u"<?php class C { function f() { $0 } }";

TEST(NodeCompletionTest, UsageBitsPickOneProducer) {
    Workspace workspace;
    auto info = workspace.Caret(ClassCaret);
    ASSERT_TRUE(info);
    struct Row {
        int32_t Usage;
        // The exact list in order, except for the single entry "<not empty>", a marker the loop
        // below recognises.
        Names Expected;
    };
    const Row rows[] = {
        {0, {}},
        {0x440000, {}},                       // a parameter name being written
        {0x400000, {}},                       // any other declaration
        {0x402000 | 0x40000, {}},             // declaration bits beyond the exact values
        {static_cast<int32_t>(NodeUsage::Alias), {}},
        {0x20000000, {}},                     // a plain string: only its expected values
        {0x10000000 | 0x20, {"<not empty>"}}, // not the path value alone: statement level
        {0x480000,
         {"keyword get => ;", "keyword get {  }", "keyword get;", "keyword set => ;", "keyword set {  }",
          "keyword set;"}},
    };
    for (const Row& row : rows) {
        // Only the usage is replaced. Kind and expected keywords remain those of the real caret,
        // so differences between the rows come from the bits alone.
        const Names names = Describe(NodeCompletion::CompleteNodes(
            workspace.Tables(), std::make_shared<Posed>(info, static_cast<NodeUsage>(row.Usage))));
        // Statement level yields a long list whose content other tests pin down, so here it is
        // enough that the row reached that producer at all.
        if (row.Expected == Names{"<not empty>"})
            EXPECT_FALSE(names.empty()) << std::hex << row.Usage;
        else
            EXPECT_EQ(names, row.Expected) << std::hex << row.Usage;
    }
    // A missing record is a caller's error and throws at the call itself, without the sequence
    // being walked. It is not treated as an empty result.
    EXPECT_THROW(NodeCompletion::CompleteNodes(workspace.Tables(), nullptr), ArgumentNullException);
}

TEST(NodeCompletionTest, HookSnippetsInsertTheirSnippetText) {
    Workspace workspace;
    auto info = workspace.Caret(ClassCaret);
    ASSERT_TRUE(info);
    std::vector<std::string> snippets;
    NodeCompletion::CompleteNodes(workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::Declaration |
                                                                                         NodeUsage::DeclaredHook))
        .ForEach([&](const NodeCompletion::Node& node) {
            const nodes::INodeWithSnippet* snippet = node->AsNodeWithSnippet();
            snippets.push_back(snippet ? Utf16ToUtf8(snippet->Snippet().View()) : "<none>");
        });
    // These are the six hook entries of the previous test in the same order. Their display names
    // are the snippets with the placeholders taken out: "get { $0 }" is shown as "get {  }" with
    // two spaces, and "set => $1;" as "set => ;".
    EXPECT_EQ(snippets, (Names{"get => $1;", "get { $0 }", "get;", "set => $1;", "set { $0 }", "set;"}));
}

TEST(NodeCompletionTest, StatementLevelOffersEachKindInOrder) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php",
                  u"<?php const LIMIT = 1; function helper() {} class Widget {} trait Shared {} "
                  u"$GLOBALS_ONLY = 1;");
    // C extends B so that "parent" is among the reserved names, and the method is not static so
    // that $this is offered. $arg and $local cover parameters and assigned variables.
    const Names names =
        workspace.Complete(u"<?php class B {} class C extends B { function f($arg) { $local = 1; $0 } }");
    // "static" is a keyword as well as a reserved class name.
    EXPECT_EQ(Only(names, {"Widget", "Shared", "helper()", "const LIMIT", "keyword return", "$arg", "$local",
                           "$this", "$_SERVER", "keyword self", "keyword static", "keyword parent", "__LINE__",
                           "__CLASS__", "__METHOD__"}),
              (Names{"Widget", "Shared", "helper()", "const LIMIT", "keyword static", "keyword return", "$this",
                     "$arg", "$local", "$_SERVER", "keyword self", "keyword static", "keyword parent", "__LINE__",
                     "__CLASS__", "__METHOD__"}));
    // Global variables of the project belong to global code only.
    EXPECT_FALSE(Contains(names, "$GLOBALS_ONLY"));
    // The same project file, but the caret is now outside any function, which is what lets the
    // project's global variables in.
    EXPECT_TRUE(Contains(workspace.Complete(u"<?php $x = 1; $0"), "$GLOBALS_ONLY"));
}

TEST(NodeCompletionTest, AKindRestrictionKeepsOnlyThatKindAndTheReservedNames) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php const LIMIT = 1; function helper() {} class Widget {}");
    auto info = workspace.Caret(ClassCaret);
    ASSERT_TRUE(info);
    // GetLocals is called directly, so no producer is chosen from the usage bits and the posed
    // kind is what narrows the result.
    const Names types = Describe(NodeCompletion::GetLocals(
        workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::Expression, nodes::NodeKind::Type)));
    EXPECT_TRUE(Contains(types, "Widget"));
    EXPECT_FALSE(Contains(types, "helper()"));
    EXPECT_FALSE(Contains(types, "const LIMIT"));
    EXPECT_FALSE(Contains(types, "$this"));
    // Reserved names and magic constants are not of kind Type, yet they pass the restriction. A
    // filter applied to the finished list would lose them.
    EXPECT_TRUE(Contains(types, "keyword self"));
    EXPECT_TRUE(Contains(types, "__LINE__"));
}

TEST(NodeCompletionTest, ExpectedKeywordsWhateverTheirApplicability) {
    Workspace workspace;
    auto info = workspace.Caret(u"<?php $0");
    ASSERT_TRUE(info);
    // In global code "static" does not apply; expected, it is offered, and
    // only the expected keywords are, in the keywords' own order.
    auto posed = std::make_shared<Posed>(info, NodeUsage::Keyword, nodes::NodeKind::Keyword,
                                         std::vector<std::u16string>{u"static", u"return", u"nonexistent"});
    // Three expected names give two nodes: "nonexistent" matches no keyword and is dropped
    // silently.
    EXPECT_EQ(Describe(NodeCompletion::CompleteNodes(workspace.Tables(), posed)),
              (Names{"keyword static", "keyword return"}));
    // Compared exactly: a differently written name is not the keyword.
    posed = std::make_shared<Posed>(info, NodeUsage::Keyword, nodes::NodeKind::Keyword,
                                    std::vector<std::u16string>{u"Static"});
    // An expected list that matches nothing gives an empty result. It does not fall back to the
    // applicable keywords; that happens only when the list itself is empty, as in the next case.
    EXPECT_EQ(Describe(NodeCompletion::CompleteNodes(workspace.Tables(), posed)), Names{});
    // Without expected names only applicable keywords.
    const Names applicable = Describe(NodeCompletion::CompleteNodes(
        workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::Keyword, nodes::NodeKind::Keyword,
                                                    std::vector<std::u16string>{})));
    EXPECT_TRUE(Contains(applicable, "keyword return"));
    // The same global caret offered "static" above, when it was expected. Here nothing is
    // expected, so applicability decides and leaves it out.
    EXPECT_FALSE(Contains(applicable, "keyword static"));
    // At statement level an expected keyword joins the applicable ones.
    const Names locals = Describe(NodeCompletion::GetLocals(
        workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::Expression, nodes::NodeKind::Unknown,
                                                    std::vector<std::u16string>{u"static"})));
    // Expected names behave differently in the two producers: for NodeUsage::Keyword they replace
    // the applicable keywords, while here "static" is added and "return" still appears.
    EXPECT_TRUE(Contains(locals, "keyword static"));
    EXPECT_TRUE(Contains(locals, "keyword return"));
}

TEST(NodeCompletionTest, ReservedNamesAreBoundToTheirClass) {
    Workspace workspace;
    struct Row {
        const char16_t* Snippet;
        Names Expected;
    };
    // "parent" depends on the declaration: a class without `extends` does not get it, while a
    // trait does, since in PHP it refers to the parent of the class that uses the trait. Outside a
    // type the list is empty.
    const Row rows[] = {
        {u"<?php class B {} class C extends B { function f() { $0 } }",
         {"keyword self", "keyword static", "keyword parent"}},
        {u"<?php class C { function f() { $0 } }", {"keyword self", "keyword static"}},
        {u"<?php trait T { function f() { $0 } }", {"keyword self", "keyword static", "keyword parent"}},
        {u"<?php function f() { $0 }", {}},
    };
    for (const Row& row : rows) {
        auto info = workspace.Caret(row.Snippet);
        ASSERT_TRUE(info) << Utf16ToUtf8(row.Snippet);
        const NodeSequence reserved = NodeCompletion::GetReserveds(workspace.Tables(), info);
        EXPECT_EQ(Describe(reserved), row.Expected) << Utf16ToUtf8(row.Snippet);
        reserved.ForEach([&](const NodeCompletion::Node& node) {
            // Describe prints a plain keyword and a class-bound one alike, as "keyword self". The
            // cast tells them apart and gives access to the declaring type.
            const auto* keyword = dynamic_cast<const library::TypeKeywordNode*>(node.get());
            // Inside a lambda this assertion returns from the lambda only, so the walk goes on
            // with the next node after a failure.
            ASSERT_TRUE(keyword);
            // Compared with the TypeDecl of the very record that was passed in, so a node bound to
            // some other class would be noticed.
            EXPECT_EQ(keyword->DeclaringType(), info->Context().TypeDecl) << Utf16ToUtf8(row.Snippet);
        });
    }
    // The summaries name the class they stand for.
    auto info = workspace.Caret(u"<?php class Base {} class Child extends Base { function f() { $0 } }");
    ASSERT_TRUE(info);
    Names summaries;
    NodeCompletion::GetReserveds(workspace.Tables(), info).ForEach([&](const NodeCompletion::Node& node) {
        text::SharedString summary;
        const nodes::IHasSummary* has = node->AsHasSummary();
        // A node without a summary adds an empty string rather than being skipped, which keeps the
        // positions lined up with self, static, parent.
        summaries.push_back(has && has->TryGetSummary(summary) ? Utf16ToUtf8(summary.View()) : "");
    });
    // Fatal on purpose, because the lines below index positions 0 and 2. With the order self,
    // static, parent, index 0 has to name Child and index 2 has to name Base.
    ASSERT_EQ(summaries.size(), 3u);
    EXPECT_NE(summaries[0].find("Child"), std::string::npos) << summaries[0];
    EXPECT_NE(summaries[2].find("Base"), std::string::npos) << summaries[2];
}

TEST(NodeCompletionTest, MagicConstantsOnlyWhereTheyMeanSomething) {
    Workspace workspace;
    struct Row {
        const char16_t* Snippet;
        Names Expected;
    };
    const Names always = {"__LINE__", "__FILE__", "__DIR__"};
    // Appends to a copy of `always`, so the rows do not affect one another. The comparison
    // includes order: the three unconditional constants come first, then the contextual ones, for
    // example __CLASS__, __FUNCTION__, __METHOD__ in a method.
    auto with = [&](Names more) {
        Names all = always;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The context decides by what encloses the caret. A closure counts as a function, a trait gets
    // both __CLASS__ and __TRAIT__, and a property hook gets __PROPERTY__ but neither __FUNCTION__
    // nor __METHOD__.
    const Row rows[] = {
        {u"<?php $0", always},
        {u"<?php namespace App; $0", with({"__NAMESPACE__"})},
        {u"<?php namespace App { function f() { $0 } }", with({"__FUNCTION__", "__NAMESPACE__"})},
        {u"<?php function f() { $0 }", with({"__FUNCTION__"})},
        {u"<?php $f = function () { $0 };", with({"__FUNCTION__"})},
        {u"<?php class C { function f() { $0 } }", with({"__CLASS__", "__FUNCTION__", "__METHOD__"})},
        {u"<?php trait T { function f() { $0 } }", with({"__CLASS__", "__TRAIT__", "__FUNCTION__", "__METHOD__"})},
        {u"<?php class C { public int $p { get { return $0; } } }", with({"__CLASS__", "__PROPERTY__"})},
    };
    for (const Row& row : rows) {
        auto info = workspace.Caret(row.Snippet);
        ASSERT_TRUE(info) << Utf16ToUtf8(row.Snippet);
        EXPECT_EQ(Describe(NodeCompletion::GetPseudoConsts(workspace.Tables(), info)), row.Expected)
            << Utf16ToUtf8(row.Snippet);
    }
}

TEST(NodeCompletionTest, VariablesAreKeptExactlyAsWritten) {
    Workspace workspace;
    const Names names = Only(workspace.Complete(u"<?php function f() { $user = 1; $User = 2; $0 }"),
                             {"$user", "$User"});
    // PHP variable names are case-sensitive, so merging names without regard to case would wrongly
    // lose one of the two.
    EXPECT_EQ(names, (Names{"$user", "$User"}));
}

TEST(NodeCompletionTest, VariablesOfCodeThatDoesNotParse) {
    Workspace workspace;
    struct Row {
        const char16_t* Typed;
        // The text that does parse. In each row it lacks the wanted variable, so a hit can only
        // come from scanning the tokens of `Typed`.
        const char16_t* Tree;
        Names Wanted;
        Names Expected;
    };
    const Row rows[] = {
        // Only in the typed text, after the enclosing brace.
        {u"<?php function f() { $hidden = foo(; $0 }", u"<?php function f() { $0 }", {"$hidden"}, {"$hidden"}},
        // Written after the caret up to the next brace.
        {u"<?php function f() { $0 $later = (; }", u"<?php function f() { $0 }", {"$later"}, {"$later"}},
        // The scan stops at the enclosing function: another function's variable stays out.
        {u"<?php function g() { $other = (; } function f() { $0 }", u"<?php function g() {} function f() { $0 }",
         {"$other"}, {}},
        // A class declaration before the caret ends the scan as well.
        {u"<?php $before = (; class X {} $0", u"<?php class X {} $0", {"$before"}, {}},
        // The variable being typed is not offered as itself.
        {u"<?php function f() { $typ$0 }", u"<?php function f() { $0 }", {"$typ"}, {}},
    };
    // Only cuts the statement-level list down to the row's variable, so an empty `Expected` means
    // precisely that this variable was not offered.
    for (const Row& row : rows)
        EXPECT_EQ(Only(workspace.Complete(row.Typed, row.Tree), row.Wanted), row.Expected) << Utf16ToUtf8(row.Typed);
}

TEST(NodeCompletionTest, TheTokenScanIsBounded) {
    Workspace workspace;
    // 600 statements between the variable and the caret: beyond the backward bound.
    std::u16string far = u"<?php function f() { $far = (; ";
    // The filler lies between the variable and the caret. 300 repeats put $far out of the scan's
    // reach, while the 100 repeats used for $near below keep it within reach.
    for (int i = 0; i < 300; ++i)
        far += u"1; ";
    std::u16string tree = u"<?php function f() { $0 }";
    EXPECT_EQ(Only(workspace.Complete(far + u"$0 }", tree), {"$far"}), Names{});
    std::u16string near = u"<?php function f() { $near = (; ";
    for (int i = 0; i < 100; ++i)
        near += u"1; ";
    // The counterpart that shows the filler itself does not stop the scan: same shape of text,
    // shorter distance, and the variable is found.
    EXPECT_EQ(Only(workspace.Complete(near + u"$0 }", tree), {"$near"}), Names{"$near"});
}

TEST(NodeCompletionTest, AnonymousClassAfterNewUnlessTheProjectIsOlderThanSeven) {
    struct Row {
        // nullopt stands for a project with no version set, which is treated like a recent PHP and
        // gets the anonymous class.
        std::optional<std::u16string_view> Version;
        bool OffersClass;
    };
    const Row rows[] = {{std::nullopt, true}, {u"5.6", false}, {u"7.0", true}, {u"7.4", true}, {u"8.2", true}};
    for (const Row& row : rows) {
        // A workspace per row, so that the version set for one row cannot carry over into the
        // next.
        Workspace workspace;
        workspace.Add(u"/proj/lib.php", u"<?php class Widget {} abstract class Shape {} interface Face {}");
        controlflow::analysis::testing::SetPhpVersion(workspace.Project(), row.Version);
        // The unfinished `new` does not parse, so the tree text leaves the statement out and `new`
        // is found in the typed text alone.
        const Names names = workspace.Complete(u"<?php $w = new $0", u"<?php $0");
        const std::string label = row.Version ? Utf16ToUtf8(*row.Version) : "none";
        EXPECT_EQ(Contains(names, "keyword class"), row.OffersClass) << label;
        EXPECT_TRUE(Contains(names, "Widget")) << label;
        // PHP can instantiate neither an abstract class nor an interface, so both are left out
        // whatever the version.
        EXPECT_FALSE(Contains(names, "Shape")) << label;
        EXPECT_FALSE(Contains(names, "Face")) << label;
    }
}

TEST(NodeCompletionTest, ThrowNewOffersThrowablesOnly) {
    Workspace workspace;
    // The project declares Throwable and Exception itself. AppError reaches the interface in two
    // steps, through Exception, so checking direct interfaces alone would miss it.
    workspace.Add(u"/proj/lib.php", u"<?php interface Throwable {} class Exception implements Throwable {} "
                                    u"class AppError extends Exception {} class Widget {}");
    auto info = workspace.Caret(u"<?php function f() { $e = 1; throw new $0 }", u"<?php function f() { $e = 1; $0 }");
    ASSERT_TRUE(info);
    const Names names = Describe(NodeCompletion::CompleteNodes(
        workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::New | NodeUsage::Throw)));
    // Widget is in the wanted list so that it would appear as an extra entry if offered. $e stays
    // because `new $e` is valid PHP.
    EXPECT_EQ(Only(names, {"Exception", "AppError", "Widget", "$e"}), (Names{"Exception", "AppError", "$e"}));
}

TEST(NodeCompletionTest, NamesAfterExtendsImplementsAndUse) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php namespace Lib; class Open {} final class Closed {} interface Face {} "
                                    u"trait Shared {} abstract class Base {}");
    auto info = workspace.Caret(u"<?php namespace Lib; class Mine $0 {}");
    ASSERT_TRUE(info);
    // The six types of namespace Lib, including the one being written. Only reduces each result to
    // these, so keywords and other candidates do not disturb the comparison.
    const Names all = {"Lib\\Open", "Lib\\Closed", "Lib\\Face", "Lib\\Shared", "Lib\\Base", "Lib\\Mine"};
    struct Row {
        NodeUsage Usage;
        Names Expected;
    };
    // The lists follow PHP's rules: `extends` leaves out the final class, the interface and the
    // trait, and also Mine, the class being declared. `new` leaves out the abstract class but
    // allows the final one. A trait is neither a type hint nor an `instanceof` operand.
    const Row rows[] = {
        {NodeUsage::Extends, {"Lib\\Open", "Lib\\Base"}},
        {NodeUsage::Implements, {"Lib\\Face"}},
        {NodeUsage::InstanceOf, {"Lib\\Open", "Lib\\Closed", "Lib\\Face", "Lib\\Base", "Lib\\Mine"}},
        {NodeUsage::New | NodeUsage::Attribute, {"Lib\\Open", "Lib\\Closed", "Lib\\Mine"}},
        {NodeUsage::TypeHint, {"Lib\\Open", "Lib\\Closed", "Lib\\Face", "Lib\\Base", "Lib\\Mine"}},
    };
    for (const Row& row : rows) {
        Names names = Only(Describe(NodeCompletion::CompleteNodes(
                               workspace.Tables(), std::make_shared<Posed>(info, row.Usage, nodes::NodeKind::Type))),
                           all);
        // Both sides are sorted because this test is about which names are offered, not their
        // order.
        std::sort(names.begin(), names.end());
        Names expected = row.Expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << std::hex << static_cast<int32_t>(row.Usage);
    }
    // `use` inside a class body names traits; outside one, every kind the record asks for.
    auto inClass = workspace.Caret(u"<?php namespace Lib; class Mine { use $0 }", u"<?php namespace Lib; class Mine { $0 }");
    ASSERT_TRUE(inClass);
    // No kind is posed here, so the restriction to traits follows from the caret lying in a class
    // body.
    EXPECT_EQ(Only(Describe(NodeCompletion::CompleteNodes(workspace.Tables(),
                                                          std::make_shared<Posed>(inClass, NodeUsage::Use))),
                   all),
              Names{"Lib\\Shared"});
}

TEST(NodeCompletionTest, TablesAreReadWhenTheSequenceIsWalkedAndOnlyOnce) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php function helper() {} class Widget {}");
    auto info = workspace.Caret(ClassCaret);
    ASSERT_TRUE(info);
    const NodeSequence locals = NodeCompletion::CompleteNodes(workspace.Tables(), info);
    // Building the sequence must not touch the tables; the count is still zero until the first
    // ForEach.
    EXPECT_EQ(locals.ComputedLazySources(), 0u);
    std::vector<const nodes::INode*> first, second;
    locals.ForEach([&](const NodeCompletion::Node& node) { first.push_back(node.get()); });
    const std::size_t computed = locals.ComputedLazySources();
    EXPECT_GT(computed, 0u);
    locals.ForEach([&](const NodeCompletion::Node& node) { second.push_back(node.get()); });
    // Compares node addresses, not names, so the second walk has to yield the very same objects in
    // the same order.
    EXPECT_EQ(first, second);
    // An unchanged count shows that the second walk reused the stored results and ran no source
    // again.
    EXPECT_EQ(locals.ComputedLazySources(), computed);
}

/// Tables that hand out the types they are given, counting the requests.
class CountedTypes final : public nodes::tables::EmptyTables, public nodes::INodesCollection {
public:
    // Returns a plain field, so a test decides when the version moves, independently of changes to
    // `types`.
    int32_t Version() const override { return version; }
    nodes::NodeList<nodes::IFunctionNode> Functions() const override { return {}; }
    nodes::NodeList<nodes::ITypeNode> Types() const override {
        // Counts inside a const method, which is why `asked` is mutable.
        ++asked;
        return types;
    }
    nodes::NodeList<nodes::IConstantNode> Constants() const override { return {}; }
    nodes::NodeList<nodes::IVariableNode> GlobalVars() const override { return {}; }

    int32_t version = 1;
    mutable int asked = 0;
    nodes::NodeList<nodes::ITypeNode> types;
};

TEST(NodeCompletionTest, TheTablesTypesAreAskedAgainOnlyOnceTheirVersionMovesOrOneOfThemHasGone) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php class Widget {} class Gadget {}");
    auto info = workspace.Caret(ClassCaret);
    ASSERT_TRUE(info);
    // The workspace's own tables supply real type nodes to hand out. The nodes stay owned by the
    // project, so `workspace` has to outlive their use here.
    const auto* project = dynamic_cast<const nodes::INodesCollection*>(workspace.Tables().get());
    ASSERT_TRUE(project);
    auto tables = std::make_shared<CountedTypes>();
    // Each type under an owner of its own, which the test can let go.
    std::vector<std::shared_ptr<int>> owners;
    for (const auto& type : project->Types()) {
        owners.push_back(std::make_shared<int>(0));
        // The pointer shares ownership with the small int but points at the project's type.
        // Dropping the int's last reference therefore makes the type look gone to anyone holding a
        // weak reference, although the node itself still exists.
        tables->types.emplace_back(owners.back(), type.get());
    }
    // Builds a new sequence each time, so when `asked` stays the same between calls the types were
    // kept somewhere outside the sequence.
    auto listed = [&] { return Only(Describe(NodeCompletion::CompleteNodes(tables, info)), {"Widget", "Gadget"}); };
    EXPECT_EQ(listed(), (Names{"Widget", "Gadget"}));
    EXPECT_EQ(listed(), (Names{"Widget", "Gadget"}));
    // Two listings, one request: the second was answered from what the first had stored.
    EXPECT_EQ(tables->asked, 1);

    // A new version: what the tables hold now, though the type they no
    // longer hold lives on.
    tables->types.pop_back();
    ++tables->version;
    // pop_back took Gadget out of the tables, but `owners` still keeps it alive, so the new
    // version number is the only thing that can have caused the second request.
    EXPECT_EQ(listed(), (Names{"Widget"}));
    EXPECT_EQ(tables->asked, 2);

    // The same version, but the type listed has gone.
    tables->types.clear();
    // Both the tables' list and `owners` hold references, so both have to be emptied before the
    // type counts as gone. The version is left unchanged on purpose.
    owners.clear();
    EXPECT_EQ(listed(), Names{});
    EXPECT_EQ(tables->asked, 3);

    // Other tables at the same version are asked for their own.
    auto others = std::make_shared<CountedTypes>();
    // With equal version numbers, a store keyed by version alone would answer with the list of the
    // previous tables.
    others->version = tables->version;
    for (const auto& type : project->Types())
        if (type->Name().View() == u"Gadget")
            others->types.push_back(type);
    EXPECT_EQ(Only(Describe(NodeCompletion::CompleteNodes(others, info)), {"Widget", "Gadget"}), Names{"Gadget"});
    EXPECT_EQ(others->asked, 1);
}

TEST(NodeCompletionTest, GlobalVariablesOfTheProject) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php $config = []; function f() { $local = 1; }");
    auto info = workspace.Caret(ClassCaret);
    ASSERT_TRUE(info);
    // The caret is inside a method, where statement level leaves global variables out. The
    // GlobalVariable usage asks for them explicitly.
    const Names names = Describe(
        NodeCompletion::CompleteNodes(workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::GlobalVariable)));
    EXPECT_TRUE(Contains(names, "$config"));
    EXPECT_FALSE(Contains(names, "$local"));
}

TEST(NodeCompletionTest, GotoLabelsOfTheRoutine) {
    Workspace workspace;
    // `goto` without a label does not parse, so the tree text omits it and keeps the labels on
    // both sides of the caret.
    auto info = workspace.Caret(u"<?php function f() { start: $x = 1; goto $0; end: return; } function g() { other: return; }",
                                u"<?php function f() { start: $x = 1; $0 end: return; } function g() { other: return; }");
    ASSERT_TRUE(info);
    // "end" lies after the caret, and a forward jump is legal, so the whole routine is searched.
    // "other" belongs to g and stays out, since goto cannot leave its function.
    EXPECT_EQ(Describe(NodeCompletion::CompleteNodes(workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::Label))),
              (Names{"label start", "label end"}));
}

TEST(NodeCompletionTest, NamespacesOfTheDeclaredTypes) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php namespace App\\Models; class User {} class Post {}");
    // The second namespace repeats App\Models in other letter case, so the three namespace
    // declarations of the project must give two candidates.
    workspace.Add(u"/proj/lib2.php", u"<?php namespace App\\Http; class Kernel {} namespace app\\models; class X {}");
    auto info = workspace.Caret(u"<?php namespace $0", u"<?php $0");
    ASSERT_TRUE(info);
    Names names = Describe(NodeCompletion::CompleteNodes(
        workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::Declaration | NodeUsage::DeclaredNamespace)));
    // Namespaces differing in case are one: PHP's names ignore case.
    for (std::string& name : names)
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // The names were lower-cased first because the test does not fix which spelling of the merged
    // namespace is kept.
    std::sort(names.begin(), names.end());
    // "app" alone is absent: no type is declared directly in it, and parent namespaces are not
    // added on their own.
    EXPECT_EQ(names, (Names{"namespace app\\http", "namespace app\\models"}));
}

TEST(NodeCompletionTest, DocCommentSuggestsTheUndocumentedParameters) {
    Workspace workspace;
    struct Row {
        const char16_t* Snippet;
        Names Expected;
    };
    // A declared type fills the placeholder and an untyped parameter gets "mixed": `int $a` gives
    // ${1:int}, `$b` gives ${1:mixed}. The dollar of the variable is escaped so that the snippet
    // keeps it literally, while $0 marks the final caret. A parameter that already has a @param
    // line is skipped.
    const Row rows[] = {
        {u"<?php\n/**\n * @$0\n */\nfunction f(int $a, $b) {}", {"@param ${1:int} \\$a $0", "@param ${1:mixed} \\$b $0"}},
        {u"<?php\n/**\n * @param int $a\n * @$0\n */\nfunction f(int $a, $b) {}", {"@param ${1:mixed} \\$b $0"}},
        {u"<?php\n/**\n * @$0\n */\nfunction f() {}", {}},
        // A comment of another element, after the routine's signature.
        {u"<?php\nfunction f(int $a) {\n/**\n * @$0\n */\n$x = 1; }", {}},
    };
    for (const Row& row : rows) {
        auto info = workspace.Caret(row.Snippet);
        ASSERT_TRUE(info) << Utf16ToUtf8(row.Snippet);
        Names snippets;
        // Takes the record alone, without tables: the suggestions come from the routine's
        // signature and the comment at the caret.
        NodeCompletion::SuggestedPhpDocTags(info).ForEach([&](const NodeCompletion::Node& node) {
            snippets.push_back(Utf16ToUtf8(node->AsNodeWithSnippet()->Snippet().View()));
        });
        EXPECT_EQ(snippets, row.Expected) << Utf16ToUtf8(row.Snippet);
    }
}

TEST(NodeCompletionTest, DocCommentTypesIncludeTheTemplates) {
    Workspace workspace;
    workspace.Add(u"/proj/lib.php", u"<?php class Widget {}");
    // The caret follows a partly typed name, and the template is declared earlier in the same
    // comment, not in any table.
    auto info = workspace.Caret(u"<?php\n/**\n * @template TItem\n * @param TI$0\n */\nfunction f($x) {}");
    ASSERT_TRUE(info);
    const Names names = Describe(NodeCompletion::CompleteNodes(
        workspace.Tables(), std::make_shared<Posed>(info, NodeUsage::PhpDoc, nodes::NodeKind::Type)));
    // Widget and the type keywords are offered although "TI" is already typed, so candidates are
    // not narrowed by the typed prefix here. The template comes after the types and keywords.
    EXPECT_EQ(Only(names, {"Widget", "keyword int", "keyword mixed", "TItem"}),
              (Names{"Widget", "keyword int", "keyword mixed", "TItem"}));
}

} // namespace
} // namespace quorvale::php::codesense::completion
