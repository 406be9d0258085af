/*
 * Gathers the addresses of the fatal error constants into one fixed array and hands it out as a
 * read-only span.
 */
#include "syntax/FatalErrors.h"

namespace quorvale::php::syntax {

namespace {
// The order must follow the declarations in FatalErrors; a constant left out here still compiles
// but is missing from Entries.
constexpr const ErrorInfo* EntryList[] = {
    &FatalErrors::related_location,
    &FatalErrors::type_redeclared,
    &FatalErrors::function_redeclared,
    &FatalErrors::constant_redeclared,
    &FatalErrors::invalid_command_line_argument,
    &FatalErrors::invalid_command_line_argument_noname,
    &FatalErrors::configuration_error,
    &FatalErrors::invalid_source,
    &FatalErrors::error_creating_file,
    &FatalErrors::internal_error,
    &FatalErrors::invalid_halt_compiler,
    &FatalErrors::syntax_error,
    &FatalErrors::check_varuse_fault,
    &FatalErrors::invalid_heredoc_indent,
    &FatalErrors::circular_base_class_dependency,
    &FatalErrors::circular_base_interface_dependency,
    &FatalErrors::method_must_take_exact_args_count,
    &FatalErrors::alias_in_use,
    &FatalErrors::class_in_use,
    &FatalErrors::try_without_catch_or_finally,
    &FatalErrors::mixed_namespace_declaration,
    &FatalErrors::parent_accessed_in_parentless_class,
};
} // namespace

// The span views a static array, so it stays valid for the whole program and no entry is copied.
std::span<const ErrorInfo* const> FatalErrors::Entries() noexcept {
    return EntryList;
}

} // namespace quorvale::php::syntax
