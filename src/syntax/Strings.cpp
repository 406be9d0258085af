/*
 * Holds the diagnostic texts in one table and turns them into finished messages. A caller gets a
 * format by key through GetString, or through an accessor that looks up a fixed key in the same
 * table, and hands it to Format with the arguments. The table is the only shared state and nothing
 * here changes it once it is built. The views handed out point at string literals, so they stay
 * valid for the whole run, whereas Format returns a string of its own.
 */
#include "syntax/Strings.h"

namespace quorvale::php::syntax {

// C++ initialises a function-local static once even when several threads make the first call
// together, so readers need no lock. Keys and texts are views, and the map copies no characters:
// an entry must come from a literal, because a view of a temporary string would dangle.
const Strings::ResourceSet& Strings::ResourceManager() {
    // Each key must appear once, since the map keeps a single text per key. Placeholder numbers
    // are positions in the argument list, so renumbering a text also changes what its callers must
    // pass. A text may use a number twice: conditionally_redeclared shows {0} in two places but
    // takes two arguments.
    static const ResourceSet texts = {
        {u"too_big_int_conversion", u"The integer number {0} is too big, converting to double instead"},
        {u"too_big_double", u"The floating-point number {0} is too big, considered as infinity instead"},
        {u"invalid_argument_count_for_method", u"Invalid argument count in a call to the method '{0}::{1}'"},
        {u"too_few_function_params",
         u"Missing parameter(s) to the call of '{0}' - at least {1} required but only {2} provided"},
        {u"too_few_method_params",
         u"Missing parameter(s) to the call of '{0}::{1}' - at least {2} required but only {3} provided"},
        {u"too_few_ctor_params", u"Missing parameter(s) to the call of the class '{0}' constructor - at least {1} "
                                 u"required but only {2} provided"},
        {u"no_ctor_defined",
         u"Class '{0}' has no constructor defined - using default constructor and ignoring arguments"},
        {u"more_switch_cases_with_same_value", u"The 'case' label with value {0} has already been declared"},
        {u"more_then_one_default_in_switch", u"The 'switch' already contains a 'default' section"},
        {u"this_out_of_method", u"The variable $this used out of method"},
        {u"this_in_write_context", u"The variable $this used in write context"},
        {u"mandatory_behind_optional_param", u"Mandatory parameter '{0}' declared behind optional parameter"},
        {u"conditionally_redeclared",
         u"Declaration of {0} {1} will issue a run-time error if executed since the {0} will already be declared here"},
        {u"conditionally_redeclared_by_inclusion",
         u"Inclusion will issue a run-time error if executed - a redeclaration of {0} {1}"},
        {u"php_track_vars_not_supported", u"<?php_track_vars?> is not supported"},
        {u"unterminated_comment", u"Unterminated comment starting line {0}"},
        {u"invalid_escape_sequence_length", u"Escape sequence '{0}' requires exactly {1} hexadecimal digits"},
        {u"invalid_line_pragma", u"Line pragma has an invalid value"},
        {u"multiple_statements_in_assertion",
         u"Assertion contains multiple statements but only the first one is relevant"},
        {u"division_by_zero", u"Division by zero"},
        {u"notsupported_function_called", u"Function '{0}' is not supported"},
        {u"class_behavior_may_be_unexpected", u"Use of the class '{0}' in PHP code is not recommended as the resulting "
                                              u"effect will probably be different than expected"},
        {u"import_deprecated",
         u"Import statement is deprecated and will be removed in future versions. Use PHP aliasing instead."},
        {u"dll_import_body_ignored",
         u"Body of function decorated with the DllImportAttribute is ignored. System provides this body."},
        {u"magic_method_must_be_public_nonstatic",
         u"The magic method {0}() must have public visibility and cannot be static"},
        {u"callstat_must_be_public_static",
         u"The magic method __callStatic() must have public visibility and be static"},
        {u"declaration_should_be_compatible",
         u"Declaration of {0}::{1}() should be compatible with that of {2}::{3}()"},
        {u"assign_new_as_ref_is_deprecated", u"Assigning the return value of new by reference is deprecated"},
        {u"__related_location", u"(related location)"},
        {u"type_redeclared", u"Cannot redeclare class/interface '{0}'"},
        {u"function_redeclared", u"Cannot redeclare function '{0}'"},
        {u"constant_redeclared", u"Cannot redeclare constant '{0}'"},
        {u"invalid_command_line_argument", u"Invalid command line argument '/{0}': {1}"},
        {u"invalid_command_line_argument_noname", u"Invalid command line argument(s): {0}"},
        {u"configuration_error", u"Configuration error: {0}"},
        {u"invalid_source", u"Invalid source file or directory: {0}"},
        {u"error_creating_file", u"Unexpected error creating file '{0}': {1}"},
        {u"internal_error", u"Internal error! \r\nPlease, report this bug via {0}.\r\nAdditional information: \r\n{1}"},
        {u"invalid_halt_compiler", u"__HALT_COMPILER() can only be used from the outermost scope"},
        {u"syntax_error", u"Syntax error: {0}"},
        {u"check_varuse_fault", u"Can't use function/method return value in write context"},
        {u"invalid_heredoc_indent", u"Incorrect heredoc indentation"},
        {u"circular_base_class_dependency", u"Circular class inheritance dependency involving '{0}' and '{1}'"},
        {u"circular_base_interface_dependency", u"Circular interface inheritance dependency involving '{0}' and '{1}'"},
        {u"method_must_take_exact_args_count", u"Method {0}::{1}() must take exactly {2} arguments"},
        {u"alias_in_use", u"Cannot use {0} as {1} because the name is already in use"},
        {u"class_in_use", u"Cannot declare class {0} because the name is already in use"},
        {u"try_without_catch_or_finally", u"Cannot use try without catch or finally"},
        {u"mixed_namespace_declaration",
         u"Cannot mix bracketed namespace declarations with unbracketed namespace declarations."},
        {u"parent_accessed_in_parentless_class", u"Cannot access parent:: when current class scope has no parent"},
        {u"method_redeclared", u"Cannot redeclare method {0}::{1}"},
        {u"interface_bodyful_method", u"Interface method {0}::{1}() cannot contain body"},
        {u"abstract_bodyful_method", u"Abstract method {0}::{1}() cannot contain body"},
        {u"nonabstract_bodyless_method", u"Non-abstract method {0}::{1}() must contain body"},
        {u"destruct_cannot_be_static", u"Destructor {0}::__destruct() cannot be static"},
        {u"abstract_private_method_declared", u"Abstract method cannot be declared private"},
        {u"non_class_extended", u"Cannot extend '{0}' because it is not a class"},
        {u"construct_cannot_be_static", u"Constructor {0}::{1}() cannot be static"},
        {u"abstract_final_method_declared", u"Abstract method cannot be declared final"},
        {u"duplicate_parameter_name", u"Duplicate parameter name '{0}'"},
        {u"multiple_visibility_modifiers", u"Multiple access type modifiers are not allowed"},
        {u"method_cannot_take_arguments", u"Method {0}::{1}() cannot take arguments"},
        {u"invalid_code_point", u"Value '{0}' doesn't encode a valid Unicode character"},
        {u"cannot_use_reserved_name", u"Name '{0}' is reserved and cannot be used here"},
        {u"unexpected_token", u"unexpected token '{0}'"},
        {u"unexpected_end_of_file", u"unexpected end of file"},
    };
    return texts;
}

// Keys are compared exactly, including letter case.
std::optional<std::u16string_view> Strings::GetString(std::u16string_view key) {
    const auto& texts = ResourceManager();
    auto it = texts.find(key);
    if (it == texts.end())
        return std::nullopt;
    return it->second;
}

// The lookup result is dereferenced without a test, so this key must stay in the table; the same
// holds for the two accessors below.
std::u16string_view Strings::syntax_error() {
    return *GetString(u"syntax_error");
}

// This text has a placeholder of its own. To nest it in syntax_error, fill it first and pass the
// result on: a semicolon gives "unexpected token ';'", then "Syntax error: unexpected token ';'".
std::u16string_view Strings::unexpected_token() {
    return *GetString(u"unexpected_token");
}

std::u16string_view Strings::unexpected_end_of_file() {
    return *GetString(u"unexpected_end_of_file");
}

// Works in one pass from left to right and never scans inserted text again, so an argument that
// itself contains "{1}" or "{{" comes out as it is.
std::u16string Strings::Format(std::u16string_view format, std::span<const std::u16string_view> args) {
    // Room for every argument once, so a message is built with one allocation.
    std::size_t room = format.size();
    // "Syntax error: {0}" has 17 characters and "unexpected end of file" 22, so 39 are reserved
    // for a result of 36. A text that repeats a placeholder may need more, and the string then
    // grows by itself.
    for (std::u16string_view arg : args)
        room += arg.size();
    std::u16string result;
    result.reserve(room);
    std::size_t i = 0;
    while (i < format.size()) {
        char16_t c = format[i];
        // Doubled braces must be tested before placeholders: "{{0}}" has to give the literal
        // "{0}", not an argument between braces. The bounds test keeps a brace at the very end
        // from reading past the text.
        if ((c == u'{' || c == u'}') && i + 1 < format.size() && format[i + 1] == c) {
            result += c;
            i += 2;
            continue;
        }
        if (c == u'{') {
            // "{" digits "}" with an argument of that index.
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool overflow = false;
            while (j < format.size() && format[j] >= u'0' && format[j] <= u'9') {
                index = index * 10 + static_cast<std::size_t>(format[j] - u'0');
                // The flag stays set once the index has passed the argument count, so a long run
                // of digits cannot wrap around to a small, valid-looking index. With two
                // arguments, "{12}" reads 1, then 12, and sets it.
                overflow = overflow || index > args.size();
                ++j;
            }
            // Needs at least one digit, a closing brace and an existing argument. The last test is
            // not covered by the flag: with two arguments, "{2}" leaves the flag clear but has no
            // argument to insert.
            if (j > i + 1 && j < format.size() && format[j] == u'}' && !overflow && index < args.size()) {
                result += args[index];
                i = j + 1;
                continue;
            }
        }
        // Ordinary characters and the opening brace of a rejected placeholder end up here. Only
        // one character is consumed, so the digits and the closing brace follow in later turns of
        // the loop.
        result += c;
        ++i;
    }
    return result;
}

} // namespace quorvale::php::syntax
