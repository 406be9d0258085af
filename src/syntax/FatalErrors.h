// Fatal errors, among them the syntax error.
#pragma once

#include "syntax/ErrorInfo.h"
#include "syntax/SyntaxError.h"

#include <span>

namespace quorvale::php::syntax {

// Table of diagnostics built at compile time, most of them a numeric code, a text key and a
// severity. An entry can be passed to an error sink by reference, and Entries lists the same
// objects for code that walks the table. Static constexpr members are inline, so an entry has one
// address across the program and that address can identify it.
struct FatalErrors {
    // Deleted because the struct is only a scope for static members.
    FatalErrors() = delete;

    /// Every entry in declaration order.
    static std::span<const ErrorInfo* const> Entries() noexcept;

    // Key "__related_location" (C++ reserves names with a double underscore).
    static constexpr ErrorInfo_ related_location{-1, u"__related_location", ErrorSeverity::Error};
    // From here on the codes never fall but leave gaps, such as 2008 to 2015, so a code is no
    // index into Entries: 2000 sits at position 1.
    static constexpr ErrorInfo_ type_redeclared{2000, u"type_redeclared", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ function_redeclared{2001, u"function_redeclared", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ constant_redeclared{2002, u"constant_redeclared", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ invalid_command_line_argument{2003, u"invalid_command_line_argument",
                                                              ErrorSeverity::FatalError};
    // Shares code 2003 with the entry above. Only the key tells the two apart, so a lookup by code
    // alone is ambiguous.
    static constexpr ErrorInfo_ invalid_command_line_argument_noname{2003, u"invalid_command_line_argument_noname",
                                                                     ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ configuration_error{2004, u"configuration_error", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ invalid_source{2005, u"invalid_source", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ error_creating_file{2006, u"error_creating_file", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ internal_error{2007, u"internal_error", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ invalid_halt_compiler{2008, u"invalid_halt_compiler", ErrorSeverity::FatalError};
    // Has a type of its own, which supplies the contents; nothing is passed here.
    static constexpr SyntaxError syntax_error{};
    static constexpr ErrorInfo_ check_varuse_fault{2015, u"check_varuse_fault", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ invalid_heredoc_indent{2016, u"invalid_heredoc_indent", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ circular_base_class_dependency{2030, u"circular_base_class_dependency",
                                                               ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ circular_base_interface_dependency{2031, u"circular_base_interface_dependency",
                                                                   ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ method_must_take_exact_args_count{2032, u"method_must_take_exact_args_count",
                                                                  ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ alias_in_use{2040, u"alias_in_use", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ class_in_use{2041, u"class_in_use", ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ try_without_catch_or_finally{2050, u"try_without_catch_or_finally",
                                                             ErrorSeverity::FatalError};
    static constexpr ErrorInfo_ mixed_namespace_declaration{2060, u"mixed_namespace_declaration",
                                                            ErrorSeverity::FatalError};
    // An entry added after this one also goes at the end of the array behind Entries, since
    // nothing checks that the two orders agree.
    static constexpr ErrorInfo_ parent_accessed_in_parentless_class{2070, u"parent_accessed_in_parentless_class",
                                                                    ErrorSeverity::FatalError};
};

} // namespace quorvale::php::syntax
