// A JSON value kept as it was parsed, without a schema: the ids, params and
// errors of messages, and members that the server passes on. It owns a copy
// of its bytes (shared between copies), so it outlives the reader's buffer.
// "Undefined" (no value at all) differs from the JSON literal null.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::languageserver::jsonrpc {

class JsonReader;
class JsonWriter;

enum class JsonValueKind : unsigned char { Undefined, Object, Array, String, Number, True, False, Null };

class RawJson {
public:
    RawJson() = default;

    /// The value that starts at the reader's current token; the reader ends
    /// on the value's last token. False (reader failed) on malformed input.
    static bool Read(JsonReader& reader, RawJson& value);
    /// Parses one complete value; no value when `json` is not valid JSON.
    static std::optional<RawJson> Parse(std::string_view json);

    bool IsDefined() const noexcept { return text_ != nullptr; }
    JsonValueKind Kind() const noexcept;
    /// The value's JSON text as it was read (empty when undefined).
    std::string_view Text() const noexcept { return text_ ? std::string_view(*text_) : std::string_view(); }

    /// Writes the value compactly through the writer's own escaping, so the
    /// output stays ASCII. An undefined value cannot be written.
    void WriteTo(JsonWriter& writer) const;

private:
    explicit RawJson(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}

    std::shared_ptr<const std::string> text_;
};

} // namespace quorvale::languageserver::jsonrpc
