/*
 * Turns the hints that the resolver finds in a PHP file into protocol hints, and decides for each
 * whether a double click may insert its label as code. Offsets in the PHP text are mapped to
 * positions in the source document, and hints outside the asked range are dropped. An insertion
 * must pass the kind test, a trial parse of type labels and, for parameter names and return types,
 * a look at the surrounding code. That last step walks the syntax tree at most once per request. A
 * hint that fails a test is still shown, without an edit.
 */
#include "services/InlayHintProviderImpl.h"

#include "flow/validation/AnalysisDriverFactory.h"
#include "flow/validation/BasePhpAnalysis.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "parser/CodeSourceUnit.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/IErrorSink.h"
#include "syntax/TreeVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Unicode.h"
#include "text/Version.h"
#include "types/ClassRefGraph.h"
#include "types/PhpEnvironmentProjectExtensions.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <algorithm>

namespace quorvale::languageserver::services {

namespace {

using php::codesense::inlayhints::InlayHintsResolver;
using Kinds = php::codesense::inlayhints::HintKinds;

/// Counts what the parser reports.
class CountingSink final : public php::syntax::IErrorSink<php::syntax::Span> {
public:
    using IErrorSink::Error;
    void Error(php::syntax::Span, const php::syntax::ErrorInfo&, std::span<const std::u16string_view>) override {
        ++count;
    }
    int32_t count = 0;
};

/// The newest version whose features `features` holds.
quorvale::text::Version VersionOf(php::syntax::LanguageFeatures features) {
    using LF = php::syntax::LanguageFeatures;
    struct Level {
        LF mask;
        int32_t major, minor;
    };
    // Ordered newest first because the first full match is returned: a set that holds all the bits
    // of 8.0 and of 7.4, but of no newer level, gives 8.0.
    constexpr Level levels[] = {{LF::PhpLevel85, 8, 5}, {LF::PhpLevel84, 8, 4}, {LF::PhpLevel83, 8, 3},
                                {LF::PhpLevel82, 8, 2}, {LF::PhpLevel81, 8, 1}, {LF::PhpLevel80, 8, 0},
                                {LF::PhpLevel74, 7, 4}, {LF::PhpLevel73, 7, 3}, {LF::PhpLevel72, 7, 2},
                                {LF::PhpLevel71, 7, 1}, {LF::PhpLevel70, 7, 0}, {LF::PhpLevel56, 5, 6},
                                {LF::PhpLevel55, 5, 5}};
    for (const Level& level : levels)
        if ((features & level.mask) == level.mask) {
            quorvale::text::Version version;
            version.Major = level.major;
            version.Minor = level.minor;
            return version;
        }
    quorvale::text::Version oldest;
    oldest.Major = 5;
    oldest.Minor = 4;
    return oldest;
}

/// What an inserted hint must agree with in the code. The starts of the
/// arguments that may take a name: a named argument must not be followed by
/// a positional or unpacked one, so only arguments after which every
/// argument is named qualify. And per routine, its returns: a declared
/// return type must fit a bare "return;" or a returned value.
class InsertChecks final : public php::syntax::TreeVisitor {
public:
    struct Routine {
        php::syntax::Span Span;
        bool BareReturn = false;
        bool ValueReturn = false;
        bool Yields = false;
        /// A constructor or destructor, or `__clone` before 8.0, which PHP
        /// refuses to give a return type.
        bool NoReturnType = false;
    };

    explicit InsertChecks(php::syntax::LanguageFeatures features) : features_(features) {}

    // Records calls, routines, yields and returns on the way down. Every path with a node must end
    // in the base visitor's VisitElement, or whatever is nested in that node would be missed.
    void VisitElement(php::syntax::ast::LangElement* element) override {
        namespace ast = php::syntax::ast;
        if (!element)
            return;
        if (auto* call = dynamic_cast<ast::FunctionCall*>(element))
            Collect(call->CallSignature());
        else if (auto* made = ast::NodeCast<ast::NewEx>(element))
            Collect(made->CallSignature());
        const bool routine = ast::NodeCast<ast::FunctionDecl>(element) || ast::NodeCast<ast::MethodDecl>(element) ||
                             dynamic_cast<ast::LambdaFunctionExpr*>(element);
        if (routine) {
            // The entry is added before the descent, so an outer routine stands before those
            // nested in it.
            routines.push_back(Routine{element->Span()});
            if (auto* method = ast::NodeCast<ast::MethodDecl>(element))
                routines.back().NoReturnType = RefusesReturnType(method->Name().View());
            // An index is kept and not a pointer, because nested routines grow the vector. Putting
            // it back after the descent makes a return inside a closure count for the closure and
            // a later one for the enclosing function.
            const std::size_t was = current_;
            current_ = routines.size() - 1;
            TreeVisitor::VisitElement(element);
            current_ = was;
            return;
        }
        if (current_ != None && (ast::NodeCast<ast::YieldEx>(element) || ast::NodeCast<ast::YieldFromEx>(element)))
            routines[current_].Yields = true;
        // A return at file level belongs to no routine and is passed over.
        if (auto* jump = ast::NodeCast<ast::JumpStmt>(element);
            jump && jump->Type() == ast::JumpStmt::Types::Return && current_ != None)
            (jump->Expression() ? routines[current_].ValueReturn : routines[current_].BareReturn) = true;
        TreeVisitor::VisitElement(element);
    }

    /// The innermost routine whose span holds `offset` (a return hint stands
    /// after the routine's parameters, before any routine nested in it).
    const Routine* RoutineAt(int32_t offset) const {
        // Of the spans holding the offset, the one that starts last is the innermost: with spans 0
        // to 100 and 40 to 60, offset 45 gives the second and 70 the first. On equal starts the
        // later entry, the nested one, wins.
        const Routine* found = nullptr;
        for (const Routine& routine : routines)
            if (routine.Span.IsValid() && routine.Span.Start() <= offset && offset < routine.Span.End() &&
                (!found || routine.Span.Start() >= found->Span.Start()))
                found = &routine;
        return found;
    }

    // In visiting order until GetInlayHints sorts them for its binary search.
    std::vector<int32_t> starts;
    std::vector<Routine> routines;

private:
    // Walks back over the named arguments at the end and stops at the first other one, so a call
    // gives one start at most: f($a, $b) gives that of $b, f($a, b: 1) that of $a, and f($a,
    // ...$rest) none.
    void Collect(const php::syntax::ast::CallSignature& signature) {
        const auto arguments = signature.Parameters();
        for (std::size_t i = arguments.size(); i-- > 0;) {
            const php::syntax::ast::ActualParam& argument = arguments[i];
            if (argument.Named())
                continue;
            if (argument.Expression() && !argument.IsSpread() && !argument.IsPlaceholder())
                starts.push_back(php::codesense::inlayhints::InlayHelpers::ExpressionStart(argument.Expression()));
            break;
        }
    }

    bool RefusesReturnType(std::u16string_view name) const {
        if (text::EqualsIgnoreCase(name, u"__construct") || text::EqualsIgnoreCase(name, u"__destruct"))
            return true;
        return text::EqualsIgnoreCase(name, u"__clone") &&
               (features_ & php::syntax::LanguageFeatures::PhpLevel80) != php::syntax::LanguageFeatures::PhpLevel80;
    }

    // Stands for code outside every routine.
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    std::size_t current_ = None;
    php::syntax::LanguageFeatures features_;
};

/// Whether a return type written in `label` (": type") fits the routine's returns.
bool FitsReturns(std::u16string_view label, const InsertChecks::Routine* routine) {
    if (!routine)
        return true;
    if (routine->NoReturnType)
        return false;
    std::u16string_view type = text::TrimWhiteSpace(label);
    if (type.starts_with(u":"))
        type = text::TrimWhiteSpace(type.substr(1));
    // A generator may use either form of return whatever its declared type, so this case is
    // decided before the others.
    if (routine->Yields) {
        // A generator's type names what it makes; a name relative to the
        // file's namespace could name another class.
        for (const std::u16string_view made : {u"iterable", u"mixed", u"\\Generator", u"\\Iterator", u"\\Traversable"})
            if (text::EqualsIgnoreCase(type, made))
                return true;
        return false;
    }
    if (text::EqualsIgnoreCase(type, u"void"))
        return !routine->ValueReturn;
    if (text::EqualsIgnoreCase(type, u"never"))
        return !routine->ValueReturn && !routine->BareReturn;
    // Any other type forbids a bare return: ": int" fails for a routine with "return;" and passes
    // for one with "return 1;" or with no return at all.
    return !routine->BareReturn;
}

constexpr std::u16string_view ManualScheme = u"phpmanual://";

bool Before(protocol::Position a, protocol::Position b) noexcept {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

} // namespace

InlayHintProviderImpl::InlayHintProviderImpl() : resolver_(InlayHintsResolver::CreateDefault()) {}

// Matches whole values, not single bits, so a combination of kinds falls to the default and the
// hint goes out without a protocol kind.
std::optional<protocol::InlayHintKind> InlayHintProviderImpl::GetKind(int32_t hintKind) noexcept {
    switch (hintKind) {
    case 1:
    case 64:
        return protocol::InlayHintKind::Type;
    case 4:
    case 8:
    case 16:
        return protocol::InlayHintKind::Parameter;
    default:
        return std::nullopt;
    }
}

bool InlayHintProviderImpl::AllowInsert(int32_t hintKind, const php::nodes::GlobalCodeNode& file) {
    if ((hintKind & (Kinds::ByReference | Kinds::AssignedValue | Kinds::Trace)) != 0)
        return false;
    if (hintKind != Kinds::ParameterName)
        return true;
    const php::nodes::project::IProject* project =
        php::nodes::AstHelpers::GetProject(file.Root().ContainingSourceUnit());
    const auto tables = project ? project->Tables() : nullptr;
    if (!tables)
        return true;
    const auto id =
        php::controlflow::analysis::tables::PhpEnvironmentProjectExtensions::EnvironmentIdOrDefault(*tables);
    return !id.PhpVersion || id.PhpVersion->Major == 0 || id.PhpVersion->Major >= 8;
}

// Puts a type label into a small PHP snippet and accepts it only when that parses without any
// report and passes the level checks for `features`. For ": ?int" the snippet is "<?php class C {
// function f(): ?int {} }". The class around it gives types such as self a place where they are
// legal.
bool InlayHintProviderImpl::IsInsertableLabel(int32_t hintKind, std::u16string_view label,
                                              php::syntax::LanguageFeatures features) {
    std::u16string code;
    switch (hintKind) {
    case Kinds::RoutineReturn:
    case Kinds::ClosureReturn: {
        std::u16string_view type = text::TrimWhiteSpace(label);
        if (!type.starts_with(u":"))
            return false;
        type = text::TrimWhiteSpace(type.substr(1));
        if (type.empty())
            return false;
        code = u"<?php class C { function f(): " + std::u16string(type) + u" {} }";
        break;
    }
    case Kinds::ClosureParameter: {
        const std::u16string_view type = text::TrimWhiteSpace(label);
        if (type.empty())
            return false;
        code = u"<?php class C { function f(" + std::u16string(type) + u" $x) {} }";
        break;
    }
    case Kinds::HookedProperty: {
        const std::u16string_view type = text::TrimWhiteSpace(label);
        // Types a property can never have, whatever the grammar lets through.
        if (type.empty() || text::EqualsIgnoreCase(type, u"void") || text::EqualsIgnoreCase(type, u"never") ||
            text::EqualsIgnoreCase(type, u"callable"))
            return false;
        code = u"<?php class C { public " + std::u16string(type) + u" $x; }";
        break;
    }
    // The remaining kinds are not tried in a snippet; parameter names are checked against their
    // call in GetInlayHints.
    default:
        return true;
    }
    // The level checks leave a return type's union alone; it needs 8.0 as
    // anywhere else.
    if (label.find(u'|') != std::u16string_view::npos &&
        (features & php::syntax::LanguageFeatures::PhpLevel80) != php::syntax::LanguageFeatures::PhpLevel80)
        return false;
    CountingSink errors;
    const auto unit = php::syntax::CodeSourceUnit::ParseCode(std::move(code), u"", nullptr, &errors, features);
    if (!unit || !unit->Ast() || errors.count != 0)
        return false;
    // What the grammar takes at every level but a level refuses (a union
    // below 8.0, "static" below 8.0, an intersection below 8.1, ...).
    std::vector<php::nodes::validation::CommonError> refused;
    auto level = php::nodes::validation::AnalysisDriverFactory::CreatePhpAnalysisVisitor(
        VersionOf(features),
        std::make_shared<php::controlflow::ClassRefGraph>(std::make_shared<php::nodes::tables::EmptyTables>()), false);
    // The list must be set before the walk that fills it. Entries that are not errors do not
    // refuse the label.
    level->SetErrors(&refused);
    level->VisitElement(unit->Ast());
    return std::none_of(refused.begin(), refused.end(), [](const auto& error) { return error.IsError(); });
}

std::vector<protocol::InlayHint>
InlayHintProviderImpl::GetInlayHints(const php::nodes::GlobalCodeNode& file, php::syntax::Span span,
                                     const projection::ITextProjection& textMapping, const protocol::Range& range,
                                     int32_t options, std::stop_token stop, bool insertOnDoubleClick) const {
    // `name` is a view of this string's text, so `path` must stay alive while it is used.
    const quorvale::text::SharedString path = file.FilePath();
    const std::u16string_view name = path.View();
    if (name.size() >= ManualScheme.size() && text::EqualsIgnoreCase(name.substr(0, ManualScheme.size()), ManualScheme))
        options &= ~1;
    std::vector<protocol::InlayHint> result;
    const auto* code = dynamic_cast<const php::syntax::CodeSourceUnit*>(file.Root().ContainingSourceUnit());
    const php::syntax::LanguageFeatures features = code ? code->Features() : php::nodes::AstHelpers::DefaultFeatures;
    // The range is half-open, so an empty one can hold no hint, and the resolver need not run.
    if (range.Start == range.End)
        return result;
    // Filled by the first hint that needs it and shared by the rest; without such a hint the tree
    // is not walked at all.
    std::optional<InsertChecks> checks;
    for (const auto& value : resolver_.Resolve(&file, span, options, std::move(stop))) {
        const protocol::Position position = utils::ProtocolSpanUtils::ToProtocol(
            projection::TextProjectionExtensions::MapToSourceDocumentPosition(textMapping, value.Offset, true));
        // The start counts as inside and the end as outside, so two ranges that meet do not both
        // show a hint on their border.
        if (Before(position, range.Start) || !Before(position, range.End))
            continue;
        protocol::InlayHint hint;
        hint.position = position;
        hint.label = value.HintText;
        hint.kind = GetKind(value.HintKind);
        hint.tooltip = value.Tooltip.value_or(u"");
        // The cheap tests go first: a snippet is parsed only when insertion is asked for and the
        // kind allows it.
        bool insert = insertOnDoubleClick && AllowInsert(value.HintKind, file) &&
                      IsInsertableLabel(value.HintKind, value.HintText, features);
        const bool returnKind = value.HintKind == Kinds::RoutineReturn || value.HintKind == Kinds::ClosureReturn;
        if (insert && (value.HintKind == Kinds::ParameterName || returnKind)) {
            if (!checks) {
                checks.emplace(features);
                // The visitor takes non-const nodes; the cast relies on InsertChecks only reading
                // them.
                checks->VisitElement(const_cast<php::syntax::ast::GlobalCode*>(&file.Root()));
                // An outer call is collected before those nested in it, so f(g(1), 2) gives the
                // offset of 2 before that of 1. The binary search below needs them in order.
                std::sort(checks->starts.begin(), checks->starts.end());
            }
            // Looks up by the offset in the PHP text, not by the mapped position, because the
            // tree's spans and starts are counted there.
            insert = returnKind ? FitsReturns(value.HintText, checks->RoutineAt(value.Offset))
                                : std::binary_search(checks->starts.begin(), checks->starts.end(), value.Offset);
        }
        if (insert) {
            protocol::TextEdit edit;
            // A range of zero length inserts the label and replaces nothing.
            edit.Range = protocol::Range(position, position);
            edit.NewText = value.HintText;
            hint.textEdits = std::vector<protocol::TextEdit>{std::move(edit)};
        }
        result.push_back(std::move(hint));
    }
    return result;
}

} // namespace quorvale::languageserver::services
