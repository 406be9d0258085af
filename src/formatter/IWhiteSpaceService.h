// Indentation and line-break strings of one formatting run.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvale::php::formatter {

class IWhiteSpaceService {
public:
    virtual ~IWhiteSpaceService() = default;
    /// levels × TabSize + extraSpaces columns: spaces, or tabs then spaces.
    virtual std::u16string_view GetIndentationString(int32_t levels, int32_t extraSpaces) = 0;
    /// The run's line break repeated `count` times ("" for 0 or less).
    virtual std::u16string_view NewLinesString(int32_t count) = 0;
};

} // namespace quorvale::php::formatter
