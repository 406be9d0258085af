// The flow analysis over the project's declarations: what constants, classes
// and members the routine names are looked up in the tables, so that their
// declared types reach the expressions that use them.
#pragma once

#include "flow/ExpressionAnalysisVisitor.h"
#include "syntax/QualifiedName.h"
#include "text/Span.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::controlflow::typeref {
class FunctionCallContext;
}

namespace quorvale::php::nodes::tables {
class IDynamicTables;
class ITableFunction;
class ITableType;
} // namespace quorvale::php::nodes::tables

namespace quorvale::php::nodes::typeref {
class ITypeRef;
}

namespace quorvale::php::nodes::frameworks {
class ICfgAnalysisExtension;
}

namespace quorvale::php::controlflow::analysis {

class AnalysisChain;

/// What the check hooks are told of a call: the span of the called name and
/// the name (for methods the method's, for `new` "__construct").
struct CallInfo {
    syntax::Span NameSpan;
    syntax::QualifiedName Name;
};

/// Answers the declaration hooks of the expression layer from the routine's
/// tables; whatever the tables do not know stays mixed. The check hooks are
/// no-ops here; the diagnostic pass overrides them, and lookups that do
/// extra work only for it test `IsCheckVisitor()`.
class TablesAnalysisVisitor : public ExpressionAnalysisVisitor {
public:
    /// Null tables, or a table without its routine, fail with an argument
    /// error. `checks` tells that the visitor reports diagnostics, which
    /// some lookups do extra work for.
    TablesAnalysisVisitor(LocalsTable& table, std::shared_ptr<const nodes::tables::ITables> tables, bool checks,
                          std::stop_token stop = {});
    ~TablesAnalysisVisitor() override;

    const std::shared_ptr<const nodes::tables::ITables>& DeclarationTables() const noexcept { return tables_; }
    /// Whether this visitor reports diagnostics.
    bool IsCheckVisitor() const noexcept { return checks_; }
    /// The tables' store of dynamic properties, or null.
    const nodes::tables::IDynamicTables* DynamicTables() const noexcept { return dynamicTables_; }
    /// The framework's word on calls and array items, or null.
    const nodes::frameworks::ICfgAnalysisExtension* AnalysisExtension() const noexcept { return extension_; }
    /// The class graph of the tables, fetched on first use and kept for the
    /// run: for tables that keep one graph per thread the calling thread's.
    ClassRefGraph& ClassGraph();
    /// The tables that know the built-in functions whether or not the
    /// project enables them; null when there are none.
    const nodes::tables::ITables* WellKnownTables() const noexcept { return wellKnown_.get(); }
    /// The chain of nested analyses this one runs on; null outside any.
    const AnalysisChain* Chain() const noexcept { return chain_; }

    // --- Members, constants and array items -------------------------------

    TypeRefMask HandleGlobalConstant(syntax::ast::GlobalConstUse& x) override;
    TypeRefMask HandleClassConstant(syntax::ast::DirectClassConstUse& x) override;
    TypeRefMask HandlePseudoClassConstUse(syntax::ast::PseudoClassConstUse& x) override;
    TypeRefMask HandleFieldUse(syntax::ast::Expression& x, TypeRefMask objectMask) override;
    TypeRefMask HandleStaticFieldUse(syntax::ast::DirectStFldUse& x) override;

    /// Runs `handler` for each known class of the receiver (the class `type`
    /// names when the mask is mixed); the union of its answers, else mixed
    /// after `knownClass` (when some class was known) and `fallback` ran.
    TypeRefMask HandleMemberUseInternal(TypeRefMask receiver, syntax::Span span, const syntax::ast::TypeRef* type,
                                        const std::function<std::optional<TypeRefMask>(ClassRefNode&)>& handler,
                                        const std::function<void()>& fallback = {},
                                        const std::function<void()>& knownClass = {});
    /// Existence checks of a class reference: the node when it has a
    /// declaration, else null (the unknown-type hook told when `syntax` is given).
    ClassRefNode* HandleTypeRef(ClassRefNode* node, const nodes::typeref::ITypeRef* type, syntax::Span span,
                                const syntax::ast::TypeRef* syntax);
    void CheckTypeRef(const syntax::ast::TypeRef* type);

    // (members: further operations)

    /// How many receiver classes a lookup walks at most; later ones are ignored.
    static constexpr std::size_t MaxReceiverClasses = 32;

    // --- Calls ------------------------------------------------------------

    TypeRefMask HandleFunctionCall(syntax::ast::FunctionCall& x, int32_t branch, Access access) override;
    TypeRefMask HandleNewEx(syntax::ast::NewEx& x) override;

    // (calls: further operations)

    // --- Intrinsic functions ----------------------------------------------

    /// The intrinsic evaluation of a call of `function` (a name without
    /// namespace, no callable conversion): whether it typed the call (the
    /// call's mask then set on `x`). It may change the flow state either way.
    bool HandleIntrinsicCall(syntax::ast::FunctionCall& x, const CallInfo& info,
                             const std::shared_ptr<const nodes::tables::ITableFunction>& function, int32_t branch);

    /// The type a closure passed as argument `index` of the call is expected
    /// to have: the parameter's, refined for `Closure::bind`, macros and Pest
    /// tests.
    TypeRefMask ExpectedLambdaType(const typeref::FunctionCallContext& call, int32_t index);

    // (intrinsics: further operations)

    /// `clone` of an object of `objectMask`: its object types, any object
    /// when it has none.
    TypeRefMask HandleClone(TypeRefMask objectMask) override;
    /// Whether `function` is Pest's `test` or `it` in a project that has Pest;
    /// `testCase` is then the test-case class the closures run as, when known.
    bool IsPestTestFunction(const nodes::tables::ITableFunction& function,
                            std::optional<syntax::QualifiedName>& testCase) const;

    // --- Statement rules --------------------------------------------------

    // (rules: operations)

    // --- Check hooks: no-ops here -------------------------------------------

    // (hooks of members, constants and array items)

    // (hooks of calls)

    // (hooks of the statement rules)

protected:
    // (members: protected)
    /// The classes a receiver stands for: the class a type reference names,
    /// else the object types of `mask` (or of the type reference when the
    /// mask is empty or mixed).
    std::vector<ClassRefNode*> ReceiverClasses(TypeRefMask mask, const syntax::ast::TypeRef* type);

    // (calls: protected)

    // (rules: protected)

private:
    // (members: private)
    /// One declaration a member name stands for: the class through which it
    /// was reached and the class that declares it.
    template <class Member>
    struct FoundMember {
        std::shared_ptr<const Member> Declaration;
        ClassRefNode* Class = nullptr;
        ClassRefNode* DeclaringClass = nullptr;
    };
    /// The fold of the declared types of property `name` of the receivers; mixed
    /// when none declares it.
    TypeRefMask PropertyType(std::span<ClassRefNode* const> receivers, const syntax::VariableName& name);
    /// Walks each receiver class and its bases, the first class of each walk
    /// that declares the member ending that walk; `classFound` tells whether
    /// some receiver had a declaration at all.
    template <class Member, class Getter>
    std::vector<FoundMember<Member>> FindMembers(std::span<ClassRefNode* const> receivers, Getter&& getter,
                                                 bool& classFound);
    /// The fold of the members' types, each read with the call site of the
    /// class that declares it as `self` and the one reached as `static`.
    template <class Member, class TypeOf>
    TypeRefMask MergeTypes(const std::vector<FoundMember<Member>>& found, TypeOf&& typeOf);

    // (calls: private)

    // (intrinsics: private)
    /// Visits the call's arguments before an intrinsic looks at them.
    void VisitIntrinsicArguments(syntax::ast::FunctionCall& x);

    // (rules: private)

    std::shared_ptr<const nodes::tables::ITables> tables_;
    std::shared_ptr<const nodes::tables::ITables> wellKnown_;
    const AnalysisChain* chain_ = nullptr;
    const nodes::tables::IDynamicTables* dynamicTables_ = nullptr;
    const nodes::frameworks::ICfgAnalysisExtension* extension_ = nullptr;
    std::shared_ptr<ClassRefGraph> graph_;
    bool checks_;
};

} // namespace quorvale::php::controlflow::analysis
