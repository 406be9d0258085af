/*
 * Builds names whose case-insensitive hash is computed at construction, and compares them by that
 * hash before looking at any text. The well-known names sit in two tables, each built on first use
 * and then only read, so the accessors can return references that last as long as the program. The
 * magic method table also has a hash index for Find. The Is... tests compare with these constants
 * ignoring case, except IsGenerated, which checks an exact prefix.
 */
#include "syntax/Name.h"

#include "text/Exceptions.h"
#include "text/StringInterns.h"
#include "text/Unicode.h"

#include <array>
#include <unordered_map>

namespace quorvale::php::syntax {

namespace {

// Passes a SharedString, so the constructor that looks the text up among the interned strings is
// not involved.
Name Constant(std::u16string_view text) {
    return Name(text::SharedString::MakeImmortal(text));
}

struct NameConstants {
    // Owned by nobody: every simple name copies this pointer, on every
    // thread at once, and a count would be one place they all write.
    std::vector<Name> emptyList;
    // The aliasing constructor with an empty owner gives a pointer that is not null yet has no
    // control block, so copying it touches no count. It points into this same object, so
    // NameConstants must never be copied or moved.
    std::shared_ptr<const std::vector<Name>> emptyNames{std::shared_ptr<void>(), &emptyList};
    Name emptyBaseName{text::SharedString::EmptyString()};
    Name self = Constant(u"self");
    Name staticName = Constant(u"static");
    Name parent = Constant(u"parent");
    Name autoload = Constant(u"__autoload");
    Name clone = Constant(u"clone");
    Name ctor = Constant(u".ctor");
    Name invoke = Constant(u"Invoke");
    Name appStatic = Constant(u"AppStatic");
    Name appStaticAttribute = Constant(u"AppStaticAttribute");
    Name exportName = Constant(u"Export");
    Name exportAttribute = Constant(u"ExportAttribute");
    Name dllImportAttribute = Constant(u"DllImportAttribute");
    Name dllImport = Constant(u"DllImport");
    Name outAttribute = Constant(u"OutAttribute");
    Name out = Constant(u"Out");
    // Like "{closure}" and "class@anonymous", this holds characters that a PHP identifier cannot
    // contain, so no declared name can equal it.
    Name declare = Constant(u"<Declare>");
    Name lambda = Constant(u"<Lambda>");
    Name closure = Constant(u"{closure}");
    Name anonymousClass = Constant(u"class@anonymous");
};

// A function-local static is initialized once even when several threads arrive together, and it
// works for callers that run during static initialization.
const NameConstants& Constants() {
    static const NameConstants constants;
    return constants;
}

// The values are indexes into SpecialConstants::names, so both lists must keep the same order.
// SpecialCount must stay last because it gives the array its size.
enum Special {
    Construct,
    Destruct,
    Clone,
    Tostring,
    Sleep,
    Wakeup,
    Get,
    Set,
    Call,
    Invoke,
    CallStatic,
    Unset,
    Isset,
    Serialize,
    Unserialize,
    SpecialCount
};

// lookup stores pointers into names, so names must be declared first and the object must stay
// where it was built.
struct SpecialConstants {
    std::array<Name, SpecialCount> names{
        Constant(u"__construct"), Constant(u"__destruct"),  Constant(u"__clone"),       Constant(u"__tostring"),
        Constant(u"__sleep"),     Constant(u"__wakeup"),    Constant(u"__get"),         Constant(u"__set"),
        Constant(u"__call"),      Constant(u"__invoke"),    Constant(u"__callStatic"),  Constant(u"__unset"),
        Constant(u"__isset"),     Constant(u"__serialize"), Constant(u"__unserialize"),
    };
    std::unordered_map<Name, const Name*> lookup;

    SpecialConstants() {
        lookup.reserve(16);
        // Iterating by reference matters: with a copy, &name would point at a loop variable that
        // is gone after each step.
        for (const Name& name : names)
            lookup.emplace(name, &name);
    }
};

const SpecialConstants& Specials() {
    static const SpecialConstants specials;
    return specials;
}

const Name& SpecialName(Special which) {
    return Specials().names[which];
}

} // namespace

Name::Name(text::SharedString value) : value_(std::move(value)) {
    // After this check, only a default constructed Name can be without text.
    if (value_.IsNull())
        throw ArgumentNullException("value");
    hashCode_ = HashIgnoringCase(value_.View());
}

Name::Name(std::u16string_view value) : Name(StringInterns::WithIntern(value)) {}

// Works on whole UTF-16 units, with unsigned arithmetic that wraps at 32 bits. For "a", 0x61
// becomes 0x41, and (2166136261 ^ 0x41) * 16777619 wraps to 0xC40BF6CC, the same as for "A". The
// upper-casing here must agree with text::EqualsIgnoreCase, or equal names would get different
// hashes and be found unequal.
int32_t Name::HashIgnoringCase(std::u16string_view text) noexcept {
    // FNV-1a over the upper-case forms, so that texts equal ignoring case
    // hash alike.
    uint32_t hash = 2166136261u;
    for (char16_t c : text) {
        // Names are nearly always ASCII, whose only case mapping is a-z.
        const char16_t upper =
            c < 0x80 ? (c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c) : text::ToUpperSimple(c);
        hash = (hash ^ upper) * 16777619u;
    }
    return static_cast<int32_t>(hash);
}

bool operator==(const Name& a, const Name& b) noexcept {
    // Different hashes prove different names, but equal hashes may be a collision, so the text
    // still decides below.
    if (a.hashCode_ != b.hashCode_)
        return false;
    // A name without text has hash 0, which a real text could also produce, so the null case needs
    // its own answer.
    if (a.value_.IsNull() || b.value_.IsNull())
        return a.value_.IsNull() && b.value_.IsNull();
    // Names sharing one string instance skip the character comparison.
    return a.value_.IsSameInstance(b.value_) || text::EqualsIgnoreCase(a.value_.View(), b.value_.View());
}

// The plain text carries no hash, so the characters are compared directly. A name without text
// equals no text here, not even an empty one.
bool operator==(const Name& a, std::u16string_view b) noexcept {
    return !a.value_.IsNull() && text::EqualsIgnoreCase(a.value_.View(), b);
}

const std::shared_ptr<const std::vector<Name>>& Name::EmptyNames() {
    return Constants().emptyNames;
}
const Name& Name::EmptyBaseName() {
    return Constants().emptyBaseName;
}
const Name& Name::SelfClassName() {
    return Constants().self;
}
const Name& Name::StaticClassName() {
    return Constants().staticName;
}
const Name& Name::ParentClassName() {
    return Constants().parent;
}
const Name& Name::AutoloadName() {
    return Constants().autoload;
}
// This is "clone"; the magic method "__clone" comes from SpecialMethodNames::Clone.
const Name& Name::CloneFunctionName() {
    return Constants().clone;
}
const Name& Name::CtorMethodName() {
    return Constants().ctor;
}
// This is "Invoke" without underscores, so it does not equal SpecialMethodNames::Invoke, which is
// "__invoke".
const Name& Name::InvokeMethodName() {
    return Constants().invoke;
}
const Name& Name::AppStaticName() {
    return Constants().appStatic;
}
const Name& Name::AppStaticAttributeName() {
    return Constants().appStaticAttribute;
}
const Name& Name::ExportName() {
    return Constants().exportName;
}
const Name& Name::ExportAttributeName() {
    return Constants().exportAttribute;
}
const Name& Name::DllImportAttributeName() {
    return Constants().dllImportAttribute;
}
const Name& Name::DllImportName() {
    return Constants().dllImport;
}
const Name& Name::OutAttributeName() {
    return Constants().outAttribute;
}
const Name& Name::OutName() {
    return Constants().out;
}
const Name& Name::DeclareFunctionName() {
    return Constants().declare;
}
const Name& Name::LambdaFunctionName() {
    return Constants().lambda;
}
const Name& Name::ClosureFunctionName() {
    return Constants().closure;
}
const Name& Name::AnonymousClassName() {
    return Constants().anonymousClass;
}

const Name& Name::SpecialMethodNames::Construct() {
    return SpecialName(Special::Construct);
}
const Name& Name::SpecialMethodNames::Destruct() {
    return SpecialName(Special::Destruct);
}
const Name& Name::SpecialMethodNames::Clone() {
    return SpecialName(Special::Clone);
}
const Name& Name::SpecialMethodNames::Tostring() {
    return SpecialName(Special::Tostring);
}
const Name& Name::SpecialMethodNames::Sleep() {
    return SpecialName(Special::Sleep);
}
const Name& Name::SpecialMethodNames::Wakeup() {
    return SpecialName(Special::Wakeup);
}
const Name& Name::SpecialMethodNames::Get() {
    return SpecialName(Special::Get);
}
const Name& Name::SpecialMethodNames::Set() {
    return SpecialName(Special::Set);
}
const Name& Name::SpecialMethodNames::Call() {
    return SpecialName(Special::Call);
}
const Name& Name::SpecialMethodNames::Invoke() {
    return SpecialName(Special::Invoke);
}
const Name& Name::SpecialMethodNames::CallStatic() {
    return SpecialName(Special::CallStatic);
}
const Name& Name::SpecialMethodNames::Unset() {
    return SpecialName(Special::Unset);
}
const Name& Name::SpecialMethodNames::Isset() {
    return SpecialName(Special::Isset);
}
const Name& Name::SpecialMethodNames::Serialize() {
    return SpecialName(Special::Serialize);
}
const Name& Name::SpecialMethodNames::Unserialize() {
    return SpecialName(Special::Unserialize);
}

// Hashing and equality both ignore case, so "__CALLSTATIC" finds the constant spelled
// "__callStatic". A caller that must keep the source spelling has to compare the texts before
// using the result. The pointer refers to the static table and must not be deleted.
const Name* Name::SpecialMethodNames::Find(const Name& name) {
    const auto& lookup = Specials().lookup;
    auto found = lookup.find(name);
    return found == lookup.end() ? nullptr : found->second;
}

// Ignores case like the tests below, so "__CONSTRUCT" matches; a mismatch usually costs one hash
// comparison.
bool Name::IsConstructName() const noexcept {
    return *this == SpecialMethodNames::Construct();
}
bool Name::IsDestructName() const noexcept {
    return *this == SpecialMethodNames::Destruct();
}
bool Name::IsCloneName() const noexcept {
    return *this == SpecialMethodNames::Clone();
}
bool Name::IsToStringName() const noexcept {
    return *this == SpecialMethodNames::Tostring();
}
bool Name::IsCallName() const noexcept {
    return *this == SpecialMethodNames::Call();
}
bool Name::IsCallStaticName() const noexcept {
    return *this == SpecialMethodNames::CallStatic();
}
bool Name::IsSelfClassName() const noexcept {
    return *this == SelfClassName();
}
bool Name::IsStaticClassName() const noexcept {
    return *this == StaticClassName();
}
bool Name::IsParentClassName() const noexcept {
    return *this == ParentClassName();
}

bool Name::IsReservedClassName() const noexcept {
    return IsParentClassName() || IsSelfClassName() || IsStaticClassName();
}

// Tests a prefix, so a name with more text after "class@anonymous" passes. "Class@anonymous" fails
// here although operator== finds it equal to AnonymousClassName.
bool Name::IsGenerated() const noexcept {
    return View().starts_with(AnonymousClassName().View());
}

} // namespace quorvale::php::syntax
