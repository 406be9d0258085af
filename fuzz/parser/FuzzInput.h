// The input both parser fuzz targets read: the first byte picks the language
// level, the rest is UTF-8 PHP code after an open tag.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "text/Utf.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace quorvale::php::syntax::fuzzing {

/// False for input that is empty or not UTF-8 (the lexer reads UTF-16).
inline bool DecodeFuzzInput(const uint8_t* data, size_t size, LanguageFeatures& level, std::u16string& source) {
    if (size == 0)
        return false;
    static const LanguageFeatures levels[] = {LanguageFeatures::PhpLevel56, LanguageFeatures::PhpLevel74,
                                              LanguageFeatures::PhpLevel80, LanguageFeatures::PhpLevel82,
                                              LanguageFeatures::PhpLevel85};
    level = levels[data[0] % std::size(levels)];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!text::IsValidUtf8(bytes))
        return false;
    source = u"<?php " + text::Utf8ToUtf16(bytes);
    return true;
}

} // namespace quorvale::php::syntax::fuzzing
