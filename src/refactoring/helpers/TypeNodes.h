// The type node that stands for a class-graph declaration.
#pragma once

#include <memory>

namespace quorvale::php::nodes {
class ITypeNode;
}
namespace quorvale::php::nodes::tables {
class ITableType;
}

namespace quorvale::php::refactoring::helpers {

/// The declaration's type node; a merged entry of several declarations
/// stands for its first. Null when there is none.
std::shared_ptr<const nodes::ITypeNode>
FirstTypeNode(const std::shared_ptr<const nodes::tables::ITableType>& declaration);

} // namespace quorvale::php::refactoring::helpers
