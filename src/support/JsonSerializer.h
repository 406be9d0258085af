// The one generic JSON codec. `JsonSerializer<Options>` reads and writes any
// model type by its compile-time description, chosen in this order:
//   1. the first converter of `Options::Converters` that accepts the type;
//   2. the converter the type names itself (`using JsonConverter = ...`);
//   3. the type's kind: optional (JSON null or the value), shared pointer,
//      vector (array), map keyed by text (object), boolean, integer,
//      enumeration (its integer, from JSON numbers only), text, character,
//      raw JSON, arbitrary value, or an object with a member table.
// An options type describes one catalogue instance:
//   DefaultOmit         the omission rule of rows that give none
//   NumbersFromStrings  numbers are also read from strings holding them
//   Reader              the reader options for whole payloads
//   Converters          a ConverterList
//   GetTypeInfo(type)   the entry of a root type, for arbitrary values
// Reading never throws: a failure stops the reader with a message and the
// caller gets no value. Writing throws JsonException for values that cannot
// be written.
#pragma once

#include "support/AnyValue.h"
#include "support/JsonException.h"
#include "support/JsonMember.h"
#include "support/JsonReader.h"
#include "support/JsonWriter.h"
#include "support/RawJson.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace quorvale::languageserver::jsonrpc {

// Carries nothing but the order of its parameters. FindConverter walks them from the front, so
// when two converters accept the same type the earlier one is used.
template <class... Converters>
struct ConverterList {};

/// A catalogue entry found by run-time type: reads into and writes from a
/// value of `Type` behind a void pointer.
struct JsonTypeInfo {
    // Points at the static object that typeid yields, so an entry owns nothing and can be copied
    // freely.
    const std::type_info* Type;
    // The pointer must lead to a live object of exactly `Type`: the function casts it back without
    // a check.
    bool (*Read)(JsonReader& reader, void* value);
    void (*Write)(JsonWriter& writer, const void* value);
};

/// A readable name of a type for error messages.
std::string JsonTypeName(const std::type_info& type);

namespace detail {

// The end of the search: an exhausted list yields void, which Read and Write test for to fall
// through to the other choices.
template <class List, class T>
struct FindConverter {
    using type = void;
};
// The rest of the list is instantiated even after a match, so the CanConvert of every listed
// converter must compile for every type that is serialized. With a list of A and B, B is chosen
// only for types that A refuses.
template <class First, class... Rest, class T>
struct FindConverter<ConverterList<First, Rest...>, T> {
    using type = std::conditional_t<First::template CanConvert<T>, First,
                                    typename FindConverter<ConverterList<Rest...>, T>::type>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsTextMap : std::false_type {};
// Only maps keyed by std::u16string count, since a key is handed to and from the JSON name as it
// is. A map with another key type needs a converter.
template <class V, class C, class A>
struct IsTextMap<std::map<std::u16string, V, C, A>> : std::true_type {};

// Tests only that the nested name exists. A converter lacking a fitting Read or Write is reported
// where it is called, not here.
template <class T>
concept HasAttachedConverter = requires {
    typename T::JsonConverter;
};

// Matches these exact types and no others. An int16_t member is not covered, although an
// enumeration based on int16_t is, because the enumeration branch calls ReadInteger directly.
template <class T>
constexpr bool IsSupportedInteger = std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                                    std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>;

// Depends on a template parameter so that the static_assert using it fires only when a type really
// reaches that branch, not when the template is first parsed.
template <class>
constexpr bool kAlwaysFalse = false;

} // namespace detail

// Stateless: the options are fixed by the type, so nested values follow the same rules as the
// root. Read and Write each test the kinds in the same order; a new kind needs a branch in both,
// placed so that no earlier branch claims it.
template <class Options>
class JsonSerializer {
public:
    /// Reads the value that starts at the reader's current token; the reader
    /// ends on the value's last token.
    template <class T>
    static bool Read(JsonReader& reader, T& value) {
        using Converter = typename detail::FindConverter<typename Options::Converters, T>::type;
        // The lookup sees the type exactly as given. If a converter accepts only X, an optional X
        // still takes the optional branch, and the nested call for the inner value then finds the
        // converter.
        if constexpr (!std::is_void_v<Converter>) {
            return Converter::Read(reader, value);
        } else if constexpr (detail::HasAttachedConverter<T>) {
            return T::JsonConverter::Read(reader, value);
        } else if constexpr (detail::IsOptional<T>::value) {
            // Null is settled before the inner type sees it. An optional text therefore becomes
            // empty for null, while a bare text turns null into "" and loses the difference.
            if (reader.TokenType() == JsonTokenType::Null) {
                value.reset();
                return true;
            }
            typename T::value_type inner{};
            if (!Read(reader, inner))
                return false;
            value = std::move(inner);
            return true;
        } else if constexpr (detail::IsSharedPtr<T>::value) {
            if (reader.TokenType() == JsonTokenType::Null) {
                value.reset();
                return true;
            }
            // The pointee is built without const because it has to be filled; the assignment below
            // adds const back. A new object is made each time, so other holders of the old pointer
            // see no change.
            auto inner = std::make_shared<std::remove_const_t<typename T::element_type>>();
            if (!Read(reader, *inner))
                return false;
            value = std::move(inner);
            return true;
        } else if constexpr (detail::IsVector<T>::value) {
            return ReadArray(reader, value);
        } else if constexpr (detail::IsTextMap<T>::value) {
            return ReadMap(reader, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (reader.TokenType() == JsonTokenType::True || reader.TokenType() == JsonTokenType::False) {
                value = reader.TokenType() == JsonTokenType::True;
                return true;
            }
            return Mismatch<T>(reader);
        } else if constexpr (detail::IsSupportedInteger<T>) {
            return ReadInteger(reader, value, Options::NumbersFromStrings);
        } else if constexpr (std::is_enum_v<T>) {
            // Enumerations travel as numbers only, named or not.
            std::underlying_type_t<T> number{};
            // The range is that of the underlying type: for uint8_t, 200 is accepted without a
            // matching enumerator and 256 is refused. The error message names the underlying type,
            // not the enumeration.
            if (!ReadInteger(reader, number, false))
                return false;
            value = static_cast<T>(number);
            return true;
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            if (reader.TokenType() == JsonTokenType::Null) {
                value.clear();
                return true;
            }
            if (reader.TokenType() != JsonTokenType::String)
                return Mismatch<T>(reader);
            reader.GetString(value);
            return true;
        } else if constexpr (std::is_same_v<T, char16_t>) {
            std::u16string text;
            if (reader.TokenType() != JsonTokenType::String)
                return Mismatch<T>(reader);
            reader.GetString(text);
            // Exactly one UTF-16 unit is accepted. An empty string fails, and so does a character
            // outside the Basic Multilingual Plane, which takes two units.
            if (text.size() != 1)
                return Mismatch<T>(reader);
            value = text[0];
            return true;
        } else if constexpr (std::is_same_v<T, RawJson>) {
            return RawJson::Read(reader, value);
        } else if constexpr (std::is_same_v<T, AnyValue>) {
            if (reader.TokenType() == JsonTokenType::Null) {
                value = AnyValue();
                return true;
            }
            // Nothing here tells which type the value should become, so its JSON is kept and
            // decoding is left to whoever holds the AnyValue. WriteAny can write it back through
            // Raw().
            RawJson raw;
            if (!RawJson::Read(reader, raw))
                return false;
            value = AnyValue(std::move(raw));
            return true;
        } else if constexpr (HasJsonMembers<T>) {
            return ReadObject(reader, value);
        } else {
            static_assert(detail::kAlwaysFalse<T>, "no JSON entry for this type");
            return false;
        }
    }

    template <class T>
    static void Write(JsonWriter& writer, const T& value) {
        using Converter = typename detail::FindConverter<typename Options::Converters, T>::type;
        if constexpr (!std::is_void_v<Converter>) {
            Converter::Write(writer, value);
        } else if constexpr (detail::HasAttachedConverter<T>) {
            T::JsonConverter::Write(writer, value);
        } else if constexpr (detail::IsOptional<T>::value || detail::IsSharedPtr<T>::value) {
            // Pointers are written by content. An object shared by two members appears twice in
            // the JSON and comes back as two separate objects.
            if (value)
                Write(writer, *value);
            else
                writer.WriteNullValue();
        } else if constexpr (detail::IsVector<T>::value) {
            writer.WriteStartArray();
            for (const auto& element : value)
                Write(writer, element);
            writer.WriteEndArray();
        } else if constexpr (detail::IsTextMap<T>::value) {
            writer.WriteStartObject();
            // Names come out in the map's sort order, so equal maps give equal text whatever the
            // order of insertion.
            for (const auto& [key, element] : value) {
                writer.WritePropertyName(key);
                Write(writer, element);
            }
            writer.WriteEndObject();
        } else if constexpr (std::is_same_v<T, bool>) {
            writer.WriteBooleanValue(value);
        } else if constexpr (detail::IsSupportedInteger<T>) {
            writer.WriteNumberValue(value);
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            // Widening to 64 bits of the same signedness keeps the value and makes it a plain
            // number: an int8_t enumeration holding -1 is written as -1.
            if constexpr (std::is_signed_v<U>)
                writer.WriteNumberValue(static_cast<int64_t>(value));
            else
                writer.WriteNumberValue(static_cast<uint64_t>(value));
        } else if constexpr (std::is_same_v<T, std::u16string>) {
            writer.WriteStringValue(value);
        } else if constexpr (std::is_same_v<T, char16_t>) {
            writer.WriteStringValue(std::u16string_view(&value, 1));
        } else if constexpr (std::is_same_v<T, RawJson>) {
            value.WriteTo(writer);
        } else if constexpr (std::is_same_v<T, AnyValue>) {
            WriteAny(writer, value);
        } else if constexpr (HasJsonMembers<T>) {
            WriteObject(writer, value);
        } else {
            static_assert(detail::kAlwaysFalse<T>, "no JSON entry for this type");
        }
    }

    /// Reads one whole payload; on failure `value` is untouched and `error`
    /// (when given) receives the reason. Bytes after the value are not examined.
    template <class T>
    static bool TryDeserialize(std::string_view json, T& value, std::string* error = nullptr) {
        JsonReader reader(json, Options::Reader);
        // The payload is read into a fresh value, so `T` must be default constructible and
        // movable.
        T result{};
        // The first call puts the reader on the root's first token, which the second one expects
        // to find there.
        if (reader.Read() && Read(reader, result)) {
            value = std::move(result);
            return true;
        }
        // The fixed text covers a failure that left no message in the reader, for example a
        // converter that returns false without calling Fail. On success `error` is not touched, so
        // an old message stays in it.
        if (error)
            *error = reader.HasError() ? reader.ErrorMessage() : std::string("The JSON value is not complete.");
        return false;
    }

    template <class T>
    static std::optional<T> Deserialize(std::string_view json, std::string* error = nullptr) {
        // When `T` is itself optional, JSON null gives a result that holds an empty `T`; only a
        // failure gives nullopt.
        T value{};
        if (!TryDeserialize(json, value, error))
            return std::nullopt;
        return value;
    }

    /// Appends the compact JSON of `value` to `out`.
    template <class T>
    static void Serialize(std::string& out, const T& value) {
        JsonWriter writer(out);
        Write(writer, value);
    }

    template <class T>
    static std::string Serialize(const T& value) {
        std::string out;
        Serialize(out, value);
        return out;
    }

    /// Whether the row's rule leaves `value` out on writing.
    template <class T>
    static bool IsOmitted(Omit rule, const T& value) {
        // Resolved before the switch, so a rule given by the row beats the default: with
        // DefaultOmit at WhenNull, a row marked Never still writes null for an empty optional.
        if (rule == Omit::Unset)
            rule = Options::DefaultOmit;
        switch (rule) {
        case Omit::Always:
            return true;
        case Omit::WhenNull:
            // An integer 0 is kept under this rule but left out under WhenDefault. An empty
            // optional is left out under both, and an optional holding 0 is kept under both.
            return IsNullValue(value);
        case Omit::WhenDefault:
            return IsDefaultValue(value);
        default:
            return false;
        }
    }

private:
    template <class T>
    static bool Mismatch(JsonReader& reader) {
        // An error already in the reader tells more than a type mismatch, so it stands and no
        // second message is built.
        if (reader.HasError())
            return false;
        return reader.Fail("The JSON value could not be converted to " + JsonTypeName(typeid(T)) +
                           ". BytePosition: " + std::to_string(reader.TokenStartIndex()) + ".");
    }

    template <class T>
    static bool ReadInteger(JsonReader& reader, T& value, bool fromString) {
        bool ok;
        if constexpr (std::is_same_v<T, int32_t>) {
            ok = reader.TryGetInt32(value, fromString);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            ok = reader.TryGetUInt32(value, fromString);
        } else if constexpr (std::is_signed_v<T>) {
            int64_t wide = 0;
            // The range is checked on the wide value because the cast would wrap. For int8_t, -128
            // passes, while 200 is refused instead of becoming -56.
            ok = reader.TryGetInt64(wide, fromString) && wide >= std::numeric_limits<T>::min() &&
                 wide <= std::numeric_limits<T>::max();
            if (ok)
                value = static_cast<T>(wide);
        } else {
            int64_t wide = 0;
            // The sign test must come first: cast to uint64_t, -1 becomes the largest value and
            // would pass the upper bound of a 64-bit type. For uint8_t, 255 passes and 300 is
            // refused.
            ok = reader.TryGetInt64(wide, fromString) && wide >= 0 &&
                 static_cast<uint64_t>(wide) <= std::numeric_limits<T>::max();
            if (ok)
                value = static_cast<T>(wide);
        }
        return ok || Mismatch<T>(reader);
    }

    template <class T>
    static bool ReadArray(JsonReader& reader, T& value) {
        if (reader.TokenType() == JsonTokenType::Null) {
            value.clear();
            return true;
        }
        if (reader.TokenType() != JsonTokenType::StartArray)
            return Mismatch<T>(reader);
        T result;
        while (true) {
            // Lands on an element's first token or on the closing bracket. This works because the
            // nested Read ends on the element's last token. For [7,8] the calls here yield 7, 8
            // and the bracket, on which the reader stays for the caller.
            if (!reader.Read())
                return false;
            if (reader.TokenType() == JsonTokenType::EndArray)
                break;
            typename T::value_type element{};
            if (!Read(reader, element))
                return false;
            result.push_back(std::move(element));
        }
        value = std::move(result);
        return true;
    }

    template <class T>
    static bool ReadMap(JsonReader& reader, T& value) {
        if (reader.TokenType() == JsonTokenType::Null) {
            value.clear();
            return true;
        }
        if (reader.TokenType() != JsonTokenType::StartObject)
            return Mismatch<T>(reader);
        T result;
        std::u16string key;
        while (true) {
            if (!reader.Read())
                return false;
            if (reader.TokenType() == JsonTokenType::EndObject)
                break;
            // The name is copied out before the reader moves on, since GetString works on the
            // current token only.
            reader.GetString(key);
            if (!reader.Read())
                return false;
            typename T::mapped_type element{};
            if (!Read(reader, element))
                return false;
            // A repeated name replaces the earlier entry: {"a":1,"a":2} gives 2.
            result.insert_or_assign(key, std::move(element));
        }
        value = std::move(result);
        return true;
    }

    template <class T>
    static bool ReadObject(JsonReader& reader, T& value) {
        // Unlike text, arrays and maps, an object does not accept null. A member that may be null
        // has to be an optional or a shared pointer, which catch null earlier.
        if (reader.TokenType() != JsonTokenType::StartObject)
            return Mismatch<T>(reader);
        static constexpr auto members = T::JsonMembers();
        // Start from a fresh value: a member missing from the JSON keeps what
        // construction gives it, and a failure leaves nothing half-read.
        T result{};
        while (true) {
            if (!reader.Read())
                return false;
            if (reader.TokenType() == JsonTokenType::EndObject)
                break;
            // Two flags, because a known name whose value fails must end the read, while an
            // unknown name must be skipped.
            bool matched = false;
            bool ok = true;
            // Rows are tried in table order, and `matched` stops the comparing after a hit. That
            // is essential, as the reader has then left the name: for {"name":"title"} with rows
            // "name" and "title", the second row would otherwise compare itself with the value.
            std::apply(
                [&](const auto&... member) {
                    ((matched ? void() : ReadMemberIfNamed(reader, result, member, matched, ok)), ...);
                },
                members);
            if (!matched) {
                // Skipping from a name passes its whole value, nested containers included, so the
                // next Read yields another name or the closing brace.
                if (!reader.Skip()) // names are exact: anything else is passed over
                    return false;
            } else if (!ok) {
                return false;
            }
        }
        value = std::move(result);
        return true;
    }

    template <class T, class M>
    static void ReadMemberIfNamed(JsonReader& reader, T& object, const M& member, bool& matched, bool& ok) {
        // The comparison uses the unescaped text, so a name spelled with JSON escapes still finds
        // its row.
        if (!reader.ValueTextEquals(member.Name.View()))
            return;
        matched = true;
        // The name is known, but its value is passed over without a type check. The row's own rule
        // is tested, not DefaultOmit. As this is a run-time test, the read below is compiled for
        // these rows too, and their member types need a JSON entry as well.
        if (member.Rule == Omit::Always || !member.Settable) {
            ok = reader.Skip();
            return;
        }
        // The first call moves from the name to the value. If the name occurs again in the object,
        // the later value overwrites this one.
        ok = reader.Read() && Read(reader, object.*(member.Pointer));
    }

    template <class T>
    static void WriteObject(JsonWriter& writer, const T& value) {
        static constexpr auto members = T::JsonMembers();
        writer.WriteStartObject();
        // Members are written in the order of the table, so reordering its rows changes the
        // output.
        std::apply([&](const auto&... member) { (WriteMember(writer, value, member), ...); }, members);
        writer.WriteEndObject();
    }

    template <class T, class M>
    static void WriteMember(JsonWriter& writer, const T& object, const M& member) {
        const auto& field = object.*(member.Pointer);
        // Decided before the name is written, since a name without a value would break the JSON.
        if (IsOmitted(member.Rule, field))
            return;
        writer.WritePropertyName(member.Name);
        Write(writer, field);
    }

    static void WriteAny(JsonWriter& writer, const AnyValue& value) {
        if (value.IsNull()) {
            writer.WriteNullValue();
        } else if (const RawJson* raw = value.Raw()) {
            raw->WriteTo(writer);
        } else {
            // Reached only when the value is neither null nor raw JSON, so there is a type to look
            // up. The match is on the exact run-time type: a class derived from a known root is
            // not found and throws.
            const JsonTypeInfo* info = Options::GetTypeInfo(*value.Type());
            if (!info)
                throw JsonException("The type '" + JsonTypeName(*value.Type()) +
                                    "' is not known to the serializer's catalogue.");
            info->Write(writer, value.Get());
        }
    }

    template <class T>
    static bool IsNullValue(const T& value) {
        // Only these kinds can be null. RawJson is not among them, so under WhenNull it is written
        // even if it holds the JSON null.
        if constexpr (detail::IsOptional<T>::value || detail::IsSharedPtr<T>::value)
            return !value;
        else if constexpr (std::is_same_v<T, AnyValue>)
            return value.IsNull();
        else
            return false; // plain values are always written
    }

    template <class T>
    static bool IsDefaultValue(const T& value) {
        // Tested first so that an optional is judged by presence alone: one holding 0 or false is
        // not a default and gets written.
        if constexpr (detail::IsOptional<T>::value || detail::IsSharedPtr<T>::value || std::is_same_v<T, AnyValue>)
            return IsNullValue(value);
        else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            return value == T{};
        else if constexpr (std::is_same_v<T, RawJson>)
            return !value.IsDefined();
        else if constexpr (std::is_same_v<T, std::u16string> || detail::IsVector<T>::value ||
                           detail::IsTextMap<T>::value)
            return false; // a present text or collection is never the empty value
        else if constexpr (std::equality_comparable<T>)
            return value == T{};
        else
            return false;
    }
};

/// The entry of `T` in the catalogue instance `Options`, for lookup by type.
template <class Options, class T>
constexpr JsonTypeInfo MakeJsonTypeInfo() {
    // The lambdas capture nothing and so convert to plain function pointers. Each has `T` built
    // in, which lets it restore the type behind the void pointer.
    return JsonTypeInfo{
        &typeid(T),
        [](JsonReader& reader, void* value) { return JsonSerializer<Options>::Read(reader, *static_cast<T*>(value)); },
        [](JsonWriter& writer, const void* value) {
            JsonSerializer<Options>::Write(writer, *static_cast<const T*>(value));
        }};
}

/// Finds `type` among the root types `Roots...` of a catalogue instance.
template <class Options, class... Roots>
const JsonTypeInfo* FindJsonRootType(const std::type_info& type) {
    // Built once, on the first call for this set of options and roots, and kept until the program
    // ends, so callers may hold on to the returned pointer.
    static const std::array<JsonTypeInfo, sizeof...(Roots)> entries{MakeJsonTypeInfo<Options, Roots>()...};
    // Compares the type_info objects rather than their addresses, because a type may have more
    // than one such object across shared libraries.
    for (const JsonTypeInfo& entry : entries)
        if (*entry.Type == type)
            return &entry;
    // WriteAny turns this result into a JsonException that names the type.
    return nullptr;
}

/// The default options: every member written (null included), numbers only
/// from numbers, strict input, no converters. They read message envelopes.
struct GeneratedSerializerOptions {
    // Applies to rows without a rule; a row's own WhenNull or Always still holds.
    static constexpr Omit DefaultOmit = Omit::Never;
    static constexpr bool NumbersFromStrings = false;
    // Set by position: trailing commas, comments, depth. Reordering the fields of
    // JsonReaderOptions would change the meaning.
    static constexpr JsonReaderOptions Reader{false, false, 64};
    using Converters = ConverterList<>;
    // There are no root types here, so an AnyValue can be written when it is null or raw JSON, but
    // one holding a typed object throws.
    static const JsonTypeInfo* GetTypeInfo(const std::type_info&) noexcept { return nullptr; }
};

} // namespace quorvale::languageserver::jsonrpc
