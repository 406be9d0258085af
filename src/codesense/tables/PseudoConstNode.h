// Magic constants: `__LINE__` ... `__DIR__` with the value they have at the
// caret, and the `::class` constant of a type.
#pragma once

#include "codesense/tables/CaretContext.h"
#include "syntax/ast/PseudoConstUseTypes.h"
#include "types/nodes/NodeInterfaces.h"

#include <optional>

namespace quorvale::php::nodes::tables {
class ISummaryTables;
}

namespace quorvale::php::codesense::tables {

/// Texts are built on each call from the kept copy of the caret context.
class PseudoConstNode final : public virtual nodes::IConstantNode {
public:
    using Kinds = syntax::ast::PseudoConstUseTypes;

    /// `summaries` may be null (no summary then).
    PseudoConstNode(const nodes::tables::ISummaryTables* summaries, Kinds kind, CaretContext context);

    text::SharedString Name() const override;
    text::SharedString Summary() const override;
    nodes::NodeKind Kind() const override { return nodes::NodeKind::MagicConstant; }
    const syntax::QualifiedName& QualifiedName() const override { return qualifiedName_; }
    nodes::typeref::TypeRefMask GetType(nodes::typeref::TypeRefContext& table,
                                        const nodes::typeref::ICallSiteContext* callSite) const override;
    /// The value at the caret: false where PHP gives nothing knowable
    /// (`__LINE__`, `__CLASS__` outside a class or in a trait, `__PROPERTY__`
    /// outside a hook), true and null where it gives null.
    bool TryGetValue(nodes::tables::ConstantValue& value) const override;
    text::SharedString KnownType() const override;
    /// The value as PHP code: "NULL", a quoted string, a number, "TRUE"/"FALSE".
    text::SharedString KnownValue() const override;

    Kinds ConstKind() const noexcept { return kind_; }

    /// A constant value written as PHP code; none for an unknown value.
    static text::SharedString ValueText(bool known, const nodes::tables::ConstantValue& value);

private:
    const nodes::tables::ISummaryTables* summaries_;
    Kinds kind_;
    CaretContext context_;
    syntax::QualifiedName qualifiedName_;
};

/// `Foo::class`. Only kind 0 exists; any other kind answers nothing and
/// fails where a name is asked.
class PseudoClassConstNode final : public virtual nodes::IConstantNode, public virtual nodes::tables::ITableTypeMember {
public:
    PseudoClassConstNode(const nodes::tables::ISummaryTables* summaries, int32_t kind, syntax::QualifiedName owner);

    text::SharedString Name() const override;
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return static_cast<nodes::NodeKind>(1568); }
    const syntax::QualifiedName& QualifiedName() const override;
    const syntax::Name& MemberName() const override;
    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes::Static; }
    /// No declaration stands behind the owner here; its name is `OwnerName`.
    const nodes::tables::ITableType* MemberOf() const override { return nullptr; }
    const syntax::QualifiedName& OwnerName() const noexcept { return owner_; }
    nodes::typeref::TypeRefMask GetType(nodes::typeref::TypeRefContext& table,
                                        const nodes::typeref::ICallSiteContext* callSite) const override;
    bool TryGetValue(nodes::tables::ConstantValue& value) const override;
    text::SharedString KnownType() const override;
    text::SharedString KnownValue() const override;
    const nodes::tables::ITableTypeMember* AsTypeMember() const override { return this; }

private:
    const nodes::tables::ISummaryTables* summaries_;
    int32_t kind_;
    syntax::QualifiedName owner_;
};

} // namespace quorvale::php::codesense::tables
