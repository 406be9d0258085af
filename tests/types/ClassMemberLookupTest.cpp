/*
 * Checks how the class graph finds methods, constants, fields, constructors and prototypes, how a
 * call picks one overload, and how several declarations of one name act as one. A graph test fills
 * a FakeTables, builds a ClassRefGraph over it and compares the class that declares the found
 * member with an expected name. The graph caches its answers, misses included, so a class is
 * declared before it is first asked for. The overload test folds FakeMethods into one merged
 * function and passes it on with a call signature parsed from source text.
 */
#include "ClassGraphTablesSupport.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ExpectedArgumentPlace.h"
#include "types/MergedClass.h"
#include "types/MergedFunction.h"
#include "types/MergedFunctionHelper.h"
#include "types/PseudoClassConst.h"
#include "types/SemanticUtils.h"
#include "types/TablesHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvale::php;
using namespace quorvale::php::testing;
using controlflow::CacheValue;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using controlflow::analysis::tables::MergedClass;
using controlflow::analysis::tables::MergedFunction;
using nodes::tables::ITableFunction;
using nodes::tables::ITableType;
using nodes::typeref::TypeRefMask;
using syntax::Name;

namespace {

// Names the class that declares the found member, or "-" for a miss, so a wrong class and a
// missing member read differently in a failure.
std::u16string DeclaringClass(const CacheValue& value) {
    return value.Node ? value.Node->ToString() : u"-";
}

} // namespace

TEST(ClassMemberLookupTest, MethodsThroughBasesMixinsAndSubTypes) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Base").AddMethod(u"inherited");
    tables->Add(u"Helper").AddMethod(u"viaMixin");
    tables->Add(u"Thing").Extends(u"Base").Mixin(u"Helper");
    tables->Add(u"I", FakeKind::Interface);
    tables->Add(u"Impl").Implement(u"I").AddMethod(u"onlyInImpl");
    ClassRefGraph graph(tables);
    ClassRefNode& thing = graph[Qn(u"Thing")];

    // Method names match ignoring case: INHERITED finds inherited, and the node returned is Base
    // and not Thing, which was asked.
    EXPECT_EQ(DeclaringClass(thing.GetMethod(Name(u"INHERITED"), false, graph)), u"Base");
    EXPECT_EQ(DeclaringClass(thing.GetMethod(Name(u"viaMixin"), false, graph)), u"Helper");
    EXPECT_FALSE(thing.HasMethod(Name(u"nothing"), false, graph));

    ClassRefNode& i = graph[Qn(u"I")];
    // With false the search does not look at implementing classes; the true below widens it to
    // sub-types, so Impl answers for its interface.
    EXPECT_FALSE(i.HasMethod(Name(u"onlyInImpl"), false, graph));
    EXPECT_EQ(DeclaringClass(i.GetMethod(Name(u"onlyInImpl"), true, graph)), u"Impl");
    // The two questions are cached apart: the plain one is still a miss.
    EXPECT_FALSE(i.HasMethod(Name(u"onlyInImpl"), false, graph));
}

TEST(ClassMemberLookupTest, CachedAnswersIncludingMissesAreKept) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"A").AddMethod(u"m");
    ClassRefGraph graph(tables);
    ClassRefNode& a = graph[Qn(u"A")];
    const CacheValue first = a.GetMethod(Name(u"m"), false, graph);
    EXPECT_EQ(a.GetMethod(Name(u"M"), false, graph).Member, first.Member);
    EXPECT_FALSE(a.GetMethod(Name(u"gone"), false, graph));
    // The key has to be the one GetMethod stored for gone under the false flag, or LookupCache
    // gives null. GONE still matches it, since keys of this kind ignore case.
    const uint8_t kind = 1 | 2;
    const controlflow::CacheKeyView miss{u"GONE", -1, kind, controlflow::CacheKeyView::HashOf(u"GONE", -1, kind)};
    // Null here would mean that nothing was cached; a non-null entry with empty Member and Node
    // means the name was looked up and not found.
    const CacheValue* cached = a.LookupCache(miss);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Member, nullptr);
    EXPECT_EQ(cached->Node, nullptr);
    // Kind 2 compares ordinally.
    a.UpdateCache({u"x", -1, 2, controlflow::CacheKeyView::HashOf(u"x", -1, 2)}, first);
    EXPECT_NE(a.LookupCache({u"x", -1, 2, controlflow::CacheKeyView::HashOf(u"x", -1, 2)}), nullptr);
    EXPECT_EQ(a.LookupCache({u"X", -1, 2, controlflow::CacheKeyView::HashOf(u"X", -1, 2)}), nullptr);
}

TEST(ClassMemberLookupTest, ConstantsAndThePseudoClassConstant) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"App\\Base").AddConstant(u"LIMIT");
    tables->Add(u"App\\Foo").Extends(u"App\\Base").AddConstant(u"own");
    ClassRefGraph graph(tables);
    ClassRefNode& foo = graph[Qn(u"App\\Foo")];
    EXPECT_EQ(DeclaringClass(foo.GetConstant(u"LIMIT", graph)), u"App\\Base");
    // Reverses the rule that the constant cache key (kind 1) compares names
    // ignoring case: after LIMIT was cached, limit found it, although PHP's
    // class constants are case-sensitive and an uncached limit misses.
    EXPECT_FALSE(foo.GetConstant(u"limit", graph));
    // No type in these tables declares a constant named class, and yet the node asked answers
    // itself, with its full name as the value; CLASS works as well.
    for (std::u16string_view name : {u"class", u"CLASS"}) {
        const CacheValue value = foo.GetConstant(name, graph);
        ASSERT_TRUE(value);
        EXPECT_EQ(value.Node, &foo);
        nodes::tables::ConstantValue text;
        ASSERT_TRUE(value.ToMemberValue<nodes::tables::ITableConstant>().Member->TryGetValue(text));
        EXPECT_EQ(std::get<std::u16string>(text), u"App\\Foo");
    }
    controlflow::typeref::TypeRefContext table;
    EXPECT_EQ(controlflow::PseudoClassConst(Qn(u"X")).GetType(table, nullptr), table.GetStringTypeMask());
}

TEST(ClassMemberLookupTest, FieldsThroughBasesAndFirstLevelMixins) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"Deep").AddField(u"deep");
    tables->Add(u"Mix").Mixin(u"Deep").AddField(u"mixed");
    tables->Add(u"Base").AddField(u"base");
    tables->Add(u"C").Extends(u"Base").Mixin(u"Mix");
    ClassRefGraph graph(tables);
    ClassRefNode& c = graph[Qn(u"C")];
    auto field = [&](std::u16string_view name) {
        // The start node comes last and must not be null. Unlike a missing field, which gives an
        // empty result, a null start throws.
        const auto found = ClassRefNode::ResolveField(syntax::VariableName(name), graph, &c);
        return found.Node ? found.Node->ToString() : std::u16string(u"-");
    };
    EXPECT_EQ(field(u"base"), u"Base");
    EXPECT_EQ(field(u"mixed"), u"Mix");
    EXPECT_EQ(field(u"deep"), u"-"); // mixins of mixins are not followed
    EXPECT_THROW(ClassRefNode::ResolveField(syntax::VariableName(u"x"), graph, nullptr),
                 quorvale::ArgumentNullException);
}

TEST(ClassMemberLookupTest, PrototypesStopAtPrivateMethods) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"I", FakeKind::Interface).AddMethod(u"run");
    tables->Add(u"Top").AddMethod(u"run");
    tables->Add(u"Hidden").Extends(u"Top").AddMethod(u"run", syntax::PhpMemberAttributes::Private);
    tables->Add(u"Mid").Extends(u"Top").AddMethod(u"run");
    tables->Add(u"Low").Extends(u"Hidden").AddMethod(u"run");
    tables->Add(u"Impl").Implement(u"I").AddMethod(u"run");
    ClassRefGraph graph(tables);
    auto owners = [&](std::u16string_view cls) {
        std::vector<std::u16string> result;
        // An undeclared class gives no list at all, shown as "null", which keeps it apart from an
        // empty list.
        const auto found = ClassRefNode::TryFindPrototypes(graph, Qn(cls), Name(u"run"));
        if (!found)
            return std::vector<std::u16string>{u"null"};
        for (const auto& f : *found)
            result.push_back(f->AsTypeMember()->MemberOf()->QualifiedName().ToString());
        return result;
    };
    auto owners2 = [&](std::u16string_view cls) {
        std::vector<std::u16string> result;
        for (const auto& f : ClassRefNode::TryFindPrototypes(graph, Qn(cls), Name(u"go"))
                                 .value_or(std::vector<std::shared_ptr<const ITableFunction>>{}))
            result.push_back(f->AsTypeMember()->MemberOf()->QualifiedName().ToString());
        return result;
    };
    EXPECT_EQ(owners(u"Mid"), (std::vector<std::u16string>{u"Top"}));
    // Hidden::run is private, so the search from Low takes it and stops there; Top::run, one level
    // further up, is not listed.
    EXPECT_EQ(owners(u"Low"), (std::vector<std::u16string>{u"Hidden"}));
    EXPECT_EQ(owners(u"Impl"), (std::vector<std::u16string>{u"I"}));
    EXPECT_EQ(owners(u"Nothing"), (std::vector<std::u16string>{u"null"}));
    // A class method that aliases a trait method stands for the trait's method too.
    auto trait = std::make_shared<FakeType>(u"T", FakeKind::Trait);
    // The method is owned by the trait's own map, so the deleter must not free it. Capturing trait
    // in the deleter keeps the type, and with it the method, alive for as long as Target is held.
    auto traitMethod = std::shared_ptr<FakeMethod>(&trait->AddMethod(u"go"), [trait](FakeMethod*) {});
    tables->Add(u"UsesAlias").AddMethod(u"go").Target = traitMethod;
    // Here the class's own method is listed ahead of the trait's, while Mid above lists just Top
    // and not itself.
    EXPECT_EQ(owners2(u"UsesAlias"), (std::vector<std::u16string>{u"UsesAlias", u"T"}));
    // An empty class name gives an empty list, not a missing one, and the arrow relies on that.
    EXPECT_TRUE(ClassRefNode::TryFindPrototypes(graph, Qn(u""), Name(u"run"))->empty());
}

TEST(ClassMemberLookupTest, ConstructorsNewAndOldStyle) {
    auto tables = std::make_shared<FakeTables>();
    // In the old style a method named after its class is the constructor, compared ignoring case,
    // so legacy serves Legacy.
    tables->Add(u"Legacy").AddMethod(u"legacy");
    tables->Add(u"LegacyChild").Extends(u"Legacy");
    tables->Add(u"StaticLegacy").AddMethod(u"staticLegacy", syntax::PhpMemberAttributes::Static);
    tables->Add(u"Ns\\Legacy").AddMethod(u"Legacy");
    tables->Add(u"Modern").AddMethod(u"__construct");
    tables->Add(u"Old").Extends(u"Modern").AddMethod(u"old");
    tables->Add(u"I", FakeKind::Interface).AddMethod(u"__construct");
    tables->Add(u"Implementer").Implement(u"I");
    tables->Add(u"Cut").Extends(u"Missing").AddMethod(u"cut");
    tables->Add(u"Below").Extends(u"Missing2");
    ClassRefGraph graph(tables);
    auto ctor = [&](std::u16string_view cls) {
        const auto found = graph[Qn(cls)].ResolveConstructor(graph);
        return found
                   ? found.Node->ToString() + u"::" + std::u16string(found.Member->AsTypeMember()->MemberName().View())
                   : std::u16string(u"-");
    };
    EXPECT_EQ(ctor(u"Legacy"), u"Legacy::legacy");
    EXPECT_EQ(ctor(u"LegacyChild"), u"Legacy::legacy");
    EXPECT_EQ(ctor(u"StaticLegacy"), u"-");
    // Old-style constructors do not apply to namespaced classes in PHP, even when the last part of
    // the name matches.
    EXPECT_EQ(ctor(u"Ns\\Legacy"), u"-");
    EXPECT_EQ(ctor(u"Old"), u"Modern::__construct"); // found higher up, still wins
    EXPECT_EQ(ctor(u"Implementer"), u"-");           // interfaces are not searched
    EXPECT_EQ(ctor(u"Cut"), u"Cut::cut");            // the undeclared base ends the search
    EXPECT_EQ(ctor(u"Below"), u"-");
}

namespace {

struct NoEnvironment final : nodes::environments::IPhpEnvironment {
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override {
        // Static because the method returns a reference, which must stay valid after the call.
        static const nodes::environments::PhpEnvironmentId id{};
        return id;
    }
};

// The arguments of the call `<?php f(ARGS);`.
class Call {
public:
    // The unit owns the syntax tree, so a reference from Signature is good while this Call lives.
    explicit Call(const std::u16string& arguments)
        : unit_(syntax::CodeSourceUnit::ParseCode(u"<?php f(" + arguments + u");", u"t.php")) {}
    const syntax::ast::CallSignature& Signature() const {
        const auto* statement = syntax::ast::NodeCast<syntax::ast::ExpressionStmt>(unit_->Ast()->Statements().back());
        return syntax::ast::NodeCast<syntax::ast::FunctionCall>(statement->Expression())->CallSignature();
    }

private:
    std::unique_ptr<syntax::CodeSourceUnit> unit_;
};

using Fn = std::shared_ptr<const ITableFunction>;

// The range from required to params decides which argument counts fit. firstType sets the type of
// the first parameter: 'a' for an array of int, '-' for mixed, another letter for string; later
// parameters are mixed.
std::shared_ptr<FakeMethod> Overload(int32_t required, int32_t params, int32_t platform = 0,
                                     std::vector<std::u16string> names = {}, char16_t firstType = u'-') {
    auto f = std::make_shared<FakeMethod>(u"f", nullptr);
    f->Required = required;
    f->Params = params;
    f->PlatformStatus = platform;
    f->ParamNames = std::move(names);
    f->ExpectedType = [firstType](controlflow::typeref::TypeRefContext& table, int32_t index) {
        if (index != 0 || firstType == u'-')
            return TypeRefMask::Mixed();
        return firstType == u'a' ? table.GetArrayTypeMask(table.GetIntTypeMask()) : table.GetStringTypeMask();
    };
    return f;
}

// The list must not be empty. The overloads are folded left to right into one function, as the
// selection takes a single one; chosen receives its answer, and the returned pointer stays null
// unless the selection sets it.
Fn Choose(const std::vector<Fn>& overloads, const std::u16string& arguments, bool& chosen) {
    Fn all = overloads[0];
    for (std::size_t i = 1; i < overloads.size(); ++i)
        all = MergedFunction::Merge(all, overloads[i]);
    const Call call(arguments);
    Fn choice;
    chosen = controlflow::MergedFunctionHelper::TrySelectBestOverload(all, NoEnvironment(), call.Signature(), nullptr,
                                                                      choice);
    return choice;
}

} // namespace

TEST(ClassMemberLookupTest, OverloadChoice) {
    const Fn removedOne = Overload(1, 1, nodes::INodePlatform::Removed);
    const Fn two = Overload(2, 2);
    const Fn anyCount = Overload(0, 3);
    const Fn takesArray = Overload(1, 1, 0, {u"value"}, u'a');
    const Fn takesString = Overload(1, 1, 0, {u"text"}, u's');
    bool chosen = false;

    // The count picks the one overload before the version is looked at.
    EXPECT_EQ(Choose({removedOne, two}, u"$x", chosen), removedOne);
    EXPECT_TRUE(chosen);
    // f(...) skips the count: the removed overload goes.
    EXPECT_EQ(Choose({removedOne, two}, u"...", chosen), two);
    EXPECT_TRUE(chosen);
    // No overload fits the count: all compete; literals decide.
    EXPECT_EQ(Choose({takesArray, takesString, two}, u"'text'", chosen), takesString);
    // [1, 2] is one argument, so takesArray and takesString fit the count and two does not; the
    // array literal then rules out takesString.
    EXPECT_EQ(Choose({takesArray, takesString, two}, u"[1, 2]", chosen), takesArray);
    // f(...) skips the literal test as well: nothing narrows.
    EXPECT_EQ(Choose({takesArray, takesString}, u"...", chosen), nullptr);
    // Both candidates are still there, so nothing was narrowed and the answer is false. Below,
    // dropping one of three is enough for true, even with two left.
    EXPECT_FALSE(chosen);
    // A named argument must name a parameter of the candidate.
    EXPECT_EQ(Choose({takesArray, takesString}, u"text: $x", chosen), takesString);
    // Two of three left: a merged function of the two.
    const Fn wide = Overload(0, 3);
    // Needs five arguments, so the call with two drops it, while anyCount and wide, each taking 0
    // to 3, remain.
    const Fn five = Overload(5, 5);
    const Fn merged = Choose({anyCount, wide, five}, u"$a, $b", chosen);
    EXPECT_TRUE(chosen);
    std::span<const Fn> parts;
    ASSERT_TRUE(MergedFunction::IsMerged(merged.get(), parts));
    EXPECT_EQ(std::vector<Fn>(parts.begin(), parts.end()), (std::vector<Fn>{anyCount, wide}));
    EXPECT_EQ(controlflow::analysis::helpers::SemanticUtils::GetParamsCount(Call(u"$a, $b").Signature().Parameters()),
              2);
}

TEST(ClassMemberLookupTest, ExpectedArgumentPlaceMatchesEveryIndexWithMinusOne) {
    using controlflow::ExpectedArgumentPlace;
    // An index of -1 equals any index as long as the other value, 7, agrees. Such equality is not
    // transitive: {0, 7} and {5, 7} both equal any, but two different fixed indexes do not equal
    // each other.
    const ExpectedArgumentPlace any{-1, 7};
    EXPECT_EQ(any, (ExpectedArgumentPlace{0, 7}));
    EXPECT_EQ((ExpectedArgumentPlace{5, 7}), any);
    EXPECT_NE((ExpectedArgumentPlace{5, 7}), (ExpectedArgumentPlace{4, 7}));
    EXPECT_NE(any, (ExpectedArgumentPlace{-1, 8}));
    // Equal places must hash alike, so the index cannot take part in the hash; {-1, 7} and {3, 7}
    // both give 14.
    EXPECT_EQ(any.GetHashCode(), (ExpectedArgumentPlace{3, 7}).GetHashCode());
    EXPECT_EQ(any.GetHashCode(), 14);
}

TEST(ClassMemberLookupTest, MergeUnfoldsAndNeverNests) {
    using Part = std::shared_ptr<const ITableType>;
    const Part a = std::make_shared<FakeType>(u"X");
    const Part b = std::make_shared<FakeType>(u"X");
    const Part c = std::make_shared<FakeType>(u"X");
    // No parts give null and one part gives that part itself, so neither case makes a merged
    // class.
    EXPECT_EQ(MergedClass::Merge(std::span<const Part>()), nullptr);
    const Part single[] = {a};
    EXPECT_EQ(MergedClass::Merge(single), a);
    const Part segment[] = {a, b};
    const Part ab = MergedClass::Merge(segment);
    std::span<const Part> parts;
    ASSERT_TRUE(MergedClass::IsMerged(ab.get(), parts));
    EXPECT_EQ(parts.size(), 2u);
    // parts still holds the two entries from the call above; a plain type has to clear it as well
    // as answer false.
    EXPECT_FALSE(MergedClass::IsMerged(a.get(), parts));
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(MergedClass::Merge(a, nullptr), a);
    const Part abc = MergedClass::Merge(ab, c);
    ASSERT_TRUE(MergedClass::IsMerged(abc.get(), parts));
    EXPECT_EQ(std::vector<Part>(parts.begin(), parts.end()), (std::vector<Part>{a, b, c}));
    // Both sides are unfolded into their parts, and a, which occurs on both, is kept twice, which
    // makes four and not three.
    const Part twice = MergedClass::Merge(ab, MergedClass::Merge(c, a));
    ASSERT_TRUE(MergedClass::IsMerged(twice.get(), parts));
    EXPECT_EQ(parts.size(), 4u);

    std::shared_ptr<const nodes::ITypeNode> node;
    EXPECT_TRUE(controlflow::analysis::tables::TablesHelpers::TryGetNodeContract(abc, node));
    // The merged type stands for its first part here. The cast is needed because a is held as
    // ITableType and node as ITypeNode.
    EXPECT_EQ(node.get(), dynamic_cast<const nodes::ITypeNode*>(a.get()));
}

TEST(ClassMemberLookupTest, MergedClassesResolveBaseTypesOfEveryPart) {
    auto tables = std::make_shared<FakeTables>();
    tables->Add(u"I", FakeKind::Interface);
    tables->Add(u"J", FakeKind::Interface);
    tables->Add(u"A").AddMethod(u"fromA");
    // Made apart from the tables, because Add would register each M on its own and the second
    // would replace the first.
    auto first = std::make_shared<FakeType>(u"M");
    first->Extends(u"A").Implement(u"I").AddMethod(u"m");
    auto second = std::make_shared<FakeType>(u"M");
    second->Implement(u"J").Implement(u"I").Final().AddMethod(u"m");
    using Part = std::shared_ptr<const ITableType>;
    const Part merged = MergedClass::Merge(Part(first), Part(second));
    tables->Add(merged);
    ClassRefGraph graph(tables);
    ClassRefNode& m = graph[Qn(u"M")];
    EXPECT_TRUE(graph.IsAssignableFrom(Qn(u"J"), Qn(u"M")));
    EXPECT_TRUE(graph.IsAssignableFrom(Qn(u"A"), Qn(u"M")));
    EXPECT_EQ(m.BaseTypes().size(), 3u);
    // The second part is final and the first is not, so the merged class is not.
    EXPECT_FALSE(m.IsFinal());
    EXPECT_EQ(merged->BaseClassName().QualifiedName(), Qn(u"A"));
    EXPECT_EQ(merged->Implements().size(), 2u);
    std::span<const std::shared_ptr<const ITableFunction>> methods;
    EXPECT_TRUE(MergedFunction::IsMerged(merged->GetMethod(Name(u"m")).get(), methods));
    EXPECT_EQ(DeclaringClass(m.GetMethod(Name(u"fromA"), false, graph)), u"A");
}

TEST(ClassMemberLookupTest, MergedKindsCombineTheirParts) {
    auto f = [](int32_t required, int32_t params, int32_t status = 0, std::u16string version = {}) {
        auto m = std::make_shared<FakeMethod>(u"f", nullptr);
        m->Required = required;
        m->Params = params;
        m->PlatformStatus = status;
        m->PlatformVersion = std::move(version);
        return Fn(m);
    };
    const Fn counts = MergedFunction::Merge(f(1, 2), f(2, 3));
    // The merged range covers both parts: required is the smaller of 1 and 2, the count the larger
    // of 2 and 3.
    EXPECT_EQ(counts->ParamsCount(), 3);
    EXPECT_EQ(counts->RequiredParamsCount(), 1);

    // Kinds that agree are kept: kind 1 takes the lower version, 7.4, and kind 2 the higher, 8.0.
    // Different kinds, including 0 with 2, give 0.
    struct Row {
        int32_t KindA;
        std::u16string VersionA;
        int32_t KindB;
        std::u16string VersionB;
        int32_t Kind;
        std::u16string Version;
    } rows[] = {
        {1, u"7.4", 1, u"8.0", 1, u"7.4"},
        {2, u"7.4", 2, u"8.0", 2, u"8.0"},
        {1, u"7.4", 2, u"8.0", 0, u""},
        {0, u"", 2, u"8.0", 0, u""},
    };
    for (const Row& r : rows) {
        const Fn merged = MergedFunction::Merge(f(0, 0, r.KindA, r.VersionA), f(0, 0, r.KindB, r.VersionB));
        std::u16string version;
        std::u16string message;
        const int32_t kind =
            MergedFunction::PlatformOf(*merged)->CheckTargetPlatform(NoEnvironment(), version, message);
        EXPECT_EQ(kind, r.Kind) << r.KindA << "/" << r.KindB;
        if (kind != 0) {
            EXPECT_EQ(version, r.Version);
        }
    }

    using Part = std::shared_ptr<const ITableType>;
    auto a = std::make_shared<FakeType>(u"C");
    a->Extends(u"A").Implement(u"I").Implement(u"J").Final().AddConstant(u"K");
    auto b = std::make_shared<FakeType>(u"C");
    b->Implement(u"J").Implement(u"K").AddConstant(u"K");
    auto c = std::make_shared<FakeType>(u"C");
    c->Extends(u"B");
    const Part ab = MergedClass::Merge(Part(a), Part(b));
    EXPECT_FALSE(ab->IsFinal());
    // b has no base, so a's stands. Merging in c, whose base is B, makes the bases differ, and the
    // merged class then reports none.
    EXPECT_EQ(ab->BaseClassName().QualifiedName(), Qn(u"A"));
    std::vector<std::u16string> interfaces;
    for (const auto& nameSpec : ab->Implements())
        interfaces.push_back(nameSpec.QualifiedName().ToString());
    // The interfaces of a come first, then those b adds; J, named by both, appears once at its
    // first place.
    EXPECT_EQ(interfaces, (std::vector<std::u16string>{u"I", u"J", u"K"}));
    EXPECT_FALSE(MergedClass::Merge(ab, Part(c))->BaseClassName().HasValue());
    nodes::tables::ConstantValue value;
    // Each part's K has a value, and even the same one, but the merged constant does not give it.
    EXPECT_FALSE(ab->GetConstant(u"K")->TryGetValue(value));

    auto t1 = std::make_shared<FakeType>(u"T", FakeKind::Trait);
    auto t2 = std::make_shared<FakeType>(u"T", FakeKind::Trait);
    controlflow::typeref::TypeRefContext table;
    EXPECT_TRUE(MergedClass::Merge(Part(t1), Part(t2))->GetSelfTypeRef(table).IsMixed());
    // FakeType answers mixed for its self type, so the name C is built by the merged class itself;
    // the merged traits above stay mixed.
    EXPECT_EQ(table.ToString(ab->GetSelfTypeRef(table)), u"C");
}
