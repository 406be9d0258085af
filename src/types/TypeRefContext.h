// The interning table of type references that the bits of a mask index.
#pragma once

#include "syntax/NamingContext.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Span.h"
#include "types/ITypeRef.h"
#include "types/TypeRefMask.h"
#include "types/nodes/TableInterfaces.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::controlflow::typeref {

using nodes::typeref::ITypeRef;
using nodes::typeref::ITypeRefPtr;
using nodes::typeref::PhpTypeCode;
using nodes::typeref::TypeRefItem;
using nodes::typeref::TypeRefKind;
using nodes::typeref::TypeRefMask;

/// A table of at most 62 type references, owned by one routine, declaration
/// or query. It only grows: entries are appended, never moved or replaced, so
/// every mask made earlier keeps its meaning. A table is used by one thread
/// at a time; it takes no lock.
///
/// Every kind test is one AND against a mask the table keeps up to date on
/// insertion; only `GetTypes`, `GetTypeIndex`, imports and rendering walk the
/// entries.
class TypeRefContext final : public nodes::typeref::ITypeRefContext {
public:
    using ITypeContext = nodes::typeref::ITypeContext;
    using ICallSiteContext = nodes::typeref::ICallSiteContext;

    TypeRefContext() = default;
    // Callables keep a pointer to the table their masks belong to.
    TypeRefContext(const TypeRefContext&) = delete;
    TypeRefContext& operator=(const TypeRefContext&) = delete;

    /// Rendering options.
    struct ToStringProperties {
        bool AnonymousAsObject = false;
        bool PlainArrays = false;
        bool ShowStructure = false;
        bool ShowEmptyString = false;
        /// 0: a "null" member; 1: null left out; 2: "?" before a single other member.
        uint8_t NullStyle = 0;
        const syntax::NamingContext* NamingContext = nullptr;
        /// 0: shortened through the naming context; 1: the simple name; 2: the full name.
        uint8_t NameStyle = 0;

        ToStringProperties With(std::optional<bool> anonymousAsObject, std::optional<bool> plainArrays = {},
                                std::optional<bool> showStructure = {}, std::optional<bool> showEmptyString = {},
                                std::optional<uint8_t> nullStyle = {},
                                std::optional<const syntax::NamingContext*> namingContext = {},
                                std::optional<uint8_t> nameStyle = {}) const;
    };

    /// An item of an array literal or shape as written: a key (none for a
    /// list item), its span and the value's mask (0 reads as mixed).
    struct KeyedItem {
        std::optional<std::u16string_view> Key;
        syntax::Span KeySpan = syntax::Span::Invalid();
        TypeRefMask Value;
    };

    /// Walks the set bits of a mask from the lowest.
    class TypeRefEnumerator {
    public:
        TypeRefEnumerator(const TypeRefContext* table, uint64_t bits) noexcept : table_(table), bits_(bits) {}
        bool MoveNext() noexcept;
        /// The entry at the current index; an index at or beyond the table's
        /// count is an argument-out-of-range error naming "index".
        const ITypeRefPtr& Current() const;
        int32_t Index() const noexcept { return index_; }

        // Range-for support.
        const ITypeRef& operator*() const { return *Current(); }
        TypeRefEnumerator& operator++() noexcept {
            MoveNext();
            return *this;
        }
        bool operator!=(std::default_sentinel_t) const noexcept { return index_ < 64; }

    private:
        const TypeRefContext* table_;
        uint64_t bits_;
        int32_t index_ = -1;
    };

    /// The entries of a selection of type bits, in ascending index order.
    class TypeRefEnumerable {
    public:
        TypeRefEnumerable(const TypeRefContext* table, uint64_t bits) noexcept : table_(table), bits_(bits) {}
        TypeRefEnumerator GetEnumerator() const noexcept { return {table_, bits_}; }
        TypeRefEnumerator begin() const noexcept {
            TypeRefEnumerator e(table_, bits_);
            e.MoveNext();
            return e;
        }
        std::default_sentinel_t end() const noexcept { return {}; }
        bool Empty() const noexcept { return bits_ == 0; }
        int32_t Count() const noexcept { return std::popcount(bits_); }
        /// Some class entry (any class kind) has this name (ignoring case).
        bool Any(const syntax::QualifiedName& name) const;
        template <class F>
        auto Select(F&& selector) const {
            std::vector<decltype(selector(std::declval<const ITypeRef&>()))> result;
            result.reserve(static_cast<size_t>(Count()));
            for (const ITypeRef& t : *this)
                result.push_back(selector(t));
            return result;
        }

    private:
        const TypeRefContext* table_;
        uint64_t bits_;
    };

    // The entries.
    int32_t Count() const noexcept { return count_; }
    /// The entry at `index`; at or beyond the count an argument-out-of-range error naming "index".
    const ITypeRefPtr& GetType(int32_t index) const;
    std::span<const ITypeRefPtr> Types() const noexcept { return {types_.data(), count_}; }

    // The per-kind masks.
    TypeRefMask ObjectsMask() const noexcept { return TypeRefMask(objects_); }
    TypeRefMask ArraysMask() const noexcept { return TypeRefMask(arrays_); }
    TypeRefMask IntMask() const noexcept { return TypeRefMask(int_); }
    TypeRefMask FloatMask() const noexcept { return TypeRefMask(float_); }
    TypeRefMask PrimitivesMask() const noexcept { return TypeRefMask(primitives_); }
    TypeRefMask CallablesMask() const noexcept { return TypeRefMask(callables_); }
    TypeRefMask TypeArgumentsMask() const noexcept { return TypeRefMask(typeArgs_); }
    TypeRefMask StringsMask() const noexcept { return TypeRefMask(strings_); }
    TypeRefMask IsResourceMask() const noexcept { return TypeRefMask(BitOf(resourceIndex_)); }
    TypeRefMask IsNullMask() const noexcept { return TypeRefMask(BitOf(nullIndex_)); }
    TypeRefMask IsBoolMask() const noexcept { return TypeRefMask(BitOf(boolIndex_)); }
    TypeRefMask SimpleStringMask() const noexcept { return TypeRefMask(BitOf(stringIndex_)); }
    TypeRefMask IsMixedMask() const noexcept { return TypeRefMask(BitOf(mixedIndex_)); }
    TypeRefMask IsNullableMask() const noexcept {
        return TypeRefMask(objects_ | arrays_ | strings_ | callables_ | BitOf(nullIndex_) | BitOf(resourceIndex_));
    }
    TypeRefMask IsArrayKeyMask() const noexcept {
        return TypeRefMask(strings_ | BitOf(boolIndex_) | int_ | float_ | BitOf(resourceIndex_));
    }

    // Queries; none changes the table.
    /// The entries selected by `mask` AND `filter`; empty for mixed.
    TypeRefEnumerable GetTypes(TypeRefMask mask, TypeRefMask filter = TypeRefMask::Mixed()) const noexcept {
        const uint64_t bits = mask.IsMixed() ? 0 : (mask.Value & filter.Value & TypeRefMask::TypeBitsMask);
        return {this, bits};
    }
    TypeRefMask GetObjectsFromMask(TypeRefMask mask) const noexcept {
        return mask.IsMixed() ? TypeRefMask() : TypeRefMask(mask.Value & objects_);
    }
    TypeRefMask GetArraysFromMask(TypeRefMask mask) const noexcept {
        return mask.IsMixed() ? TypeRefMask() : TypeRefMask(mask.Value & arrays_);
    }
    TypeRefMask GetPrimitivesFromMask(TypeRefMask mask) const noexcept {
        return mask.IsMixed() ? TypeRefMask() : TypeRefMask(mask.Value & primitives_);
    }
    // Mixed answers true here as soon as the table holds such an entry.
    bool IsObject(TypeRefMask mask) const noexcept { return (mask.Value & objects_) != 0; }
    bool IsArray(TypeRefMask mask) const noexcept { return (mask.Value & arrays_) != 0; }
    bool IsString(TypeRefMask mask) const noexcept { return (mask.Value & strings_) != 0; }
    bool IsLambda(TypeRefMask mask) const noexcept { return (mask.Value & callables_) != 0; }
    bool IsPrimitiveType(TypeRefMask mask) const noexcept { return (mask.Value & primitives_) != 0; }
    bool IsBoolean(TypeRefMask mask) const noexcept { return (mask.Value & BitOf(boolIndex_)) != 0; }
    bool IsResource(TypeRefMask mask) const noexcept { return (mask.Value & BitOf(resourceIndex_)) != 0; }
    bool IsNullable(TypeRefMask mask) const noexcept { return (mask & IsNullableMask()).Value != 0; }
    bool IsArrayKey(TypeRefMask mask) const noexcept { return (mask & IsArrayKeyMask()).Value != 0; }
    bool IsNumber(TypeRefMask mask) const noexcept { return (mask.Value & (int_ | float_)) != 0; }
    bool IsNumberOrBool(TypeRefMask mask) const noexcept {
        return (mask.Value & (int_ | float_ | BitOf(boolIndex_))) != 0;
    }
    // Mixed answers false here: it is not known to be any of these.
    bool IsInteger(TypeRefMask mask) const noexcept { return (mask.Value & int_) != 0 && !mask.IsMixed(); }
    bool IsDouble(TypeRefMask mask) const noexcept { return (mask.Value & float_) != 0 && !mask.IsMixed(); }
    bool IsNull(TypeRefMask mask) const noexcept { return (mask.Value & BitOf(nullIndex_)) != 0 && !mask.IsMixed(); }
    /// Mixed, or a mask holding the table's explicit `mixed` entry.
    bool IsMixed(TypeRefMask mask) const noexcept { return mask.IsMixed() || (mask.Value & BitOf(mixedIndex_)) != 0; }
    /// The `object` keyword type or an object shape.
    bool IsAnObject(TypeRefMask mask) const noexcept { return (mask.Value & objects_ & primitives_) != 0; }
    bool IsObject(TypeRefMask mask, TypeRefMask& selected) const noexcept {
        selected = GetObjectsFromMask(mask);
        return selected.Value != 0;
    }
    bool IsArray(TypeRefMask mask, TypeRefMask& selected) const noexcept {
        selected = GetArraysFromMask(mask);
        return selected.Value != 0;
    }
    bool IsTypeArgument(TypeRefMask mask, TypeRefMask& selected) const noexcept {
        selected = mask.IsMixed() ? TypeRefMask() : TypeRefMask(mask.Value & typeArgs_);
        return selected.Value != 0;
    }
    bool IsNumber(TypeRefMask mask, TypeRefMask& selected) const noexcept {
        selected = TypeRefMask(mask.Value & (int_ | float_));
        return selected.Value != 0 && !mask.IsMixed();
    }
    bool IsString(TypeRefMask mask, TypeRefMask& selected) const noexcept {
        selected = TypeRefMask(mask.Value & strings_);
        return selected.Value != 0 && !mask.IsMixed();
    }
    TypeRefMask WithoutNull(TypeRefMask mask) const noexcept {
        return mask.IsMixed() ? mask : TypeRefMask(mask.Value & ~BitOf(nullIndex_));
    }
    /// The first index whose entry `reference` equals (its own equality), or -1.
    int32_t GetTypeIndex(const ITypeRef& reference) const noexcept;

    // Operations that may add entries. A type that does not fit becomes mixed
    // in the mask being built; the existing entries keep working.
    /// The index of an equal entry, else of the appended reference; -1 when full.
    int32_t AddToContext(const ITypeRefPtr& reference);
    /// The mask of `AddToContext`: the one bit, or mixed when full.
    TypeRefMask GetTypeMask(const ITypeRefPtr& reference);
    /// Appends without searching; returns the new index (the table must not be full).
    int32_t AddToContextNoCheck(ITypeRefPtr reference);
    /// Mixed when the table is full, else appends and gives the one bit.
    TypeRefMask GetPrimitiveTypeRefMaskNoCheck(ITypeRefPtr reference);
    TypeRefMask GetStringTypeMask();
    TypeRefMask GetIntTypeMask();
    TypeRefMask GetBooleanTypeMask();
    TypeRefMask GetDoubleTypeMask();
    TypeRefMask GetNullTypeMask();
    TypeRefMask GetNumberTypeMask() { return GetIntTypeMask() | GetDoubleTypeMask(); }
    /// The mask of one of the shared primitives (codes 1-10), found or added.
    TypeRefMask GetPrimitiveTypeMask(PhpTypeCode code);

    /// Mixed elements give the generic `array`; several element types give one
    /// array entry per type (`A|B` elements are stored as `A[]` and `B[]`).
    /// The result carries the element mask's hint bit.
    TypeRefMask GetArrayTypeMask(TypeRefMask elementType);
    /// Array type arguments: (K, V) gives V as the element type; one or three
    /// and more give the union of all.
    TypeRefMask GetArrayTypeMask(std::span<const TypeRefMask> typeArguments);
    /// The array of a literal or shape: keyed items make an array shape.
    TypeRefMask GetArrayTypeMask(std::span<const KeyedItem> items);
    /// The element type of the arrays of `mask`; with `key`, the value of that
    /// key of each array shape. Merge modes: 0 union, 1 mixed-aware merge,
    /// 2 union skipping mixed values. Nothing found gives the hint-only mask.
    TypeRefMask GetElementType(TypeRefMask mask, int32_t mergeMode = 0,
                               std::optional<std::u16string_view> key = std::nullopt);

    /// The union of the bounds of the template arguments in `mask` (0 when none).
    TypeRefMask TypeArgumentsConstraints(TypeRefMask mask, bool skipUnbounded) const;
    /// `mask` with each template argument replaced by its bound (an unbounded
    /// one stays itself when `skipUnbounded`).
    TypeRefMask ReplaceTypeArgumentsConstraints(TypeRefMask mask, bool skipUnbounded) const;

    /// A new class reference, not yet added: generic when arguments are given,
    /// with the iterator and generator arguments of names without namespace
    /// normalised.
    ITypeRefPtr CreateClassTypeRef(const syntax::QualifiedName& name, std::span<const TypeRefMask> typeArguments = {});
    /// `Iterator`, `IteratorAggregate`, `Traversable` with one argument T get
    /// (int|string, T); `Generator` gets its four arguments. Of the names
    /// with a namespace only a `Collection` whose declaration has no template
    /// parameters or exactly two is corrected, as an iterator.
    static std::vector<TypeRefMask>
    CorrectTypeArguments(const syntax::QualifiedName& name, TypeRefContext& table,
                         std::span<const TypeRefMask> typeArguments,
                         const nodes::tables::ITableWithTypeArguments* declaration = nullptr);
    static std::vector<TypeRefMask> CorrectIteratorTypeArguments(TypeRefContext& table,
                                                                 std::span<const TypeRefMask> typeArguments);
    static std::vector<TypeRefMask> CorrectGeneratorTypeArguments(TypeRefContext& table,
                                                                  std::span<const TypeRefMask> typeArguments);

    /// The mask of a type written in the syntax tree, with no type context.
    TypeRefMask GetTypeMask(const syntax::ast::TypeRef& type) override { return GetTypeMask(&type, nullptr, nullptr); }
    /// The mask of a type written in the syntax tree; null gives mixed.
    /// `self` resolves through the type context (mixed without one).
    TypeRefMask GetTypeMask(const syntax::ast::TypeRef* type, const ITypeContext* typeContext,
                            const ICallSiteContext* callSite);
    TypeRefMask GetTypeMaskFromUnion(const syntax::ast::MultipleTypeRef& type, const ITypeContext* typeContext,
                                     const ICallSiteContext* callSite);
    /// `new $x`, `$x::C`: `$this` is self with subclasses; a constant string
    /// names the class; otherwise mixed, or with `useInferredType` the class
    /// of the expression's inferred class-string type (its own mask when it
    /// has none).
    TypeRefMask GetTypeMaskFromIndirectType(const syntax::ast::IndirectTypeRef& type, const ITypeContext* typeContext,
                                            bool useInferredType);
    /// `self`, `parent` or `static` by name (ignoring case); another name is
    /// an argument error. `self` comes from the call site when that is also a
    /// type context, else from the type context.
    TypeRefMask GetTypeMaskOfReservedClassName(const syntax::Name& name, const ITypeContext* typeContext,
                                               const ICallSiteContext* callSite,
                                               std::span<const TypeRefMask> typeArguments = {});
    /// The same by reserved kind; `self` comes from the type context alone.
    TypeRefMask GetTypeMaskOfReservedClassName(syntax::ast::ReservedTypeRef::ReservedType kind,
                                               const ITypeContext* typeContext, const ICallSiteContext* callSite,
                                               std::span<const TypeRefMask> typeArguments = {});

    /// `mask` of `source` imported into this table. Unchanged when it has no
    /// type bit, is mixed or `source` is this table; mixed beyond depth 5.
    /// Bits 62 and 63 follow the source mask.
    TypeRefMask AddToContext(const TypeRefContext& source, TypeRefMask mask, int32_t depth = 0);

    /// The PHPDoc type text of `mask`.
    std::u16string ToString(TypeRefMask mask, const ToStringProperties& options, int32_t depth) const;
    /// The same with the options one by one; the structure flag also shows
    /// the empty string.
    std::u16string ToString(TypeRefMask mask, bool anonymousAsObject = false, bool plainArrays = false,
                            bool showStructure = false, uint8_t nullStyle = 0,
                            const syntax::NamingContext* namingContext = nullptr, uint8_t nameStyle = 0,
                            int32_t depth = 3) const;
    /// Renders the array shapes (`prefix` "array") or object shapes ("object")
    /// of `mask` into `list`; `rendered` receives their bits. False when the
    /// mask has no type bit or is mixed.
    bool StructuredTypeToString(std::u16string_view prefix, TypeRefMask mask, std::vector<std::u16string>& list,
                                TypeRefMask& rendered, const ToStringProperties& options, int32_t depth) const;

private:
    static constexpr uint8_t NoIndex = 255;
    static constexpr uint64_t BitOf(uint8_t index) noexcept { return index == NoIndex ? 0 : (1ull << index); }
    void UpdateMasks(const ITypeRef& reference, int32_t index) noexcept;
    TypeRefMask MaskOfIndex(int32_t index) const noexcept {
        return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
    }
    void RenderEntry(const ITypeRef& entry, const ToStringProperties& options, int32_t depth,
                     std::vector<std::u16string>& list, bool& hasNull) const;
    /// The plain class entries of `bits` that a generic entry of `bits` answers
    /// for (the table's own lookup equality). Which of the two forms a table
    /// holds depends on the order it met them, so the rendering leaves the
    /// plain one out beside the generic one.
    uint64_t PlainClassesBesideTheirGenerics(uint64_t bits) const;
    TypeRefMask GetNamedTypeMask(const syntax::QualifiedName& name, const ITypeContext* typeContext);
    TypeRefMask SelfTypeMask(const ITypeContext* typeContext, std::span<const TypeRefMask> typeArguments);
    std::u16string RenderClassName(const syntax::QualifiedName& name, const ToStringProperties& options) const;

    std::array<ITypeRefPtr, TypeRefMask::MaxTypes> types_;
    // Each entry's hash. Every equality of the kinds implies equal hashes, so
    // the linear search compares references only where the hashes agree.
    std::array<int32_t, TypeRefMask::MaxTypes> hashes_{};
    uint8_t count_ = 0;
    uint8_t resourceIndex_ = NoIndex;
    uint8_t nullIndex_ = NoIndex;
    uint8_t stringIndex_ = NoIndex;
    uint8_t boolIndex_ = NoIndex;
    uint8_t mixedIndex_ = NoIndex;
    uint64_t objects_ = 0;
    uint64_t arrays_ = 0;
    uint64_t int_ = 0;
    uint64_t float_ = 0;
    uint64_t primitives_ = 0;
    uint64_t callables_ = 0;
    uint64_t typeArgs_ = 0;
    uint64_t strings_ = 0;
};

} // namespace quorvale::php::controlflow::typeref
