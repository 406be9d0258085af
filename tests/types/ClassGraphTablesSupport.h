// In-memory symbol tables for the class graph tests and benchmark: types,
// methods, constants and fields built by hand or from a class dump.
#pragma once

#include "syntax/QualifiedName.h"
#include "types/ClassRefGraph.h"
#include "types/nodes/IFlowThroughBehavior.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/NodeInterfaces.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvale::php::testing {

// Types are stored and looked up by this result, so a name written the same way in Add, Uses or
// Type meets the same entry.
syntax::QualifiedName Qn(std::u16string_view text);

/// A method; overload and alias tests fill the optional parts.
class FakeMethod final : public virtual nodes::IMethodNode,
                         public nodes::INodePlatform,
                         public nodes::IAliasedNode,
                         public nodes::IFlowThroughBehavior {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    // The owner is kept as a raw pointer and handed out by MemberOf. It may be null for a method
    // that belongs to no type, as in the overload tests; otherwise it must outlive the method.
    FakeMethod(std::u16string_view name, const nodes::tables::ITableType* owner,
               syntax::PhpMemberAttributes attributes = syntax::PhpMemberAttributes::Public);

    // The two counts are reported as set and are not derived from ParamNames, so a method can
    // claim three parameters without naming one.
    int32_t Params = 0;
    int32_t Required = 0;
    std::vector<std::u16string> ParamNames;
    /// The expected type of a parameter in a table, or mixed.
    std::function<TypeRefMask(nodes::typeref::TypeRefContext&, int32_t)> ExpectedType;
    // Reported unchanged whatever environment CheckTargetPlatform is given; the same holds for the
    // version.
    int32_t PlatformStatus = 0;
    std::u16string PlatformVersion;
    // A non-null target makes AsAliased answer; it is read at call time, so it can be set after
    // the method has been added to its type.
    std::shared_ptr<const nodes::INode> Target;
    /// Declared pure, impure, or nothing said.
    std::optional<bool> Pure;
    /// What a call adds to the caller's flow; none adds nothing and answers false.
    std::function<bool(std::vector<nodes::PostFlowAssertion>&)> Flow;

    text::SharedString Name() const override { return name_.Value(); }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Method; }
    const syntax::QualifiedName& QualifiedName() const override { return qname_; }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return {}; }
    TypeRefMask GetReturnType(nodes::typeref::TypeRefContext&, const nodes::typeref::ICallSiteContext*,
                              const nodes::typeref::AnalysisContext&) const override {
        return TypeRefMask::Mixed();
    }
    bool ReturnsStatic() const override { return false; }
    bool ReturnsByRef() const override { return false; }
    // Folds "nothing said" into false. IsPureValue keeps the three states apart for callers that
    // need to know.
    bool IsPure() const override { return Pure.value_or(false); }
    std::optional<bool> IsPureValue() const override { return Pure; }
    bool PostFlow(const controlflow::analysis::IRoutine&, nodes::typeref::TypeRefContext&,
                  const nodes::typeref::ICallSiteContext*,
                  std::vector<nodes::PostFlowAssertion>& result) const override {
        return Flow ? Flow(result) : false;
    }
    nodes::NoReturnFlags NoReturnFlags() const override { return {}; }
    int32_t ParamsCount() const override { return Params; }
    int32_t RequiredParamsCount() const override { return Required; }
    bool TryGetParamByName(const syntax::VariableName& name, int32_t& index) const override;
    TypeRefMask GetExpectedParamType(nodes::typeref::TypeRefContext& table, int32_t index,
                                     const nodes::typeref::ICallSiteContext*) const override {
        return ExpectedType ? ExpectedType(table, index) : TypeRefMask::Mixed();
    }
    bool IsParamByRef(int32_t) const override { return false; }
    bool IsParamVariadic(int32_t) const override { return false; }
    nodes::TypeHintValue GetReturnType(nodes::TypeHintSources) const override { return {}; }
    text::SharedString ReturnSummary() const override { return {}; }
    text::SharedString GetParameterName(int32_t) const override { return {}; }
    nodes::TypeHintValue GetParameterType(int32_t, nodes::TypeHintSources) const override { return {}; }
    text::SharedString GetParameterSummary(int32_t) const override { return {}; }
    text::SharedString GetParameterInitValue(int32_t) const override { return {}; }
    syntax::PhpMemberAttributes MemberAttributes() const override { return attributes_; }
    const syntax::Name& MemberName() const override { return name_; }
    const nodes::tables::ITableType* MemberOf() const override { return owner_; }
    int32_t CheckTargetPlatform(const nodes::environments::IPhpEnvironment&, std::u16string& version,
                                std::u16string& message) const override {
        // Both strings are overwritten even when the status is 0, so nothing from an earlier check
        // is left in the caller's variables.
        version = PlatformVersion;
        message.clear();
        return PlatformStatus;
    }
    std::shared_ptr<const nodes::INode> TargetNode() const override { return Target; }
    const nodes::INodePlatform* AsPlatform() const override { return this; }
    const nodes::IAliasedNode* AsAliased() const override { return Target ? this : nullptr; }

private:
    // Must stay declared before qname_: members are initialised in declaration order, and the
    // constructor builds qname_ from name_.
    syntax::Name name_;
    syntax::QualifiedName qname_;
    const nodes::tables::ITableType* owner_;
    syntax::PhpMemberAttributes attributes_;
};

// A constant whose value is its own name, so two constants with different names also differ in
// value. Reading it cannot come back false, which lets the merge test put a failed read down to
// merging.
class FakeConstant final : public nodes::tables::ITableConstant {
public:
    explicit FakeConstant(std::u16string_view name) : name_(name) {}
    nodes::typeref::TypeRefMask GetType(nodes::typeref::TypeRefContext&,
                                        const nodes::typeref::ICallSiteContext*) const override {
        return nodes::typeref::TypeRefMask::Mixed();
    }
    bool TryGetValue(nodes::tables::ConstantValue& value) const override {
        value = name_;
        return true;
    }

private:
    std::u16string name_;
};

// A public field of mixed type, known by its name and its owner. The owner is held by raw pointer
// and must outlive the field.
class FakeField final : public virtual nodes::tables::ITableField {
public:
    FakeField(std::u16string_view name, const nodes::tables::ITableType* owner) : name_(name), owner_(owner) {}
    nodes::typeref::TypeRefMask GetExpectedType(nodes::typeref::TypeRefContext&,
                                                const nodes::typeref::ICallSiteContext*, int32_t) const override {
        return nodes::typeref::TypeRefMask::Mixed();
    }
    syntax::PhpMemberAttributes MemberAttributes() const override { return syntax::PhpMemberAttributes::Public; }
    const syntax::Name& MemberName() const override { return name_; }
    const nodes::tables::ITableType* MemberOf() const override { return owner_; }

private:
    syntax::Name name_;
    const nodes::tables::ITableType* owner_;
};

// Fixed when a FakeType is built. Exactly one of IsClass, IsInterface, IsTrait and IsEnum is true,
// so an enum does not count as a class here.
enum class FakeKind { Class, Interface, Trait, Enum };

/// A class, interface, trait or enum with its members and mixin names.
class FakeType final : public virtual nodes::ITypeNode, public nodes::IClassWithMixins {
public:
    using TypeRefMask = nodes::typeref::TypeRefMask;

    // The type starts without base, members, final or abstract, and the calls below add them. Its
    // methods, fields and templates receive its address, so it must not be copied or moved once
    // they exist.
    FakeType(std::u16string_view name, FakeKind kind = FakeKind::Class);

    FakeType& Extends(std::u16string_view base, std::u16string_view text = {});
    FakeType& Implement(std::u16string_view name);
    FakeType& Final(bool value = true) {
        final_ = value;
        return *this;
    }
    FakeType& Abstract(bool value = true) {
        abstract_ = value;
        return *this;
    }
    // Returns the method and not the type, so it has to end a chain of type calls; the method's
    // open fields can then be set, as in AddMethod(u"go").Target = traitMethod.
    FakeMethod& AddMethod(std::u16string_view name,
                          syntax::PhpMemberAttributes attributes = syntax::PhpMemberAttributes::Public);
    FakeType& AddConstant(std::u16string_view name);
    FakeType& AddField(std::u16string_view name);
    // Stores just the name and flags; the node is looked up in the graph when CollectMixins runs,
    // so the mixin may be declared later.
    FakeType& Mixin(std::u16string_view name, int32_t flags = 0);
    FakeType& Template(std::u16string_view name);

    text::SharedString Name() const override { return qname_.Name().Value(); }
    text::SharedString Summary() const override { return {}; }
    nodes::NodeKind Kind() const override { return nodes::NodeKind::Type; }
    const syntax::QualifiedName& QualifiedName() const override { return qname_; }
    nodes::typeref::TypeAliasRefs TypeArguments() const override { return templates_; }
    const nodes::typeref::QualifiedNameSpec& BaseClassName() const override { return base_; }
    std::span<const nodes::typeref::QualifiedNameSpec> Implements() const override { return implements_; }
    bool IsFinal() const override { return final_; }
    bool IsInterface() const override { return kind_ == FakeKind::Interface; }
    bool IsEnum() const override { return kind_ == FakeKind::Enum; }
    bool IsTrait() const override { return kind_ == FakeKind::Trait; }
    bool IsAbstract() const override { return abstract_; }
    bool IsAnonymous() const override { return false; }
    bool IsClass() const override { return kind_ == FakeKind::Class; }
    // Looks at the type's own methods and gives null for the rest; finding inherited or mixed-in
    // ones is left to the class graph.
    std::shared_ptr<const nodes::tables::ITableFunction> GetMethod(const syntax::Name& name) const override;
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(std::u16string_view name) const override;
    std::shared_ptr<const nodes::tables::ITableField> GetField(const syntax::VariableName& name) const override;
    // Members can be found by name but not listed: the three lists are empty even after AddMethod,
    // AddField or AddConstant.
    nodes::NodeList<nodes::IMethodNode> Methods() const override { return {}; }
    nodes::NodeList<nodes::IFieldNode> Fields() const override { return {}; }
    nodes::NodeList<nodes::IConstantNode> Constants() const override { return {}; }
    // Mixed whatever the type is called, so a more exact self type seen on a merged class comes
    // from the merging.
    TypeRefMask GetSelfTypeRef(nodes::typeref::TypeRefContext&) const override { return TypeRefMask::Mixed(); }
    TypeRefMask GetParentTypeRef(nodes::typeref::TypeRefContext&) const override { return TypeRefMask::Mixed(); }
    bool TryGetTypeArgument(nodes::typeref::TypeRefContext&, const syntax::Name&,
                            const nodes::typeref::ICallSiteContext*, TypeRefMask& mask) const override {
        mask = {};
        return false;
    }
    void CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                       const controlflow::ClassRefNode& visited, const controlflow::ClassRefNode& start) const override;
    // Null until the first Mixin call, so a type without mixins does not offer the interface
    // although the class has it.
    const nodes::IClassWithMixins* AsClassWithMixins() const override { return mixins_.empty() ? nullptr : this; }

private:
    syntax::QualifiedName qname_;
    FakeKind kind_;
    bool final_ = false;
    bool abstract_ = false;
    nodes::typeref::QualifiedNameSpec base_;
    std::vector<nodes::typeref::QualifiedNameSpec> implements_;
    // Methods are keyed by syntax::Name and follow its comparison, while constants and fields
    // below are keyed by plain strings and match exactly.
    std::unordered_map<syntax::Name, std::shared_ptr<FakeMethod>> methods_;
    std::unordered_map<std::u16string, std::shared_ptr<FakeConstant>> constants_;
    std::unordered_map<std::u16string, std::shared_ptr<FakeField>> fields_;
    std::vector<std::pair<syntax::QualifiedName, int32_t>> mixins_;
    std::vector<std::shared_ptr<const nodes::typeref::TypeAliasRef>> templates_;
};

/// Tables over a set of types, with an index of sub-types and trait users.
class FakeTables final : public virtual nodes::tables::ITables, public nodes::tables::ITypeInheritanceGraph {
public:
    // The reference stays valid for as long as the tables live: order_ holds the object even after
    // another Add with the same name.
    FakeType& Add(std::u16string_view name, FakeKind kind = FakeKind::Class);
    void Add(std::shared_ptr<const nodes::tables::ITableType> type);
    /// `alias` resolves to the declaration of `target`.
    void Alias(std::u16string_view alias, std::u16string_view target);
    /// `user` uses the trait `trait`.
    void Uses(std::u16string_view user, std::u16string_view trait);
    std::shared_ptr<const FakeType> Type(std::u16string_view name) const;
    /// The declaration of `name` to change further, or null.
    FakeType* MutableType(std::u16string_view name);
    // Counts names and not declarations: an alias adds one, and adding a name a second time does
    // not.
    std::size_t Size() const noexcept { return types_.size(); }

    // Stays 1 however the tables change, so a comparison of versions cannot notice a later Add.
    // Declare a class before the graph is first asked about it.
    int32_t Version() const override { return 1; }
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName& name) const override;
    // These tables hold types alone; functions, global constants, variables and files are all
    // reported as missing.
    std::shared_ptr<const nodes::tables::ITableFunction> GetFunction(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableConstant> GetConstant(const syntax::QualifiedName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::tables::ITableVar> GetGlobalVar(const syntax::VariableName&) const override {
        return nullptr;
    }
    std::shared_ptr<const nodes::project::IFileInfo> GetFile(std::u16string_view) const override { return nullptr; }
    const nodes::tables::ITypeInheritanceGraph* AsTypeInheritanceGraph() const override { return this; }
    nodes::tables::TableTypeList GetSubTypes(const syntax::QualifiedName& name) const override;
    nodes::tables::TableTypeList GetTraitUsers(const syntax::QualifiedName& name) const override;

private:
    // Holds the latest declaration under each name, with aliases as extra names for the same
    // object.
    std::unordered_map<syntax::QualifiedName, std::shared_ptr<const nodes::tables::ITableType>> types_;
    // One entry per added declaration, in order of adding, which gives GetSubTypes a stable order
    // that a hash map would not.
    std::vector<std::shared_ptr<const nodes::tables::ITableType>> order_;
    // The same objects as were put in types_, kept with their changeable type so that MutableType
    // can return them; aliases are not entered.
    std::unordered_map<syntax::QualifiedName, std::shared_ptr<FakeType>> fakes_;
    std::vector<std::pair<syntax::QualifiedName, syntax::QualifiedName>> traitUses_;
};

/// One class of the PHP class dump: what was written and what Reflection said.
struct DumpedClass {
    std::u16string Name;
    std::u16string Kind; // class, interface, trait, enum
    bool Final = false;
    bool Abstract = false;
    bool UserDefined = true;
    std::u16string Extends;                 // as written, resolved; empty when none
    std::vector<std::u16string> Implements; // as written, resolved
    std::vector<std::u16string> Ancestors;  // every class and interface it is an instance of (is_a)
    std::vector<std::u16string> Parents;    // the parent-class chain
    // The declared lists go into the tables through TablesFromDump. Ancestors, Parents, Methods
    // and Constants do not; they keep what PHP reported, as answers to compare the graph with.
    std::vector<std::u16string> DeclaredMethods;
    std::vector<std::u16string> DeclaredConstants;
    std::vector<std::u16string> Methods;   // every name hasMethod accepts
    std::vector<std::u16string> Constants; // every name hasConstant accepts
    std::vector<std::u16string> PrivateAncestorConstants;
    std::u16string ConstructorClass; // declaring class of getConstructor(), or empty
};

struct ClassDump {
    std::vector<DumpedClass> Classes;
    // Read from a "#skipped N" line and 0 when the dump has none.
    int32_t Skipped = 0;
};

/// Reads the dump written by tools/oracles/class_hierarchy.php.
ClassDump ReadClassDump(std::string_view text);
/// Runs the dump script over /usr/share/php; empty when PHP is missing.
std::string RunClassDumpScript();
/// Tables declaring every dumped class with the members it declares itself.
std::shared_ptr<FakeTables> TablesFromDump(const ClassDump& dump);

} // namespace quorvale::php::testing
