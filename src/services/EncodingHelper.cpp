#include "services/EncodingHelper.h"

#include "project/filesystem/EncodingDetector.h"
#include "protocol/Int32Text.h"

#include <array>
#include <optional>

namespace quorvale::languageserver::utils {
namespace {

using quorvale::utils::filesystem::Encoding;

/// A decimal number with white space around it and an optional sign; none
/// for any other text or one beyond 32 bits.
std::optional<int32_t> ParseInteger(std::u16string_view text) {
    int32_t value = 0;
    if (quorvale::languageserver::protocol::ParseInt32Text(text, value) !=
        quorvale::languageserver::protocol::Int32TextResult::Ok)
        return std::nullopt;
    return value;
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) noexcept {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) noexcept {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::u16string_view FileName(std::u16string_view path) noexcept {
    std::size_t separator = path.find_last_of(u"/\\");
    return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

/// Code pages past 65535 or below 0 have no converter; asking ICU about them
/// would only build names it does not know.
std::shared_ptr<const Encoding> CodePage(int64_t codePage) {
    if (codePage <= 0 || codePage > 65535)
        return nullptr;
    return Encoding::GetEncoding(static_cast<int>(codePage));
}

} // namespace

std::shared_ptr<const Encoding> EncodingHelper::Ascii() {
    static const std::shared_ptr<const Encoding> ascii = [] {
        std::shared_ptr<const Encoding> found = Encoding::GetEncoding(20127);
        return found ? found
                     : std::make_shared<const Encoding>(20127, "us-ascii", "US-ASCII", std::basic_string<uint8_t>());
    }();
    return ascii;
}

std::shared_ptr<const Encoding> EncodingHelper::EncodingFromFileName(std::u16string_view path) {
    const std::u16string_view name = FileName(path);
    // "from.php" would have a charset of negative length: it names none.
    constexpr std::u16string_view prefix = u"from.", suffix = u".php";
    if (name.size() < prefix.size() + suffix.size() || !StartsWith(name, prefix) || !EndsWith(name, suffix))
        return nullptr;
    const std::u16string_view charset = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());

    static constexpr std::array<std::u16string_view, 4> doubleByte{u"cp932", u"cp936", u"cp949", u"cp950"};
    for (std::u16string_view asAscii : doubleByte)
        if (charset == asAscii)
            return Ascii();
    if (StartsWith(charset, u"cp")) {
        if (std::optional<int32_t> number = ParseInteger(charset.substr(2))) {
            if (auto encoding = CodePage(*number))
                return encoding;
            return CodePage(20000 + static_cast<int64_t>(*number));
        }
    }
    if (StartsWith(charset, u"windows-"))
        if (std::optional<int32_t> number = ParseInteger(charset.substr(8)))
            return CodePage(*number);
    if (charset == u"us-ascii")
        return Ascii();
    if (charset == u"koi8-r")
        return CodePage(20866);
    if (charset == u"koi8-u")
        return CodePage(21866);
    if (StartsWith(charset, u"iso-8859-"))
        if (std::optional<int32_t> number = ParseInteger(charset.substr(9))) {
            if (auto encoding = CodePage(28590 + static_cast<int64_t>(*number)))
                return encoding;
            return CodePage(28592);
        }
    return nullptr;
}

std::shared_ptr<const Encoding> EncodingHelper::DetectEncoding(std::u16string_view path, std::span<const uint8_t> bytes,
                                                               std::u16string& text) {
    if (std::shared_ptr<const Encoding> named = EncodingFromFileName(path)) {
        if (std::optional<std::u16string> decoded = named->Decode(bytes, false)) {
            text = std::move(*decoded);
            return named;
        }
    }
    std::optional<std::u16string> decoded;
    const Encoding* found =
        quorvale::utils::filesystem::EncodingDetector::Instance().GetTextEncoding(bytes, decoded, &Encoding::UTF8());
    text = decoded ? std::move(*decoded) : std::u16string();
    // The detector answers with process-wide encodings or the fallback given.
    return std::shared_ptr<const Encoding>(std::shared_ptr<const Encoding>(), found);
}

} // namespace quorvale::languageserver::utils
