// Turns the bytes of a source file into text: a byte-order mark decides, else
// valid UTF-8 is UTF-8, else the caller's fallback encoding when every byte
// decodes in it, else UTF-8 with replacement characters. Leading U+FEFF and
// U+200B are dropped from the text. Immutable shared instances; thread-safe.
#pragma once

#include "project/filesystem/Encoding.h"

#include <optional>
#include <span>
#include <string>

namespace quorvale::utils::filesystem {

class IEncodingDetector {
public:
    virtual ~IEncodingDetector() = default;
    /// The encoding found, or nullptr; `text` is set when the step decoded.
    virtual const Encoding* GetTextEncoding(std::span<const uint8_t> bytes, std::optional<std::u16string>& text,
                                            const Encoding* fallback) const = 0;
};

/// By byte-order mark: UTF-8, UTF-32 LE, UTF-16 LE, UTF-16 BE, then UTF-32 BE. Does not decode.
class EncodingDetectorByPreamble : public IEncodingDetector {
public:
    static const EncodingDetectorByPreamble& Instance();
    const Encoding* GetTextEncoding(std::span<const uint8_t> bytes, std::optional<std::u16string>& text,
                                    const Encoding* fallback) const override;
};

/// Strict UTF-8: valid bytes give UTF-8 and their text.
class Utf8Detector : public IEncodingDetector {
public:
    static const Utf8Detector& Instance();
    const Encoding* GetTextEncoding(std::span<const uint8_t> bytes, std::optional<std::u16string>& text,
                                    const Encoding* fallback) const override;
};

class EncodingDetector : public IEncodingDetector {
public:
    static const EncodingDetector& Instance();
    /// Never nullptr; `text` is always set.
    const Encoding* GetTextEncoding(std::span<const uint8_t> bytes, std::optional<std::u16string>& text,
                                    const Encoding* fallback) const override;
};

} // namespace quorvale::utils::filesystem
