// The comments of one parsed file: block and line comments, doc blocks, PHP
// regions and directive comments.
#pragma once

#include "nodes/CodeCommentDirective.h"
#include "text/Span.h"

#include <memory>
#include <utility>
#include <vector>

namespace quorvale::php::syntax {
class PHPDocBlock;
}

namespace quorvale::php::nodes {

/// Immutable once made; the doc blocks live in the arena of the unit that
/// holds these comments.
class CodeComments {
public:
    /// A PHP region: the open tag's span and the close tag's (or the end of input's).
    using Region = std::pair<syntax::Span, syntax::Span>;

    CodeComments() = default;
    CodeComments(std::vector<syntax::Span> blockComments, std::vector<syntax::PHPDocBlock*> docBlocks,
                 std::vector<syntax::Span> lineComments, std::vector<Region> regions,
                 std::vector<CodeCommentDirective> directives)
        : blockComments_(std::move(blockComments)), docBlocks_(std::move(docBlocks)),
          lineComments_(std::move(lineComments)), regions_(std::move(regions)), directives_(std::move(directives)) {}

    /// The comments of a unit that was never parsed: five empty lists.
    static const std::shared_ptr<const CodeComments>& Empty() {
        static const std::shared_ptr<const CodeComments> empty = std::make_shared<const CodeComments>();
        return empty;
    }

    const std::vector<syntax::Span>& BlockComments() const noexcept { return blockComments_; }
    const std::vector<syntax::PHPDocBlock*>& PhpDocBlocks() const noexcept { return docBlocks_; }
    const std::vector<syntax::Span>& LineComments() const noexcept { return lineComments_; }
    const std::vector<Region>& PhpRegions() const noexcept { return regions_; }
    const std::vector<CodeCommentDirective>& Directives() const noexcept { return directives_; }

private:
    std::vector<syntax::Span> blockComments_;
    std::vector<syntax::PHPDocBlock*> docBlocks_;
    std::vector<syntax::Span> lineComments_;
    std::vector<Region> regions_;
    std::vector<CodeCommentDirective> directives_;
};

} // namespace quorvale::php::nodes
