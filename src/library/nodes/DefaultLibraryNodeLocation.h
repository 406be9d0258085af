// The location of library nodes without sources of their own: help links
// come from absolute see-also addresses, and only source declarations have a
// span.
#pragma once

#include "library/nodes/ILibraryNodeLocation.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::library {

class DefaultLibraryNodeLocation : public ILibraryNodeLocation {
public:
    bool TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const override;
    std::shared_ptr<const nodes::INodeSpan> GetNodeSpan(const nodes::INode& node) const override;

    /// The normalised form of an absolute URI (scheme and host in lower case,
    /// percent escapes in upper case); none for a relative reference or a
    /// text with a space.
    static std::optional<std::u16string> TryNormalizeAbsoluteUri(std::u16string_view text);
};

} // namespace quorvale::php::library
