// Help addresses of the declarations of manual books in the online PHP
// manual (what has no page there falls back to the default location), and
// their generated sources.
#pragma once

#include "library/nodes/DefaultLibraryNodeLocation.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::library {

class PhpManualDocRefProvider : public DefaultLibraryNodeLocation {
public:
    bool TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const override;
    /// A span into the generated source of a library declaration; none for
    /// any other node.
    std::shared_ptr<const nodes::INodeSpan> GetNodeSpan(const nodes::INode& node) const override;

    /// The page name of `second` in the section `first` ("function.strlen").
    static std::u16string RelativeUri(std::u16string_view first, std::u16string_view second);
    /// The manual address of a superglobal's page.
    static std::u16string GetAutoGlobalVarHelpUrl(std::u16string_view name);
    /// A superglobal's page name: lower case without "-" and "_", with the
    /// two pages whose names differ from the variable's; empty for none.
    static std::u16string GetAutoGlobalVarName(std::optional<std::u16string_view> name);
};

} // namespace quorvale::php::library
