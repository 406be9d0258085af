// Type rules over masks of a type table.
#pragma once

#include "syntax/ast/TypeRefs.h"
#include "types/TypeRefContext.h"
#include "types/nodes/TableInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::controlflow {
class ClassRefGraph;
}
namespace quorvale::php::controlflow::analysis {
class IRoutine;
}
namespace quorvale::php::nodes {
class TypeHintValue;
}
namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::syntax::ast {
class LangElement;
}

namespace quorvale::php::controlflow::typeref::helpers {

/// Rules over masks of one table; they change nothing but may add entries to
/// the table and nodes to the graph. Class questions look only at the class
/// entries of a mask (named and generic classes and closures, not the
/// `object` keyword or object shapes); without a graph they are undecided,
/// which counts as yes.
class TypeHelpers {
public:
    /// The base types of a declaration as written, in extends order: the
    /// base class, then the implemented types (for an interface, the
    /// extended ones), each that has a name.
    class ExtendsEnumerator {
    public:
        explicit ExtendsEnumerator(const nodes::tables::ITableType& declaration) noexcept
            : declaration_(&declaration) {}
        bool MoveNext();
        const nodes::typeref::QualifiedNameSpec& Current() const noexcept { return *current_; }

    private:
        const nodes::tables::ITableType* declaration_;
        const nodes::typeref::QualifiedNameSpec* current_ = nullptr;
        // -2 before the start, -1 at the base class, then the implemented types.
        std::ptrdiff_t index_ = -2;
    };

    /// Whether a value of `source` may be passed where `target` is declared,
    /// with PHP's strict or loose (coercive) conversions.
    static bool IsAssignableFrom(TypeRefMask target, TypeRefMask source, TypeRefContext& table, ClassRefGraph* graph,
                                 bool strict);
    /// int to a number, float to float, bool to bool.
    static bool IsStrictNumericConversion(TypeRefMask source, TypeRefMask target, const TypeRefContext& table) noexcept;
    /// A primitive with a type bit outside the arrays, no type bit at all, or
    /// an object convertible to string.
    static bool IsImplicitConversionToString(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph);
    /// Some class entry has `__toString` (for interfaces, abstract classes
    /// and traits also through a sub-type).
    static bool IsObjectConvertibleToString(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph);
    /// Callables, strings, arrays, the `object` keyword and object shapes;
    /// classes assignable to `Closure` or with `__invoke`; a hinted `Closure`.
    static bool IsCallable(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph);
    static bool HasArrayAccess(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph);
    static bool HasDestructor(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph);
    static bool IsForeachable(TypeRefMask mask, const TypeRefContext& table) noexcept;
    static bool IsTraversable(TypeRefMask mask, TypeRefContext& table, ClassRefGraph* graph);
    /// Array entries alone (flags count), at least one, each with an element
    /// type without type bits.
    static bool IsEmptyArray(TypeRefMask mask, const TypeRefContext& table);
    /// Includes a string type, or is all bits.
    static bool IsStringOrMixed(TypeRefMask mask, const TypeRefContext& table) noexcept;
    static bool IsStringOnly(TypeRefMask mask, const TypeRefContext& table) noexcept;
    /// Undeclared, or assignable to `Throwable` or `Exception`.
    static bool IsThrowableTypeOrUnknown(const syntax::QualifiedName& className, ClassRefGraph& graph);
    /// Non-empty, not starting with a number character, and without blanks
    /// or any of ",./-<>(){}[]".
    static bool IsValidClassName(std::u16string_view text) noexcept;
    /// A 64-bit integer (both outs get it) or a floating-point number (the
    /// integer out truncated); false with both 0 otherwise.
    static bool IsNumber(std::u16string_view text, double& number, int64_t& integer) noexcept;
    /// Key to the union of its values over the array shapes of `mask`; true
    /// when the map got entries.
    static bool CollectArrayItems(const TypeRefContext& table, TypeRefMask mask,
                                  std::optional<std::map<std::u16string, TypeRefMask>>& items);

    /// The routine has `$this` and some class entry is its containing type.
    static bool IsThisType(const analysis::IRoutine& routine, TypeRefMask mask, const TypeRefContext& table);

    // Declared types.
    /// The primitive of `kind`, or a translated name written as `keyword`.
    static bool IsPrimitiveType(const syntax::ast::TypeRef* type, syntax::ast::PrimitiveTypeRef::PrimitiveType kind,
                                std::u16string_view keyword);
    static bool IsNullPseudoType(const syntax::ast::TypeRef* type);
    static bool IsFalsePseudoType(const syntax::ast::TypeRef* type);
    static bool IsTruePseudoType(const syntax::ast::TypeRef* type);
    static bool IsNever(const nodes::TypeHintValue& hint);
    static bool IsVoid(const nodes::TypeHintValue& hint);
    /// Mixed without a type; the syntax type wins over the text.
    static TypeRefMask GetTypeMask(const nodes::TypeHintValue& hint, TypeRefContext& table,
                                   const nodes::typeref::ITypeContext* typeContext,
                                   const nodes::typeref::ICallSiteContext* callSite);

    /// How `ToString` writes the class names of a declared type.
    struct ReduceTypeNameState {
        /// Answers the template parameters a text may name.
        const nodes::typeref::ITypeContext* TypeContext = nullptr;
        const nodes::typeref::ICallSiteContext* CallingContext = nullptr;
        /// The use aliases the names were written under.
        const syntax::NamingContext* HintNaming = nullptr;
        /// Where the names are shown; they are shortened for it.
        const syntax::NamingContext* OutputNaming = nullptr;
        /// 1 the simple name, 2 the full name, otherwise the short name in
        /// `OutputNaming`.
        int32_t NameMode = 0;
        /// The hint is PHPDoc text, not a syntax type.
        bool IsText = false;
    };

    /// The display text of a declared type: its text when it has one, else
    /// its syntax type, with class names through `ReduceTypeName`. Arrays
    /// collapse to "array" with `collapseArrays`; `detailed` shows type
    /// arguments, signatures and object shapes. None when the hint has
    /// neither text nor syntax type.
    static std::optional<std::u16string> ToString(const nodes::TypeHintValue& hint,
                                                  const nodes::typeref::ITypeContext* typeContext,
                                                  const nodes::typeref::ICallSiteContext* callingContext,
                                                  bool collapseArrays, bool detailed,
                                                  const syntax::NamingContext* outputNaming, int32_t nameMode);
    /// One class name of a rendered type: a template parameter of a text
    /// stays; otherwise the name is resolved through the hint's aliases and
    /// written as `state.NameMode` says.
    static std::u16string ReduceTypeName(std::u16string_view name, const ReduceTypeNameState& state);

    /// PHPDoc type text with its names as written at `element`: keywords,
    /// reserved names and template parameters stay, aliases visible at the
    /// element are replaced by their own text, other names are resolved
    /// through the element's naming context. "" for empty or unreadable text.
    static std::u16string ReduceTypeSpec(std::u16string_view text, const syntax::ast::LangElement* element);
    static std::u16string ReduceTypeSpec(const nodes::typeref::QualifiedNameSpec& nameSpec,
                                         const syntax::ast::LangElement* element);

    /// Whether `member`, declared in `declaringClass`, is visible from the
    /// code of `currentType` (null outside any class) or, when given, from
    /// the calling type `callingTypeName`.
    static bool IsVisible(const nodes::tables::ITableTypeMember& member, const syntax::QualifiedName& declaringClass,
                          const nodes::tables::ITableType* currentType, const syntax::QualifiedName* callingTypeName,
                          ClassRefGraph& graph);
    static bool IsProtectedVisible(const nodes::tables::ITableTypeMember& member,
                                   const syntax::QualifiedName& declaringClass,
                                   const syntax::QualifiedName& contextClass, ClassRefGraph& graph);

    /// A class kind whose name has no namespace and starts with "class@anonymous".
    static bool IsAnonymousType(const ITypeRef& type) noexcept;

    /// The key, value, send and return types of `Generator` arguments: one
    /// argument V gives (int, V, mixed, mixed); otherwise the arguments by
    /// position, mixed where absent.
    static void ResolveGeneratorSignature(TypeRefContext& table, std::span<const TypeRefMask> typeArguments,
                                          TypeRefMask& key, TypeRefMask& value, TypeRefMask& send, TypeRefMask& result);
    /// The union of the signatures of the `Generator` entries of `mask`;
    /// false when there is none.
    static bool ResolveGeneratorSignature(TypeRefContext& table, TypeRefMask mask, TypeRefMask& key, TypeRefMask& value,
                                          TypeRefMask& send, TypeRefMask& result);
};

} // namespace quorvale::php::controlflow::typeref::helpers
