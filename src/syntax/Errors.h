// Errors of the parser and the node factories (most entries are kept for their ids and never reported).
#pragma once

#include "syntax/ErrorInfo.h"

#include <span>

namespace quorvale::php::syntax {

// Defines the problems of severity `Error` as compile-time constants that are reported by
// reference. A reporter hands an entry to an `IErrorSink` together with the span and the
// arguments; the text is looked up by key only when `Text` or `Format` is called. Static constexpr
// members are implicitly inline, so an entry has one address in the whole program, which is what
// makes identification by address work; a copy of an entry would not compare equal. Declaring an
// entry does not by itself put it into the span that `Entries` returns, so the two have to be kept
// in step.
struct Errors {
    // The struct only scopes the names. In C++20 a declared constructor, even a deleted one, also
    // stops it from being an aggregate, so `Errors{}` does not compile either.
    Errors() = delete;

    /// Every entry in declaration order.
    static std::span<const ErrorInfo* const> Entries() noexcept;

    // Key "__related_location" (C++ reserves names with a double underscore).
    static constexpr ErrorInfo_ related_location{-1, u"__related_location", ErrorSeverity::Error};
    // From here to id 1045 the ids rise by one per entry. As `related_location` with id -1 comes
    // first, the place in declaration order is the id minus 999: 1000 is at index 1 and 1045 at
    // index 46. This stops holding after 1045, so do not compute an index from an id.
    static constexpr ErrorInfo_ array_in_cls_const{1000, u"array_in_cls_const", ErrorSeverity::Error};
    static constexpr ErrorInfo_ nonvar_passed_by_ref{1001, u"nonvar_passed_by_ref", ErrorSeverity::Error};
    static constexpr ErrorInfo_ field_in_interface{1002, u"field_in_interface", ErrorSeverity::Error};
    // In PHP the operand of `break` and `continue` counts enclosing loops and switches and must be
    // a positive integer literal: `break 2;` leaves two of them, while `break 0;` and `break $n;`
    // are not allowed.
    static constexpr ErrorInfo_ invalid_break_level_count{1003, u"invalid_break_level_count", ErrorSeverity::Error};
    static constexpr ErrorInfo_ property_declared_abstract{1004, u"property_declared_abstract", ErrorSeverity::Error};
    static constexpr ErrorInfo_ property_declared_final{1005, u"property_declared_final", ErrorSeverity::Error};
    // PHP compares property names with regard to case but method names without it. `$a` and `$A`
    // are two properties, whereas `foo()` and `FOO()` in one class are the same method, so this
    // entry and the next rest on different comparisons.
    static constexpr ErrorInfo_ property_redeclared{1006, u"property_redeclared", ErrorSeverity::Error};
    static constexpr ErrorInfo_ method_redeclared{1007, u"method_redeclared", ErrorSeverity::Error};
    // This entry and the next two split the body rule by kind of method: one in an interface or
    // marked abstract has no body, any other method needs one. An empty pair of braces counts as a
    // body; a semicolon does not.
    static constexpr ErrorInfo_ interface_bodyful_method{1008, u"interface_bodyful_method", ErrorSeverity::Error};
    static constexpr ErrorInfo_ abstract_bodyful_method{1009, u"abstract_bodyful_method", ErrorSeverity::Error};
    static constexpr ErrorInfo_ nonabstract_bodyless_method{1010, u"nonabstract_bodyless_method", ErrorSeverity::Error};
    // PHP itself calls `__clone` and `__destruct`, on an existing object and without arguments.
    // That is why both have a pair of entries, one for parameters and one for `static`.
    static constexpr ErrorInfo_ clone_cannot_take_arguments{1011, u"clone_cannot_take_arguments", ErrorSeverity::Error};
    static constexpr ErrorInfo_ clone_cannot_be_static{1012, u"clone_cannot_be_static", ErrorSeverity::Error};
    static constexpr ErrorInfo_ destruct_cannot_take_arguments{1013, u"destruct_cannot_take_arguments",
                                                               ErrorSeverity::Error};
    static constexpr ErrorInfo_ destruct_cannot_be_static{1014, u"destruct_cannot_be_static", ErrorSeverity::Error};
    // A private method is out of reach for a subclass, so a class that declared one abstract could
    // never have it implemented by inheritance.
    static constexpr ErrorInfo_ abstract_private_method_declared{1015, u"abstract_private_method_declared",
                                                                 ErrorSeverity::Error};
    static constexpr ErrorInfo_ interface_method_non_public{1016, u"interface_method_non_public", ErrorSeverity::Error};
    static constexpr ErrorInfo_ constant_redeclared{1017, u"constant_redeclared", ErrorSeverity::Error};
    static constexpr ErrorInfo_ abstract_method_not_implemented{1018, u"abstract_method_not_implemented",
                                                                ErrorSeverity::Error};
    static constexpr ErrorInfo_ method_not_compatible{1019, u"method_not_compatible", ErrorSeverity::Error};
    static constexpr ErrorInfo_ non_interface_implemented{1020, u"non_interface_implemented", ErrorSeverity::Error};
    static constexpr ErrorInfo_ non_interface_extended{1021, u"non_interface_extended", ErrorSeverity::Error};
    static constexpr ErrorInfo_ non_class_extended{1022, u"non_class_extended", ErrorSeverity::Error};
    static constexpr ErrorInfo_ final_class_extended{1023, u"final_class_extended", ErrorSeverity::Error};
    static constexpr ErrorInfo_ construct_cannot_be_static{1024, u"construct_cannot_be_static", ErrorSeverity::Error};
    static constexpr ErrorInfo_ override_final_method{1025, u"override_final_method", ErrorSeverity::Error};
    // This entry and the next differ only in direction: here the parent's method is static and the
    // override is not, there it is the reverse. The property entries 1030 and 1031 form the same
    // kind of pair, so check the direction before choosing one.
    static constexpr ErrorInfo_ make_static_method_non_static{1026, u"make_static_method_non_static",
                                                              ErrorSeverity::Error};
    static constexpr ErrorInfo_ make_nonstatic_method_static{1027, u"make_nonstatic_method_static",
                                                             ErrorSeverity::Error};
    static constexpr ErrorInfo_ nonabstract_method_overridden_with_abstract{
        1028, u"nonabstract_method_overridden_with_abstract", ErrorSeverity::Error};
    // An override may keep or widen the visibility it inherits, never narrow it: protected to
    // public is allowed, protected to private is not. Otherwise an object of the subclass could
    // not stand in for its parent. Entry 1032 is the counterpart for properties.
    static constexpr ErrorInfo_ overriding_method_restrict_visibility{1029, u"overriding_method_restrict_visibility",
                                                                      ErrorSeverity::Error};
    static constexpr ErrorInfo_ make_static_property_nonstatic{1030, u"make_static_property_nonstatic",
                                                               ErrorSeverity::Error};
    static constexpr ErrorInfo_ make_nonstatic_property_static{1031, u"make_nonstatic_property_static",
                                                               ErrorSeverity::Error};
    static constexpr ErrorInfo_ overriding_property_restrict_visibility{
        1032, u"overriding_property_restrict_visibility", ErrorSeverity::Error};
    static constexpr ErrorInfo_ overriding_static_field_with_static{1033, u"overriding_static_field_with_static",
                                                                    ErrorSeverity::Error};
    static constexpr ErrorInfo_ overriding_protected_static_with_init_value{
        1034, u"overriding_protected_static_with_init_value", ErrorSeverity::Error};
    static constexpr ErrorInfo_ inheriting_previously_inherited_constant{
        1035, u"inheriting_previously_inherited_constant", ErrorSeverity::Error};
    static constexpr ErrorInfo_ redeclaring_inherited_constant{1036, u"redeclaring_inherited_constant",
                                                               ErrorSeverity::Error};
    // The two modifiers contradict each other: `abstract` demands an override in a subclass and
    // `final` forbids one.
    static constexpr ErrorInfo_ abstract_final_method_declared{1037, u"abstract_final_method_declared",
                                                               ErrorSeverity::Error};
    static constexpr ErrorInfo_ library_func_redeclared{1038, u"library_func_redeclared", ErrorSeverity::Error};
    // Variable names are case-sensitive in PHP, so `$a` and `$A` can stand in one parameter list,
    // while `$a` twice cannot.
    static constexpr ErrorInfo_ duplicate_parameter_name{1039, u"duplicate_parameter_name", ErrorSeverity::Error};
    // An empty index means "append" and only makes sense as a write target: `$a[] = 1;` adds an
    // element, but `$x = $a[];` names no element to read.
    static constexpr ErrorInfo_ empty_index_in_read_context{1040, u"empty_index_in_read_context", ErrorSeverity::Error};
    static constexpr ErrorInfo_ construct_not_supported{1041, u"construct_not_supported", ErrorSeverity::Error};
    static constexpr ErrorInfo_ key_alias{1042, u"key_alias", ErrorSeverity::Error};
    static constexpr ErrorInfo_ multiple_visibility_modifiers{1043, u"multiple_visibility_modifiers",
                                                              ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_interface_modifier{1044, u"invalid_interface_modifier", ErrorSeverity::Error};
    static constexpr ErrorInfo_ method_cannot_take_arguments{1045, u"method_cannot_take_arguments",
                                                             ErrorSeverity::Error};
    // The id skips from 1045 to 1048 here, although the entry directly follows the previous one.
    // Its index is 47, no longer the id minus 999.
    static constexpr ErrorInfo_ private_class_in_global_ns{1048, u"private_class_in_global_ns", ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_code_point{1049, u"invalid_code_point", ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_code_point_name{1050, u"invalid_code_point_name", ErrorSeverity::Error};
    static constexpr ErrorInfo_ inclusion_in_pure_unit{1051, u"inclusion_in_pure_unit", ErrorSeverity::Error};
    static constexpr ErrorInfo_ global_code_in_pure_unit{1052, u"global_code_in_pure_unit", ErrorSeverity::Error};
    // PHP keeps separate alias tables for types, functions and constants, so `use A\X;` and `use
    // function B\X;` do not conflict; only two aliases of one kind can. The three entries follow
    // the order of `AliasKind`: `Type` is 0 and goes with 1053, `Function` is 1 and goes with
    // 1054, `Constant` is 2 and goes with 1055. Keep that order if either list changes.
    static constexpr ErrorInfo_ conflicting_type_aliases{1053, u"conflicting_type_aliases", ErrorSeverity::Error};
    static constexpr ErrorInfo_ conflicting_function_aliases{1054, u"conflicting_function_aliases",
                                                             ErrorSeverity::Error};
    static constexpr ErrorInfo_ conflicting_constant_aliases{1055, u"conflicting_constant_aliases",
                                                             ErrorSeverity::Error};
    // The access entries up to 1065 come in pairs, but not in a uniform order: for properties,
    // methods and constants the protected one has the lower id, for constructors the private one
    // has (1062 before 1063). Choose by name and do not derive one id from the other.
    static constexpr ErrorInfo_ protected_property_accessed{1058, u"protected_property_accessed", ErrorSeverity::Error};
    static constexpr ErrorInfo_ private_property_accessed{1059, u"private_property_accessed", ErrorSeverity::Error};
    static constexpr ErrorInfo_ protected_method_called{1060, u"protected_method_called", ErrorSeverity::Error};
    static constexpr ErrorInfo_ private_method_called{1061, u"private_method_called", ErrorSeverity::Error};
    static constexpr ErrorInfo_ private_ctor_called{1062, u"private_ctor_called", ErrorSeverity::Error};
    static constexpr ErrorInfo_ protected_ctor_called{1063, u"protected_ctor_called", ErrorSeverity::Error};
    static constexpr ErrorInfo_ protected_constant_accessed{1064, u"protected_constant_accessed", ErrorSeverity::Error};
    static constexpr ErrorInfo_ private_constant_accessed{1065, u"private_constant_accessed", ErrorSeverity::Error};
    static constexpr ErrorInfo_ unknown_method_called{1066, u"unknown_method_called", ErrorSeverity::Error};
    static constexpr ErrorInfo_ abstract_method_called{1067, u"abstract_method_called", ErrorSeverity::Error};
    static constexpr ErrorInfo_ undeclared_static_property_accessed{1068, u"undeclared_static_property_accessed",
                                                                    ErrorSeverity::Error};
    static constexpr ErrorInfo_ undefined_class_constant{1069, u"undefined_class_constant", ErrorSeverity::Error};
    // A cycle needs no direct self-reference: `const A = B; const B = A;` is one as well, since
    // neither value can be computed first. Global and class constants have an entry each.
    static constexpr ErrorInfo_ circular_constant_definition_global{1070, u"circular_constant_definition_global",
                                                                    ErrorSeverity::Error};
    static constexpr ErrorInfo_ circular_constant_definition_class{1071, u"circular_constant_definition_class",
                                                                   ErrorSeverity::Error};
    // Ids 1075 and 1076 occur again further down, on `generic_parameters_disallowed_on_ctor` and
    // `generic_in_use`. A lookup by number finds two entries for each, so code that must tell them
    // apart compares addresses or keys.
    static constexpr ErrorInfo_ missing_entry_point{1075, u"missing_entry_point", ErrorSeverity::Error};
    static constexpr ErrorInfo_ entry_point_redefined{1076, u"entry_point_redefined", ErrorSeverity::Error};
    // Types, functions and constants again have one entry each, in the same order as the alias
    // conflicts above: 1088, 1089 and 1090.
    static constexpr ErrorInfo_ ambiguous_type_match{1088, u"ambiguous_type_match", ErrorSeverity::Error};
    static constexpr ErrorInfo_ ambiguous_function_match{1089, u"ambiguous_function_match", ErrorSeverity::Error};
    static constexpr ErrorInfo_ ambiguous_constant_match{1090, u"ambiguous_constant_match", ErrorSeverity::Error};
    static constexpr ErrorInfo_ cannot_use_reserved_name{1091, u"cannot_use_reserved_name", ErrorSeverity::Error};
    static constexpr ErrorInfo_ incomplete_class{1092, u"incomplete_class", ErrorSeverity::Error};
    static constexpr ErrorInfo_ class_has_no_visible_ctor{1093, u"class_has_no_visible_ctor", ErrorSeverity::Error};
    static constexpr ErrorInfo_ abstract_class_or_interface_instantiated{
        1094, u"abstract_class_or_interface_instantiated", ErrorSeverity::Error};
    static constexpr ErrorInfo_ instantiation_not_allowed{1095, u"instantiation_not_allowed", ErrorSeverity::Error};
    // `parent`, `self` and `static` get their meaning from the enclosing class. `parent` can fail
    // in a second way, inside a class that extends nothing, and `class_has_no_parent` is kept
    // apart for that; it sits between the entries for `self` and `static`.
    static constexpr ErrorInfo_ parent_used_out_of_class{1110, u"parent_used_out_of_class", ErrorSeverity::Error};
    static constexpr ErrorInfo_ self_used_out_of_class{1111, u"self_used_out_of_class", ErrorSeverity::Error};
    static constexpr ErrorInfo_ class_has_no_parent{1112, u"class_has_no_parent", ErrorSeverity::Error};
    static constexpr ErrorInfo_ static_used_out_of_class{1113, u"static_used_out_of_class", ErrorSeverity::Error};
    static constexpr ErrorInfo_ unknown_custom_attribute{1120, u"unknown_custom_attribute", ErrorSeverity::Error};
    static constexpr ErrorInfo_ not_custom_attribute_class{1121, u"not_custom_attribute_class", ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_attribute_expression{1122, u"invalid_attribute_expression",
                                                             ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_attribute_usage{1123, u"invalid_attribute_usage", ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_attribute_target_selector{1124, u"invalid_attribute_target_selector",
                                                                  ErrorSeverity::Error};
    static constexpr ErrorInfo_ duplicate_attribute_usage{1125, u"duplicate_attribute_usage", ErrorSeverity::Error};
    static constexpr ErrorInfo_ out_attribute_on_byval_param{1126, u"out_attribute_on_byval_param",
                                                             ErrorSeverity::Error};
    static constexpr ErrorInfo_ export_attribute_in_non_pure{1127, u"export_attribute_in_non_pure",
                                                             ErrorSeverity::Error};
    static constexpr ErrorInfo_ missing_partial_modifier{1148, u"missing_partial_modifier", ErrorSeverity::Error};
    static constexpr ErrorInfo_ partial_conditional_declaration{1149, u"partial_conditional_declaration",
                                                                ErrorSeverity::Error};
    static constexpr ErrorInfo_ partial_transient_declaration{1150, u"partial_transient_declaration",
                                                              ErrorSeverity::Error};
    static constexpr ErrorInfo_ partial_impure_declaration{1151, u"partial_impure_declaration", ErrorSeverity::Error};
    static constexpr ErrorInfo_ incompatible_partial_declarations{1152, u"incompatible_partial_declarations",
                                                                  ErrorSeverity::Error};
    static constexpr ErrorInfo_ conflicting_partial_visibility{1153, u"conflicting_partial_visibility",
                                                               ErrorSeverity::Error};
    static constexpr ErrorInfo_ partial_declarations_differ_in_base{1154, u"partial_declarations_differ_in_base",
                                                                    ErrorSeverity::Error};
    // The count and the parameters themselves are separate entries: declarations with one and two
    // type parameters differ in count, while two with the same count can still differ in a
    // parameter.
    static constexpr ErrorInfo_ partial_declarations_differ_in_type_parameter_count{
        1155, u"partial_declarations_differ_in_type_parameter_count", ErrorSeverity::Error};
    static constexpr ErrorInfo_ partial_declarations_differ_in_type_parameter{
        1156, u"partial_declarations_differ_in_type_parameter", ErrorSeverity::Error};
    static constexpr ErrorInfo_ generic_parameter_must_be_type{1170, u"generic_parameter_must_be_type",
                                                               ErrorSeverity::Error};
    static constexpr ErrorInfo_ duplicate_generic_parameter{1171, u"duplicate_generic_parameter", ErrorSeverity::Error};
    static constexpr ErrorInfo_ generic_parameter_collides_with_declarer{
        1172, u"generic_parameter_collides_with_declarer", ErrorSeverity::Error};
    static constexpr ErrorInfo_ cannot_derive_from_type_parameter{1173, u"cannot_derive_from_type_parameter",
                                                                  ErrorSeverity::Error};
    // The ids fall back from 1173 to 1074 here and jump from 1084 to 1210 after this group.
    // Declaration order is thus not id order, and a binary search by id over `Entries` would miss
    // entries.
    static constexpr ErrorInfo_ generic_call_to_library_function{1074, u"generic_call_to_library_function",
                                                                 ErrorSeverity::Error};
    static constexpr ErrorInfo_ generic_parameters_disallowed_on_ctor{1075, u"generic_parameters_disallowed_on_ctor",
                                                                      ErrorSeverity::Error};
    static constexpr ErrorInfo_ generic_in_use{1076, u"generic_in_use", ErrorSeverity::Error};
    static constexpr ErrorInfo_ too_many_type_arguments_in_type_use{1080, u"too_many_type_arguments_in_type_use",
                                                                    ErrorSeverity::Error};
    static constexpr ErrorInfo_ non_generic_type_used_with_type_arguments{
        1081, u"non_generic_type_used_with_type_arguments", ErrorSeverity::Error};
    static constexpr ErrorInfo_ missing_type_argument_in_type_use{1082, u"missing_type_argument_in_type_use",
                                                                  ErrorSeverity::Error};
    static constexpr ErrorInfo_ incompatible_type_parameter_constraints_type{
        1083, u"incompatible_type_parameter_constraints_type", ErrorSeverity::Error};
    static constexpr ErrorInfo_ incompatible_type_parameter_constraints_method{
        1084, u"incompatible_type_parameter_constraints_method", ErrorSeverity::Error};
    // Two entries deal with argument counts, this one and 1212, with an unrelated one between
    // them. Their keys differ, so each looks up a text of its own; arguments passed for the
    // placeholders have to fit the entry that is used.
    static constexpr ErrorInfo_ invalid_argument_count{1210, u"invalid_argument_count", ErrorSeverity::Error};
    static constexpr ErrorInfo_ abstract_property_not_implemented{1211, u"abstract_property_not_implemented",
                                                                  ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_argument_count_for_function{1212, u"invalid_argument_count_for_function",
                                                                    ErrorSeverity::Error};
    static constexpr ErrorInfo_ invalid_identifier{1230, u"invalid_identifier", ErrorSeverity::Error};
    // A repeated label is known as soon as the second one is met. A missing one is not: `goto` may
    // jump forward, so `undefined_label` can be decided only once the whole function body, or the
    // global code, has been seen.
    static constexpr ErrorInfo_ label_redeclared{1231, u"label_redeclared", ErrorSeverity::Error};
    static constexpr ErrorInfo_ undefined_label{1232, u"undefined_label", ErrorSeverity::Error};
    // This entry and the next are opposites: one stands for a parent constructor call that is
    // absent, the other for one that is present. Mixing them up still compiles, as both have the
    // same type.
    static constexpr ErrorInfo_ expecting_parent_ctor_invocation{1240, u"expecting_parent_ctor_invocation",
                                                                 ErrorSeverity::Error};
    static constexpr ErrorInfo_ unexpected_parent_ctor_invocation{1241, u"unexpected_parent_ctor_invocation",
                                                                  ErrorSeverity::Error};
    static constexpr ErrorInfo_ missing_ctor_in_clr_subclass{1242, u"missing_ctor_in_clr_subclass",
                                                             ErrorSeverity::Error};
    static constexpr ErrorInfo_ missing_imported_entity{1250, u"missing_imported_entity", ErrorSeverity::Error};
    static constexpr ErrorInfo_ namespace_keyword_outside_namespace{1251, u"namespace_keyword_outside_namespace",
                                                                    ErrorSeverity::Error};
    static constexpr ErrorInfo_ import_only_in_pure{1252, u"import_only_in_pure", ErrorSeverity::Error};
    static constexpr ErrorInfo_ dll_import_must_be_static{1260, u"dll_import_must_be_static", ErrorSeverity::Error};
    // This is the last entry in declaration order. One added below it belongs at the end of the
    // span from `Entries` as well, and its key needs a text in `Strings`; without one, `Text`
    // returns the bare key, here `dll_import_cannot_be_abstract`.
    static constexpr ErrorInfo_ dll_import_cannot_be_abstract{1261, u"dll_import_cannot_be_abstract",
                                                              ErrorSeverity::Error};
};

} // namespace quorvale::php::syntax
