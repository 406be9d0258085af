// What analysis and type resolution ask of declarations: the symbol tables
// and the declarations they hand out.
//
// Ownership: the tables hand out declarations as `std::shared_ptr<const T>`,
// since a file's declarations may be replaced while a caller still uses the
// old ones. A member's `MemberOf` is a plain pointer to the declaring type,
// valid while the member is held. Sequences a declaration stores are handed
// out as spans, valid while the declaration is held.
//
// Lending: `Lend...` answer the same declarations as raw pointers, valid
// until the calling thread's outermost `text::ReadEpochs::ReadScope` ends
// (one must be open). Tables that can lend without writing a count shared
// with every reader of the name override them; the others answer the shared
// form, kept for the scope. A caller that keeps an answer beyond one read
// uses the shared form.
//
// Capabilities: an interface with narrower forms offers `As...` accessors
// that answer null by default and `this` in the narrower interface; callers
// never cast.
#pragma once

#include "syntax/Name.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/QualifiedName.h"
#include "syntax/VariableName.h"
#include "text/ReadEpochs.h"
#include "types/QualifiedNameSpec.h"
#include "types/TypeAliasRef.h"
#include "types/TypeRefMask.h"
#include "types/nodes/AnalysisContext.h"
#include "types/nodes/ConstantValue.h"
#include "types/nodes/NoReturnFlags.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}

namespace quorvale::php::nodes {
class IConstantNode;
class IFunctionNode;
class ITypeNode;
class IVariableNode;
} // namespace quorvale::php::nodes

namespace quorvale::php::nodes::frameworks {
class ICfgAnalysisExtension;
}

namespace quorvale::php::nodes::project {
class IFileInfo;
class IProject;
} // namespace quorvale::php::nodes::project

namespace quorvale::php::nodes::tables {

class ITableConstant;
class ITableField;
class ITableFunction;
class ITableType;
class ITableTypeMember;
class ITableTypeWithFacade;
class ITableTypeWithTraits;
class ITableVar;
class IDynamicTables;
class ITablesWithClassGraph;
class ITypeInheritanceGraph;

/// The declarations of a project, a library or a file, by name. Several
/// declarations of one name come back merged into one; null for an unknown
/// name.
class ITables {
public:
    virtual ~ITables() = default;
    /// Changes whenever the tables change.
    virtual int32_t Version() const = 0;
    virtual std::shared_ptr<const ITableType> GetClass(const syntax::QualifiedName& name) const = 0;
    virtual std::shared_ptr<const ITableFunction> GetFunction(const syntax::QualifiedName& name) const = 0;
    virtual std::shared_ptr<const ITableConstant> GetConstant(const syntax::QualifiedName& name) const = 0;
    virtual std::shared_ptr<const ITableVar> GetGlobalVar(const syntax::VariableName& name) const = 0;
    /// The root declaration node of a file.
    virtual std::shared_ptr<const project::IFileInfo> GetFile(std::u16string_view path) const = 0;

    /// `GetClass`, `GetFunction` and `GetConstant` lent for the calling
    /// thread's read scope; outside one they fail with an invalid-operation
    /// error.
    virtual const ITableType* LendClass(const syntax::QualifiedName& name) const { return KeepLent(GetClass(name)); }
    virtual const ITableFunction* LendFunction(const syntax::QualifiedName& name) const {
        return KeepLent(GetFunction(name));
    }
    virtual const ITableConstant* LendConstant(const syntax::QualifiedName& name) const {
        return KeepLent(GetConstant(name));
    }

    /// The project these tables are, or null.
    virtual const project::IProject* AsProject() const { return nullptr; }
    /// Tables that keep their own class graph per thread, or null.
    virtual const ITablesWithClassGraph* AsTablesWithClassGraph() const { return nullptr; }
    /// The tables' index of sub-types and trait users, or null when they keep none.
    virtual const ITypeInheritanceGraph* AsTypeInheritanceGraph() const { return nullptr; }
    /// The store of dynamic properties these tables keep, or null.
    virtual const IDynamicTables* AsDynamicTables() const { return nullptr; }
    /// The framework's word on calls and array items, or null.
    virtual const frameworks::ICfgAnalysisExtension* AsCfgAnalysisExtension() const { return nullptr; }

protected:
    /// Keeps `value` until the calling thread's read scope ends and lends it.
    template <class T>
    static const T* KeepLent(std::shared_ptr<const T> value) {
        const T* lent = value.get();
        text::ReadEpochs::KeepWhileReading(std::move(value));
        return lent;
    }
};

/// Whether `tables` declare the class `name`: asked in the lending form,
/// which writes no count another reader of the name shares.
inline bool DeclaresClass(const ITables& tables, const syntax::QualifiedName& name) {
    text::ReadEpochs::ReadScope reading;
    return tables.LendClass(name) != nullptr;
}

/// Tables that know nothing: a base for tables that answer only some kinds
/// of lookup and override just those.
class EmptyTables : public virtual ITables {
public:
    int32_t Version() const override { return 0; }
    std::shared_ptr<const ITableType> GetClass(const syntax::QualifiedName&) const override { return nullptr; }
    std::shared_ptr<const ITableFunction> GetFunction(const syntax::QualifiedName&) const override { return nullptr; }
    std::shared_ptr<const ITableConstant> GetConstant(const syntax::QualifiedName&) const override { return nullptr; }
    std::shared_ptr<const ITableVar> GetGlobalVar(const syntax::VariableName&) const override { return nullptr; }
    std::shared_ptr<const project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
};

/// Tables that keep one class graph per worker (the project's tables with
/// their references), so that a graph is never used by two threads at once.
class ITablesWithClassGraph : public virtual ITables {
public:
    /// The calling worker's graph over these tables. The tables replace it
    /// when they change, while a caller may still walk the old one: the
    /// graph, with every node it made, lives as long as a caller holds it,
    /// so a caller keeps the pointer (not a reference into it) for as long
    /// as it walks.
    virtual std::shared_ptr<controlflow::ClassRefGraph> SharedGraph() const = 0;

    const ITablesWithClassGraph* AsTablesWithClassGraph() const override { return this; }
};

class ITableWithQualifiedName {
public:
    virtual ~ITableWithQualifiedName() = default;
    virtual const syntax::QualifiedName& QualifiedName() const = 0;
};

class ITableWithTypeArguments {
public:
    virtual ~ITableWithTypeArguments() = default;
    /// The declared template parameters and aliases; empty when none.
    virtual typeref::TypeAliasRefs TypeArguments() const = 0;
};

/// A class, interface, trait or enum.
class ITableType : public virtual ITableWithQualifiedName,
                   public virtual ITableWithTypeArguments,
                   public virtual typeref::ITypeContext {
public:
    /// Empty (`HasValue` false) when the type extends nothing.
    virtual const typeref::QualifiedNameSpec& BaseClassName() const = 0;
    /// The implemented interfaces (for an interface: the extended ones).
    virtual std::span<const typeref::QualifiedNameSpec> Implements() const = 0;
    virtual bool IsFinal() const = 0;
    virtual bool IsInterface() const = 0;
    virtual bool IsEnum() const = 0;
    virtual bool IsTrait() const = 0;
    virtual bool IsAbstract() const = 0;
    virtual bool IsAnonymous() const = 0;
    /// Case-insensitive; null when missing.
    virtual std::shared_ptr<const ITableFunction> GetMethod(const syntax::Name& name) const = 0;
    /// A class constant or enum case; case-sensitive, null when missing.
    virtual std::shared_ptr<const ITableConstant> GetConstant(std::u16string_view name) const = 0;
    /// Case-sensitive; null when missing.
    virtual std::shared_ptr<const ITableField> GetField(const syntax::VariableName& name) const = 0;

    virtual const ITableTypeWithTraits* AsTableTypeWithTraits() const { return nullptr; }
    virtual const ITableTypeWithFacade* AsTableTypeWithFacade() const { return nullptr; }
    virtual const ITypeNode* AsTypeNode() const { return nullptr; }
};

/// A type that uses traits. Their adaptations are read by the trait-member
/// helpers, which give this interface its members.
class ITableTypeWithTraits : public virtual ITableType {
public:
    const ITableTypeWithTraits* AsTableTypeWithTraits() const override { return this; }
};

/// A facade class: the class it stands for.
class ITableTypeWithFacade : public virtual ITableType {
public:
    virtual bool TryGetFacadeAccessor(syntax::QualifiedName& accessor) const = 0;

    const ITableTypeWithFacade* AsTableTypeWithFacade() const override { return this; }
};

/// A member of a type.
class ITableTypeMember {
public:
    virtual ~ITableTypeMember() = default;
    virtual syntax::PhpMemberAttributes MemberAttributes() const = 0;
    virtual const syntax::Name& MemberName() const = 0;
    /// The declaring type, valid while the member is held.
    virtual const ITableType* MemberOf() const = 0;
};

/// A variable, global variable or property.
class ITableVar {
public:
    virtual ~ITableVar() = default;
    /// The declared or documented type, in `table`.
    virtual typeref::TypeRefMask GetExpectedType(typeref::TypeRefContext& table,
                                                 const typeref::ICallSiteContext* callSite, int32_t flags) const = 0;

    virtual const ITableField* AsTableField() const { return nullptr; }
    virtual const IVariableNode* AsVariableNode() const { return nullptr; }
};

/// A property.
class ITableField : public virtual ITableVar, public virtual ITableTypeMember {
public:
    const ITableField* AsTableField() const override { return this; }
};

/// A global or class constant, or an enum case.
class ITableConstant {
public:
    virtual ~ITableConstant() = default;
    virtual typeref::TypeRefMask GetType(typeref::TypeRefContext& table,
                                         const typeref::ICallSiteContext* callSite) const = 0;
    /// The compile-time value, when known.
    virtual bool TryGetValue(ConstantValue& value) const = 0;

    virtual const ITableTypeMember* AsTypeMember() const { return nullptr; }
    virtual const IConstantNode* AsConstantNode() const { return nullptr; }
};

/// A function or method.
class ITableFunction : public virtual ITableWithTypeArguments, public virtual ITableWithQualifiedName {
public:
    virtual typeref::TypeRefMask GetReturnType(typeref::TypeRefContext& table,
                                               const typeref::ICallSiteContext* callSite,
                                               const typeref::AnalysisContext& analysis) const = 0;
    virtual bool ReturnsStatic() const = 0;
    virtual bool ReturnsByRef() const = 0;
    virtual bool IsPure() const = 0;
    /// Whether the function is declared pure (true), declared impure (false)
    /// or says nothing (unset); `IsPure` is this answer with unset as false.
    virtual std::optional<bool> IsPureValue() const { return IsPure(); }
    virtual nodes::NoReturnFlags NoReturnFlags() const = 0;
    virtual int32_t ParamsCount() const = 0;
    virtual int32_t RequiredParamsCount() const = 0;
    virtual bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const = 0;
    virtual typeref::TypeRefMask GetExpectedParamType(typeref::TypeRefContext& table, int32_t index,
                                                      const typeref::ICallSiteContext* callSite) const = 0;
    virtual bool IsParamByRef(int32_t index) const = 0;
    virtual bool IsParamVariadic(int32_t index) const = 0;

    /// A method, or null.
    virtual const ITableTypeMember* AsTypeMember() const { return nullptr; }
    /// The function when it answers template arguments itself, or null.
    virtual const typeref::ITypeContext* AsTypeContext() const { return nullptr; }
    virtual const IFunctionNode* AsFunctionNode() const { return nullptr; }
};

} // namespace quorvale::php::nodes::tables
