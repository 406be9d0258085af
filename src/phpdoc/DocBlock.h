// A doc comment attached to a node, parsed into a summary and typed tags on
// first use.
#pragma once

#include "phpdoc/CommonTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/IDocBlockFactory.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeArena.h"
#include "text/CompressedString.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>

namespace quorvale::php::doccomments {

/// Holds the raw text until somebody asks for the content; the first reader
/// parses it. Any number of threads may read at once: one of them parses
/// (claimed with an atomic state), the others wait for its result, and the
/// result is published once with release ordering, the summary together with
/// the tags. The raw text is freed by the parsing thread only.
class DocBlock final : public syntax::ast::LangElementEntireSpan, public php::ast::docblock::IDocBlock {
public:
    /// `text` empty: the block is final at once, with no tags and no summary.
    DocBlock(syntax::Span span, std::u16string_view text);

    /// Widened over the white space, comments and attributes around the
    /// comment while the file is parsed.
    syntax::Span Extent() const noexcept { return extent_; }
    void SetExtent(syntax::Span extent) noexcept { extent_ = extent; }

    /// Parses the block if it is not parsed yet; returns once the result is
    /// published.
    void EnsureParsed() const;
    /// The first tag (parses first), null without tags.
    const CommonTag* Entries() const;
    /// The summary (parses first).
    const text::compression::CompressedString& Summary() const;
    bool HasSummary() const;
    bool HasSummary(std::u16string& summary) const override;
    const php::ast::docblock::IDocEntry* GetEntries() const override { return Entries(); }
    /// Whether the raw text is still held.
    bool IsPending() const noexcept { return state_.load(std::memory_order_acquire) != Parsed; }

    void VisitMe(syntax::TreeVisitor& visitor) override;

private:
    enum State : int { Unparsed = 0, Parsing = 1, Parsed = 2 };

    syntax::Span extent_;
    mutable std::atomic<int> state_;
    // Written by the parsing thread before it publishes `state_` = Parsed.
    mutable std::u16string pendingText_;
    mutable std::unique_ptr<const DocTagList> tags_;
    mutable text::compression::CompressedString summary_;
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
