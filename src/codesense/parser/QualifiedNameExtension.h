// Translation of a name written at the caret into the declared name it
// means, through the naming context at the caret.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/TranslatedQualifiedName.h"
#include "text/Span.h"

#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::codesense::parser {

class QualifiedNameExtension {
public:
    QualifiedNameExtension() = delete;

    /// "\" followed by the name's text.
    static std::u16string ToFQNString(const syntax::QualifiedName& name);
    /// The last string is the name, the others the namespace parts; never
    /// fully qualified; an empty list gives the empty name.
    static syntax::QualifiedName MakeQN(std::u16string_view name);
    static syntax::QualifiedName MakeQN(std::span<const std::u16string_view> names);

    /// Unchanged when fully qualified or when the context has neither a
    /// namespace nor aliases; "self", "parent" and "static" stay; "null",
    /// "true" and "false" are global; a simple function or constant name goes
    /// into the current namespace (global without one); other names go
    /// through the type aliases.
    static syntax::QualifiedName Translate(const syntax::QualifiedName& name, const syntax::NamingContext* naming,
                                           bool functionOrConstant);
    /// With the global fallback PHP applies to a simple name inside a namespace.
    static syntax::TranslatedQualifiedName TranslateFunctionName(const syntax::QualifiedName& name, syntax::Span span,
                                                                 const syntax::NamingContext* naming);
    static syntax::TranslatedQualifiedName TranslateConstName(const syntax::QualifiedName& name, syntax::Span span,
                                                              const syntax::NamingContext* naming);
};

} // namespace quorvale::php::codesense::parser
