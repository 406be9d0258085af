#include "types/TypeRefContext.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ArrayTypeRefWithKeys.h"
#include "types/EmptyStringTypeRef.h"
#include "types/GenericClassTypeRef.h"
#include "types/PrimitiveTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeHelpers.h"
#include "types/TypeRefContextExtensions.h"

#include <bit>

namespace quorvale::php::controlflow::typeref {

// Enumeration.

bool TypeRefContext::TypeRefEnumerator::MoveNext() noexcept {
    if (bits_ == 0) {
        index_ = 64;
        return false;
    }
    index_ = std::countr_zero(bits_);
    bits_ &= bits_ - 1;
    return true;
}

const ITypeRefPtr& TypeRefContext::TypeRefEnumerator::Current() const {
    return table_->GetType(index_);
}

bool TypeRefContext::TypeRefEnumerable::Any(const syntax::QualifiedName& name) const {
    for (const ITypeRef& t : *this)
        if (t.IsClassKind() && t.QualifiedName() == name)
            return true;
    return false;
}

const ITypeRefPtr& TypeRefContext::GetType(int32_t index) const {
    if (index < 0 || index >= count_)
        throw ArgumentOutOfRangeException("index");
    return types_[static_cast<size_t>(index)];
}

int32_t TypeRefContext::GetTypeIndex(const ITypeRef& reference) const noexcept {
    const int32_t hash = reference.GetHashCode();
    for (int32_t i = 0; i < count_; ++i)
        if (hashes_[static_cast<size_t>(i)] == hash && reference.Equals(*types_[static_cast<size_t>(i)]))
            return i;
    return -1;
}

// Adding entries.

void TypeRefContext::UpdateMasks(const ITypeRef& reference, int32_t index) noexcept {
    const uint64_t bit = 1ull << index;
    const auto byte = static_cast<uint8_t>(index);
    if (reference.IsObject())
        objects_ |= bit;
    if (reference.IsArray())
        arrays_ |= bit;
    if (reference.IsLambda())
        callables_ |= bit;
    if (reference.IsTemplate())
        typeArgs_ |= bit;
    if (!reference.IsPrimitive())
        return;
    primitives_ |= bit;
    switch (reference.TypeCode()) {
    case PhpTypeCode::Null:
        nullIndex_ = byte;
        break;
    case PhpTypeCode::Bool:
        boolIndex_ = byte;
        break;
    case PhpTypeCode::Int:
        int_ = bit;
        break;
    case PhpTypeCode::Float:
        float_ = bit;
        break;
    case PhpTypeCode::String:
        strings_ |= bit;
        // Recognised by identity: only the shared entry is the plain string.
        if (&reference == PrimitiveTypeRef::StringTypeRef().get())
            stringIndex_ = byte;
        break;
    case PhpTypeCode::Resource:
        resourceIndex_ = byte;
        break;
    case PhpTypeCode::Mixed:
        mixedIndex_ = byte;
        break;
    default:
        break;
    }
}

int32_t TypeRefContext::AddToContextNoCheck(ITypeRefPtr reference) {
    const int32_t index = count_;
    UpdateMasks(*reference, index);
    hashes_[static_cast<size_t>(index)] = reference->GetHashCode();
    types_[static_cast<size_t>(index)] = std::move(reference);
    ++count_;
    return index;
}

int32_t TypeRefContext::AddToContext(const ITypeRefPtr& reference) {
    const int32_t index = GetTypeIndex(*reference);
    if (index >= 0)
        return index;
    if (count_ >= TypeRefMask::MaxTypes)
        return -1;
    return AddToContextNoCheck(reference);
}

TypeRefMask TypeRefContext::GetTypeMask(const ITypeRefPtr& reference) {
    return MaskOfIndex(AddToContext(reference));
}

TypeRefMask TypeRefContext::GetPrimitiveTypeRefMaskNoCheck(ITypeRefPtr reference) {
    if (count_ >= TypeRefMask::MaxTypes)
        return TypeRefMask::Mixed();
    return MaskOfIndex(AddToContextNoCheck(std::move(reference)));
}

TypeRefMask TypeRefContext::GetStringTypeMask() {
    const TypeRefMask mask = SimpleStringMask();
    return mask.Value ? mask : GetPrimitiveTypeRefMaskNoCheck(PrimitiveTypeRef::StringTypeRef());
}

TypeRefMask TypeRefContext::GetIntTypeMask() {
    return int_ ? TypeRefMask(int_) : GetPrimitiveTypeRefMaskNoCheck(PrimitiveTypeRef::IntTypeRef());
}

TypeRefMask TypeRefContext::GetBooleanTypeMask() {
    const TypeRefMask mask = IsBoolMask();
    return mask.Value ? mask : GetPrimitiveTypeRefMaskNoCheck(PrimitiveTypeRef::BoolTypeRef());
}

TypeRefMask TypeRefContext::GetDoubleTypeMask() {
    return float_ ? TypeRefMask(float_) : GetPrimitiveTypeRefMaskNoCheck(PrimitiveTypeRef::DoubleTypeRef());
}

TypeRefMask TypeRefContext::GetNullTypeMask() {
    const TypeRefMask mask = IsNullMask();
    return mask.Value ? mask : GetPrimitiveTypeRefMaskNoCheck(PrimitiveTypeRef::NullTypeRef());
}

TypeRefMask TypeRefContext::GetPrimitiveTypeMask(PhpTypeCode code) {
    switch (code) {
    case PhpTypeCode::String:
        return GetStringTypeMask();
    case PhpTypeCode::Int:
        return GetIntTypeMask();
    case PhpTypeCode::Bool:
        return GetBooleanTypeMask();
    case PhpTypeCode::Float:
        return GetDoubleTypeMask();
    case PhpTypeCode::Null:
        return GetNullTypeMask();
    case PhpTypeCode::Mixed:
        if (mixedIndex_ != NoIndex)
            return TypeRefMask(BitOf(mixedIndex_));
        break;
    default:
        break;
    }
    return GetTypeMask(PrimitiveTypeRef::Shared(code));
}

// Arrays.

TypeRefMask TypeRefContext::GetArrayTypeMask(TypeRefMask elementType) {
    TypeRefMask result;
    if (elementType.IsMixed()) {
        result = GetPrimitiveTypeMask(PhpTypeCode::Array);
    } else if (elementType.IsVoid() || elementType.IsSingleType()) {
        result = GetTypeMask(std::make_shared<ArrayTypeRef>(elementType));
    } else {
        for (uint64_t bits = elementType.TypeBits(); bits != 0 && !result.IsMixed(); bits &= bits - 1)
            result |= GetTypeMask(std::make_shared<ArrayTypeRef>(TypeRefMask(bits & (~bits + 1))));
    }
    return result.WithHint(elementType.IsHint());
}

TypeRefMask TypeRefContext::GetArrayTypeMask(std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.empty())
        return GetPrimitiveTypeMask(PhpTypeCode::Array);
    TypeRefMask element;
    if (typeArguments.size() == 2) {
        element = typeArguments[1];
    } else {
        for (TypeRefMask argument : typeArguments)
            element |= argument;
    }
    return element.Value ? GetArrayTypeMask(element) : GetPrimitiveTypeMask(PhpTypeCode::Array);
}

TypeRefMask TypeRefContext::GetArrayTypeMask(std::span<const KeyedItem> items) {
    if (items.empty())
        return GetPrimitiveTypeMask(PhpTypeCode::Array);
    TypeRefMask element;
    std::vector<TypeRefItem> keyed;
    for (const KeyedItem& item : items) {
        const TypeRefMask value = item.Value.Value ? item.Value : TypeRefMask::Mixed();
        element = TypeRefContextExtensions::MergeMixedAware(*this, element, value);
        if (item.Key && !item.Key->empty())
            keyed.push_back({std::u16string(*item.Key), value});
    }
    if (!keyed.empty())
        return GetTypeMask(std::make_shared<ArrayTypeRefWithKeys>(element, std::move(keyed)));
    if (element.Value != 0 && !element.IsMixed()) {
        const TypeRefMask mask = GetTypeMask(std::make_shared<ArrayTypeRef>(element));
        return mask.IsMixed() ? GetPrimitiveTypeMask(PhpTypeCode::Array) : mask;
    }
    return GetPrimitiveTypeMask(PhpTypeCode::Array);
}

TypeRefMask TypeRefContext::GetElementType(TypeRefMask mask, int32_t mergeMode,
                                           std::optional<std::u16string_view> key) {
    const TypeRefMask arrays = GetArraysFromMask(mask);
    if (arrays.Value == 0)
        return TypeRefMask::Mixed();
    TypeRefMask result;
    for (uint64_t bits = arrays.Value; bits != 0; bits &= bits - 1) {
        const ITypeRef& entry = *GetType(std::countr_zero(bits));
        TypeRefMask value;
        const std::vector<TypeRefItem>* items = key ? entry.Keys() : nullptr;
        if (items) {
            for (const TypeRefItem& item : *items) {
                if (item.Key == *key) {
                    value = item.Value;
                    break;
                }
            }
        } else {
            value = entry.ElementType();
        }
        switch (mergeMode) {
        case 0:
            result |= value;
            break;
        case 1:
            result = TypeRefContextExtensions::MergeMixedAware(*this, result, value);
            break;
        case 2:
            if (!value.IsMixed())
                result |= value;
            break;
        default:
            break;
        }
    }
    return result.Value == 0 ? TypeRefMask(TypeRefMask::IsHintBit) : result;
}

// Template arguments.

TypeRefMask TypeRefContext::TypeArgumentsConstraints(TypeRefMask mask, bool skipUnbounded) const {
    TypeRefMask result;
    for (uint64_t bits = mask.Value & typeArgs_; bits != 0; bits &= bits - 1) {
        const TypeRefMask bound = GetType(std::countr_zero(bits))->As<TemplateArgumentTypeRef>()->Bound();
        if (!(skipUnbounded && bound.IsMixed()))
            result |= bound;
    }
    return result;
}

TypeRefMask TypeRefContext::ReplaceTypeArgumentsConstraints(TypeRefMask mask, bool skipUnbounded) const {
    const uint64_t arguments = mask.Value & typeArgs_;
    if (arguments == 0)
        return mask;
    TypeRefMask result(mask.Value & ~arguments);
    for (uint64_t bits = arguments; bits != 0; bits &= bits - 1) {
        const int32_t index = std::countr_zero(bits);
        const TypeRefMask bound = GetType(index)->As<TemplateArgumentTypeRef>()->Bound();
        result |= skipUnbounded && bound.IsMixed() ? TypeRefMask::FromIndex(index) : bound;
    }
    return result;
}

// Classes.

ITypeRefPtr TypeRefContext::CreateClassTypeRef(const syntax::QualifiedName& name,
                                               std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.empty())
        return std::make_shared<ClassTypeRef>(name);
    return std::make_shared<GenericClassTypeRef>(name, CorrectTypeArguments(name, *this, typeArguments));
}

std::vector<TypeRefMask>
TypeRefContext::CorrectTypeArguments(const syntax::QualifiedName& name, TypeRefContext& table,
                                     std::span<const TypeRefMask> typeArguments,
                                     const nodes::tables::ITableWithTypeArguments* declaration) {
    if (!name.IsSimpleName()) {
        if (declaration && text::EqualsIgnoreCase(name.Name().View(), u"Collection")) {
            const auto aliases = declaration->TypeArguments();
            if (aliases.empty() || nodes::typeref::TypeAliasRefExtensions::CountTemplateTypes(aliases) == 2)
                return CorrectIteratorTypeArguments(table, typeArguments);
        }
    } else {
        const std::u16string_view simple = name.Name().View();
        if (text::EqualsIgnoreCase(simple, u"Iterator") || text::EqualsIgnoreCase(simple, u"IteratorAggregate") ||
            text::EqualsIgnoreCase(simple, u"Traversable"))
            return CorrectIteratorTypeArguments(table, typeArguments);
        if (text::EqualsIgnoreCase(simple, u"Generator"))
            return CorrectGeneratorTypeArguments(table, typeArguments);
    }
    return {typeArguments.begin(), typeArguments.end()};
}

std::vector<TypeRefMask> TypeRefContext::CorrectIteratorTypeArguments(TypeRefContext& table,
                                                                      std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.size() != 1)
        return {typeArguments.begin(), typeArguments.end()};
    return {table.GetIntTypeMask() | table.GetStringTypeMask(), typeArguments[0]};
}

std::vector<TypeRefMask> TypeRefContext::CorrectGeneratorTypeArguments(TypeRefContext& table,
                                                                       std::span<const TypeRefMask> typeArguments) {
    if (typeArguments.size() == 4)
        return {typeArguments.begin(), typeArguments.end()};
    TypeRefMask key, value, send, result;
    helpers::TypeHelpers::ResolveGeneratorSignature(table, typeArguments, key, value, send, result);
    return {key, value, send, result};
}

// Imports.

TypeRefMask TypeRefContext::AddToContext(const TypeRefContext& source, TypeRefMask mask, int32_t depth) {
    if (mask.IsVoid() || mask.IsMixed() || &source == this)
        return mask;
    if (depth > 5)
        return TypeRefMask::Mixed();
    TypeRefMask result;
    for (uint64_t bits = mask.TypeBits(); bits != 0 && !result.IsMixed(); bits &= bits - 1) {
        const ITypeRefPtr transferred = source.GetType(std::countr_zero(bits))->Transfer(source, *this, depth);
        int32_t index = GetTypeIndex(*transferred);
        if (index < 0 && count_ < TypeRefMask::MaxTypes)
            index = AddToContextNoCheck(transferred);
        result = index >= 0 ? result | TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
    }
    return result.WithHint(mask.IsHint()).WithSubclasses(mask.IncludesSubclasses());
}

TypeRefContext::ToStringProperties TypeRefContext::ToStringProperties::With(
    std::optional<bool> anonymousAsObject, std::optional<bool> plainArrays, std::optional<bool> showStructure,
    std::optional<bool> showEmptyString, std::optional<uint8_t> nullStyle,
    std::optional<const syntax::NamingContext*> namingContext, std::optional<uint8_t> nameStyle) const {
    ToStringProperties copy = *this;
    if (anonymousAsObject)
        copy.AnonymousAsObject = *anonymousAsObject;
    if (plainArrays)
        copy.PlainArrays = *plainArrays;
    if (showStructure)
        copy.ShowStructure = *showStructure;
    if (showEmptyString)
        copy.ShowEmptyString = *showEmptyString;
    if (nullStyle)
        copy.NullStyle = *nullStyle;
    if (namingContext)
        copy.NamingContext = *namingContext;
    if (nameStyle)
        copy.NameStyle = *nameStyle;
    return copy;
}

} // namespace quorvale::php::controlflow::typeref
