/*
 * Stores one edit after checking only its length; CreateNext checks where it lies against the
 * text.
 */
#include "text/TextSnapChange.h"

#include "text/Exceptions.h"

namespace quorvale::text::snapshot {

TextSnapChange::TextSnapChange(php::syntax::Span span, std::u16string newText)
    : newText_(std::move(newText)), span_(span) {
    if (span.Length() < 0)
        throw ArgumentOutOfRangeException("span");
}

} // namespace quorvale::text::snapshot
