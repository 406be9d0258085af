// The texts of the diagnostic entries, looked up by key.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvale::php::syntax {

/// The English texts of the diagnostics. Only the neutral texts exist, so the
/// lookup does not depend on the user-interface culture.
class Strings {
public:
    Strings() = delete;

    using ResourceSet = std::unordered_map<std::u16string_view, std::u16string_view>;

    /// Every text by key; built on first use, read-only afterwards.
    static const ResourceSet& ResourceManager();

    /// The text of a key, or none when there is no such key.
    static std::optional<std::u16string_view> GetString(std::u16string_view key);

    /// "Syntax error: {0}".
    static std::u16string_view syntax_error();
    /// "unexpected token '{0}'".
    static std::u16string_view unexpected_token();
    /// "unexpected end of file", for a syntax error at the end of the input.
    static std::u16string_view unexpected_end_of_file();

    /// Fills the placeholders {0}, {1} ... of `format` from `args`; "{{" and
    /// "}}" stand for single braces. A placeholder without an argument stays
    /// as written, so a miscounted report still shows a readable message.
    static std::u16string Format(std::u16string_view format, std::span<const std::u16string_view> args);
};

} // namespace quorvale::php::syntax
