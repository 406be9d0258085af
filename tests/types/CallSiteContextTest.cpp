// Call-site contexts that borrow the calling type or the bindings elsewhere.
#include "types/CallSiteContextExtensions.h"
#include "types/CallSiteContextWith.h"
#include "types/CallSiteContextWithFallback.h"
#include "types/TypeRefContext.h"

#include "text/Exceptions.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace quorvale::php::nodes::typeref;
using quorvale::php::syntax::Name;
using quorvale::php::syntax::QualifiedName;
using Ptr = std::shared_ptr<const ICallSiteContext>;

/// Answers with its own tag: the calling-type mask, and the bound mask for
/// the one template name it binds.
class FakeContext : public ICallSiteContext2 {
public:
    // A null calling means no type name and a null binds means no bound name; a hash of 0 leaves
    // the inherited hash in place. The two pointers are kept, not copied, so the text must outlive
    // the object; the tests pass string literals.
    FakeContext(uint64_t tag, const char16_t* calling, const char16_t* binds, std::size_t hash = 0)
        : tag_(tag), calling_(calling), binds_(binds), hash_(hash) {}

    TypeRefMask GetCallingTypeRef(TypeRefContext&, std::span<const TypeRefMask>) const override {
        return TypeRefMask(tag_);
    }
    bool TryBindTemplateType(const Name& name, TypeRefContext&, TypeRefMask& mask) const override {
        bool bound = binds_ && name == std::u16string_view(binds_);
        // A miss overwrites the caller's mask with a default one instead of leaving the old value
        // there.
        mask = bound ? TypeRefMask(tag_) : TypeRefMask();
        return bound;
    }
    bool IsEmptyBinding() const override { return !binds_; }
    std::optional<QualifiedName> GetCallingTypeName() const override {
        if (!calling_)
            return std::nullopt;
        return QualifiedName::Parse(calling_, true);
    }
    std::size_t GetHashCode() const noexcept override { return hash_ ? hash_ : ICallSiteContext::GetHashCode(); }

private:
    uint64_t tag_;
    const char16_t* calling_;
    const char16_t* binds_;
    std::size_t hash_;
};

/// The plain interface only.
class PlainContext : public ICallSiteContext {
public:
    // 99 differs from the FakeContext tags 1 to 5, so a result of 99 shows that this class
    // answered.
    TypeRefMask GetCallingTypeRef(TypeRefContext&, std::span<const TypeRefMask>) const override {
        return TypeRefMask(99);
    }
    bool TryBindTemplateType(const Name&, TypeRefContext&, TypeRefMask& mask) const override {
        mask = TypeRefMask(99);
        return true;
    }
};

std::string NameOf(const ICallSiteContext& context) {
    const ICallSiteContext2* c2 = context.AsCallSiteContext2();
    if (!c2)
        return "<not 2>";
    std::optional<QualifiedName> name = c2->GetCallingTypeName();
    return name ? quorvale::text::Utf16ToUtf8(name->ToString()) : "<none>";
}

uint64_t Bind(const ICallSiteContext& context, const char16_t* name) {
    TypeRefContext table;
    // The seed 12345 would show up in the result if a context answered true without writing the
    // mask. Tags must not be 0, because 0 is how Bind reports an unbound name.
    TypeRefMask mask(12345);
    return context.TryBindTemplateType(Name(std::u16string_view(name)), table, mask) ? mask.Value : 0;
}

uint64_t Calling(const ICallSiteContext& context) {
    TypeRefContext table;
    return context.GetCallingTypeRef(table, {}).Value;
}

TEST(CallSiteContextTest, WithGivesTheContextItselfWhenNothingChanges) {
    Ptr context = std::make_shared<FakeContext>(1, u"A", u"T");
    EXPECT_EQ(CallSiteContextExtensions::With(context, nullptr, nullptr), context);
    // Pointer equality is what is checked: a side that is null or the context itself changes
    // nothing, so no wrapper is made.
    EXPECT_EQ(CallSiteContextExtensions::With(context, context, context), context);
    EXPECT_EQ(CallSiteContextExtensions::With(context, context, nullptr), context);
    EXPECT_EQ(CallSiteContextExtensions::With(nullptr, nullptr, nullptr), nullptr);
}

TEST(CallSiteContextTest, WithTakesEachAnswerFromItsSide) {
    // The set hash of 777 makes it possible to tell below whose hash the combined context reports.
    Ptr underlying = std::make_shared<FakeContext>(1, u"A", u"T", 777);
    Ptr calling = std::make_shared<FakeContext>(2, u"B", u"U");
    Ptr binding = std::make_shared<FakeContext>(3, nullptr, nullptr);

    Ptr onlyCalling = CallSiteContextExtensions::With(underlying, calling, nullptr);
    ASSERT_NE(onlyCalling, underlying);
    EXPECT_EQ(Calling(*onlyCalling), 2u);
    EXPECT_EQ(NameOf(*onlyCalling), "B");
    EXPECT_EQ(Bind(*onlyCalling, u"T"), 1u) << "bindings stay with the underlying context";
    EXPECT_FALSE(onlyCalling->AsCallSiteContext2()->IsEmptyBinding());
    EXPECT_EQ(onlyCalling->GetHashCode(), 777u);

    // The given binding replaces the underlying one outright. It binds nothing, so T, which
    // underlying would bind to mask 1, comes back unbound and there is no second try.
    Ptr both = CallSiteContextExtensions::With(underlying, calling, binding);
    EXPECT_EQ(Calling(*both), 2u);
    EXPECT_EQ(Bind(*both, u"T"), 0u);
    EXPECT_TRUE(both->AsCallSiteContext2()->IsEmptyBinding());

    // A side that is not the richer interface answers false and no name.
    Ptr plain = std::make_shared<PlainContext>();
    Ptr plainSides = CallSiteContextExtensions::With(underlying, plain, plain);
    EXPECT_EQ(NameOf(*plainSides), "<none>");
    EXPECT_FALSE(plainSides->AsCallSiteContext2()->IsEmptyBinding());
    EXPECT_EQ(Bind(*plainSides, u"anything"), 99u);
}

TEST(CallSiteContextTest, NullUnderlyingFails) {
    try {
        CallSiteContextWith(nullptr, std::make_shared<PlainContext>(), nullptr);
        // FAIL returns from the test, so the handler below is reached just when the constructor
        // throws.
        FAIL() << "no error";
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "underlying");
    }
    // A null underlying context passes when both sides are null too, as in the first test; with a
    // side to apply, it throws.
    EXPECT_THROW(CallSiteContextExtensions::With(nullptr, std::make_shared<PlainContext>(), nullptr),
                 quorvale::ArgumentNullException);
}

TEST(CallSiteContextTest, BindingFallback) {
    Ptr primary = std::make_shared<FakeContext>(1, nullptr, u"T");
    Ptr emptyFallback = std::make_shared<FakeContext>(2, u"B", nullptr);
    EXPECT_EQ(CallSiteContextExtensions::WithBindingFallback(primary, nullptr), primary);
    EXPECT_EQ(CallSiteContextExtensions::WithBindingFallback(primary, primary), primary);
    EXPECT_EQ(CallSiteContextExtensions::WithBindingFallback(primary, emptyFallback), primary)
        << "a fallback that binds nothing is left out";

    Ptr fallback = std::make_shared<FakeContext>(3, u"C", u"U");
    Ptr combined = CallSiteContextExtensions::WithBindingFallback(primary, fallback);
    ASSERT_NE(combined, primary);
    EXPECT_EQ(Calling(*combined), 1u) << "the calling type is the primary's";
    EXPECT_EQ(Bind(*combined, u"T"), 1u);
    EXPECT_EQ(Bind(*combined, u"U"), 3u) << "the fallback binds what the primary does not";
    EXPECT_EQ(Bind(*combined, u"V"), 0u);
    // The name and the mask can come from different contexts: Calling gave 1 from primary, yet the
    // name is the fallback's, since primary was built with a null calling.
    EXPECT_EQ(NameOf(*combined), "C") << "the primary gives no name";
    EXPECT_FALSE(combined->AsCallSiteContext2()->IsEmptyBinding());

    Ptr named = std::make_shared<FakeContext>(4, u"A", u"T");
    // Both contexts have a name here, and the primary's A wins over the fallback's C.
    EXPECT_EQ(NameOf(*CallSiteContextExtensions::WithBindingFallback(named, fallback)), "A");

    // A plain fallback is always kept, and then the binding is never empty.
    Ptr emptyPrimary = std::make_shared<FakeContext>(5, nullptr, nullptr);
    Ptr withPlain = CallSiteContextExtensions::WithBindingFallback(emptyPrimary, std::make_shared<PlainContext>());
    ASSERT_NE(withPlain, emptyPrimary);
    EXPECT_FALSE(withPlain->AsCallSiteContext2()->IsEmptyBinding());
    EXPECT_EQ(Bind(*withPlain, u"X"), 99u);
    EXPECT_EQ(NameOf(*withPlain), "<none>");
}

} // namespace
