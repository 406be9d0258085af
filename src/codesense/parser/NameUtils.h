// Names at the caret: reserved class names and the parts of a name.
#pragma once

#include "syntax/QualifiedName.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
class TypeDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::codesense::parser {

class NameUtils {
public:
    NameUtils() = delete;
    /// "self" and "static" as the type's own name, "parent" as its base
    /// class when it has one; any other name, or none without a type,
    /// unchanged.
    static syntax::QualifiedName TranslateReserved(const syntax::QualifiedName& name,
                                                   const syntax::ast::TypeDecl* typeDecl);
    /// The namespace parts followed by the name.
    static std::vector<syntax::Name> ToNameArray(const syntax::QualifiedName& name);
    /// `text` with A-Z mapped to a-z (keywords and magic names are ASCII).
    static std::u16string ToLowerAscii(std::u16string_view text);
};

class AstUtils {
public:
    AstUtils() = delete;
    /// `$this` itself, not a property of another expression.
    static bool IsThisVariable(const syntax::ast::Expression* expression);
};

} // namespace quorvale::php::codesense::parser
