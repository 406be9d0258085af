// What library declarations answer through the semantic model's helpers: a
// method's summary filled from the member it overrides, a parameter type
// taken from the parent's method, an enum's implicit members, the mixins of
// a class, and the assertions a call hands to flow analysis.
#include "LibraryFixtureSupport.h"

#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/IRoutine.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContext.h"
#include "types/nodes/IFlowThroughBehavior.h"

#include <gtest/gtest.h>

namespace quorvale::php::library {
namespace {

using nodes::MemberQueryFlags;
using testing::SortedNames;
using testing::U8;
using TypeRefContext = nodes::typeref::TypeRefContext;
using TypeRefMask = nodes::typeref::TypeRefMask;

// Attributes: interface 128, enum 512, private 2, property 2048, constant
// 4096.
constexpr const char* HooksBook = R"({
  "t": [
    {"n": "Shapes\\Shape", "a": 128,
     "m": [{"n": "area", "d": {"en": "The area in square units."}, "p": [{"n": "scale", "t": "float"}]}]},
    {"n": "Shapes\\Base", "i": ["Shapes\\Shape"],
     "m": [{"n": "draw", "d": {"en": "Draws the shape."},
            "p": [{"n": "canvas", "t": "Shapes\\Canvas"}, {"n": "layers", "t": "int[]", "...": true}]},
           {"n": "hide", "d": {"en": "Hides it."}, "p": [{"n": "how", "t": "string"}]}]},
    {"n": "Shapes\\Circle", "b": "Shapes\\Base",
     "m": [{"n": "draw", "d": {"en": "Circles: {@inheritdoc}"}, "p": [{"n": "canvas"}, {"n": "layers", "...": true}]},
           {"n": "area", "d": {"en": "@inheritdoc"}, "p": [{"n": "scale"}]},
           {"n": "hide", "a": 2, "d": {"en": "{@inheritdoc}"}, "p": [{"n": "how"}]},
           {"n": "roll", "d": {"en": "Rolls."}, "p": [{"n": "far"}]},
           {"n": "spin", "d": {"en": " "}}]},
    {"n": "Shapes\\Canvas",
     "m": [{"n": "clip", "an": ["@phpstan-assert-if-false null $shape"], "p": [{"n": "shape"}]}]},
    {"n": "Suit", "a": 512, "i": ["UnitEnum", "BackedEnum<string>"],
     "p": [{"n": "Hearts", "a": 4096, "v": "'H'"}]},
    {"n": "Pure", "a": 512, "i": ["UnitEnum"]},
    {"n": "Boundary", "a": 512, "i": ["UnitEnum"], "m": [{"n": "cases", "a": 16, "d": {"en": "All cases."}}],
     "p": [{"n": "name", "a": 10240}]},
    {"n": "Illuminate\\Database\\Eloquent\\Model", "mx": ["\\Shapes\\Canvas", "\\Shapes\\Circle"]},
    {"n": "Illuminate\\Database\\Eloquent\\Builder"},
    {"n": "Illuminate\\Database\\Query\\Builder"},
    {"n": "Painter", "mx": ["\\Shapes\\Canvas"]}
  ],
  "f": [
    {"n": "assert_int", "an": ["@phpstan-assert int $value", "@phpstan-assert-if-true !string $other"],
     "p": [{"n": "value"}, {"n": "other"}]},
    {"n": "plain", "p": [{"n": "value"}]},
    {"n": "guard", "an": ["@global int $count", "@phpstan-assert string $first"], "p": [{"n": "first"}]},
    {"n": "guard", "an": ["@phpstan-assert-if-true float $second"], "p": [{"n": "first"}, {"n": "second"}]}
  ]
})";

// One library serves the whole suite: it is built once before the first test and released after
// the last. The tests only look things up in it, so their order does not matter. A test that
// changed a node would be felt by the tests after it. References from Type and Method point into
// this library and are valid until TearDownTestSuite drops the fixture's share.
class LibraryHooksTest : public ::testing::Test {
protected:
    // ReadLibrary installs the semantic model's hooks before it builds the library. The summaries,
    // parent types and implicit members checked below are answered through those hooks.
    static void SetUpTestSuite() { library_ = testing::ReadLibrary(HooksBook, u"hooks"); }
    static void TearDownTestSuite() { library_.reset(); }

    // TypeOf drops its own handle before it returns, so the reference is good only because the
    // library itself owns the node.
    static const LibraryTypeNode& Type(std::u16string_view name) { return testing::TypeOf(*library_, name); }
    // Searches the methods the book lists on the type itself, not inherited ones. Circle's "area"
    // is therefore Circle's own entry, whose text and types then have to come from Shape. A
    // missing name throws, which ends the test as a failure instead of returning a null to check.
    static const LibraryMethodNode& Method(std::u16string_view type, std::u16string_view name) {
        for (const LibraryMethodNode* method : Type(type).OwnMethods())
            if (method->MemberName() == name)
                return *method;
        throw std::runtime_error("no method " + U8(name));
    }

    static std::shared_ptr<LibraryNodeFromContent> library_;
};

std::shared_ptr<LibraryNodeFromContent> LibraryHooksTest::library_;

// Every case starts from Circle's own entry. Base overrides draw's summary source directly, while
// area is absent from Base and is found one step further, on the interface Shape that Base
// implements.
TEST_F(LibraryHooksTest, MethodSummariesFollowInheritdocToTheOverriddenMember) {
    struct Case {
        std::u16string_view method;
        const char* expected; // null: none
    } cases[] = {
        {u"draw", "Circles: Draws the shape."}, // the braces go with the tag
        {u"area", "The area in square units."}, // from the interface of the parent
        {u"hide", "{@inheritdoc}"},             // a private method inherits nothing
        {u"roll", "Rolls."},                    // nothing to fill
        {u"spin", nullptr},                     // a blank summary, no parent member
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.method));
        // The string is held in a local because both branches below read views of it.
        const text::SharedString summary = Method(u"Shapes\\Circle", c.method).Summary();
        // The book gives spin a single space as its summary, and that has to come out as empty,
        // not as a blank text.
        if (!c.expected) {
            EXPECT_TRUE(summary.IsEmpty()) << U8(summary.View());
            continue;
        }
        EXPECT_EQ(U8(summary.View()), c.expected);
    }
    // Its own text store is left as the book wrote it.
    text::SharedString own;
    // Summary() gives the filled text, while TryGetSummary gives the stored one. The loop has
    // already asked Summary() of this same node, so this also shows that filling the tag in does
    // not write the result back.
    ASSERT_TRUE(Method(u"Shapes\\Circle", u"draw").TryGetSummary(own));
    EXPECT_EQ(U8(own.View()), "Circles: {@inheritdoc}");
}

// None of Circle's parameters has a type in the book, so a type that comes out here was found
// elsewhere: draw's on Base, area's on Shape. With no source to ask, the answer is mixed.
TEST_F(LibraryHooksTest, ParametersWithoutTypeTakeTheParentMethodsType) {
    // Type masks have meaning only together with the table they were made in, so the same table
    // must produce a mask and print it.
    TypeRefContext table;
    const LibraryMethodNode& draw = Method(u"Shapes\\Circle", u"draw");
    auto text = [&](const LibraryMethodNode& method, int32_t index) {
        return U8(table.ToString(method.GetExpectedParamType(table, index, nullptr)));
    };
    EXPECT_EQ(text(draw, 0), "Shapes\\Canvas");
    // Variadic: each argument is an element of the parent's documented array.
    EXPECT_EQ(text(draw, 1), "int");
    // Index 4 lies past the two declared parameters. The variadic "layers" at index 1 takes every
    // argument from there on, so int[] on Base gives int here too.
    EXPECT_EQ(text(draw, 4), "int");
    // Through the parent class's interface.
    EXPECT_EQ(text(Method(u"Shapes\\Circle", u"area"), 0), "float");
    // A private method inherits no type, and nothing documents roll's.
    EXPECT_TRUE(Method(u"Shapes\\Circle", u"hide").GetExpectedParamType(table, 0, nullptr).IsMixed());
    EXPECT_TRUE(Method(u"Shapes\\Circle", u"roll").GetExpectedParamType(table, 0, nullptr).IsMixed());
    // A global function without types has no parent to ask.
    auto plain = library_->GetFunction(syntax::QualifiedName::Parse(u"plain", true));
    // The next line dereferences the function, so a failed lookup has to stop the test at this
    // point.
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->AsFunctionNode()->GetExpectedParamType(table, 0, nullptr).IsMixed());
}

// Suit's entry lists nothing but the constant Hearts; its methods and fields follow from the
// interfaces it names. UnitEnum brings cases and name, and BackedEnum<string> adds from, tryFrom
// and value, with string as the backing type.
TEST_F(LibraryHooksTest, EnumsAnswerTheirImplicitMembers) {
    using V = std::vector<std::string>;
    const LibraryTypeNode& suit = Type(u"Suit");
    EXPECT_EQ(SortedNames(suit.GetMethods(MemberQueryFlags::All)), (V{"cases", "from", "tryFrom"}));
    EXPECT_EQ(SortedNames(suit.GetFields(MemberQueryFlags::All)), (V{"name", "value"}));
    // The Declared flag limits the answer to what the book wrote, so the implicit methods that All
    // returned two lines above have to disappear.
    EXPECT_TRUE(suit.GetMethods(MemberQueryFlags::Declared).empty());
    EXPECT_EQ(SortedNames(suit.GetConstants(MemberQueryFlags::All)), (V{"Hearts"}));

    // The book's spelling is tryFrom. Asking in capitals checks that method lookup ignores case
    // for implicit members as well.
    auto tryFrom = suit.GetMethod(syntax::Name(u"TRYFROM"));
    ASSERT_NE(tryFrom, nullptr);
    TypeRefContext table;
    // The type argument of BackedEnum<string> is where this string comes from, since the entry
    // says nothing about tryFrom itself.
    EXPECT_EQ(U8(table.ToString(tryFrom->AsFunctionNode()->GetExpectedParamType(table, 0, nullptr))), "string");
    // Only the presence of null is checked, so the test does not depend on how the rest of the
    // return type is printed or ordered.
    EXPECT_NE(
        U8(table.ToString(tryFrom->AsFunctionNode()->GetReturnType(table, nullptr, nodes::typeref::AnalysisContext())))
            .find("null"),
        std::string::npos);
    auto value = suit.GetField(syntax::VariableName(u"value"));
    ASSERT_NE(value, nullptr);
    // The hint flag is taken off the mask first, so that the bare type name is what gets compared.
    EXPECT_EQ(U8(table.ToString(value->GetExpectedType(table, nullptr, 0).WithHint(false))), "string");

    // A pure enum has neither value nor from.
    const LibraryTypeNode& pure = Type(u"Pure");
    EXPECT_EQ(SortedNames(pure.GetMethods(MemberQueryFlags::All)), (V{"cases"}));
    EXPECT_EQ(SortedNames(pure.GetFields(MemberQueryFlags::All)), (V{"name"}));
    EXPECT_EQ(pure.GetMethod(syntax::Name(u"from")), nullptr);
    EXPECT_EQ(pure.GetField(syntax::VariableName(u"value")), nullptr);
    // Members the book declares itself are listed once, as the book has them.
    const LibraryTypeNode& boundary = Type(u"Boundary");
    EXPECT_EQ(SortedNames(boundary.GetMethods(MemberQueryFlags::All)), (V{"cases"}));
    // The attribute 10240 contains the property bit 2048, so the entry in "p" is read as a field.
    // Hearts has 4096 and is read as a constant from the same list.
    EXPECT_EQ(SortedNames(boundary.GetFields(MemberQueryFlags::All)), (V{"name"}));
    // The summary exists only in the book's entry, so finding it proves that the declared method
    // was returned and not an implicit one in its place.
    EXPECT_EQ(U8(boundary.GetMethod(syntax::Name(u"cases"))->AsFunctionNode()->Summary().View()), "All cases.");
    // A class gets none of them.
    EXPECT_EQ(Type(u"Shapes\\Canvas").GetMethod(syntax::Name(u"cases")), nullptr);

    // The members made on demand keep the library alive.
    std::shared_ptr<const nodes::tables::ITableFunction> cases = suit.GetMethod(syntax::Name(u"cases"));
    // This handle, like tryFrom and value above, stays alive to the end of the test. What it adds
    // to the count is thus already part of the baseline taken next.
    ASSERT_NE(cases, nullptr);
    const long before = library_.use_count();
    {
        auto held = suit.GetField(syntax::VariableName(u"name"));
        // While the field is held, the library has at least one more owner. A caller may therefore
        // keep such a member after letting go of the library.
        EXPECT_GT(library_.use_count(), before);
    }
    // Leaving the block has to give back exactly the share that was taken. A count that stayed
    // higher would mean that something still holds the library.
    EXPECT_EQ(library_.use_count(), before);
}

// The order of the list is part of the result: well-known mixins of the class come first, then the
// book's "mx" entries in the order they were written.
TEST_F(LibraryHooksTest, ClassesListWellKnownMixinsThenTheirOwn) {
    auto graph = controlflow::ClassRefGraph::Get(library_);
    // Looks up the type in the library and its node in the graph by the same name, since
    // CollectMixins needs both. The mixins are copied out as pairs of name and flags, so that one
    // comparison covers content, order and flags.
    auto collect = [&](std::u16string_view name) {
        const LibraryTypeNode& type = Type(name);
        controlflow::ClassRefNode& node = (*graph)[syntax::QualifiedName::Parse(name, true)];
        std::vector<controlflow::MixinClassRefNode> mixins;
        type.CollectMixins(mixins, *graph, node, node);
        std::vector<std::pair<std::string, int32_t>> result;
        for (const auto& mixin : mixins)
            result.emplace_back(U8(mixin.Node->QualifiedName().ToString()), mixin.Flags);
        return result;
    };
    using V = std::vector<std::pair<std::string, int32_t>>;
    // The two builders appear in no "mx" list of the book. The flags tell the sources apart: 10 on
    // the well-known mixins, 1 on those the book names.
    EXPECT_EQ(collect(u"Illuminate\\Database\\Eloquent\\Model"), (V{{"Illuminate\\Database\\Eloquent\\Builder", 10},
                                                                    {"Illuminate\\Database\\Query\\Builder", 10},
                                                                    {"Shapes\\Canvas", 1},
                                                                    {"Shapes\\Circle", 1}}));
    // This class has no "mx" at all, so a well-known mixin does not depend on the book listing
    // any.
    EXPECT_EQ(collect(u"Illuminate\\Database\\Eloquent\\Builder"), (V{{"Illuminate\\Database\\Query\\Builder", 10}}));
    EXPECT_EQ(collect(u"Painter"), (V{{"Shapes\\Canvas", 1}}));
    EXPECT_TRUE(collect(u"Shapes\\Canvas").empty());
    // The cast turns the type's address into that of its IClassWithMixins base, which may differ
    // from the address of the whole object. AsClassWithMixins must return that same base.
    EXPECT_EQ(Type(u"Painter").AsClassWithMixins(), static_cast<const nodes::IClassWithMixins*>(&Type(u"Painter")));
}

// assert_int has two tags in its "an" list, and each becomes one assertion in the order written.
// The tag's name decides the kind, and a leading "!" on the type sets Negated and is not part of
// the mask.
TEST_F(LibraryHooksTest, AnnotationsHandTheirAssertionsToFlowAnalysis) {
    auto found = library_->GetFunction(syntax::QualifiedName::Parse(u"assert_int", true));
    const auto* function = found ? dynamic_cast<const LibraryFunctionNodeBase*>(found->AsFunctionNode()) : nullptr;
    ASSERT_NE(function, nullptr);
    TypeRefContext table;
    std::vector<nodes::PostFlowAssertion> assertions;
    ASSERT_TRUE(function->PostFlow(false, false, table, nullptr, assertions));
    ASSERT_EQ(assertions.size(), 2u);
    EXPECT_EQ(U8(assertions[0].Variable), "value");
    EXPECT_EQ(assertions[0].Kind, nodes::PostFlowAssertion::Always);
    EXPECT_FALSE(assertions[0].Negated);
    EXPECT_EQ(U8(table.ToString(assertions[0].Mask)), "int");
    EXPECT_EQ(U8(assertions[1].Variable), "other");
    EXPECT_EQ(assertions[1].Kind, nodes::PostFlowAssertion::WhenTrue);
    EXPECT_TRUE(assertions[1].Negated);

    auto plain = library_->GetFunction(syntax::QualifiedName::Parse(u"plain", true));
    const auto* withoutTags = dynamic_cast<const LibraryFunctionNodeBase*>(plain->AsFunctionNode());
    // The list still holds the two assertions of assert_int. It has to be emptied, or the check
    // below could not show that plain added nothing.
    assertions.clear();
    EXPECT_FALSE(withoutTags->PostFlow(false, false, table, nullptr, assertions));
    EXPECT_TRUE(assertions.empty());
}

// The analysed routine: only its kind matters to a callee's flow effects.
class Caller final : public controlflow::analysis::IRoutine {
public:
    // The kind is the one thing that differs between callers. The other answers are fixed: no type
    // context, no naming context, no body and an invalid span.
    explicit Caller(controlflow::analysis::RoutineKind kind) : kind_(kind) {}
    controlflow::analysis::RoutineKind Kind() const override { return kind_; }
    bool IsStatic() const override { return false; }
    const nodes::tables::ITableType* TypeCtx() const override { return nullptr; }
    const syntax::NamingContext* NamingCtx() const override { return nullptr; }
    const syntax::ast::LangElement* Body() const override { return nullptr; }
    syntax::Span BodySpan() const override { return syntax::Span::Invalid(); }
    // Code outside any declaration.
    TypeRefMask GetSelfTypeRef(TypeRefContext& table) const override { return Outside().GetSelfTypeRef(table); }
    TypeRefMask GetParentTypeRef(TypeRefContext& table) const override { return Outside().GetParentTypeRef(table); }
    bool TryGetTypeArgument(TypeRefContext& table, const syntax::Name& name,
                            const nodes::typeref::ICallSiteContext* callSite, TypeRefMask& mask) const override {
        return Outside().TryGetTypeArgument(table, name, callSite, mask);
    }

private:
    // Source of the three type queries above, which hand their arguments on unchanged to the empty
    // global context.
    static const nodes::typeref::ITypeContext& Outside() {
        return controlflow::typeref::TypeContextExtensions::EmptyGlobal();
    }
    controlflow::analysis::RoutineKind kind_;
};

// "variable kind negated type" per assertion, in order.
std::vector<std::string> Described(const std::vector<nodes::PostFlowAssertion>& assertions,
                                   const TypeRefContext& table) {
    // For example, the tag "@phpstan-assert-if-true !string $other" comes out as "other 1
    // !string". The table must be the one the masks were created in.
    std::vector<std::string> result;
    for (const auto& assertion : assertions)
        result.push_back(U8(assertion.Variable) + " " + std::to_string(assertion.Kind) +
                         (assertion.Negated ? " !" : " ") + U8(table.ToString(assertion.Mask)));
    return result;
}

// The analysis asks a callee for its flow effects through the interface
// alone, whatever the callee is: a library function, a library method or
// a merged declaration of library functions.
TEST_F(LibraryHooksTest, LibraryRoutinesAnswerFlowAnalysisThroughTheInterface) {
    using controlflow::analysis::RoutineKind;
    using V = std::vector<std::string>;
    const Caller global(RoutineKind::GlobalCode), function(RoutineKind::Function);
    // Gives false in two situations: the callee does not have the interface, in which case "out"
    // is left as it was, or PostFlow reports no effects, in which case "out" is the described,
    // empty list.
    auto effects = [&](const nodes::tables::ITableFunction* callee, const Caller& caller, V& out) {
        const auto* flow = dynamic_cast<const nodes::IFlowThroughBehavior*>(callee);
        if (!flow)
            return false;
        // Each call gets a fresh table. The assertions are turned into plain strings before it
        // goes out of scope, because their masks could not be read afterwards.
        TypeRefContext table;
        std::vector<nodes::PostFlowAssertion> assertions;
        const bool answered = flow->PostFlow(caller, table, nullptr, assertions);
        out = Described(assertions, table);
        return answered;
    };
    struct Case {
        std::u16string_view Function;
        bool Answered;
        V Assertions;
    };
    // The number in each text is the assertion's kind: 0 for the plain tag and 1 for the if-true
    // form. The book has two entries named guard, each with its own assertion, so one lookup must
    // answer with both.
    const Case cases[] = {
        {u"assert_int", true, {"value 0 int", "other 1 !string"}},
        {u"plain", false, {}},
        // Both declarations apply, in book order; a book's global tags are
        // no assertions and stay out, even for global code.
        {u"guard", true, {"first 0 string", "second 1 float"}},
    };
    // Each callee is asked once from global code and once from a function, and the expected result
    // is the same for both.
    for (const Case& c : cases)
        for (const Caller* caller : {&global, &function}) {
            auto callee = library_->GetFunction(syntax::QualifiedName::Parse(c.Function, true));
            ASSERT_NE(callee, nullptr) << U8(c.Function);
            V got;
            EXPECT_EQ(effects(callee.get(), *caller, got), c.Answered) << U8(c.Function);
            EXPECT_EQ(got, c.Assertions) << U8(c.Function);
        }

    // A method reached as a type member keeps answering as one, and as a
    // routine with flow effects.
    std::shared_ptr<const nodes::IMethodNode> clip;
    for (const auto& method : Type(u"Shapes\\Canvas").Methods())
        if (method->MemberName().View() == u"clip")
            clip = method;
    ASSERT_NE(clip, nullptr);
    // The addresses are compared, not the names: the method has to lead back to the very node it
    // was reached from.
    EXPECT_EQ(clip->AsTypeMember()->MemberOf(), &Type(u"Shapes\\Canvas"));
    V got;
    EXPECT_TRUE(effects(clip.get(), function, got));
    // clip's tag is the if-false form, which is kind 2.
    EXPECT_EQ(got, (V{"shape 2 null"}));
}

} // namespace
} // namespace quorvale::php::library
