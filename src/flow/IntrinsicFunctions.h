// The built-in PHP functions whose calls the analysis types itself: the table
// of their names and what each computes from its arguments' masks and values.
#pragma once

#include "types/TypeRefContext.h"
#include "types/TypeRefMask.h"
#include "types/nodes/ConstantValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quorvale::php::syntax {
class Name;
}

namespace quorvale::php::controlflow::analysis {

using controlflow::typeref::TypeRefContext;
using nodes::typeref::PhpTypeCode;
using nodes::typeref::TypeRefMask;

/// Which outcome of a condition the call is analysed for.
enum class IntrinsicBranch : int8_t { ToFalse = -1, AnyResult = 0, ToTrue = 1 };

/// The handling of a table entry; names sharing a handling share a kind.
enum class IntrinsicKind : uint8_t {
    Extract,
    Compact,
    Microtime,
    MinMax,
    GetParentClass,
    FunctionExists,
    MethodExists,
    PropertyExists,
    Date,
    ClassExists,
    Defined,
    ArrayPad,
    ArrayFill,
    ArrayFlip,
    ArrayUnshift,
    ArrayPop,
    ArrayRand,
    Sort,
    StrReplace,
    VarExport,
    PrintR,
    IsOfType,
    IsArray,
    IsNumeric,
    IsObject,
    IsA,
    IsWpError,
    Exit,
    IsCallable,
    Explode,
    Clone,
};

/// What the visitor must do around the pure result; several may apply.
enum IntrinsicEffect : uint16_t {
    NoEffect = 0,
    /// A plain local variable argument gets a narrowed mask in a condition
    /// branch (`IIntrinsicFlowEffects::NarrowVariable`).
    NarrowsArgument = 1 << 0,
    /// A known-to-exist or known-not-to-exist fact is recorded for the path
    /// (`IIntrinsicFlowEffects::RecordExistence`).
    RecordsExistence = 1 << 1,
    /// The result depends on the class-like declaration containing the call.
    NeedsContainingClass = 1 << 2,
    /// The routine is marked as leaving the program.
    MarksNoReturn = 1 << 3,
    /// Every variable of the routine is touched (initialised or used).
    TouchesAllVariables = 1 << 4,
    /// The first argument, a plain local variable, is rewritten in place.
    WritesArgument = 1 << 5,
};

/// One entry of the table. `Tested` is the primitive an `is_*` check tests
/// (`Mixed` for entries that test none).
struct IntrinsicFunction {
    std::u16string_view Name;
    int32_t Hash;
    IntrinsicKind Kind;
    PhpTypeCode Tested;
    uint16_t Effects;
};

/// The table, sorted by the case-insensitive name hash.
std::span<const IntrinsicFunction> IntrinsicFunctionTable();

/// The entry of a function name (without namespace), compared ignoring
/// case; null for any other name.
const IntrinsicFunction* FindIntrinsicFunction(std::u16string_view name);
/// As above with the name's precomputed hash.
const IntrinsicFunction* FindIntrinsicFunction(const syntax::Name& name);

/// The form of an argument expression, as far as the handlers look at it.
/// `PlainLocal` is a direct variable use that is not a property access.
enum class IntrinsicArgumentForm : uint8_t { Other, StringLiteral, IntegerLiteral, PlainLocal };

/// One argument as the handlers see it once the call's arguments are bound:
/// its mask, its compile-time value when known, and its form. An argument
/// written without expression (a placeholder) has `HasExpression` false.
struct IntrinsicArgument {
    TypeRefMask Mask;
    std::optional<nodes::tables::ConstantValue> Value;
    IntrinsicArgumentForm Form = IntrinsicArgumentForm::Other;
    bool HasExpression = true;
    bool IsSpread = false;
};

/// The call's surroundings a pure handler needs: the branch and whether the
/// target PHP version is known to be 8.0 or newer (none: unknown).
struct IntrinsicCallSite {
    IntrinsicBranch Branch = IntrinsicBranch::AnyResult;
    std::optional<bool> Php80OrNewer;
};

/// A handler's answer: when `Handled`, the call's type is `Type` and, when
/// present, its value is `Value`; otherwise the call is typed the ordinary way.
/// `Narrowed`, when present, is the mask the first argument gets on the
/// branch: it is a plain local variable then, except for `is_array` on the
/// true branch, which narrows whatever expression it tests.
struct IntrinsicResult {
    bool Handled = false;
    TypeRefMask Type;
    std::optional<nodes::tables::ConstantValue> Value;
    std::optional<TypeRefMask> Narrowed;
};

/// The part of an entry's rule that needs no declarations and no flow state.
/// Entries whose answer depends on the containing class (`get_parent_class`)
/// answer no here: the visitor decides them from the declaration itself.
IntrinsicResult EvaluateIntrinsic(const IntrinsicFunction& entry, TypeRefContext& context,
                                  std::span<const IntrinsicArgument> arguments, const IntrinsicCallSite& site);

/// The mask of `clone` of an object of `mask`: its object types, or any object
/// when it has none; the includes-subclasses flag is kept.
TypeRefMask CloneResultMask(TypeRefContext& context, TypeRefMask mask);

/// The kinds of existence facts.
enum class ExistenceKind : uint8_t { Class = 1, Constant = 2, Property = 3, Function = 4 };

/// The flow side of the entries, which the analysis visitor implements:
/// - `function_exists('f')` in a branch: `RecordExistence("f", Function,
///   branch is ToTrue)`; `property_exists($this, 'p')` likewise with
///   `Property`; `class_exists`/`defined` of a string value record `true`
///   with `Class`/`Constant` on the true branch only; `method_exists` records
///   "Class::m" as `Function` for a string value or each class type of the
///   object's mask.
/// - `is_*`, `is_numeric`, `is_array`, `is_object` narrow their first
///   argument to `IntrinsicResult::Narrowed` (`NarrowVariable`); `is_a` and
///   `is_subclass_of` on the true branch narrow a plain local variable to the
///   named class (its class-string for a string-only mask, the merge of both
///   otherwise; `self`, `static`, `parent` resolved in the routine);
///   `array_unshift` rewrites its first argument with the added array types.
/// - `extract` marks every variable initialised and assigned and makes each
///   local any-type; `compact` marks every variable used.
/// - `exit`/`die` set the routine's no-return flag 4.
/// - `get_parent_class()` folds the containing class's base name (type
///   string) or false (type bool, not for traits); `is_callable('parent::m')`
///   is false on the true branch in a class without base that is no trait.
/// - After `file_get_contents`/`fopen` (not in the table) the local
///   `$http_response_header` becomes array of string.
class IIntrinsicFlowEffects {
public:
    virtual ~IIntrinsicFlowEffects() = default;
    virtual void RecordExistence(std::u16string_view name, ExistenceKind kind, bool exists) = 0;
    /// Gives the argument at `index` the mask when it is a plain local
    /// variable; answers whether it was one.
    virtual bool NarrowVariable(std::size_t index, TypeRefMask mask) = 0;
    virtual void MarkRoutineNoReturn() = 0;
    virtual void InitializeAllVariables() = 0;
    virtual void UseAllVariables() = 0;
};

} // namespace quorvale::php::controlflow::analysis
