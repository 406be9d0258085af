#include "library/manual/model/ContentJsonContext.h"

#include "library/manual/model/ContentJsonReaders.h"
#include "library/manual/model/JsonException.h"
#include "text/Utf.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quorvale::php::manual::model {

namespace detail {

[[noreturn]] void Fail(std::string_view key, const char* expected) {
    throw JsonException("The JSON value of '" + std::string(key) + "' could not be read: " + expected + " expected.");
}

std::u16string ToText(element value) {
    std::string_view utf8;
    if (value.get_string().get(utf8) != simdjson::SUCCESS)
        throw JsonException("The JSON value could not be read: a string expected.");
    return text::Utf8ToUtf16(utf8);
}

void ReadText(std::string_view key, element value, std::optional<std::u16string>& out) {
    switch (value.type()) {
    case element_type::NULL_VALUE:
        out.reset();
        return;
    case element_type::STRING:
        out = ToText(value);
        return;
    default:
        Fail(key, "a string or null");
    }
}

void ReadBool(std::string_view key, element value, bool& out) {
    if (value.type() != element_type::BOOL || value.get_bool().get(out) != simdjson::SUCCESS)
        Fail(key, "true or false");
}

void ReadInt32(std::string_view key, element value, std::int32_t& out) {
    std::int64_t number = 0;
    if (value.type() != element_type::INT64 || value.get_int64().get(number) != simdjson::SUCCESS ||
        number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
        Fail(key, "a 32-bit integer");
    out = static_cast<std::int32_t>(number);
}

namespace {

void ReadAttributes(std::string_view key, element value, MemberAttributes& out) {
    std::int32_t number = 0;
    ReadInt32(key, value, number);
    out = static_cast<MemberAttributes>(number);
}

} // namespace

void ReadTextList(std::string_view key, element value, std::optional<std::vector<std::u16string>>& out) {
    ReadList(key, value, out, [key](element item) {
        if (item.type() != element_type::STRING)
            Fail(key, "an array of strings");
        return ToText(item);
    });
}

void ReadLocalized(std::string_view key, element value, std::optional<LocalizedString>& out) {
    LocalizedString texts;
    bool present = ForEachField(key, value, [&](std::string_view language, element text) {
        std::optional<std::u16string> entry;
        ReadText(key, text, entry);
        texts.Entries.emplace_back(text::Utf8ToUtf16(language), std::move(entry));
    });
    if (present)
        out = std::move(texts);
    else
        out.reset();
}

namespace {

CompatibilityInfo ReadCompatibility(element value) {
    CompatibilityInfo info;
    ReadObject("c", value, [&](std::string_view key, element v) {
        if (key == "a")
            ReadText(key, v, info.AvailableVersionRange);
        else if (key == "d")
            ReadText(key, v, info.DeprecatedFrom);
        else if (key == "m")
            ReadText(key, v, info.Message);
    });
    return info;
}

// The keys every function, type and constant shares; false for a key that is not one of them.
bool ReadMemberField(std::string_view key, element v, Member& member) {
    if (key == "n")
        ReadText(key, v, member.Name);
    else if (key == "ta")
        ReadTextList(key, v, member.TypeArguments);
    else if (key == "d")
        ReadLocalized(key, v, member.Summary);
    else if (key == "a")
        ReadAttributes(key, v, member.Attributes);
    else if (key == "c") {
        if (v.type() == element_type::NULL_VALUE)
            member.Compatibility.reset();
        else
            member.Compatibility = ReadCompatibility(v);
    } else if (key == "see")
        ReadText(key, v, member.SeeAlso);
    else if (key == "u")
        ReadText(key, v, member.Uri);
    else if (key == "an")
        ReadTextList(key, v, member.Annotations);
    else
        return false;
    return true;
}

FunctionParameter ReadParameter(element value) {
    FunctionParameter p;
    ReadObject("p", value, [&](std::string_view key, element v) {
        if (key == "n")
            ReadText(key, v, p.Name);
        else if (key == "d")
            ReadLocalized(key, v, p.Summary);
        else if (key == "t")
            ReadText(key, v, p.Type);
        else if (key == "h")
            ReadText(key, v, p.TypeHint);
        else if (key == "r")
            ReadBool(key, v, p.IsByRef);
        else if (key == "...")
            ReadBool(key, v, p.IsVariadic);
        else if (key == "v")
            ReadText(key, v, p.InitialValue);
    });
    return p;
}

Function ReadFunction(element value) {
    Function f;
    ReadObject("f", value, [&](std::string_view key, element v) {
        if (key == "p")
            ReadList(key, v, f.Parameters, ReadParameter);
        else if (key == "t")
            ReadText(key, v, f.ReturnType);
        else if (key == "h")
            ReadText(key, v, f.ReturnTypeHint);
        else if (key == "r")
            ReadLocalized(key, v, f.ReturnSummary);
        else if (key == "e")
            ReadText(key, v, f.Extension);
        else if (key == "k")
            ReadText(key, v, f.Alias);
        else if (key == "throws") {
            std::vector<std::pair<std::u16string, std::optional<LocalizedString>>> throws;
            bool present = ForEachField(key, v, [&](std::string_view name, element text) {
                std::optional<LocalizedString> description;
                ReadLocalized(key, text, description);
                throws.emplace_back(text::Utf8ToUtf16(name), std::move(description));
            });
            if (present)
                f.Throws = std::move(throws);
            else
                f.Throws.reset();
        } else
            ReadMemberField(key, v, f);
    });
    return f;
}

ConstantOrProperty ReadConstantOrProperty(element value) {
    ConstantOrProperty c;
    ReadObject("c", value, [&](std::string_view key, element v) {
        if (key == "v")
            ReadText(key, v, c.Value);
        else if (key == "t")
            ReadText(key, v, c.Type);
        else if (key == "e")
            ReadText(key, v, c.Extension);
        else
            ReadMemberField(key, v, c);
    });
    return c;
}

Type ReadType(element value) {
    Type t;
    ReadObject("t", value, [&](std::string_view key, element v) {
        if (key == "b")
            ReadText(key, v, t.BaseClass);
        else if (key == "i")
            ReadTextList(key, v, t.Interfaces);
        else if (key == "m")
            ReadList(key, v, t.Methods, ReadFunction);
        else if (key == "p")
            ReadList(key, v, t.ConstantsAndProperties, ReadConstantOrProperty);
        else if (key == "e")
            ReadText(key, v, t.Extension);
        else if (key == "mx")
            ReadTextList(key, v, t.Mixins);
        else if (key == "types") {
            std::vector<std::pair<std::u16string, std::optional<std::u16string>>> aliases;
            bool present = ForEachField(key, v, [&](std::string_view name, element text) {
                std::optional<std::u16string> type;
                ReadText(key, text, type);
                aliases.emplace_back(text::Utf8ToUtf16(name), std::move(type));
            });
            if (present)
                t.TypeAliases = std::move(aliases);
            else
                t.TypeAliases.reset();
        } else if (key == "td")
            ReadText(key, v, t.TraitUses);
        else if (key == "fa")
            ReadText(key, v, t.FacadeAccessor);
        else
            ReadMemberField(key, v, t);
    });
    return t;
}

specialized::ClassAlias ReadClassAlias(element value) {
    specialized::ClassAlias alias;
    ReadObject("a", value, [&](std::string_view key, element v) {
        if (key == "a")
            ReadText(key, v, alias.Alias);
        else if (key == "c")
            ReadText(key, v, alias.ClassName);
    });
    return alias;
}

specialized::ServiceDefinition ReadService(element value) {
    specialized::ServiceDefinition service;
    ReadObject("s", value, [&](std::string_view key, element v) {
        if (key == "n")
            ReadText(key, v, service.ServiceName);
        else if (key == "c")
            ReadText(key, v, service.ServiceClass);
        else if (key == "a")
            ReadText(key, v, service.ServiceAliasTarget);
    });
    return service;
}

} // namespace

bool ReadContentField(std::string_view key, element v, Content& content) {
    if (key == "v")
        ReadText(key, v, content.PhpVersion);
    else if (key == "f")
        ReadList(key, v, content.Functions, ReadFunction);
    else if (key == "c")
        ReadList(key, v, content.Constants, ReadConstantOrProperty);
    else if (key == "t")
        ReadList(key, v, content.Types, ReadType);
    else if (key == "a")
        ReadList(key, v, content.ClassAliases, ReadClassAlias);
    else if (key == "s")
        ReadList(key, v, content.Services, ReadService);
    else
        return false;
    return true;
}

void BlankLenientSyntax(std::string& json, const JsonReadOptions& options) {
    const size_t none = std::string::npos;
    size_t lastComma = none;
    char previous = 0;
    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i) {
        char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '/' && options.AllowComments && i + 1 < json.size() && (json[i + 1] == '/' || json[i + 1] == '*')) {
            bool line = json[i + 1] == '/';
            size_t end = line ? json.find('\n', i + 2) : json.find("*/", i + 2);
            if (end == none) {
                if (!line)
                    throw JsonException("The JSON text has an unterminated comment.");
                end = json.size();
            } else if (!line) {
                end += 2;
            }
            for (size_t j = i; j < end; ++j) {
                if (json[j] != '\n' && json[j] != '\r')
                    json[j] = ' ';
            }
            i = end - 1;
            continue;
        }
        if ((c == ']' || c == '}') && lastComma != none && options.AllowTrailingCommas)
            json[lastComma] = ' ';
        // Only a comma after a value may trail: "[,]" and "[1,,]" stay errors.
        lastComma = c == ',' && previous != '{' && previous != '[' && previous != ',' ? i : none;
        previous = c;
        if (c == '"')
            inString = true;
    }
}

element ParseRoot(simdjson::dom::parser& parser, std::string& json, const JsonReadOptions& options,
                  std::size_t maxDepth) {
    if (options.AllowComments || options.AllowTrailingCommas)
        BlankLenientSyntax(json, options);
    if (maxDepth != 0) {
        if (auto error = parser.allocate(std::max<std::size_t>(json.size(), 64), maxDepth))
            throw JsonException(std::string("The JSON text could not be read: ") + simdjson::error_message(error));
    }
    element root;
    if (auto error = parser.parse(json).get(root))
        throw JsonException(std::string("The JSON text is not valid: ") + simdjson::error_message(error));
    return root;
}

} // namespace detail

using detail::element;
using detail::element_type;

const ContentJsonContext& ContentJsonContext::Default() {
    static const ContentJsonContext context(JsonReadOptions{});
    return context;
}

std::optional<Content> ContentJsonContext::Read(std::string json) const {
    simdjson::dom::parser parser;
    element root = detail::ParseRoot(parser, json, options_, 0);
    if (root.type() == element_type::NULL_VALUE)
        return std::nullopt;
    if (root.type() != element_type::OBJECT)
        throw JsonException("The root of a book must be a JSON object.");
    Content content;
    detail::ForEachField("", root, [&](std::string_view key, element v) { detail::ReadContentField(key, v, content); });
    return content;
}

} // namespace quorvale::php::manual::model
