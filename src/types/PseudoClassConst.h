// The constant `class` of every class: `Foo::class` is the class's name.
#pragma once

#include "types/TypeRefContext.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::controlflow {

class PseudoClassConst final : public nodes::tables::ITableConstant {
public:
    explicit PseudoClassConst(syntax::QualifiedName name) noexcept : name_(std::move(name)) {}

    const syntax::QualifiedName& QualifiedName() const noexcept { return name_; }

    nodes::typeref::TypeRefMask GetType(nodes::typeref::TypeRefContext& table,
                                        const nodes::typeref::ICallSiteContext*) const override {
        return table.GetStringTypeMask();
    }
    /// The class name's text, always known.
    bool TryGetValue(nodes::tables::ConstantValue& value) const override {
        value = name_.ToString();
        return true;
    }

private:
    syntax::QualifiedName name_;
};

} // namespace quorvale::php::controlflow
