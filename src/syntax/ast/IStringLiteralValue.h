// The value of a string literal that may hold raw bytes besides text.
#pragma once

#include <string>

namespace quorvale::php::syntax::ast {

class IStringLiteralValue {
public:
    virtual ~IStringLiteralValue() = default;

    /// True when the value holds raw bytes that are not text of their own.
    virtual bool Contains8bitText() const = 0;
    /// The value as text, raw bytes decoded with the source's encoding.
    virtual std::u16string ToString() const = 0;
};

} // namespace quorvale::php::syntax::ast
