#include "flow/TablesAnalysisVisitor.h"

#include "flow/LocalsTable.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/CallSiteContextExtensions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/ExpressionValue.h"
#include "types/ITypeRef.h"
#include "types/TypeRefContext.h"
#include "types/TypeRefContextExtensions.h"
#include "types/nodes/AnalysisExtensionInterfaces.h"
#include "types/nodes/DynamicTablesInterfaces.h"

#include <algorithm>

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using nodes::tables::ITableConstant;
using nodes::tables::ITableField;
using nodes::tables::ITableType;
using nodes::typeref::ICallSiteContext;
using typeref::TypeRefContextExtensions;

TablesAnalysisVisitor::TablesAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables,
                                             bool checks, std::stop_token stop)
    : ExpressionAnalysisVisitor(table, std::move(stop)), tables_(std::move(tables)), checks_(checks) {
    if (!tables_)
        throw ArgumentException("tables");
    if (!table.Routine())
        throw ArgumentException("routine");
    dynamicTables_ = tables_->AsDynamicTables();
    extension_ = tables_->AsCfgAnalysisExtension();
}

TablesAnalysisVisitor::~TablesAnalysisVisitor() = default;

ClassRefGraph& TablesAnalysisVisitor::ClassGraph() {
    if (!graph_)
        graph_ = ClassRefGraph::Get(tables_);
    return *graph_;
}

} // namespace quorvale::php::controlflow::analysis
