#include "library/nodes/ComposerNodesLocation.h"

#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/LibraryNodeSpan.h"

#include <algorithm>

namespace quorvale::php::library {

std::u16string ComposerNodesLocation::ResolveLink(std::u16string_view packageFolder, std::u16string_view link) {
    std::u16string path;
    if (packageFolder.empty() || (!link.empty() && link.front() == u'/')) {
        path = link;
    } else {
        path = packageFolder;
        if (path.back() != u'/')
            path.push_back(u'/');
        path.append(link);
    }
    if (link.find(u".phar/") != std::u16string_view::npos) {
        std::replace(path.begin(), path.end(), u'\\', u'/');
        path.insert(0, u"phar://");
    }
    return path;
}

std::shared_ptr<const nodes::INodeSpan> ComposerNodesLocation::GetNodeSpan(const nodes::INode& node) const {
    const auto* library = dynamic_cast<const BaseLibraryNode*>(&node);
    if (!library)
        return DefaultLibraryNodeLocation::GetNodeSpan(node);
    // The first anchor that is not negative is the line, even when the link
    // comes from a node further up (a member without link of a type with one).
    int32_t line = -1;
    std::u16string link;
    bool found = false;
    for (const BaseLibraryNode* current = library; current && !found;) {
        int32_t anchor = 0;
        found = current->TryGetUri(link, anchor);
        if (line < 0)
            line = anchor;
        current = dynamic_cast<const BaseLibraryNode*>(current->Parent());
    }
    if (!found)
        return std::make_shared<const LibraryNodeSpan>(LibraryNodeSpan::Share(*library));
    // A file has no negative line.
    return std::make_shared<const LibraryNodeSpan>(LibraryNodeSpan::Share(*library), ResolveLink(packageFolder_, link),
                                                   std::max(line, 0), 0);
}

} // namespace quorvale::php::library
