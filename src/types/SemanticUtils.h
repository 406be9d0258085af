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

    /// Whether the body has a return and every return gives `$this` or a
    /// `new static`; a return without a value answers no. Returns of nested
    /// functions and closures do not count.
    static bool ReturnsStatic(const syntax::ast::MethodDecl& method);

    /// False when the statement lies in a block no path reaches; a null
    /// graph is an argument-null error naming "cfg".
    static bool IsReachable(ControlFlowGraph* cfg, const syntax::ast::Statement& statement);
};

} // namespace quorvale::php::controlflow::analysis::helpers
