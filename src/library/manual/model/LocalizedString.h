// One text in several languages, keyed by language id ("en", "de", ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::manual::model {

class LocalizedString {
public:
    /// Language id and text, in the order of the book; a JSON null text stays absent.
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> Entries;

    /// The text of `language` (compared ignoring case), else the English one; null when
    /// neither is there or the chosen text is absent.
    const std::u16string* GetText(std::u16string_view language) const;

    friend bool operator==(const LocalizedString&, const LocalizedString&) = default;
};

} // namespace quorvale::php::manual::model
