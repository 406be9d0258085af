/*
 * Finds the encoding of a byte buffer by trying detectors in a fixed order, ending in a lossy last
 * resort. A step that finds nothing leaves the next one to try, and a step that had to decode
 * hands its text on so the work is not repeated. The returned pointer is a static encoding or the
 * caller's own fallback, which must therefore outlive its use.
 */
#include "project/filesystem/EncodingDetector.h"

#include <algorithm>

namespace quorvale::utils::filesystem {

namespace {
bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}
} // namespace

const EncodingDetectorByPreamble& EncodingDetectorByPreamble::Instance() {
    static const EncodingDetectorByPreamble instance;
    return instance;
}

const Encoding* EncodingDetectorByPreamble::GetTextEncoding(std::span<const uint8_t> bytes,
                                                            std::optional<std::u16string>&, const Encoding*) const {
    // UTF-32 must come before UTF-16: its mark FF FE 00 00 begins with the UTF-16 mark FF FE, so
    // in the reverse order it would not be found.
    for (const Encoding* e :
         {&Encoding::UTF8(), &Encoding::UTF32(), &Encoding::Unicode(), &Encoding::BigEndianUnicode()})
        if (StartsWith(bytes, e->Preamble()))
            return e;
    if (bytes.size() >= 4 && StartsWith(bytes, Encoding::UTF32BE().Preamble()))
        return &Encoding::UTF32BE();
    return nullptr;
}

const Utf8Detector& Utf8Detector::Instance() {
    static const Utf8Detector instance;
    return instance;
}

const Encoding* Utf8Detector::GetTextEncoding(std::span<const uint8_t> bytes, std::optional<std::u16string>& text,
                                              const Encoding*) const {
    std::optional<std::u16string> decoded = Encoding::UTF8().Decode(bytes, true);
    if (!decoded)
        return nullptr;
    text = std::move(decoded);
    return &Encoding::UTF8();
}

const EncodingDetector& EncodingDetector::Instance() {
    static const EncodingDetector instance;
    return instance;
}

const Encoding* EncodingDetector::GetTextEncoding(std::span<const uint8_t> bytes, std::optional<std::u16string>& text,
                                                  const Encoding* fallback) const {
    text.reset();
    if (bytes.empty()) {
        text = std::u16string();
        return &Encoding::UTF8();
    }
    const Encoding* encoding = EncodingDetectorByPreamble::Instance().GetTextEncoding(bytes, text, nullptr);
    if (!encoding)
        encoding = Utf8Detector::Instance().GetTextEncoding(bytes, text, nullptr);
    // A UTF-8 fallback is skipped because strict UTF-8 has just failed on the same bytes.
    if (!encoding && fallback && !(*fallback == Encoding::UTF8())) {
        // Decoding strictly never changes the caller's encoding object.
        if (std::optional<std::u16string> decoded = fallback->Decode(bytes, true)) {
            text = std::move(decoded);
            encoding = fallback;
        }
    }
    if (!encoding)
        encoding = &Encoding::UTF8();
    // Reached without text after a byte-order mark, which decides without decoding, or when
    // nothing fitted. A failed decode becomes an empty string, so `text` holds a value from here
    // on.
    if (!text)
        text = encoding->Decode(bytes, false).value_or(std::u16string());
    std::size_t lead = 0;
    // The mark was decoded along with the text: EF BB BF 41 gives U+FEFF and "A", of which "A"
    // remains. Repeated marks go too.
    while (lead < text->size() && ((*text)[lead] == u'\uFEFF' || (*text)[lead] == u'\u200B'))
        ++lead;
    text->erase(0, lead);
    return encoding;
}

} // namespace quorvale::utils::filesystem
