// Reads a manual book (or any text in its format) into the Content model.
#pragma once

#include "library/manual/model/Content.h"
#include "library/manual/model/JsonReadOptions.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::manual::model {

/// Keys are matched exactly; keys a type does not know are skipped; absent keys and null for a
/// text, list, map or object leave the member absent. Anything else that does not fit throws
/// JsonException and nothing of the book is returned.
class ContentJsonContext {
public:
    explicit ContentJsonContext(JsonReadOptions options) : options_(options) {}

    /// The shared strict context: no comments, no trailing commas.
    static const ContentJsonContext& Default();

    const JsonReadOptions& Options() const { return options_; }

    /// Reads one JSON value as the root of a book; a text that is just `null` gives no content.
    /// Takes the text by value: the lenient options blank comments and trailing commas in place,
    /// and spare capacity of 64 bytes spares the parser a copy.
    std::optional<Content> Read(std::string json) const;

private:
    JsonReadOptions options_;
};

} // namespace quorvale::php::manual::model
