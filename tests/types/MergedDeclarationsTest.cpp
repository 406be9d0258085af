// Merged declarations beyond the class graph's merge rows: selection masks,
// the three-state purity, flow effects, member lookups, properties, the
// untyped view and the environment of tables.
#include "ClassGraphTablesSupport.h"
#include "TypeRulesTestSupport.h"

#include "types/IHasPhpEnvironment.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"
#include "types/MergedProperty.h"
#include "types/MergedVar.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/TablesHelpers.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php;
using namespace quorvale::php::testing;
using controlflow::analysis::tables::IHasPhpEnvironment;
using controlflow::analysis::tables::IMergedTableNode;
using controlflow::analysis::tables::MergedClass;
using controlflow::analysis::tables::MergedFunction;
using controlflow::analysis::tables::MergedProperty;
using controlflow::analysis::tables::MergedVar;
using controlflow::analysis::tables::PhpEnvironmentProjectExtensions;
using controlflow::analysis::tables::TablesHelpers;
using controlflow::typeref::TypeRefContext;
using nodes::tables::ITableFunction;
using nodes::tables::ITableType;
using nodes::typeref::TypeRefMask;
using Fn = std::shared_ptr<const ITableFunction>;

// Every method made here has the same name, so the tests tell them apart by pointer. Leaving
// `pure` out gives the third state, in which the method has no answer about purity.
std::shared_ptr<FakeMethod> Method(std::optional<bool> pure = std::nullopt) {
    auto method = std::make_shared<FakeMethod>(u"m", nullptr);
    method->Pure = pure;
    return method;
}

// Flattens a merge result to a plain list. A merge of one part is that part itself, for which
// IsMerged is false, so it is wrapped in a list here and compares the same way as a real union.
// The span does not own its elements, so they are copied into a vector.
std::vector<Fn> Parts(const Fn& node) {
    std::span<const Fn> parts;
    if (!MergedFunction::IsMerged(node.get(), parts))
        return {node};
    return std::vector<Fn>(parts.begin(), parts.end());
}

TEST(MergedDeclarationsTest, SelectionMasks) {
    const std::vector<Fn> list = {Method(), Method(), Method()};
    const std::vector<Fn> many = {Method(), Method(), Method(), Method(), Method(), Method()};
    struct Case {
        const std::vector<Fn>* List;
        uint32_t Mask;
        std::vector<int> Selected; // indexes; one entry means the entry itself
    };
    // Bit i of the mask selects entry i: 5 is binary 101 and picks entries 0 and 2, while 0x28 is
    // 101000 and picks 3 and 5. Bits past the end of the list are ignored, so 0xFF on three
    // entries equals 7, and 0xFFFFFFF8 selects nothing.
    const Case cases[] = {
        {&list, 0, {}},      {&list, 7, {0, 1, 2}},    {&list, 2, {1}},           {&list, 5, {0, 2}},
        {&list, 8, {}},      {&list, 0xFFFFFFF8u, {}}, {&list, 0xFFu, {0, 1, 2}}, {&many, 0x3Fu, {0, 1, 2, 3, 4, 5}},
        {&many, 0x20u, {5}}, {&many, 0x28u, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mask);
        const Fn merged = MergedFunction::Merge(std::span<const Fn>(*c.List), c.Mask);
        // An empty selection must give null, not an empty union, and then there are no parts to
        // compare.
        if (c.Selected.empty()) {
            EXPECT_EQ(merged, nullptr);
            continue;
        }
        std::vector<Fn> expected;
        for (int index : c.Selected)
            expected.push_back((*c.List)[static_cast<size_t>(index)]);
        std::span<const Fn> parts;
        // With one selected entry the merge hands that entry back unwrapped, so IsMerged has to be
        // false for mask 2 and true for mask 5.
        EXPECT_EQ(MergedFunction::IsMerged(merged.get(), parts), expected.size() > 1);
        EXPECT_EQ(Parts(merged), expected);
    }
}

TEST(MergedDeclarationsTest, PurityIsTheFirstAnswerThatIsSet) {
    struct Case {
        std::vector<std::optional<bool>> Parts;
        std::optional<bool> Pure;
    };
    // An unset part is passed over, but false counts as an answer: {unset, false, true} gives
    // false, and the later true is not looked at for the result. Only when no part is set does the
    // merge stay unset.
    const Case cases[] = {
        {{std::nullopt, false, true}, false},
        {{std::nullopt, true, false}, true},
        {{std::nullopt, std::nullopt}, std::nullopt},
        {{true, false}, true},
    };
    for (const Case& c : cases) {
        std::vector<Fn> parts;
        for (std::optional<bool> pure : c.Parts)
            parts.push_back(Method(pure));
        const Fn merged = MergedFunction::Merge(std::span<const Fn>(parts));
        EXPECT_EQ(merged->IsPureValue(), c.Pure);
        // IsPure has two states, so an unset purity shows up there as false.
        EXPECT_EQ(merged->IsPure(), c.Pure.value_or(false));
    }
}

TEST(MergedDeclarationsTest, FlowEffectsOfEveryPartApply) {
    std::vector<int> called;
    // Builds a method whose flow effect records its id, adds one assertion and returns `answer`.
    // The inner lambda copies id and answer because both parameters are gone once `effect`
    // returns; `called` is taken by reference and outlives the methods. The variable name is built
    // from one character, so ids must stay between 0 and 9.
    auto effect = [&](int id, bool answer) {
        auto method = Method();
        method->Flow = [&called, id, answer](std::vector<nodes::PostFlowAssertion>& result) {
            called.push_back(id);
            result.push_back({u"v" + std::u16string(1, char16_t(u'0' + id)), 0, false, TypeRefMask()});
            return answer;
        };
        return Fn(method);
    };
    typerules_test::LeanRoutine caller(nullptr);
    TypeRefContext table;
    std::vector<nodes::PostFlowAssertion> assertions;
    // The middle part is given no flow effect, so the merge must get past it to reach effect 2.
    const Fn merged = MergedFunction::Merge(std::vector<Fn>{effect(1, true), Method(), effect(2, false)});
    // The merge returns a table function, so the flow interface is reached by a cast that yields
    // null if the merged node lacks it; the assertion after it guards the calls below.
    const auto* flow = dynamic_cast<const nodes::IFlowThroughBehavior*>(merged.get());
    ASSERT_NE(flow, nullptr);
    // One true answer is enough: the parts return true and then false, and the merge returns true.
    // The assertion added by part 2 is kept although that part answered false.
    EXPECT_TRUE(flow->PostFlow(caller, table, nullptr, assertions));
    EXPECT_EQ(called, (std::vector<int>{1, 2})) << "no early stop after a true answer";
    ASSERT_EQ(assertions.size(), 2u);
    EXPECT_EQ(assertions[1].Variable, u"v2");

    // Both lists are only appended to, so without clearing them the second merge would be seen as
    // {1, 2, 3}.
    called.clear();
    assertions.clear();
    const Fn silent = MergedFunction::Merge(std::vector<Fn>{effect(3, false), Method()});
    EXPECT_FALSE(
        dynamic_cast<const nodes::IFlowThroughBehavior*>(silent.get())->PostFlow(caller, table, nullptr, assertions));
    EXPECT_EQ(called, (std::vector<int>{3}));
}

TEST(MergedDeclarationsTest, AMemberOnlyOnePartDeclaresComesBackAsItIs) {
    auto a = std::make_shared<FakeType>(u"C");
    // The reference points at the method held by `a`, and its address is what the lookup on the
    // merged class must return: with one declaring part there is no wrapper around it.
    FakeMethod& onlyA = a->AddMethod(u"onlyA");
    a->AddMethod(u"both");
    a->AddField(u"f");
    auto b = std::make_shared<FakeType>(u"C");
    b->AddMethod(u"both");
    auto c = std::make_shared<FakeType>(u"C");
    c->AddMethod(u"both");
    const auto merged = MergedClass::Merge(std::vector<std::shared_ptr<const ITableType>>{a, b, c});
    EXPECT_EQ(merged->GetMethod(syntax::Name(u"onlyA")).get(), &onlyA);
    EXPECT_EQ(merged->GetMethod(syntax::Name(u"none")), nullptr);
    EXPECT_EQ(merged->GetField(syntax::VariableName(u"f")).get(), a->GetField(syntax::VariableName(u"f")).get());
    const Fn both = merged->GetMethod(syntax::Name(u"both"));
    // A member declared by several parts comes back as a union of their declarations, in the order
    // in which the classes were merged.
    EXPECT_EQ(Parts(both), (std::vector<Fn>{a->GetMethod(syntax::Name(u"both")), b->GetMethod(syntax::Name(u"both")),
                                            c->GetMethod(syntax::Name(u"both"))}));
}

/// A property with a fixed type, summary and initial value, counting how
/// often its type is asked.
class FakeProperty final : public virtual nodes::IFieldNode {
public:
    // Without an initial value initial_ stays default-constructed, while an empty text goes
    // through Make. The merge test needs the two to differ: the first property has no value and is
    // passed over, the second has an empty one and is taken.
    FakeProperty(TypeRefMask mask, std::u16string summary, std::optional<std::u16string> initial)
        : mask_(mask), summary_(quorvale::text::SharedString::Make(summary)), name_(u"p") {
        if (initial)
            initial_ = quorvale::text::SharedString::Make(*initial);
    }
    // Mutable because GetExpectedType is const; it lets a test prove that a part was not asked at
    // all.
    mutable int Asked = 0;

    TypeRefMask GetExpectedType(TypeRefContext&, const nodes::typeref::ICallSiteContext*, int32_t) const override {
        ++Asked;
        return mask_;
    }
    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes::Public; }
    const syntax::Name& MemberName() const override { return name_; }
    const nodes::tables::ITableType* MemberOf() const override { return nullptr; }
    quorvale::text::SharedString Name() const override { return name_.Value(); }
    // An empty summary is reported as a default-constructed string.
    quorvale::text::SharedString Summary() const override {
        return summary_.IsEmpty() ? quorvale::text::SharedString() : summary_;
    }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Field; }
    quorvale::text::SharedString VariableKeyword() const override { return quorvale::text::SharedString::Make(u"$"); }
    quorvale::text::SharedString InitialValue() const override { return initial_; }

private:
    TypeRefMask mask_;
    quorvale::text::SharedString summary_;
    quorvale::text::SharedString initial_;
    syntax::Name name_;
};

TEST(MergedDeclarationsTest, PropertiesAndVariablesMergeTheirParts) {
    TypeRefContext table;
    const TypeRefMask intMask = table.GetPrimitiveTypeMask(controlflow::typeref::PhpTypeCode::Int);
    const TypeRefMask stringMask = table.GetPrimitiveTypeMask(controlflow::typeref::PhpTypeCode::String);
    auto first = std::make_shared<FakeProperty>(intMask, u"", std::nullopt);
    auto second = std::make_shared<FakeProperty>(stringMask, u"The second.", std::optional<std::u16string>(u""));
    auto third = std::make_shared<FakeProperty>(intMask, u"The third.", std::optional<std::u16string>(u"3"));
    using Field = std::shared_ptr<const nodes::IFieldNode>;
    const Field merged = MergedProperty::Merge(std::vector<Field>{first, second, third});
    EXPECT_EQ(merged->Summary(), u"The second.") << "the first summary that is not empty";
    EXPECT_FALSE(merged->InitialValue().IsNull()) << "an empty initial value is still a value";
    EXPECT_EQ(merged->InitialValue(), u"");
    // Summary and initial value come from the first part that has one, but types are joined: int,
    // string and int give int|string.
    EXPECT_EQ(merged->GetExpectedType(table, nullptr, 0), intMask | stringMask);
    quorvale::text::SharedString summary;
    EXPECT_FALSE(dynamic_cast<const nodes::IHasSummary*>(merged.get())->TryGetSummary(summary))
        << "no part answers TryGetSummary";

    // A variable union stops asking once it is mixed.
    auto mixed = std::make_shared<FakeProperty>(TypeRefMask::Mixed(), u"", std::nullopt);
    auto after = std::make_shared<FakeProperty>(intMask, u"", std::nullopt);
    using Var = std::shared_ptr<const nodes::tables::ITableField>;
    // `mixed` and `after` are new and belong to this merge alone, so their counters start at 0.
    // `first` was already asked through the property merge above, so its counter is not compared.
    const Var variable = MergedVar::Merge(std::vector<Var>{first, mixed, after});
    EXPECT_TRUE(variable->GetExpectedType(table, nullptr, 0).IsMixed());
    EXPECT_EQ(after->Asked, 0);
    EXPECT_EQ(mixed->Asked, 1);

    // The untyped view.
    const auto* untyped = dynamic_cast<const IMergedTableNode<>*>(merged.get());
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->Count(), 3);
    EXPECT_EQ(untyped->Nodes().size(), 3u);
    // The second part is converted to its INode base before comparing, since the address of a base
    // can differ from that of the whole object.
    EXPECT_EQ(untyped->NodeAt(1).get(), static_cast<const nodes::INode*>(second.get()));
}

TEST(MergedDeclarationsTest, AContractFoundInTheSecondPart) {
    auto plain = std::make_shared<FakeField>(u"f", nullptr);
    auto node = std::make_shared<FakeProperty>(TypeRefMask(), u"", std::nullopt);
    using Var = std::shared_ptr<const nodes::tables::ITableField>;
    // The plain field does not offer IFieldNode, so the search has to go on to the second part of
    // the merge.
    const Var merged = MergedVar::Merge(std::vector<Var>{plain, node});
    std::shared_ptr<const nodes::IFieldNode> found;
    ASSERT_TRUE(TablesHelpers::TryGetNodeContract<nodes::IFieldNode>(merged, found));
    EXPECT_EQ(found.get(), node.get());
    // `found` still holds the node from the call before, so this also checks that a failed search
    // resets it to null.
    EXPECT_FALSE(TablesHelpers::TryGetNodeContract<nodes::IFieldNode>(Var(plain), found));
    EXPECT_EQ(found, nullptr);
}

class TablesWithEnvironment final : public nodes::tables::EmptyTables, public IHasPhpEnvironment {
public:
    // With `known` false the tables offer the interface but answer null. The pointer refers to a
    // member, so it is valid only as long as the tables object lives.
    const nodes::environments::PhpEnvironmentId* PhpEnvironmentId() const override { return known_ ? &id_ : nullptr; }
    explicit TablesWithEnvironment(bool known) : known_(known) {
        id_ = {u"wp", u"", quorvale::text::Version::TryParse(u"8.1")};
    }

private:
    bool known_;
    nodes::environments::PhpEnvironmentId id_;
};

TEST(MergedDeclarationsTest, EnvironmentOfTables) {
    const nodes::environments::PhpEnvironmentId plain{u"PHP", {}, std::nullopt};
    EXPECT_EQ(PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(nodes::tables::EmptyTables()), plain);
    // Tables without the interface and tables that answer null must end in the same default, named
    // PHP and without a version.
    EXPECT_EQ(PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(TablesWithEnvironment(false)), plain);
    EXPECT_EQ(PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(TablesWithEnvironment(true)).Name, u"wp");
}

} // namespace
