/* The PHP grammar: every language level from 5.4 to 8.5 in one grammar.

   Rule numbers are fixed: the parse tables reduce by rule number and the
   semantic actions are written per rule number, so every rule carries its
   number in a comment; the table converter takes the numbers from these
   comments, not from bison (which moves unused rules to the end). Rule 1 is
   the augmented start rule
   ($accept: start END) that bison adds itself; the empty rules @1 to @8 are
   the mid-rule markers written as {} inside the rule that follows them.

   Bison is used only to build the LALR(1) automaton; no parser is generated
   from this file (see tools/grammar/gen_tables.py). */

%define lr.type lalr
%define lr.default-reduction accepting
%start start

/* Terminals that carry no precedence. */
%token T_ABSTRACT T_ARRAY T_AS T_ATTRIBUTE
%token T_BACKQUOTE T_BREAK T_CALLABLE T_CASE
%token T_CATCH T_CLASS T_CLASS_C T_COLON
%token T_COMMA T_CONST T_CONSTANT_ENCAPSED_STRING T_CONTINUE
%token T_CURLY_OPEN T_DEC T_DECLARE T_DEFAULT
%token T_DIR T_DNUMBER T_DO T_DOLLAR
%token T_DOLLAR_OPEN_CURLY_BRACES T_DOUBLE_COLON T_DOUBLE_QUOTES T_ECHO
%token T_ELLIPSIS T_EMPTY T_ENCAPSED_AND_WHITESPACE T_ENDDECLARE
%token T_ENDFOR T_ENDFOREACH T_ENDIF T_ENDSWITCH
%token T_ENDWHILE T_END_HEREDOC T_ENUM T_EVAL
%token T_EXIT T_EXTENDS T_FILE T_FINAL
%token T_FINALLY T_FN T_FOR T_FOREACH
%token T_FUNCTION T_FUNC_C T_GLOBAL T_GOTO
%token T_HALT_COMPILER T_IF T_IMPLEMENTS T_INC
%token T_INLINE_HTML T_INSTEADOF T_INTERFACE T_ISSET
%token T_LBRACE T_LBRACKET T_LINE T_LIST
%token T_LNUMBER T_LPAREN T_MATCH T_METHOD_C
%token T_NAMESPACE T_NEW T_NS_C T_NS_SEPARATOR
%token T_NULLSAFE_OBJECT_OPERATOR T_NUM_STRING T_OBJECT_OPERATOR T_PRIVATE
%token T_PRIVATE_SET T_PROPERTY_C T_PROTECTED T_PROTECTED_SET
%token T_PUBLIC T_PUBLIC_SET T_RBRACE T_RBRACKET
%token T_READONLY T_RETURN T_RPAREN T_SEMI
%token T_START_HEREDOC T_STATIC T_STRING T_STRING_VARNAME
%token T_SWITCH T_TRAIT T_TRAIT_C T_TRY
%token T_UNSET T_USE T_VAR T_VARIABLE
%token T_VOID_CAST T_WHILE

/* Precedence, lowest first. PREC_ARROW_FUNCTION and T_NOELSE are never
   read; they only give rules 498 and 245 their level. The equality and
   relational levels are right-associative so that chains parse (nested to the
   right) instead of being rejected. */
%precedence T_THROW
%precedence PREC_ARROW_FUNCTION
%precedence T_INCLUDE T_INCLUDE_ONCE T_REQUIRE T_REQUIRE_ONCE
%left T_LOGICAL_OR
%left T_LOGICAL_XOR
%left T_LOGICAL_AND
%precedence T_PRINT
%precedence T_YIELD
%precedence T_DOUBLE_ARROW
%precedence T_YIELD_FROM
%precedence T_EQ T_PLUS_EQUAL T_MINUS_EQUAL T_MUL_EQUAL T_DIV_EQUAL T_CONCAT_EQUAL T_MOD_EQUAL T_AND_EQUAL T_OR_EQUAL T_XOR_EQUAL T_SL_EQUAL T_SR_EQUAL T_POW_EQUAL T_COALESCE_EQUAL
%left T_QUESTION
%right T_COALESCE
%left T_BOOLEAN_OR
%left T_BOOLEAN_AND
%left T_PIPE
%left T_CARET
%left T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG
%right T_IS_EQUAL T_IS_NOT_EQUAL T_IS_IDENTICAL T_IS_NOT_IDENTICAL T_SPACESHIP
%right T_LT T_IS_SMALLER_OR_EQUAL T_GT T_IS_GREATER_OR_EQUAL
%left T_PIPE_OPERATOR
%left T_DOT
%left T_SL T_SR
%left T_PLUS T_MINUS
%left T_MUL T_SLASH T_PERCENT
%precedence T_EXCLAM
%precedence T_INSTANCEOF
%precedence T_TILDE T_INT_CAST T_DOUBLE_CAST T_STRING_CAST T_ARRAY_CAST T_OBJECT_CAST T_BOOL_CAST T_UNSET_CAST T_AT
%right T_POW
%precedence T_CLONE
%precedence T_NOELSE
%precedence T_ELSEIF T_ELSE

%%


start
    : {} top_statement_list /* 3 */
    ;

reserved_non_modifiers
    : T_INCLUDE /* 4 */
    | T_INCLUDE_ONCE /* 5 */
    | T_EVAL /* 6 */
    | T_REQUIRE /* 7 */
    | T_REQUIRE_ONCE /* 8 */
    | T_LOGICAL_OR /* 9 */
    | T_LOGICAL_XOR /* 10 */
    | T_LOGICAL_AND /* 11 */
    | T_INSTANCEOF /* 12 */
    | T_NEW /* 13 */
    | T_CLONE /* 14 */
    | T_EXIT /* 15 */
    | T_IF /* 16 */
    | T_ELSEIF /* 17 */
    | T_ELSE /* 18 */
    | T_ENDIF /* 19 */
    | T_ECHO /* 20 */
    | T_DO /* 21 */
    | T_WHILE /* 22 */
    | T_ENDWHILE /* 23 */
    | T_FOR /* 24 */
    | T_ENDFOR /* 25 */
    | T_FOREACH /* 26 */
    | T_ENDFOREACH /* 27 */
    | T_DECLARE /* 28 */
    | T_ENDDECLARE /* 29 */
    | T_AS /* 30 */
    | T_TRY /* 31 */
    | T_CATCH /* 32 */
    | T_FINALLY /* 33 */
    | T_THROW /* 34 */
    | T_USE /* 35 */
    | T_INSTEADOF /* 36 */
    | T_GLOBAL /* 37 */
    | T_VAR /* 38 */
    | T_UNSET /* 39 */
    | T_ISSET /* 40 */
    | T_EMPTY /* 41 */
    | T_CONTINUE /* 42 */
    | T_GOTO /* 43 */
    | T_FUNCTION /* 44 */
    | T_CONST /* 45 */
    | T_RETURN /* 46 */
    | T_PRINT /* 47 */
    | T_YIELD /* 48 */
    | T_LIST /* 49 */
    | T_SWITCH /* 50 */
    | T_ENDSWITCH /* 51 */
    | T_CASE /* 52 */
    | T_DEFAULT /* 53 */
    | T_BREAK /* 54 */
    | T_ARRAY /* 55 */
    | T_CALLABLE /* 56 */
    | T_EXTENDS /* 57 */
    | T_IMPLEMENTS /* 58 */
    | T_NAMESPACE /* 59 */
    | T_TRAIT /* 60 */
    | T_INTERFACE /* 61 */
    | T_CLASS /* 62 */
    | T_CLASS_C /* 63 */
    | T_TRAIT_C /* 64 */
    | T_FUNC_C /* 65 */
    | T_METHOD_C /* 66 */
    | T_LINE /* 67 */
    | T_FILE /* 68 */
    | T_DIR /* 69 */
    | T_NS_C /* 70 */
    | T_FN /* 71 */
    | T_MATCH /* 72 */
    | T_ENUM /* 73 */
    | T_PROPERTY_C /* 74 */
    ;

semi_reserved
    : reserved_non_modifiers /* 75 */
    | T_STATIC /* 76 */
    | T_ABSTRACT /* 77 */
    | T_FINAL /* 78 */
    | T_PRIVATE /* 79 */
    | T_PROTECTED /* 80 */
    | T_PUBLIC /* 81 */
    | T_READONLY /* 82 */
    ;

ampersand
    : T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG /* 83 */
    | T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG /* 84 */
    ;

identifier
    : T_STRING /* 85 */
    | semi_reserved /* 86 */
    ;

top_statement_list
    : top_statement_list top_statement /* 87 */
    | %empty /* 88 */
    ;

namespace_name
    : T_STRING /* 89 */
    | namespace_name T_NS_SEPARATOR T_STRING /* 90 */
    ;

name
    : namespace_name /* 91 */
    | T_NAMESPACE T_NS_SEPARATOR namespace_name /* 92 */
    | T_NS_SEPARATOR namespace_name /* 93 */
    ;

attribute_decl
    : class_name /* 94 */
    | class_name argument_list /* 95 */
    ;

attribute_group
    : attribute_decl /* 96 */
    | attribute_group T_COMMA attribute_decl /* 97 */
    ;

attribute
    : T_ATTRIBUTE attribute_group possible_comma T_RBRACKET /* 98 */
    ;

attributes
    : attribute /* 99 */
    | attributes attribute /* 100 */
    ;

attributed_statement
    : function_declaration_statement /* 101 */
    | class_declaration_statement /* 102 */
    | trait_declaration_statement /* 103 */
    | interface_declaration_statement /* 104 */
    | enum_declaration_statement /* 105 */
    ;

top_statement
    : statement /* 106 */
    | attributed_statement /* 107 */
    | attributes attributed_statement /* 108 */
    | T_HALT_COMPILER T_LPAREN T_RPAREN T_SEMI /* 109 */
    | T_NAMESPACE namespace_name T_SEMI /* 110 */
    | T_NAMESPACE namespace_name backup_doc_comment {} T_LBRACE top_statement_list T_RBRACE /* 112 */
    | T_NAMESPACE backup_doc_comment {} T_LBRACE top_statement_list T_RBRACE /* 114 */
    | T_USE mixed_group_use_declaration T_SEMI /* 115 */
    | T_USE use_type group_use_declaration T_SEMI /* 116 */
    | T_USE use_declarations T_SEMI /* 117 */
    | T_USE use_type use_declarations T_SEMI /* 118 */
    | T_CONST const_list T_SEMI /* 119 */
    | attributes T_CONST const_list T_SEMI /* 627 */
    ;

use_type
    : T_FUNCTION /* 120 */
    | T_CONST /* 121 */
    ;

group_use_declaration
    : namespace_name T_NS_SEPARATOR T_LBRACE unprefixed_use_declarations possible_comma T_RBRACE /* 122 */
    | T_NS_SEPARATOR namespace_name T_NS_SEPARATOR T_LBRACE unprefixed_use_declarations possible_comma T_RBRACE /* 123 */
    ;

mixed_group_use_declaration
    : namespace_name T_NS_SEPARATOR T_LBRACE inline_use_declarations possible_comma T_RBRACE /* 124 */
    | T_NS_SEPARATOR namespace_name T_NS_SEPARATOR T_LBRACE inline_use_declarations possible_comma T_RBRACE /* 125 */
    ;

possible_comma
    : %empty /* 126 */
    | T_COMMA /* 127 */
    ;

inline_use_declarations
    : inline_use_declarations T_COMMA inline_use_declaration /* 128 */
    | inline_use_declaration /* 129 */
    ;

unprefixed_use_declarations
    : unprefixed_use_declarations T_COMMA unprefixed_use_declaration /* 130 */
    | unprefixed_use_declaration /* 131 */
    ;

use_declarations
    : use_declarations T_COMMA use_declaration /* 132 */
    | use_declaration /* 133 */
    ;

inline_use_declaration
    : unprefixed_use_declaration /* 134 */
    | use_type unprefixed_use_declaration /* 135 */
    ;

unprefixed_use_declaration
    : namespace_name /* 136 */
    | namespace_name T_AS T_STRING /* 137 */
    ;

use_declaration
    : unprefixed_use_declaration /* 138 */
    | T_NS_SEPARATOR unprefixed_use_declaration /* 139 */
    ;

const_list
    : const_list T_COMMA const_decl /* 140 */
    | const_decl /* 141 */
    ;

inner_statement_list
    : inner_statement_list inner_statement /* 142 */
    | %empty /* 143 */
    ;

inner_statement
    : statement /* 144 */
    | attributed_statement /* 145 */
    | attributes attributed_statement /* 146 */
    | T_HALT_COMPILER T_LPAREN T_RPAREN T_SEMI /* 147 */
    ;

statement
    : T_LBRACE inner_statement_list T_RBRACE /* 148 */
    | enter_scope if_stmt exit_scope /* 149 */
    | enter_scope alt_if_stmt exit_scope /* 150 */
    | T_WHILE T_LPAREN expr T_RPAREN enter_scope while_statement exit_scope /* 151 */
    | T_DO enter_scope statement T_WHILE T_LPAREN expr T_RPAREN T_SEMI exit_scope /* 152 */
    | T_FOR T_LPAREN for_exprs T_SEMI for_exprs T_SEMI for_exprs T_RPAREN enter_scope for_statement exit_scope /* 153 */
    | T_SWITCH T_LPAREN expr T_RPAREN enter_scope switch_case_list exit_scope /* 154 */
    | T_BREAK optional_expr T_SEMI /* 155 */
    | T_CONTINUE optional_expr T_SEMI /* 156 */
    | T_RETURN optional_expr T_SEMI /* 157 */
    | T_GLOBAL global_var_list T_SEMI /* 158 */
    | T_STATIC static_var_list T_SEMI /* 159 */
    | T_ECHO echo_expr_list T_SEMI /* 160 */
    | T_INLINE_HTML /* 161 */
    | expr T_SEMI /* 162 */
    | T_UNSET T_LPAREN unset_variables possible_comma T_RPAREN T_SEMI /* 163 */
    | T_FOREACH T_LPAREN expr T_AS foreach_variable T_RPAREN enter_scope foreach_statement exit_scope /* 164 */
    | T_FOREACH T_LPAREN expr T_AS foreach_variable T_DOUBLE_ARROW foreach_variable T_RPAREN enter_scope foreach_statement exit_scope /* 165 */
    | T_DECLARE T_LPAREN const_list T_RPAREN declare_statement /* 166 */
    | T_SEMI /* 167 */
    | T_TRY T_LBRACE inner_statement_list T_RBRACE enter_scope catch_list finally_statement exit_scope /* 168 */
    | T_GOTO T_STRING T_SEMI /* 169 */
    | T_STRING T_COLON /* 170 */
    | T_VOID_CAST expr T_SEMI /* 628 */
    ;

catch_list
    : %empty /* 171 */
    | catch_list T_CATCH T_LPAREN catch_name_list optional_variable T_RPAREN T_LBRACE inner_statement_list T_RBRACE /* 172 */
    ;

optional_variable
    : %empty /* 173 */
    | T_VARIABLE /* 174 */
    ;

catch_name_list
    : name /* 175 */
    | catch_name_list T_PIPE name /* 176 */
    ;

finally_statement
    : %empty /* 177 */
    | T_FINALLY T_LBRACE inner_statement_list T_RBRACE /* 178 */
    ;

unset_variables
    : unset_variable /* 179 */
    | unset_variables T_COMMA unset_variable /* 180 */
    ;

unset_variable
    : variable /* 181 */
    ;

function_name
    : T_STRING /* 182 */
    | T_READONLY /* 183 */
    ;

function_declaration_statement
    : function returns_ref function_name backup_doc_comment T_LPAREN parameter_list T_RPAREN return_type backup_fn_flags enter_scope T_LBRACE inner_statement_list T_RBRACE exit_scope backup_fn_flags /* 184 */
    ;

is_reference
    : %empty /* 185 */
    | T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG /* 186 */
    ;

is_variadic
    : %empty /* 187 */
    | T_ELLIPSIS /* 188 */
    ;

class_declaration_statement
    : class_modifiers T_CLASS T_STRING extends_from {} implements_list backup_doc_comment enter_scope T_LBRACE class_statement_list T_RBRACE exit_scope /* 190 */
    ;

class_modifiers
    : %empty /* 191 */
    | class_modifiers class_modifier /* 192 */
    ;

class_modifier
    : T_ABSTRACT /* 193 */
    | T_FINAL /* 194 */
    | T_READONLY /* 195 */
    ;

trait_declaration_statement
    : T_TRAIT T_STRING {} backup_doc_comment enter_scope T_LBRACE class_statement_list T_RBRACE exit_scope /* 197 */
    ;

interface_declaration_statement
    : T_INTERFACE T_STRING {} interface_extends_list backup_doc_comment enter_scope T_LBRACE class_statement_list T_RBRACE exit_scope /* 199 */
    ;

enum_declaration_statement
    : T_ENUM T_STRING enum_backing_type extends_from {} implements_list backup_doc_comment enter_scope T_LBRACE class_statement_list T_RBRACE exit_scope /* 201 */
    ;

enum_backing_type
    : %empty /* 202 */
    | T_COLON type_expr /* 203 */
    ;

enum_case
    : T_CASE identifier enum_case_expr T_SEMI /* 204 */
    ;

enum_case_expr
    : %empty /* 205 */
    | T_EQ expr /* 206 */
    ;

extends_from
    : %empty /* 207 */
    | T_EXTENDS name /* 208 */
    ;

interface_extends_list
    : %empty /* 209 */
    | T_EXTENDS name_list /* 210 */
    ;

implements_list
    : %empty /* 211 */
    | T_IMPLEMENTS name_list /* 212 */
    ;

foreach_variable
    : variable /* 213 */
    | ampersand variable /* 214 */
    | T_LIST T_LPAREN array_pair_list T_RPAREN /* 215 */
    | T_LBRACKET array_pair_list T_RBRACKET /* 216 */
    ;

for_statement
    : statement /* 217 */
    | T_COLON inner_statement_list T_ENDFOR T_SEMI /* 218 */
    ;

foreach_statement
    : statement /* 219 */
    | T_COLON inner_statement_list T_ENDFOREACH T_SEMI /* 220 */
    ;

declare_statement
    : statement /* 221 */
    | T_COLON inner_statement_list T_ENDDECLARE T_SEMI /* 222 */
    ;

switch_case_list
    : T_LBRACE case_list T_RBRACE /* 223 */
    | T_LBRACE T_SEMI case_list T_RBRACE /* 224 */
    | T_COLON case_list T_ENDSWITCH T_SEMI /* 225 */
    | T_COLON T_SEMI case_list T_ENDSWITCH T_SEMI /* 226 */
    ;

case_list
    : %empty /* 227 */
    | case_list T_CASE expr case_separator inner_statement_list /* 228 */
    | case_list T_DEFAULT case_separator inner_statement_list /* 229 */
    ;

case_separator
    : T_COLON /* 230 */
    | T_SEMI /* 231 */
    ;

match
    : T_MATCH T_LPAREN expr T_RPAREN T_LBRACE match_arm_list T_RBRACE /* 232 */
    ;

match_arm_list
    : %empty /* 233 */
    | non_empty_match_arm_list possible_comma /* 234 */
    ;

non_empty_match_arm_list
    : match_arm /* 235 */
    | non_empty_match_arm_list T_COMMA match_arm /* 236 */
    ;

match_arm
    : match_arm_cond_list possible_comma T_DOUBLE_ARROW expr /* 237 */
    | T_DEFAULT possible_comma T_DOUBLE_ARROW expr /* 238 */
    ;

match_arm_cond_list
    : expr /* 239 */
    | match_arm_cond_list T_COMMA expr /* 240 */
    ;

while_statement
    : statement /* 241 */
    | T_COLON inner_statement_list T_ENDWHILE T_SEMI /* 242 */
    ;

if_stmt_without_else
    : T_IF T_LPAREN expr T_RPAREN statement /* 243 */
    | if_stmt_without_else T_ELSEIF T_LPAREN expr T_RPAREN statement /* 244 */
    ;

if_stmt
    : if_stmt_without_else %prec T_NOELSE /* 245 */
    | if_stmt_without_else T_ELSE statement /* 246 */
    ;

alt_if_stmt_without_else
    : T_IF T_LPAREN expr T_RPAREN T_COLON inner_statement_list /* 247 */
    | alt_if_stmt_without_else T_ELSEIF T_LPAREN expr T_RPAREN T_COLON inner_statement_list /* 248 */
    ;

alt_if_stmt
    : alt_if_stmt_without_else T_ENDIF T_SEMI /* 249 */
    | alt_if_stmt_without_else T_ELSE T_COLON inner_statement_list T_ENDIF T_SEMI /* 250 */
    ;

parameter_list
    : non_empty_parameter_list possible_comma /* 251 */
    | %empty /* 252 */
    ;

optional_parameter_list
    : %empty /* 253 */
    | T_LPAREN parameter_list T_RPAREN /* 254 */
    ;

non_empty_parameter_list
    : attributed_parameter /* 255 */
    | non_empty_parameter_list T_COMMA attributed_parameter /* 256 */
    ;

attributed_parameter
    : attributes parameter /* 257 */
    | parameter /* 258 */
    ;

optional_property_modifiers
    : %empty /* 259 */
    | optional_property_modifiers property_modifier /* 260 */
    ;

property_modifier
    : T_PUBLIC /* 261 */
    | T_PROTECTED /* 262 */
    | T_PRIVATE /* 263 */
    | T_READONLY /* 264 */
    | T_PUBLIC_SET /* 265 */
    | T_PROTECTED_SET /* 266 */
    | T_PRIVATE_SET /* 267 */
    | T_FINAL /* 626 */
    ;

parameter
    : optional_property_modifiers optional_type_without_static is_reference is_variadic variable_init_optional optional_property_hook_list /* 268 */
    ;

optional_type
    : %empty /* 269 */
    | type_expr /* 270 */
    ;

optional_type_without_static
    : %empty /* 271 */
    | type_expr_without_static /* 272 */
    ;

type_expr
    : type /* 273 */
    | T_QUESTION type /* 274 */
    | union_type /* 275 */
    | intersection_type /* 276 */
    ;

type_expr_without_static
    : type_without_static /* 277 */
    | T_QUESTION type_without_static /* 278 */
    | union_type_without_static /* 279 */
    | intersection_type_without_static /* 280 */
    ;

type
    : type_without_static /* 281 */
    | T_STATIC /* 282 */
    ;

type_without_static
    : T_ARRAY /* 283 */
    | T_CALLABLE /* 284 */
    | name /* 285 */
    ;

union_type_element
    : type /* 286 */
    | T_LPAREN intersection_type T_RPAREN /* 287 */
    ;

union_type
    : union_type_element T_PIPE union_type_element /* 288 */
    | union_type T_PIPE union_type_element /* 289 */
    ;

union_type_without_static_element
    : type_without_static /* 290 */
    | T_LPAREN intersection_type_without_static T_RPAREN /* 291 */
    ;

union_type_without_static
    : union_type_without_static_element T_PIPE union_type_without_static_element /* 292 */
    | union_type_without_static T_PIPE union_type_without_static_element /* 293 */
    ;

intersection_type
    : type T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG type /* 294 */
    | intersection_type T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG type /* 295 */
    ;

intersection_type_without_static
    : type_without_static T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG type_without_static /* 296 */
    | intersection_type_without_static T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG type_without_static /* 297 */
    ;

return_type
    : %empty /* 298 */
    | T_COLON type_expr /* 299 */
    ;

argument_list
    : T_LPAREN T_RPAREN /* 300 */
    | T_LPAREN non_empty_argument_list possible_comma T_RPAREN /* 301 */
    | T_LPAREN T_ELLIPSIS T_RPAREN /* 302 */
    ;

non_empty_argument_list
    : argument /* 303 */
    | non_empty_argument_list T_COMMA argument /* 304 */
    ;

clone_argument_list
    : T_LPAREN T_RPAREN /* 305 */
    | T_LPAREN non_empty_clone_argument_list possible_comma T_RPAREN /* 306 */
    | T_LPAREN argument_expr T_COMMA T_RPAREN /* 307 */
    ;

non_empty_clone_argument_list
    : argument_expr T_COMMA argument /* 308 */
    | argument_no_expr /* 309 */
    | non_empty_clone_argument_list T_COMMA argument /* 310 */
    ;

argument_no_expr
    : identifier T_COLON expr /* 311 */
    | T_ELLIPSIS expr /* 312 */
    ;

argument_expr
    : expr /* 313 */
    ;

argument
    : argument_expr /* 314 */
    | argument_no_expr /* 315 */
    ;

global_var_list
    : global_var_list T_COMMA global_var /* 316 */
    | global_var /* 317 */
    ;

global_var
    : simple_variable /* 318 */
    ;

static_var_list
    : static_var_list T_COMMA static_var /* 319 */
    | static_var /* 320 */
    ;

static_var
    : variable_init_optional /* 321 */
    ;

class_statement_list
    : class_statement_list class_statement /* 322 */
    | %empty /* 323 */
    ;

attributed_class_statement
    : variable_modifiers optional_type_without_static property_list T_SEMI /* 324 */
    | method_modifiers T_CONST class_const_list T_SEMI /* 325 */
    | method_modifiers T_CONST type_expr class_const_list T_SEMI /* 326 */
    | method_modifiers function returns_ref identifier backup_doc_comment T_LPAREN parameter_list T_RPAREN return_type backup_fn_flags method_body backup_fn_flags /* 327 */
    | enum_case /* 328 */
    | hooked_property /* 329 */
    ;

class_statement
    : attributed_class_statement /* 330 */
    | attributes attributed_class_statement /* 331 */
    | T_USE name_list trait_adaptations /* 332 */
    ;

name_list
    : name /* 333 */
    | name_list T_COMMA name /* 334 */
    ;

trait_adaptations
    : T_SEMI /* 335 */
    | T_LBRACE T_RBRACE /* 336 */
    | T_LBRACE trait_adaptation_list T_RBRACE /* 337 */
    ;

trait_adaptation_list
    : trait_adaptation /* 338 */
    | trait_adaptation_list trait_adaptation /* 339 */
    ;

trait_adaptation
    : trait_precedence /* 340 */
    | trait_alias /* 341 */
    ;

trait_precedence
    : absolute_trait_method_reference T_INSTEADOF name_list T_SEMI /* 342 */
    ;

trait_alias
    : trait_method_reference T_AS T_STRING T_SEMI /* 343 */
    | trait_method_reference T_AS reserved_non_modifiers T_SEMI /* 344 */
    | trait_method_reference T_AS member_modifier identifier T_SEMI /* 345 */
    | trait_method_reference T_AS member_modifier T_SEMI /* 346 */
    ;

trait_method_reference
    : identifier /* 347 */
    | absolute_trait_method_reference /* 348 */
    ;

absolute_trait_method_reference
    : name T_DOUBLE_COLON identifier /* 349 */
    ;

method_body
    : T_SEMI /* 350 */
    | T_LBRACE inner_statement_list T_RBRACE /* 351 */
    ;

variable_modifiers
    : non_empty_member_modifiers /* 352 */
    | T_VAR /* 353 */
    ;

method_modifiers
    : %empty /* 354 */
    | non_empty_member_modifiers /* 355 */
    ;

non_empty_member_modifiers
    : member_modifier /* 356 */
    | non_empty_member_modifiers member_modifier /* 357 */
    ;

member_modifier
    : T_PUBLIC /* 358 */
    | T_PROTECTED /* 359 */
    | T_PRIVATE /* 360 */
    | T_PUBLIC_SET /* 361 */
    | T_PROTECTED_SET /* 362 */
    | T_PRIVATE_SET /* 363 */
    | T_STATIC /* 364 */
    | T_ABSTRACT /* 365 */
    | T_FINAL /* 366 */
    | T_READONLY /* 367 */
    ;

variable_init_optional
    : T_VARIABLE T_EQ expr /* 368 */
    | T_VARIABLE /* 369 */
    ;

property_list
    : property_list T_COMMA property /* 370 */
    | property /* 371 */
    ;

property
    : variable_init_optional backup_doc_comment /* 372 */
    ;

hooked_property
    : variable_modifiers optional_type_without_static variable_init_optional backup_doc_comment T_LBRACE property_hook_list T_RBRACE /* 373 */
    ;

property_hook_list
    : %empty /* 374 */
    | property_hook_list property_hook /* 375 */
    | property_hook_list attributes property_hook /* 376 */
    ;

optional_property_hook_list
    : %empty /* 377 */
    | T_LBRACE property_hook_list T_RBRACE /* 378 */
    ;

property_hook_modifiers
    : %empty /* 379 */
    | non_empty_member_modifiers /* 380 */
    ;

property_hook
    : property_hook_modifiers returns_ref T_STRING backup_doc_comment optional_parameter_list backup_fn_flags property_hook_body backup_fn_flags /* 381 */
    ;

property_hook_body
    : T_SEMI /* 382 */
    | T_LBRACE inner_statement_list T_RBRACE /* 383 */
    | T_DOUBLE_ARROW expr T_SEMI /* 384 */
    ;

class_const_list
    : class_const_list T_COMMA class_const_decl /* 385 */
    | class_const_decl /* 386 */
    ;

class_const_decl
    : identifier T_EQ expr backup_doc_comment /* 387 */
    ;

const_decl
    : T_STRING T_EQ expr backup_doc_comment /* 388 */
    ;

echo_expr_list
    : echo_expr_list T_COMMA echo_expr /* 389 */
    | echo_expr /* 390 */
    ;

echo_expr
    : expr /* 391 */
    ;

for_exprs
    : %empty /* 392 */
    | non_empty_for_exprs /* 393 */
    ;

non_empty_for_exprs
    : non_empty_for_exprs T_COMMA expr /* 394 */
    | expr /* 395 */
    | non_empty_for_exprs T_COMMA T_VOID_CAST expr /* 629 */
    | T_VOID_CAST expr /* 630 */
    ;

anonymous_class
    : class_modifiers T_CLASS ctor_arguments extends_from {} implements_list backup_doc_comment enter_scope T_LBRACE class_statement_list T_RBRACE exit_scope /* 397 */
    ;

new_dereferenceable
    : T_NEW class_name_reference argument_list /* 398 */
    | T_NEW anonymous_class /* 399 */
    | T_NEW attributes anonymous_class /* 400 */
    ;

new_non_dereferenceable
    : T_NEW class_name_reference /* 401 */
    ;

expr
    : variable /* 402 */
    | T_LIST T_LPAREN array_pair_list T_RPAREN T_EQ expr /* 403 */
    | T_LBRACKET array_pair_list T_RBRACKET T_EQ expr /* 404 */
    | variable T_EQ expr /* 405 */
    | variable T_EQ ampersand variable /* 406 */
    | variable T_EQ ampersand new_dereferenceable /* 407 */
    | variable T_EQ ampersand new_non_dereferenceable /* 408 */
    | T_CLONE clone_argument_list /* 409 */
    | T_CLONE T_LPAREN T_ELLIPSIS T_RPAREN /* 410 */
    | T_CLONE expr /* 411 */
    | variable T_PLUS_EQUAL expr /* 412 */
    | variable T_MINUS_EQUAL expr /* 413 */
    | variable T_MUL_EQUAL expr /* 414 */
    | variable T_POW_EQUAL expr /* 415 */
    | variable T_DIV_EQUAL expr /* 416 */
    | variable T_CONCAT_EQUAL expr /* 417 */
    | variable T_MOD_EQUAL expr /* 418 */
    | variable T_AND_EQUAL expr /* 419 */
    | variable T_OR_EQUAL expr /* 420 */
    | variable T_XOR_EQUAL expr /* 421 */
    | variable T_SL_EQUAL expr /* 422 */
    | variable T_SR_EQUAL expr /* 423 */
    | variable T_COALESCE_EQUAL expr /* 424 */
    | variable T_INC /* 425 */
    | T_INC variable /* 426 */
    | variable T_DEC /* 427 */
    | T_DEC variable /* 428 */
    | expr T_BOOLEAN_OR expr /* 429 */
    | expr T_BOOLEAN_AND expr /* 430 */
    | expr T_LOGICAL_OR expr /* 431 */
    | expr T_LOGICAL_AND expr /* 432 */
    | expr T_LOGICAL_XOR expr /* 433 */
    | expr T_PIPE expr /* 434 */
    | expr T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG expr /* 435 */
    | expr T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG expr /* 436 */
    | expr T_CARET expr /* 437 */
    | expr T_DOT expr /* 438 */
    | expr T_PLUS expr /* 439 */
    | expr T_MINUS expr /* 440 */
    | expr T_MUL expr /* 441 */
    | expr T_POW expr /* 442 */
    | expr T_SLASH expr /* 443 */
    | expr T_PERCENT expr /* 444 */
    | expr T_SL expr /* 445 */
    | expr T_SR expr /* 446 */
    | expr T_IS_IDENTICAL expr /* 447 */
    | expr T_IS_NOT_IDENTICAL expr /* 448 */
    | expr T_IS_EQUAL expr /* 449 */
    | expr T_IS_NOT_EQUAL expr /* 450 */
    | expr T_PIPE_OPERATOR expr /* 451 */
    | expr T_LT expr /* 452 */
    | expr T_IS_SMALLER_OR_EQUAL expr /* 453 */
    | expr T_GT expr /* 454 */
    | expr T_IS_GREATER_OR_EQUAL expr /* 455 */
    | expr T_SPACESHIP expr /* 456 */
    | expr T_COALESCE expr /* 457 */
    | T_PLUS expr %prec T_TILDE /* 458 */
    | T_MINUS expr %prec T_TILDE /* 459 */
    | T_EXCLAM expr /* 460 */
    | T_TILDE expr /* 461 */
    | expr T_INSTANCEOF class_name_reference /* 462 */
    | T_LPAREN expr T_RPAREN /* 463 */
    | new_dereferenceable /* 464 */
    | new_non_dereferenceable /* 465 */
    | expr T_QUESTION expr T_COLON expr %prec T_QUESTION /* 466 */
    | expr T_QUESTION T_COLON expr %prec T_QUESTION /* 467 */
    | internal_functions_in_yacc /* 468 */
    | T_INT_CAST expr /* 469 */
    | T_DOUBLE_CAST expr /* 470 */
    | T_STRING_CAST expr /* 471 */
    | T_ARRAY_CAST expr /* 472 */
    | T_OBJECT_CAST expr /* 473 */
    | T_BOOL_CAST expr /* 474 */
    | T_UNSET_CAST expr /* 475 */
    | T_EXIT exit_expr /* 476 */
    | T_AT expr /* 477 */
    | scalar /* 478 */
    | backticks_expr /* 479 */
    | T_PRINT expr /* 480 */
    | T_YIELD /* 481 */
    | T_YIELD expr /* 482 */
    | T_YIELD expr T_DOUBLE_ARROW expr /* 483 */
    | T_YIELD_FROM expr /* 484 */
    | T_THROW expr /* 485 */
    | inline_function /* 486 */
    | attributes inline_function /* 487 */
    | T_STATIC inline_function /* 488 */
    | attributes T_STATIC inline_function /* 489 */
    | match /* 490 */
    ;

inline_function
    : function returns_ref backup_doc_comment T_LPAREN parameter_list T_RPAREN lexical_vars return_type backup_fn_flags enter_scope T_LBRACE inner_statement_list T_RBRACE exit_scope backup_fn_flags /* 491 */
    | fn returns_ref T_LPAREN parameter_list T_RPAREN return_type backup_doc_comment T_DOUBLE_ARROW backup_fn_flags backup_lex_pos expr backup_fn_flags /* 492 */
    ;

fn
    : T_FN /* 493 */
    ;

function
    : T_FUNCTION /* 494 */
    ;

backup_doc_comment
    : %empty /* 495 */
    ;

enter_scope
    : %empty /* 496 */
    ;

exit_scope
    : %empty /* 497 */
    ;

backup_fn_flags
    : %empty %prec PREC_ARROW_FUNCTION /* 498 */
    ;

backup_lex_pos
    : %empty /* 499 */
    ;

returns_ref
    : %empty /* 500 */
    | ampersand /* 501 */
    ;

lexical_vars
    : %empty /* 502 */
    | T_USE T_LPAREN lexical_var_list possible_comma T_RPAREN /* 503 */
    ;

lexical_var_list
    : lexical_var_list T_COMMA lexical_var /* 504 */
    | lexical_var /* 505 */
    ;

lexical_var
    : T_VARIABLE /* 506 */
    | ampersand T_VARIABLE /* 507 */
    ;

function_call
    : name argument_list /* 508 */
    | class_name T_DOUBLE_COLON member_name argument_list /* 509 */
    | variable_class_name T_DOUBLE_COLON member_name argument_list /* 510 */
    | callable_expr argument_list /* 511 */
    ;

class_name
    : T_STATIC /* 512 */
    | name /* 513 */
    ;

class_name_reference
    : class_name /* 514 */
    | new_variable /* 515 */
    | T_LPAREN expr T_RPAREN /* 516 */
    ;

exit_expr
    : %empty /* 517 */
    | T_LPAREN optional_expr T_RPAREN /* 518 */
    ;

backticks_expr
    : T_BACKQUOTE T_BACKQUOTE /* 519 */
    | T_BACKQUOTE T_ENCAPSED_AND_WHITESPACE T_BACKQUOTE /* 520 */
    | T_BACKQUOTE encaps_list T_BACKQUOTE /* 521 */
    ;

ctor_arguments
    : %empty /* 522 */
    | argument_list /* 523 */
    ;

dereferencable_scalar
    : T_ARRAY T_LPAREN array_pair_list T_RPAREN /* 524 */
    | T_LBRACKET array_pair_list T_RBRACKET /* 525 */
    | T_CONSTANT_ENCAPSED_STRING /* 526 */
    | T_DOUBLE_QUOTES encaps_list T_DOUBLE_QUOTES /* 527 */
    ;

scalar
    : T_LNUMBER /* 528 */
    | T_DNUMBER /* 529 */
    | T_LINE /* 530 */
    | T_FILE /* 531 */
    | T_DIR /* 532 */
    | T_TRAIT_C /* 533 */
    | T_METHOD_C /* 534 */
    | T_PROPERTY_C /* 535 */
    | T_FUNC_C /* 536 */
    | T_NS_C /* 537 */
    | T_CLASS_C /* 538 */
    | T_START_HEREDOC T_END_HEREDOC /* 539 */
    | T_START_HEREDOC T_ENCAPSED_AND_WHITESPACE T_END_HEREDOC /* 540 */
    | T_START_HEREDOC encaps_list T_END_HEREDOC /* 541 */
    | dereferencable_scalar /* 542 */
    | constant /* 543 */
    | class_constant /* 544 */
    ;

constant
    : name /* 545 */
    ;

class_constant
    : class_name T_DOUBLE_COLON identifier /* 546 */
    | variable_class_name T_DOUBLE_COLON identifier /* 547 */
    | class_name T_DOUBLE_COLON T_LBRACE expr T_RBRACE /* 548 */
    | variable_class_name T_DOUBLE_COLON T_LBRACE expr T_RBRACE /* 549 */
    ;

optional_expr
    : %empty /* 550 */
    | expr /* 551 */
    ;

object_operator
    : T_OBJECT_OPERATOR /* 552 */
    | T_NULLSAFE_OBJECT_OPERATOR /* 553 */
    ;

variable_class_name
    : dereferencable /* 554 */
    ;

dereferencable
    : variable /* 555 */
    | T_LPAREN expr T_RPAREN /* 556 */
    | dereferencable_scalar /* 557 */
    | class_constant /* 558 */
    | new_dereferenceable /* 559 */
    ;

array_object_dereferenceable
    : dereferencable /* 560 */
    | constant /* 561 */
    ;

callable_expr
    : callable_variable /* 562 */
    | T_LPAREN expr T_RPAREN /* 563 */
    | dereferencable_scalar /* 564 */
    | new_dereferenceable /* 565 */
    ;

callable_variable
    : simple_variable /* 566 */
    | array_object_dereferenceable T_LBRACKET optional_expr T_RBRACKET /* 567 */
    | array_object_dereferenceable object_operator property_name argument_list /* 568 */
    | function_call /* 569 */
    ;

variable
    : callable_variable /* 570 */
    | static_member /* 571 */
    | array_object_dereferenceable object_operator property_name /* 572 */
    ;

simple_variable
    : T_VARIABLE /* 573 */
    | T_DOLLAR T_LBRACE expr T_RBRACE /* 574 */
    | T_DOLLAR simple_variable /* 575 */
    ;

static_member
    : class_name T_DOUBLE_COLON simple_variable /* 576 */
    | variable_class_name T_DOUBLE_COLON simple_variable /* 577 */
    ;

new_variable
    : simple_variable /* 578 */
    | new_variable T_LBRACKET optional_expr T_RBRACKET /* 579 */
    | new_variable object_operator property_name /* 580 */
    | class_name T_DOUBLE_COLON simple_variable /* 581 */
    | new_variable T_DOUBLE_COLON simple_variable /* 582 */
    ;

member_name
    : identifier /* 583 */
    | T_LBRACE expr T_RBRACE /* 584 */
    | simple_variable /* 585 */
    ;

property_name
    : T_STRING /* 586 */
    | T_LBRACE expr T_RBRACE /* 587 */
    | simple_variable /* 588 */
    ;

array_pair_list
    : non_empty_array_pair_list /* 589 */
    ;

possible_array_pair
    : %empty /* 590 */
    | array_pair /* 591 */
    ;

non_empty_array_pair_list
    : non_empty_array_pair_list T_COMMA possible_array_pair /* 592 */
    | possible_array_pair /* 593 */
    ;

array_pair
    : expr T_DOUBLE_ARROW expr /* 594 */
    | expr /* 595 */
    | expr T_DOUBLE_ARROW ampersand variable /* 596 */
    | ampersand variable /* 597 */
    | T_ELLIPSIS expr /* 598 */
    | expr T_DOUBLE_ARROW T_LIST T_LPAREN array_pair_list T_RPAREN /* 599 */
    | T_LIST T_LPAREN array_pair_list T_RPAREN /* 600 */
    ;

encaps_list
    : encaps_list encaps_var /* 601 */
    | encaps_list T_ENCAPSED_AND_WHITESPACE /* 602 */
    | encaps_var /* 603 */
    | T_ENCAPSED_AND_WHITESPACE encaps_var /* 604 */
    ;

encaps_var
    : T_VARIABLE /* 605 */
    | T_VARIABLE T_LBRACKET encaps_var_offset T_RBRACKET /* 606 */
    | T_VARIABLE object_operator T_STRING /* 607 */
    | T_DOLLAR_OPEN_CURLY_BRACES expr T_RBRACE /* 608 */
    | T_DOLLAR_OPEN_CURLY_BRACES T_STRING_VARNAME T_RBRACE /* 609 */
    | T_DOLLAR_OPEN_CURLY_BRACES T_STRING_VARNAME T_LBRACKET expr T_RBRACKET T_RBRACE /* 610 */
    | T_CURLY_OPEN variable T_RBRACE /* 611 */
    ;

encaps_var_offset
    : T_STRING /* 612 */
    | T_NUM_STRING /* 613 */
    | T_MINUS T_NUM_STRING /* 625 */
    | T_VARIABLE /* 614 */
    ;

internal_functions_in_yacc
    : T_ISSET T_LPAREN isset_variables possible_comma T_RPAREN /* 615 */
    | T_EMPTY T_LPAREN expr T_RPAREN /* 616 */
    | T_INCLUDE expr /* 617 */
    | T_INCLUDE_ONCE expr /* 618 */
    | T_EVAL T_LPAREN expr T_RPAREN /* 619 */
    | T_REQUIRE expr /* 620 */
    | T_REQUIRE_ONCE expr /* 621 */
    ;

isset_variables
    : isset_variable /* 622 */
    | isset_variables T_COMMA isset_variable /* 623 */
    ;

isset_variable
    : expr /* 624 */
    ;

%%
