#include "library/manual/model/LocalizedString.h"

#include "text/Unicode.h"

namespace quorvale::php::manual::model {

const std::u16string* LocalizedString::GetText(std::u16string_view language) const {
    const std::optional<std::u16string>* english = nullptr;
    for (const auto& [id, text] : Entries) {
        if (text::EqualsIgnoreCase(id, language))
            return text ? &*text : nullptr;
        if (english == nullptr && text::EqualsIgnoreCase(id, u"en"))
            english = &text;
    }
    return english && *english ? &**english : nullptr;
}

} // namespace quorvale::php::manual::model
