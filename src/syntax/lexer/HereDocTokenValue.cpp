#include "syntax/lexer/HereDocTokenValue.h"

#include "text/Exceptions.h"
#include "text/Hash.h"

namespace quorvale::php::syntax {

HereDocTokenValue::HereDocTokenValue(text::SharedString label, text::SharedString indentation)
    : label_(std::move(label)), indentation_(std::move(indentation)) {
    if (label_.IsNull())
        throw ArgumentNullException("label");
    if (indentation_.IsNull())
        indentation_ = text::SharedString::EmptyString();
}

int32_t HereDocTokenValue::GetHashCode() const noexcept {
    return Hash::GetFNVHashCode(label_.View()) ^ Hash::GetFNVHashCode(indentation_.View());
}

std::shared_ptr<const HereDocTokenValue>
HereDocTokenValue::WithIndentation(const std::shared_ptr<const HereDocTokenValue>& self,
                                   std::u16string_view indentation) {
    if (self->indentation_.View() == indentation)
        return self;
    return std::make_shared<HereDocTokenValue>(self->label_, text::SharedString::Make(indentation));
}

} // namespace quorvale::php::syntax
