/*
 * Reduces the declarations of a file to 32-bit hashes, so that two versions of it can be compared
 * without comparing their trees. GetParts computes one hash for names and signatures and, when
 * asked, a second one for documented types; GetFootPrint merges the two. Values are chained with
 * Add where their order matters and joined by XOR where it does not, so reordering the functions
 * of a file or the methods of a type changes nothing. Routine bodies do not enter either hash.
 */
#include "flow/NodeFootPrint.h"

#include "nodes/BaseFunctionNode.h"
#include "nodes/ConstantNode.h"
#include "nodes/FieldNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/LazyFileNode.h"
#include "nodes/MethodNode.h"
#include "nodes/TypeNode.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/TypeRef.h"

#include <string_view>

namespace quorvale::php::controlflow::analysis {

namespace {

constexpr uint32_t FnvBasis = 2166136261u;
constexpr uint32_t FnvPrime = 16777619u;

// Folds the value in byte by byte, lowest first, as FNV-1a does. Shifting instead of reading
// memory gives the same hash on machines of either byte order.
uint32_t Add(uint32_t hash, uint32_t value) noexcept {
    for (int i = 0; i < 4; ++i) {
        hash ^= (value >> (8 * i)) & 0xffu;
        hash *= FnvPrime;
    }
    return hash;
}

/// Exact text (types as written).
uint32_t Add(uint32_t hash, std::u16string_view text) noexcept {
    // Hashing the length first keeps neighbouring texts apart: "ab" followed by "c" differs from
    // "a" followed by "bc".
    hash = Add(hash, static_cast<uint32_t>(text.size()));
    for (char16_t c : text) {
        hash ^= c;
        hash *= FnvPrime;
    }
    return hash;
}

/// Names: PHP compares them ignoring case.
uint32_t NameHash(std::u16string_view name) noexcept {
    uint32_t hash = FnvBasis;
    for (char16_t c : name) {
        // Only the letters A to Z are folded, so `Foo` and `FOO` agree while `É` and `é` differ.
        hash ^= (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c | 0x20) : c;
        hash *= FnvPrime;
    }
    return hash;
}

// Bringing the name to its fully qualified form first makes both spellings of one name hash alike.
uint32_t QualifiedNameHash(const syntax::QualifiedName& name) {
    return NameHash(name.WithFullyQualified(true).ToString());
}

// A missing type gets a marker that differs from the empty text. Keep this a single expression: a
// string returned by ToString lives only until its end, and the view must not outlast it.
uint32_t AddType(uint32_t hash, const syntax::ast::TypeRef* type) {
    return Add(hash, type ? std::u16string_view(type->ToString()) : std::u16string_view(u"\x01"));
}

uint32_t AddDocType(uint32_t hash, std::optional<std::u16string_view> type) {
    return Add(hash, type ? *type : std::u16string_view(u"\x01"));
}

// The steps form a chain, so swapping two different parameters changes the hash. Of a default
// value only its presence counts: going from `= 1` to `= 2` leaves the hash as it was, while
// dropping the default does not.
uint32_t Signature(const nodes::BaseFunctionNode& routine) {
    uint32_t hash = FnvBasis;
    const int32_t count = routine.ParamsCount();
    hash = Add(hash, static_cast<uint32_t>(count));
    hash = Add(hash, static_cast<uint32_t>(routine.RequiredParamsCount()));
    hash = Add(hash, routine.ReturnsByRef() ? 1u : 0u);
    for (int32_t i = 0; i < count; ++i) {
        int32_t position = 0;
        const syntax::ast::FormalParam* param = routine.TryGetFormalParamByIndex(i, position);
        hash = Add(hash, param ? NameHash(param->Name().View()) : 0u);
        hash = Add(hash, param ? static_cast<uint32_t>(param->ParamFlags()) : 0u);
        hash = Add(hash, param && param->DefaultValue() ? 1u : 0u);
        hash = AddType(hash, param ? param->TypeHint() : nullptr);
    }
    return AddType(hash, routine.DeclaredReturnType());
}

/// The documented parameter and return types of a routine.
uint32_t DocTypes(const nodes::BaseFunctionNode& routine) {
    // Starting from the name keeps two functions with the same documentation from cancelling each
    // other out when the caller joins them by XOR.
    uint32_t hash = NameHash(routine.Name().View());
    for (int32_t i = 0, count = routine.ParamsCount(); i < count; ++i)
        hash = AddDocType(hash, routine.GetParamDocType(i));
    const nodes::TypeHintValue documented = routine.GetReturnType(nodes::TypeHintSources::PhpDoc);
    return Add(hash, documented.IsEmpty() ? std::u16string(u"\x01") : documented.ToString());
}

} // namespace

NodeFootPrint::Parts NodeFootPrint::GetParts(const nodes::GlobalCodeNode& tree, bool withDocTypes) {
    Parts parts;
    uint32_t& footprint = parts.Declarations;
    uint32_t docs = 0;
    for (const auto& function : tree.Functions()) {
        footprint ^= NameHash(function->Name().View()) ^ Signature(*function);
        if (withDocTypes)
            docs ^= DocTypes(*function);
    }
    // The extra number sets a constant apart from other declarations of the same name; fields and
    // class constants below get their own. Only the names count, not values or types.
    for (const auto& constant : tree.Constants())
        footprint ^= Add(NameHash(constant->Name().View()), 0x6b6f6e73u);
    for (const auto& type : tree.Types()) {
        // Each type's part is mixed as a whole, so that the same member moved
        // from one type of the file to another still counts.
        uint32_t part = QualifiedNameHash(type->QualifiedName());
        part = Add(part, static_cast<uint32_t>(type->Kind()));
        if (const auto base = type->BaseClassName().QualifiedName().ToString(); !base.empty())
            part += NameHash(base);
        // Interfaces are chained, so their order matters, unlike that of the members collected
        // below.
        for (const auto& implemented : type->Implements())
            part = Add(part, QualifiedNameHash(implemented.QualifiedName()));
        uint32_t members = 0;
        uint32_t memberDocs = 0;
        for (const auto& method : type->MethodsFromDecls()) {
            members ^= NameHash(method->Name().View()) ^ Signature(*method);
            if (withDocTypes)
                memberDocs ^= DocTypes(*method);
        }
        for (const auto& field : type->FieldsFromDecls())
            members ^= Add(NameHash(field->Name().View()), 0x70726f70u);
        for (const auto& constant : type->ClassConstantsFromDecls())
            members ^= Add(NameHash(constant->Name().View()), 0x636f6e73u);
        footprint ^= Add(part, members);
        if (withDocTypes)
            docs ^= Add(part, memberDocs);
    }
    parts.DocTypes = docs;
    // Without documented types the second hash is 0, which says nothing about the file; check this
    // flag before comparing it.
    parts.HasDocTypes = withDocTypes;
    return parts;
}

uint32_t NodeFootPrint::GetFootPrint(const nodes::GlobalCodeNode& tree) {
    const Parts parts = GetParts(tree, true);
    // The second hash is mixed once more before the XOR. Joined directly, two equal hashes would
    // give 0 whatever their value.
    return parts.Declarations ^ Add(FnvBasis, parts.DocTypes);
}

// For a full tree the returned pointer shares ownership with the node, so holding it keeps the
// file alive. A lazy file hands out whatever tree it has, which may be none.
std::shared_ptr<const nodes::GlobalCodeNode>
NodeFootPrint::TreeOf(const std::shared_ptr<const nodes::project::IFileInfo>& node) {
    if (!node)
        return nullptr;
    if (const auto* tree = dynamic_cast<const nodes::GlobalCodeNode*>(node.get()))
        return std::shared_ptr<const nodes::GlobalCodeNode>(node, tree);
    if (const auto* lazy = dynamic_cast<const nodes::LazyFileNode*>(node.get()))
        return lazy->Tree();
    return nullptr;
}

// An unknown kind of node, or a lazy file without a tree, yields default parts.
NodeFootPrint::Parts NodeFootPrint::GetParts(const nodes::project::IFileInfo& node) {
    if (const auto* tree = dynamic_cast<const nodes::GlobalCodeNode*>(&node))
        return GetParts(*tree, true);
    // A file kept without its tree has just been read: its first tree no
    // longer holds the text its doc comments would be read from.
    if (const auto* lazy = dynamic_cast<const nodes::LazyFileNode*>(&node))
        if (const auto tree = lazy->Tree())
            return GetParts(*tree, false);
    return {};
}

} // namespace quorvale::php::controlflow::analysis
