// Type contexts and call-site binding: self, parent and static through a
// call, template bindings, alias imports, mixed-aware merging and bases
// given with type arguments.
#include "TypeRulesTestSupport.h"

#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/FunctionCallContext.h"
#include "types/PendingGuard.h"
#include "types/TypeRefHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace typerules_test;
using namespace typeref_test;
using quorvale::php::controlflow::ClassRefGraph;
using quorvale::php::controlflow::ClassRefNode;
using quorvale::php::controlflow::typeref::CallArgument;
using quorvale::php::controlflow::typeref::FunctionCallContext;
using quorvale::php::controlflow::typeref::TypeRefHelpers;
using quorvale::php::testing::FakeKind;
using quorvale::php::testing::FakeTables;
using quorvale::php::testing::Qn;
namespace syntax = quorvale::php::syntax;

// Sets up a small class family and builds calls of Base::make on it. The tables feed the graph,
// the graph supplies the nodes for the calling and the self type, and every call gets the address
// of caller_, so the fixture must outlive the calls it makes.
class CallFixture : public ::testing::Test {
protected:
    CallFixture() : tables_(std::make_shared<FakeTables>()) {
        tables_->Add(u"Base").AddMethod(u"make");
        tables_->Add(u"Sub").Extends(u"Base");
        tables_->Add(u"Box").Template(u"T");
        tables_->Add(u"Helpers", FakeKind::Trait);
        graph_ = std::make_unique<ClassRefGraph>(tables_);
        // This form of shared_ptr points to the method but shares ownership of the type Base, so
        // holding the method keeps its class alive.
        method_ = std::shared_ptr<const quorvale::php::nodes::tables::ITableFunction>(
            tables_->Type(u"Base"), tables_->Type(u"Base")->GetMethod(syntax::Name(u"make")).get());
    }
    // An empty name stands for an absent type and is passed as null. Other names become the
    // address of a node in graph_, which therefore has to stay in place while the call is in use.
    std::unique_ptr<FunctionCallContext> Call(std::u16string_view calling, std::u16string_view self,
                                              std::vector<CallArgument> arguments = {}) {
        return std::make_unique<FunctionCallContext>(
            method_, tables_, calling.empty() ? nullptr : &(*graph_)[Qn(calling)],
            self.empty() ? nullptr : &(*graph_)[Qn(self)], std::move(arguments), &caller_);
    }
    std::shared_ptr<FakeTables> tables_;
    std::unique_ptr<ClassRefGraph> graph_;
    std::shared_ptr<const quorvale::php::nodes::tables::ITableFunction> method_;
    // The context of the calling code. Argument masks are made from it, while results are read in
    // a separate context, so types must be carried over from one to the other.
    TypeRefContext caller_;
};

TEST_F(CallFixture, StaticIsTheCallingTypeOrSelfWithSubclasses) {
    TypeRefContext t;
    const auto call = Call(u"Sub", u"Base");
    const syntax::Name staticName(u"static");
    // Called through the subclass: static is the subclass.
    EXPECT_EQ(t.GetTypeMaskOfReservedClassName(staticName, call.get(), call.get()),
              Class(t, u"Sub").WithSubclasses(true));
    // Without a call site: the class itself, standing for its subclasses.
    ClassRefNode& base = (*graph_)[Qn(u"Base")];
    EXPECT_EQ(t.GetTypeMaskOfReservedClassName(staticName, &base, nullptr), Class(t, u"Base").WithSubclasses(true));
    // self of the call is the class whose code calls, without bit 62.
    EXPECT_EQ(call->GetSelfTypeRef(t), Class(t, u"Base"));
    // The name is matched without regard to case, and the call alone is enough to answer, with no
    // enclosing type given.
    EXPECT_EQ(t.GetTypeMaskOfReservedClassName(syntax::Name(u"SELF"), nullptr, call.get()), Class(t, u"Base"));
    // parent through the self node.
    EXPECT_EQ(Call(u"", u"Sub")->GetParentTypeRef(t), Class(t, u"Base").WithSubclasses(true));
    // With no self type there is nothing to name, so both answers are the empty mask and not
    // mixed.
    EXPECT_EQ(Call(u"", u"")->GetParentTypeRef(t), TypeRefMask());
    EXPECT_EQ(Call(u"", u"")->GetSelfTypeRef(t), TypeRefMask());
    EXPECT_EQ(call->GetCallingTypeName(), Qn(u"Sub"));
}

TEST_F(CallFixture, SelfInATraitIsMixed) {
    TypeRefContext t;
    // In PHP self inside a trait means the class that uses the trait, so the trait's own name
    // would be a wrong answer.
    EXPECT_TRUE(Call(u"", u"Helpers")->GetSelfTypeRef(t).IsMixed());
}

TEST_F(CallFixture, TheCallableConvertNeedsThePlaceholderAlone) {
    // Stands for the `...` in `f(...)`, which makes a closure and calls nothing. It counts only as
    // the sole argument; an empty list is an ordinary call.
    const CallArgument placeholder{TypeRefMask(), CallArgument::CallableConvertFlag};
    const CallArgument plain{caller_.GetIntTypeMask(), 0};
    EXPECT_TRUE(Call(u"", u"", {placeholder})->IsCallableConvert());
    EXPECT_FALSE(Call(u"", u"", {plain, placeholder})->IsCallableConvert());
    EXPECT_FALSE(Call(u"", u"", {})->IsCallableConvert());
    // The function and the caller's context are required. The calling and the self type may be
    // null, as the calls built with empty names show.
    EXPECT_THROW(FunctionCallContext(nullptr, tables_, nullptr, nullptr, {}, &caller_),
                 quorvale::ArgumentNullException);
    EXPECT_THROW(FunctionCallContext(method_, tables_, nullptr, nullptr, {}, nullptr), quorvale::ArgumentNullException);
}

TEST_F(CallFixture, ArgumentsBindTemplatesAndTheCallingTypeUsesThem) {
    const TypeRefMask t = Template(caller_, u"T");
    const auto call = Call(u"Box", u"");
    EXPECT_TRUE(call->IsEmptyBinding());
    // Two arguments for one template leave their union.
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(caller_, t, caller_.GetIntTypeMask(), nullptr, graph_.get(),
                                                 &call->BindingsSlot()));
    // The first match bound T to int in the call's slot. This one widens the entry and does not
    // replace it, so the result is int|string.
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(caller_, t, caller_.GetStringTypeMask(), nullptr, graph_.get(),
                                                 &call->BindingsSlot()));
    EXPECT_FALSE(call->IsEmptyBinding());
    TypeRefContext result;
    TypeRefMask bound;
    // Finds T although the name is in lower case, and writes the mask for the context `result`,
    // not for caller_ where the binding was made.
    ASSERT_TRUE(call->TryBindTemplateType(syntax::Name(u"t"), result, bound));
    EXPECT_EQ(result.ToString(bound), u"int|string");
    EXPECT_EQ(result.ToString(call->GetCallingTypeRef(result, {}), false, false, true), u"Box<int|string>");
    // Explicit arguments win over the recorded binding.
    const TypeRefMask explicitArgs[] = {result.GetDoubleTypeMask()};
    // The binding int|string is still recorded; the explicit float is used in its place for this
    // answer only.
    EXPECT_EQ(result.ToString(call->GetCallingTypeRef(result, explicitArgs), false, false, true), u"Box<float>");
    // A template name read in PHPDoc at this call is its binding.
    EXPECT_EQ(result.ToString(Doc(result, u"T", nullptr, call.get())), u"int|string");
}

TEST_F(CallFixture, ExtendsTagsGiveBoundBases) {
    // Ints extends Box and its doc type fixes T to int. It is added before the graph below is
    // built over the same tables.
    tables_->Add(u"Ints").Extends(u"Box", u"Box<int>");
    ClassRefGraph graph(tables_);
    ClassRefNode& ints = graph[Qn(u"Ints")];
    ASSERT_EQ(ints.BaseTypes().size(), 1u);
    ClassRefNode* base = ints.BaseTypes()[0];
    ASSERT_TRUE(base->IsBound());
    // The bound base is a node of its own that refers back to the plain Box node. The comparison
    // of addresses relies on the graph returning the same node for the same name.
    EXPECT_EQ(&base->Unbound(), &graph[Qn(u"Box")]);
    TypeRefContext t;
    TypeRefMask mask;
    ASSERT_TRUE(base->TryBindTemplateType(syntax::Name(u"T"), t, mask));
    EXPECT_EQ(t.ToString(mask), u"int");
    EXPECT_TRUE(graph.IsAssignableFrom(Qn(u"Box"), ints));
    // A generic target finds the bound base and matches its arguments.
    const TypeRefMask boxOfT = Generic(t, u"Box", {Template(t, u"T")});
    std::unique_ptr<quorvale::php::nodes::typeref::TemplateBindings> bindings;
    // Ints itself has no T, so the match goes up to Box<int> and sets its int against the T of the
    // target, which leaves T bound to int.
    EXPECT_TRUE(TypeRefHelpers::IsAssignableFrom(t, boxOfT, Class(t, u"Ints"), nullptr, &graph, &bindings));
    // The slot starts as null and is filled by the match, so it is checked before it is read.
    ASSERT_TRUE(bindings);
    EXPECT_EQ(t.ToString(bindings->at(syntax::Name(u"T"))), u"int");
}

TEST(TypeContextsTest, ParentOfATraitComesFromTheClassesUsingIt) {
    auto tables = std::make_shared<FakeTables>();
    auto trait = std::make_shared<LeanType>(u"Greets", true);
    auto user = std::make_shared<LeanType>(u"Hello");
    // Each of the two classes using the trait names a different parent, so the answer must be a
    // union and not the first one found.
    user->Parent = [](TypeRefContext& t) { return Class(t, u"Base"); };
    auto other = std::make_shared<LeanType>(u"World");
    other->Parent = [](TypeRefContext& t) { return Class(t, u"Other"); };
    tables->Add(trait);
    tables->Add(user);
    tables->Add(other);
    // Records that Hello uses Greets. This is the link the search follows from the trait back to
    // its classes.
    tables->Uses(u"Hello", u"Greets");
    tables->Uses(u"World", u"Greets");
    LeanRoutine routine(trait.get());
    TypeRefContext t;
    EXPECT_EQ(TypeRefContextExtensions::GetParentTypeMask(t, &routine, tables.get(), {}),
              Class(t, u"Base") | Class(t, u"Other"));
    // Without the sub-type lookup the routine's own answer stays.
    EXPECT_EQ(TypeRefContextExtensions::GetParentTypeMask(t, &routine, nullptr, {}), TypeRefMask());
    // A trait nobody uses has no parent it could name.
    auto lonely = std::make_shared<LeanType>(u"Lonely", true);
    tables->Add(lonely);
    LeanRoutine lonelyRoutine(lonely.get());
    // Mixed says that the parent is unknown. The empty mask in the check above is the routine's
    // own answer, given when no search takes place.
    EXPECT_TRUE(TypeRefContextExtensions::GetParentTypeMask(t, &lonelyRoutine, tables.get(), {}).IsMixed());
    // A class parent gets the type arguments.
    const TypeRefMask args[] = {t.GetIntTypeMask()};
    EXPECT_EQ(t.ToString(TypeRefContextExtensions::GetParentTypeMask(t, user.get(), nullptr, args), false, false, true),
              u"Base<int>");
}

TEST(TypeContextsTest, AliasImportCyclesAreMixed) {
    auto tables = std::make_shared<FakeTables>();
    auto a = std::make_shared<LeanType>(u"A");
    auto b = std::make_shared<LeanType>(u"B");
    // The types hold a plain pointer to the tables, while the tables share ownership of the types.
    // The tables must therefore stay alive during every lookup.
    a->Tables = b->Tables = tables.get();
    a->Aliases.push_back(ImportedAlias(u"Point", u"B", u"Point", a.get()));
    b->Aliases.push_back(ImportedAlias(u"Point", u"A", u"Point", b.get()));
    tables->Add(a);
    tables->Add(b);
    TypeRefContext t;
    // A::Point leads to B::Point and that one back to A::Point. The resolver has to notice the
    // repeat and answer mixed, or it would never end.
    EXPECT_TRUE(Doc(t, u"Point", a.get()).IsMixed());
    // An import from a class that is not declared is mixed too.
    auto c = std::make_shared<LeanType>(u"C");
    c->Tables = tables.get();
    c->Aliases.push_back(ImportedAlias(u"Point", u"Nowhere", u"Point", c.get()));
    EXPECT_TRUE(Doc(t, u"Point", c.get()).IsMixed());
    // A plain alias of the source class resolves.
    auto d = std::make_shared<LeanType>(u"D");
    d->Aliases.push_back(TypeAliasRef::CreateAlias(syntax::Name(u"Id"), u"int|string", nullptr, d.get(), false));
    auto e = std::make_shared<LeanType>(u"E");
    e->Tables = d->Tables = tables.get();
    // Key in E stands for Id in D. E is never added to the tables, because it is handed over as
    // the scope itself; only D has to be found by name.
    e->Aliases.push_back(ImportedAlias(u"Key", u"D", u"Id", e.get()));
    tables->Add(d);
    EXPECT_EQ(t.ToString(Doc(t, u"Key", e.get())), u"int|string");
}

TEST(TypeContextsTest, PendingEntriesLeaveOnEveryWayOut) {
    using quorvale::php::controlflow::PendingGuard;
    std::vector<int> pending;
    try {
        PendingGuard<int> outer(pending, 1);
        EXPECT_TRUE(outer.Entered());
        // The value is already pending, so this guard adds nothing and must remove nothing when it
        // ends. Its refusal is the sign of a cycle.
        PendingGuard<int> again(pending, 1);
        EXPECT_FALSE(again.Entered());
        // Leaves the block by an exception, so the destructors alone have to clean up.
        throw std::runtime_error("resolution failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(pending.empty());
    // A full set takes nothing more.
    PendingGuard<int> first(pending, 1, 1);
    // The last argument limits the size. The value 2 is new, yet one entry already fills the set,
    // so it is refused as a repeat would be.
    PendingGuard<int> second(pending, 2, 1);
    EXPECT_FALSE(second.Entered());
    // Both guards are still alive here: the first holds its entry and the second left no trace.
    EXPECT_EQ(pending, std::vector<int>{1});
}

TEST(TypeContextsTest, MergeMixedAware) {
    TypeRefContext t;
    const TypeRefMask i = t.GetIntTypeMask();
    const TypeRefMask mixed = TypeRefMask::Mixed();
    using X = TypeRefContextExtensions;
    const TypeRefMask withMixed = X::MergeMixedAware(t, i, mixed);
    // A plain mixed would swallow int. The merge adds mixed as an entry of its own instead, so int
    // stays visible beside it.
    EXPECT_EQ(withMixed, i | t.GetPrimitiveTypeMask(PhpTypeCode::Mixed));
    EXPECT_EQ(X::MergeMixedAware(t, mixed, i), withMixed);
    // With nothing known on the other side there is no type to keep, so the result is plain mixed.
    EXPECT_TRUE(X::MergeMixedAware(t, mixed, TypeRefMask()).IsMixed());
    EXPECT_TRUE(X::MergeMixedAware(t, mixed, mixed).IsMixed());
    // The explicit mixed entry alone merges with mixed into mixed.
    EXPECT_TRUE(X::MergeMixedAware(t, t.GetPrimitiveTypeMask(PhpTypeCode::Mixed), mixed).IsMixed());
    EXPECT_EQ(X::MergeMixedAware(t, TypeRefMask(), TypeRefMask()), TypeRefMask());
    // Int and string join first; the mixed at the end then adds its entry, giving int, string and
    // mixed together.
    const TypeRefMask sequence[] = {i, t.GetStringTypeMask(), mixed};
    EXPECT_EQ(X::MergeMixedAware(t, sequence), withMixed | t.GetStringTypeMask());
    // The explicit entry counts as mixed only while it stands alone; beside int it does not.
    EXPECT_TRUE(X::IsMixedOnly(t, t.GetPrimitiveTypeMask(PhpTypeCode::Mixed)));
    EXPECT_FALSE(X::IsMixedOnly(t, withMixed));
}

TEST(TypeContextsTest, EmptyBindingAndTheGlobalContext) {
    using quorvale::php::controlflow::typeref::TypeContextExtensions;
    EXPECT_TRUE(TypeContextExtensions::IsEmptyBinding(nullptr));
    TypeRefContext t;
    // Starts as int so that the failed lookup below can be seen to reset it to the empty mask.
    TypeRefMask mask = t.GetIntTypeMask();
    EXPECT_FALSE(TypeContextExtensions::EmptyGlobal().TryGetTypeArgument(t, syntax::Name(u"T"), nullptr, mask));
    EXPECT_EQ(mask, TypeRefMask());
}

} // namespace
