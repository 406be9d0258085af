// A node that a tree visitor can be sent to.
#pragma once

#include "text/Span.h"

namespace quorvale::php::syntax {
class TreeVisitor;
}

namespace quorvale::php::syntax::ast {

class ITreeNode {
public:
    virtual ~ITreeNode() = default;
    virtual void VisitMe(TreeVisitor& visitor) = 0;
    virtual syntax::Span Span() const = 0;
};

} // namespace quorvale::php::syntax::ast
