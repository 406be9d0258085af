#include "formatter/settings/SettingConverters.h"

#include "nodes/ConvertersFactory.h"

#include <any>
#include <array>
#include <memory>

namespace quorvale::php::formatter::settings {

namespace {

using ::php::kestrune::language::nodes::ConvertersFactory;
using ::php::kestrune::language::nodes::IValueConverter;
namespace nodes = ::php::kestrune::language::nodes;

constexpr std::size_t TypeCount = static_cast<std::size_t>(FormatValueType::FormatSettingGroup) + 1;

// Converters keep no state, so one per type serves every thread.
const std::array<std::unique_ptr<IValueConverter>, TypeCount>& Converters() {
    static const auto converters = [] {
        std::array<std::unique_ptr<IValueConverter>, TypeCount> all;
        for (std::size_t i = 0; i < TypeCount; ++i) {
            const auto type = static_cast<FormatValueType>(i);
            ConvertersFactory::ValueType valueType;
            if (IsEnumeration(type))
                valueType = ConvertersFactory::ValueType::OfEnum(*EnumInfoOf(type));
            else if (type == FormatValueType::Bool)
                valueType = ConvertersFactory::ValueType::Of(ConvertersFactory::ValueKind::Bool);
            else if (type == FormatValueType::Int)
                valueType = ConvertersFactory::ValueType::Of(ConvertersFactory::ValueKind::Int);
            else
                valueType = ConvertersFactory::ValueType::Of(ConvertersFactory::ValueKind::NullableInt);
            all[i] = ConvertersFactory::GetConverter(valueType);
        }
        return all;
    }();
    return converters;
}

} // namespace

bool SettingConverters::TryConvert(FormatValueType type, std::u16string_view text, SettingValue& value) {
    const std::any converted = Converters()[static_cast<std::size_t>(type)]->ObjectFromString(text);
    if (!converted.has_value())
        return false;
    switch (type) {
    case FormatValueType::Bool:
        value = std::any_cast<bool>(converted);
        return true;
    case FormatValueType::Int:
        value = std::any_cast<int32_t>(converted);
        return true;
    case FormatValueType::OptionalInt:
        value = OptionalInt(std::any_cast<int32_t>(converted));
        return true;
    default:
        value = EnumValue{type, std::any_cast<nodes::EnumValue>(converted).Value};
        return true;
    }
}

} // namespace quorvale::php::formatter::settings
