// The second stage of formatting a Blade template: after its PHP was
// formatted, the directive blocks that the formatted lines touch are
// re-indented so that their content sits one level deeper than the
// directives.
#pragma once

#include "blade/keywords/BladeKeywordMeta.h"
#include "formatter/blade/BladeFoldingResolver.h"
#include "formatter/settings/IFormatSettings.h"
#include "text/ITextSnap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::formatter::blade {

class BladeFormatter {
public:
    BladeFormatter() = delete;

    struct FoldingRange {
        Position Start;
        Position End;
    };

    /// The block finder over a snapshot.
    class BladeFoldingResolver final : public blade::BladeFoldingResolver<text::snapshot::ITextSnap, FoldingRange> {
    public:
        std::u16string GetText(const text::snapshot::ITextSnap& document) override;
        FoldingRange CreateFoldingRange(Position start, Position end) override;
        Position ToPosition(const text::snapshot::ITextSnap& document, int32_t offset) override;
    };

    /// Line difference first, then character difference.
    static int32_t Compare(Position a, Position b) noexcept;

    /// The snapshot with every block re-indented whose closing line lies after
    /// `firstLine` and whose opening line lies before `lastLine` (a negative
    /// bound is open), inner blocks first, as one new version; the snapshot
    /// itself when no block is touched. Lines whose white space belongs to a
    /// value (continuation lines of a PHP string, heredoc or nowdoc, the
    /// content of a pre or textarea element) keep it.
    static std::shared_ptr<text::snapshot::ITextSnap> WithIndentedBladeBlocks(
        std::shared_ptr<text::snapshot::ITextSnap> snapshot, std::shared_ptr<settings::IFormatSettings> settings,
        std::span<const php::blade::keywords::BladeKeywordMeta> projectDirectives, int32_t firstLine, int32_t lastLine);

    /// The blocks to re-indent, inner (later-starting) first.
    static std::vector<FoldingRange>
    CollectBlocks(const text::snapshot::ITextSnap& snapshot,
                  std::span<const php::blade::keywords::BladeKeywordMeta> projectDirectives, int32_t firstLine,
                  int32_t lastLine);
    /// By line: whether the line starts inside a PHP string, heredoc or nowdoc
    /// of the template's PHP pieces, or inside a pre or textarea element.
    static std::vector<bool> LinesToKeep(std::u16string_view text, const syntax::ILineBreaks& lines);
};

} // namespace quorvale::php::formatter::blade
