/*
 * Turns package stubs, book contents and lists of stub parts into JSON, and reads stubs, contents
 * and id lists back. Writing is driven by tables: StubSerializer picks a converter, TableConverter
 * walks the type's StubMembers table, and each field goes back to StubSerializer, so nested
 * objects take the same path. Reading does not use the tables; functions over simdjson elements
 * match the keys by hand and leave the book model's members to ReadContentField. A key of a stub
 * section therefore stands both in a table and in a reader, and the two have to change together.
 */
#include "library/stubs/LibraryNodeContentContext.h"

#include "library/manual/model/ContentJsonReaders.h"
#include "library/manual/model/JsonException.h"
#include "library/stubs/QualifiedNameConverter.h"
#include "support/JsonMember.h"
#include "support/JsonSerializer.h"
#include "text/Utf.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace quorvale::php::library {

namespace {

namespace json = languageserver::jsonrpc;
namespace mm = manual::model;
using json::Member;
using mm::detail::element;
using mm::detail::element_type;

// The member table of every written type, in writing order: a type's own members before those
// of its base.
template <class T>
struct StubMembers;

// Shared tail of the tables for functions, constants or properties, and types. An own member of
// those types must not reuse one of these keys, or one object would carry the same key twice.
template <class T>
constexpr auto BaseMemberTable() {
    return std::tuple(Member("n", &T::Name), Member("ta", &T::TypeArguments), Member("d", &T::Summary),
                      Member("a", &T::Attributes), Member("c", &T::Compatibility), Member("see", &T::SeeAlso),
                      Member("u", &T::Uri), Member("an", &T::Annotations));
}

// Keys have meaning only within their own object: "a" is the version range here, the attributes in
// the base table and the alias in ClassAlias.
template <>
struct StubMembers<mm::CompatibilityInfo> {
    static constexpr auto Table() {
        using T = mm::CompatibilityInfo;
        return std::tuple(Member("d", &T::DeprecatedFrom), Member("a", &T::AvailableVersionRange),
                          Member("m", &T::Message));
    }
};

template <>
struct StubMembers<mm::FunctionParameter> {
    static constexpr auto Table() {
        using T = mm::FunctionParameter;
        return std::tuple(Member("n", &T::Name), Member("d", &T::Summary), Member("t", &T::Type),
                          Member("h", &T::TypeHint), Member("r", &T::IsByRef), Member("...", &T::IsVariadic),
                          Member("v", &T::InitialValue));
    }
};

// tuple_cat keeps the order of its arguments, so the function's own members are written first and
// the name "n" only after "throws".
template <>
struct StubMembers<mm::Function> {
    static constexpr auto Table() {
        using T = mm::Function;
        return std::tuple_cat(std::tuple(Member("p", &T::Parameters), Member("t", &T::ReturnType),
                                         Member("h", &T::ReturnTypeHint), Member("r", &T::ReturnSummary),
                                         Member("e", &T::Extension), Member("k", &T::Alias),
                                         Member("throws", &T::Throws)),
                              BaseMemberTable<T>());
    }
};

template <>
struct StubMembers<mm::ConstantOrProperty> {
    static constexpr auto Table() {
        using T = mm::ConstantOrProperty;
        return std::tuple_cat(std::tuple(Member("v", &T::Value), Member("t", &T::Type), Member("e", &T::Extension)),
                              BaseMemberTable<T>());
    }
};

// The methods under "m" are Function values, so writing a type goes on into the Function table for
// each of them.
template <>
struct StubMembers<mm::Type> {
    static constexpr auto Table() {
        using T = mm::Type;
        return std::tuple_cat(
            std::tuple(Member("b", &T::BaseClass), Member("i", &T::Interfaces), Member("m", &T::Methods),
                       Member("p", &T::ConstantsAndProperties), Member("e", &T::Extension), Member("mx", &T::Mixins),
                       Member("types", &T::TypeAliases), Member("td", &T::TraitUses), Member("fa", &T::FacadeAccessor)),
            BaseMemberTable<T>());
    }
};

template <>
struct StubMembers<mm::specialized::ClassAlias> {
    static constexpr auto Table() {
        using T = mm::specialized::ClassAlias;
        return std::tuple(Member("a", &T::Alias), Member("c", &T::ClassName));
    }
};

template <>
struct StubMembers<mm::specialized::ServiceDefinition> {
    static constexpr auto Table() {
        using T = mm::specialized::ServiceDefinition;
        return std::tuple(Member("n", &T::ServiceName), Member("c", &T::ServiceClass),
                          Member("a", &T::ServiceAliasTarget));
    }
};

template <>
struct StubMembers<mm::Content> {
    static constexpr auto Table() {
        using T = mm::Content;
        return std::tuple(Member("v", &T::PhpVersion), Member("f", &T::Functions), Member("c", &T::Constants),
                          Member("t", &T::Types), Member("a", &T::ClassAliases), Member("s", &T::Services));
    }
};

// Appends the whole Content table, so a member added there is written for stubs too. Its pointers
// point into the base class and still apply to a LibraryNodeContent object.
template <>
struct StubMembers<LibraryNodeContent> {
    static constexpr auto Table() {
        using T = LibraryNodeContent;
        return std::tuple_cat(std::tuple(Member("nodes_v", &T::nodes_v), Member("configs", &T::configs),
                                         Member("lang", &T::LangIds), Member("blade-components", &T::Components),
                                         Member("laravel-routes", &T::Routes)),
                              StubMembers<mm::Content>::Table());
    }
};

template <>
struct StubMembers<BladeComponentMeta::CompletionItem> {
    static constexpr auto Table() {
        using T = BladeComponentMeta::CompletionItem;
        return std::tuple(Member("name", &T::Name), Member("summary", &T::Summary));
    }
};

// ReadComponent compares keys exactly, so the capital letter of "Attributes" has to be the same in
// both places.
template <>
struct StubMembers<BladeComponentMeta> {
    static constexpr auto Table() {
        using T = BladeComponentMeta;
        return std::tuple(Member("type", &T::Type), Member("namespace", &T::Namespace), Member("rawname", &T::RawName),
                          Member("className", &T::ClassName), Member("Attributes", &T::Attributes));
    }
};

template <>
struct StubMembers<LaravelRoute> {
    static constexpr auto Table() {
        using T = LaravelRoute;
        return std::tuple(Member("name", &T::RouteName), Member("description", &T::Description),
                          Member("uri", &T::Uri));
    }
};

template <>
struct StubMembers<StubId> {
    static constexpr auto Table() {
        return std::tuple(Member("name", &StubId::name), Member("version", &StubId::version));
    }
};

template <>
struct StubMembers<StubContent> {
    static constexpr auto Table() {
        return std::tuple(Member("stub", &StubContent::stub), Member("content", &StubContent::content));
    }
};

// The primary StubMembers template is declared but never defined, so a type without a
// specialization simply fails this check. A new specialization has to come before the first check
// of its type.
template <class T>
concept HasStubMembers = requires {
    StubMembers<T>::Table();
};

// The options name the converters and the converters call the serializer. Declaring the options
// here and defining them after the converters breaks that circle.
struct StubWriteOptions;
using StubSerializer = json::JsonSerializer<StubWriteOptions>;

// Writes an object from its member table, leaving out default values.
struct TableConverter {
    template <class T>
    static constexpr bool CanConvert = HasStubMembers<T>;

    template <class T>
    static void Write(json::JsonWriter& writer, const T& value) {
        // The table is a compile-time constant for each T; only the field values are looked up
        // while writing.
        static constexpr auto members = StubMembers<T>::Table();
        writer.WriteStartObject();
        // The fold over the comma operator runs from left to right, which makes the table's order
        // the order of the keys in the output.
        std::apply([&](const auto&... member) { (WriteMember(writer, value, member), ...); }, members);
        writer.WriteEndObject();
    }

    template <class T, class M>
    static void WriteMember(json::JsonWriter& writer, const T& object, const M& member) {
        const auto& field = object.*(member.Pointer);
        // Decided before the name is written, since a property name without a value after it would
        // break the JSON.
        if (StubSerializer::IsOmitted(member.Rule, field))
            return;
        writer.WritePropertyName(member.Name);
        StubSerializer::Write(writer, field);
    }
};

// Matches only a vector of pairs whose first part is std::u16string. Other vectors, such as lists
// of routes, do not match and are not turned into objects by this converter.
template <class T>
struct IsOrderedMap : std::false_type {};
template <class V>
struct IsOrderedMap<std::vector<std::pair<std::u16string, V>>> : std::true_type {};

// Maps held as lists of pairs ("throws", "types") and texts per language: JSON objects in the
// order of their entries, a missing value as null.
struct OrderedMapConverter {
    template <class T>
    static constexpr bool CanConvert =
        IsOrderedMap<T>::value || std::is_same_v<T, mm::LocalizedString> || std::is_same_v<T, StubTextMap>;

    template <class T>
    static void Write(json::JsonWriter& writer, const T& value) {
        // All three kinds end in the same loop; they differ only in where the pairs are held: in a
        // field, behind an accessor, or in the value itself.
        if constexpr (std::is_same_v<T, mm::LocalizedString>)
            WriteEntries(writer, value.Entries);
        else if constexpr (std::is_same_v<T, StubTextMap>)
            WriteEntries(writer, value.Entries());
        else
            WriteEntries(writer, value);
    }

    template <class Entries>
    static void WriteEntries(json::JsonWriter& writer, const Entries& entries) {
        writer.WriteStartObject();
        // Entries are written as they come, without sorting or merging: the pairs b=1, a=2 give
        // "b" before "a". An empty list gives an object without members.
        for (const auto& [key, entry] : entries) {
            writer.WritePropertyName(std::u16string_view(key));
            // Goes back through the serializer rather than writing text directly, because the
            // entry type differs between the maps.
            StubSerializer::Write(writer, entry);
        }
        writer.WriteEndObject();
    }
};

// Writing only: stubs are read by the book reader, which reads one buffer with simdjson.
struct StubWriteOptions {
    // Works together with the readers, which start from default-initialised objects: a key that
    // was left out keeps the member's default when the stub is read.
    static constexpr json::Omit DefaultOmit = json::Omit::WhenDefault;
    using Converters = json::ConverterList<QualifiedNameConverter, OrderedMapConverter, TableConverter>;
    static const json::JsonTypeInfo* GetTypeInfo(const std::type_info&) noexcept { return nullptr; }
};

template <class T>
std::string WriteValue(const T& value) {
    std::string out;
    StubSerializer::Serialize(out, value);
    return out;
}

// Reading: the book reader reads the members of the book model; the stub's own sections are
// read here.

void ReadTextMap(std::string_view key, element value, std::optional<StubTextMap>& out) {
    // Filled on the side and moved to the caller at the end, so an exception from a bad entry
    // leaves the caller's map as it was.
    StubTextMap map;
    bool present = mm::detail::ForEachField(key, value, [&](std::string_view name, element text) {
        // Declared anew for each field, so no text is carried over from the entry before.
        std::optional<std::u16string> entry;
        mm::detail::ReadText(key, text, entry);
        // simdjson hands out keys as UTF-8 while the map holds UTF-16. The key is set even when
        // there is no text, so a configuration key whose value is not a string literal remains
        // listed.
        map.Set(text::Utf8ToUtf16(name), std::move(entry));
    });
    // A true result stores the map even if it has no entries; otherwise any earlier value is
    // cleared. An empty section and a missing one thus stay different.
    if (present)
        out = std::move(map);
    else
        out.reset();
}

void ReadClassName(element value, std::optional<syntax::QualifiedName>& out) {
    switch (value.type()) {
    // The writer also uses null for a present but empty class name, so such a name comes back as
    // no name at all.
    case element_type::NULL_VALUE:
        out.reset();
        return;
    case element_type::STRING:
        out = QualifiedNameConverter::Read(mm::detail::ToText(value));
        return;
    default:
        throw mm::JsonException("The JSON value of 'className' could not be read: a qualified name expected.");
    }
}

// Keys other than these two are passed over, and a key that is absent leaves its optional empty.
BladeComponentMeta::CompletionItem ReadCompletionItem(element value) {
    BladeComponentMeta::CompletionItem item;
    mm::detail::ReadObject("Attributes", value, [&](std::string_view key, element v) {
        if (key == "name")
            mm::detail::ReadText(key, v, item.Name);
        else if (key == "summary")
            mm::detail::ReadText(key, v, item.Summary);
    });
    return item;
}

BladeComponentMeta ReadComponent(element value) {
    // A component is a value: null in its list is not one.
    if (value.type() == element_type::NULL_VALUE)
        mm::detail::Fail("blade-components", "a component object");
    BladeComponentMeta component;
    mm::detail::ReadObject("blade-components", value, [&](std::string_view key, element v) {
        if (key == "type") {
            // Read as a plain number first and then cast. The enum is backed by std::int32_t, so a
            // number without an enumerator, such as 7, is kept as it is.
            std::int32_t type = 0;
            mm::detail::ReadInt32(key, v, type);
            component.Type = static_cast<BladeComponentType>(type);
        } else if (key == "namespace") {
            mm::detail::ReadText(key, v, component.Namespace);
        } else if (key == "rawname") {
            mm::detail::ReadText(key, v, component.RawName);
        } else if (key == "className") {
            ReadClassName(v, component.ClassName);
        } else if (key == "Attributes") {
            // Each element of the list goes through ReadCompletionItem, the counterpart of the
            // CompletionItem table.
            mm::detail::ReadList(key, v, component.Attributes, ReadCompletionItem);
        }
    });
    return component;
}

// Null clears the list, an array replaces it, and any other kind of value is reported as an error.
// An empty array gives a present list with no components.
void ReadComponents(element value, std::optional<std::vector<BladeComponentMeta>>& out) {
    if (value.type() == element_type::NULL_VALUE) {
        out.reset();
        return;
    }
    simdjson::dom::array array;
    // This form of get returns an error code instead of throwing, so the error can name the
    // section.
    if (value.get_array().get(array) != simdjson::SUCCESS)
        mm::detail::Fail("blade-components", "an array or null");
    std::vector<BladeComponentMeta> components;
    components.reserve(array.size());
    for (element item : array)
        components.push_back(ReadComponent(item));
    // Assigned only after the last component was read; an exception in the loop leaves the
    // caller's list unchanged.
    out = std::move(components);
}

LaravelRoute ReadRoute(element value) {
    LaravelRoute route;
    mm::detail::ReadObject("laravel-routes", value, [&](std::string_view key, element v) {
        if (key == "name")
            mm::detail::ReadText(key, v, route.RouteName);
        else if (key == "description")
            mm::detail::ReadText(key, v, route.Description);
        else if (key == "uri")
            mm::detail::ReadText(key, v, route.Uri);
    });
    return route;
}

StubId ReadStubId(element value) {
    StubId id;
    mm::detail::ReadObject("stub", value, [&](std::string_view key, element v) {
        if (key == "name")
            mm::detail::ReadText(key, v, id.name);
        else if (key == "version")
            mm::detail::ReadText(key, v, id.version);
    });
    return id;
}

// Parses a document whose root must be an object; nullopt for a root of JSON null.
template <class T, class F>
std::optional<T> ReadRootObject(std::string& json, F&& readField) {
    // The parser owns the memory its elements refer to, so it has to live until the last field is
    // read. The result keeps none of those elements.
    simdjson::dom::parser parser;
    element root = mm::detail::ParseRoot(parser, json, LibraryNodeContentContext::StubReadOptions,
                                         LibraryNodeContentContext::kMaxDepth);
    // Null is tested before the object check, which would reject it. So "null" gives nullopt, "[]"
    // throws, and "{}" gives a T with its defaults, for a stub one with nodes_v 0.
    if (root.type() == element_type::NULL_VALUE)
        return std::nullopt;
    if (root.type() != element_type::OBJECT)
        throw mm::JsonException("The root of a stub must be a JSON object.");
    T content;
    mm::detail::ForEachField("", root, [&](std::string_view key, element v) { readField(key, v, content); });
    return content;
}

} // namespace

// The stub's own keys are tested first and everything else falls through to the book reader,
// unknown keys included. nodes_v is only stored here, not compared with CurrentVersion. The text
// is taken by value because parsing needs a string it may modify.
std::optional<LibraryNodeContent> LibraryNodeContentContext::ReadStub(std::string json) {
    return ReadRootObject<LibraryNodeContent>(json, [](std::string_view key, element v, LibraryNodeContent& content) {
        if (key == "nodes_v")
            mm::detail::ReadInt32(key, v, content.nodes_v);
        else if (key == "configs")
            ReadTextMap(key, v, content.configs);
        else if (key == "lang")
            ReadTextMap(key, v, content.LangIds);
        else if (key == "blade-components")
            ReadComponents(v, content.Components);
        else if (key == "laravel-routes")
            mm::detail::ReadList(key, v, content.Routes, ReadRoute);
        else
            mm::detail::ReadContentField(key, v, content);
    });
}

std::optional<mm::Content> LibraryNodeContentContext::ReadContent(std::string json) {
    return ReadRootObject<mm::Content>(json, [](std::string_view key, element v, mm::Content& content) {
        mm::detail::ReadContentField(key, v, content);
    });
}

// The root is a list here, which ReadRootObject would reject, so the document is parsed directly
// with the same options and depth limit.
std::optional<std::vector<StubId>> LibraryNodeContentContext::ReadStubIds(std::string json) {
    simdjson::dom::parser parser;
    element root = mm::detail::ParseRoot(parser, json, StubReadOptions, kMaxDepth);
    std::optional<std::vector<StubId>> ids;
    mm::detail::ReadList("", root, ids, ReadStubId);
    return ids;
}

std::string LibraryNodeContentContext::Write(const LibraryNodeContent& content) {
    return WriteValue(content);
}

// The table is chosen by the static type. A LibraryNodeContent passed as a Content reference ends
// up here and is written without nodes_v, configs and the other stub sections.
std::string LibraryNodeContentContext::Write(const mm::Content& content) {
    return WriteValue(content);
}

// Gives a bare array of name and version objects, the form ReadStubIds takes.
std::string LibraryNodeContentContext::Write(const std::vector<StubId>& ids) {
    return WriteValue(ids);
}

// The content of each stub is already JSON text and is written as a string value, not as a nested
// object. A receiver has to parse that string a second time to get the stub.
std::string LibraryNodeContentContext::Write(const std::vector<StubContent>& stubs) {
    return WriteValue(stubs);
}

std::string LibraryNodeContentContext::Write(const std::vector<LaravelRoute>& routes) {
    return WriteValue(routes);
}

// Writes the list alone, as an array without the "blade-components" key it has inside a stub.
std::string LibraryNodeContentContext::Write(const std::vector<BladeComponentMeta>& components) {
    return WriteValue(components);
}

} // namespace quorvale::php::library
