// The metadata of every known setting by name (ignoring case), built once on
// first use; any thread may ask.
#pragma once

#include "formatter/settings/FormatSettingMetadata.h"

#include <span>
#include <string_view>

namespace quorvale::php::formatter::settings {

class FormatSettingsProvider {
public:
    /// Null for a name that belongs to no setting.
    static const FormatSettingMetadata* TryGetMetadata(std::u16string_view name);
    static const IFormatSettingDefinition* FindDefinition(std::u16string_view name);
    static const FormatSettingMetadata& GetMetadata(const IFormatSettingDefinition& setting);
    /// In table order.
    static std::span<const FormatSettingMetadata> All();
};

} // namespace quorvale::php::formatter::settings
