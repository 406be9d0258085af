// A composer of the chain: consumes tokens and can hand back what it printed.
#pragma once

#include "formatter/visitor/ITokenComposer.h"

#include <string>

namespace quorvale::php::formatter {

class IFormattingComposer : public visitor::ITokenComposer {
public:
    /// The formatted text collected so far.
    virtual std::u16string GetSourceCode() = 0;
    /// The part of the document that `GetSourceCode` replaces; invalid for the whole document.
    virtual syntax::Span SourceCodeSpan() = 0;
};

} // namespace quorvale::php::formatter
