// The flow analysis over the project's declarations: what constants, classes
// and members the routine names are looked up in the tables, so that their
// declared types reach the expressions that use them.
#pragma once

#include "flow/ExpressionAnalysisVisitor.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvale::php::controlflow {
class ClassRefGraph;
class ClassRefNode;
} // namespace quorvale::php::controlflow

namespace quorvale::php::nodes::tables {
class IDynamicTables;
class ITableType;
} // namespace quorvale::php::nodes::tables

namespace quorvale::php::nodes::frameworks {
class ICfgAnalysisExtension;
}

namespace quorvale::php::controlflow::analysis {

/// Answers the declaration hooks of the expression layer from the routine's
/// tables; whatever the tables do not know stays mixed.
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

    TypeRefMask HandleGlobalConstant(syntax::ast::GlobalConstUse& x) override;
    TypeRefMask HandleClassConstant(syntax::ast::DirectClassConstUse& x) override;
    TypeRefMask HandlePseudoClassConstUse(syntax::ast::PseudoClassConstUse& x) override;
    TypeRefMask HandleNewEx(syntax::ast::NewEx& x) override;
    TypeRefMask HandleFieldUse(syntax::ast::Expression& x, TypeRefMask objectMask) override;
    TypeRefMask HandleStaticFieldUse(syntax::ast::DirectStFldUse& x) override;

    /// One declaration a member name stands for: the class through which it
    /// was reached and the class that declares it.
    template <class Member>
    struct FoundMember {
        std::shared_ptr<const Member> Declaration;
        ClassRefNode* Class = nullptr;
        ClassRefNode* DeclaringClass = nullptr;
    };

    /// How many receiver classes a lookup walks at most; later ones are ignored.
    static constexpr std::size_t MaxReceiverClasses = 32;

protected:
    /// The classes a receiver stands for: the class a type reference names,
    /// else the object types of `mask` (or of the type reference when the
    /// mask is empty or mixed).
    std::vector<ClassRefNode*> ReceiverClasses(TypeRefMask mask, const syntax::ast::TypeRef* type);

private:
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

    std::shared_ptr<const nodes::tables::ITables> tables_;
    const nodes::tables::IDynamicTables* dynamicTables_ = nullptr;
    const nodes::frameworks::ICfgAnalysisExtension* extension_ = nullptr;
    std::shared_ptr<ClassRefGraph> graph_;
    bool checks_;
};

} // namespace quorvale::php::controlflow::analysis
