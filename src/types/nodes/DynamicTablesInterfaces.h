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
#include <span>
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

/// A property an analysis read, with how often the property's type had
/// grown by then.
struct DynamicPropertyRead {
    DynamicPropertyKey Key;
    uint64_t Revision = 0;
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
    /// `GetDynamicProperty` for an analysis whose result depends on the
    /// answer: the files named are remembered as readers of the property,
    /// so that they can be analysed again once its type grows; `revision`
    /// gets the property's growth count the answer is at least as new as.
    virtual std::shared_ptr<const IFieldNode> ReadDynamicProperty(const DynamicPropertyKey& key,
                                                                  std::span<const std::u16string_view> readers,
                                                                  uint64_t& revision) const {
        (void)readers;
        revision = 0;
        return GetDynamicProperty(key);
    }
    /// Remembers `readers` as readers of what an earlier analysis read: an
    /// analysis used a result that depends on it. A property that has grown
    /// since that read has the readers analysed again at once.
    virtual void AddDynamicPropertyReaders(std::span<const DynamicPropertyRead> reads,
                                           std::span<const std::u16string_view> readers) const {
        (void)reads;
        (void)readers;
    }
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
