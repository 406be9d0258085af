// Predicates the composers ask about a token code, a token's text or a node.
#pragma once

#include "syntax/Tokens.h"

#include <string_view>

namespace quorvale::php::syntax::ast {
class LangElement;
class FunctionDecl;
class MethodDecl;
class ConstDeclList;
class EnumCaseDecl;
class FieldDeclList;
class TypeDecl;
class NamespaceDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::formatter::helpers {

class TokenExtensions {
public:
    TokenExtensions() = delete;
    using Tokens = syntax::Tokens;
    using LangElement = syntax::ast::LangElement;

    /// An if written as the else part of another (and `flag` is false).
    static bool IsIfElseChain(const LangElement* element, Tokens token, bool flag);
    /// Exactly an if, foreach, while (do-while too), for or switch.
    static bool IsControlflowStatement(const LangElement* element);
    /// The element, or else its parent, is a function or method declaration.
    static bool IsFunctionOrMethod(LangElement* element, LangElement*& declaration);
    static bool IsClassConstant(LangElement* element, syntax::ast::ConstDeclList*& list);
    static bool IsEnumCase(LangElement* element, syntax::ast::EnumCaseDecl*& enumCase);
    static bool IsProperty(LangElement* element, syntax::ast::FieldDeclList*& list);
    static bool IsTypeDecl(LangElement* element, syntax::ast::TypeDecl*& declaration);
    static bool IsNamespaceDecl(LangElement* element, syntax::ast::NamespaceDecl*& declaration);
    /// T_STRING naming a type reference.
    static bool IsType(Tokens token, const LangElement* element);
    /// The end token, or a comment, open tag, doc comment, white space or
    /// heredoc end whose text ends with a line feed and white space after it.
    static bool IsEndLine(Tokens token, std::u16string_view text) noexcept;
    static bool IsRightParenthesis(Tokens token) noexcept;
    static bool IsDelimiter(Tokens token) noexcept;
    static bool IsKeyword(Tokens token) noexcept;
    static bool IsEndControlStatement(Tokens token) noexcept;
    /// The directive at the start of a line comment, not followed by a letter or digit.
    static bool IsCommentDirective(std::u16string_view comment, std::u16string_view directive) noexcept;
};

} // namespace quorvale::php::formatter::helpers
