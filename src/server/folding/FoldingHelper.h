// Folding ranges from the token buffer (brace and bracket blocks, long array
// literals, colon-syntax blocks, heredocs, comment runs, "region" markers)
// and from the tree (a run of use statements). The scan needs no tree and
// stops at line 16000.
#pragma once

#include "formatter/blade/BladeFoldingResolver.h"
#include "nodes/projection/ITextProjection.h"
#include "protocol/FoldingRange.h"
#include "protocol/Position.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/TokenInfo.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/ITextSnap.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class FoldingHelper {
public:
    FoldingHelper() = delete;

    using FoldingRange = php::languageserver::protocol::FoldingRange;
    using Position = quorvale::languageserver::protocol::Position;

    static constexpr int32_t MaxLine = 16000;
    static constexpr size_t MaxDepth = 16;
    static constexpr int32_t ColonLookBack = 512;

    /// The token scan, over the buffer's text; folds are mapped back through
    /// the projection when one is given. A missing result fails naming "result".
    static void CollectFoldingRanges(std::vector<FoldingRange>* result, codesense::parser::TokensBuffer& buffer,
                                     const quorvale::languageserver::projection::ITextProjection* projection);
    /// The fold of a run of top-level use statements ("imports"), in the
    /// coordinates of `content` (the document's content snapshot; the unit's
    /// own text when null). Nothing without a unit or tree.
    static void CollectFoldingRanges(std::vector<FoldingRange>* result, const PhpSourceUnit* unit,
                                     const std::shared_ptr<const text::snapshot::ITextSnap>& content);

    /// The range (start, end); with a projection, mapped back to its source
    /// (the empty range when that fails).
    static FoldingRange CreateFolding(Position start, Position end,
                                      const quorvale::languageserver::projection::ITextProjection* projection,
                                      std::optional<std::u16string> kind = std::nullopt);

    /// The closing token of a block opener ("(" ")", "[" "]", "{" "}", and
    /// the colon-syntax keywords to their end keywords); END for any other.
    static syntax::Tokens GetClosing(syntax::Tokens token) noexcept;
    /// The comment's marker word: trailing blanks dropped, one leading "#" or
    /// else "//" removed, cut at the first space or tab, compared exactly.
    static bool HasPrefix(std::u16string_view text, const codesense::parser::TokenInfo& token,
                          std::u16string_view word);
    /// Whether the ":" at `index` opens a colon-syntax block; its keyword.
    static bool IsColonBlock(codesense::parser::TokensBuffer& buffer, int32_t index, syntax::Tokens& keyword);
    /// Where the fold of the "{" or "[" at `index` starts: right after the
    /// last significant token before it.
    static Position AdjustOpeningPosition(codesense::parser::TokensBuffer& buffer, int32_t index);

    /// The callbacks of the Blade block folding, making protocol ranges.
    class VSCBladeFoldingResolver final
        : public formatter::blade::BladeFoldingResolver<text::snapshot::ITextSnap, FoldingRange> {
    public:
        std::u16string GetText(const text::snapshot::ITextSnap& document) override;
        FoldingRange CreateFoldingRange(formatter::blade::Position start, formatter::blade::Position end) override;
        formatter::blade::Position ToPosition(const text::snapshot::ITextSnap& document, int32_t offset) override;
    };
};

} // namespace quorvale::php::languageserver
