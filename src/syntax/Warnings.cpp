/*
 * Collects the addresses of the warning descriptors in one constant table and hands it out as a
 * read-only span, so that a caller can walk them without knowing their names.
 */
#include "syntax/Warnings.h"

namespace quorvale::php::syntax {

namespace {
// The table is kept by hand. A descriptor added to the struct but not here still compiles and can
// be used by name, yet is absent from Entries().
constexpr const ErrorInfo* EntryList[] = {
    &Warnings::too_big_int_conversion,
    &Warnings::too_big_double,
    &Warnings::invalid_argument_count_for_method,
    &Warnings::too_few_function_params,
    &Warnings::too_few_method_params,
    &Warnings::too_few_ctor_params,
    &Warnings::no_ctor_defined,
    &Warnings::more_switch_cases_with_same_value,
    &Warnings::more_then_one_default_in_switch,
    &Warnings::this_out_of_method,
    &Warnings::this_in_write_context,
    &Warnings::mandatory_behind_optional_param,
    &Warnings::conditionally_redeclared,
    &Warnings::conditionally_redeclared_by_inclusion,
    &Warnings::php_track_vars_not_supported,
    &Warnings::unterminated_comment,
    &Warnings::invalid_escape_sequence_length,
    &Warnings::invalid_line_pragma,
    &Warnings::multiple_statements_in_assertion,
    &Warnings::division_by_zero,
    &Warnings::notsupported_function_called,
    &Warnings::class_behavior_may_be_unexpected,
    &Warnings::import_deprecated,
    &Warnings::dll_import_body_ignored,
    &Warnings::magic_method_must_be_public_nonstatic,
    &Warnings::callstat_must_be_public_static,
    &Warnings::declaration_should_be_compatible,
    &Warnings::assign_new_as_ref_is_deprecated,
};
} // namespace

std::span<const ErrorInfo* const> Warnings::Entries() noexcept {
    // The span views static storage, so it stays valid for the program's whole run.
    return EntryList;
}

} // namespace quorvale::php::syntax
