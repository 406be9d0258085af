// Converters from the text of a setting to a typed value, chosen by the
// setting's value type. Readers of .editorconfig and editor texts use them.
//
// Nothing here reads the process locale: numbers are ASCII decimal digits with
// an optional sign, white space and letter case follow the Unicode tables.
// Converters hold no state and may be shared by any number of threads.
#pragma once

#include "nodes/EnumTypeInfo.h"
#include "nodes/IValueConverter.h"
#include "nodes/ValueConverterBase.h"
#include "support/ClientUri.h"
#include "text/Version.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace php::kestrune::language::nodes {

class ConvertersFactory {
public:
    /// The value types a converter exists for; `Other` stands for any type
    /// without one.
    enum class ValueKind {
        Enumeration,
        String,
        StringArray,
        Bool,
        NullableBool,
        Int,
        NullableInt,
        Version,
        Uri,
        Other,
    };

    struct ValueType {
        ValueKind Kind = ValueKind::Other;
        /// The enumeration, for `Enumeration`.
        const EnumTypeInfo* Enum = nullptr;

        static constexpr ValueType Of(ValueKind kind) noexcept { return {kind, nullptr}; }
        static constexpr ValueType OfEnum(const EnumTypeInfo& info) noexcept { return {ValueKind::Enumeration, &info}; }
    };

    /// The member whose name equals the trimmed text ignoring case; no value
    /// otherwise (numbers are not member names).
    class EnumConverter : public IValueConverter {
    public:
        explicit EnumConverter(const EnumTypeInfo& type) noexcept : type_(&type) {}
        const EnumTypeInfo& Type() const noexcept { return *type_; }
        std::optional<EnumValue> FromString(std::u16string_view text) const noexcept;
        std::any ObjectFromString(std::u16string_view text) const override;

    private:
        const EnumTypeInfo* type_;
    };

    /// The text without surrounding white space.
    class StringConverter : public ValueConverterBase<std::u16string> {
    public:
        std::u16string FromString(std::u16string_view text) const override;
    };

    /// The text split at each line feed, empty parts dropped, parts kept as they are.
    class StringArrayConverter : public ValueConverterBase<std::vector<std::u16string>> {
    public:
        std::vector<std::u16string> FromString(std::u16string_view text) const override;
    };

    /// True for "true" in any letter case (surrounding white space allowed),
    /// and for exactly "1", "on", "enable" or "yes"; false for everything else.
    class BoolConverter : public ValueConverterBase<bool> {
    public:
        bool FromString(std::u16string_view text) const override;
    };

    /// "true" or "false" in any letter case, surrounding white space and
    /// trailing NULs allowed; no value otherwise.
    class NullableBoolConverter : public ValueConverterBase<std::optional<bool>> {
    public:
        std::optional<bool> FromString(std::u16string_view text) const override;
    };

    /// A decimal 32-bit integer with an optional sign, surrounding white space
    /// allowed; 0 when the text is no such number.
    class IntConverter : public ValueConverterBase<int32_t> {
    public:
        int32_t FromString(std::u16string_view text) const override;
    };

    /// As `IntConverter`, with no value when the text is no number.
    class NullableIntConverter : public ValueConverterBase<std::optional<int32_t>> {
    public:
        std::optional<int32_t> FromString(std::u16string_view text) const override;
    };

    /// major.minor[.build[.revision]] without surrounding white space; a
    /// malformed or empty text fails with `quorvale::FormatException`.
    class VersionConverter : public ValueConverterBase<quorvale::text::Version> {
    public:
        quorvale::text::Version FromString(std::u16string_view text) const override;
    };

    /// An absolute URI ("scheme:..."); anything else fails with
    /// `quorvale::FormatException`.
    class UriConverter : public ValueConverterBase<quorvale::languageserver::textdocument::ClientUri> {
    public:
        quorvale::languageserver::textdocument::ClientUri FromString(std::u16string_view text) const override;
    };

    /// A new converter for `type`; a type without one fails with
    /// `quorvale::NotSupportedException`.
    static std::unique_ptr<IValueConverter> GetConverter(const ValueType& type);

private:
    /// The number reading shared by the integer converters.
    static std::optional<int32_t> TryParseInt32(std::u16string_view text) noexcept;
    /// The boolean reading shared by the boolean converters.
    static std::optional<bool> TryParseBoolean(std::u16string_view text) noexcept;
};

} // namespace php::kestrune::language::nodes
