// The folding ranges of one open document.
#pragma once

#include "protocol/FoldingRange.h"

#include <vector>

namespace quorvale::php::languageserver {

class PhpTextDocument;

class FoldingRangeProvider {
public:
    FoldingRangeProvider() = delete;

    /// For a Blade template its directive blocks first; otherwise the
    /// document is parsed if dirty and its run of use statements folds; then
    /// the token folds of the PHP text, mapped back to the document.
    static std::vector<protocol::FoldingRange> GetFoldingRanges(PhpTextDocument& document);
};

} // namespace quorvale::php::languageserver
