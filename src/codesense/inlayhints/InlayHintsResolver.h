// The hints an editor shows inside the text of a PHP file, read from the flow
// analysis' results: inferred return types behind routine headings, parameter
// names and "&" marks in front of call arguments, the types of assigned
// variables, of untyped closure parameters and hooked properties, and of
// `@trace` expressions. It never changes the tree or the analysis results.
#pragma once

#include "text/Span.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvale::php::syntax::ast {
class Expression;
class FunctionDecl;
class GlobalCode;
class LambdaFunctionExpr;
class TypeDecl;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::nodes {
class GlobalCodeNode;
}

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::php::nodes::tables {
class ITables;
}

namespace quorvale::php::controlflow::analysis {
class ILocalsTable;
class IRoutine;
} // namespace quorvale::php::controlflow::analysis

namespace quorvale::php::codesense::inlayhints {

/// One hint.
struct InlayHintValue {
    /// The text shown.
    std::u16string HintText;
    /// The summary of the parameter a parameter-name hint stands for; none
    /// for every other hint.
    std::optional<std::u16string> Tooltip;
    /// Character offset in the file's text at which the hint is shown.
    int32_t Offset = 0;
    /// The flag bit that turns the hint on (`HintKinds`).
    int32_t HintKind = 0;

    bool operator==(const InlayHintValue&) const = default;
};

/// The hint kinds; each equals the flag bit that turns it on.
struct HintKinds {
    static constexpr int32_t RoutineReturn = 0x1;
    static constexpr int32_t ClosureReturn = 0x2;
    static constexpr int32_t ParameterName = 0x4;
    static constexpr int32_t ByReference = 0x8;
    static constexpr int32_t AssignedValue = 0x20;
    static constexpr int32_t Trace = 0x40;
    static constexpr int32_t ClosureParameter = 0x80;
    static constexpr int32_t HookedProperty = 0x100;
    /// Only these bits produce hints.
    static constexpr int32_t Producing = 0x1FF;
    /// Modifier of 0x20: no hint for a literal or a `new` expression assigned.
    static constexpr int32_t SuppressFromLiteral = 0x400;
    /// Modifier of 0x4: no hint for a variable named like the parameter.
    static constexpr int32_t SuppressNameMatchingValue = 0x1000;
    /// Modifier of 0x4: name hints carry the parameter's summary.
    static constexpr int32_t ParameterTooltips = 0x2000;
};

/// The lists the parser recorded for a file, in source order, and where an
/// argument's hints stand.
class InlayHelpers {
public:
    InlayHelpers() = delete;

    static const std::vector<syntax::ast::FunctionDecl*>& GetDeclaredFunctions(const syntax::ast::GlobalCode* root);
    static const std::vector<syntax::ast::TypeDecl*>& GetDeclaredTypes(const syntax::ast::GlobalCode* root);
    static const std::vector<syntax::ast::LambdaFunctionExpr*>&
    GetLambdaExpressions(const syntax::ast::GlobalCode* root);
    /// The start of the accessed array of an item access (of its array,
    /// down the chain), else the start of the expression's span.
    static int32_t ExpressionStart(const syntax::ast::Expression* expression);
};

class InlayHintsResolver {
public:
    using IProject = nodes::project::IProject;
    using ITables = nodes::tables::ITables;
    using IRoutine = controlflow::analysis::IRoutine;
    using ILocalsTable = controlflow::analysis::ILocalsTable;

    /// The routine's table after its flow analysis, or null; the stop token
    /// lets a long analysis end when the request is cancelled.
    using RoutineAnalysis = std::function<std::shared_ptr<const ILocalsTable>(
        const IProject* project, const std::shared_ptr<const IRoutine>& routine, std::stop_token stop)>;
    /// The project's tables (null without a project).
    using ProjectTables = std::function<std::shared_ptr<const ITables>(const IProject* project)>;
    /// The built-in library's tables, for function lookup.
    using LibraryTables = std::function<const ITables*()>;

    /// Missing operations fail with an argument-null error naming them.
    InlayHintsResolver(RoutineAnalysis analysis, ProjectTables tables, LibraryTables library);
    /// The three operations of the editor: on-demand analysis over the
    /// project's tables, those tables, and the built-in library.
    static InlayHintsResolver CreateDefault();

    /// The on-demand analysis of the routine over the project's tables. A
    /// routine another thread is analysing right now is waited for (a stop
    /// ends the wait) instead of giving no table.
    static std::shared_ptr<const ILocalsTable>
    AnalyseOnDemand(const IProject* project, const std::shared_ptr<const IRoutine>& routine, std::stop_token stop);

    /// The hints of `file` inside `range` for the flag word, in the order
    /// produced: declared functions, type members, global code, closures.
    /// Empty without a producing bit, a file or a positive range length, or
    /// when a stop was requested at entry. A stop requested later leaves by
    /// `OperationCanceledException` at the next declaration.
    std::vector<InlayHintValue> Resolve(const nodes::GlobalCodeNode* file, syntax::Span range, int32_t flags,
                                        std::stop_token stop = {}) const;

    /// Whether the project targets PHP 7.x; none when it names no version
    /// (or major version 0).
    static std::optional<bool> IsPhp7(const ITables* tables);

    /// `text` cut to its first 28 UTF-16 units and "..." when longer than 32;
    /// a surrogate pair at the cut is kept whole by cutting one unit earlier.
    static std::u16string CutLongText(std::u16string text);

    /// Whether the analysis operation was answered with a table.
    bool TryAnalyseRoutine(const IProject* project, const std::shared_ptr<const IRoutine>& routine,
                           std::stop_token stop, std::shared_ptr<const ILocalsTable>& table) const;

private:
    class Walk;

    RoutineAnalysis analysis_;
    ProjectTables tables_;
    LibraryTables library_;
};

} // namespace quorvale::php::codesense::inlayhints
