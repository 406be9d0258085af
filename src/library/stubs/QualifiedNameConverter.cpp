/*
 * Builds the single string a stub stores for a qualified name, and parses such a string back.
 */
#include "library/stubs/QualifiedNameConverter.h"

#include <string>

namespace quorvale::php::library {

void QualifiedNameConverter::Write(languageserver::jsonrpc::JsonWriter& writer, const syntax::QualifiedName& name) {
    if (!name.Namespaces().empty() || name.IsFullyQualifiedName()) {
        thread_local std::u16string buffer;
        buffer.clear();
        // Fully qualified, with namespaces App and Models and base name User, the text becomes
        // "\App\Models\User".
        if (name.IsFullyQualifiedName())
            buffer += u'\\';
        for (const syntax::Name& part : name.Namespaces()) {
            buffer += part.View();
            buffer += u'\\';
        }
        buffer += name.Name().View();
        writer.WriteStringValue(std::u16string_view(buffer));
    } else if (!name.Name().Value().IsNull()) {
        // A base name alone needs no composing and is written straight from its own text.
        writer.WriteStringValue(name.Name().View());
    } else {
        writer.WriteNullValue();
    }
}

syntax::QualifiedName QualifiedNameConverter::Read(std::u16string_view text) {
    return syntax::QualifiedName::Parse(text, false);
}

} // namespace quorvale::php::library
