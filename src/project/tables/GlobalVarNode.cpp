#include "project/tables/GlobalVarNode.h"

#include "nodes/AstHelpers.h"
#include "nodes/NodeHelpers.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Statements.h"
#include "types/IRoutine.h"
#include "types/PHPDoc.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::nodes::project::containers {

using typeref::TypeRefMask;

namespace {

TypeRefMask ExpressionType(const syntax::ast::Expression& expression, controlflow::typeref::TypeRefContext& table) {
    const auto routine = NodeHelpers::GetContainingRoutine(&expression);
    if (!routine)
        return TypeRefMask::Mixed();
    if (std::optional<TypeRefMask> known = AstHelpers::GetExpressionType(&expression, table, routine.get()))
        if (!known->IsMixed())
            return *known;
    // What only an analysis of the routine can tell is mixed: the project's
    // analysis gives no state until the flow analysis exists.
    return TypeRefMask::Mixed();
}

TypeRefMask DocCommentType(const syntax::ast::PHPDocStmt& statement, const syntax::VariableName& name,
                           controlflow::typeref::TypeRefContext& table) {
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(statement.PHPDoc());
    const doccomments::GlobalTag* tag = controlflow::PHPDoc::GetGlobalTag(block, name.View());
    if (!tag || tag->TypeName().IsEmpty())
        return TypeRefMask::Mixed();
    const auto routine = NodeHelpers::GetContainingRoutine(&statement);
    if (!routine)
        return TypeRefMask::Mixed();
    return controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, tag->TypeName().View(), routine->NamingCtx(),
                                                                routine.get());
}

} // namespace

TypeRefMask GlobalVarMemento::GetExpectedType(controlflow::typeref::TypeRefContext& table) const {
    if (const auto* expression = std::get_if<const syntax::ast::Expression*>(&Value); expression && *expression)
        return ExpressionType(**expression, table);
    if (const auto* statement = std::get_if<const syntax::ast::PHPDocStmt*>(&Value); statement && *statement)
        return DocCommentType(**statement, Name, table);
    return TypeRefMask::Mixed();
}

GlobalVarNode::GlobalVarNode(GlobalVarMemento memento) : name_(memento.Name) {
    if (!std::holds_alternative<std::monostate>(memento.Value))
        places_.push_back(std::move(memento));
}

GlobalVarNode::GlobalVarNode(syntax::VariableName name, std::vector<GlobalVarMemento> mementos)
    : name_(std::move(name)), places_(std::move(mementos)) {}

bool GlobalVarNode::HasValueSource() const noexcept {
    return !places_.empty();
}

text::SharedString GlobalVarNode::VariableKeyword() const {
    static const text::SharedString keyword = text::SharedString::MakeImmortal(u"global");
    return keyword;
}

TypeRefMask GlobalVarNode::GetExpectedType(TypeRefContext& table, const typeref::ICallSiteContext*, int32_t) const {
    if (places_.empty())
        return TypeRefMask::Mixed();
    if (places_.size() == 1)
        return places_[0].GetExpectedType(table);
    TypeRefMask merged;
    for (const GlobalVarMemento& place : places_)
        merged = controlflow::typeref::TypeRefContextExtensions::MergeMixedAware(table, merged,
                                                                                 place.GetExpectedType(table));
    return merged.HasTypeBits() ? merged : TypeRefMask::Mixed();
}

} // namespace quorvale::php::nodes::project::containers
