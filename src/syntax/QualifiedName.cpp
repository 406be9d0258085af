/*
 * Builds, parses, resolves, prints and compares PHP names made of a shared parts array, a base
 * name and a flag. Parse turns written text into such a value, and TryTranslateAlias combines it
 * with the use aliases or the current namespace to get the full name. The constructors that take a
 * list go through ToArray, so a name without parts still has an array. The constant names and the
 * primitive type check rest on one table that is filled on first use and does not change
 * afterwards.
 */
#include "syntax/QualifiedName.h"

#include "syntax/AliasTable.h"
#include "text/Exceptions.h"
#include "text/StringInterns.h"
#include "text/Unicode.h"

#include <algorithm>
#include <array>

namespace quorvale::php::syntax {

namespace {

// The order must match ConstantTexts, because an enumerator's value is the index of its text.
// Count stays last so that it gives the table size.
enum class Constant {
    Assert,
    Error,
    Lambda,
    Null,
    True,
    False,
    Array,
    Object,
    Mixed,
    Never,
    Int,
    Integer,
    Int64,
    String,
    Boolean,
    Bool,
    Double,
    Float,
    Resource,
    Callable,
    Void,
    Iterable,
    Count
};
constexpr std::size_t ConstantCount = static_cast<std::size_t>(Constant::Count);

// The length is fixed by Count: an extra text does not compile, but a missing one would leave an
// empty text at the end without any error.
constexpr std::u16string_view ConstantTexts[ConstantCount] = {
    u"assert", u"<error>", u"Lambda",   u"null",     u"true",  u"false",    u"array",   u"object",
    u"mixed",  u"never",   u"int",      u"integer",  u"int64", u"string",   u"boolean", u"bool",
    u"double", u"float",   u"resource", u"callable", u"void",  u"iterable",
};

const QualifiedName& ConstantName(Constant which) {
    // The first call for any constant builds all 22, and the language makes other threads wait
    // until the static is ready. Callers may keep the returned reference, since the array stays in
    // place.
    static const std::array<QualifiedName, ConstantCount> constants = [] {
        std::array<QualifiedName, ConstantCount> result;
        for (std::size_t i = 0; i < ConstantCount; ++i)
            result[i] = QualifiedName(Name(text::SharedString::MakeImmortal(ConstantTexts[i])));
        return result;
    }();
    return constants[static_cast<std::size_t>(which)];
}

// The segment's text, shared with the common literals when it is one.
Name SegmentName(std::u16string_view segment) {
    return Name(StringInterns::WithIntern(segment));
}

// An empty list maps to the same EmptyNames() that simple names use, so a missing array stays the
// mark of the zero value.
QualifiedName::NameArray ToArray(std::vector<Name> names) {
    if (names.empty())
        return Name::EmptyNames();
    return std::make_shared<const std::vector<Name>>(std::move(names));
}

// The separator goes between parts only, and an empty list appends nothing. A caller that adds a
// base name must put its own separator before it.
void AppendJoined(std::u16string& out, std::span<const Name> parts) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += u'\\';
        out += parts[i].View();
    }
}

// With parts, as in A\Export, the answer is false whatever the base name is.
bool IsAttributeName(const QualifiedName& name, const Name& withSuffix, const Name& withoutSuffix) {
    return name.IsSimpleName() && (name.Name() == withSuffix || name.Name() == withoutSuffix);
}

} // namespace

QualifiedName::QualifiedName(syntax::Name name)
    : namespaces_(Name::EmptyNames()), name_(std::move(name)), isFullyQualifiedName_(false) {}

QualifiedName::QualifiedName(syntax::Name name, NameArray namespaces, bool isFullyQualifiedName)
    : namespaces_(std::move(namespaces)), name_(std::move(name)), isFullyQualifiedName_(isFullyQualifiedName) {
    // Tests the member because the parameter has been moved from and is null by now.
    if (!namespaces_)
        throw ArgumentNullException("namespaces");
}

QualifiedName::QualifiedName(syntax::Name name, std::vector<syntax::Name> namespaces, bool isFullyQualifiedName)
    : namespaces_(ToArray(std::move(namespaces))), name_(std::move(name)), isFullyQualifiedName_(isFullyQualifiedName) {
}

QualifiedName::QualifiedName(std::span<const std::u16string_view> names, bool hasBaseName, bool isFullyQualifiedName)
    : isFullyQualifiedName_(isFullyQualifiedName) {
    // Texts A, B, c with hasBaseName give parts A and B and base name c. An empty list takes the
    // else branch even with hasBaseName, so names.back() is not called on it. Unlike Parse, this
    // constructor keeps empty texts as parts.
    std::size_t partCount = names.size();
    if (hasBaseName && partCount > 0) {
        --partCount;
        name_ = syntax::Name(names.back());
    } else {
        name_ = syntax::Name::EmptyBaseName();
    }
    std::vector<syntax::Name> parts;
    parts.reserve(partCount);
    for (std::size_t i = 0; i < partCount; ++i)
        parts.emplace_back(names[i]);
    namespaces_ = ToArray(std::move(parts));
}

// What follows the last separator is the base name, and what precedes it gives the parts. For
// \A\B\c the leading separator is dropped, last is 3 in A\B\c, and the loop cuts out A at 0 and B
// at 2.
QualifiedName QualifiedName::Parse(std::u16string_view text, bool fullyQualified) {
    text = text::TrimWhiteSpace(text);
    // Blank text yields the empty simple name with the flag off, even when the caller passed
    // fullyQualified as true. The test also guards the read of text[0].
    if (text.empty())
        return QualifiedName(syntax::Name::EmptyBaseName(), syntax::Name::EmptyNames(), false);
    if (text[0] == u'\\') {
        text.remove_prefix(1);
        fullyQualified = true;
    }
    std::size_t last = text.rfind(u'\\');
    if (last == std::u16string_view::npos)
        return QualifiedName(SegmentName(text), syntax::Name::EmptyNames(), fullyQualified);

    // Sized by the separators, not taken from the process's list pool: names
    // are parsed on every thread at once, and the pool is one shared place.
    std::vector<syntax::Name> array;
    // Counts the separators before last and adds one for last itself, the most parts the loop can
    // add: A\B\c counts 1 and reserves 2.
    array.reserve(static_cast<std::size_t>(std::count(text.begin(), text.begin() + last, u'\\')) + 1);
    std::size_t start = 0;
    // The search cannot fail inside the loop, because start is at most last and a separator stands
    // at last. Once that one is consumed, start is last + 1 and the loop ends.
    while (start <= last) {
        std::size_t separator = text.find(u'\\', start);
        if (separator > start) // two separators in a row give no part
            array.push_back(SegmentName(text.substr(start, separator - start)));
        start = separator + 1;
    }
    // Text that ends in a separator, such as A\B\, gets an empty base name with parts A and B,
    // which is the form of a namespace.
    return QualifiedName(SegmentName(text.substr(last + 1)), ToArray(std::move(array)), fullyQualified);
}

// The order of the tests sets the precedence: a fully qualified name is final, and an alias wins
// over the current namespace. result is assigned on every path, also when the answer is false.
bool QualifiedName::TryTranslateAlias(const QualifiedName& name, AliasKind kind, const AliasTable* aliases,
                                      const std::optional<QualifiedName>& currentNamespace, QualifiedName& result) {
    if (name.isFullyQualifiedName_) {
        result = name;
        return false;
    }
    std::span<const syntax::Name> parts = name.Namespaces();
    if (aliases) {
        // Only the first written segment is looked up: the base name of a simple name, else the
        // outermost part.
        const syntax::Name& first = parts.empty() ? name.name_ : parts.front();
        auto found = aliases->find(Alias(first, kind));
        if (found != aliases->end()) {
            const QualifiedName& target = found->second;
            if (parts.empty()) {
                result = target.WithFullyQualified(true);
            } else {
                // The target replaces the first part and the rest is kept. With X standing for
                // A\B, X\C\d becomes parts A, B, C and base name d, so the target's base name B
                // has to turn into a part.
                std::vector<syntax::Name> translated(target.Namespaces().begin(), target.Namespaces().end());
                translated.push_back(target.name_);
                translated.insert(translated.end(), parts.begin() + 1, parts.end());
                result = QualifiedName(name.name_, std::move(translated), true);
            }
            return true;
        }
    }
    if (!currentNamespace) {
        result = name.WithFullyQualified(true);
        return false;
    }
    // Only the parts of the current namespace are used, not its base name. In namespace A\B the
    // name C\d becomes A\B\C\d.
    std::vector<syntax::Name> translated(currentNamespace->Namespaces().begin(), currentNamespace->Namespaces().end());
    translated.insert(translated.end(), parts.begin(), parts.end());
    result = QualifiedName(name.name_, std::move(translated), true);
    return true;
}

QualifiedName QualifiedName::WithFullyQualified(bool flag) const {
    if (isFullyQualifiedName_ == flag)
        return *this;
    // The copy shares the parts array, so changing the flag builds no new list.
    QualifiedName copy = *this;
    copy.isFullyQualifiedName_ = flag;
    return copy;
}

std::u16string QualifiedName::ToString() const {
    std::span<const syntax::Name> parts = Namespaces();
    // Adds up the exact length so that one reservation is enough: A\B\c counts 1 for c and 2 for
    // each part, 5 in all.
    std::size_t length = static_cast<std::size_t>(name_.Value().Length());
    for (const syntax::Name& part : parts)
        length += static_cast<std::size_t>(part.Value().Length()) + 1;
    std::u16string result;
    result.reserve(length);
    AppendJoined(result, parts);
    // A value with parts and an empty base name therefore ends in a separator: parts A and B print
    // as A\B\, while NamespacePhpName gives A\B.
    if (!parts.empty())
        result += u'\\';
    result += name_.View();
    return result;
}

std::u16string QualifiedName::ToString(const syntax::Name* member, bool instance) const {
    std::u16string result = ToString();
    if (member) {
        result += instance ? u"->" : u"::";
        result += member->View();
    }
    return result;
}

std::u16string QualifiedName::NamespacePhpName() const {
    std::u16string result;
    AppendJoined(result, Namespaces());
    return result;
}

// Leaves out the flag because equality ignores it, and equal names must have equal hashes.
int32_t QualifiedName::GetHashCode() const noexcept {
    auto hash = static_cast<uint32_t>(name_.GetHashCode());
    std::span<const syntax::Name> parts = Namespaces();
    // The shift by position makes the order of the parts count, so A\B\c and B\A\c can hash
    // differently. It is done on unsigned values, where bits moved past the top are simply
    // dropped.
    for (std::size_t i = 0; i < parts.size(); ++i)
        hash ^= static_cast<uint32_t>(parts[i].GetHashCode()) << (i % 16);
    return static_cast<int32_t>(hash);
}

bool operator==(const QualifiedName& a, const QualifiedName& b) noexcept {
    if (!(a.name_ == b.name_))
        return false;
    // A missing array and an empty one both read as no parts here, so that difference alone does
    // not make two names unequal.
    std::span<const Name> left = a.Namespaces();
    std::span<const Name> right = b.Namespaces();
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (!(left[i] == right[i]))
            return false;
    }
    return true;
}

bool QualifiedName::IsPrimitiveTypeName() const noexcept {
    if (!IsSimpleName())
        return false;
    // Asked for most written type and class names: the names are looked up
    // once, and a name whose hash matches none of them is no primitive.
    static const std::array<const syntax::Name*, 11> primitives = [] {
        // Points into the static table behind ConstantName, whose entries do not move. The array
        // size must equal the number of entries in which, because the loop below indexes both by
        // it.
        std::array<const syntax::Name*, 11> result{};
        const Constant which[] = {Constant::Int,    Constant::Float,    Constant::String, Constant::Bool,
                                  Constant::Array,  Constant::Callable, Constant::Void,   Constant::Iterable,
                                  Constant::Object, Constant::Mixed,    Constant::Never};
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = &ConstantName(which[i]).name_;
        return result;
    }();
    const int32_t hash = name_.GetHashCode();
    // The hash test skips the text comparison for a name that cannot match. The equality test is
    // still needed, since different texts can share a hash.
    for (const syntax::Name* primitive : primitives)
        if (primitive->GetHashCode() == hash && name_ == *primitive)
            return true;
    return false;
}

// Like the checks that follow, this needs a name without parts: A\parent is an ordinary qualified
// name.
bool QualifiedName::IsParentClassName() const noexcept {
    return IsSimpleName() && name_.IsParentClassName();
}
bool QualifiedName::IsSelfClassName() const noexcept {
    return IsSimpleName() && name_.IsSelfClassName();
}
bool QualifiedName::IsStaticClassName() const noexcept {
    return IsSimpleName() && name_.IsStaticClassName();
}
bool QualifiedName::IsAutoloadName() const noexcept {
    return IsSimpleName() && name_ == syntax::Name::AutoloadName();
}
bool QualifiedName::IsReservedClassName() const noexcept {
    return IsSimpleName() && name_.IsReservedClassName();
}

bool QualifiedName::IsAppStaticAttributeName() const noexcept {
    return IsAttributeName(*this, syntax::Name::AppStaticAttributeName(), syntax::Name::AppStaticName());
}
bool QualifiedName::IsExportAttributeName() const noexcept {
    return IsAttributeName(*this, syntax::Name::ExportAttributeName(), syntax::Name::ExportName());
}
bool QualifiedName::IsDllImportAttributeName() const noexcept {
    return IsAttributeName(*this, syntax::Name::DllImportAttributeName(), syntax::Name::DllImportName());
}
bool QualifiedName::IsOutAttributeName() const noexcept {
    return IsAttributeName(*this, syntax::Name::OutAttributeName(), syntax::Name::OutName());
}

const QualifiedName& QualifiedName::Assert() {
    return ConstantName(Constant::Assert);
}
// The angle brackets cannot occur in a PHP identifier, so no name properly written in source
// equals this one.
const QualifiedName& QualifiedName::Error() {
    return ConstantName(Constant::Error);
}
const QualifiedName& QualifiedName::Lambda() {
    return ConstantName(Constant::Lambda);
}
const QualifiedName& QualifiedName::Null() {
    return ConstantName(Constant::Null);
}
const QualifiedName& QualifiedName::True() {
    return ConstantName(Constant::True);
}
const QualifiedName& QualifiedName::False() {
    return ConstantName(Constant::False);
}
const QualifiedName& QualifiedName::Array() {
    return ConstantName(Constant::Array);
}
const QualifiedName& QualifiedName::Object() {
    return ConstantName(Constant::Object);
}
const QualifiedName& QualifiedName::Mixed() {
    return ConstantName(Constant::Mixed);
}
const QualifiedName& QualifiedName::Never() {
    return ConstantName(Constant::Never);
}
const QualifiedName& QualifiedName::Int() {
    return ConstantName(Constant::Int);
}
// Not equal to Int(), since equality compares the texts. Of Int, Integer and Int64 only Int passes
// IsPrimitiveTypeName.
const QualifiedName& QualifiedName::Integer() {
    return ConstantName(Constant::Integer);
}
const QualifiedName& QualifiedName::Int64() {
    return ConstantName(Constant::Int64);
}
const QualifiedName& QualifiedName::String() {
    return ConstantName(Constant::String);
}
const QualifiedName& QualifiedName::Boolean() {
    return ConstantName(Constant::Boolean);
}
const QualifiedName& QualifiedName::Bool() {
    return ConstantName(Constant::Bool);
}
// IsPrimitiveTypeName accepts Float() but not this spelling.
const QualifiedName& QualifiedName::Double() {
    return ConstantName(Constant::Double);
}
const QualifiedName& QualifiedName::Float() {
    return ConstantName(Constant::Float);
}
const QualifiedName& QualifiedName::Resource() {
    return ConstantName(Constant::Resource);
}
const QualifiedName& QualifiedName::Callable() {
    return ConstantName(Constant::Callable);
}
const QualifiedName& QualifiedName::Void() {
    return ConstantName(Constant::Void);
}
const QualifiedName& QualifiedName::Iterable() {
    return ConstantName(Constant::Iterable);
}

} // namespace quorvale::php::syntax
