// The completion item list: texts, flags and order of the items for the
// caret situations completion meets, the de-duplication modes, the order of
// `Compare`, and the re-walkable candidate sequence.
#include "codesense/completion/NodeItemList2.h"
#include "codesense/parser/NodeInfo.h"
#include "codesense/tables/FileNode.h"
#include "codesense/tables/NamespaceNode.h"
#include "syntax/NamingContext.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::codesense::completion {
namespace {

using nodes::NodeKind;
using parser::NodeUsage;
using parser::implementation::NodeInfo;

/// A candidate with a kind, a name and, when given, a qualified name.
class Candidate final : public virtual nodes::INodeWithQualifiedName {
public:
    // The displayed name is the short name when one is given, else the printed form of the
    // qualified name, else the text as passed. `shortName` exists so that two members with
    // different full names can share one text.
    Candidate(NodeKind kind, std::u16string_view name, bool qualified, std::u16string_view shortName = {})
        : kind_(kind), qualifiedName_(syntax::QualifiedName::Parse(name, true)), qualified_(qualified),
          name_(text::SharedString::Make(!shortName.empty() ? std::u16string(shortName)
                                         : qualified        ? qualifiedName_.ToString()
                                                            : std::u16string(name))) {}
    text::SharedString Name() const override { return name_; }
    text::SharedString Summary() const override { return {}; }
    NodeKind Kind() const override { return kind_; }
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }
    const nodes::INodeWithQualifiedName* AsNodeWithQualifiedName() const override {
        // An unqualified candidate also holds a parsed qualifiedName_, but this cast hides it, so
        // code that asks for the interface sees a plain named node.
        return qualified_ ? this : nullptr;
    }

private:
    NodeKind kind_;
    // Must stay declared before name_: members are initialized in declaration order, and the
    // initializer of name_ reads this one.
    syntax::QualifiedName qualifiedName_;
    bool qualified_;
    text::SharedString name_;
};

using NodePtr = std::shared_ptr<const nodes::INode>;

NodePtr Declared(NodeKind kind, std::u16string_view name) {
    return std::make_shared<Candidate>(kind, name, true);
}
// For nodes that are no declarations, such as variables, keywords and paths: they have a name but
// answer null when asked for a qualified one.
NodePtr Named(NodeKind kind, std::u16string_view name) {
    return std::make_shared<Candidate>(kind, name, false);
}
NodePtr Class(std::u16string_view name) {
    return Declared(NodeKind::Type, name);
}
NodePtr Function(std::u16string_view name) {
    return Declared(NodeKind::Function, name);
}

// What is typed and asked at the caret. The defaults make `{}` an empty name where an expression
// of type kind is expected, and `{u"App\\"}` changes the typed text alone.
struct Situation {
    Situation(std::u16string typed = {}, NodeUsage usage = NodeUsage::Expression, NodeKind kind = NodeKind::Type,
              std::vector<std::u16string> except = {})
        : Typed(std::move(typed)), Usage(usage), Kind(kind), Except(std::move(except)) {}
    std::u16string Typed;
    NodeUsage Usage;
    NodeKind Kind;
    std::vector<std::u16string> Except;
};

/// A caret situation in a file whose naming context `Naming` holds.
class ItemListTest : public ::testing::Test {
protected:
    void InNamespace(std::u16string_view name) {
        // A namespace is parts only, with an empty base name.
        std::vector<syntax::Name> parts = ToParts(name);
        naming_.SetCurrentNamespace(syntax::QualifiedName(syntax::Name::EmptyBaseName(), parts, true));
    }
    void Use(std::u16string_view alias, std::u16string_view target, syntax::AliasKind kind = syntax::AliasKind::Type) {
        // Using the same alias and kind again replaces its target. The name is parsed as fully
        // qualified, so targets are written without a leading backslash.
        naming_.EnsureAliases().insert_or_assign(syntax::Alias(syntax::Name(alias), kind),
                                                 syntax::QualifiedName::Parse(target, true));
    }
    // Splits at backslashes: "App\Models" gives App and Models. Empty parts are kept, so an empty
    // name gives one empty part and not an empty vector.
    static std::vector<syntax::Name> ToParts(std::u16string_view name) {
        std::vector<syntax::Name> parts;
        std::size_t start = 0;
        // The comparison includes the end, so the part after a trailing separator is still
        // produced. After the last part `start` is size + 1, which ends the loop.
        while (start <= name.size()) {
            std::size_t end = name.find(u'\\', start);
            if (end == std::u16string_view::npos)
                end = name.size();
            parts.emplace_back(name.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }

    // Makes the record by hand, without running the caret grammar. It holds a pointer to naming_,
    // not a copy, so it must not outlive the fixture.
    std::shared_ptr<const parser::ICodeSenseNodeInfo> Caret(const Situation& situation) {
        parser::CodeSenseContext context;
        context.Naming = &naming_;
        NodeInfo::Fields fields;
        fields.ElementName = situation.Typed;
        fields.Usage = situation.Usage;
        fields.NodeKind = situation.Kind;
        fields.Except = situation.Except;
        return std::make_shared<NodeInfo>(context, std::move(fields));
    }

    /// The items as "text" or "text (flags)" for flags other than 0.
    std::vector<std::string> Resolve(const std::vector<NodePtr>& nodes, const Situation& situation,
                                     bool autoImportFull = false, int32_t mode = 1, bool sort = false) {
        NodeSequence sequence;
        sequence.Add(nodes);
        // The temporary record is destroyed at the end of this statement and `sequence` at the end
        // of the method, while tests go on reading list_ afterwards. The items therefore have to
        // own what they show.
        list_.ResolveDisplayText(&sequence, Caret(situation).get(), autoImportFull, mode, sort);
        std::vector<std::string> texts;
        for (const NodeItem& item : list_.Items()) {
            std::string text = text::Utf16ToUtf8(item.Text.View());
            // Flags become part of the compared text, so an expectation such as "Bar (3)" checks
            // the name and its flag value together, and a bare "User" also asserts that the flags
            // are 0.
            if (item.Flags != 0)
                text += " (" + std::to_string(item.Flags) + ")";
            texts.push_back(text);
        }
        return texts;
    }

    // The fixture is built anew for each test, so namespaces and aliases do not leak between
    // tests. Within one test they stay in force over several Resolve calls, while each call
    // replaces the items in list_.
    syntax::NamingContext naming_;
    NodeItemList2 list_;
};

using Texts = std::vector<std::string>;

TEST_F(ItemListTest, SimpleNamesInANamespaceOfferOwnClassesGlobalOnesTwiceAndForeignOnesForImport) {
    InNamespace(u"App");
    // Names reachable from App come first, over all candidates, and the others follow: "Models",
    // from the last candidate, stands before "\Foo", from the second. No "Lib" level is offered,
    // because in namespace App the name Lib\Bar would mean App\Lib\Bar.
    const std::vector<NodePtr> nodes = {Class(u"App\\User"), Class(u"Foo"), Class(u"Lib\\Bar"),
                                        Class(u"App\\Models\\Post")};
    // A deeper class is reached through its namespace, or imported.
    EXPECT_EQ(Resolve(nodes, {}), (Texts{"User", "Models", "\\Foo", "Foo (3)", "Bar (3)", "Post (3)"}));
    // Full names instead of imports: only the global class stays, written with "\".
    EXPECT_EQ(Resolve(nodes, {}, true), (Texts{"User", "Models", "\\Foo"}));
}

TEST_F(ItemListTest, GlobalFunctionsResolveFromANamespaceOthersOnlyForImport) {
    InNamespace(u"App");
    // PHP falls back to the global function for an unqualified call, so strlen needs neither a
    // backslash nor an import, unlike the global class in the test above.
    EXPECT_EQ(Resolve({Function(u"strlen"), Function(u"Lib\\helper"), Function(u"App\\own")}, {}),
              (Texts{"strlen", "own", "helper (3)"}));
    // Outside any namespace everything is reachable by its name or namespace.
    naming_.SetCurrentNamespace(std::nullopt);
    // Without a namespace, Lib\helper is reachable in two ways and gives two items: the level
    // "Lib" to type through, and the function itself for import.
    EXPECT_EQ(Resolve({Function(u"strlen"), Function(u"Lib\\helper")}, {}), (Texts{"strlen", "Lib", "helper (3)"}));
}

TEST_F(ItemListTest, ATypedNamespaceOffersItsDeclarationsAndEachSubNamespaceOnce) {
    const std::vector<NodePtr> nodes = {Class(u"App\\Kernel"), Class(u"App\\Models\\User"), Class(u"App\\Models\\Post"),
                                        Class(u"Other\\Thing"), Class(u"App\\Http\\Deep\\Controller")};
    // Two classes below App\Models yield one "Models", and App\Http\Deep\Controller shows just its
    // next level, "Http". Other\Thing is left out altogether: a typed prefix leaves no import
    // candidates.
    EXPECT_EQ(Resolve(nodes, {u"App\\"}), (Texts{"Kernel", "Models", "Http"}));
    list_.Items();
    // No candidate stands for a namespace, so the list supplies a node of its own. Its name is the
    // full App\Models, while the item's text is the last part.
    EXPECT_NE(list_.Items()[1].Node->AsNodeWithQualifiedName(), nullptr);
    EXPECT_EQ(list_.Items()[1].Node->Kind(), NodeKind::Namespace);
    EXPECT_EQ(text::Utf16ToUtf8(list_.Items()[1].Node->Name().View()), "App\\Models");
    // A leading backslash lists the same level, without import candidates.
    EXPECT_EQ(Resolve(nodes, {u"\\App\\"}), (Texts{"Kernel", "Models", "Http"}));
}

TEST_F(ItemListTest, NamespaceKeywordPrefixMeansTheCurrentNamespace) {
    const std::vector<NodePtr> nodes = {Class(u"App\\M\\Mine"), Class(u"App\\M\\Sub\\X"), Class(u"M\\Global"),
                                        Class(u"App\\Top")};
    // "M" is the name being typed: the prefix is App.
    const Texts qualified = Resolve(nodes, {u"App\\M"});
    // "Top" is listed although it does not start with "M": the list is narrowed by the prefix App,
    // not by the partial name. The global M\Global is outside that prefix.
    ASSERT_EQ(qualified, (Texts{"M", "Top"}));
    InNamespace(u"App");
    EXPECT_EQ(Resolve(nodes, {u"namespace\\M"}), qualified);
}

TEST_F(ItemListTest, ATypedAliasPrefixOffersTheAliasedNamespaceUnderTheAlias) {
    Use(u"B", u"Foo\\Bar");
    const std::vector<NodePtr> nodes = {Class(u"Foo\\Bar\\Baz"), Class(u"Foo\\Bar\\Sub\\Deep"), Class(u"Foo\\Other")};
    EXPECT_EQ(Resolve(nodes, {u"B\\"}), (Texts{"Baz", "Sub"}));
}

TEST_F(ItemListTest, UseAliasesNameTheirClassesAndNamespaceAliasesBecomeNamespaceItems) {
    Use(u"Q", u"Foo\\Bar\\Baz");
    Use(u"N", u"Some\\Ns");
    const std::vector<NodePtr> nodes = {Class(u"Foo\\Bar\\Baz")};
    // The order is levels, then aliases, then import candidates. Q names a candidate and becomes
    // its item, and N matches none and becomes a namespace item. An existing alias does not
    // suppress the import entry "Baz (3)".
    EXPECT_EQ(Resolve(nodes, {}), (Texts{"Foo", "Q", "N", "Baz (3)"}));
    // The alias item holds the candidate object itself, not a copy, which is why pointers can be
    // compared.
    EXPECT_EQ(list_.Items()[1].Node, nodes[0]);
    EXPECT_EQ(list_.Items()[2].Node->Kind(), NodeKind::Namespace);
    EXPECT_EQ(text::Utf16ToUtf8(list_.Items()[2].Node->Name().View()), "Some\\Ns");
    // In a doc comment an alias names only what a candidate stands for.
    EXPECT_EQ(Resolve(nodes, {u"", NodeUsage::PhpDoc}), (Texts{"Foo", "Q", "Baz (3)"}));
    // Where variables or members are asked, aliases are not offered.
    EXPECT_EQ(Resolve(nodes, {u"", NodeUsage::Member | NodeUsage::InstanceMember}), (Texts{"Foo"}));
}

TEST_F(ItemListTest, TextsOfNonDeclarations) {
    // Each row is resolved alone with an empty typed name and kind Unknown, so the text depends on
    // the node's kind and the usage.
    struct Row {
        NodePtr Node;
        NodeUsage Usage;
        Texts Expected;
    };
    // One node serves three rows, since usage alone decides about the dollar: PHP writes $a->count
    // for an instance but A::$count for a static property.
    const auto field = Named(NodeKind::Field, u"count");
    // TRUE is offered in lower and upper case while __LINE__ has a single spelling. Paths are cut
    // to the part after the last "/" or "\", and a node of kind Unknown yields no item.
    const Row rows[] = {
        {Named(NodeKind::MagicConstant, u"TRUE"), NodeUsage::Expression, {"true", "TRUE"}},
        {Named(NodeKind::MagicConstant, u"__LINE__"), NodeUsage::Expression, {"__LINE__"}},
        {Named(NodeKind::NamedArgument, u"limit"), NodeUsage::Expression, {"limit:"}},
        {std::make_shared<tables::FileNode>(text::SharedString::Make(u"src/lib/file.php"), syntax::Span::Invalid()),
         NodeUsage::FilePath,
         {"file.php"}},
        {Named(NodeKind::Path, u"lib\\win.php"), NodeUsage::FilePath, {"win.php"}},
        {Named(NodeKind::Variable, u"value"), NodeUsage::Variable, {"$value"}},
        {field, NodeUsage::Member | NodeUsage::InstanceMember, {"count"}},
        {field, NodeUsage::Member | NodeUsage::StaticProperty, {"$count"}},
        {field, NodeUsage::Member | NodeUsage::StaticMember, {"$count"}},
        {Named(NodeKind::Method, u"run"), NodeUsage::Member | NodeUsage::StaticMember, {"run"}},
        {Named(NodeKind::Value, u"'asc'"), NodeUsage::StringLiteral, {"'asc'"}},
        {Named(NodeKind::Unknown, u"nothing"), NodeUsage::Expression, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Resolve({row.Node}, {u"", row.Usage, NodeKind::Unknown}), row.Expected)
            << text::Utf16ToUtf8(row.Node->Name().View());
}

TEST_F(ItemListTest, ExcludedNamesAreRemovedKeepingTheOrder) {
    std::vector<NodePtr> nodes;
    for (std::u16string_view name : {u"a", u"b", u"c", u"d", u"e"})
        nodes.push_back(Named(NodeKind::Variable, name));
    // Exclusions are matched against the item's text, dollar included, not against the node's name
    // "b". Their own order does not matter: "$b" is listed before "$a" here.
    EXPECT_EQ(Resolve(nodes, {u"", NodeUsage::GlobalVariable, NodeKind::Variable, {u"$b", u"$a"}}),
              (Texts{"$c", "$d", "$e"}));
    EXPECT_EQ(Resolve(nodes, {u"", NodeUsage::GlobalVariable, NodeKind::Variable, {u"$b"}}),
              (Texts{"$a", "$c", "$d", "$e"}));
}

TEST_F(ItemListTest, TagNamesInADocCommentGetTheirAt) {
    // The "@" is added when it is missing and not doubled when the name already has it.
    EXPECT_EQ(Resolve({Named(NodeKind::Keyword, u"param"), Named(NodeKind::Keyword, u"@return")},
                      {u"", NodeUsage::PhpDoc, NodeKind::Keyword}),
              (Texts{"@param", "@return"}));
    // Elsewhere keywords stay as they are.
    EXPECT_EQ(Resolve({Named(NodeKind::Keyword, u"param")}, {u"", NodeUsage::Expression, NodeKind::Keyword}),
              (Texts{"param"}));
}

TEST_F(ItemListTest, DuplicityModes) {
    // Members are offered by their names, whatever their full names are.
    auto member = [](std::u16string_view full) {
        return std::make_shared<Candidate>(NodeKind::Method, full, true, u"run");
    };
    const NodePtr first = member(u"A\\run"), sameName = member(u"A\\run"), otherOwner = member(u"B\\run");
    const NodePtr property = std::make_shared<Candidate>(NodeKind::Field, u"A\\run", true, u"run");
    // The four nodes are a method, a second object with the same full name, a method of another
    // owner, and a field. That gives one case each for comparing objects, full names and kinds.
    const std::vector<NodePtr> nodes = {first, sameName, otherOwner, property};
    const Situation members{u"", NodeUsage::Member | NodeUsage::InstanceMember, NodeKind::Method};
    // 1: the same kind and text is one item, the first.
    ASSERT_EQ(Resolve(nodes, members, false, 1), (Texts{"run", "run"}));
    EXPECT_EQ(list_.Items()[0].Node, first);
    EXPECT_EQ(list_.Items()[1].Node, property);
    // 2: different full names stay apart.
    ASSERT_EQ(Resolve(nodes, members, false, 2), (Texts{"run", "run", "run"}));
    // `sameName` merged into the first item because both are A\run. B\run became the second item
    // and the field the third.
    EXPECT_EQ(list_.Items()[1].Node, otherOwner);
    // Kinds count too: a namespace level and a file of the same name.
    const std::vector<NodePtr> sameText = {Class(u"Foo\\X"), Named(NodeKind::Path, u"Foo")};
    // Full-name mode is on to keep an import entry for X out of the result, leaving the namespace
    // level and the path to be compared.
    EXPECT_EQ(Resolve(sameText, {u"", NodeUsage::Expression, NodeKind::Type}, true, 1), (Texts{"Foo", "Foo"}));
    // 0: only the same node object is the same item.
    EXPECT_EQ(Resolve(nodes, members, false, 0).size(), 4u);
    // ... and under texts that differ only in case it is still one item.
    const NodePtr truth = Named(NodeKind::MagicConstant, u"TRUE");
    // One TRUE node yields the texts "true" and "TRUE". Mode 0 joins items of the same node whose
    // texts are equal without regard to case, so the first is kept.
    EXPECT_EQ(Resolve({truth, truth}, {}, false, 0), (Texts{"true"}));
    // Mode 1 compares the text exactly, so both spellings stay, and the second passing of the same
    // node adds nothing.
    EXPECT_EQ(Resolve({truth, truth}, {}, false, 1), (Texts{"true", "TRUE"}));
    // Modes run from 0 to 2. The values just outside either end are rejected with an exception,
    // not mapped to a default.
    EXPECT_THROW(NodeItemList2::NodeItemComparer::GetComparer(3), ArgumentException);
    EXPECT_THROW(NodeItemList2::NodeItemComparer::GetComparer(-1), ArgumentException);
}

TEST(NodeItemComparerTest, CompareLooksAtSixteenCharactersAfterTheDollarThenAtFlags) {
    // The node is null, so Compare must work from text and flags alone.
    auto item = [](std::u16string_view text, uint8_t flags = 0) {
        return NodeItem{text::SharedString::Make(text), nullptr, flags};
    };
    struct Row {
        NodeItem A, B;
        int Sign;
    };
    // One leading dollar is skipped and case is ignored. "abcdefghijklmnop" has 16 characters, so
    // a difference in the 17th gives 0, and one in the 16th decides. "$$a" loses one dollar and
    // compares as "$a" against "a", where "$" sorts first. Flags count just when the compared text
    // is equal.
    const Row rows[] = {
        {item(u"$value"), item(u"Value"), 0},
        {item(u"abcdefghijklmnopX"), item(u"ABCDEFGHIJKLMNOPy"), 0},
        {item(u"abcdefghijklmnoX"), item(u"abcdefghijklmnoY"), -1},
        {item(u"abcdefghijklmnopX", 3), item(u"abcdefghijklmnopY", 0), 1},
        {item(u"Foo", 0), item(u"foo", 3), -1},
        {item(u"$$a"), item(u"$a"), -1},
        {item(u"b"), item(u"A"), 1},
    };
    for (const Row& row : rows) {
        const int32_t c = NodeItemList2::NodeItemComparer::Compare(row.A, row.B);
        // Reduces the result to -1, 0 or 1, since a comparer promises a sign and not a magnitude.
        EXPECT_EQ((c > 0) - (c < 0), row.Sign)
            << text::Utf16ToUtf8(row.A.Text.View()) << " / " << text::Utf16ToUtf8(row.B.Text.View());
    }
}

TEST_F(ItemListTest, SortingOrdersByCompareAndMissingArgumentsLeaveTheItems) {
    const std::vector<NodePtr> nodes = {Named(NodeKind::Variable, u"zeta"), Named(NodeKind::Variable, u"Alpha"),
                                        Named(NodeKind::Keyword, u"beta")};
    // If the dollar counted, both variables would sort before "beta". Ignoring it and the case
    // gives alpha, beta, zeta.
    EXPECT_EQ(Resolve(nodes, {u"", NodeUsage::Variable, NodeKind::Variable}, false, 1, true),
              (Texts{"$Alpha", "beta", "$zeta"}));
    NodeSequence empty;
    EXPECT_THROW(list_.ResolveDisplayText(nullptr, Caret({}).get(), false, 1, false), ArgumentNullException);
    EXPECT_THROW(list_.ResolveDisplayText(&empty, nullptr, false, 1, false), ArgumentNullException);
    // The null checks come before the old items are touched, so a failed call leaves the three
    // from the sort in place.
    EXPECT_EQ(list_.Items().size(), 3u);
}

TEST(EnumerableManyTest, LazySourcesWaitForTheWalkAndASecondWalkSeesTheSameElements) {
    EnumerableMany<std::shared_ptr<int>> many;
    int computed = 0;
    many.Add(std::vector<std::shared_ptr<int>>{std::make_shared<int>(1)});
    many.Add(std::vector<std::shared_ptr<int>>{});
    // Both calls and results are observable: the counter shows when the source runs, and new
    // objects on each run would show up as different pointers.
    many.AddLazy([&] {
        ++computed;
        return std::vector<std::shared_ptr<int>>{std::make_shared<int>(2), std::make_shared<int>(3)};
    });
    // The lazy source counts although it has not run: whether it is empty cannot be known without
    // computing it.
    EXPECT_EQ(many.SourceCount(), 2u); // the empty one is not kept
    EXPECT_EQ(computed, 0);
    // A walk that stops early never reaches the lazy source.
    many.ForEach([](const std::shared_ptr<int>&) { return false; });
    EXPECT_EQ(computed, 0);
    std::vector<const int*> first, second;
    // A callback without a result walks to the end. Returning false, as above, stops the walk.
    many.ForEach([&](const std::shared_ptr<int>& value) { first.push_back(value.get()); });
    many.ForEach([&](const std::shared_ptr<int>& value) { second.push_back(value.get()); });
    EXPECT_EQ(computed, 1);
    ASSERT_EQ(first.size(), 3u);
    // Comparing addresses, not values, proves that the second walk reuses the computed elements:
    // equal numbers in fresh objects would fail here.
    EXPECT_EQ(first, second);
    EXPECT_EQ(*first[2], 3);
}

TEST_F(ItemListTest, AliasesOfLazyCandidatesMatchTheNodesOfTheFirstWalk) {
    // The listing walks the candidates twice; a lazy source computed twice
    // would hand out new nodes and the alias would name a node no item has.
    Use(u"Q", u"Foo\\Baz");
    NodeSequence sequence;
    int computed = 0;
    // Makes a new node on each run, so a second computation would break the pointer comparison at
    // the end.
    sequence.AddLazy([&] {
        ++computed;
        return std::vector<NodePtr>{Class(u"Foo\\Baz")};
    });
    // Mode 0 joins by node and text together: Q and Baz share one node but differ in text, so both
    // survive and three items remain.
    list_.ResolveDisplayText(&sequence, Caret({}).get(), false, 0, false);
    ASSERT_EQ(list_.Items().size(), 3u); // Foo, Q, Baz (3)
    EXPECT_EQ(computed, 1);
    EXPECT_EQ(list_.Items()[1].Node, list_.Items()[2].Node);
}

} // namespace
} // namespace quorvale::php::codesense::completion
