// A text encoding that files may be written in: the Unicode forms with their
// byte-order marks, and the code pages ICU provides.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quorvale::utils::filesystem {

class Encoding {
public:
    static const Encoding& UTF8();
    static const Encoding& Unicode(); // UTF-16 little-endian
    static const Encoding& BigEndianUnicode();
    static const Encoding& UTF32();   // little-endian
    static const Encoding& UTF32BE(); // code page 12001
    /// A code page by number (1252 → windows-1252, 28591 → iso-8859-1, 65001 → UTF-8);
    /// none when ICU has no converter for it.
    static std::shared_ptr<const Encoding> GetEncoding(int codePage);

    int CodePage() const noexcept { return codePage_; }
    const std::string& Name() const noexcept { return name_; }
    std::span<const uint8_t> Preamble() const noexcept { return preamble_; }

    /// Decodes `bytes`; with `strict` any undecodable byte gives none,
    /// otherwise it becomes U+FFFD. A byte-order mark decodes as U+FEFF.
    std::optional<std::u16string> Decode(std::span<const uint8_t> bytes, bool strict) const;

    friend bool operator==(const Encoding& a, const Encoding& b) noexcept { return a.codePage_ == b.codePage_; }

    Encoding(int codePage, std::string name, std::string converter, std::basic_string<uint8_t> preamble);

private:
    int codePage_;
    std::string name_;
    std::string converter_;
    std::basic_string<uint8_t> preamble_;
};

} // namespace quorvale::utils::filesystem
