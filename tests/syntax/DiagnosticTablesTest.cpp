/*
 * Checks the diagnostic tables for warnings, errors and fatal errors against hand-written copies,
 * then the message formatting and the sinks that receive the entries. ExpectTable walks a table
 * and its copy side by side, so position matters as much as content. The remaining tests cover
 * what a row-by-row comparison can't show: ids shared by different objects, the separate class of
 * the syntax error, placeholder substitution, and reporting by address. The tests share only
 * constant rows and the static tables, so they can run in any order.
 */
#include "syntax/EmptyErrorSink.h"
#include "syntax/Errors.h"
#include "syntax/FatalErrors.h"
#include "syntax/ShortPosition.h"
#include "syntax/Strings.h"
#include "syntax/Warnings.h"
#include "text/Span.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quorvale::php::syntax;
using quorvale::text::AsciiToUtf16;

// One expected table entry. Keeping plain numbers and literals here, instead of values taken from
// the tables under test, means that a changed id, severity or text shows up as a mismatch.
struct EntryRow {
    // Not unique, not even within one table: 2003 stands twice in FatalErrorRows, and 1075 and
    // 1076 twice each in ErrorRows. Use the key or the entry's address to tell such rows apart.
    int32_t id;
    // Kept as a narrow string because SCOPED_TRACE prints it directly. ExpectTable widens it
    // before comparing it with MessageId(), so it has to stay ASCII.
    const char* key;
    // Numeric value of the entry's severity. In these rows it is 0 or 1 for warnings and 2 for
    // errors; fatal errors have 3, except for their related-location row, which has 2.
    int32_t severity;
    const char16_t* text; // null: the text is not part of the system, the key shows
};

// Rows must stand in the order in which Warnings::Entries() yields its entries. The first two rows
// have severity 0, all later ones 1. Every row has a text of its own, so none falls back to its
// key.
const EntryRow WarningRows[] = {
    {9, "too_big_int_conversion", 0, u"The integer number {0} is too big, converting to double instead"},
    {13, "too_big_double", 0, u"The floating-point number {0} is too big, considered as infinity instead"},
    {115, "invalid_argument_count_for_method", 1, u"Invalid argument count in a call to the method '{0}::{1}'"},
    {116, "too_few_function_params", 1,
     u"Missing parameter(s) to the call of '{0}' - at least {1} required but only {2} provided"},
    {117, "too_few_method_params", 1,
     u"Missing parameter(s) to the call of '{0}::{1}' - at least {2} required but only {3} provided"},
    {118, "too_few_ctor_params", 1,
     u"Missing parameter(s) to the call of the class '{0}' constructor - at least {1} required but only {2} provided"},
    {120, "no_ctor_defined", 1,
     u"Class '{0}' has no constructor defined - using default constructor and ignoring arguments"},
    {121, "more_switch_cases_with_same_value", 1, u"The 'case' label with value {0} has already been declared"},
    {122, "more_then_one_default_in_switch", 1, u"The 'switch' already contains a 'default' section"},
    {123, "this_out_of_method", 1, u"The variable $this used out of method"},
    {124, "this_in_write_context", 1, u"The variable $this used in write context"},
    {125, "mandatory_behind_optional_param", 1, u"Mandatory parameter '{0}' declared behind optional parameter"},
    {127, "conditionally_redeclared", 1,
     u"Declaration of {0} {1} will issue a run-time error if executed since the {0} will already be declared here"},
    {128, "conditionally_redeclared_by_inclusion", 1,
     u"Inclusion will issue a run-time error if executed - a redeclaration of {0} {1}"},
    {129, "php_track_vars_not_supported", 1, u"<?php_track_vars?> is not supported"},
    {130, "unterminated_comment", 1, u"Unterminated comment starting line {0}"},
    {132, "invalid_escape_sequence_length", 1, u"Escape sequence '{0}' requires exactly {1} hexadecimal digits"},
    {133, "invalid_line_pragma", 1, u"Line pragma has an invalid value"},
    {140, "multiple_statements_in_assertion", 1,
     u"Assertion contains multiple statements but only the first one is relevant"},
    {150, "division_by_zero", 1, u"Division by zero"},
    {151, "notsupported_function_called", 1, u"Function '{0}' is not supported"},
    {160, "class_behavior_may_be_unexpected", 1,
     u"Use of the class '{0}' in PHP code is not recommended as the resulting effect will probably be different than "
     u"expected"},
    {162, "import_deprecated", 1,
     u"Import statement is deprecated and will be removed in future versions. Use PHP aliasing instead."},
    {170, "dll_import_body_ignored", 1,
     u"Body of function decorated with the DllImportAttribute is ignored. System provides this body."},
    {171, "magic_method_must_be_public_nonstatic", 1,
     u"The magic method {0}() must have public visibility and cannot be static"},
    {172, "callstat_must_be_public_static", 1,
     u"The magic method __callStatic() must have public visibility and be static"},
    {180, "declaration_should_be_compatible", 1,
     u"Declaration of {0}::{1}() should be compatible with that of {2}::{3}()"},
    {181, "assign_new_as_ref_is_deprecated", 1, u"Assigning the return value of new by reference is deprecated"},
};

// The leading related-location row has id -1 and severity 2, unlike the 3 of all the others, and
// matches the first row of ErrorRows field for field. The two rows with id 2003 differ in key and
// in text: one takes a name and a message, the other only a message.
const EntryRow FatalErrorRows[] = {
    {-1, "__related_location", 2, u"(related location)"},
    {2000, "type_redeclared", 3, u"Cannot redeclare class/interface '{0}'"},
    {2001, "function_redeclared", 3, u"Cannot redeclare function '{0}'"},
    {2002, "constant_redeclared", 3, u"Cannot redeclare constant '{0}'"},
    {2003, "invalid_command_line_argument", 3, u"Invalid command line argument '/{0}': {1}"},
    {2003, "invalid_command_line_argument_noname", 3, u"Invalid command line argument(s): {0}"},
    {2004, "configuration_error", 3, u"Configuration error: {0}"},
    {2005, "invalid_source", 3, u"Invalid source file or directory: {0}"},
    {2006, "error_creating_file", 3, u"Unexpected error creating file '{0}': {1}"},
    {2007, "internal_error", 3,
     u"Internal error! \r\nPlease, report this bug via {0}.\r\nAdditional information: \r\n{1}"},
    {2008, "invalid_halt_compiler", 3, u"__HALT_COMPILER() can only be used from the outermost scope"},
    {2014, "syntax_error", 3, u"Syntax error: {0}"},
    {2015, "check_varuse_fault", 3, u"Can't use function/method return value in write context"},
    {2016, "invalid_heredoc_indent", 3, u"Incorrect heredoc indentation"},
    {2030, "circular_base_class_dependency", 3, u"Circular class inheritance dependency involving '{0}' and '{1}'"},
    {2031, "circular_base_interface_dependency", 3,
     u"Circular interface inheritance dependency involving '{0}' and '{1}'"},
    {2032, "method_must_take_exact_args_count", 3, u"Method {0}::{1}() must take exactly {2} arguments"},
    {2040, "alias_in_use", 3, u"Cannot use {0} as {1} because the name is already in use"},
    {2041, "class_in_use", 3, u"Cannot declare class {0} because the name is already in use"},
    {2050, "try_without_catch_or_finally", 3, u"Cannot use try without catch or finally"},
    {2060, "mixed_namespace_declaration", 3,
     u"Cannot mix bracketed namespace declarations with unbracketed namespace declarations."},
    {2070, "parent_accessed_in_parentless_class", 3, u"Cannot access parent:: when current class scope has no parent"},
};

// The order is that of Errors::Entries(), not ascending by id: after 1173 the ids drop back to
// 1074 and go on to 1084 before 1210 follows. Sorting the rows would make every comparison from
// there on fail. Since 1075 and 1076 are also used further up, a lookup by id alone would be
// ambiguous.
const EntryRow ErrorRows[] = {
    {-1, "__related_location", 2, u"(related location)"},
    {1000, "array_in_cls_const", 2, nullptr},
    {1001, "nonvar_passed_by_ref", 2, nullptr},
    {1002, "field_in_interface", 2, nullptr},
    {1003, "invalid_break_level_count", 2, nullptr},
    {1004, "property_declared_abstract", 2, nullptr},
    {1005, "property_declared_final", 2, nullptr},
    {1006, "property_redeclared", 2, nullptr},
    {1007, "method_redeclared", 2, u"Cannot redeclare method {0}::{1}"},
    {1008, "interface_bodyful_method", 2, u"Interface method {0}::{1}() cannot contain body"},
    {1009, "abstract_bodyful_method", 2, u"Abstract method {0}::{1}() cannot contain body"},
    {1010, "nonabstract_bodyless_method", 2, u"Non-abstract method {0}::{1}() must contain body"},
    {1011, "clone_cannot_take_arguments", 2, nullptr},
    {1012, "clone_cannot_be_static", 2, nullptr},
    {1013, "destruct_cannot_take_arguments", 2, nullptr},
    {1014, "destruct_cannot_be_static", 2, u"Destructor {0}::__destruct() cannot be static"},
    {1015, "abstract_private_method_declared", 2, u"Abstract method cannot be declared private"},
    {1016, "interface_method_non_public", 2, nullptr},
    // The key is shared with the fatal error of the same name, and so is its text.
    {1017, "constant_redeclared", 2, u"Cannot redeclare constant '{0}'"},
    {1018, "abstract_method_not_implemented", 2, nullptr},
    {1019, "method_not_compatible", 2, nullptr},
    {1020, "non_interface_implemented", 2, nullptr},
    {1021, "non_interface_extended", 2, nullptr},
    {1022, "non_class_extended", 2, u"Cannot extend '{0}' because it is not a class"},
    {1023, "final_class_extended", 2, nullptr},
    {1024, "construct_cannot_be_static", 2, u"Constructor {0}::{1}() cannot be static"},
    {1025, "override_final_method", 2, nullptr},
    {1026, "make_static_method_non_static", 2, nullptr},
    {1027, "make_nonstatic_method_static", 2, nullptr},
    {1028, "nonabstract_method_overridden_with_abstract", 2, nullptr},
    {1029, "overriding_method_restrict_visibility", 2, nullptr},
    {1030, "make_static_property_nonstatic", 2, nullptr},
    {1031, "make_nonstatic_property_static", 2, nullptr},
    {1032, "overriding_property_restrict_visibility", 2, nullptr},
    {1033, "overriding_static_field_with_static", 2, nullptr},
    {1034, "overriding_protected_static_with_init_value", 2, nullptr},
    {1035, "inheriting_previously_inherited_constant", 2, nullptr},
    {1036, "redeclaring_inherited_constant", 2, nullptr},
    {1037, "abstract_final_method_declared", 2, u"Abstract method cannot be declared final"},
    {1038, "library_func_redeclared", 2, nullptr},
    {1039, "duplicate_parameter_name", 2, u"Duplicate parameter name '{0}'"},
    {1040, "empty_index_in_read_context", 2, nullptr},
    {1041, "construct_not_supported", 2, nullptr},
    {1042, "key_alias", 2, nullptr},
    {1043, "multiple_visibility_modifiers", 2, u"Multiple access type modifiers are not allowed"},
    {1044, "invalid_interface_modifier", 2, nullptr},
    {1045, "method_cannot_take_arguments", 2, u"Method {0}::{1}() cannot take arguments"},
    {1048, "private_class_in_global_ns", 2, nullptr},
    {1049, "invalid_code_point", 2, u"Value '{0}' doesn't encode a valid Unicode character"},
    {1050, "invalid_code_point_name", 2, nullptr},
    {1051, "inclusion_in_pure_unit", 2, nullptr},
    {1052, "global_code_in_pure_unit", 2, nullptr},
    {1053, "conflicting_type_aliases", 2, nullptr},
    {1054, "conflicting_function_aliases", 2, nullptr},
    {1055, "conflicting_constant_aliases", 2, nullptr},
    {1058, "protected_property_accessed", 2, nullptr},
    {1059, "private_property_accessed", 2, nullptr},
    {1060, "protected_method_called", 2, nullptr},
    {1061, "private_method_called", 2, nullptr},
    {1062, "private_ctor_called", 2, nullptr},
    {1063, "protected_ctor_called", 2, nullptr},
    {1064, "protected_constant_accessed", 2, nullptr},
    {1065, "private_constant_accessed", 2, nullptr},
    {1066, "unknown_method_called", 2, nullptr},
    {1067, "abstract_method_called", 2, nullptr},
    {1068, "undeclared_static_property_accessed", 2, nullptr},
    {1069, "undefined_class_constant", 2, nullptr},
    {1070, "circular_constant_definition_global", 2, nullptr},
    {1071, "circular_constant_definition_class", 2, nullptr},
    {1075, "missing_entry_point", 2, nullptr},
    {1076, "entry_point_redefined", 2, nullptr},
    {1088, "ambiguous_type_match", 2, nullptr},
    {1089, "ambiguous_function_match", 2, nullptr},
    {1090, "ambiguous_constant_match", 2, nullptr},
    {1091, "cannot_use_reserved_name", 2, u"Name '{0}' is reserved and cannot be used here"},
    {1092, "incomplete_class", 2, nullptr},
    {1093, "class_has_no_visible_ctor", 2, nullptr},
    {1094, "abstract_class_or_interface_instantiated", 2, nullptr},
    {1095, "instantiation_not_allowed", 2, nullptr},
    {1110, "parent_used_out_of_class", 2, nullptr},
    {1111, "self_used_out_of_class", 2, nullptr},
    {1112, "class_has_no_parent", 2, nullptr},
    {1113, "static_used_out_of_class", 2, nullptr},
    {1120, "unknown_custom_attribute", 2, nullptr},
    {1121, "not_custom_attribute_class", 2, nullptr},
    {1122, "invalid_attribute_expression", 2, nullptr},
    {1123, "invalid_attribute_usage", 2, nullptr},
    {1124, "invalid_attribute_target_selector", 2, nullptr},
    {1125, "duplicate_attribute_usage", 2, nullptr},
    {1126, "out_attribute_on_byval_param", 2, nullptr},
    {1127, "export_attribute_in_non_pure", 2, nullptr},
    {1148, "missing_partial_modifier", 2, nullptr},
    {1149, "partial_conditional_declaration", 2, nullptr},
    {1150, "partial_transient_declaration", 2, nullptr},
    {1151, "partial_impure_declaration", 2, nullptr},
    {1152, "incompatible_partial_declarations", 2, nullptr},
    {1153, "conflicting_partial_visibility", 2, nullptr},
    {1154, "partial_declarations_differ_in_base", 2, nullptr},
    {1155, "partial_declarations_differ_in_type_parameter_count", 2, nullptr},
    {1156, "partial_declarations_differ_in_type_parameter", 2, nullptr},
    {1170, "generic_parameter_must_be_type", 2, nullptr},
    {1171, "duplicate_generic_parameter", 2, nullptr},
    {1172, "generic_parameter_collides_with_declarer", 2, nullptr},
    {1173, "cannot_derive_from_type_parameter", 2, nullptr},
    {1074, "generic_call_to_library_function", 2, nullptr},
    {1075, "generic_parameters_disallowed_on_ctor", 2, nullptr},
    {1076, "generic_in_use", 2, nullptr},
    {1080, "too_many_type_arguments_in_type_use", 2, nullptr},
    {1081, "non_generic_type_used_with_type_arguments", 2, nullptr},
    {1082, "missing_type_argument_in_type_use", 2, nullptr},
    {1083, "incompatible_type_parameter_constraints_type", 2, nullptr},
    {1084, "incompatible_type_parameter_constraints_method", 2, nullptr},
    {1210, "invalid_argument_count", 2, nullptr},
    {1211, "abstract_property_not_implemented", 2, nullptr},
    {1212, "invalid_argument_count_for_function", 2, nullptr},
    {1230, "invalid_identifier", 2, nullptr},
    {1231, "label_redeclared", 2, nullptr},
    {1232, "undefined_label", 2, nullptr},
    {1240, "expecting_parent_ctor_invocation", 2, nullptr},
    {1241, "unexpected_parent_ctor_invocation", 2, nullptr},
    {1242, "missing_ctor_in_clr_subclass", 2, nullptr},
    {1250, "missing_imported_entity", 2, nullptr},
    {1251, "namespace_keyword_outside_namespace", 2, nullptr},
    {1252, "import_only_in_pure", 2, nullptr},
    {1260, "dll_import_must_be_static", 2, nullptr},
    {1261, "dll_import_cannot_be_abstract", 2, nullptr},
};

// Compares a table with its expected rows index by index. An entry inserted in the middle
// therefore reports a mismatch for the rows after it as well, once the lengths agree again. The
// function has to return void because the ASSERT macro leaves it with a plain return; that ends
// this helper, not the calling test.
void ExpectTable(std::span<const ErrorInfo* const> entries, std::span<const EntryRow> rows) {
    // Fatal on purpose: the loop indexes entries with the row count as its limit, so a shorter
    // table would be read past its end.
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Entries are held as pointers and dereferenced without a check, so a table must not
        // contain null.
        const ErrorInfo& entry = *entries[i];
        // Adds the key to every failure message of this iteration; without it, a failed check
        // would show two values but not which row they came from.
        SCOPED_TRACE(row.key);
        EXPECT_EQ(entry.Id(), row.id);
        // Checked for each row, including those with a text, so a text attached to the wrong key
        // is noticed even where the ids agree.
        EXPECT_EQ(entry.MessageId(), AsciiToUtf16(row.key));
        // The cast lets the enumeration be compared with the plain number in the row, which also
        // pins the numeric values of the enumerators used.
        EXPECT_EQ(static_cast<int32_t>(entry.Severity()), row.severity);
        // A row with null text expects the key itself as the text. For id 1000, Text() has to give
        // "array_in_cls_const". The u16string_view in the other branch makes the comparison one of
        // characters, not of pointers.
        if (row.text != nullptr)
            EXPECT_EQ(entry.Text(), std::u16string_view(row.text));
        else
            EXPECT_EQ(entry.Text(), AsciiToUtf16(row.key));
    }
}

// No separate row count is pinned here, unlike in the two tests below; the lengths are compared
// only with each other, inside ExpectTable.
TEST(DiagnosticTablesTest, WarningsInFieldOrder) {
    ExpectTable(Warnings::Entries(), WarningRows);
}

TEST(DiagnosticTablesTest, ErrorsInFieldOrder) {
    // ExpectTable only shows that both sides have equal length. The fixed number also catches an
    // entry removed from the table and from the rows together. Whoever adds an error has to extend
    // the table, the rows and this count.
    ASSERT_EQ(std::size(ErrorRows), 126u);
    ExpectTable(Errors::Entries(), ErrorRows);
}

TEST(DiagnosticTablesTest, FatalErrorsInFieldOrder) {
    // Pins the length as in the errors test; the count includes the related-location row and both
    // rows with id 2003.
    ASSERT_EQ(std::size(FatalErrorRows), 22u);
    ExpectTable(FatalErrors::Entries(), FatalErrorRows);
}

// An id doesn't identify an entry. Where two entries share one, the address is what distinguishes
// them, so code that compares diagnostics should compare pointers.
TEST(DiagnosticTablesTest, SharedIdsAreDistinctEntries) {
    EXPECT_EQ(FatalErrors::invalid_command_line_argument.Id(), FatalErrors::invalid_command_line_argument_noname.Id());
    EXPECT_NE(&FatalErrors::invalid_command_line_argument, &FatalErrors::invalid_command_line_argument_noname);
    // The shared numbers are written out instead of comparing the two entries with each other, so
    // renumbering both of them alike would still fail.
    EXPECT_EQ(Errors::missing_entry_point.Id(), 1075);
    EXPECT_EQ(Errors::generic_parameters_disallowed_on_ctor.Id(), 1075);
    EXPECT_EQ(Errors::entry_point_redefined.Id(), 1076);
    EXPECT_EQ(Errors::generic_in_use.Id(), 1076);
    // Both tables have a related-location entry with the same id, key, severity and text, yet they
    // are two objects. A check against one of them doesn't match the other.
    EXPECT_NE(&Errors::related_location, &FatalErrors::related_location);
}

// The syntax error can be recognised by its type as well as by its address. A dynamic_cast on a
// pointer yields null when the type doesn't match, which is what the checks rely on.
TEST(DiagnosticTablesTest, SyntaxErrorIsItsOwnClass) {
    const ErrorInfo& entry = FatalErrors::syntax_error;
    EXPECT_NE(dynamic_cast<const SyntaxError*>(&entry), nullptr);
    // SyntaxError is not derived from ErrorInfo_, so code that casts an entry to ErrorInfo_ has to
    // expect null for this one.
    EXPECT_EQ(dynamic_cast<const ErrorInfo_*>(&entry), nullptr);
    const ErrorInfo& ordinary = FatalErrors::check_varuse_fault;
    EXPECT_EQ(dynamic_cast<const SyntaxError*>(&ordinary), nullptr);
    EXPECT_EQ(entry.Id(), 2014);
    EXPECT_EQ(entry.Severity(), ErrorSeverity::FatalError);
    EXPECT_EQ(entry.MessageId(), u"syntax_error");
    // 2014 belongs to no ordinary entry.
    for (auto table : {Warnings::Entries(), Errors::Entries(), FatalErrors::Entries()}) {
        // The braced list in the outer loop compiles only if all three Entries() calls return the
        // same type, whatever the length of each table.
        for (const ErrorInfo* e : table) {
            // Skips the one permitted entry by address, not by id or key, so a second entry
            // numbered 2014 would still be caught.
            if (e != &FatalErrors::syntax_error) {
                EXPECT_NE(e->Id(), 2014);
            }
        }
    }
}

// Follows texts from a table entry or string resource to the finished message, including a result
// that becomes the argument of a second formatting step.
TEST(DiagnosticTablesTest, MessagesFillPlaceholders) {
    // The lexer's report: the unexpected-token text goes into the syntax error's placeholder.
    std::u16string_view token = u"}";
    // The pointer and the count 1 form a span over the single local view. "unexpected token '{0}'"
    // becomes "unexpected token '}'", and the next line puts that into "Syntax error: {0}". The
    // brace in the argument comes through both steps unchanged. The result is kept in a named
    // string, so the characters outlive the call that views them.
    std::u16string unexpected = Strings::Format(Strings::unexpected_token(), {&token, 1});
    EXPECT_EQ(FatalErrors::syntax_error.Format({unexpected}), u"Syntax error: unexpected token '}'");
    EXPECT_EQ(Strings::syntax_error(), u"Syntax error: {0}");

    // Arguments are placed by index and copied literally: the doubled backslash in the source is a
    // single one in the string, and formatting leaves it alone.
    EXPECT_EQ(FatalErrors::alias_in_use.Format({u"A\\B", u"C"}),
              u"Cannot use A\\B as C because the name is already in use");
    // The line breaks inside the text are CR LF pairs and must survive formatting as they are.
    EXPECT_EQ(FatalErrors::internal_error.Format({u"the tracker", u"trace"}),
              u"Internal error! \r\nPlease, report this bug via the tracker.\r\nAdditional information: \r\ntrace");
    // A placeholder repeated; one without an argument stays readable.
    EXPECT_EQ(Warnings::conditionally_redeclared.Format({u"class", u"A"}),
              u"Declaration of class A will issue a run-time error if executed since the class will already be "
              u"declared here");
    // Only {0} has an argument; {1} and {2} stay in the output as written. Too few arguments thus
    // give a readable message, not a failure.
    EXPECT_EQ(Warnings::too_few_function_params.Format({u"f"}),
              u"Missing parameter(s) to the call of 'f' - at least {1} required but only {2} provided");
    // An entry without a text formats its key. That has no placeholder, so the surplus argument
    // "x" is dropped without notice.
    EXPECT_EQ(Errors::array_in_cls_const.Format({u"x"}), u"array_in_cls_const");
}

// Pins how Format treats braces. A doubled brace gives a single one, so "{{0}} {1}" turns into
// "{0} b" and its 0 is not taken as an index. Anything that isn't a complete placeholder with a
// usable index stays as it was: an empty pair, a lone brace, a missing closing brace.
TEST(DiagnosticTablesTest, FormatEdgeCases) {
    struct Case {
        std::u16string_view format;
        std::u16string_view expected;
    };
    // Two arguments make 0 and 1 the valid indexes, so {2} is the first one out of range. "{01}"
    // still selects "b", as leading zeros are accepted, while the very long number must remain
    // text and not wrap round to a valid index.
    std::u16string_view args[] = {u"a", u"b"};
    const Case cases[] = {
        {u"{0}{1}{0}", u"aba"},
        {u"{{0}} {1}", u"{0} b"},
        {u"{2} {}", u"{2} {}"},
        {u"{", u"{"},
        {u"}", u"}"},
        {u"{0", u"{0"},
        {u"{01}", u"b"},
        {u"{99999999999999999999999}", u"{99999999999999999999999}"},
        {u"", u""},
    };
    // Each failure prints its format string. The conversion to std::string narrows every UTF-16
    // unit to a char, which loses nothing as long as the cases stay ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(Strings::Format(c.format, args), c.expected) << std::string(c.format.begin(), c.format.end());
}

TEST(DiagnosticTablesTest, ResourceLookup) {
    EXPECT_EQ(Strings::GetString(u"unexpected_token"), u"unexpected token '{0}'");
    // An unknown key gives an empty optional, which a caller can tell apart from a string that
    // exists but is empty.
    EXPECT_EQ(Strings::GetString(u"no_such_key"), std::nullopt);
    // Both calls must return a reference to the same object; a manager created anew for each call
    // would fail here.
    EXPECT_EQ(&Strings::ResourceManager(), &Strings::ResourceManager());
}

// The first number alone decides whether there is any text: -1 gives an empty string even with a 5
// behind it. Zero counts as a valid first number, and a negative second one is printed as it is,
// so {0, -1} gives "(0,-1)".
TEST(DiagnosticTablesTest, ShortPositionText) {
    EXPECT_EQ((ShortPosition{-1, 5}).ToString(), u"");
    EXPECT_EQ((ShortPosition{3, 7}).ToString(), u"(3,7)");
    EXPECT_EQ((ShortPosition{0, -1}).ToString(), u"(0,-1)");
}

// Test sink that stores each report, so that a test can look at what arrived after the call has
// returned.
struct RecordingSink : IErrorSink<Span> {
    using IErrorSink<Span>::Error;
    struct Report {
        Span span;
        // A pointer, not a copy, since the test asks which entry was reported. Entries with equal
        // ids would look alike by number.
        const ErrorInfo* info;
        // Owned strings: the sink gets only views, and the characters behind them may be gone once
        // Error returns.
        std::vector<std::u16string> args;
    };
    // In order of arrival, which the test relies on when it indexes them.
    std::vector<Report> reports;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override {
        // The innermost braces build the vector from an iterator pair, turning each view into a
        // string of its own. An empty argument span leaves an empty vector.
        reports.push_back({span, &info, {args.begin(), args.end()}});
    }
};

TEST(DiagnosticTablesTest, SinksReceiveEntriesByIdentity) {
    RecordingSink sink;
    // Calls through the base reference as well as on the sink itself, so both the interface and
    // the overloads brought in by the using declaration are exercised. Either way the report has
    // to end up in the one override.
    IErrorSink<Span>& asSink = sink;
    asSink.Error(Span(1, 2), FatalErrors::alias_in_use, {u"A", u"B"});
    sink.Error(Span(3, 0), Errors::multiple_visibility_modifiers);
    // Stops the test if a report is missing or doubled, before the lines below index the vector.
    ASSERT_EQ(sink.reports.size(), 2u);
    EXPECT_EQ(sink.reports[0].info, &FatalErrors::alias_in_use);
    EXPECT_EQ(sink.reports[0].args, (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(sink.reports[1].span, Span(3, 0));
    // Reporting without arguments must reach the override as an empty list, not as one empty
    // string.
    EXPECT_TRUE(sink.reports[1].args.empty());

    // This sink keeps nothing that could be inspected, so the test shows only that it accepts the
    // same form of call and returns.
    EmptyErrorSink<Span> empty;
    empty.Error(Span(0, 1), FatalErrors::syntax_error, {u"x"}); // discarded
}

} // namespace
