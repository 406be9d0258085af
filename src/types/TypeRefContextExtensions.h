// Operations over a type table that combine masks with its entries.
#pragma once

#include "types/TypeRefContext.h"
#include "types/nodes/ITypeInheritanceGraph.h"
#include "types/nodes/TableInterfaces.h"

#include <span>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class AttributeElement;
class TypeRef;
} // namespace quorvale::php::syntax::ast
namespace quorvale::php::controlflow {
class ClassRefGraph;
}

namespace quorvale::php::controlflow::typeref {

class TypeRefContextExtensions {
public:
    /// The union of `a` and `b`, except that a union with mixed keeps its
    /// known members and records the explicit `mixed` entry instead of
    /// collapsing to all bits.
    static TypeRefMask MergeMixedAware(TypeRefContext& table, TypeRefMask a, TypeRefMask b);
    /// The fold of `MergeMixedAware` from void.
    static TypeRefMask MergeMixedAware(TypeRefContext& table, std::span<const TypeRefMask> masks);
    /// `mask` with the arrays in it made one array of mixed, when it holds
    /// arrays and is not mixed: arrays within arrays keep no deeper structure,
    /// so the types a context holds stay few.
    static TypeRefMask WithPlainArrays(TypeRefContext& table, TypeRefMask mask);
    /// Mixed, or a single type that is the explicit `mixed` entry.
    static bool IsMixedOnly(const TypeRefContext& table, TypeRefMask mask) noexcept {
        return mask.IsMixed() || (mask.IsSingleType() && table.IsMixed(mask));
    }
    /// With arguments and a mask of exactly one entry: a generic class of
    /// that entry's name and the arguments as given (not corrected), added to
    /// the table (mixed when full; the input's flags are not carried).
    /// Otherwise the mask unchanged.
    static TypeRefMask WithTypeArgs(TypeRefMask mask, TypeRefContext& table,
                                    std::span<const TypeRefMask> typeArguments);

    /// A class name with its written type text: void without a name; the
    /// text read as PHPDoc when there is one; `self`, `parent`, `static`
    /// through the contexts; otherwise the class (mixed when full).
    static TypeRefMask GetTypeMask(TypeRefContext& table, const nodes::typeref::QualifiedNameSpec& nameSpec,
                                   const syntax::NamingContext* naming, const nodes::typeref::ITypeContext* typeContext,
                                   const nodes::typeref::ICallSiteContext* node);
    /// An alias's type text read in the alias's own naming context and owner,
    /// or a template parameter; void for null.
    static TypeRefMask GetTypeMask(TypeRefContext& table, const nodes::typeref::TypeAliasRef* alias,
                                   const nodes::typeref::ICallSiteContext* node);
    /// An alias imported from another class, resolved in that class; mixed
    /// without tables, for an unknown class, for an import cycle and past 16
    /// imports in progress on this thread.
    static TypeRefMask GetImportedTypeMask(TypeRefContext& table, const nodes::tables::ITables* tables,
                                           const nodes::typeref::TypeAliasRef* alias,
                                           const nodes::typeref::ICallSiteContext* node);
    /// `parent`: the type context's answer; for a routine of a trait the
    /// trait's `extends` tags, else the parents of the classes using it.
    static TypeRefMask GetParentTypeMask(TypeRefContext& table, const nodes::typeref::ITypeContext* typeContext,
                                         const nodes::tables::ITypeInheritanceGraph* subTypes,
                                         std::span<const TypeRefMask> typeArguments);
    /// `static`: the calling type of the call site, else self with subclasses.
    static TypeRefMask GetStaticTypeMask(TypeRefContext& table, const nodes::typeref::ITypeContext* typeContext,
                                         const nodes::typeref::ICallSiteContext* callSite,
                                         std::span<const TypeRefMask> typeArguments);
    /// The array shape of a JetBrains\PhpStorm\ArrayShape attribute: the
    /// generic array without arguments; with a first argument that is an
    /// array literal, its string keys (and integer keys) with the types their
    /// string values name (or the class of a `::class` value). False with
    /// void for any other attribute.
    static bool TryGetArrayShapeTypeMask(TypeRefContext& table, const nodes::typeref::ITypeContext* typeContext,
                                         const nodes::typeref::ICallSiteContext* node,
                                         const syntax::ast::AttributeElement& attribute, TypeRefMask& mask);

    /// The objects a declared type stands for (`new T`, `T::f()`): mixed when
    /// it names none. With `useInferredType`, an indirect type whose value
    /// is a string adds `object`.
    static TypeRefMask AsObjectTypeMask(TypeRefContext& table, const syntax::ast::TypeRef* type,
                                        const nodes::typeref::ITypeContext* typeContext, ClassRefGraph* graph,
                                        bool useInferredType);

    /// The union of a trait's `extends` and `require-extends` tags; mixed
    /// when it has none.
    static TypeRefMask ResolveTraitParentTypeMask(TypeRefContext& table, const nodes::tables::ITableType& trait);
};

} // namespace quorvale::php::controlflow::typeref
