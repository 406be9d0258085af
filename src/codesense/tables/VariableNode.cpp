/*
 * Answers for a variable at one position in a routine: its type, keyword, description and place.
 * Two sources are filled on demand, the flow state at that position and the routine's table of
 * locals. Type and description ask the state first and the table second, while keyword and place
 * need the table alone. The const methods store what they find in the node without a lock, so one
 * node must not be used from several threads at once.
 */
#include "codesense/tables/VariableNode.h"

#include "flow/LocalsState.h"
#include "flow/LocalsTable.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/NodeSpanFactory.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/Statements.h"
#include "text/Exceptions.h"
#include "types/PHPDoc.h"
#include "types/RoutineHelpers.h"
#include "types/TypeRefContext.h"
#include "types/nodes/DynamicTablesInterfaces.h"

namespace quorvale::php::codesense::tables {

namespace analysis = controlflow::analysis;
using nodes::typeref::TypeRefMask;

VariableNode::VariableNode(std::shared_ptr<const nodes::tables::ITables> tables,
                           std::shared_ptr<const analysis::IRoutine> routine, int32_t position, text::SharedString name,
                           const nodes::tables::ISummaryTables* summaries)
    : tables_(std::move(tables)), routine_(std::move(routine)), position_(position), name_(std::move(name)),
      summaries_(summaries) {}

VariableNode::~VariableNode() = default;

// Asks for the table stored with the routine first, and takes the one inside the flow state only
// when there is none of the expected class.
const analysis::LocalsTable* VariableNode::Table() const {
    if (table_ || !routine_)
        return table_;
    if (std::shared_ptr<const analysis::ILocalsTable> stored = analysis::RoutineHelpers::GetLocalsTable(*routine_)) {
        if (auto* table = dynamic_cast<const analysis::LocalsTable*>(stored.get())) {
            // `table_` is a bare pointer, so the shared handle is kept beside it; `stored` itself
            // ends with this block and could take the table with it.
            tableOwner_ = stored;
            table_ = table;
            return table_;
        }
    }
    // This table is reached through the state, so the pointer relies on the node keeping `state_`.
    if (analysis::LocalsState* state = State())
        table_ = &state->Common().Table();
    return table_;
}

analysis::LocalsState* VariableNode::State() const {
    if (state_ || stateTried_ || !routine_ || !routine_->Element())
        return state_.get();
    // Set before the analysis runs, so a failed attempt, whether it throws or finds no state, is
    // remembered and not repeated by each later call.
    stateTried_ = true;
    analysis::State::StateAt at;
    try {
        at = analysis::State::AnalyseStateAt(nullptr, position_, routine_, tables_, 0);
    } catch (const InvalidOperationException&) {
        // A routine without any block to stop in (an empty file) has no
        // state there; the node then answers from the table alone.
        return nullptr;
    }
    if (at.State) {
        analysis_ = std::move(at.Analysis);
        state_ = std::move(at.State);
    }
    return state_.get();
}

// Returns the mask together with the context it belongs to, since the one cannot be read without
// the other. The context is borrowed from this node's state or table, so it must not be kept
// beyond the node. On false the outputs may already be written and must be ignored.
bool VariableNode::FindType(TypeRefMask& mask, const nodes::typeref::TypeRefContext*& context) const {
    if (analysis::LocalsState* state = State()) {
        mask = state->GetVarType(name_.View());
        context = &state->Common().Table().Context();
        return true;
    }
    if (const analysis::LocalsTable* table = Table()) {
        mask = table->GetVarType(name_.View());
        context = &table->Context();
        // In global code a variable without type bits counts as not found, and `GetExpectedType`
        // then answers mixed. In any other routine the empty mask is itself the answer.
        if (!mask.HasTypeBits() && routine_ && routine_->Kind() == analysis::RoutineKind::GlobalCode)
            return false;
        return true;
    }
    return false;
}

TypeRefMask VariableNode::GetExpectedType(nodes::typeref::TypeRefContext& table,
                                          const nodes::typeref::ICallSiteContext*, int32_t) const {
    TypeRefMask mask;
    const nodes::typeref::TypeRefContext* context = nullptr;
    if (!FindType(mask, context))
        return TypeRefMask::Mixed();
    return table.AddToContext(*context, mask);
}

text::SharedString VariableNode::VariableKeyword() const {
    const analysis::LocalsTable* table = Table();
    if (!table)
        return {};
    const analysis::VarInfo info = table->GetVarInfo(name_.View());
    // A null name is how the table's answer shows that it does not know the variable.
    if (info.Name.IsNull())
        return {};
    // Indexed by the numeric value of the local kind, so the order must follow that enum. The
    // blank entry and any kind past the end give no keyword.
    static const text::SharedString words[] = {text::SharedString::MakeImmortal(u"local variable"),
                                               text::SharedString::MakeImmortal(u"global variable"),
                                               text::SharedString::MakeImmortal(u"parameter"),
                                               text::SharedString::MakeImmortal(u"use variable"),
                                               text::SharedString(),
                                               text::SharedString::MakeImmortal(u"static variable"),
                                               text::SharedString::MakeImmortal(u"component attribute")};
    const auto kind = static_cast<std::size_t>(info.Kind());
    return kind < std::size(words) ? words[kind] : text::SharedString();
}

namespace {

// Tries the three declaration classes in turn. Any other element gives an empty list, and so does
// null, because `dynamic_cast` of a null pointer is null.
syntax::ast::NodeArray<syntax::ast::FormalParam> SignatureParameters(const syntax::ast::LangElement* element) {
    namespace ast = syntax::ast;
    if (auto* function = dynamic_cast<const ast::FunctionDecl*>(element))
        return function->Signature().Parameters;
    if (auto* method = dynamic_cast<const ast::MethodDecl*>(element))
        return method->Signature().Parameters;
    if (auto* lambda = dynamic_cast<const ast::LambdaFunctionExpr*>(element))
        return lambda->Signature().Parameters;
    return {};
}

} // namespace

// The first source with a text wins: the flow state, then the summary tables for globals and
// `$this`, then the routine's doc comment for parameters and use variables.
text::SharedString VariableNode::Summary() const {
    if (!routine_)
        return {};
    if (analysis::LocalsState* state = State()) {
        const int32_t index = state->Common().IndexOf(name_.View());
        // A negative index means the state has no such variable and must not reach
        // `GetVarSummary`. A null summary falls through to the other sources.
        if (const std::u16string* summary = index >= 0 ? state->Common().GetVarSummary(index) : nullptr)
            return text::SharedString::Make(*summary);
    }
    const analysis::LocalsTable* table = Table();
    // Without a table the kind is only a placeholder: `known` is then false and the method returns
    // before the doc comment is read.
    const analysis::LocalKind kind = table ? table->GetVarInfo(name_.View()).Kind() : analysis::LocalKind::Local;
    const bool known = table && !table->GetVarInfo(name_.View()).Name.IsNull();
    if (summaries_ && known) {
        if (kind == analysis::LocalKind::Global)
            if (text::SharedString s = summaries_->GetGlobalVarSummary(syntax::VariableName(name_.View())); !s.IsNull())
                return s;
        if (kind == analysis::LocalKind::This)
            if (text::SharedString s = summaries_->GetThisVarSummary(); !s.IsNull())
                return s;
    }
    if (!known)
        return {};
    const syntax::ast::LangElement* element = routine_->Element();
    const auto* block =
        element ? dynamic_cast<const doccomments::DocBlock*>(doccomments::DocCommentExtensions::GetPHPDoc(element))
                : nullptr;
    if (!block)
        return {};
    if (kind == analysis::LocalKind::Parameter) {
        // Counts every slot of the signature, null entries included, so it stays the parameter's
        // real position for the tag lookup. For `$c` in `f($a, $b, $c)` it is 2.
        int32_t index = 0;
        for (const syntax::ast::FormalParam* parameter : SignatureParameters(element)) {
            if (parameter && parameter->Name().View() == name_.View()) {
                const doccomments::ParamTag* tag = controlflow::PHPDoc::GetParamTag(block, index, name_.View());
                return tag && !tag->Text().IsEmpty() ? tag->Text() : text::SharedString();
            }
            ++index;
        }
    } else if (kind == analysis::LocalKind::UseVariable) {
        const doccomments::VarTag* tag = controlflow::PHPDoc::GetVarTag(block, name_.View());
        return tag && !tag->Text().IsEmpty() ? tag->Text() : text::SharedString();
    }
    return {};
}

std::shared_ptr<const nodes::INodeSpan> VariableNode::NodeSpan() const {
    // `$this` and the autoglobals are turned away before the table is fetched, so asking for their
    // place starts no analysis.
    if (name_.View() == u"this" || syntax::VariableName::IsAutoGlobalVariableName(name_.View()) || !routine_)
        return nullptr;
    const analysis::LocalsTable* table = Table();
    const syntax::ast::LangElement* element = routine_->Element();
    if (!table || !element)
        return nullptr;
    const analysis::VarInfo info = table->GetVarInfo(name_.View());
    // The table may know a variable and still have no valid span for it; both are needed for a
    // place.
    if (info.Name.IsNull() || !info.Span.IsValid())
        return nullptr;
    const auto* root = syntax::ast::LookupContainingElement<syntax::ast::GlobalCode>(element);
    if (!root || !root->SourceUnit())
        return nullptr;
    return nodes::NodeSpanFactory::Instance()->CreateSpanRef(*root, info.Span);
}

// The name is stored without the dollar sign, as `NodeSpan` compares it. Note that routine and
// tables come in the opposite order to the base constructor.
ThisVariableNode::ThisVariableNode(std::shared_ptr<const analysis::IRoutine> routine, int32_t position,
                                   std::shared_ptr<const nodes::tables::ITables> tables,
                                   const nodes::tables::ISummaryTables* summaries)
    : VariableNode(std::move(tables), std::move(routine), position, text::SharedString::Make(u"this"), summaries) {}

// Bypasses the base lookup, so neither the flow state nor a doc comment is consulted here.
text::SharedString ThisVariableNode::Summary() const {
    return Summaries() ? Summaries()->GetThisVarSummary() : text::SharedString();
}

TypeRefMask ThisVariableNode::GetExpectedType(nodes::typeref::TypeRefContext& table,
                                              const nodes::typeref::ICallSiteContext*, int32_t) const {
    TypeRefMask mask;
    const nodes::typeref::TypeRefContext* context = nullptr;
    // The flow type is used only if it says something. The test is made on the carried-over mask,
    // because adding to a full table can itself give mixed. An empty or mixed result falls back to
    // the routine's self type, and without a routine to plain mixed.
    if (FindType(mask, context)) {
        const TypeRefMask added = table.AddToContext(*context, mask);
        if (added.HasTypeBits() && !added.IsMixed())
            return added;
    }
    return Routine() ? Routine()->GetSelfTypeRef(table) : TypeRefMask::Mixed();
}

} // namespace quorvale::php::codesense::tables
