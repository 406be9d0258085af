// A namespace offered by completion: the next level below a typed prefix, or
// the target of a use alias that names no declaration.
#pragma once

#include "syntax/QualifiedName.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <span>

namespace quorvale::php::codesense::tables {

class NamespaceNode final : public virtual nodes::INodeWithQualifiedName {
public:
    explicit NamespaceNode(syntax::QualifiedName name);
    /// The first `count` names: one is the name alone, more are parts and a
    /// last part. A count below 1 fails with an argument error naming
    /// "parts", a count beyond the names with a range error naming "count".
    NamespaceNode(std::span<const syntax::Name> names, int32_t count);

    text::SharedString Name() const override { return text_; }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Namespace; }
    const syntax::QualifiedName& QualifiedName() const override { return name_; }

    int32_t GetHashCode() const noexcept { return name_.GetHashCode() ^ 0x30201; }
    friend bool operator==(const NamespaceNode& a, const NamespaceNode& b) noexcept { return a.name_ == b.name_; }

private:
    syntax::QualifiedName name_;
    text::SharedString text_;
};

} // namespace quorvale::php::codesense::tables
