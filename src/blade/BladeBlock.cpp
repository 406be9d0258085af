/*
 * Names the block kinds and formats a block as that name plus its template span in parentheses, a
 * text for diagnostics; a value outside the enum gets an empty name, not an error.
 */
#include "blade/BladeBlock.h"

namespace quorvale::php::blade {

std::u16string_view BladeBlockTypeName(BladeBlockType type) noexcept {
    switch (type) {
    case BladeBlockType::PHP:
        return u"PHP";
    case BladeBlockType::String:
        return u"String";
    case BladeBlockType::Comment:
        return u"Comment";
    case BladeBlockType::Keyword:
        return u"Keyword";
    case BladeBlockType::Use:
        return u"Use";
    }
    return u"";
}

std::u16string BladeBlock::ToString() const {
    std::u16string result(BladeBlockTypeName(Type));
    result += u" (";
    result += Span.ToString();
    result += u")";
    return result;
}

} // namespace quorvale::php::blade
