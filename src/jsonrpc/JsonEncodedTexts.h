// Names and values that the envelopes and the hand-written writers use on
// every message, checked at compile time to need no escaping.
#pragma once

#include "support/JsonEncodedText.h"

namespace quorvale::languageserver::jsonrpc {

// The C++ names are capitalised but the texts are the exact, case-sensitive spelling on the wire,
// so editing a text changes the protocol while renaming a constant does not.
struct JsonEncodedTexts {
    static constexpr JsonEncodedText Jsonrpc{"jsonrpc"};
    // The value that belongs to the "jsonrpc" member, and a string in JSON, not a number. It is
    // unrelated to Version below, which is a member name.
    static constexpr JsonEncodedText Version20{"2.0"};
    static constexpr JsonEncodedText Result{"result"};
    // A response repeats the id of its request; a notification carries none.
    static constexpr JsonEncodedText Id{"id"};
    static constexpr JsonEncodedText Method{"method"};
    static constexpr JsonEncodedText Params{"params"};
    static constexpr JsonEncodedText Line{"line"};
    static constexpr JsonEncodedText Character{"character"};
    static constexpr JsonEncodedText Label{"label"};
    static constexpr JsonEncodedText LabelDetails{"labelDetails"};
    static constexpr JsonEncodedText Kind{"kind"};
    static constexpr JsonEncodedText Value{"value"};
    static constexpr JsonEncodedText Data{"data"};
    static constexpr JsonEncodedText Uri{"uri"};
    static constexpr JsonEncodedText Version{"version"};
    static constexpr JsonEncodedText Detail{"detail"};
    static constexpr JsonEncodedText Tags{"tags"};
    static constexpr JsonEncodedText Description{"description"};
    static constexpr JsonEncodedText StartLine{"startLine"};
    static constexpr JsonEncodedText StartCharacter{"startCharacter"};
    static constexpr JsonEncodedText EndLine{"endLine"};
    static constexpr JsonEncodedText EndCharacter{"endCharacter"};
    static constexpr JsonEncodedText TextEdit{"textEdit"};
    // A separate member from "textEdit", despite the shared beginning: this one holds plain text,
    // the other an edit object.
    static constexpr JsonEncodedText TextEditText{"textEditText"};
    static constexpr JsonEncodedText Range{"range"};
    static constexpr JsonEncodedText NewText{"newText"};
};

} // namespace quorvale::languageserver::jsonrpc
