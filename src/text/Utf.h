// Transcoding between UTF-8 (the wire, files, embedded data) and the UTF-16
// text of the model. Malformed input never fails: each bad sequence becomes
// U+FFFD, as an editor would show it.
#pragma once

#include <string>
#include <string_view>

namespace quorvale::text {

/// UTF-8 to UTF-16. Overlong forms, surrogate code points, values above
/// U+10FFFF and truncated sequences each become one U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
void AppendUtf8ToUtf16(std::u16string& out, std::string_view utf8);

/// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf16ToUtf8(std::string& out, std::u16string_view utf16);

/// True when the bytes are well-formed UTF-8 (no replacement would happen).
bool IsValidUtf8(std::string_view utf8) noexcept;

/// Appends one code point as UTF-16 (a surrogate pair above U+FFFF). A
/// surrogate code point or a value above U+10FFFF becomes one U+FFFD.
void AppendCodePoint(std::u16string& out, char32_t codePoint);

/// ASCII-only widening, for literals and numbers printed by the program itself.
std::u16string AsciiToUtf16(std::string_view ascii);

} // namespace quorvale::text
