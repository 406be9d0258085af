// Warnings and notices of the lexer, the parser and the node factories.
#pragma once

#include "syntax/ErrorInfo.h"

#include <span>

namespace quorvale::php::syntax {

// Gives each warning a fixed descriptor made of a number, a text key and a severity, all built at
// compile time. Code that reports a problem can name a descriptor directly, while Entries() serves
// code that needs to go through them as a list. Static constexpr members are implicitly inline, so
// each descriptor is one object with one address in the whole program, which is what the list
// points to. A new descriptor needs a line here and another in the list, at the matching place,
// because Entries() promises declaration order.
struct Warnings {
    // The struct merely groups static members; the deleted constructor keeps anyone from making an
    // instance that would hold nothing.
    Warnings() = delete;

    /// Every entry in declaration order.
    static std::span<const ErrorInfo* const> Entries() noexcept;

    // The severity is Information for this descriptor and the next, and Warning for all that
    // follow, so a filter on severity separates these two from the rest.
    static constexpr ErrorInfo_ too_big_int_conversion{9, u"too_big_int_conversion", ErrorSeverity::Information};
    static constexpr ErrorInfo_ too_big_double{13, u"too_big_double", ErrorSeverity::Information};
    // The numbers rise down the list but leave gaps, so a number is no index into Entries(): 115
    // stands at index 2.
    static constexpr ErrorInfo_ invalid_argument_count_for_method{115, u"invalid_argument_count_for_method",
                                                                  ErrorSeverity::Warning};
    static constexpr ErrorInfo_ too_few_function_params{116, u"too_few_function_params", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ too_few_method_params{117, u"too_few_method_params", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ too_few_ctor_params{118, u"too_few_ctor_params", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ no_ctor_defined{120, u"no_ctor_defined", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ more_switch_cases_with_same_value{121, u"more_switch_cases_with_same_value",
                                                                  ErrorSeverity::Warning};
    static constexpr ErrorInfo_ more_then_one_default_in_switch{122, u"more_then_one_default_in_switch",
                                                                ErrorSeverity::Warning};
    static constexpr ErrorInfo_ this_out_of_method{123, u"this_out_of_method", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ this_in_write_context{124, u"this_in_write_context", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ mandatory_behind_optional_param{125, u"mandatory_behind_optional_param",
                                                                ErrorSeverity::Warning};
    static constexpr ErrorInfo_ conditionally_redeclared{127, u"conditionally_redeclared", ErrorSeverity::Warning};
    // The key repeats the member's name character for character, as in the other descriptors, so
    // renaming a member means changing both.
    static constexpr ErrorInfo_ conditionally_redeclared_by_inclusion{128, u"conditionally_redeclared_by_inclusion",
                                                                      ErrorSeverity::Warning};
    static constexpr ErrorInfo_ php_track_vars_not_supported{129, u"php_track_vars_not_supported",
                                                             ErrorSeverity::Warning};
    static constexpr ErrorInfo_ unterminated_comment{130, u"unterminated_comment", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ invalid_escape_sequence_length{132, u"invalid_escape_sequence_length",
                                                               ErrorSeverity::Warning};
    static constexpr ErrorInfo_ invalid_line_pragma{133, u"invalid_line_pragma", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ multiple_statements_in_assertion{140, u"multiple_statements_in_assertion",
                                                                 ErrorSeverity::Warning};
    static constexpr ErrorInfo_ division_by_zero{150, u"division_by_zero", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ notsupported_function_called{151, u"notsupported_function_called",
                                                             ErrorSeverity::Warning};
    static constexpr ErrorInfo_ class_behavior_may_be_unexpected{160, u"class_behavior_may_be_unexpected",
                                                                 ErrorSeverity::Warning};
    static constexpr ErrorInfo_ import_deprecated{162, u"import_deprecated", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ dll_import_body_ignored{170, u"dll_import_body_ignored", ErrorSeverity::Warning};
    static constexpr ErrorInfo_ magic_method_must_be_public_nonstatic{171, u"magic_method_must_be_public_nonstatic",
                                                                      ErrorSeverity::Warning};
    static constexpr ErrorInfo_ callstat_must_be_public_static{172, u"callstat_must_be_public_static",
                                                               ErrorSeverity::Warning};
    static constexpr ErrorInfo_ declaration_should_be_compatible{180, u"declaration_should_be_compatible",
                                                                 ErrorSeverity::Warning};
    // 181 is the highest number in use; an appended descriptor with a larger one keeps the
    // ascending order.
    static constexpr ErrorInfo_ assign_new_as_ref_is_deprecated{181, u"assign_new_as_ref_is_deprecated",
                                                                ErrorSeverity::Warning};
};

} // namespace quorvale::php::syntax
