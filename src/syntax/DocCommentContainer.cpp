/*
 * Holds the doc comments of a parse in source order and finds the one for a node by binary search
 * over their extents. Blocks enter through `Append`; the `Annotate` methods search, release one
 * block and attach it, and `Merge` then turns what is left in a span into statements. Nodes must
 * therefore be annotated before `Merge` runs over their span, or their comments are already gone.
 * The searches hold only while the extents stay sorted and disjoint.
 */
#include "syntax/DocCommentContainer.h"

#include "syntax/DocBlockExtent.h"
#include "syntax/PHPDocBlockHelper.h"

#include <algorithm>

namespace quorvale::php::syntax {

PHPDocBlock* DocCommentContainer::Append(PHPDocBlock* block, Tokens tokenBefore, int32_t tokenBeforeStart) {
    // With an extent of 10 to 30 and white space from 8, the extent becomes 8 to 30, so
    // `FindIndex(9)` finds this block. The position test keeps the start from passing the end.
    if (tokenBefore == Tokens::T_WHITESPACE && tokenBeforeStart <= block->Extent().End())
        block->SetExtent(syntax::Span::FromBounds(tokenBeforeStart, block->Extent().End()));
    blocks_.push_back(block);
    return block;
}

syntax::Span DocCommentContainer::Extent() const {
    if (blocks_.empty())
        return syntax::Span::Invalid();
    return syntax::Span::FromBounds(blocks_.front()->Extent().Start(), blocks_.back()->Extent().End());
}

int32_t DocCommentContainer::FindIndex(int32_t position) const {
    // Ends are exclusive. A position in a gap passes this test but fails the search: 15 between
    // extents 5 to 10 and 20 to 30 gives -1.
    syntax::Span extent = Extent();
    if (!extent.IsValid() || position < extent.Start() || position >= extent.End())
        return -1;
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(blocks_.size()) - 1;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        syntax::Span blockExtent = blocks_[static_cast<std::size_t>(middle)]->Extent();
        if (blockExtent.Start() <= position && position < blockExtent.End())
            return middle;
        if (blockExtent.Start() < position)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

int32_t DocCommentContainer::FindFirstIn(syntax::Span span) const {
    int32_t low = 0;
    int32_t high = static_cast<int32_t>(blocks_.size());
    // The lowest index whose block does not end at or before the span's start.
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (blocks_[static_cast<std::size_t>(middle)]->Extent().End() <= span.Start())
            low = middle + 1;
        else
            high = middle;
    }
    // The block found ends after the span's start but may lie wholly behind the span, hence the
    // second test.
    if (low < static_cast<int32_t>(blocks_.size()) &&
        blocks_[static_cast<std::size_t>(low)]->Extent().Start() < span.End())
        return low;
    return static_cast<int32_t>(blocks_.size());
}

bool DocCommentContainer::TryReleaseIndexedBlock(int32_t index, PHPDocBlock*& block) {
    if (index < 0 || index >= static_cast<int32_t>(blocks_.size())) {
        block = nullptr;
        return false;
    }
    block = blocks_[static_cast<std::size_t>(index)];
    // Later blocks move down by one, so indexes found earlier are stale.
    blocks_.erase(blocks_.begin() + index);
    return true;
}

void DocCommentContainer::AttachIndexed(int32_t index, ast::LangElement& element) {
    PHPDocBlock* block = nullptr;
    // Both "not found" results, -1 and the block count, are rejected here.
    if (TryReleaseIndexedBlock(index, block))
        PHPDocBlockHelper::SetPHPDocNoLock(element, block);
}

void DocCommentContainer::Annotate(ast::LangElement& element) {
    syntax::Span span = element.Span();
    if (!span.IsValid())
        return;
    AttachIndexed(FindIndex(span.Start() - 1), element);
}

void DocCommentContainer::AnnotateSpan(ast::LangElement& element) {
    syntax::Span span = element.Span();
    if (!span.IsValid() || blocks_.empty())
        return;
    int32_t start = span.Start() > 0 ? span.Start() - 1 : 0;
    AttachIndexed(FindFirstIn(syntax::Span::FromBounds(start, span.End())), element);
}

void DocCommentContainer::AnnotateMember(ast::LangElement& element) {
    syntax::Span span = element.Span();
    if (blocks_.empty() || !span.IsValid() || blocks_.back()->Span().End() <= span.Start())
        return;
    // The search runs to the last block's end, not the element's, so a comment behind the element
    // can match too.
    AttachIndexed(FindFirstIn(syntax::Span::FromBounds(span.Start(), blocks_.back()->Span().End())), element);
}

void DocCommentContainer::Merge(syntax::Span span, std::vector<ast::Statement*>& statements,
                                const DocStatementFactory& factory) {
    syntax::Span extent = Extent();
    if (!extent.IsValid() || !span.IsValid() ||
        std::max(extent.Start(), span.Start()) >= std::min(extent.End(), span.End()))
        return;
    const int32_t first = FindFirstIn(span);
    std::size_t j = 0;
    std::size_t consumed = 0;
    for (std::size_t i = static_cast<std::size_t>(first); i < blocks_.size(); ++i) {
        PHPDocBlock* block = blocks_[i];
        syntax::Span blockExtent = block->Extent();
        if (!(blockExtent.Start() < span.End() && span.Start() < blockExtent.End()))
            break;
        // `j` never moves back, so the statements must be in source order. Null statements are
        // skipped here.
        while (j < statements.size() && DocBlockExtent::IsBelowOrNull(*block, statements[j]))
            ++j;
        // For a block ending at 30, a statement at 10 to 40 drops it; one starting at 30 gets it
        // inserted in front.
        if (j < statements.size() && !DocBlockExtent::IsAbove(*block, statements[j])) {
            // Inside a statement and attached to nothing there: dropped.
        } else {
            statements.insert(statements.begin() + static_cast<std::ptrdiff_t>(j), factory(block->Span(), block));
            ++j;
        }
        ++consumed;
    }
    // Inserted and dropped blocks form one run from `first`, so a single erase removes both.
    blocks_.erase(blocks_.begin() + first, blocks_.begin() + first + static_cast<std::ptrdiff_t>(consumed));
}

} // namespace quorvale::php::syntax
