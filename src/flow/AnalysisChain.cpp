#include "flow/AnalysisChain.h"

#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow::analysis {

bool AnalysisChain::Contains(const nodes::tables::ITableFunction& routine) const {
    // Declarations of source code know their element; library ones are never analysed.
    const auto* node = dynamic_cast<const nodes::INode*>(&routine);
    const nodes::INodeWithElement* withElement = node ? node->AsNodeWithElement() : nullptr;
    return withElement && Contains(withElement->Element());
}

} // namespace quorvale::php::controlflow::analysis
