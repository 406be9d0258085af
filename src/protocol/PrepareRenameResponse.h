// The range-with-placeholder answer of a rename preparation. Made only
// through its constructor, also when read, so it always has a placeholder.
#pragma once

#include "protocol/Range.h"

#include <optional>
#include <string>
#include <type_traits>

namespace quorvale::languageserver::protocol {

class PrepareRenameResponse {
public:
    struct Converter {
        template <class T>
        static constexpr bool CanConvert = std::is_same_v<T, PrepareRenameResponse>;
        /// Fails the reader when "placeholder" is missing.
        static bool Read(jsonrpc::JsonReader& reader, PrepareRenameResponse& value);
        static void Write(jsonrpc::JsonWriter& writer, const PrepareRenameResponse& value);
    };
    using JsonConverter = Converter;

    /// A missing placeholder fails with an argument-null error naming
    /// "placeholder".
    PrepareRenameResponse(const protocol::Range& range, std::optional<std::u16string> placeholder);

    const protocol::Range& Range() const noexcept { return range_; }
    const std::u16string& Placeholder() const noexcept { return placeholder_; }

private:
    friend struct Converter;
    PrepareRenameResponse() = default;

    protocol::Range range_;
    std::u16string placeholder_;
};

} // namespace quorvale::languageserver::protocol
