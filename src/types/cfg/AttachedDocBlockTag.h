// The mark of a doc block that the node factory attached to the variable it
// documents (an inline `@var` above an assignment, or at a foreach
// variable). The block also stays in its statement list as a doc-comment
// statement; the graph builder leaves that statement out, since the block
// already reaches the analysis through the variable.
#pragma once

#include "syntax/PHPDocBlock.h"
#include "syntax/PropertyObject.h"

namespace quorvale::php::controlflow {

/// One shared marker kept in the doc block's own property bag.
class AttachedDocBlockTag final : public syntax::PropertyObject {
public:
    static AttachedDocBlockTag* Instance() {
        static AttachedDocBlockTag tag;
        return &tag;
    }
    /// An absent block answers no.
    static bool Has(const syntax::PHPDocBlock* block) {
        return block && block->GetProperty<AttachedDocBlockTag>() != nullptr;
    }
    /// An absent block is ignored.
    static void Set(syntax::PHPDocBlock* block) {
        if (block)
            block->SetProperty(Instance());
    }
};

} // namespace quorvale::php::controlflow
