// Small declarations for the tests of type contexts, PHPDoc masks and type
// rules: a lean class declaration whose parent, aliases and doc comment a
// test sets, a routine, an environment, and PHPDoc text to masks.
#pragma once

#include "ClassGraphTablesSupport.h"
#include "TypeRefTestSupport.h"

#include "text/SharedString.h"
#include "types/IRoutine.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefMaskParser.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace typerules_test {

namespace php = quorvale::php;
using php::controlflow::typeref::TypeRefContext;
using php::controlflow::typeref::TypeRefContextExtensions;
using php::controlflow::typeref::TypeRefMaskParser;
using php::nodes::typeref::ICallSiteContext;
using php::nodes::typeref::ITypeContext;
using php::nodes::typeref::TypeAliasRef;
using php::nodes::typeref::TypeRefMask;

/// PHPDoc text in a table, outside any declaration unless `context` is given.
inline TypeRefMask Doc(TypeRefContext& t, std::u16string_view text, const ITypeContext* context = nullptr,
                       const ICallSiteContext* callSite = nullptr, const php::syntax::NamingContext* naming = nullptr) {
    // A null `context` is replaced by the shared global one, while `callSite` and `naming` go to
    // the parser as given, null included.
    return TypeRefMaskParser::GetTypeMask(
        t, text, naming, context ? context : &php::controlflow::typeref::TypeContextExtensions::EmptyGlobal(),
        callSite);
}

/// A class declaration that answers its parent and template arguments the
/// way the test says; everything else is empty.
class LeanType final : public virtual php::nodes::tables::ITableType {
public:
    // `trait` changes only what `IsTrait` answers. Parent, aliases and tables are public members
    // that a test fills in after construction.
    LeanType(std::u16string_view name, bool trait = false) : name_(php::testing::Qn(name)), trait_(trait) {}

    // Called anew for each parent query with the caller's table, so the function should build its
    // mask in the table it receives and not in one it captured. Left empty, it means no parent.
    std::function<TypeRefMask(TypeRefContext&)> Parent;
    /// Aliases answered through `GetImportedTypeMask` against `Tables`.
    std::vector<std::shared_ptr<const TypeAliasRef>> Aliases;
    // Not owned, and handed on as it is, so the tables a test puts here must outlive the lookups
    // that use them.
    const php::nodes::tables::ITables* Tables = nullptr;

    const php::syntax::QualifiedName& QualifiedName() const override { return name_; }
    php::nodes::typeref::TypeAliasRefs TypeArguments() const override { return Aliases; }
    // Nothing sets `base_`, so this stays a specification without a value even when `Parent` is
    // set. Code that finds the parent by its written name sees none; only `GetParentTypeRef` shows
    // it.
    const php::nodes::typeref::QualifiedNameSpec& BaseClassName() const override { return base_; }
    std::span<const php::nodes::typeref::QualifiedNameSpec> Implements() const override { return {}; }
    bool IsFinal() const override { return false; }
    bool IsInterface() const override { return false; }
    bool IsEnum() const override { return false; }
    bool IsTrait() const override { return trait_; }
    bool IsAbstract() const override { return false; }
    bool IsAnonymous() const override { return false; }
    // The three member lookups answer null for every name, so a rule that searches this class for
    // a member takes its not-found path.
    std::shared_ptr<const php::nodes::tables::ITableFunction> GetMethod(const php::syntax::Name&) const override {
        return nullptr;
    }
    std::shared_ptr<const php::nodes::tables::ITableConstant> GetConstant(std::u16string_view) const override {
        return nullptr;
    }
    std::shared_ptr<const php::nodes::tables::ITableField> GetField(const php::syntax::VariableName&) const override {
        return nullptr;
    }
    // Built from the name alone: the aliases in `Aliases` add no type arguments to the self type.
    TypeRefMask GetSelfTypeRef(TypeRefContext& t) const override { return typeref_test::Class(t, name_.ToString()); }
    // The test for an empty `Parent` is needed because calling an empty `std::function` throws
    // `std::bad_function_call`.
    TypeRefMask GetParentTypeRef(TypeRefContext& t) const override { return Parent ? Parent(t) : TypeRefMask(); }
    // Looks `name` up in `Aliases` and turns the alias found into a mask of table `t`. The result
    // tells whether the name is declared here, not whether its mask holds a type.
    bool TryGetTypeArgument(TypeRefContext& t, const php::syntax::Name& name, const ICallSiteContext* callSite,
                            TypeRefMask& mask) const override {
        std::shared_ptr<const TypeAliasRef> alias;
        if (!php::nodes::typeref::TypeAliasRefExtensions::TryFind(Aliases, name.View(), alias)) {
            // The output is reset on a miss too, so a caller that reuses one mask variable does
            // not keep the value of an earlier lookup.
            mask = TypeRefMask();
            return false;
        }
        // Every alias found is resolved as an import, with no branch for an alias defined in
        // place. Fill `Aliases` with the kind that `ImportedAlias` makes.
        mask = TypeRefContextExtensions::GetImportedTypeMask(t, Tables, alias.get(), callSite);
        return true;
    }

private:
    php::syntax::QualifiedName name_;
    bool trait_;
    php::nodes::typeref::QualifiedNameSpec base_;
};

/// A method of a type declaration.
class LeanRoutine final : public php::controlflow::analysis::IRoutine {
public:
    // Keeps only the pointer: the declaration must outlive the routine, and a null one comes back
    // as null from `TypeCtx`.
    explicit LeanRoutine(const php::nodes::tables::ITableType* type) : type_(type) {}
    php::controlflow::analysis::RoutineKind Kind() const override {
        return php::controlflow::analysis::RoutineKind::Method;
    }
    bool IsStatic() const override { return false; }
    const php::nodes::tables::ITableType* TypeCtx() const override { return type_; }
    const php::syntax::NamingContext* NamingCtx() const override { return nullptr; }
    // The null body and the invalid span belong together: the routine offers no syntax to walk,
    // only its kind and its class.
    const php::syntax::ast::LangElement* Body() const override { return nullptr; }
    php::syntax::Span BodySpan() const override { return php::syntax::Span::Invalid(); }
    // Does not ask `type_`: self is mixed and parent is the default mask whatever the class
    // answers. A test that needs the class's own masks has to go through `TypeCtx`.
    TypeRefMask GetSelfTypeRef(TypeRefContext&) const override { return TypeRefMask::Mixed(); }
    TypeRefMask GetParentTypeRef(TypeRefContext&) const override { return TypeRefMask(); }
    // Misses for every name, in the same way as `LeanType`: mask reset, then false.
    bool TryGetTypeArgument(TypeRefContext&, const php::syntax::Name&, const ICallSiteContext*,
                            TypeRefMask& mask) const override {
        mask = TypeRefMask();
        return false;
    }

private:
    const php::nodes::tables::ITableType* type_;
};

// An environment whose name is fixed, so that the PHP version is the one thing a test varies.
class FakeEnvironment final : public php::nodes::environments::IPhpEnvironment {
public:
    explicit FakeEnvironment(std::u16string_view version) {
        id_.Name = u"test";
        // The result of `TryParse` is stored as it comes, without a check here.
        id_.PhpVersion = quorvale::text::Version::TryParse(version);
    }
    const php::nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    php::nodes::environments::PhpEnvironmentId id_;
};

/// An alias of `owner` imported from `from` under `importedName`.
inline std::shared_ptr<const TypeAliasRef> ImportedAlias(std::u16string_view name, std::u16string_view from,
                                                         std::u16string_view importedName, const ITypeContext* owner) {
    // The concrete alias is returned as a pointer to its const base, the form `LeanType::Aliases`
    // holds. `owner` goes in as a raw pointer, so keep that context alive as long as the alias is
    // used.
    return std::make_shared<TypeAliasRef::TypeRef>(
        php::syntax::Name(name), php::nodes::typeref::TypeSpec(quorvale::text::SharedString::Make(u"")), nullptr, owner,
        false, quorvale::text::SharedString::Make(importedName), php::testing::Qn(from));
}

} // namespace typerules_test
