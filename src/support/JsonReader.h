// A forward-only pull reader over UTF-8 JSON held in memory. It never
// allocates while reading tokens and never throws: a malformed input stops
// the reader with an error message that the caller reports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale::languageserver::jsonrpc {

enum class JsonTokenType : uint8_t {
    None,
    StartObject,
    EndObject,
    StartArray,
    EndArray,
    PropertyName,
    String,
    Number,
    True,
    False,
    Null,
};

struct JsonReaderOptions {
    /// Accept one comma after the last element of an array or object.
    bool AllowTrailingCommas = false;
    /// Skip "//" and "/* */" comments; when false a comment is an error.
    bool SkipComments = false;
    /// Deepest nesting of arrays and objects accepted (at most kMaxDepthLimit).
    int MaxDepth = 64;
};

class JsonReader {
public:
    static constexpr int kMaxDepthLimit = 1024;

    explicit JsonReader(std::string_view utf8, JsonReaderOptions options = {}) noexcept;

    /// Moves to the next token. False at the end of the root value (bytes
    /// after it are not examined) or on an error.
    bool Read() noexcept;

    /// Moves over the value that starts at the current token (for a property
    /// name: over its value) so that the current token is the value's last.
    bool Skip() noexcept;

    JsonTokenType TokenType() const noexcept { return token_; }
    /// Containers open after the current token (a start token counts itself).
    int CurrentDepth() const noexcept { return depth_; }
    /// The token's bytes; strings and names without their quotes, still escaped.
    std::string_view ValueSpan() const noexcept { return source_.substr(valueStart_, valueLength_); }
    bool ValueIsEscaped() const noexcept { return escaped_; }
    /// Offset of the token's first byte (the opening quote of a string).
    std::size_t TokenStartIndex() const noexcept { return tokenStart_; }
    std::size_t BytesConsumed() const noexcept { return pos_; }
    std::string_view Source() const noexcept { return source_; }

    bool HasError() const noexcept { return !error_.empty(); }
    const std::string& ErrorMessage() const noexcept { return error_; }
    /// Stops the reader with a message (the first message is kept).
    bool Fail(std::string_view message);

    /// The unescaped text of a string or name token, as UTF-16.
    void GetString(std::u16string& out) const;
    /// The unescaped text of a string or name token, as UTF-8.
    void GetUtf8String(std::string& out) const;
    /// Compares the unescaped text of a string or name token with `utf8`.
    bool ValueTextEquals(std::string_view utf8) const;

    /// Numbers: true when the token (a number, or with `fromString` a string
    /// holding one) is an integer of the type's range.
    bool TryGetInt32(int32_t& value, bool fromString = false) const noexcept;
    bool TryGetUInt32(uint32_t& value, bool fromString = false) const noexcept;
    bool TryGetInt64(int64_t& value, bool fromString = false) const noexcept;
    bool TryGetDouble(double& value, bool fromString = false) const noexcept;

private:
    enum class Expect : uint8_t { Value, ValueOrEnd, Name, NameOrEnd, AfterValue };

    bool SkipTrivia() noexcept;
    bool ReadValueToken() noexcept;
    bool ReadStringToken() noexcept;
    bool ReadNumberToken() noexcept;
    bool ReadLiteral(std::string_view text, JsonTokenType type) noexcept;
    bool Open(bool object) noexcept;
    bool Close(bool object) noexcept;
    bool InObject() const noexcept { return depth_ > 0 && ((kinds_[(depth_ - 1) / 64] >> ((depth_ - 1) % 64)) & 1); }
    bool FailAt(const char* message) noexcept;
    bool NumberText(std::string_view& text, bool fromString) const noexcept;

    std::string_view source_;
    JsonReaderOptions options_;
    std::size_t pos_ = 0;
    std::size_t tokenStart_ = 0;
    std::size_t valueStart_ = 0;
    std::size_t valueLength_ = 0;
    JsonTokenType token_ = JsonTokenType::None;
    Expect expect_ = Expect::Value;
    int depth_ = 0;
    bool escaped_ = false;
    bool done_ = false;
    std::string error_;
    std::array<uint64_t, kMaxDepthLimit / 64> kinds_{}; // bit set: object, clear: array
};

} // namespace quorvale::languageserver::jsonrpc
