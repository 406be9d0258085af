// A set of types: bits into the type-reference table of one routine or query.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvale::php::nodes::typeref {

/// One machine word. Bits 0-61 are indexes into the owning table; bit 62 says
/// that the class types stand for their subclasses too; bit 63 marks a mask
/// that came from a declared type hint. All 64 bits set is mixed; no type bit
/// is void (flags may still be set). A mask means something only together
/// with the table it was made in.
///
/// A mask is a union of its entries. It cannot hold an intersection of object
/// or array types («Foo&MockObject») nor a negation («!null»): the PHPDoc
/// reader keeps such an intersection's members as a union and reads a
/// negation as mixed (`TypeRefMaskParser`).
struct TypeRefMask {
    uint64_t Value = 0;

    static constexpr uint64_t TypeBitsMask = 0x3FFFFFFFFFFFFFFFull;
    static constexpr uint64_t IncludesSubclassesBit = 0x4000000000000000ull;
    static constexpr uint64_t IsHintBit = 0x8000000000000000ull;
    static constexpr uint64_t FlagsMask = IncludesSubclassesBit | IsHintBit;
    static constexpr uint64_t MixedValue = ~0ull;
    /// Entries a table can hold: one per type bit.
    static constexpr int32_t MaxTypes = 62;

    constexpr TypeRefMask() = default;
    constexpr explicit TypeRefMask(uint64_t v) : Value(v) {}

    static constexpr TypeRefMask Mixed() noexcept { return TypeRefMask(MixedValue); }
    static constexpr TypeRefMask Void() noexcept { return TypeRefMask(0); }
    /// The one-bit mask of table index `index` (0-61).
    static constexpr TypeRefMask FromIndex(int32_t index) noexcept { return TypeRefMask(1ull << index); }

    constexpr bool IsHint() const noexcept { return (Value & IsHintBit) != 0; }
    constexpr bool IncludesSubclasses() const noexcept { return (Value & IncludesSubclassesBit) != 0; }
    constexpr bool IsMixed() const noexcept { return Value == MixedValue; }
    /// No type bit set; flags do not count.
    constexpr bool IsVoid() const noexcept { return (Value & TypeBitsMask) == 0; }
    constexpr bool IsUninitialized() const noexcept { return Value == 0; }
    constexpr bool HasTypeBits() const noexcept { return (Value & TypeBitsMask) != 0; }
    /// Some type is known: type bits, and not the mask of every type.
    constexpr bool IsReal() const noexcept { return HasTypeBits() && !IsMixed(); }
    constexpr uint64_t TypeBits() const noexcept { return Value & TypeBitsMask; }
    /// Exactly one type bit; flags do not count.
    constexpr bool IsSingleType() const noexcept { return std::has_single_bit(Value & TypeBitsMask); }
    /// 0 without type bits, int maximum for mixed, otherwise the set type bits.
    constexpr int32_t Count() const noexcept {
        if (IsMixed())
            return 2147483647;
        return std::popcount(Value & TypeBitsMask);
    }

    constexpr TypeRefMask WithHint(bool hint) const noexcept {
        return IsMixed() ? *this : TypeRefMask(hint ? (Value | IsHintBit) : (Value & ~IsHintBit));
    }
    constexpr TypeRefMask WithSubclasses(bool subclasses) const noexcept {
        return IsMixed() ? *this
                         : TypeRefMask(subclasses ? (Value | IncludesSubclassesBit) : (Value & ~IncludesSubclassesBit));
    }

    friend constexpr bool operator==(TypeRefMask, TypeRefMask) = default;
    friend constexpr TypeRefMask operator|(TypeRefMask a, TypeRefMask b) noexcept {
        return TypeRefMask(a.Value | b.Value);
    }
    friend constexpr TypeRefMask operator&(TypeRefMask a, TypeRefMask b) noexcept {
        return TypeRefMask(a.Value & b.Value);
    }
    friend constexpr TypeRefMask operator~(TypeRefMask a) noexcept { return TypeRefMask(~a.Value); }
    constexpr TypeRefMask& operator|=(TypeRefMask b) noexcept {
        Value |= b.Value;
        return *this;
    }
    constexpr TypeRefMask& operator&=(TypeRefMask b) noexcept {
        Value &= b.Value;
        return *this;
    }

    constexpr bool Equals(TypeRefMask other) const noexcept { return Value == other.Value; }
    constexpr int32_t GetHashCode() const noexcept {
        return static_cast<int32_t>(static_cast<uint32_t>(Value) ^ static_cast<uint32_t>(Value >> 32));
    }

    /// Debug form: "mixed", "void", or the indexes of the set type bits joined
    /// by ","; " (hint)" follows when bit 63 is set (never after "mixed").
    std::u16string ToString() const {
        if (IsMixed())
            return u"mixed";
        std::u16string text;
        if (IsVoid()) {
            text = u"void";
        } else {
            for (uint64_t bits = TypeBits(); bits != 0; bits &= bits - 1) {
                if (!text.empty())
                    text += u',';
                const int index = std::countr_zero(bits);
                if (index >= 10)
                    text += static_cast<char16_t>(u'0' + index / 10);
                text += static_cast<char16_t>(u'0' + index % 10);
            }
        }
        if (IsHint())
            text += u" (hint)";
        return text;
    }

    /// The shared type names.
    static constexpr std::u16string_view VoidTypeName = u"void";
    static constexpr std::u16string_view ObjectTypeName = u"object";

    /// The union as a function object, for folds over mask sequences.
    struct BitwiseOr {
        constexpr TypeRefMask operator()(TypeRefMask a, TypeRefMask b) const noexcept { return a | b; }
    };
};

} // namespace quorvale::php::nodes::typeref

template <>
struct std::hash<quorvale::php::nodes::typeref::TypeRefMask> {
    std::size_t operator()(quorvale::php::nodes::typeref::TypeRefMask m) const noexcept {
        return static_cast<std::size_t>(static_cast<uint32_t>(m.GetHashCode()));
    }
};
