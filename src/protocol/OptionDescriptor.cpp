#include "protocol/OptionDescriptor.h"

#include "support/JsonIntegerText.h"
#include "support/JsonReader.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <limits>

namespace quorvale::languageserver {
namespace {

using jsonrpc::JsonValueKind;
using jsonrpc::RawJson;

std::u16string StringOf(const RawJson& value) {
    jsonrpc::JsonReader reader(value.Text());
    std::u16string text;
    if (reader.Read())
        reader.GetString(text);
    return text;
}

std::optional<int32_t> ParseInt32Text(std::u16string_view text) {
    text = text::TrimWhiteSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    int64_t magnitude = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            return std::nullopt;
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace

OptionDescriptor::OptionDescriptor(std::u16string name, OptionHandler handler)
    : Name(std::move(name)), Handler(std::move(handler)) {
    if (!Handler)
        throw ArgumentNullException("handler");
}

OptionDescriptor OptionDescriptor::CreateBoolean(std::u16string name, bool defaultValue,
                                                 std::function<void(bool)> setter) {
    return OptionDescriptor(std::move(name), [defaultValue, setter](std::u16string_view, const RawJson& value) {
        JsonValueKind kind = value.Kind();
        setter(kind == JsonValueKind::True ? true : kind == JsonValueKind::False ? false : defaultValue);
    });
}

OptionDescriptor OptionDescriptor::CreateThreeState(std::u16string name,
                                                    std::function<void(std::optional<bool>)> setter) {
    return OptionDescriptor(std::move(name), [setter](std::u16string_view, const RawJson& value) {
        JsonValueKind kind = value.Kind();
        setter(kind == JsonValueKind::True    ? std::optional<bool>(true)
               : kind == JsonValueKind::False ? std::optional<bool>(false)
                                              : std::nullopt);
    });
}

OptionDescriptor OptionDescriptor::CreateInt32(std::u16string name,
                                               std::function<void(std::optional<int32_t>)> setter) {
    return OptionDescriptor(std::move(name), [setter](std::u16string_view, const RawJson& value) {
        switch (value.Kind()) {
        case JsonValueKind::True:
            setter(1);
            return;
        case JsonValueKind::False:
            setter(0);
            return;
        case JsonValueKind::Number: {
            int64_t number = 0;
            if (!jsonrpc::TryParseInt64Text(value.Text(), number) || number < std::numeric_limits<int32_t>::min() ||
                number > std::numeric_limits<int32_t>::max())
                throw FormatException("The JSON value is not a 32-bit integer: " + std::string(value.Text()));
            setter(static_cast<int32_t>(number));
            return;
        }
        case JsonValueKind::String: {
            std::u16string text = StringOf(value);
            if (auto number = ParseInt32Text(text))
                setter(number);
            else if (text == u"keep")
                setter(-1);
            else
                setter(std::nullopt);
            return;
        }
        default:
            setter(std::nullopt);
        }
    });
}

OptionDescriptor OptionDescriptor::CreateText(std::u16string name,
                                              std::function<void(std::optional<std::u16string>)> setter) {
    return OptionDescriptor(std::move(name), [setter](std::u16string_view, const RawJson& value) {
        if (value.Kind() == JsonValueKind::String)
            setter(StringOf(value));
        else
            setter(std::nullopt);
    });
}

OptionDescriptor OptionDescriptor::CreateRaw(std::u16string name, std::function<void(const RawJson&)> setter) {
    return OptionDescriptor(std::move(name), [setter](std::u16string_view, const RawJson& value) { setter(value); });
}

} // namespace quorvale::languageserver
