/*
 * Checks the class graph on small hand-built tables, where inheritance cycles, missing
 * declarations, aliases, template bindings and work limits can be set up exactly. The tests
 * declare classes in fake tables, put a graph over them and query it by qualified name, by node or
 * by type mask. Masks are bit sets over the entries of one type context, so a mask must be read
 * with the context it was made for. Nodes are often compared by address, because the graph is
 * expected to hand out the same node for the same declaration. Mask queries can also answer
 * "unknown", as an empty optional, when a declaration is missing.
 */
#include "ClassGraphTablesSupport.h"

#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefGraphExtensions.h"
#include "types/TemplateArgumentTypeRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::testing;
using controlflow::ClassRefGraph;
using controlflow::ClassRefGraphExtensions;
using controlflow::ClassRefNode;
using controlflow::MixinClassRefNode;
using controlflow::typeref::TypeRefContext;
using nodes::typeref::TypeRefMask;

namespace {

// Names are collected in visit order and into a vector, so a wrong order or a node yielded twice
// shows up in the comparison.
std::vector<std::u16string> Walk(ClassRefGraph& graph, std::u16string_view start) {
    std::vector<std::u16string> names;
    ClassRefGraph::BaseTypesEnumerator walk(graph, graph[Qn(start)]);
    if (!walk.Current())
        return names;
    do {
        names.push_back(walk.Current()->ToString());
    } while (walk.MoveNext());
    return names;
}

// Adds the class to the given table and builds the mask from the resulting index. The mask is not
// taken from the graph's node, so the node's subclass bit plays no part in tests that use this.
TypeRefMask ClassMask(TypeRefContext& table, std::u16string_view name) {
    return TypeRefMask::FromIndex(table.AddToContext(table.CreateClassTypeRef(Qn(name))));
}

} // namespace

TEST(ClassRefGraphTest, WalksAreBreadthFirstAndVisitEachNodeOnce) {
    auto tables = std::make_shared<FakeTables>();
    // A class that extends itself and a pair that extend each other: the walks end only because a
    // visited node is not entered again.
    tables->Add(u"Self").Extends(u"Self");
    tables->Add(u"A").Extends(u"B");
    tables->Add(u"B").Extends(u"A");
    tables->Add(u"I", FakeKind::Interface);
    tables->Add(u"J", FakeKind::Interface).Implement(u"I");
    tables->Add(u"K", FakeKind::Interface).Implement(u"I");
    // J and K both lead to I. Breadth-first order gives D, J, K, I, whereas a depth-first walk
    // would give D, J, I, K.
    tables->Add(u"D").Implement(u"J").Implement(u"K").Implement(u"J");
    ClassRefGraph graph(tables);

    EXPECT_EQ(Walk(graph, u"Self"), (std::vector<std::u16string>{u"Self"}));
    EXPECT_EQ(Walk(graph, u"A"), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(Walk(graph, u"B"), (std::vector<std::u16string>{u"B", u"A"}));
    // The diamond's top is yielded once; the repeated interface is one base type.
    EXPECT_EQ(Walk(graph, u"D"), (std::vector<std::u16string>{u"D", u"J", u"K", u"I"}));
    EXPECT_EQ(graph[Qn(u"D")].BaseTypes().size(), 2u);
    // The target comes first and the value's class second, so this asks whether a D can be used as
    // an I. The reversed question below is false.
    EXPECT_TRUE(graph.IsAssignableFrom(Qn(u"I"), Qn(u"D")));
    EXPECT_TRUE(graph.IsAssignableFrom(Qn(u"a"), Qn(u"B")));
    EXPECT_FALSE(graph.IsAssignableFrom(Qn(u"D"), Qn(u"I")));
    // An empty target name gives false, not an error or a match with everything.
    EXPECT_FALSE(graph.IsAssignableFrom(Qn(u""), Qn(u"D")));
}

TEST(ClassRefGraphTest, UndeclaredClassesAreUnknownNotUnrelated) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Child").Extends(u"Missing");
    tables->Add(u"Other");
    tables->Add(u"Leaf").Extends(u"Other");
    ClassRefGraph graph(tables);

    ClassRefNode* missing = nullptr;
    EXPECT_FALSE(ClassRefGraphExtensions::AllExists(graph, graph[Qn(u"Child")], missing));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->ToString(), u"Missing");
    // Success sets the out parameter back to null, so the node found by the earlier call does not
    // linger.
    EXPECT_TRUE(ClassRefGraphExtensions::AllExists(graph, graph[Qn(u"Leaf")], missing));
    EXPECT_EQ(missing, nullptr);

    TypeRefContext table;
    const TypeRefMask child = ClassMask(table, u"Child");
    const TypeRefMask other = ClassMask(table, u"Other");
    const TypeRefMask leaf = ClassMask(table, u"Leaf");
    // Child's chain ends in an undeclared class that might itself extend Other, so neither true
    // nor false can be given. Leaf's chain is fully declared, which allows a definite answer both
    // ways.
    EXPECT_EQ(graph.IsAssignableFrom(other, child, table, false), std::nullopt);
    EXPECT_EQ(graph.IsAssignableFrom(other, leaf, table, false), std::optional<bool>(true));
    EXPECT_EQ(graph.IsAssignableFrom(leaf, other, table, false), std::optional<bool>(false));
    // An empty mask holds no type that could be assigned, and the answer is a definite false, not
    // unknown.
    EXPECT_EQ(graph.IsAssignableFrom(other, TypeRefMask(), table, false), std::optional<bool>(false));
}

// Reverses the rule that every set bit of the masks is read, so that bits 62
// and 63 fail with an out-of-range error: they are flags, and class masks
// carry bit 62 routinely.
TEST(ClassRefGraphTest, MaskAssignabilityIgnoresTheFlagBits) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Base");
    tables->Add(u"Derived").Extends(u"Base");
    ClassRefGraph graph(tables);
    TypeRefContext table;
    const TypeRefMask base = graph[Qn(u"Base")].GetTypeRefMask(table);
    const TypeRefMask derived = graph[Qn(u"Derived")].GetTypeRefMask(table);
    // The test depends on the mask really carrying the subclass flag; without it the flag bits
    // would not be exercised.
    ASSERT_TRUE(base.IncludesSubclasses());
    const TypeRefMask flags(TypeRefMask::FlagsMask);
    EXPECT_EQ(graph.IsAssignableFrom(base | flags, derived | flags, table, true), std::optional<bool>(true));
    // The value is the base and the target the derived class, with subtypes not asked for, so the
    // extra hint flag must not turn the answer into true.
    EXPECT_EQ(graph.IsAssignableFrom(derived, base.WithHint(true), table, false), std::optional<bool>(false));
    // A type bit beyond the table's entries is still the caller's fault.
    try {
        // The table holds two entries, at indexes 0 and 1. Bit 40 lies below the flag bits, so it
        // is read as a type index and has no entry.
        graph.IsAssignableFrom(base, TypeRefMask::FromIndex(40), table, false);
        FAIL() << "expected an out-of-range error";
    } catch (const quorvale::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "index");
    }
}

TEST(ClassRefGraphTest, SubTypesAndTraitUsersWhenAsked) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"I", FakeKind::Interface);
    tables->Add(u"Impl").Implement(u"I");
    tables->Add(u"T", FakeKind::Trait);
    tables->Add(u"User");
    tables->Uses(u"User", u"T");
    ClassRefGraph graph(tables);
    TypeRefContext table;
    const TypeRefMask i = ClassMask(table, u"I");
    const TypeRefMask impl = ClassMask(table, u"Impl");
    const TypeRefMask t = ClassMask(table, u"T");
    const TypeRefMask user = ClassMask(table, u"User");
    EXPECT_EQ(graph.IsAssignableFrom(impl, i, table, false), std::optional<bool>(false));
    EXPECT_EQ(graph.IsAssignableFrom(impl, i, table, true), std::optional<bool>(true));
    // A trait target is met through the classes that use it.
    EXPECT_EQ(graph.IsAssignableFrom(t, user, table, false), std::optional<bool>(true));
    // The value is the trait here: its users are reached as its possible subtypes, which is why
    // the last argument is true.
    EXPECT_EQ(graph.IsAssignableFrom(user, t, table, true), std::optional<bool>(true));
}

TEST(ClassRefGraphTest, IsSubclassOfFollowsBaseClassesOnly) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"I", FakeKind::Interface);
    tables->Add(u"J", FakeKind::Interface).Implement(u"I");
    tables->Add(u"A").Implement(u"I");
    tables->Add(u"B").Extends(u"A");
    tables->Add(u"C").Extends(u"B");
    tables->Add(u"Loop").Extends(u"Loop");
    ClassRefGraph graph(tables);
    // The cases cover a two-step chain (C to B to A), a base name in another case, and the strict
    // rule that a class is not its own subclass. Interfaces do not count, even between interfaces,
    // and the self-extending class must end the search with false.
    struct Case {
        std::u16string_view Class, Base;
        bool Expected;
    } cases[] = {
        {u"C", u"A", true},        {u"C", u"b", true},     {u"A", u"C", false},    {u"A", u"A", false},
        {u"A", u"I", false},       {u"J", u"I", false},    {u"C", u"Nope", false}, {u"", u"A", false},
        {u"Loop", u"Loop", false}, {u"Loop", u"A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graph.IsSubclassOf(Qn(c.Class), Qn(c.Base)), c.Expected)
            << std::string(c.Class.begin(), c.Class.end()) << " / " << std::string(c.Base.begin(), c.Base.end());
}

TEST(ClassRefGraphTest, AliasNamesMapToTheDeclarationsNode) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Real\\Thing");
    tables->Alias(u"Old\\Thing", u"Real\\Thing");
    ClassRefGraph graph(tables);
    ClassRefNode& alias = graph[Qn(u"Old\\Thing")];
    // Addresses are compared, not names: two nodes for one declaration would split whatever the
    // graph keeps per node.
    EXPECT_EQ(&alias, &graph[Qn(u"Real\\Thing")]);
    EXPECT_EQ(alias.ToString(), u"Real\\Thing");
    // Looking up by the table's type object must lead to the node already created through the
    // name.
    EXPECT_EQ(&graph.GetNodeForTableType(tables->GetClass(Qn(u"Real\\Thing"))), &alias);
    // A second declaration of the same name gets its own node, outside the name map.
    auto other = std::make_shared<FakeType>(u"Real\\Thing");
    ClassRefNode& own = graph.GetNodeForTableType(other);
    EXPECT_NE(&own, &alias);
    // The separate node is remembered for its type object, so asking again returns the same one.
    EXPECT_EQ(&graph.GetNodeForTableType(other), &own);
    EXPECT_THROW(graph.GetNodeForTableType(nullptr), quorvale::ArgumentNullException);
    EXPECT_THROW(ClassRefGraph(nullptr), quorvale::ArgumentNullException);
}

TEST(ClassRefGraphTest, MasksCarryTheSubclassBitUnlessFinal) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Open");
    tables->Add(u"Sealed").Final();
    ClassRefGraph graph(tables);
    TypeRefContext table;
    EXPECT_TRUE(graph[Qn(u"Open")].GetTypeRefMask(table).IncludesSubclasses());
    EXPECT_FALSE(graph[Qn(u"Sealed")].GetTypeRefMask(table).IncludesSubclasses());
    // An undeclared class cannot be known to be final, so its mask allows for subclasses.
    EXPECT_TRUE(graph[Qn(u"Unknown")].GetTypeRefMask(table).IncludesSubclasses());
    // Each of the three masks added its class to the table, which started empty.
    EXPECT_EQ(table.Count(), 3);
    EXPECT_TRUE(graph[Qn(u"Sealed")].GetSubTypes(graph).empty());
}

TEST(ClassRefGraphTest, BindGivesBoundNodesThatAnswerTheirArguments) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Box").Template(u"T").Template(u"U");
    tables->Add(u"Base").Template(u"T");
    tables->Add(u"Sub").Template(u"T").Extends(u"Base");
    ClassRefGraph graph(tables);
    ClassRefNode& box = graph[Qn(u"Box")];

    TypeRefContext table;
    // With no arguments there is nothing to bind, and the node itself comes back instead of a
    // bound copy.
    EXPECT_EQ(&box.Bind(graph, table, {}), &box);

    // Arguments are matched to templates by position: T gets int and U gets string.
    const TypeRefMask args[] = {table.GetIntTypeMask(), table.GetStringTypeMask()};
    ClassRefNode& bound = box.Bind(graph, table, args);
    ASSERT_TRUE(bound.IsBound());
    EXPECT_EQ(&bound.Unbound(), &box);
    EXPECT_FALSE(bound.IsEmptyBinding());

    TypeRefContext other;
    TypeRefMask mask;
    // The name matches in any case. The resulting mask is expressed in the context passed in, not
    // the one the arguments came from, so it must be printed with that context.
    ASSERT_TRUE(bound.TryBindTemplateType(syntax::Name(u"t"), other, mask));
    EXPECT_EQ(other.ToString(mask), u"int");
    ASSERT_TRUE(bound.TryBindTemplateType(syntax::Name(u"U"), other, mask));
    EXPECT_EQ(other.ToString(mask), u"string");
    // A name that is not a template of the class fails, and so does a query on the unbound node,
    // which has no arguments.
    EXPECT_FALSE(bound.TryBindTemplateType(syntax::Name(u"V"), other, mask));
    EXPECT_FALSE(box.TryBindTemplateType(syntax::Name(u"T"), other, mask));
    EXPECT_EQ(other.ToString(bound.GetTypeRefMask(other), false, false, true), u"Box<int, string>");

    // A plain base of a bound class with a template of the same name binds it.
    const TypeRefMask one[] = {table.GetIntTypeMask()};
    ClassRefNode& sub = graph[Qn(u"Sub")].Bind(graph, table, one);
    ASSERT_EQ(sub.BaseTypes().size(), 1u);
    ClassRefNode* base = sub.BaseTypes()[0];
    ASSERT_TRUE(base->IsBound());
    EXPECT_EQ(&base->Unbound(), &graph[Qn(u"Base")]);
    ASSERT_TRUE(base->TryBindTemplateType(syntax::Name(u"T"), other, mask));
    EXPECT_EQ(other.ToString(mask), u"int");
    // Walks colour the unbound node: the bound base counts as Base.
    EXPECT_TRUE(graph.IsAssignableFrom(Qn(u"Base"), sub));
}

TEST(ClassRefGraphTest, GetAssignableFromStopsTakingWorkEntries) {
    auto tables = std::make_shared<FakeTables>();
    // A chain of 20 mixins, each class with 10 base interfaces of its own.
    for (int i = 0; i < 20; ++i) {
        const std::u16string name = u"M" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        FakeType& type = tables->Add(name);
        for (int k = 0; k < 10; ++k) {
            const std::u16string iface = name + u"I" + std::u16string(1, static_cast<char16_t>(u'0' + k));
            tables->Add(iface, FakeKind::Interface);
            type.Implement(iface);
        }
        if (i + 1 < 20)
            type.Mixin(u"M" + std::u16string(1, static_cast<char16_t>(u'a' + i + 1)), 4);
    }
    ClassRefGraph graph(tables);
    const syntax::QualifiedName start[] = {Qn(u"Ma")};
    // 11 nodes per entry: the 12th entry starts at 121 nodes and is finished
    // past 128; no 13th entry is taken.
    const std::vector<MixinClassRefNode> all = graph.GetAssignableFrom(start, true);
    // The limit is tested before an entry is taken, not while it is expanded: 11 entries give 121,
    // below 128, so a 12th is taken whole and the total is 12 × 11 = 132.
    EXPECT_EQ(all.size(), 132u);
    // The starting class carries no flags, while nodes reached through a mixin carry that mixin's
    // flags.
    EXPECT_EQ(all.front().Flags, 0);
    EXPECT_EQ(all.back().Flags, 4);
    // With mixins left out, only Ma and its own 10 interfaces remain.
    EXPECT_EQ(graph.GetAssignableFrom(start, false).size(), 11u);

    // Without the 128 limit the 16th entry is the last.
    auto small = std::make_shared<FakeTables>();
    // One node per entry keeps the total far below 128, so only the entry limit can stop the
    // search: 16 of the 20 classes are returned.
    for (int i = 0; i < 20; ++i)
        small->Add(u"S" + std::u16string(1, static_cast<char16_t>(u'a' + i)))
            .Mixin(u"S" + std::u16string(1, static_cast<char16_t>(u'a' + i + 1)));
    ClassRefGraph smallGraph(small);
    const syntax::QualifiedName first[] = {Qn(u"Sa")};
    EXPECT_EQ(smallGraph.GetAssignableFrom(first, true).size(), 16u);

    std::vector<ClassRefNode*> withNull{nullptr};
    // A null node in the input is rejected with an exception, not skipped.
    EXPECT_THROW(graph.GetAssignableFrom(std::span<ClassRefNode* const>(withNull), false),
                 quorvale::ArgumentNullException);
}

TEST(ClassRefGraphTest, GetAssignableFromRepeatsANodeOnlyForNewFlags) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Shared");
    // The second mixin brings no new flag and changes nothing. The third adds 8, which is merged
    // into the existing entry, so the result is A and one Shared with 4 | 8 = 12.
    tables->Add(u"A").Mixin(u"Shared", 4).Mixin(u"Shared", 4).Mixin(u"Shared", 8);
    ClassRefGraph graph(tables);
    const syntax::QualifiedName start[] = {Qn(u"A")};
    const auto result = graph.GetAssignableFrom(start, true);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[1].Node->ToString(), u"Shared");
    EXPECT_EQ(result[1].Flags, 4 | 8);
    std::vector<controlflow::TypeNodeWithFlags> list;
    // The return value is the number of type nodes, in agreement with the two results above.
    EXPECT_EQ(ClassRefGraphExtensions::CollectTypeNodesTree(&graph, list, start, true), 2);
    EXPECT_EQ(list[1].ToString(), u"Shared");
    EXPECT_THROW(ClassRefGraphExtensions::CollectTypeNodesTree(nullptr, list, start, true),
                 quorvale::ArgumentNullException);
}

namespace {

// Tables that keep a graph of their own, as the project's tables do per worker.
class TablesWithGraph final : public virtual nodes::tables::ITablesWithClassGraph {
public:
    explicit TablesWithGraph(std::shared_ptr<FakeTables> inner) : inner_(std::move(inner)) {}
    int32_t Version() const override { return 1; }
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName& n) const override {
        return inner_->GetClass(n);
    }
    std::shared_ptr<const nodes::tables::ITableFunction> GetFunction(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableVar> GetGlobalVar(const syntax::VariableName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
    std::shared_ptr<ClassRefGraph> SharedGraph() const override { return graph_; }
    std::shared_ptr<ClassRefGraph> graph_;

private:
    std::shared_ptr<FakeTables> inner_;
};

} // namespace

TEST(ClassRefGraphTest, GetKeepsTheGraphOfTablesThatOwnOne) {
    auto plain = std::make_shared<FakeTables>();
    auto first = ClassRefGraph::Get(plain);
    // Tables without a graph of their own get a new one on each call. The first is still held
    // here, so the two cannot share an address by reuse.
    EXPECT_NE(first, ClassRefGraph::Get(plain));
    EXPECT_EQ(&first->Tables(), plain.get());

    // The pointer handed to the graph below has an empty owner and does not count as a reference.
    // A counted one would form a cycle in which tables and graph keep each other alive, but this
    // way the tables must outlive any use of the graph.
    auto owning = std::make_shared<TablesWithGraph>(plain);
    // The owner's graph must not own its owner.
    owning->graph_ = std::make_shared<ClassRefGraph>(
        std::shared_ptr<const nodes::tables::ITables>(std::shared_ptr<void>(), owning.get()));
    // Handed out owning, not lent: a holder keeps the graph after its owner
    // lets go.
    const auto shared = ClassRefGraph::Get(owning);
    EXPECT_EQ(shared.get(), owning->graph_.get());
    // Neither pointer ordering before the other means that both share one control block. Equal
    // addresses alone would also hold for a pointer that does not keep the graph alive.
    EXPECT_FALSE(shared.owner_before(owning->graph_) || owning->graph_.owner_before(shared));
    EXPECT_THROW(ClassRefGraph::Get(nullptr), quorvale::ArgumentNullException);
}
