// The text encoding of a source file: a charset named in the file name
// ("from.<charset>.php", as test suites name their fixtures), else what the
// bytes themselves say.
#pragma once

#include "project/filesystem/Encoding.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::languageserver::utils {

class EncodingHelper {
public:
    EncodingHelper() = delete;

    using Encoding = quorvale::utils::filesystem::Encoding;

    /// The encoding `bytes` are read with, and their text in `text`. A charset
    /// part of the name ("cp1251", "windows-1252", "us-ascii", "koi8-r",
    /// "koi8-u", "iso-8859-2"; "cp932", "cp936", "cp949" and "cp950" read as
    /// ASCII) picks a code page, decoded without byte-order-mark handling;
    /// anything else, or a code page ICU lacks, goes to the encoding detector
    /// with UTF-8 as its fallback. Never null; never fails on a file name.
    static std::shared_ptr<const Encoding> DetectEncoding(std::u16string_view path, std::span<const uint8_t> bytes,
                                                          std::u16string& text);

    /// The code-page encoding a file name selects, or null when it selects none
    /// (or one that is not available).
    static std::shared_ptr<const Encoding> EncodingFromFileName(std::u16string_view path);

    /// The ASCII encoding (code page 20127).
    static std::shared_ptr<const Encoding> Ascii();
};

} // namespace quorvale::languageserver::utils
