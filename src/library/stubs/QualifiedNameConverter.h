// The text form of a qualified name inside a package stub: "\" when fully qualified, the
// namespace parts each followed by "\", then the base name; a name without any of them is null.
#pragma once

#include "support/JsonWriter.h"
#include "syntax/QualifiedName.h"

#include <optional>
#include <string_view>
#include <type_traits>

namespace quorvale::php::library {

class QualifiedNameConverter {
public:
    template <class T>
    static constexpr bool CanConvert = std::is_same_v<T, syntax::QualifiedName>;

    /// Writes the name as a JSON string, or JSON null for the empty name. Composes the text in a
    /// per-thread buffer, so writing allocates nothing once the buffer has grown.
    static void Write(languageserver::jsonrpc::JsonWriter& writer, const syntax::QualifiedName& name);

    /// Parses a text; a leading "\" makes the name fully qualified.
    static syntax::QualifiedName Read(std::u16string_view text);
};

} // namespace quorvale::php::library
