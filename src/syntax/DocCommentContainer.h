// The doc comments of one parse, waiting to be attached to the nodes they document.
#pragma once

#include "syntax/PHPDocBlock.h"
#include "syntax/Tokens.h"
#include "syntax/ast/Statement.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quorvale::php::syntax {

/// The blocks are kept in the order the lexer met them, so sorted by position
/// with extents that do not overlap. A block leaves by being attached to a
/// node, inserted as a statement, or dropped by `Merge`. One parse, one thread.
class DocCommentContainer {
public:
    /// Makes the doc-comment statement for a block (the node factory's operation).
    using DocStatementFactory = std::function<ast::Statement*(syntax::Span, PHPDocBlock*)>;

    /// Widens the extent back over a white space token just before the comment,
    /// then adds the block at the end.
    PHPDocBlock* Append(PHPDocBlock* block, Tokens tokenBefore, int32_t tokenBeforeStart);
    /// From the first block's extent start to the last block's extent end;
    /// invalid when empty.
    syntax::Span Extent() const;
    PHPDocBlock* LastDocBlock() const noexcept { return blocks_.empty() ? nullptr : blocks_.back(); }
    std::size_t Count() const noexcept { return blocks_.size(); }
    PHPDocBlock* At(std::size_t index) const { return blocks_.at(index); }
    /// The index of the block whose extent contains `position`, or -1.
    int32_t FindIndex(int32_t position) const;
    /// The first block whose extent overlaps `span`, or the block count.
    int32_t FindFirstIn(syntax::Span span) const;
    /// Takes the block at `index` out of the list; false for an index outside it.
    bool TryReleaseIndexedBlock(int32_t index, PHPDocBlock*& block);

    /// Attaches the doc comment just before the element.
    void Annotate(ast::LangElement& element);
    /// Attaches the first doc comment from just before the element to its end.
    void AnnotateSpan(ast::LangElement& element);
    /// Attaches a doc comment that lies inside the element (or just after it).
    void AnnotateMember(ast::LangElement& element);
    /// Inserts the remaining doc comments of `span` into `statements` as
    /// doc-comment statements; those inside a statement are dropped.
    void Merge(syntax::Span span, std::vector<ast::Statement*>& statements, const DocStatementFactory& factory);

private:
    void AttachIndexed(int32_t index, ast::LangElement& element);

    std::vector<PHPDocBlock*> blocks_;
};

} // namespace quorvale::php::syntax
