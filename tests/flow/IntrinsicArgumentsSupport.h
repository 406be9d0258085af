// Argument masks and forms for the intrinsic functions' tests.
#pragma once

#include "flow/IntrinsicFunctions.h"

#include <string>

namespace quorvale::php::controlflow::analysis::testing {

using Form = IntrinsicArgumentForm;

/// The masks of one context the rows build their arguments from.
struct Masks {
    // Has to stay the first member: the masks below are initialized in declaration order, and
    // their initializers call this context or combine masks declared before them.
    TypeRefContext Context;
    TypeRefMask Int = Context.GetIntTypeMask();
    TypeRefMask String = Context.GetStringTypeMask();
    TypeRefMask Float = Context.GetDoubleTypeMask();
    TypeRefMask Bool = Context.GetBooleanTypeMask();
    TypeRefMask Null = Context.GetNullTypeMask();
    TypeRefMask Array = Context.GetPrimitiveTypeMask(PhpTypeCode::Array);
    TypeRefMask Object = Context.GetPrimitiveTypeMask(PhpTypeCode::Object);
    TypeRefMask Ints = Context.GetArrayTypeMask(Int);
    TypeRefMask Strings = Context.GetArrayTypeMask(String);
    // What an array key can be, so also the type of a single key picked by `array_rand`.
    TypeRefMask Keys = Int | String;
    TypeRefMask KeyArray = Context.GetArrayTypeMask(Int | String);
};

// An argument of known type but unknown value that is not a plain local; rows use it for
// `$this->x` too.
inline IntrinsicArgument Arg(TypeRefMask mask) {
    return {mask, std::nullopt, Form::Other, true, false};
}
inline IntrinsicArgument Local(TypeRefMask mask) {
    return {mask, std::nullopt, Form::PlainLocal, true, false};
}
inline IntrinsicArgument Bool(Masks& m, bool value) {
    return {m.Bool, value, Form::Other, true, false};
}
// The value is given together with the literal form, because a known value alone does not count as
// a literal.
inline IntrinsicArgument Text(Masks& m, std::u16string value) {
    return {m.String, value, Form::StringLiteral, true, false};
}
inline IntrinsicArgument Integer(Masks& m, int64_t value) {
    return {m.Int, value, Form::IntegerLiteral, true, false};
}
// Stands for the `...` of `is_int(...)`: empty mask, no value, and the fourth field false.
inline IntrinsicArgument Placeholder() {
    return {TypeRefMask(), std::nullopt, Form::Other, false, false};
}

} // namespace quorvale::php::controlflow::analysis::testing
