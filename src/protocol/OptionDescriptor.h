// One entry of the option table: a setting's name as the editor writes it in
// its flat settings object, and the handler that converts and applies it.
#pragma once

#include "support/RawJson.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::languageserver {

using OptionHandler = std::function<void(std::u16string_view name, const jsonrpc::RawJson& value)>;

struct OptionDescriptor {
    std::u16string Name;
    OptionHandler Handler;

    /// A missing handler fails with ArgumentNullException("handler").
    OptionDescriptor(std::u16string name, OptionHandler handler);

    /// true and false; anything else gives `defaultValue`.
    static OptionDescriptor CreateBoolean(std::u16string name, bool defaultValue, std::function<void(bool)> setter);
    /// true and false; anything else gives no value.
    static OptionDescriptor CreateThreeState(std::u16string name, std::function<void(std::optional<bool>)> setter);
    /// true 1, false 0, a 32-bit integer number (another number fails with
    /// FormatException), a text holding an integer, the text "keep" -1;
    /// anything else no value.
    static OptionDescriptor CreateInt32(std::u16string name, std::function<void(std::optional<int32_t>)> setter);
    /// A string gives its text; anything else no value.
    static OptionDescriptor CreateText(std::u16string name, std::function<void(std::optional<std::u16string>)> setter);
    /// The value unchanged.
    static OptionDescriptor CreateRaw(std::u16string name, std::function<void(const jsonrpc::RawJson&)> setter);
};

} // namespace quorvale::languageserver
