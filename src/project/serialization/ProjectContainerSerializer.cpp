/*
 * Builds the content of a stub from a project's functions, types and constants in an order that
 * does not depend on parsing. Serialize walks the three collections, keeps the declarations backed
 * by source nodes, converts each through SerializableModelExtensions and pairs it with the Place
 * of its node. SortedByName then orders each list and drops the places again. Cleanup runs
 * directly on global functions and is handed to the type serializer as a callback.
 */
#include "project/serialization/ProjectContainerSerializer.h"

#include "library/serialization/SerializableModelExtensions.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/NodeHelpers.h"
#include "nodes/TypeNode.h"
#include "project/container/ProjectContainer.h"
#include "syntax/SourceUnit.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace quorvale::php::nodes::project::serialization {

namespace {

using library::serialization::SerializableModelExtensions;

/// Where a declaration stands: its entries are ordered by name, then by
/// file and position, which tells apart two declarations of one name (in
/// two files, or in two branches of one file).
struct Place {
    // Stays empty when the node has no root or source unit, which sorts it before declarations
    // whose file is known.
    std::u16string File;
    int32_t Line = 0;
    int32_t Column = 0;

    explicit Place(const nodes::BaseAstNode& node) {
        const syntax::ast::GlobalCode* root = node.GlobalCode();
        if (const syntax::SourceUnit* unit = root ? root->ContainingSourceUnit() : nullptr)
            File = std::u16string(unit->FilePath());
        nodes::NodeHelpers::TryGetPosition(&node, Line, Column);
    }
    // Line and column compare as numbers, after the file: a.php 9:1 comes before a.php 10:1, and
    // both before b.php 1:1.
    friend bool operator<(const Place& a, const Place& b) {
        return std::tie(a.File, a.Line, a.Column) < std::tie(b.File, b.Line, b.Column);
    }
};

// Keeps the tie-breaker beside the entry while sorting, so that it need not become part of the
// stored model.
template <class Entry>
struct Placed {
    Entry Value;
    Place Where;
};

// Takes the list by value and moves the entries out of it, so callers pass theirs with std::move.
// The result is empty for an empty list.
template <class Entry>
std::vector<Entry> SortedByName(std::vector<Placed<Entry>> placed) {
    // Place matters only between equal names: two declarations of foo in a.php and b.php come out
    // in that order, whichever was parsed first. Entries equal in name and place keep their input
    // order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed<Entry>& a, const Placed<Entry>& b) {
        if (a.Value.Name != b.Value.Name)
            return a.Value.Name < b.Value.Name;
        return a.Where < b.Where;
    });
    std::vector<Entry> entries;
    entries.reserve(placed.size());
    for (Placed<Entry>& entry : placed)
        entries.push_back(std::move(entry.Value));
    return entries;
}

} // namespace

library::LibraryNodeContent ProjectContainerSerializer::Serialize(const containers::ProjectContainer* project) {
    if (!project)
        throw ArgumentNullException("project");
    library::LibraryNodeContent content;
    content.nodes_v = library::LibraryNodeContent::CurrentVersion;
    std::vector<Placed<manual::model::Function>> functions;
    std::vector<Placed<manual::model::Type>> types;
    std::vector<Placed<manual::model::ConstantOrProperty>> constants;

    for (const auto& function : project->Functions()) {
        // Functions a framework made up have no source to stand for.
        if (const auto* source = dynamic_cast<const nodes::FunctionNode*>(function.get())) {
            manual::model::Function entry = Cleanup(SerializableModelExtensions::Serialize(*source));
            // A global function is stored under its full name, namespace included.
            entry.Name = source->QualifiedName().ToString();
            functions.push_back({std::move(entry), Place(*source)});
        }
    }
    for (const auto& type : project->Types()) {
        const auto* source = dynamic_cast<const nodes::TypeNode*>(type.get());
        // The cast gives null for types that are not source nodes, so source must be tested before
        // IsAnonymous.
        if (source && !source->IsAnonymous())
            types.push_back({SerializableModelExtensions::Serialize(*source, &ProjectContainerSerializer::Cleanup),
                             Place(*source)});
    }
    for (const auto& constant : project->Constants()) {
        if (const auto* source = dynamic_cast<const nodes::ConstantNode*>(constant.get())) {
            manual::model::ConstantOrProperty entry = SerializableModelExtensions::Serialize(*source);
            // Set after the conversion, so that the qualified name replaces whatever name the
            // serializer gave.
            entry.Name = source->QualifiedName().ToString();
            constants.push_back({std::move(entry), Place(*source)});
        }
    }
    content.Functions = SortedByName(std::move(functions));
    content.Types = SortedByName(std::move(types));
    content.Constants = SortedByName(std::move(constants));
    return content;
}

// Works on its own copy and returns it, so the caller's entry changes only if the result is
// assigned back.
manual::model::Function ProjectContainerSerializer::Cleanup(manual::model::Function entry) {
    // The first test guards the dereferences after it. Types are compared as text: "int" with the
    // hint "int" is dropped, while "int|null" with the hint "?int" stays.
    if (entry.ReturnType &&
        (entry.ReturnType->empty() || entry.ReturnType == entry.ReturnTypeHint || *entry.ReturnType == u"mixed"))
        entry.ReturnType.reset();
    if (entry.Parameters) {
        for (manual::model::FunctionParameter& parameter : *entry.Parameters) {
            if (parameter.Type == parameter.TypeHint || parameter.Type == u"mixed")
                parameter.Type.reset();
        }
        // An empty list becomes an unset one, so a function without parameters has a single form.
        if (entry.Parameters->empty())
            entry.Parameters.reset();
    }
    return entry;
}

} // namespace quorvale::php::nodes::project::serialization
