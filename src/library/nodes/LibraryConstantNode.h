// Global constants, class constants and the magic constants null, true and
// false of a book.
#pragma once

#include "library/manual/model/ConstantOrProperty.h"
#include "library/nodes/BaseLibraryNode.h"

#include <string_view>

namespace quorvale::php::library {

class LibraryConstantNode : public BaseLibraryNode, public virtual nodes::IConstantNode {
public:
    LibraryConstantNode(const manual::model::ConstantOrProperty& model, const nodes::BaseNode* parent);

    text::SharedString Name() const override { return nameText_; }
    nodes::NodeKind Kind() const override;
    const syntax::QualifiedName& QualifiedName() const override { return name_; }
    const LibraryNodeCompatibility* Compatibility() const override { return compatibility_; }
    /// Its doc comment and "const NAME = value;".
    void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const override;

    /// The declared type text, or missing.
    text::SharedString KnownType() const override { return type_; }
    /// The PHP literal text of the value, or missing.
    text::SharedString KnownValue() const override { return value_; }

    TypeRefMask GetType(TypeRefContext& table, const nodes::typeref::ICallSiteContext* callSite) const override;
    bool TryGetValue(nodes::tables::ConstantValue& value) const override;

    /// A value text as PHP reads the literal: null, a boolean, an integer
    /// (beyond 64 bits a float), a float, or a quoted string; false for
    /// anything else.
    static bool TryGetValue(std::u16string_view text, nodes::tables::ConstantValue& value);
    /// A quoted string with PHP's escapes of its quote kind.
    static bool IsStringConstant(std::u16string_view text, std::u16string& value);

protected:
    // The owning type when the parent is one.
    const nodes::tables::ITableType* OwningType() const noexcept;

private:
    syntax::QualifiedName name_;
    text::SharedString nameText_;
    text::SharedString type_;
    text::SharedString value_;
    const LibraryNodeCompatibility* compatibility_;
};

class LibraryClassConstantNode final : public LibraryConstantNode, public virtual nodes::tables::ITableTypeMember {
public:
    LibraryClassConstantNode(const manual::model::ConstantOrProperty& model, const nodes::BaseNode* parent);

    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes::Static; }
    const syntax::Name& MemberName() const override { return QualifiedName().Name(); }
    const nodes::tables::ITableType* MemberOf() const override { return OwningType(); }
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return this; }
};

class BuiltinConstantNode final : public LibraryConstantNode {
public:
    using LibraryConstantNode::LibraryConstantNode;

    nodes::NodeKind Kind() const override { return nodes::NodeKind::MagicConstant; }
};

} // namespace quorvale::php::library
