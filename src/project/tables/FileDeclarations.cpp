/*
 * Lists what a file declares (functions, types, constants, base types, trait uses, globals) as
 * small entries, and turns an entry back into its declaration on demand. An entry holds the file
 * node, a position, the kind of tree and a name, not a pointer into the tree. A lookup gets the
 * tree again, goes to the position and compares the name, so an entry that no longer fits gives
 * null. Globals have no ready array: a scan of the tree finds them once, and the list is then kept
 * with the tree under the same position and name scheme.
 */
#include "project/tables/FileDeclarations.h"

#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/LazyFileNode.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/TreeVisitor.h"
#include "syntax/query/QueryExtensions.h"
#include "types/PublishedArena.h"

#include <algorithm>

namespace quorvale::php::nodes::project::containers {

namespace ast = syntax::ast;
using tables::ITableConstant;
using tables::ITableFunction;
using tables::ITableType;

namespace {

/// The name the tables keep a declaration under, as they read it; lent by
/// the declaration, so that a lookup copies no name (a copy writes the
/// shared counts of its texts, which every reader of the name touches).
const syntax::QualifiedName& KeyOf(const FunctionNode& function) {
    return static_cast<const ITableFunction&>(function).QualifiedName();
}
const syntax::QualifiedName& KeyOf(const TypeNode& type) {
    return static_cast<const ITableType&>(type).QualifiedName();
}
const syntax::QualifiedName& KeyOf(const ConstantNode& constant) {
    // The result is a reference, so the fallback name needs static storage. A constant without a
    // constant node is listed and looked up under this same name.
    static const syntax::QualifiedName none;
    const IConstantNode* node = static_cast<const ITableConstant&>(constant).AsConstantNode();
    return node ? node->QualifiedName() : none;
}

/// The tree of an entry's file. A file node that is its own tree is lent
/// as it is (`held` stays empty: the entry keeps it); a lazy file's tree is
/// handed over in `held`.
template <class TName>
const GlobalCodeNode* TreeOf(const FileEntry<TName>& entry, std::shared_ptr<const GlobalCodeNode>& held) {
    // The casts are unchecked: `Kind` must be what `KindOf` gave for this very `File`. Storing it
    // in the entry spares a `dynamic_cast` per lookup.
    switch (entry.Kind) {
    case FileTreeKind::Code:
        return static_cast<const GlobalCodeNode*>(entry.File.get());
    case FileTreeKind::Lazy:
        held = static_cast<const LazyFileNode*>(entry.File.get())->Tree();
        return held.get();
    case FileTreeKind::None:
        break;
    }
    return nullptr;
}

/// A pointer to `value` of the entry's tree that keeps the tree alive.
template <class Result, class TName>
std::shared_ptr<const Result> Keeping(const FileEntry<TName>& entry, std::shared_ptr<const GlobalCodeNode>&& held,
                                      const Result* value) {
    // Both results point at `value` but share the count of a larger object: the lazy file's tree,
    // or the file node itself. Neither counts references to the declaration alone, so a caller who
    // keeps one keeps the whole tree.
    if (held)
        return std::shared_ptr<const Result>(std::move(held), value);
    return std::shared_ptr<const Result>(entry.File, value);
}

/// An entry per declaration of the file's array, named as the tables key it.
template <class Members>
std::vector<DeclarationEntry> EntriesOf(const std::shared_ptr<const IFileInfo>& node, Members members) {
    std::vector<DeclarationEntry> result;
    // The local pointer keeps a lazy file's tree alive while its declarations are read; the
    // entries store `node` instead, and so do not hold that tree themselves.
    std::shared_ptr<const GlobalCodeNode> file = FileDeclarations::Tree(node);
    if (!file)
        return result;
    const FileTreeKind kind = FileDeclarations::KindOf(node.get());
    auto declared = members(*file);
    result.reserve(declared.size());
    // A null slot gives no entry but still counts as a position: slots A, null, B give ordinals 0
    // and 2. Renumbering them to 0 and 1 would make a later lookup of B land on the null slot.
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (const auto* declaration = declared[i].get())
            result.push_back(DeclarationEntry{node, static_cast<uint32_t>(i), kind, KeyOf(*declaration)});
    return result;
}

/// The declaration of the entry's place in the file's array when it still
/// carries the entry's name; null otherwise.
template <class Result, class Members>
const Result* DeclarationAt(const GlobalCodeNode* file, const DeclarationEntry& entry, Members members) {
    if (!file)
        return nullptr;
    auto declared = members(*file);
    // The tree may hold fewer declarations than when the entry was made: ordinal 2 in an array of
    // two is past the end and gives null. The range test has to come before the slot is read.
    if (entry.Ordinal >= declared.size() || !declared[entry.Ordinal])
        return nullptr;
    const auto* declaration = declared[entry.Ordinal].get();
    // The name is taken through the same `KeyOf` that filled the entry, so both sides are read
    // alike. A different declaration at this position gives null instead of a wrong answer; other
    // positions are not searched for the name.
    if (!(KeyOf(*declaration) == entry.Name))
        return nullptr;
    return declaration;
}

/// The entry's declaration as a pointer that keeps the tree.
template <class Result, class Members>
std::shared_ptr<const Result> Materialise(const DeclarationEntry& entry, Members members) {
    // `held` has to live through the lookup, since `declaration` points into the tree it may own.
    // Handing it on to the result moves only the ownership, so the pointer stays valid.
    std::shared_ptr<const GlobalCodeNode> held;
    const Result* declaration = DeclarationAt<Result>(TreeOf(entry, held), entry, members);
    if (!declaration)
        return nullptr;
    return Keeping<Result>(entry, std::move(held), declaration);
}

/// The entry's declaration lent for the caller's read scope: the entry holds
/// a file that is its own tree until the scope ends, and a lazy file lends
/// its tree for as long.
template <class Result, class Members>
const Result* Lend(const DeclarationEntry& entry, Members members) {
    // Same lookup as `Materialise`, but no reference count is written and the result owns nothing.
    // Code that keeps the declaration beyond the read scope needs the owning form.
    const GlobalCodeNode* file = nullptr;
    switch (entry.Kind) {
    case FileTreeKind::Code:
        file = static_cast<const GlobalCodeNode*>(entry.File.get());
        break;
    case FileTreeKind::Lazy:
        file = static_cast<const LazyFileNode*>(entry.File.get())->LendTree();
        break;
    case FileTreeKind::None:
        break;
    }
    return DeclarationAt<Result>(file, entry, members);
}

/// The globals one scope declares, in order; `list` is shared by every scope
/// of the file, since `unset` removes what any earlier scope found. A direct
/// walk in the tree's own order (each element before its children, nested
/// functions, closures and classes left out): the scan runs on every parse of
/// an open file, and a query's queue per element cost several times the walk
/// on a large one.
class GlobalsScanner final : private syntax::TreeVisitor {
public:
    GlobalsScanner(std::vector<GlobalVarPtr>& list, std::shared_ptr<const void> owner)
        : list_(list), owner_(std::move(owner)) {}

    // Scans one scope and appends to the shared list. The declared names start afresh, because a
    // `global $x` in one function says nothing about `$x` in the next.
    void Scan(const ast::LangElement* scope, bool globalScope) {
        declared_.clear();
        globalScope_ = globalScope;
        VisitElement(syntax::query::QueryExtensions::ScopeRoot(const_cast<ast::LangElement*>(scope)));
    }

private:
    void VisitElement(ast::LangElement* element) override {
        // Returning here prunes the whole subtree: neither the element nor its children are looked
        // at.
        if (!element || !syntax::query::QueryExtensions::InScope(element))
            return;
        // Noting the element before its children fixes the order of the list: `$a = $b = 1` adds
        // `a` first, then `b`.
        Note(element);
        syntax::TreeVisitor::VisitElement(element);
    }

    void Note(ast::LangElement* element) {
        syntax::VariableName name;
        if (auto* assign = ast::NodeCast<ast::AssignEx>(element)) {
            // Assignments that are neither by value nor by reference add no global, yet their
            // operands are still walked, since only `Note` returns.
            if (!ast::NodeCast<ast::ValueAssignEx>(element) && !ast::NodeCast<ast::RefAssignEx>(element))
                return;
            // In global scope a null set lets every plain variable through. In a function the name
            // must have come up in an earlier `global` statement: of `$x = 1; global $x; $x = 2;`
            // only the last assignment is added. `$GLOBALS['x'] = 1` counts in either scope.
            if (assign->RValue() &&
                FileDeclarations::IsVar(assign->Target(), globalScope_ ? nullptr : &declared_, true, name))
                Add(assign->RValue(), name);
        } else if (auto* unset = ast::NodeCast<ast::UnsetStmt>(element)) {
            for (ast::Expression* variable : unset->VarList()) {
                // Only what was found so far can be removed, so an empty list ends the loop. After
                // `$a = 1; unset($a); $a = 2;` the list holds just the second assignment.
                if (list_.empty())
                    break;
                if (FileDeclarations::IsVar(variable, nullptr, true, name))
                    std::erase_if(list_, [&](const GlobalVarPtr& node) { return node->VarName() == name; });
            }
        } else if (auto* global = ast::NodeCast<ast::GlobalStmt>(element)) {
            for (ast::SimpleVarUse* variable : global->VarList()) {
                if (!FileDeclarations::IsVar(variable, nullptr, false, name))
                    continue;
                // Inside a function the statement only opens the way for later assignments to the
                // name. In global scope it adds a global by itself, with no source to take a type
                // from.
                declared_.insert(name);
                if (globalScope_)
                    Add(std::monostate{}, name);
            }
        } else if (auto* doc = ast::NodeCast<ast::PHPDocStmt>(element)) {
            // A doc comment's global tag adds its variable in either scope, without any
            // assignment, and keeps the comment as the source. Tags without a variable name are
            // skipped.
            const auto* block = dynamic_cast<const doccomments::DocBlock*>(doc->PHPDoc());
            for (const doccomments::CommonTag* tag = block ? block->Entries() : nullptr; tag; tag = tag->NextTag())
                if (const auto* globalTag = dynamic_cast<const doccomments::GlobalTag*>(tag))
                    if (!globalTag->VariableName().IsEmpty())
                        Add(static_cast<const ast::PHPDocStmt*>(doc), syntax::VariableName(globalTag->VariableName()));
        }
    }

    // Names are not made unique: two assignments to `$a` give two nodes, each with its own source.
    // `MergeGlobals` can join such nodes into one.
    void Add(GlobalVarMemento::Source source, const syntax::VariableName& name) {
        list_.push_back(std::make_shared<const GlobalVarNode>(GlobalVarMemento{source, name, owner_}));
    }

    std::vector<GlobalVarPtr>& list_;
    std::shared_ptr<const void> owner_;
    // The names that `global` statements have given so far in the scope being scanned.
    std::unordered_set<syntax::VariableName> declared_;
    bool globalScope_ = true;
};

/// The globals of one tree, found once and kept with it (in its arena). Their
/// places hold no owner, since the tree holds them: they are handed out as
/// pointers that share the tree.
class TreeGlobalsHolder final : public syntax::PropertyObject {
public:
    std::vector<std::unique_ptr<const GlobalVarNode>> Nodes;
};

// Returns the tree's list of globals, scanning on the first call and reading the kept holder
// afterwards. The nodes belong to the tree, so a caller must hold the tree for as long as it uses
// them.
const std::vector<std::unique_ptr<const GlobalVarNode>>& TreeGlobals(const GlobalCodeNode& file) {
    static const std::vector<std::unique_ptr<const GlobalVarNode>> none;
    const ast::GlobalCode& root = file.Root();
    if (const auto* holder = root.GetProperty<TreeGlobalsHolder>())
        return holder->Nodes;
    // Scanned outside the root's lock, which the walk may take itself; of
    // two threads that scan at once, the first to publish wins.
    std::vector<GlobalVarPtr> found;
    // No owner is passed: a node kept in the tree that also owned the tree would keep it alive for
    // good.
    GlobalsScanner scanner(found, nullptr);
    // Global code goes first and the functions follow in array order, all into one list. The order
    // matters because an `unset` acts on what earlier scans found, and because positions in this
    // list become the ordinals of the entries.
    scanner.Scan(&root, true);
    for (const auto& function : file.Functions())
        if (function)
            scanner.Scan(&function->Declaration(), false);
    // Another thread may have published since the first check, so the property is read again under
    // the lock. The later thread drops its own result and returns the published nodes; a second
    // holder would give the same tree two sets of nodes.
    auto lock = root.Lock();
    if (const auto* holder = root.GetProperty<TreeGlobalsHolder>())
        return holder->Nodes;
    // Without an arena there is no place to keep the nodes, so the static empty list is returned
    // and nothing is published.
    ast::NodeArena* arena = controlflow::PublishedArena::ArenaOf(root);
    if (!arena)
        return none;
    auto* holder = controlflow::PublishedArena::New<TreeGlobalsHolder>(*arena);
    holder->Nodes.reserve(found.size());
    // The scan's shared nodes are rebuilt as nodes owned by the holder, in the same order. A node
    // without places passes on its name alone.
    for (const GlobalVarPtr& global : found)
        holder->Nodes.push_back(std::make_unique<const GlobalVarNode>(
            global->Places().empty() ? GlobalVarMemento{std::monostate{}, global->VarName(), nullptr}
                                     : global->Places().front()));
    // Set last, once `Nodes` is complete, so that whoever finds the holder finds the full list.
    const_cast<ast::GlobalCode&>(root).SetProperty(holder);
    return holder->Nodes;
}

} // namespace

// Null gives `None`, since a `dynamic_cast` of null is null.
FileTreeKind FileDeclarations::KindOf(const IFileInfo* node) {
    if (dynamic_cast<const LazyFileNode*>(node))
        return FileTreeKind::Lazy;
    if (dynamic_cast<const GlobalCodeNode*>(node))
        return FileTreeKind::Code;
    return FileTreeKind::None;
}

std::shared_ptr<const GlobalCodeNode> FileDeclarations::Tree(const std::shared_ptr<const IFileInfo>& node) {
    if (!node)
        return nullptr;
    switch (KindOf(node.get())) {
    case FileTreeKind::Lazy:
        return static_cast<const LazyFileNode*>(node.get())->Tree();
    case FileTreeKind::Code:
        // Shares ownership with the node, which is itself the tree; a lazy file's tree has an
        // owner of its own.
        return std::shared_ptr<const GlobalCodeNode>(node, static_cast<const GlobalCodeNode*>(node.get()));
    case FileTreeKind::None:
        break;
    }
    return nullptr;
}

// An ordinal has a meaning only in the array it was counted in, so the array chosen here must be
// the one that `GetFunction` and `LendFunction` choose. Types and constants pair up the same way.
std::vector<DeclarationEntry> FileDeclarations::Functions(const std::shared_ptr<const IFileInfo>& node) {
    return EntriesOf(node, [](const GlobalCodeNode& f) { return f.Functions(); });
}

std::vector<DeclarationEntry> FileDeclarations::Types(const std::shared_ptr<const IFileInfo>& node) {
    return EntriesOf(node, [](const GlobalCodeNode& f) { return f.Types(); });
}

std::vector<DeclarationEntry> FileDeclarations::Constants(const std::shared_ptr<const IFileInfo>& node) {
    return EntriesOf(node, [](const GlobalCodeNode& f) { return f.Constants(); });
}

std::shared_ptr<const ITableFunction> FileDeclarations::GetFunction(const DeclarationEntry& entry) {
    return Materialise<ITableFunction>(entry, [](const GlobalCodeNode& f) { return f.Functions(); });
}

std::shared_ptr<const ITableType> FileDeclarations::GetType(const DeclarationEntry& entry) {
    return Materialise<ITableType>(entry, [](const GlobalCodeNode& f) { return f.Types(); });
}

std::shared_ptr<const ITableConstant> FileDeclarations::GetConstant(const DeclarationEntry& entry) {
    return Materialise<ITableConstant>(entry, [](const GlobalCodeNode& f) { return f.Constants(); });
}

const ITableFunction* FileDeclarations::LendFunction(const DeclarationEntry& entry) {
    return Lend<ITableFunction>(entry, [](const GlobalCodeNode& f) { return f.Functions(); });
}

const ITableType* FileDeclarations::LendType(const DeclarationEntry& entry) {
    return Lend<ITableType>(entry, [](const GlobalCodeNode& f) { return f.Types(); });
}

const ITableConstant* FileDeclarations::LendConstant(const DeclarationEntry& entry) {
    return Lend<ITableConstant>(entry, [](const GlobalCodeNode& f) { return f.Constants(); });
}

// Entries that no longer resolve are left out, so the result can be shorter than `entries` and the
// positions of the two need not match.
tables::TableTypeList FileDeclarations::GetTypes(std::span<const DeclarationEntry> entries) {
    tables::TableTypeList result;
    result.reserve(entries.size());
    for (const DeclarationEntry& entry : entries)
        if (auto type = GetType(entry))
            result.push_back(std::move(type));
    return result;
}

// Gives one record per parent, named after the parent and holding the declaring type: `class A
// extends B implements C, D` gives records for B, C and D, each with the entry of A.
std::vector<SubType> FileDeclarations::SubTypes(const std::shared_ptr<const IFileInfo>& node) {
    std::vector<SubType> result;
    std::shared_ptr<const GlobalCodeNode> file = Tree(node);
    if (!file)
        return result;
    const FileTreeKind kind = KindOf(node.get());
    auto types = file->Types();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const TypeNode* type = types[i].get();
        if (!type)
            continue;
        DeclarationEntry entry{node, static_cast<uint32_t>(i), kind, type->QualifiedName()};
        if (type->BaseClassName().HasValue())
            result.push_back(SubType{{entry}, type->BaseClassName().QualifiedName()});
        for (const auto& implemented : type->Implements())
            result.push_back(SubType{{entry}, implemented.QualifiedName()});
    }
    return result;
}

// Gives one record per trait named in a `use`, under the trait's name: `use T1, T2;` in class A
// gives two records that both hold A.
std::vector<SubType> FileDeclarations::TraitUses(const std::shared_ptr<const IFileInfo>& node) {
    std::vector<SubType> result;
    std::shared_ptr<const GlobalCodeNode> file = Tree(node);
    if (!file)
        return result;
    const FileTreeKind kind = KindOf(node.get());
    auto types = file->Types();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const TypeNode* type = types[i].get();
        if (!type)
            continue;
        for (const ast::TraitsUse* use : type->TraitUses()) {
            for (const ast::TypeRef* trait : use->TraitsList()) {
                // Points into the tree, which `file` keeps alive; the name is copied only when the
                // record is made. A reference that is neither of the two class forms leaves it
                // null and is skipped.
                const syntax::QualifiedName* name = nullptr;
                if (const auto* plain = ast::NodeCast<ast::ClassTypeRef>(trait))
                    name = &plain->ClassName();
                else if (const auto* translated = ast::NodeCast<ast::TranslatedTypeRef>(trait))
                    name = &translated->ClassName();
                if (!name)
                    continue;
                result.push_back(
                    SubType{{DeclarationEntry{node, static_cast<uint32_t>(i), kind, type->QualifiedName()}}, *name});
            }
        }
    }
    return result;
}

// Joins records of one parent: P with A and P with B become P with A and B. The name comes from
// the first value and the others are not compared, so the caller must pass records of the same
// name. Repeated types stay repeated.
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

std::vector<GlobalVarPtr> FileDeclarations::GlobalNodes(const std::shared_ptr<const GlobalCodeNode>& file) {
    std::vector<GlobalVarPtr> result;
    if (!file)
        return result;
    const auto& globals = TreeGlobals(*file);
    result.reserve(globals.size());
    // Each pointer shares the count of `file`, so one global that is kept keeps the whole tree.
    for (const auto& global : globals)
        result.push_back(GlobalVarPtr(file, global.get()));
    return result;
}

std::vector<GlobalEntry> FileDeclarations::Globals(const std::shared_ptr<const IFileInfo>& node) {
    std::vector<GlobalEntry> result;
    std::shared_ptr<const GlobalCodeNode> file = Tree(node);
    if (!file)
        return result;
    const FileTreeKind kind = KindOf(node.get());
    const auto& globals = TreeGlobals(*file);
    result.reserve(globals.size());
    // The ordinal counts in the scanned list, not in a declaration array. A name assigned twice
    // gives two entries that differ only in their ordinal.
    for (std::size_t i = 0; i < globals.size(); ++i)
        result.push_back(GlobalEntry{node, static_cast<uint32_t>(i), kind, globals[i]->VarName()});
    return result;
}

GlobalVarPtr FileDeclarations::GetGlobal(const GlobalEntry& entry) {
    std::shared_ptr<const GlobalCodeNode> held;
    const GlobalCodeNode* file = TreeOf(entry, held);
    if (!file)
        return nullptr;
    // A lazy file may hand out a tree that has no list yet; it is then scanned here, and the
    // position and name are checked against the new list.
    const auto& globals = TreeGlobals(*file);
    if (entry.Ordinal >= globals.size() || !(globals[entry.Ordinal]->VarName() == entry.Name))
        return nullptr;
    // `held` is passed by reference and emptied only inside `Keeping`, so the tree is still owned
    // while the global's address is read.
    return Keeping<GlobalVarNode>(entry, std::move(held), globals[entry.Ordinal].get());
}

// Makes one node with the places of all values, in their order: three values with one place each
// give a node with three places, under the first value's name.
GlobalVarPtr FileDeclarations::MergeGlobals(std::span<const GlobalVarPtr> values) {
    if (values.empty())
        return nullptr;
    std::vector<GlobalVarMemento> places;
    // A place of a tree's own global keeps no owner (the tree holds it): the
    // merged node keeps the tree through the value it came from.
    for (const GlobalVarPtr& value : values)
        if (value)
            for (GlobalVarMemento place : value->Places()) {
                // `place` is a copy, so setting the owner leaves the tree's own node unchanged.
                // Without an owner the merged node could outlive the tree its sources point into.
                if (!place.Owner)
                    place.Owner = value;
                places.push_back(std::move(place));
            }
    const syntax::VariableName& name = values[0]->VarName();
    // With no place at all the name still has to survive, so the node gets a single memento
    // without a source.
    if (places.empty())
        return std::make_shared<const GlobalVarNode>(GlobalVarMemento{std::monostate{}, name, nullptr});
    if (places.size() == 1)
        return std::make_shared<const GlobalVarNode>(places[0]);
    return std::make_shared<const GlobalVarNode>(name, std::move(places));
}

// Tells whether the expression names a variable and puts the name in `name`, which is left empty
// on failure. A null `declared` accepts any plain variable; otherwise the set must contain it. The
// `$GLOBALS` form does not consult the set, as it means a global in every scope.
bool FileDeclarations::IsVar(const ast::Expression* expression,
                             const std::unordered_set<syntax::VariableName>* declared, bool allowGlobals,
                             syntax::VariableName& name) {
    name = {};
    if (const auto* variable = ast::NodeCast<ast::DirectVarUse>(expression)) {
        // A variable use that belongs to another object or class is a property, not a variable of
        // the scope.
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
    // The array must be the plain variable `$GLOBALS`, compared exactly, including case.
    if (!array || array->IsMemberOf() || array->Variable().View() != u"GLOBALS")
        return false;
    // Only a literal key gives a name that can be known here: `$GLOBALS['x']` yields `x`, while
    // `$GLOBALS[$key]` is refused.
    const auto* index = ast::NodeCast<ast::StringLiteral>(item->Index());
    if (!index)
        return false;
    name = syntax::VariableName(std::u16string_view(index->ToString()));
    return true;
}

} // namespace quorvale::php::nodes::project::containers
