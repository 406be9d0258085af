/*
 * Answers yes-or-no questions about token codes, token texts and syntax nodes, holding no state
 * between calls. Node predicates look at the element and, for declarations, its direct parent,
 * handing back the node they found through a reference parameter. Token predicates compare codes
 * against fixed lists or a code range. The text predicates scan for a trailing line feed or a
 * leading comment directive.
 */
#include "formatter/helpers/TokenExtensions.h"

#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRef.h"
#include "text/Unicode.h"

#include <typeinfo>

namespace quorvale::php::formatter::helpers {

using namespace syntax::ast;
using syntax::Tokens;

namespace {
// Tries the element itself before its parent and goes no higher, so a node two levels below the
// declaration is not matched.
template <class T>
T* SelfOrParent(LangElement* element) {
    if (!element)
        return nullptr;
    if (auto* found = NodeCast<T>(element))
        return found;
    return NodeCast<T>(element->ContainingElement());
}

bool IsIn(Tokens token, std::initializer_list<Tokens> list) noexcept {
    for (Tokens t : list)
        if (t == token)
            return true;
    return false;
}
} // namespace

bool TokenExtensions::IsIfElseChain(const LangElement* element, Tokens token, bool flag) {
    // The other if must be the direct container; an if inside a block whose parent is an if does
    // not qualify.
    return !flag && token == Tokens::T_IF && NodeCast<IfStmt>(element) && element->ContainingElement() &&
           NodeCast<IfStmt>(element->ContainingElement());
}

bool TokenExtensions::IsControlflowStatement(const LangElement* element) {
    if (!element)
        return false;
    // typeid compares the exact dynamic type, so a class derived from one of these would not
    // match. The null test has to come first because typeid of a dereferenced null pointer throws.
    const std::type_info& type = typeid(*element);
    return type == typeid(IfStmt) || type == typeid(ForeachStmt) || type == typeid(WhileStmt) ||
           type == typeid(ForStmt) || type == typeid(SwitchStmt);
}

bool TokenExtensions::IsFunctionOrMethod(LangElement* element, LangElement*& declaration) {
    // Cleared first so that a false result leaves null, not the caller's earlier value.
    declaration = nullptr;
    // The element comes before its parent, so a function declared directly inside another yields
    // the inner one.
    for (LangElement* candidate : {element, element ? element->ContainingElement() : nullptr})
        if (candidate && (NodeCast<FunctionDecl>(candidate) || NodeCast<MethodDecl>(candidate))) {
            declaration = candidate;
            return true;
        }
    return false;
}

bool TokenExtensions::IsClassConstant(LangElement* element, ConstDeclList*& list) {
    // The reference parameter is overwritten on failure as well, with null; the four predicates
    // that follow behave the same way.
    list = SelfOrParent<ConstDeclList>(element);
    return list != nullptr;
}
bool TokenExtensions::IsEnumCase(LangElement* element, EnumCaseDecl*& enumCase) {
    enumCase = SelfOrParent<EnumCaseDecl>(element);
    return enumCase != nullptr;
}
bool TokenExtensions::IsProperty(LangElement* element, FieldDeclList*& list) {
    list = SelfOrParent<FieldDeclList>(element);
    return list != nullptr;
}
bool TokenExtensions::IsTypeDecl(LangElement* element, TypeDecl*& declaration) {
    declaration = SelfOrParent<TypeDecl>(element);
    return declaration != nullptr;
}
bool TokenExtensions::IsNamespaceDecl(LangElement* element, NamespaceDecl*& declaration) {
    declaration = SelfOrParent<NamespaceDecl>(element);
    return declaration != nullptr;
}

bool TokenExtensions::IsType(Tokens token, const LangElement* element) {
    return token == Tokens::T_STRING && NodeCast<TypeRef>(element);
}

bool TokenExtensions::IsEndLine(Tokens token, std::u16string_view text) noexcept {
    // The end token counts as a line end whatever its text is.
    if (token == Tokens::END)
        return true;
    // Every composer asks this of every token it passes on: a switch, and
    // the common blanks tested before the full white-space table.
    switch (token) {
    case Tokens::T_COMMENT:
    case Tokens::T_OPEN_TAG:
    case Tokens::T_DOC_COMMENT:
    case Tokens::T_WHITESPACE:
    case Tokens::T_END_HEREDOC:
        break;
    default:
        return false;
    }
    // Only the text after the last line feed matters: "// a\n  " ends a line, "\n  x" does not,
    // and a lone "\r" is not taken for a line end.
    std::size_t last = text.rfind(u'\n');
    if (last == std::u16string_view::npos)
        return false;
    for (std::size_t i = last + 1; i < text.size(); ++i)
        if (text[i] != u' ' && text[i] != u'\t' && !text::IsWhiteSpace(text[i]))
            return false;
    return true;
}

bool TokenExtensions::IsRightParenthesis(Tokens token) noexcept {
    // Accepts square and curly closers as well as the round one.
    return IsIn(token, {Tokens::T_RPAREN, Tokens::T_RBRACKET, Tokens::T_RBRACE});
}

bool TokenExtensions::IsDelimiter(Tokens token) noexcept {
    return IsIn(token, {Tokens::T_COLON, Tokens::T_SEMI, Tokens::T_DOUBLE_COLON});
}

bool TokenExtensions::IsKeyword(Tokens token) noexcept {
    auto code = static_cast<int32_t>(token);
    // Relies on the numeric order of the Tokens enum: every code from T_EXIT through T_TRAIT
    // counts, so renumbering or inserting codes there changes the answer. Keywords outside that
    // range must be listed below.
    if (code >= static_cast<int32_t>(Tokens::T_EXIT) && code <= static_cast<int32_t>(Tokens::T_TRAIT))
        return true;
    // This list is wider than the table in TokenFacts: T_YIELD_FROM and T_PUBLIC_SET, for
    // instance, count here but have no entry there.
    return IsIn(token, {Tokens::T_PUBLIC_SET, Tokens::T_PROTECTED_SET, Tokens::T_PRIVATE_SET,  Tokens::T_REQUIRE_ONCE,
                        Tokens::T_REQUIRE,    Tokens::T_EVAL,          Tokens::T_INCLUDE_ONCE, Tokens::T_INCLUDE,
                        Tokens::T_LOGICAL_OR, Tokens::T_LOGICAL_XOR,   Tokens::T_LOGICAL_AND,  Tokens::T_PRINT,
                        Tokens::T_YIELD,      Tokens::T_YIELD_FROM,    Tokens::T_INSTANCEOF,   Tokens::T_NEW,
                        Tokens::T_CLONE,      Tokens::T_ELSEIF,        Tokens::T_ELSE,         Tokens::T_ENDIF,
                        Tokens::T_PUBLIC,     Tokens::T_PRIVATE,       Tokens::T_FINAL,        Tokens::T_ABSTRACT,
                        Tokens::T_IF,         Tokens::T_ECHO,          Tokens::T_EXTENDS,      Tokens::T_IMPLEMENTS,
                        Tokens::T_INTERFACE,  Tokens::T_LIST,          Tokens::T_ARRAY,        Tokens::T_CALLABLE,
                        Tokens::T_ENUM,       Tokens::T_NAMESPACE,     Tokens::T_MATCH,        Tokens::T_READONLY});
}

bool TokenExtensions::IsEndControlStatement(Tokens token) noexcept {
    // T_ELSE and T_ELSEIF belong here because they close the preceding branch, just as the
    // T_END... codes close a whole statement.
    return IsIn(token, {Tokens::T_ELSEIF, Tokens::T_ELSE, Tokens::T_ENDIF, Tokens::T_ENDWHILE, Tokens::T_ENDFOREACH,
                        Tokens::T_ENDFOR, Tokens::T_ENDSWITCH});
}

bool TokenExtensions::IsCommentDirective(std::u16string_view comment, std::u16string_view directive) noexcept {
    // An empty directive would match at once at position 0, so it is refused.
    if (directive.empty() || comment.size() < directive.size())
        return false;
    std::size_t at = std::u16string_view::npos;
    // Finds the first occurrence, ignoring case; only that one is examined further.
    for (std::size_t i = 0; i + directive.size() <= comment.size(); ++i)
        if (text::EqualsIgnoreCase(comment.substr(i, directive.size()), directive)) {
            at = i;
            break;
        }
    if (at == std::u16string_view::npos)
        return false;
    for (std::size_t i = 0; i < at; ++i) {
        char16_t c = comment[i];
        if (c != u' ' && c != u'\t' && c != u'#' && c != u'/')
            return false;
    }
    std::size_t after = at + directive.size();
    // Must precede the read of comment[after], which would be out of range when the directive ends
    // the comment.
    if (after == comment.size())
        return true;
    // Rejects a longer word that merely begins with the directive, such as "abcd" for "abc".
    char16_t next = comment[after];
    return !text::IsLetter(next) && !text::IsDecimalDigit(next);
}

} // namespace quorvale::php::formatter::helpers
