// Re-indenting a block of lines of a snapshot: the lines between an opening
// and a closing line move to one level deeper than the opening line, keeping
// their indentation relative to each other; the closing line moves to the
// opening line's level.
#pragma once

#include "formatter/settings/IFormatSettings.h"
#include "text/ITextSnap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::formatter::helpers {

/// The lines of a text with their current leading white space, changed in
/// place by one or more block re-indentations and then turned into one set of
/// changes.
class IndentedLines {
public:
    explicit IndentedLines(const text::snapshot::ITextSnap& snapshot);

    int32_t Count() const noexcept { return static_cast<int32_t>(lines_.size()); }
    /// Re-indents the lines after `startLine` through `endLine`. Lines marked
    /// in `keep` (by line number; shorter vectors keep nothing beyond their
    /// end) keep their white space and do not count for the block's least
    /// indentation.
    void IndentBlock(settings::IFormatSettings& settings, int32_t startLine, int32_t endLine,
                     const std::vector<bool>* keep);
    /// One change per line whose white space differs from the original.
    std::vector<text::snapshot::TextSnapChange> Changes() const;

private:
    struct Line {
        int32_t Start = 0;
        /// The white space run at the start of the line, as it was and as it is now.
        std::u16string Original;
        std::u16string Whitespace;
        bool Blank = false;
    };

    std::vector<Line> lines_;
};

class SnapshotExtensions {
public:
    SnapshotExtensions() = delete;

    /// One block: the next version of the snapshot with all changes at once
    /// (a version is made even when nothing changes). A start line that is
    /// negative or not above the end line gives the snapshot itself. Missing
    /// arguments fail naming "ITextSnap" and "IFormatSettings".
    static std::shared_ptr<text::snapshot::ITextSnap> IndentBlock(std::shared_ptr<text::snapshot::ITextSnap> snapshot,
                                                                  std::shared_ptr<settings::IFormatSettings> settings,
                                                                  int32_t startLine, int32_t endLine,
                                                                  const std::vector<bool>* keep = nullptr);
};

} // namespace quorvale::php::formatter::helpers
