/*
 * Decides whether two syntax elements have the same meaning and computes hash codes that agree
 * with that decision. Equals settles identity, null and operation, then Inner strips encapsing
 * wrappers, classifies both sides with KindProbe and hands them to Compare, which recurses through
 * Inner for the children. GetHashCode walks a tree in the same way through Hash and HashOf. Both
 * walks share a per-thread depth counter through Deep, which moves very deep trees to a large
 * stack. Elements that compare equal must hash equal, so a change to a case in Compare usually
 * needs a matching one in HashOf.
 */
#include "syntax/comparison/SemanticComparer.h"

#include "syntax/LargeStackRunner.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/comparison/SemanticEqualityExtensions.h"
#include "text/Hash.h"

#include <unicode/uchar.h>

#include <bit>
#include <cstring>
#include <functional>

namespace quorvale::php::syntax::comparison {

using namespace ast;

namespace {

/// Nested comparisons on this thread; past the budget the rest of the walk
/// continues on a large-stack thread, whose own count starts at zero.
thread_local int compareDepth = 0;
// Counts nested Deep calls, not tree nodes as such: each encapsing wrapper that is stripped in
// Inner uses up one level too.
constexpr int DepthPerThread = 500;

// Runs work one level deeper and returns its result. Calls that find the counter at 0 to 499 run
// in place; one that finds 500 goes through LargeStackRunner.
template <class F>
auto Deep(F&& work) -> decltype(work()) {
    if (compareDepth >= DepthPerThread) {
        // Filled in from the runner's callback, so the result type must be default-constructible
        // and assignable. Both uses here, bool and int32_t, are.
        decltype(work()) result{};
        // The callback captures locals by reference and result is read right afterwards, so this
        // relies on Run finishing the work before it returns.
        LargeStackRunner::Run([&] {
            // The counter is thread_local, so this changes the count of the thread that executes
            // the callback.
            ++compareDepth;
            result = work();
            --compareDepth;
        });
        return result;
    }
    ++compareDepth;
    // Lowers the count when the scope is left, after the return value has been computed and also
    // when work throws.
    struct Leave {
        ~Leave() { --compareDepth; }
    } leave;
    return work();
}

int32_t StringHash(std::u16string_view text) noexcept {
    return Hash::GetFNVHashCode(text);
}

// Derives the hash from the address, so two copies of the same code get unrelated values. That
// suits only kinds which Compare never finds equal to another element.
int32_t IdentityHash(const LangElement* element) noexcept {
    auto bits = reinterpret_cast<std::uintptr_t>(element);
    return static_cast<int32_t>(static_cast<uint32_t>(bits ^ (bits >> 32)) ^ 0x9000);
}

// Looks at one UTF-16 unit at a time. Half of a surrogate pair is not a letter, so a short value
// with a character beyond the basic plane fails the test below.
bool IsLetter(char16_t c) noexcept {
    return u_isalpha(c) != 0;
}

/// A short value with a non-letter above ASCII may stand for raw bytes that
/// decode to the same replacement text, so such values equal only themselves.
bool ShortValueComparable(std::u16string_view value) noexcept {
    // The length is in UTF-16 units. "é" passes as a letter and "€" alone does not, while "€uros"
    // has five units and passes without its characters being looked at.
    if (value.size() > 4)
        return true;
    for (char16_t c : value)
        if (c > 127 && !IsLetter(c))
            return false;
    return true;
}

// The classes that Compare and HashOf treat specially. A new kind needs an override in KindProbe
// and a case in both functions; without them it equals only itself.
enum class Kind : uint8_t {
    Other,
    OtherExpression,
    Null,
    Bool,
    String,
    LongInt,
    Double,
    OtherLiteral,
    Encapsed,
    DirectVar,
    DirectStFld,
    GlobalConst,
    DirectClassConst,
    Item,
    DirectFcnCall,
    DirectStMtdCall,
    New,
    Binary,
    Unary,
    Conditional,
    ClassTypeRef,
    TranslatedTypeRef,
    IndirectTypeRef,
    PrimitiveTypeRef,
};

/// Tells an element's class with one virtual dispatch: the visit operation of
/// the element's own class records it, and nothing descends.
class KindProbe final : public TreeVisitor {
public:
    // The recorded class together with the address of the node.
    struct Result {
        Kind kind = Kind::Other;
        const void* node = nullptr;
        template <class T>
        const T& As() const noexcept {
            // The cast is unchecked: T must be the class recorded for kind. For Other and
            // OtherExpression the address is that of the LangElement base, so As must not be used
            // with them.
            return *static_cast<const T*>(node);
        }
    };

    static Result Of(const LangElement* element) {
        KindProbe probe;
        // VisitMe is not const, but the probe merely stores an address and changes nothing in the
        // element. The element must not be null.
        const_cast<LangElement*>(element)->VisitMe(probe);
        // No override recorded anything, so the class is not one of the listed ones. Expressions
        // are kept apart because HashOf gives them an identity hash.
        if (!probe.result_.node)
            probe.result_ = {dynamic_cast<const Expression*>(element) ? Kind::OtherExpression : Kind::Other, element};
        return probe.result_;
    }

    // Records nothing, so an element that arrives only here gets the fallback kind in Of.
    void VisitElement(LangElement*) override {}
    void VisitNullLiteral(NullLiteral& x) override { Set(Kind::Null, &x); }
    void VisitBoolLiteral(BoolLiteral& x) override { Set(Kind::Bool, &x); }
    void VisitStringLiteral(StringLiteral& x) override { Set(Kind::String, &x); }
    void VisitLongIntLiteral(LongIntLiteral& x) override { Set(Kind::LongInt, &x); }
    void VisitDoubleLiteral(DoubleLiteral& x) override { Set(Kind::Double, &x); }
    // Filed under a kind without a case in Compare, so a binary string equals only itself and is
    // hashed by identity.
    void VisitBinaryStringLiteral(BinaryStringLiteral& x) override { Set(Kind::OtherLiteral, &x); }
    void VisitEncapsedExpression(EncapsedExpression& x) override { Set(Kind::Encapsed, &x); }
    void VisitDirectVarUse(DirectVarUse& x) override { Set(Kind::DirectVar, &x); }
    void VisitDirectStFldUse(DirectStFldUse& x) override { Set(Kind::DirectStFld, &x); }
    void VisitGlobalConstUse(GlobalConstUse& x) override { Set(Kind::GlobalConst, &x); }
    void VisitDirectClassConstUse(DirectClassConstUse& x) override { Set(Kind::DirectClassConst, &x); }
    void VisitItemUse(ItemUse& x) override { Set(Kind::Item, &x); }
    void VisitDirectFcnCall(DirectFcnCall& x) override { Set(Kind::DirectFcnCall, &x); }
    void VisitDirectStMtdCall(DirectStMtdCall& x) override { Set(Kind::DirectStMtdCall, &x); }
    void VisitNewEx(NewEx& x) override { Set(Kind::New, &x); }
    void VisitBinaryEx(BinaryEx& x) override { Set(Kind::Binary, &x); }
    void VisitUnaryEx(UnaryEx& x) override { Set(Kind::Unary, &x); }
    void VisitConditionalEx(ConditionalEx& x) override { Set(Kind::Conditional, &x); }
    void VisitClassTypeRef(ClassTypeRef& x) override { Set(Kind::ClassTypeRef, &x); }
    void VisitTranslatedTypeRef(TranslatedTypeRef& x) override { Set(Kind::TranslatedTypeRef, &x); }
    void VisitIndirectTypeRef(IndirectTypeRef& x) override { Set(Kind::IndirectTypeRef, &x); }
    void VisitPrimitiveTypeRef(PrimitiveTypeRef& x) override { Set(Kind::PrimitiveTypeRef, &x); }

private:
    template <class T>
    void Set(Kind kind, T* node) {
        // Only the element's own operation counts, not one its default body calls.
        if (!result_.node)
            result_ = {kind, static_cast<const void*>(static_cast<const T*>(node))};
    }
    Result result_;
};

// Declared early because Inner and Compare call each other.
bool Inner(const LangElement* x, const LangElement* y);

bool ArgumentsSame(const CallSignature& a, const CallSignature& b) {
    return SemanticEqualityExtensions::IsSame(&a, &b);
}

// Valid for LongInt and Double only. Large integers may round: 9007199254740993 becomes
// 9007199254740992.
double NumberValue(const KindProbe::Result& r) {
    return r.kind == Kind::LongInt ? static_cast<double>(r.As<LongIntLiteral>().Value())
                                   : r.As<DoubleLiteral>().Value();
}

// Expects two distinct elements with wrappers already stripped, as Inner ensures.
bool Compare(const KindProbe::Result& x, const KindProbe::Result& y) {
    const auto& comparer = SemanticComparer::Default();
    // Different kinds are unequal, except that an integer and a double may match, as 1 and 1.0 do.
    // Past this point y can be read as the class of x in every case but the numeric ones.
    if (x.kind != y.kind &&
        !((x.kind == Kind::LongInt || x.kind == Kind::Double) && (y.kind == Kind::LongInt || y.kind == Kind::Double)))
        return false;
    switch (x.kind) {
    case Kind::Null:
        return true;
    case Kind::Bool:
        return x.As<BoolLiteral>().Value() == y.As<BoolLiteral>().Value();
    case Kind::String: {
        std::u16string value = x.As<StringLiteral>().ToString();
        // Testing one side is enough, because the result is true only if both texts are the same.
        return ShortValueComparable(value) && value == y.As<StringLiteral>().ToString();
    }
    case Kind::LongInt:
        // Two integers are compared exactly. Going through double would make 9007199254740992 and
        // 9007199254740993 equal.
        if (y.kind == Kind::LongInt)
            return x.As<LongIntLiteral>().Value() == y.As<LongIntLiteral>().Value();
        return NumberValue(x) == NumberValue(y);
    case Kind::Double:
        // Follows floating-point rules: 0.0 equals -0.0, and a NaN equals no other literal.
        return NumberValue(x) == NumberValue(y);
    case Kind::DirectVar: {
        auto &a = x.As<DirectVarUse>(), &b = y.As<DirectVarUse>();
        // The owner is null for a plain variable. Inner treats two nulls as equal and a single
        // null as different, so $x does not match $a->x.
        return a.Variable() == b.Variable() && Inner(a.IsMemberOf(), b.IsMemberOf());
    }
    case Kind::DirectStFld: {
        auto &a = x.As<DirectStFldUse>(), &b = y.As<DirectStFldUse>();
        return a.PropertyName() == b.PropertyName() && Inner(a.TargetType(), b.TargetType());
    }
    case Kind::GlobalConst:
        return x.As<GlobalConstUse>().FullName().Name().QualifiedName() ==
               y.As<GlobalConstUse>().FullName().Name().QualifiedName();
    case Kind::DirectClassConst: {
        auto &a = x.As<DirectClassConstUse>(), &b = y.As<DirectClassConstUse>();
        return a.Name() == b.Name() && Inner(a.TargetType(), b.TargetType());
    }
    case Kind::Item: {
        auto &a = x.As<ItemUse>(), &b = y.As<ItemUse>();
        // Uses Equals rather than Inner, so the operations of the array, index and owner are
        // compared as well.
        return comparer.Equals(a.Array(), b.Array()) && comparer.Equals(a.Index(), b.Index()) &&
               comparer.Equals(a.IsMemberOf(), b.IsMemberOf());
    }
    case Kind::DirectFcnCall: {
        auto &a = x.As<DirectFcnCall>(), &b = y.As<DirectFcnCall>();
        // Names are compared first, so the arguments are walked only when the cheaper checks
        // agree.
        return a.FullName().Name().QualifiedName() == b.FullName().Name().QualifiedName() &&
               Inner(a.IsMemberOf(), b.IsMemberOf()) && ArgumentsSame(a.CallSignature(), b.CallSignature());
    }
    case Kind::DirectStMtdCall: {
        auto &a = x.As<DirectStMtdCall>(), &b = y.As<DirectStMtdCall>();
        return a.MethodName().Name() == b.MethodName().Name() && Inner(a.TargetType(), b.TargetType()) &&
               ArgumentsSame(a.CallSignature(), b.CallSignature());
    }
    case Kind::New: {
        auto &a = x.As<NewEx>(), &b = y.As<NewEx>();
        return Inner(a.ClassNameRef(), b.ClassNameRef()) && ArgumentsSame(a.CallSignature(), b.CallSignature());
    }
    case Kind::Binary: {
        auto &a = x.As<BinaryEx>(), &b = y.As<BinaryEx>();
        // Operands are compared by position: $a + $b and $b + $a differ here although their hashes
        // are the same.
        return a.Operation() == b.Operation() && Inner(a.Left(), b.Left()) && Inner(a.Right(), b.Right());
    }
    case Kind::Unary: {
        auto &a = x.As<UnaryEx>(), &b = y.As<UnaryEx>();
        return a.Operation() == b.Operation() && Inner(a.Expr(), b.Expr());
    }
    case Kind::Conditional: {
        auto &a = x.As<ConditionalEx>(), &b = y.As<ConditionalEx>();
        return Inner(a.Condition(), b.Condition()) && Inner(a.WhenTrue(), b.WhenTrue()) &&
               Inner(a.WhenFalse(), b.WhenFalse());
    }
    case Kind::ClassTypeRef:
        // A ClassTypeRef never matches a TranslatedTypeRef, even with the same name, since the
        // kinds differ.
        return x.As<ClassTypeRef>().ClassName() == y.As<ClassTypeRef>().ClassName();
    case Kind::TranslatedTypeRef:
        // Compares resolved names, so two references written differently match when they resolve
        // to the same class.
        return x.As<TranslatedTypeRef>().ClassName() == y.As<TranslatedTypeRef>().ClassName();
    case Kind::IndirectTypeRef:
        return Inner(x.As<IndirectTypeRef>().ClassNameExpression(), y.As<IndirectTypeRef>().ClassNameExpression());
    case Kind::PrimitiveTypeRef:
        return x.As<PrimitiveTypeRef>().Type() == y.As<PrimitiveTypeRef>().Type();
    default:
        // Any other element equals only itself (checked by the caller).
        return false;
    }
}

// Compares two elements of which either may be null, without looking at their operations as Equals
// does.
bool Inner(const LangElement* x, const LangElement* y) {
    if (x == y)
        return true;
    if (!x || !y)
        return false;
    return Deep([&] {
        KindProbe::Result kx = KindProbe::Of(x);
        // Strips one wrapper per call, first from x and then from y, so (($a)) matches $a and
        // Compare never sees an Encapsed kind.
        if (kx.kind == Kind::Encapsed)
            return Inner(kx.As<EncapsedExpression>().Expression(), y);
        KindProbe::Result ky = KindProbe::Of(y);
        if (ky.kind == Kind::Encapsed)
            return Inner(x, ky.As<EncapsedExpression>().Expression());
        return Compare(kx, ky);
    });
}

int32_t Hash(const LangElement* element);

// Starts from the argument count and rotates before mixing in each argument, so order matters.
// With no arguments the result is 0; with one whose mixed value is h it is 32 ^ h, as 1 rotated by
// 5 is 32.
int32_t ArgumentsHash(const CallSignature& signature) {
    int32_t hash = static_cast<int32_t>(signature.Parameters().size());
    for (const ActualParam& argument : signature.Parameters()) {
        // Only the low three flag bits take part.
        uint32_t h = static_cast<uint32_t>(Hash(argument.Expression())) ^ (argument.ArgumentFlags() & 7u);
        hash = static_cast<int32_t>(std::rotl(static_cast<uint32_t>(hash), 5) ^ h);
    }
    return hash;
}

// Goes through unsigned because std::rotl accepts only unsigned types.
int32_t Rotate(int32_t value, int bits) noexcept {
    return static_cast<int32_t>(std::rotl(static_cast<uint32_t>(value), bits));
}

int32_t HashOf(const LangElement* element) {
    KindProbe::Result r = KindProbe::Of(element);
    switch (r.kind) {
    case Kind::Null:
        return 0x1000;
    case Kind::Bool:
        return r.As<BoolLiteral>().Value() ? 0x201 : 0x200;
    case Kind::String:
        return StringHash(r.As<StringLiteral>().ToString());
    case Kind::LongInt:
    case Kind::Double:
        // Integers are hashed as doubles, because 1 and 1.0 compare equal and so need the same
        // hash.
        return SemanticComparer::DoubleHash(NumberValue(r));
    case Kind::Encapsed:
        // A wrapper has the hash of its content, matching the way Inner looks through it.
        return Hash(r.As<EncapsedExpression>().Expression());
    case Kind::DirectVar: {
        auto& v = r.As<DirectVarUse>();
        return StringHash(v.Variable().View()) ^ Hash(v.IsMemberOf()) ^ 0x100;
    }
    case Kind::DirectStFld: {
        auto& f = r.As<DirectStFldUse>();
        return StringHash(f.PropertyName().View()) ^ Hash(f.TargetType());
    }
    case Kind::GlobalConst:
        return r.As<GlobalConstUse>().FullName().Name().QualifiedName().GetHashCode() ^ 0x3000;
    case Kind::DirectFcnCall: {
        auto& call = r.As<DirectFcnCall>();
        // The arguments are left out, so f(1) and f(2) share a hash and are told apart by Compare.
        return Hash(call.IsMemberOf()) ^ 0x300 ^ call.FullName().Name().QualifiedName().GetHashCode();
    }
    case Kind::DirectClassConst: {
        auto& c = r.As<DirectClassConstUse>();
        return Hash(c.TargetType()) ^ 0x400 ^ StringHash(c.Name().View());
    }
    case Kind::Binary: {
        auto& b = r.As<BinaryEx>();
        // Neither operation nor operand order takes part: $a + $b, $b + $a and $a - $b all
        // collide, and two equal operands cancel to 0. Compare separates them.
        return Hash(b.Left()) ^ Hash(b.Right());
    }
    case Kind::Unary: {
        auto& u = r.As<UnaryEx>();
        return Hash(u.Expr()) ^ static_cast<int32_t>(u.Operation());
    }
    // Structural hashes for the shapes whose equality is structural, so that
    // equal copies land in the same bucket.
    case Kind::Conditional: {
        auto& c = r.As<ConditionalEx>();
        // The different rotations make the position count, so swapping the two branches normally
        // changes the hash.
        return Hash(c.Condition()) ^ Rotate(Hash(c.WhenTrue()), 7) ^ Rotate(Hash(c.WhenFalse()), 14) ^ 0x500;
    }
    case Kind::Item: {
        auto& i = r.As<ItemUse>();
        return Hash(i.Array()) ^ Rotate(Hash(i.Index()), 9) ^ Hash(i.IsMemberOf()) ^ 0x600;
    }
    case Kind::New: {
        auto& n = r.As<NewEx>();
        return Hash(n.ClassNameRef()) ^ Rotate(ArgumentsHash(n.CallSignature()), 3) ^ 0x700;
    }
    case Kind::DirectStMtdCall: {
        auto& call = r.As<DirectStMtdCall>();
        return Hash(call.TargetType()) ^ call.MethodName().Name().GetHashCode() ^
               Rotate(ArgumentsHash(call.CallSignature()), 3) ^ 0x800;
    }
    case Kind::OtherLiteral:
    case Kind::OtherExpression:
        // Compare never finds two distinct elements of these kinds equal, so an address is enough.
        return IdentityHash(element);
    case Kind::TranslatedTypeRef:
        return r.As<TranslatedTypeRef>().ClassName().GetHashCode();
    case Kind::PrimitiveTypeRef:
        return static_cast<int32_t>(r.As<PrimitiveTypeRef>().Type());
    // Covers ClassTypeRef, IndirectTypeRef and the elements of kind Other. A constant agrees with
    // any equality, at the price of putting them all in one bucket.
    default:
        return 255;
    }
}

// Null hashes to 0, so an absent owner or operand leaves an exclusive-or unchanged.
int32_t Hash(const LangElement* element) {
    if (!element)
        return 0;
    return Deep([&] { return HashOf(element); });
}

} // namespace

const SemanticComparer& SemanticComparer::Default() {
    static const SemanticComparer instance;
    return instance;
}

// Compares operations only when x is an expression. A non-expression x passes whatever y is, and a
// mismatch is then caught by the kinds in Compare.
bool SemanticComparer::OperationEquals(const LangElement* x, const LangElement* y) noexcept {
    auto* ex = dynamic_cast<const Expression*>(x);
    if (!ex)
        return true;
    auto* ey = dynamic_cast<const Expression*>(y);
    return ey && ex->Operation() == ey->Operation();
}

bool SemanticComparer::Equals(const LangElement* x, const LangElement* y) const {
    if (x == y)
        return true;
    if (!x || !y)
        return false;
    // Applies to the two elements given here; children that Compare reaches through Inner are not
    // tested this way.
    if (!OperationEquals(x, y))
        return false;
    return Inner(x, y);
}

int32_t SemanticComparer::GetHashCode(const LangElement* element) const {
    return Hash(element);
}

int32_t SemanticComparer::DoubleHash(double value) noexcept {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    uint64_t exponent = bits & 0x7FF0000000000000ull;
    // Zeros and non-finite values are reduced to their exponent bits: 0.0 and -0.0 both give 0,
    // which they must as they compare equal, and infinities and NaNs all give 0x7FF00000.
    if (value == 0 || exponent == 0x7FF0000000000000ull)
        return static_cast<int32_t>(static_cast<uint32_t>(exponent >> 32));
    // Folds the two halves together: 1.0 has the bits 0x3FF0000000000000 and hashes to 0x3FF00000.
    return static_cast<int32_t>(static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits));
}

} // namespace quorvale::php::syntax::comparison
