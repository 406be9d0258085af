// The syntax model's own doc block: a doc comment split lazily into summary and entries.
#pragma once

#include "syntax/CommonDocEntry.h"
#include "syntax/IDocBlock.h"
#include "syntax/IDocBlockFactory.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeArena.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

/// Made unparsed from the comment's text; parsed on the first call that needs
/// its entries or summary. The result, entries and summary together, is
/// published as one record by one atomic exchange, so a reader never sees
/// entries without their summary; the text is released afterwards. Safe to
/// read from many threads.
///
/// A doc-comment library may derive a block that reads the text into typed
/// tags (`ParseText`); the syntax model then attaches it like its own.
class PHPDocBlock : public ast::LangElementEntireSpan, public php::ast::docblock::IDocBlock {
public:
    /// The result of a parse.
    struct Parsed {
        const php::ast::docblock::IDocEntry* Entries = nullptr;
        std::optional<std::u16string> Summary;
        std::vector<std::unique_ptr<CommonDocEntry>> Owned;
        /// What a derived block's parse keeps alive: the entries it made.
        std::shared_ptr<const void> Typed;
    };

    PHPDocBlock(syntax::Span span, std::u16string_view text);
    ~PHPDocBlock() override;

    /// Where the comment stands, widened over the white space before it and the
    /// white space and comments after it; changed only while the file is parsed.
    syntax::Span Extent() const noexcept { return extent_; }
    void SetExtent(syntax::Span extent) noexcept { extent_ = extent; }

    /// Parses the text once; later calls return at once.
    void EnsureParsed() const;
    /// The first entry, null without "@" lines.
    const php::ast::docblock::IDocEntry* Entries() const;
    /// The text before the first "@" line; none when the comment was empty.
    std::optional<std::u16string> Summary() const;
    /// The summary (parses first); the empty text without one.
    std::u16string ToString() const;
    bool HasSummary(std::u16string& summary) const override;
    const php::ast::docblock::IDocEntry* GetEntries() const override { return Entries(); }
    /// Whether the text is still held (before the first parse).
    bool HasText() const noexcept { return text_.load(std::memory_order_acquire) != nullptr; }

    /// Splits `text` into entries and summary; spans start at `offset`. An
    /// empty text fails (no record).
    static std::unique_ptr<Parsed> ParseNoLock(std::u16string_view text, int32_t offset);

    void VisitMe(TreeVisitor& visitor) override;

protected:
    /// Reads the text once, on the first thread that needs it; the default
    /// splits it into untyped entries (`ParseNoLock`).
    virtual std::unique_ptr<Parsed> ParseText(std::u16string_view text, int32_t offset) const;
    /// The published result (parses first); null for an empty comment.
    const Parsed* Result() const {
        EnsureParsed();
        return Load();
    }

private:
    const Parsed* Load() const noexcept { return parsed_.load(std::memory_order_acquire); }

    syntax::Span extent_;
    // The text in one allocation of its own (not a string object holding a
    // second one); freed once parsed.
    mutable std::atomic<char16_t*> text_;
    mutable std::atomic<const Parsed*> parsed_{nullptr};
    mutable std::once_flag once_;
    // Beside the flag, in what would be padding; spans are 32-bit.
    const uint32_t textLength_;
};

/// The default doc-block factory: a new unparsed `PHPDocBlock` in the tree's arena.
class DefaultDocBlockFactory final : public php::ast::docblock::IDocBlockFactory<PHPDocBlock> {
public:
    explicit DefaultDocBlockFactory(ast::NodeArena& arena) noexcept : arena_(arena) {}
    PHPDocBlock* CreateDocBlock(syntax::Span span, std::u16string_view text) override;

private:
    ast::NodeArena& arena_;
};

} // namespace quorvale::php::syntax
