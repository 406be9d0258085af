// One known Blade directive as the editor offers and explains it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::blade::keywords {

struct BladeKeywordMeta {
    /// Missing snippets are stored as empty strings.
    BladeKeywordMeta(std::u16string name, std::u16string link, std::u16string snippet = {},
                     std::u16string selectionSnippet = {}, bool conditional = false)
        : Name(std::move(name)), Link(std::move(link)), IsConditional(conditional), Snippet(std::move(snippet)),
          SelectionSnippet(std::move(selectionSnippet)) {}

    std::u16string Name;
    std::u16string Link;
    bool IsConditional = false;
    std::u16string Snippet;
    std::u16string SelectionSnippet;

    /// The one-line summary in the user-interface culture, or none.
    std::optional<std::u16string_view> Summary() const;
};

} // namespace quorvale::php::blade::keywords
