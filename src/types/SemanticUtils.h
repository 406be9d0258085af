// Counting helpers over call arguments and parameters, and what a method's
// returns tell about it.
#pragma once

#include "syntax/ast/CallSignature.h"
#include "syntax/ast/Declarations.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::ast::docblock {
class IDocBlock;
}

namespace quorvale::php::nodes::tables {
class ITableTypeMember;
}

namespace quorvale::php::controlflow {
class ControlFlowGraph;
}

namespace quorvale::php::nodes::environments {
struct PhpEnvironmentId;
}

namespace quorvale::php::syntax::ast {
class EncapsedExpression;
class Expression;
class ReservedTypeRef;
class TypeRef;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::controlflow::analysis::helpers {

class SemanticUtils {
public:
    /// The position after the last argument that holds an expression (also
    /// a named one); 0 for none. A trailing empty argument, as a parse error
    /// leaves it, does not count.
    static int32_t GetParamsCount(std::span<const syntax::ast::ActualParam> arguments) noexcept {
        for (std::size_t i = arguments.size(); i > 0; --i)
            if (arguments[i - 1].Expression())
                return static_cast<int32_t>(i);
        return 0;
    }

    /// The position after the last parameter that is present; 0 for none.
    static int32_t GetParamsCount(syntax::ast::NodeArray<syntax::ast::FormalParam> parameters) noexcept {
        for (std::size_t i = parameters.size(); i > 0; --i)
            if (parameters[i - 1])
                return static_cast<int32_t>(i);
        return 0;
    }

    /// The position of the first argument whose expression is `expression`
    /// itself, with that argument; -1 and an empty argument otherwise.
    static int32_t GetParamByExpression(const syntax::ast::CallSignature& signature,
                                        const syntax::ast::Expression* expression,
                                        syntax::ast::ActualParam& argument) noexcept {
        std::span<const syntax::ast::ActualParam> arguments = signature.Parameters();
        for (std::size_t i = 0; expression && i < arguments.size(); ++i)
            if (arguments[i].Expression() == expression) {
                argument = arguments[i];
                return static_cast<int32_t>(i);
            }
        argument = syntax::ast::ActualParam();
        return -1;
    }

    /// The position after the last parameter that is present and has a
    /// name; 0 for none.
    static int32_t GetRealParamsCount(syntax::ast::NodeArray<syntax::ast::FormalParam> parameters) noexcept {
        for (std::size_t i = parameters.size(); i > 0; --i)
            if (parameters[i - 1] && !parameters[i - 1]->Name().View().empty())
                return static_cast<int32_t>(i);
        return 0;
    }

    /// The number of parameters a call must pass: up to the last one without a
    /// default value that is not variadic (a default before a required
    /// parameter makes nothing optional, as PHP counts it), stopping at an
    /// absent one.
    static int32_t GetRequiredParamsCount(syntax::ast::NodeArray<syntax::ast::FormalParam> parameters) noexcept;
    /// The first attribute whose class's simple name is `name` (ignoring case).
    static bool HasAttribute(syntax::ast::NodeArray<syntax::ast::AttributeGroup> groups, std::u16string_view name,
                             const syntax::ast::AttributeElement*& attribute);
    /// The first attribute of exactly that class.
    static bool HasAttribute(syntax::ast::NodeArray<syntax::ast::AttributeGroup> groups,
                             const syntax::QualifiedName& name, const syntax::ast::AttributeElement*& attribute);
    /// A `Deprecated` attribute (its string reason, when given) or a
    /// `@deprecated` tag (its text).
    static bool IsDeprecated(const syntax::ast::LangElement* element, std::optional<std::u16string>& reason);
    /// The declared type is `never`.
    static bool NeverReturns(const syntax::ast::TypeRef* typeHint) noexcept;
    /// Some `@return` tag says "never" or "never-return".
    static bool NeverReturns(const php::ast::docblock::IDocBlock* block);
    /// A `NoReturn` attribute without arguments.
    static bool NeverReturns(syntax::ast::NodeArray<syntax::ast::AttributeGroup> groups);
    /// A type member that is neither private, static nor final.
    static bool CanBeOverriden(const nodes::tables::ITableTypeMember* member);

    /// Whether `typeHint`, through nullable wrappers (which set `nullable`) and,
    /// when `followTranslated`, through translated references, is the
    /// reserved type `kind` (parent 0, self 1, static 2).
    static bool IsReservedType(const syntax::ast::TypeRef* typeHint, int32_t kind, bool followTranslated,
                               bool& nullable) noexcept;

    /// Whether the environment's PHP is at least major.minor: unknown (none)
    /// without a version, for major version 0, and for an environment whose
    /// language is not PHP; callers that need a plain answer read unknown as no.
    static std::optional<bool> IsPhpVersionOrHigher(const nodes::environments::PhpEnvironmentId& environment,
                                                    int32_t major, int32_t minor) noexcept;

    /// Whether the parentheses `expression` can go without changing what the
    /// code means, for the language level of `environment`.
    static bool IsUnnecessary(const syntax::ast::EncapsedExpression& expression,
                              const nodes::environments::PhpEnvironmentId& environment);

    /// Whether the body has a return and every return gives `$this` or a
    /// `new static`; a return without a value answers no. Returns of nested
    /// functions and closures do not count.
    static bool ReturnsStatic(const syntax::ast::MethodDecl& method);

    /// False when the statement lies in a block no path reaches; a null
    /// graph is an argument-null error naming "cfg".
    static bool IsReachable(ControlFlowGraph* cfg, const syntax::ast::Statement& statement);
};

} // namespace quorvale::php::controlflow::analysis::helpers
