// The pieces of the book reader that readers of formats built on the book (package stubs) share.
// Every function throws JsonException for a value of the wrong kind.
#pragma once

#include "library/manual/model/Content.h"
#include "library/manual/model/JsonReadOptions.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::manual::model::detail {

using simdjson::dom::element;
using simdjson::dom::element_type;

[[noreturn]] void Fail(std::string_view key, const char* expected);
/// The text of a JSON string.
std::u16string ToText(element value);
/// A string, or null for absent.
void ReadText(std::string_view key, element value, std::optional<std::u16string>& out);
void ReadBool(std::string_view key, element value, bool& out);
/// A number that fits in 32 bits; null is an error.
void ReadInt32(std::string_view key, element value, std::int32_t& out);
void ReadTextList(std::string_view key, element value, std::optional<std::vector<std::u16string>>& out);
void ReadLocalized(std::string_view key, element value, std::optional<LocalizedString>& out);

/// Reads one key of a book's root; false for a key the book does not know.
bool ReadContentField(std::string_view key, element value, Content& content);

/// Blanks comments and trailing commas outside strings, keeping every other byte in place.
void BlankLenientSyntax(std::string& json, const JsonReadOptions& options);

/// Applies the options to `json` and parses it; `maxDepth` 0 keeps the parser's own limit.
/// Throws JsonException for text that is not JSON or nests deeper than `maxDepth`.
element ParseRoot(simdjson::dom::parser& parser, std::string& json, const JsonReadOptions& options,
                  std::size_t maxDepth);

/// Visits the members of an object in their order; false when the value is null.
template <class F>
bool ForEachField(std::string_view key, element value, F&& visit) {
    if (value.type() == element_type::NULL_VALUE)
        return false;
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        Fail(key, "an object or null");
    for (auto field : object)
        visit(field.key, field.value);
    return true;
}

/// Visits the members of an object that must not be null.
template <class F>
void ReadObject(std::string_view key, element value, F&& visit) {
    if (value.type() != element_type::OBJECT)
        Fail(key, "an object");
    ForEachField(key, value, visit);
}

/// A JSON array; null items have no entry in the list.
template <class T, class F>
void ReadList(std::string_view key, element value, std::optional<std::vector<T>>& out, F&& readItem) {
    if (value.type() == element_type::NULL_VALUE) {
        out.reset();
        return;
    }
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        Fail(key, "an array or null");
    std::vector<T> items;
    items.reserve(array.size());
    for (element item : array) {
        if (item.type() != element_type::NULL_VALUE)
            items.push_back(readItem(item));
    }
    out = std::move(items);
}

} // namespace quorvale::php::manual::model::detail
