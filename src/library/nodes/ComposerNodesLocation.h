// The location of the declarations of package stubs: a declaration whose
// stub keeps a link points into the package's own file (or into the phar
// archive the file came from); any other gets a generated source.
#pragma once

#include "library/nodes/DefaultLibraryNodeLocation.h"

#include <string>
#include <string_view>
#include <utility>

namespace quorvale::php::library {

class ComposerNodesLocation : public DefaultLibraryNodeLocation {
public:
    /// `packageFolder` is the folder of the package's files; empty when there
    /// is none.
    explicit ComposerNodesLocation(std::u16string packageFolder = {}) : packageFolder_(std::move(packageFolder)) {}

    const std::u16string& PackageFolder() const noexcept { return packageFolder_; }

    /// A new span on every call, so a generated file is compared with a
    /// freshly generated text each time.
    std::shared_ptr<const nodes::INodeSpan> GetNodeSpan(const nodes::INode& node) const override;

    /// The link joined to the package folder (the link alone without a folder
    /// or when it is rooted); a link into a phar archive as a "phar://" path
    /// with "/" separators.
    static std::u16string ResolveLink(std::u16string_view packageFolder, std::u16string_view link);

private:
    std::u16string packageFolder_;
};

} // namespace quorvale::php::library
