// Syntax helpers of the refactorings: symbols written in strings, promoted
// constructor parameters.
#pragma once

#include "syntax/NodeKind.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class DirectFcnCall;
class EchoStmt;
class FormalParam;
class GlobalCode;
class LangElement;
class StringLiteral;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring::helpers {

/// A symbol written inside a string literal.
struct DynamicInfo {
    const syntax::ast::StringLiteral* Literal = nullptr;
    ::quorvale::languageserver::protocol::NodeKind Kind = ::quorvale::languageserver::protocol::NodeKind::Unknown;
    /// The name's text inside the literal.
    syntax::Span Span = syntax::Span::Invalid();
};

/// A constant named by `define`, `defined` or `constant`.
struct DynamicConstInfo final : DynamicInfo {
    std::u16string Name;
    /// The class that owns a class constant (one fully qualified name); empty
    /// for a global constant.
    std::vector<syntax::QualifiedName> TypeNames;
};

/// The class before "::" in such a string.
struct DynamicTypeInfo final : DynamicInfo {
    syntax::QualifiedName Name;
};

class AstUtils {
public:
    AstUtils() = delete;

    /// The literal's value, viewed in place when the literal keeps it as
    /// UTF-16 text, else copied into `holder`.
    static std::u16string_view TextOf(const syntax::ast::StringLiteral& literal, std::u16string& holder);
    /// A null call fails with an argument-null error naming "DirectFcnCall".
    static std::optional<DynamicConstInfo> GetConstInfo(const syntax::ast::DirectFcnCall* call);
    static std::optional<DynamicTypeInfo> GetTypeInfo(const syntax::ast::DirectFcnCall* call);
    /// The index of the promoted parameter named `name` (ordinal) of a
    /// constructor; -1 otherwise.
    static int32_t IndexOfConstructorProperty(const syntax::ast::LangElement* routine, std::u16string_view name);
    /// The index of the parameter named `name` (ordinal); -1 when none.
    static int32_t FindIndexOfParameter(std::span<syntax::ast::FormalParam* const> parameters,
                                        std::u16string_view name) noexcept;
    /// The parameters of a function, method, closure, arrow function or
    /// property hook; empty for anything else.
    static std::span<syntax::ast::FormalParam* const> ParametersOf(const syntax::ast::LangElement* routine);
    /// A function, method, closure, arrow function or property hook.
    static bool IsFunctionLike(const syntax::ast::LangElement* element);
    /// An echo statement written with the keyword (in any letter case), not
    /// the short echo tag or text outside the tags; `root` is the tree
    /// whose source unit holds the text.
    static bool IsEchoKeyword(const syntax::ast::EchoStmt& x, const syntax::ast::GlobalCode* root);
    /// The visibility bits say private.
    static bool IsPrivate(syntax::PhpMemberAttributes modifiers) noexcept {
        return (static_cast<int32_t>(modifiers) & 3) == static_cast<int32_t>(syntax::PhpMemberAttributes::Private);
    }
    /// A promoted constructor parameter declared private.
    static bool IsPrivateParameter(const syntax::ast::FormalParam& parameter) noexcept;
};

} // namespace quorvale::php::refactoring::helpers
