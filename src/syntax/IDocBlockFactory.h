// Makes the doc block for one doc comment.
#pragma once

#include "text/Span.h"

#include <string_view>

namespace quorvale::php::ast::docblock {

template <class TBlock>
class IDocBlockFactory {
public:
    virtual ~IDocBlockFactory() = default;
    virtual TBlock* CreateDocBlock(syntax::Span span, std::u16string_view text) = 0;
};

} // namespace quorvale::php::ast::docblock
