// The TODO markers of a PHP text: `@todo` tags of doc comments, and "todo"
// or "@todo" markers at the start of line comments and of block-comment
// lines.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "text/Span.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvale::languageserver::services {

struct ToDoEntry {
    /// The tag's name in a doc comment; the whole comment otherwise.
    quorvale::php::syntax::Span Location;
    /// The marker as written ("@todo", "TODO", ...).
    std::u16string Tag;
    /// The marker, with a colon right after it for line comments.
    quorvale::php::syntax::Span TagSpan;
    /// What follows the marker, trimmed.
    std::u16string Content;
};

class ToDoProvider {
public:
    ToDoProvider() = delete;

    /// Appends the markers of `text` in text order; nothing when it holds no
    /// "todo" in any case.
    static void CollectToDoLocations(std::u16string_view text, quorvale::php::syntax::LanguageFeatures features,
                                     std::vector<ToDoEntry>& into);
};

} // namespace quorvale::languageserver::services
