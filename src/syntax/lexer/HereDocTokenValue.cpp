/*
 * Builds, compares, hashes and re-indents heredoc values, which link from an inner heredoc to its
 * enclosing one through shared pointers.
 */
#include "syntax/lexer/HereDocTokenValue.h"

#include "text/Exceptions.h"
#include "text/Hash.h"

namespace quorvale::php::syntax {

HereDocTokenValue::HereDocTokenValue(text::SharedString label, text::SharedString indentation,
                                     std::shared_ptr<const HereDocTokenValue> enclosing)
    : label_(std::move(label)), indentation_(std::move(indentation)), enclosing_(std::move(enclosing)) {
    // The parameters have been moved from by now, so the checks must look at the members.
    if (label_.IsNull())
        throw ArgumentNullException("label");
    if (indentation_.IsNull())
        indentation_ = text::SharedString::EmptyString();
}

bool HereDocTokenValue::Equals(const HereDocTokenValue& other) const noexcept {
    // A loop, not recursion: nesting depth is the input's to choose.
    const HereDocTokenValue* a = this;
    const HereDocTokenValue* b = &other;
    // Reaching the same node, or the end of both chains together, proves the rest equal; a chain
    // that ends first makes them differ.
    while (a != b) {
        if (!a || !b || a->label_.View() != b->label_.View() || a->indentation_.View() != b->indentation_.View())
            return false;
        a = a->enclosing_.get();
        b = b->enclosing_.get();
    }
    return true;
}

// The enclosing chain is left out: values differing only there collide, but equal values still
// hash alike.
int32_t HereDocTokenValue::GetHashCode() const noexcept {
    return Hash::GetFNVHashCode(label_.View()) ^ Hash::GetFNVHashCode(indentation_.View());
}

// `self` must not be null. A new value shares the same enclosing chain.
std::shared_ptr<const HereDocTokenValue>
HereDocTokenValue::WithIndentation(const std::shared_ptr<const HereDocTokenValue>& self,
                                   std::u16string_view indentation) {
    if (self->indentation_.View() == indentation)
        return self;
    return std::make_shared<HereDocTokenValue>(self->label_, text::SharedString::Make(indentation), self->enclosing_);
}

} // namespace quorvale::php::syntax
