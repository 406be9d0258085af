#include "refactoring/codeactions/extract/ExtractResolver.h"

#include "flow/PhpMemberResolution.h"
#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "refactoring/codeactions/CodeActionsHelper.h"
#include "refactoring/codeactions/extract/ExtractCodeAction.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRef.h"
#include "syntax/query/QueryExtensions.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/SemanticUtils.h"
#include "types/cfg/ControlFlowGraph.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <array>

namespace quorvale::php::refactoring::codeactions::extract {

using namespace syntax::ast;
using syntax::Span;

namespace {

bool Touch(Span a, Span b) noexcept {
    return a.End() >= b.Start() && b.End() >= a.Start();
}

/// A simple-syntax namespace stands for its body.
LangElement* AsBody(LangElement* node) {
    if (auto* ns = NodeCast<NamespaceDecl>(node); ns && ns->IsUnbracketed() && ns->Body())
        return ns->Body();
    return node;
}

Span Measure(LangElement* child) {
    if (auto* ns = NodeCast<NamespaceDecl>(child); ns && ns->IsUnbracketed())
        return syntax::SyntaxFacts::EntireSpan(ns);
    return child->Span();
}

bool IsLoopOrSwitch(const LangElement* element) {
    return NodeCast<WhileStmt>(element) || NodeCast<ForStmt>(element) || NodeCast<ForeachStmt>(element) ||
           NodeCast<SwitchStmt>(element);
}

bool IsBreakOrContinue(const LangElement* element) {
    const auto* jump = NodeCast<JumpStmt>(element);
    return jump && jump->Type() != JumpStmt::Types::Return;
}

/// Also what PHP allows only outside functions: `const` statements and
/// `__halt_compiler()`.
bool IsDeclaration(const LangElement* element) {
    return NodeCast<FunctionDecl>(element) || NodeCast<MethodDecl>(element) || NodeCast<PropertyHookDecl>(element) ||
           NodeCast<DeclareStmt>(element) || NodeCast<UseStatement>(element) || NodeCast<NamespaceDecl>(element) ||
           dynamic_cast<const TypeMemberDecl*>(element) || NodeCast<NamedTypeDecl>(element) ||
           NodeCast<GlobalConstDeclList>(element) || NodeCast<HaltCompiler>(element);
}

/// Functions that read or change the calling routine's own variables or arguments.
bool SeesRoutineScope(std::u16string_view name) {
    static constexpr std::array<std::u16string_view, 6> names{u"compact",       u"extract",       u"get_defined_vars",
                                                              u"func_get_args", u"func_num_args", u"func_get_arg"};
    for (std::u16string_view known : names)
        if (::quorvale::text::EqualsIgnoreAsciiCase(name, known))
            return true;
    return false;
}

bool IsInlineHtml(const LangElement* element) {
    return NodeCast<EchoStmt::HtmlCode>(element) != nullptr;
}

bool InStatementList(const LangElement* element) {
    const LangElement* parent = element->ContainingElement();
    return !parent || dynamic_cast<const BlockStmt*>(parent) || NodeCast<GlobalCode>(parent) ||
           dynamic_cast<const SwitchItem*>(parent);
}

/// Whether the statements' text begins and ends in PHP code, as a function
/// body must: not with inline HTML, an opening tag (`<?=` of a short echo)
/// or a closing tag that ends the last statement.
bool InPhpCode(const std::vector<LangElement*>& elements) {
    if (IsInlineHtml(elements.front()) || IsInlineHtml(elements.back()))
        return false;
    const DocumentText document(nullptr, elements.front());
    const Span span = Span::FromBounds(ExtractFunctionCodeAction::Extent(elements.front()).Start(),
                                       ExtractFunctionCodeAction::Extent(elements.back()).End());
    std::u16string_view text = document.Of(span);
    while (!text.empty() &&
           (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\r' || text.back() == u'\n'))
        text.remove_suffix(1);
    return !text.starts_with(u"<?") && !text.ends_with(u"?>");
}

/// Whether a declaration written at `position` would be HTML: the statement
/// there opens the PHP code itself (`<?= ... ?>`).
bool OutsidePhpCode(const LangElement* element, int32_t position) {
    const DocumentText document(nullptr, element);
    return position >= 0 && document.Text().substr(static_cast<std::size_t>(position)).starts_with(u"<?");
}

struct Scan {
    ExtractRefusal Refusal = ExtractRefusal::None;
    bool HasReturn = false;
    bool UsesThis = false;
};

/// One walk over the elements and everything inside them.
Scan ScanElements(const std::vector<LangElement*>& elements) {
    Scan scan;
    struct Item {
        LangElement* Element;
        int32_t Loops;  // loops and switches inside the selection around it
        bool InClosure; // in a closure's body: its own scope and jumps
        bool InArrow;   // in an arrow function's result: its own scope, the same `$this`
    };
    std::vector<Item> pending;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        pending.push_back({*it, 0, false, false});
    std::vector<LangElement*> children;
    auto refuse = [&](ExtractRefusal why) {
        if (scan.Refusal == ExtractRefusal::None)
            scan.Refusal = why;
    };
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        LangElement* element = item.Element;
        if (!element)
            continue;
        const bool ownScope = item.InClosure || item.InArrow;
        if (IsDeclaration(element)) {
            refuse(ExtractRefusal::NotExtractable);
            continue;
        }
        if (!item.InClosure) {
            if (auto* jump = NodeCast<JumpStmt>(element)) {
                if (jump->Type() == JumpStmt::Types::Return) {
                    if (!jump->Expression())
                        refuse(ExtractRefusal::PartialReturn);
                    scan.HasReturn = true;
                } else {
                    int32_t level = 1;
                    if (jump->Expression()) {
                        auto* literal = NodeCast<LongIntLiteral>(jump->Expression());
                        level =
                            literal ? static_cast<int32_t>(std::min<int64_t>(literal->Value(), INT32_MAX)) : INT32_MAX;
                    }
                    if (level > item.Loops)
                        refuse(ExtractRefusal::Jump);
                }
            } else if (NodeCast<GotoStmt>(element) || NodeCast<LabelStmt>(element)) {
                refuse(ExtractRefusal::Jump);
            }
        }
        if (!ownScope) {
            if (auto* indirect = NodeCast<IndirectVarUse>(element); indirect && !indirect->IsMemberOf())
                refuse(ExtractRefusal::RoutineScope);
            else if (auto* call = dynamic_cast<DirectFcnCall*>(element);
                     call && !call->IsMemberOf() && SeesRoutineScope(call->SimpleName().View()))
                refuse(ExtractRefusal::RoutineScope);
            else if (auto* pseudo = NodeCast<PseudoConstUse>(element);
                     pseudo && (pseudo->Type() == PseudoConstUse::Types::Function ||
                                pseudo->Type() == PseudoConstUse::Types::Method))
                refuse(ExtractRefusal::RoutineScope);
            else if (NodeCast<IncludingEx>(element) || NodeCast<EvalEx>(element))
                refuse(ExtractRefusal::RoutineScope);
        }
        if (!item.InClosure)
            if (auto* use = dynamic_cast<DirectVarUse*>(element);
                use && !use->IsMemberOf() && use->Variable().View() == u"this")
                scan.UsesThis = true;
        children.clear();
        syntax::query::QueryExtensions::Children(element, &children);
        auto* lambda = dynamic_cast<LambdaFunctionExpr*>(element);
        const bool arrow = lambda && lambda->Operation() == Operations::ArrowFunc;
        const int32_t loops = item.Loops + (IsLoopOrSwitch(element) ? 1 : 0);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const bool body = lambda && *it == lambda->Body();
            pending.push_back({*it, loops, item.InClosure || (body && !arrow), item.InArrow || (body && arrow)});
        }
    }
    return scan;
}

/// Every path through the statements ends in a `return` (or a throw).
bool AllPathsReturn(const std::vector<LangElement*>& elements) {
    std::vector<Statement*> statements;
    for (LangElement* element : elements)
        if (Statement* statement = element->AsStatement())
            statements.push_back(statement);
    EmptyStmt end(Span::Invalid());
    statements.push_back(&end);
    auto graph = controlflow::ControlFlowGraph::Build(statements);
    return !controlflow::analysis::helpers::SemanticUtils::IsReachable(graph.get(), end);
}

bool IsVariableLike(const Expression* expression) {
    return dynamic_cast<const VariableUse*>(expression) != nullptr;
}

/// Whether an expression stands where a call cannot replace it: a place that
/// is written, a constant expression, a part of an interpolated string, or
/// a `break`/`continue` level.
bool InFixedContext(Expression* expression) {
    for (LangElement* parent = expression->ContainingElement(); parent; parent = parent->ContainingElement()) {
        // A part of a quoted string or heredoc: a call there is text.
        if (dynamic_cast<StringEncapsedExpression*>(parent))
            return true;
        if (NodeCast<FormalParam>(parent) || NodeCast<AttributeGroup>(parent) || NodeCast<AttributeElement>(parent) ||
            NodeCast<StaticVarDecl>(parent) || dynamic_cast<TypeMemberDecl*>(parent) ||
            dynamic_cast<ConstantDecl*>(parent))
            return true;
        if (parent->AsStatement() || dynamic_cast<LambdaFunctionExpr*>(parent) || NodeCast<PropertyHookDecl>(parent))
            break;
        if (auto* concat = NodeCast<ConcatEx>(parent);
            concat && dynamic_cast<StringEncapsedExpression*>(concat->ContainingElement()))
            return true;
    }
    LangElement* parent = expression->ContainingElement();
    if (!parent)
        return false;
    // A `break`/`continue` level, or the text outside the PHP tags.
    if (IsBreakOrContinue(parent) || IsInlineHtml(parent))
        return true;
    // Places that are written or taken by reference.
    for (LangElement* at = expression; at; at = at->ContainingElement()) {
        LangElement* up = at->ContainingElement();
        if (!up)
            break;
        if (auto* assign = dynamic_cast<AssignEx*>(up); assign && assign->Target() == at)
            return true;
        if (auto* ref = NodeCast<RefAssignEx>(up); ref && ref->RValue() == at)
            return true;
        if (NodeCast<IncDecEx>(up) || NodeCast<UnsetStmt>(up) || NodeCast<IssetEx>(up) || NodeCast<GlobalStmt>(up))
            return true;
        if (auto* foreach = NodeCast<ForeachStmt>(up); foreach && foreach->Enumeree() != at && foreach->Body() != at)
            return true;
        if (auto* list = NodeCast<ArrayEx>(up); list && !(list->ArrayFlags() & ArrayEx::IsArray))
            return true;
        if (IsVariableLike(at->AsExpression()) && (dynamic_cast<FunctionCall*>(up) || NodeCast<NewEx>(up)))
            return true;
        // An item or a property of a written variable is written too.
        auto* item = dynamic_cast<ItemUse*>(up);
        if (!(item && item->Array() == at))
            break;
    }
    return false;
}

/// By reference unless the project's tables, or else the library's core
/// book (known whether or not the project enables it), name a function of
/// that name whose parameter at the position is taken by value; methods,
/// `new` and named arguments are not resolved.
ExtractFlowAnalysis::ByRefTest ByRefTestOf(const nodes::project::IProject* project) {
    std::shared_ptr<const nodes::tables::ITables> tables = project ? project->Tables() : nullptr;
    std::shared_ptr<const library::LibraryNode> core;
    library::LibraryNodesProvider::Instance().TryGetBook(u"", core);
    if (!tables && !core)
        return nullptr;
    return [tables, core](const LangElement& call, int32_t index) {
        const auto* direct = dynamic_cast<const DirectFcnCall*>(&call);
        if (!direct || direct->IsMemberOf())
            return true;
        for (const ActualParam& argument : direct->CallSignature().Parameters())
            if (argument.Named() || argument.IsSpread())
                return true;
        bool found = false;
        const nodes::tables::ITables* builtIn = core.get();
        auto function = controlflow::analysis::helpers::PhpMemberResolution::GetFunction(
            tables ? *tables : *builtIn, tables ? builtIn : nullptr, direct->FullName(), found);
        return !function || function->IsParamByRef(index);
    };
}

bool IsTraitBelow82(const LangElement* element, const nodes::project::IProject* project) {
    const auto* type = LookupContainingElement<NamedTypeDecl>(element);
    if (!type || (type->MemberAttributes() & syntax::PhpMemberAttributes::Trait) != syntax::PhpMemberAttributes::Trait)
        return false;
    return !CodeActionsHelper::LanguageAllows(project, 8, 2);
}

} // namespace

Expression* ExtractResolver::SuggestNarrowExpression(LangElement* element) {
    Expression* result = nullptr;
    for (LangElement* at = element; at;) {
        if (auto* statement = NodeCast<ExpressionStmt>(at)) {
            at = statement->Expression();
            result = statement->Expression();
            continue;
        }
        break;
    }
    LangElement* subject = result ? result : element;
    if (auto* assign = dynamic_cast<AssignEx*>(subject)) {
        const auto* target = dynamic_cast<const DirectVarUse*>(assign->Target());
        if (target && !target->IsMemberOf())
            return assign->RValue();
    }
    if (auto* yield = NodeCast<YieldEx>(subject); yield && !yield->YieldKey())
        return yield->YieldValue();
    if (auto* from = NodeCast<YieldFromEx>(subject))
        return from->YieldValue();
    // Only a returned value: a `break` or `continue` level must stay a literal.
    if (auto* jump = NodeCast<JumpStmt>(subject); jump && jump->Type() == JumpStmt::Types::Return)
        return jump->Expression();
    return result;
}

bool ExtractResolver::IsConstantArray(const ArrayEx* array) {
    if (!array)
        return false;
    for (const ArrayItem& item : array->Items()) {
        if (item.IsEmpty())
            continue;
        if (item.IsByRef() || item.IsSpread())
            return false;
        if (item.Index() && !dynamic_cast<const Literal*>(item.Index()))
            return false;
        const Expression* value = item.Value();
        if (!value)
            continue;
        if (dynamic_cast<const Literal*>(value))
            continue;
        if (auto* nested = NodeCast<ArrayEx>(value); nested && IsConstantArray(nested))
            continue;
        return false;
    }
    return true;
}

bool ExtractResolver::CanBeConstant(Expression* expression, bool& allowed) {
    allowed = LookupContainingElement<ConstantDecl>(expression) == nullptr;
    if (!expression)
        return false;
    // `true`, `false` and `null` are written as constants.
    if (auto* use = NodeCast<GlobalConstUse>(expression)) {
        const std::u16string_view name = use->FullName().Name().QualifiedName().Name().View();
        if (::quorvale::text::EqualsIgnoreAsciiCase(name, u"true") ||
            ::quorvale::text::EqualsIgnoreAsciiCase(name, u"false") ||
            ::quorvale::text::EqualsIgnoreAsciiCase(name, u"null")) {
            allowed = false;
            return true;
        }
        return false;
    }
    if (dynamic_cast<Literal*>(expression)) {
        if (NodeCast<NullLiteral>(expression) || NodeCast<BoolLiteral>(expression))
            allowed = false;
        return true;
    }
    if (auto* array = NodeCast<ArrayEx>(expression);
        array && (array->ArrayFlags() & ArrayEx::IsArray) && !array->Items().empty() &&
        !NodeCast<ArrayEx>(array->ContainingElement()) && IsConstantArray(array))
        return true;
    return false;
}

bool ExtractResolver::IsExtractAvailable(GlobalCode* root, Span selection, std::shared_ptr<IExtractCodeAction>& action,
                                         const nodes::project::IProject* project, ExtractRefusal* refusal) {
    action.reset();
    if (refusal)
        *refusal = ExtractRefusal::NotExtractable;
    if (!root || !selection.IsValid())
        return false;
    LangElement* node = root;
    std::vector<LangElement*> children;
    while (node) {
        if (dynamic_cast<ConstantDecl*>(node))
            return false;
        node = AsBody(node);
        const Span span = node->Span();
        if (span.IsValid() && !Touch(span, selection))
            return false;
        const bool covered = span.IsValid() && selection.Start() <= span.Start() && selection.End() >= span.End();
        const bool contains = node->AsExpression() && span.IsValid() && span.Start() <= selection.Start() &&
                              span.End() >= selection.End();
        if (!covered) {
            children.clear();
            syntax::query::QueryExtensions::Children(node, &children);
            std::size_t first = SIZE_MAX, last = 0, count = 0;
            for (std::size_t i = 0; i < children.size(); ++i) {
                if (!children[i])
                    continue;
                const Span measured = Measure(children[i]);
                if (measured.IsValid() && Touch(measured, selection)) {
                    first = std::min(first, i);
                    last = i;
                    ++count;
                }
            }
            if (count == 1) {
                node = children[first];
                continue;
            }
            if (count > 1) {
                std::vector<LangElement*> elements(children.begin() + static_cast<std::ptrdiff_t>(first),
                                                   children.begin() + static_cast<std::ptrdiff_t>(last) + 1);
                return IsExtractAvailable(node, std::move(elements), action, project, refusal);
            }
            if (!contains)
                return false;
        }
        LangElement* container = node->ContainingElement() ? node->ContainingElement() : root;
        std::vector<LangElement*> elements;
        if (auto* block = dynamic_cast<BlockStmt*>(node))
            elements.assign(block->Statements().begin(), block->Statements().end());
        else
            elements.push_back(node);
        return IsExtractAvailable(container, std::move(elements), action, project, refusal);
    }
    return false;
}

bool ExtractResolver::IsExtractAvailable(LangElement* container, std::vector<LangElement*> elements,
                                         std::shared_ptr<IExtractCodeAction>& action,
                                         const nodes::project::IProject* project, ExtractRefusal* refusal) {
    action.reset();
    auto refuse = [&](ExtractRefusal why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    if (refusal)
        *refusal = ExtractRefusal::None;
    if (elements.empty())
        return refuse(ExtractRefusal::NotExtractable);
    // Inline HTML that a run only touches stays where it is: the new body
    // would begin or end outside PHP code.
    while (elements.size() > 1 && IsInlineHtml(elements.front()))
        elements.erase(elements.begin());
    while (elements.size() > 1 && IsInlineHtml(elements.back()))
        elements.pop_back();
    if (elements.size() == 1) {
        if (Expression* narrowed = SuggestNarrowExpression(elements[0]))
            elements = {narrowed};
    } else if (IsBreakOrContinue(elements.back())) {
        elements.pop_back();
    }
    const bool isExpression = elements.size() == 1 && elements[0] && elements[0]->AsExpression();
    if (!isExpression) {
        bool allEmpty = true;
        for (LangElement* element : elements) {
            if (!element || !element->AsStatement())
                return refuse(ExtractRefusal::NotExtractable);
            allEmpty &= NodeCast<EmptyStmt>(element) != nullptr;
        }
        if (allEmpty)
            return refuse(ExtractRefusal::NotExtractable);
        // The branches of one `if` are no run: only statements of one list
        // follow each other.
        if (elements.size() > 1)
            for (LangElement* element : elements)
                if (!InStatementList(element))
                    return refuse(ExtractRefusal::NotExtractable);
        if (!InPhpCode(elements))
            return refuse(ExtractRefusal::NotExtractable);
    }
    for (LangElement* element : elements)
        if (dynamic_cast<TypeRef*>(element) || NodeCast<CaseItem>(element) || NodeCast<DefaultItem>(element) ||
            IsBreakOrContinue(element))
            return refuse(ExtractRefusal::NotExtractable);
    const Scan scan = ScanElements(elements);
    if (scan.Refusal == ExtractRefusal::NotExtractable)
        return refuse(scan.Refusal);
    if (isExpression) {
        auto* expression = elements[0]->AsExpression();
        bool allowed = false;
        if (CanBeConstant(expression, allowed)) {
            if (!allowed || IsTraitBelow82(expression, project) || InFixedContext(expression) ||
                IsBreakOrContinue(expression->ContainingElement()))
                return refuse(ExtractRefusal::Context);
            ExtractConstantCodeAction::Placement placement;
            try {
                placement = ExtractConstantCodeAction::ResolveConstantPlacement(expression);
            } catch (const InvalidOperationException&) {
                return refuse(ExtractRefusal::NotExtractable);
            }
            if (!placement.IsClassConstant && OutsidePhpCode(expression, placement.InsertionPoint))
                return refuse(ExtractRefusal::NotExtractable);
            action = std::make_shared<ExtractConstantCodeAction>(expression);
            return true;
        }
        if (InFixedContext(expression))
            return refuse(ExtractRefusal::Context);
    }
    if (scan.Refusal != ExtractRefusal::None)
        return refuse(scan.Refusal);
    if (scan.HasReturn && !isExpression && !AllPathsReturn(elements))
        return refuse(ExtractRefusal::PartialReturn);
    if (scan.UsesThis && !NodeCast<MethodDecl>(ExtractFunctionCodeAction::NamedOwner(container)))
        return refuse(ExtractRefusal::ThisOutsideMethod);
    auto function = std::make_shared<ExtractFunctionCodeAction>(container, std::move(elements), ByRefTestOf(project));
    if (OutsidePhpCode(container, function->InsertionPoint()))
        return refuse(ExtractRefusal::NotExtractable);
    action = std::move(function);
    return true;
}

void ExtractResolver::AddCodeActions(CodeActionList& result, const nodes::project::IProject* project, GlobalCode* root,
                                     Span selection) {
    std::shared_ptr<IExtractCodeAction> action;
    if (!IsExtractAvailable(root, selection, action, project))
        return;
    if (auto* constant = dynamic_cast<IExtractConstantCodeAction*>(action.get())) {
        result.push_back(constant->WithReplaceOnlyExpression());
        result.push_back(constant->WithReplaceAllInScope());
        return;
    }
    result.push_back(std::move(action));
}

} // namespace quorvale::php::refactoring::codeactions::extract
