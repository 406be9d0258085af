// A doc comment attached to a node, parsed into a summary and typed tags on
// first use.
#pragma once

#include "phpdoc/CommonTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/IDocBlockFactory.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeArena.h"
#include "text/CompressedString.h"

#include <memory>
#include <span>
#include <string>

namespace quorvale::php::doccomments {

/// The semantic model's doc block: the syntax model's block, read into typed
/// tags whose names resolve in the naming context where the comment stands.
/// It holds the raw text until somebody asks for the content; the first reader
/// parses it, any others wait for its result, which is published once with the
/// summary together with the tags, and the text is freed then. A parse of the
/// file attaches it like the syntax model's own block.
class DocBlock final : public syntax::PHPDocBlock {
public:
    /// `text` empty: the block is final at once, with no tags and no summary.
    DocBlock(syntax::Span span, std::u16string_view text);

    /// The first tag (parses first), null without tags.
    const CommonTag* Entries() const;
    /// The summary (parses first).
    const text::compression::CompressedString& Summary() const;
    bool HasSummary() const;
    bool HasSummary(std::u16string& summary) const override;
    const php::ast::docblock::IDocEntry* GetEntries() const override { return Entries(); }
    /// Whether the raw text is still held.
    bool IsPending() const noexcept { return HasText(); }

protected:
    std::unique_ptr<Parsed> ParseText(std::u16string_view text, int32_t offset) const override;
};

/// The doc-block factory of the semantic model: an unparsed `DocBlock` in the
/// tree's arena for each doc comment.
class DocBlockFactory final : public php::ast::docblock::IDocBlockFactory<DocBlock> {
public:
    explicit DocBlockFactory(syntax::ast::NodeArena& arena) noexcept : arena_(arena) {}
    DocBlock* CreateDocBlock(syntax::Span span, std::u16string_view text) override;

private:
    syntax::ast::NodeArena& arena_;
};

/// All doc blocks made while one file was parsed, in the order they were made.
class IDocBlocksContainer {
public:
    virtual ~IDocBlocksContainer() = default;
    virtual std::span<php::ast::docblock::IDocBlock* const> PhpDocBlocks() const = 0;
};

} // namespace quorvale::php::doccomments
