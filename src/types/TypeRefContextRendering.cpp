// PHPDoc type text of the masks of a table.
#include "types/TypeRefContext.h"

#include "text/Unicode.h"
#include "types/ArrayTypeRefWithKeys.h"
#include "types/LambdaTypeRef.h"
#include "types/NameUtils.h"
#include "types/StringTypeRef.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TypeHelpers.h"

#include <algorithm>

namespace quorvale::php::controlflow::typeref {

namespace {

// Orders two texts by their upper-cased code units and returns -1, 0 or 1. Zero means equal apart
// from letter case, not identical, so the sort in ToString needs a second comparison to tell such
// texts apart.
int CompareIgnoreCase(std::u16string_view a, std::u16string_view b) noexcept {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = text::ToUpperSimple(a[i]);
        const char16_t y = text::ToUpperSimple(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter comes first: «int» before «integer».
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Tells whether a key can stand bare in a shape as a PHP identifier. An empty key is refused, and
// digits count only from the second unit on: «a1» passes, «1a» and «first name» do not.
bool IsIdentifierKey(std::u16string_view key) noexcept {
    if (key.empty())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const char16_t c = key[i];
        // PHP lets bytes from 0x80 up stand in an identifier, so a non-ASCII code unit counts as a
        // letter here. Surrogate halves pass one by one, without being paired.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Decimal integers as PHP writes them: no leading zeros, no "-0".
bool IsIntegerKey(std::u16string_view key) noexcept {
    // Zero is settled first, because the leading-zero test below would refuse it.
    if (key == u"0")
        return true;
    // The view is a by-value copy, so dropping the sign leaves the caller's key whole. «-5» goes
    // on as «5»; «-» becomes empty and «-0» becomes «0», and the next test refuses both.
    if (!key.empty() && key.front() == u'-')
        key.remove_prefix(1);
    if (key.empty() || key.front() == u'0')
        return false;
    return std::all_of(key.begin(), key.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A key that reads back as itself: identifiers and integers as they are,
// anything else single-quoted.
void AppendKey(std::u16string& out, std::u16string_view key) {
    if (IsIdentifierKey(key) || IsIntegerKey(key)) {
        out += key;
        return;
    }
    // The quote and the backslash are escaped, as a PHP single-quoted string needs: it's becomes
    // 'it\'s'.
    out += u'\'';
    for (char16_t c : key) {
        if (c == u'\'' || c == u'\\')
            out += u'\\';
        out += c;
    }
    out += u'\'';
}

// Masks that add nothing to a class string or to a bound $this; RenderEntry leaves those parts
// out.
bool IsVoidOrMixed(TypeRefMask mask) noexcept {
    return mask.IsVoid() || mask.IsMixed();
}

} // namespace

// Packs the separate settings into ToStringProperties and hands over to the overload below. Void
// and mixed are answered first, since no setting changes their text.
std::u16string TypeRefContext::ToString(TypeRefMask mask, bool anonymousAsObject, bool plainArrays, bool showStructure,
                                        uint8_t nullStyle, const syntax::NamingContext* namingContext,
                                        uint8_t nameStyle, int32_t depth) const {
    if (mask.IsVoid())
        return std::u16string(TypeRefMask::VoidTypeName);
    if (mask.IsMixed())
        return u"mixed";
    ToStringProperties options;
    options.AnonymousAsObject = anonymousAsObject;
    options.PlainArrays = plainArrays;
    options.ShowStructure = showStructure;
    // Has no parameter of its own: the empty-string type shows as '' when structure is shown and
    // as string otherwise.
    options.ShowEmptyString = showStructure;
    options.NullStyle = nullStyle;
    options.NamingContext = namingContext;
    options.NameStyle = nameStyle;
    return ToString(mask, options, depth);
}

// Builds the union in stages: arrays, then object-like entries, then the remaining entries one by
// one. The first two stages clear their bits from rest, so no entry is written twice. The texts
// are then sorted, freed of repeats and joined, and null is added last. Void and mixed are tested
// here too, because nested types enter through this overload.
std::u16string TypeRefContext::ToString(TypeRefMask mask, const ToStringProperties& options, int32_t depth) const {
    if (mask.IsVoid())
        return std::u16string(TypeRefMask::VoidTypeName);
    if (mask.IsMixed())
        return u"mixed";
    std::vector<std::u16string> list;
    bool hasNull = false;
    uint64_t rest = mask.TypeBits();
    const ToStringProperties nested = options.With(true);

    // Arrays.
    uint64_t arrays = rest & arrays_;
    if (arrays != 0) {
        rest &= ~arrays;
        // However many array entries the mask holds, one word covers them when structure is off,
        // plain arrays are asked for or the depth has run out.
        if (!options.ShowStructure || options.PlainArrays || depth < 1) {
            list.emplace_back(u"array");
        } else {
            TypeRefMask rendered;
            StructuredTypeToString(u"array", TypeRefMask(arrays), list, rendered, options, depth - 1);
            // Shapes already written drop out. What stays, such as arrays without known keys and
            // shapes without items, is merged into one text below.
            arrays &= ~rendered.Value;
            if (arrays != 0) {
                // The union of the element types; reading them adds nothing to the table.
                TypeRefMask element;
                // Clearing the lowest set bit each time while countr_zero gives its index makes
                // 0b1010 visit entries 1 and 3. The other loops over mask bits in this part work
                // the same way.
                for (uint64_t bits = arrays; bits != 0; bits &= bits - 1)
                    element |= GetType(std::countr_zero(bits))->ElementType();
                // One element type gives int[], several give array<int|string>, and a void or
                // mixed element leaves plain array. The angle brackets matter for unions: in
                // int|string[] the suffix would belong to string alone.
                if (element.IsSingleType())
                    list.push_back(ToString(element, nested, depth - 1) + u"[]");
                else if (element.HasTypeBits() && !element.IsMixed())
                    list.push_back(u"array<" + ToString(element, nested, depth - 1) + u">");
                else
                    list.emplace_back(u"array");
            }
        }
    }

    // The `object` keyword type and object shapes.
    uint64_t objectLikes = rest & objects_ & primitives_;
    if (objectLikes != 0) {
        rest &= ~objectLikes;
        if (options.ShowStructure && depth >= 1) {
            TypeRefMask rendered;
            StructuredTypeToString(u"object", TypeRefMask(objectLikes), list, rendered, options, depth - 1);
            objectLikes &= ~rendered.Value;
        }
        // One object covers all that is left: the keyword itself, shapes without items, and every
        // shape when structure is off or the depth has run out.
        if (objectLikes != 0)
            list.emplace_back(TypeRefMask::ObjectTypeName);
    }

    // A dropped class is still named by its generic text, so Foo beside Foo<int> gives Foo<int>
    // alone.
    rest &= ~PlainClassesBesideTheirGenerics(rest);
    for (uint64_t bits = rest; bits != 0; bits &= bits - 1)
        RenderEntry(*GetType(std::countr_zero(bits)), options, depth, list, hasNull);

    std::u16string result;
    // A lone text needs no sorting and is moved out. The list is read again below only when
    // hasNull is set, which this branch excludes.
    if (list.size() == 1 && !hasNull) {
        result = std::move(list.front());
    } else {
        // Texts equal but for letter case («T» and «t») are ordered ordinally,
        // so the order of the table's entries never shows.
        std::sort(list.begin(), list.end(), [](const std::u16string& a, const std::u16string& b) {
            const int c = CompareIgnoreCase(a, b);
            return c != 0 ? c < 0 : a < b;
        });
        // The comparator treats two texts as equivalent only if they are identical, so repeats
        // stand side by side and a look at the previous text finds them. «T» and «t» both stay, in
        // that order.
        for (size_t i = 0; i < list.size(); ++i) {
            if (i > 0 && list[i] == list[i - 1])
                continue;
            if (!result.empty())
                result += u'|';
            result += list[i];
        }
    }
    // For int with null, style 2 gives ?int, style 1 drops the null and gives int, and other
    // styles give int|null. The question mark needs a single text in the list: int|string gets
    // |null in style 2 as well.
    if (hasNull) {
        if (options.NullStyle == 2 && list.size() == 1 && !result.empty())
            result.insert(result.begin(), u'?');
        else if (options.NullStyle != 1)
            result += result.empty() ? u"null" : u"|null";
    }
    // Null as the only entry in style 1 ends up here with an empty text, and the void name is
    // returned for it.
    if (result.empty())
        result = TypeRefMask::VoidTypeName;
    return result;
}

// Returns the bits of plain class entries that equal a generic entry of the same mask. Collecting
// the generics first lets a mask without them finish after one pass.
uint64_t TypeRefContext::PlainClassesBesideTheirGenerics(uint64_t bits) const {
    uint64_t generics = 0;
    // b & (~b + 1) keeps only the lowest set bit: 0b1100 gives 0b0100, the bit of the entry just
    // examined.
    for (uint64_t b = bits; b != 0; b &= b - 1)
        if (GetType(std::countr_zero(b))->Kind() == TypeRefKind::GenericClass)
            generics |= b & (~b + 1);
    if (generics == 0)
        return 0;
    uint64_t plain = 0;
    for (uint64_t b = bits & ~generics; b != 0; b &= b - 1) {
        const ITypeRef& entry = *GetType(std::countr_zero(b));
        if (entry.Kind() != TypeRefKind::Class)
            continue;
        // The plain entry is the one asked, so its Equals decides whether type arguments count.
        // One match is enough.
        for (uint64_t g = generics; g != 0; g &= g - 1)
            if (entry.Equals(*GetType(std::countr_zero(g)))) {
                plain |= b & (~b + 1);
                break;
            }
    }
    return plain;
}

// Appends one text for the entry, or for null sets hasNull and appends nothing, so that ToString
// can place null by style. Texts may repeat, as when two anonymous classes both give object;
// ToString removes the repeats.
void TypeRefContext::RenderEntry(const ITypeRef& entry, const ToStringProperties& options, int32_t depth,
                                 std::vector<std::u16string>& list, bool& hasNull) const {
    const ToStringProperties nested = options.With(true);
    // Tested before the kind, so that an anonymous class never reaches the class-name code below.
    if (options.AnonymousAsObject && helpers::TypeHelpers::IsAnonymousType(entry)) {
        list.emplace_back(TypeRefMask::ObjectTypeName);
        return;
    }
    switch (entry.Kind()) {
    case TypeRefKind::Primitive:
        if (entry.TypeCode() == PhpTypeCode::Null)
            hasNull = true;
        else
            list.emplace_back(entry.QualifiedName().Name().View());
        return;
    case TypeRefKind::TemplateArgument:
        list.push_back(entry.QualifiedName().ToString());
        return;
    case TypeRefKind::EmptyString:
        list.emplace_back(options.ShowEmptyString ? u"''" : u"string");
        return;
    case TypeRefKind::ClassString:
    case TypeRefKind::InterfaceString:
    case TypeRefKind::TraitString:
    case TypeRefKind::EnumString:
    case TypeRefKind::CallableString: {
        if (!options.ShowStructure) {
            list.emplace_back(u"string");
            return;
        }
        const auto& s = *entry.As<StringTypeRef>();
        std::u16string text(s.SpecialName());
        if (!IsVoidOrMixed(s.ClassMask()))
            text += u"<" + ToString(s.ClassMask(), options.With(true, true), depth - 1) + u">";
        list.push_back(std::move(text));
        return;
    }
    case TypeRefKind::Lambda: {
        const auto& lambda = *entry.As<LambdaTypeRef>();
        const auto& parameters = lambda.ParameterList();
        // A bound $this is written like a first parameter, and on its own is enough to call for
        // the full signature.
        const bool boundThis = !IsVoidOrMixed(lambda.ThisType());
        if (!options.ShowStructure || (parameters.empty() && lambda.ReturnType().IsMixed() && !boundThis)) {
            list.emplace_back(u"callable");
            return;
        }
        // The whole signature, the return type included even where it is
        // mixed: a parameter list without one is no type for the other PHPDoc
        // readers. The parentheses keep a union return type apart from the
        // union the callable stands in.
        std::u16string text = u"(callable(";
        // Two parameters and a bool return give (callable(int $a,string ...&$b):bool). With $this
        // bound to Foo the list opens with Foo $this, and a comma follows only if a parameter
        // does.
        if (boundThis) {
            text += ToString(lambda.ThisType(), nested, depth - 1);
            text += u" $this";
        }
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (i > 0 || boundThis)
                text += u',';
            const LambdaTypeRef::ParameterInfo& parameter = parameters[i];
            text += ToString(parameter.Type, nested, depth - 1);
            const bool byRef = (parameter.Flags & LambdaTypeRef::ParameterInfo::ByRef) != 0;
            const bool variadic = (parameter.Flags & LambdaTypeRef::ParameterInfo::Variadic) != 0;
            if (byRef || variadic || !parameter.Name.View().empty())
                text += u' ';
            // «...&$x»: the order the PHPDoc reader takes.
            if (variadic)
                text += u"...";
            if (byRef)
                text += u'&';
            if (!parameter.Name.View().empty()) {
                text += u'$';
                text += parameter.Name.View();
            }
        }
        text += u"):";
        text += ToString(lambda.ReturnType(), nested, depth - 1);
        text += u')';
        list.push_back(std::move(text));
        return;
    }
    default:
        break;
    }
    // Classes.
    std::u16string text = RenderClassName(entry.QualifiedName(), options);
    const auto arguments = entry.TypeArguments();
    // Once the depth is used up the name stands without its arguments, which ends the descent into
    // nested generics such as Foo<Foo<int>>.
    if (options.ShowStructure && (!arguments.empty() || entry.Kind() == TypeRefKind::GenericClass) && depth > 0) {
        text += u'<';
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (i > 0)
                text += u", ";
            text += ToString(arguments[i], nested, depth - 1);
        }
        text += u'>';
    }
    list.push_back(std::move(text));
}

std::u16string TypeRefContext::RenderClassName(const syntax::QualifiedName& name,
                                               const ToStringProperties& options) const {
    switch (options.NameStyle) {
    case 1:
        return std::u16string(name.Name().View());
    case 2:
        return name.ToString();
    default:
        return NameUtils::ToShortString(name, syntax::AliasKind::Type, options.NamingContext);
    }
}

// Writes each shape that has items as prefix{key: type, ...} and reports the written ones in
// rendered. Other kinds and empty shapes are passed over, and the caller must word them itself.
// The result says only that the mask was walked, so true can come with nothing rendered.
bool TypeRefContext::StructuredTypeToString(std::u16string_view prefix, TypeRefMask mask,
                                            std::vector<std::u16string>& list, TypeRefMask& rendered,
                                            const ToStringProperties& options, int32_t depth) const {
    // Cleared before the early return, so the caller then has no bits to subtract.
    rendered = TypeRefMask();
    if (mask.IsVoid() || mask.IsMixed())
        return false;
    for (uint64_t bits = mask.TypeBits(); bits != 0; bits &= bits - 1) {
        const int32_t index = std::countr_zero(bits);
        const ITypeRef& entry = *GetType(index);
        const std::vector<TypeRefItem>* items = nullptr;
        if (entry.Kind() == TypeRefKind::ArrayWithKeys)
            items = &entry.As<ArrayTypeRefWithKeys>()->Items();
        else if (entry.Kind() == TypeRefKind::StructuredObject)
            items = &entry.As<StructuredObjectTypeRef>()->Items();
        if (!items || items->empty())
            continue;
        std::u16string text(prefix);
        text += u'{';
        for (size_t i = 0; i < items->size(); ++i) {
            const TypeRefItem& item = (*items)[i];
            if (i > 0)
                text += u", ";
            // An item without a key is written as a bare type, so array{int, name: string} can mix
            // both forms.
            if (!item.Key.empty()) {
                AppendKey(text, item.Key);
                text += u": ";
            }
            // A shape costs two levels, one in the caller and one here. From depth 3 its items are
            // written at depth 1; a shape among them still opens, but its own items come out at
            // -1, where an array is just array.
            text += ToString(item.Value, options, depth - 1);
        }
        text += u'}';
        list.push_back(std::move(text));
        rendered |= TypeRefMask::FromIndex(index);
    }
    return true;
}

} // namespace quorvale::php::controlflow::typeref
