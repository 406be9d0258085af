// The resource table "Quorvale.PHP.Blade.Keywords.BladeKeywords": one-line
// summaries of the known directives, keyed by directive name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::blade::keywords {

/// Threading: built once on first use; the culture is read and set atomically.
class BladeKeywords {
public:
    static constexpr std::u16string_view ResourceName = u"Quorvale.PHP.Blade.Keywords.BladeKeywords";

    /// The text of `key` in `culture` ("de", "es-ES", ...), falling back to the
    /// neutral text; none when the key is missing.
    static std::optional<std::u16string_view> GetString(std::u16string_view key, std::u16string_view culture);
    /// The same in the user-interface culture.
    static std::optional<std::u16string_view> GetString(std::u16string_view key);

    /// The user-interface culture ("" is neutral).
    static std::u16string UICulture();
    static void SetUICulture(std::u16string culture);
};

} // namespace quorvale::php::blade::keywords
