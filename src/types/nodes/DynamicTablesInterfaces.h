// What analysis records in a project and reads back from it beside the
// declarations: properties that code creates by assigning them, and the
// summary texts of global variables, `$this` and magic constants.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/VariableName.h"
#include "text/SharedString.h"
#include "types/TypeRefMask.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::nodes::tables {

/// A property of a class that code assigns without declaring it: the class
/// by its qualified name (ignoring case) and the property name (exact).
struct DynamicPropertyKey {
    syntax::QualifiedName Class;
    syntax::VariableName Property;

    friend bool operator==(const DynamicPropertyKey& a, const DynamicPropertyKey& b) noexcept {
        return a.Class == b.Class && a.Property == b.Property;
    }
};

/// The store of dynamic properties. Every operation may be called from any
/// thread; the store locks itself.
class IDynamicTables {
public:
    virtual ~IDynamicTables() = default;
    /// Records that `routineId` of `sourceFile` assigns a value of `mask` (in
    /// `context`) to the property; a later record of the same routine and
    /// file replaces this one.
    virtual void SetDynamicProperty(const DynamicPropertyKey& key, std::u16string_view sourceFile,
                                    std::u16string_view routineId, const controlflow::typeref::TypeRefContext& context,
                                    typeref::TypeRefMask mask) const = 0;
    /// The property with the union of its recorded types, or null.
    virtual std::shared_ptr<const IFieldNode> GetDynamicProperty(const DynamicPropertyKey& key) const = 0;
    /// Every recorded property of the class; empty for an unknown class.
    virtual NodeList<IFieldNode> EnumerateDynamicProperties(const syntax::QualifiedName& type) const = 0;
};

/// The summary texts a project gives the variables and magic constants that
/// have no declaration in its files.
class ISummaryTables {
public:
    virtual ~ISummaryTables() = default;
    /// Missing when there is none.
    virtual text::SharedString GetGlobalVarSummary(const syntax::VariableName& name) const = 0;
    virtual text::SharedString GetThisVarSummary() const = 0;
    /// `kind` is a magic-constant kind (0 `__LINE__` ... 8 `__DIR__`).
    virtual text::SharedString GetPseudoConstantSummary(int32_t kind) const = 0;
};

} // namespace quorvale::php::nodes::tables

template <>
struct std::hash<quorvale::php::nodes::tables::DynamicPropertyKey> {
    std::size_t operator()(const quorvale::php::nodes::tables::DynamicPropertyKey& key) const noexcept {
        return std::hash<quorvale::php::syntax::QualifiedName>()(key.Class) * 31 ^
               std::hash<quorvale::php::syntax::VariableName>()(key.Property);
    }
};
