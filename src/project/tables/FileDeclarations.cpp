#include "project/tables/FileDeclarations.h"

#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/query/QueryExtensions.h"

#include <algorithm>

namespace quorvale::php::nodes::project::containers {

namespace ast = syntax::ast;
using tables::ITableConstant;
using tables::ITableFunction;
using tables::ITableType;

namespace {

template <class Result, class Members>
std::vector<std::shared_ptr<const Result>> ShareAll(const GlobalCodeNode* file, Members members) {
    std::vector<std::shared_ptr<const Result>> result;
    if (!file)
        return result;
    auto declared = members(*file);
    result.reserve(declared.size());
    for (const auto& declaration : declared)
        if (declaration)
            result.push_back(file->Share<Result>(declaration.get()));
    return result;
}

/// The globals one scope declares, in order; `list` is shared by every scope
/// of the file, since `unset` removes what any earlier scope found.
class GlobalsScanner {
public:
    GlobalsScanner(std::vector<GlobalVarPtr>& list, std::shared_ptr<const void> owner)
        : list_(list), owner_(std::move(owner)) {}

    void Scan(const ast::LangElement* scope, bool globalScope) {
        std::unordered_set<syntax::VariableName> declared;
        auto elements =
            syntax::query::QueryExtensions::ElementsInScope<ast::LangElement>(const_cast<ast::LangElement*>(scope));
        for (ast::LangElement* element : elements) {
            syntax::VariableName name;
            if (auto* assign = ast::NodeCast<ast::AssignEx>(element)) {
                if (!ast::NodeCast<ast::ValueAssignEx>(element) && !ast::NodeCast<ast::RefAssignEx>(element))
                    continue;
                if (assign->RValue() &&
                    FileDeclarations::IsVar(assign->Target(), globalScope ? nullptr : &declared, true, name))
                    Add(assign->RValue(), name);
            } else if (auto* unset = ast::NodeCast<ast::UnsetStmt>(element)) {
                for (ast::Expression* variable : unset->VarList()) {
                    if (list_.empty())
                        break;
                    if (FileDeclarations::IsVar(variable, nullptr, true, name))
                        std::erase_if(list_, [&](const GlobalVarPtr& node) { return node->VarName() == name; });
                }
            } else if (auto* global = ast::NodeCast<ast::GlobalStmt>(element)) {
                for (ast::SimpleVarUse* variable : global->VarList()) {
                    if (!FileDeclarations::IsVar(variable, nullptr, false, name))
                        continue;
                    declared.insert(name);
                    if (globalScope)
                        Add(std::monostate{}, name);
                }
            } else if (auto* doc = ast::NodeCast<ast::PHPDocStmt>(element)) {
                const auto* block = dynamic_cast<const doccomments::DocBlock*>(doc->PHPDoc());
                for (const doccomments::CommonTag* tag = block ? block->Entries() : nullptr; tag; tag = tag->NextTag())
                    if (const auto* globalTag = dynamic_cast<const doccomments::GlobalTag*>(tag))
                        if (!globalTag->VariableName().IsEmpty())
                            Add(static_cast<const ast::PHPDocStmt*>(doc),
                                syntax::VariableName(globalTag->VariableName()));
            }
        }
    }

private:
    void Add(GlobalVarMemento::Source source, const syntax::VariableName& name) {
        list_.push_back(std::make_shared<const GlobalVarNode>(GlobalVarMemento{source, name, owner_}));
    }

    std::vector<GlobalVarPtr>& list_;
    std::shared_ptr<const void> owner_;
};

} // namespace

const GlobalCodeNode* FileDeclarations::AsParsedFile(const IFileInfo& node) {
    return dynamic_cast<const GlobalCodeNode*>(&node);
}

std::vector<std::shared_ptr<const ITableFunction>> FileDeclarations::Functions(const IFileInfo& node) {
    return ShareAll<ITableFunction>(AsParsedFile(node), [](const GlobalCodeNode& f) { return f.Functions(); });
}

std::vector<std::shared_ptr<const ITableType>> FileDeclarations::Types(const IFileInfo& node) {
    return ShareAll<ITableType>(AsParsedFile(node), [](const GlobalCodeNode& f) { return f.Types(); });
}

std::vector<std::shared_ptr<const ITableConstant>> FileDeclarations::Constants(const IFileInfo& node) {
    return ShareAll<ITableConstant>(AsParsedFile(node), [](const GlobalCodeNode& f) { return f.Constants(); });
}

std::vector<SubType> FileDeclarations::SubTypes(const IFileInfo& node) {
    std::vector<SubType> result;
    const GlobalCodeNode* file = AsParsedFile(node);
    if (!file)
        return result;
    for (const auto& type : file->Types()) {
        if (!type)
            continue;
        auto shared = file->Share<ITableType>(type.get());
        if (type->BaseClassName().HasValue())
            result.push_back(SubType{{shared}, type->BaseClassName().QualifiedName()});
        for (const auto& implemented : type->Implements())
            result.push_back(SubType{{shared}, implemented.QualifiedName()});
    }
    return result;
}

std::vector<SubType> FileDeclarations::TraitUses(const IFileInfo& node) {
    std::vector<SubType> result;
    const GlobalCodeNode* file = AsParsedFile(node);
    if (!file)
        return result;
    for (const auto& type : file->Types()) {
        if (!type)
            continue;
        std::shared_ptr<const ITableType> shared;
        for (const ast::TraitsUse* use : type->TraitUses()) {
            for (const ast::TypeRef* trait : use->TraitsList()) {
                const syntax::QualifiedName* name = nullptr;
                if (const auto* plain = ast::NodeCast<ast::ClassTypeRef>(trait))
                    name = &plain->ClassName();
                else if (const auto* translated = ast::NodeCast<ast::TranslatedTypeRef>(trait))
                    name = &translated->ClassName();
                if (!name)
                    continue;
                if (!shared)
                    shared = file->Share<ITableType>(type.get());
                result.push_back(SubType{{shared}, *name});
            }
        }
    }
    return result;
}

SubType FileDeclarations::MergeSubTypes(std::span<const SubType> values) {
    if (values.empty())
        return {};
    if (values.size() == 1)
        return values[0];
    SubType merged{{}, values[0].Name};
    for (const SubType& value : values)
        merged.Types.insert(merged.Types.end(), value.Types.begin(), value.Types.end());
    return merged;
}

std::vector<GlobalVarPtr> FileDeclarations::Globals(const IFileInfo& node) {
    std::vector<GlobalVarPtr> result;
    const GlobalCodeNode* file = AsParsedFile(node);
    if (!file)
        return result;
    GlobalsScanner scanner(result, file->LifetimeOwner());
    scanner.Scan(&file->Root(), true);
    for (const auto& function : file->Functions())
        if (function)
            scanner.Scan(&function->Declaration(), false);
    return result;
}

GlobalVarPtr FileDeclarations::MergeGlobals(std::span<const GlobalVarPtr> values) {
    if (values.empty())
        return nullptr;
    std::vector<GlobalVarMemento> places;
    for (const GlobalVarPtr& value : values)
        if (value)
            places.insert(places.end(), value->Places().begin(), value->Places().end());
    const syntax::VariableName& name = values[0]->VarName();
    if (places.empty())
        return std::make_shared<const GlobalVarNode>(GlobalVarMemento{std::monostate{}, name, nullptr});
    if (places.size() == 1)
        return std::make_shared<const GlobalVarNode>(places[0]);
    return std::make_shared<const GlobalVarNode>(name, std::move(places));
}

bool FileDeclarations::IsVar(const ast::Expression* expression,
                             const std::unordered_set<syntax::VariableName>* declared, bool allowGlobals,
                             syntax::VariableName& name) {
    name = {};
    if (const auto* variable = ast::NodeCast<ast::DirectVarUse>(expression)) {
        if (variable->IsMemberOf())
            return false;
        if (declared && !declared->contains(variable->Variable()))
            return false;
        name = variable->Variable();
        return true;
    }
    if (!allowGlobals)
        return false;
    const auto* item = ast::NodeCast<ast::ItemUse>(expression);
    if (!item)
        return false;
    const auto* array = ast::NodeCast<ast::DirectVarUse>(item->Array());
    if (!array || array->IsMemberOf() || array->Variable().View() != u"GLOBALS")
        return false;
    const auto* index = ast::NodeCast<ast::StringLiteral>(item->Index());
    if (!index)
        return false;
    name = syntax::VariableName(std::u16string_view(index->ToString()));
    return true;
}

} // namespace quorvale::php::nodes::project::containers
