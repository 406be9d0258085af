// Position tests between a doc block and a node.
#pragma once

#include "syntax/PHPDocBlock.h"

#include <algorithm>

namespace quorvale::php::syntax {

struct DocBlockExtent {
    /// The larger of the extent's end and the span's end.
    static int32_t End(const PHPDocBlock& block) noexcept { return std::max(block.Extent().End(), block.Span().End()); }
    /// The block ends at or before the node's start; false for no node.
    static bool IsAbove(const PHPDocBlock& block, const ast::LangElement* node) {
        return node && End(block) <= node->Span().Start();
    }
    /// The node ends before the block's end; true for no node.
    static bool IsBelowOrNull(const PHPDocBlock& block, const ast::LangElement* node) {
        return !node || node->Span().End() < End(block);
    }
};

} // namespace quorvale::php::syntax
