// How permissive a book reader is about the JSON text.
#pragma once

namespace quorvale::php::manual::model {

struct JsonReadOptions {
    /// Skip "//" and "/* */" comments outside strings.
    bool AllowComments = false;
    /// Accept one "," before a closing "]" or "}".
    bool AllowTrailingCommas = false;

    friend bool operator==(const JsonReadOptions&, const JsonReadOptions&) = default;
};

} // namespace quorvale::php::manual::model
