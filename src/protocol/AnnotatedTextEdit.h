// A text edit that may point at a change annotation.
#pragma once

#include "protocol/TextEdit.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

struct AnnotatedTextEdit : TextEdit {
    std::optional<std::u16string> AnnotationId;

    using TextEdit::TextEdit;

    static constexpr auto JsonMembers() {
        return jsonrpc::Derived<TextEdit>(jsonrpc::Member("annotationId", &AnnotatedTextEdit::AnnotationId));
    }
};

} // namespace quorvale::languageserver::protocol
