/*
 * Names an edit's side effect; differing tokens and braces combine as 1 | 2 = 3, so that pair
 * reads "Destructive", and a value outside 0 to 3 gives an empty text.
 */
#include "server/documents/TextChangeSideEffect.h"

namespace quorvale::php::languageserver {

std::u16string_view TextChangeSideEffectName(TextChangeSideEffect effect) noexcept {
    switch (effect) {
    case TextChangeSideEffect::None:
        return u"None";
    case TextChangeSideEffect::TokensDiffer:
        return u"TokensDiffer";
    case TextChangeSideEffect::BracesDiffer:
        return u"BracesDiffer";
    case TextChangeSideEffect::Destructive:
        return u"Destructive";
    }
    return u"";
}

} // namespace quorvale::php::languageserver
