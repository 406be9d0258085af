// Every PHPDoc tag name the system understands: the class that represents it,
// an editor snippet and a documentation link.
#pragma once

#include "phpdoc/CommonTag.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::doccomments {

struct DocTagDescriptor {
    /// A new tag object of the entry's class.
    std::unique_ptr<CommonTag> (*Factory)() = nullptr;
    std::u16string_view TagName;
    /// `TagName` as the shared string every tag of this name holds.
    text::SharedString SharedName;
    /// Absent for most names.
    std::optional<std::u16string_view> Uri;
    /// Editor snippet syntax; empty when the name has none.
    std::u16string_view Snippet;
};

/// Built once, then only read: any number of threads may use it at once.
class DocTagsCatalog {
public:
    static const DocTagsCatalog& Instance();

    /// A new tag of the entry's class named as the catalogue spells it, or an
    /// `UnknownTag` named as given.
    std::unique_ptr<CommonTag> Create(std::u16string_view tagName) const;
    /// True for a known name with a snippet; `snippet` is empty for a known
    /// name without one and absent for an unknown name.
    bool TryGetTagSnippet(std::u16string_view tagName, std::optional<std::u16string_view>& snippet) const;
    bool TryGetTagUri(std::u16string_view tagName, std::optional<std::u16string_view>& uri) const;
    /// All names, in the catalogue's order.
    std::span<const DocTagDescriptor> Descriptors() const noexcept { return descriptors_; }
    const DocTagDescriptor* Find(std::u16string_view tagName) const;

    DocTagsCatalog();

private:
    std::vector<DocTagDescriptor> descriptors_;
    // Keys are ASCII-lower-cased names.
    std::unordered_map<std::u16string, size_t> index_;
};

} // namespace quorvale::php::doccomments
