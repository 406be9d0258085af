/*
 * Maps code page numbers to encodings and decodes bytes to UTF-16. The five Unicode encodings are
 * function-local statics; other code pages are built on request, once ICU has shown that it can
 * open them. Decoding uses the project's own routines for UTF-8 and a short-lived ICU converter
 * for the rest.
 */
#include "project/filesystem/Encoding.h"

#include "text/Utf.h"

#include <unicode/ucnv.h>

namespace quorvale::utils::filesystem {

Encoding::Encoding(int codePage, std::string name, std::string converter, std::basic_string<uint8_t> preamble)
    : codePage_(codePage), name_(std::move(name)), converter_(std::move(converter)), preamble_(std::move(preamble)) {}

const Encoding& Encoding::UTF8() {
    static const Encoding e(65001, "utf-8", "UTF-8", {0xEF, 0xBB, 0xBF});
    return e;
}
const Encoding& Encoding::Unicode() {
    static const Encoding e(1200, "utf-16", "UTF-16LE", {0xFF, 0xFE});
    return e;
}
const Encoding& Encoding::BigEndianUnicode() {
    static const Encoding e(1201, "utf-16BE", "UTF-16BE", {0xFE, 0xFF});
    return e;
}
const Encoding& Encoding::UTF32() {
    static const Encoding e(12000, "utf-32", "UTF-32LE", {0xFF, 0xFE, 0x00, 0x00});
    return e;
}
const Encoding& Encoding::UTF32BE() {
    static const Encoding e(12001, "utf-32BE", "UTF-32BE", {0x00, 0x00, 0xFE, 0xFF});
    return e;
}

std::shared_ptr<const Encoding> Encoding::GetEncoding(int codePage) {
    // These objects are static, so the returned pointer owns nothing: aliasing an empty shared_ptr
    // gives a non-null pointer that deletes nothing.
    for (const Encoding* unicode : {&UTF8(), &Unicode(), &BigEndianUnicode(), &UTF32(), &UTF32BE()})
        if (unicode->CodePage() == codePage)
            return std::shared_ptr<const Encoding>(std::shared_ptr<const Encoding>(), unicode);
    std::string number = std::to_string(codePage);
    // 28591 gives "iso-8859-1" and 28605 gives "iso-8859-15". The candidate names are tried in
    // order and the first that opens is used.
    std::string iso = codePage >= 28591 && codePage <= 28605 ? "iso-8859-" + std::to_string(codePage - 28590) : "";
    for (const std::string& name : {"windows-" + number, "cp" + number, "ibm-" + number, iso}) {
        if (name.empty())
            continue;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* probe = ucnv_open(name.c_str(), &status);
        if (U_FAILURE(status))
            continue;
        ucnv_close(probe);
        return std::make_shared<const Encoding>(codePage, name, name, std::basic_string<uint8_t>());
    }
    return nullptr;
}

std::optional<std::u16string> Encoding::Decode(std::span<const uint8_t> bytes, bool strict) const {
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (codePage_ == 65001) {
        if (strict && !text::IsValidUtf8(view))
            return std::nullopt;
        return text::Utf8ToUtf16(view);
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(converter_.c_str(), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU substitutes undecodable input by default; the stop callback turns it into a failure
    // status, which gives none below.
    if (strict)
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Two units per byte plus two: 10 bytes get 22 units. Should the text still not fit, ICU
    // reports an overflow, which is a failure and gives none.
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    int32_t n = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                              view.data(), static_cast<int32_t>(view.size()), &status);
    // Closed before the status is checked, so the failing return does not leak it.
    ucnv_close(converter);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

} // namespace quorvale::utils::filesystem
