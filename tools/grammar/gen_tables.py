#!/usr/bin/env python3
"""Turns bison's LALR(1) automaton of the PHP grammar into C++ parse tables.

usage: gen_tables.py GRAMMAR BISON_XML TOKENS_HEADER OUTPUT_HEADER

Bison only builds the automaton (`--xml`, every lookahead explicit through
`lr.default-reduction accepting`); the engine that runs it is ours. The
converter
  * maps bison's rule numbers to the grammar's fixed rule numbers (the
    `/* N */` comments of the grammar file; bison moves useless rules to the
    end, so its own numbering cannot be used),
  * applies bison's conflict resolutions to the explicit action lists,
  * compresses every state whose only action is one reduction into a default
    reduction without an action map,
  * codes terminals by the `Tokens` enumeration and nonterminals by their
    fixed index in the name table below (code = -index),
  * checks the automaton's figures and fails when any differs.

Only the Python 3 standard library is used.
"""

import re
import sys
import xml.etree.ElementTree as ET

# The nonterminal name table; a nonterminal's code is minus its index. Index 0
# is empty; indices 50 and 52 belong to no grammar symbol.
NONTERMINALS = """
- property_name member_name possible_comma variable_init_optional returns_ref function fn is_reference
is_variadic variable_modifiers property_hook_modifiers method_modifiers non_empty_member_modifiers member_modifier
class_modifier class_modifiers optional_property_modifiers property_modifier use_type backup_doc_comment
enter_scope exit_scope name object_operator type type_without_static return_type type_expr
type_expr_without_static optional_type optional_type_without_static extends_from union_type_element
union_type_without_static_element class_name_reference class_name name_list catch_name_list implements_list
interface_extends_list union_type union_type_without_static intersection_type intersection_type_without_static
top_statement statement function_declaration_statement class_declaration_statement trait_declaration_statement
interface_declaratioimplements_listn_statement interface_declaration_statement - isset_variable expr variable
internal_functions_in_yacc callable_variable new_dereferenceable new_non_dereferenceable simple_variable scalar
constant class_constant dereferencable_scalar function_call static_member if_stmt alt_if_stmt const_decl
unset_variable global_var static_var echo_expr optional_expr property encaps_var encaps_var_offset
declare_statement trait_adaptation trait_precedence trait_alias class_const_decl dereferencable
array_object_dereferenceable for_statement foreach_statement while_statement backticks_expr method_body
exit_expr finally_statement new_variable callable_expr trait_adaptations variable_class_name inner_statement
class_statement inline_function attributed_statement attributed_class_statement attributed_parameter attribute
attribute_decl attributes attribute_group match match_arm match_arm_list match_arm_cond_list
non_empty_match_arm_list enum_declaration_statement enum_backing_type enum_case enum_case_expr property_hook
hooked_property property_hook_body property_hook_list optional_property_hook_list top_statement_list const_list
class_const_list inner_statement_list class_statement_list for_exprs global_var_list static_var_list
echo_expr_list unset_variables trait_adaptation_list encaps_list isset_variables property_list
non_empty_for_exprs catch_list optional_variable case_list switch_case_list identifier semi_reserved
reserved_non_modifiers function_name namespace_name unprefixed_use_declaration trait_method_reference
absolute_trait_method_reference use_declaration unprefixed_use_declarations inline_use_declaration
inline_use_declarations argument argument_expr argument_no_expr ctor_arguments argument_list
non_empty_argument_list clone_argument_list non_empty_clone_argument_list parameter lexical_var
optional_parameter_list parameter_list non_empty_parameter_list lexical_vars lexical_var_list
possible_array_pair array_pair non_empty_array_pair_list array_pair_list if_stmt_without_else
alt_if_stmt_without_else foreach_variable anonymous_class use_declarations group_use_declaration
mixed_group_use_declaration start $accept @1 ampersand @2 @3 backup_fn_flags @4 @5 @6 @7 case_separator @8
backup_lex_pos
""".split()
NONTERMINALS = ["" if n == "-" and i in (0, 52) else n for i, n in enumerate(NONTERMINALS)]
UNUSED_NONTERMINALS = {50, 52}

# The figures the automaton must have.
EXPECTED = {
    "states": 1224,
    "rules": 630,
    "default-reduction states": 514,
    "default-reduction states with gotos": 90,
    "action-map states": 710,
    "shift-only states": 393,
    "shift-and-reduce states": 276,
    "multi-reduce states": 41,
    "shift/reduce pairs": 2146,
    "shift/reduce pairs resolved to shift": 1278,
    "shift/reduce pairs resolved to reduce": 868,
    "reduce/reduce pairs": 1,
    "terminals in productions": 170,
    "nonterminals in productions": 188,
}
# The one reduce/reduce conflict is resolved to this rule (and away from the other).
RR_KEPT, RR_DROPPED = 85, 89


class GrammarError(Exception):
    pass


def read_tokens(path):
    codes = {}
    for m in re.finditer(r"^\s*(\w+)\s*=\s*(\d+),", open(path, encoding="utf-8").read(), re.M):
        codes[m.group(1)] = int(m.group(2))
    if "T_STRING" not in codes:
        raise GrammarError("no token codes in " + path)
    return codes


def read_grammar(path):
    """The rules of the grammar file as {number: (lhs, rhs)}, mid-rule markers
    named @1, @2, ... in order and numbered just before their rule."""
    text = open(path, encoding="utf-8").read()
    parts = text.split("\n%%\n")
    if len(parts) < 2:
        raise GrammarError("no rules section")
    body = parts[1]
    rules = {1: ("$accept", ("start", "END"))}
    lhs = None
    mid = 0
    for line in body.split("\n"):
        line = line.strip()
        if not line or line == ";":
            continue
        m = re.match(r"^[:|]\s*(.*?)\s*/\*\s*(\d+)\s*\*/$", line)
        if not m:
            if re.match(r"^[A-Za-z_]\w*$", line):
                lhs = line
                continue
            raise GrammarError("unexpected line in the rules: " + line)
        if lhs is None:
            raise GrammarError("alternative without a left-hand side: " + line)
        number = int(m.group(2))
        syms = []
        for s in re.sub(r"%prec\s+\w+", "", m.group(1)).split():
            if s == "%empty":
                continue
            if s == "{}":
                mid += 1
                marker = "@%d" % mid
                add_rule(rules, number - 1, marker, ())
                syms.append(marker)
            else:
                syms.append(s)
        add_rule(rules, number, lhs, tuple(syms))
    return rules


def add_rule(rules, number, lhs, rhs):
    if number in rules:
        raise GrammarError("rule %d written twice" % number)
    rules[number] = (lhs, rhs)


def bison_name(name):
    if name == "$end":
        return "END"
    if name.startswith("$@"):
        return name[1:]
    return name


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    grammar_path, xml_path, tokens_path, output_path = argv[1:]
    tokens = read_tokens(tokens_path)
    rules = read_grammar(grammar_path)
    if sorted(rules) != list(range(1, EXPECTED["rules"] + 1)):
        raise GrammarError("rule numbers are not 1..%d" % EXPECTED["rules"])

    nt_index = {n: i for i, n in enumerate(NONTERMINALS) if i and i not in UNUSED_NONTERMINALS}
    if len(NONTERMINALS) != 191:
        raise GrammarError("the name table must have 191 entries")
    lhs_names = {l for l, _ in rules.values()}
    for name in lhs_names:
        if name not in nt_index:
            raise GrammarError("nonterminal %s has no index" % name)
    if set(nt_index) != lhs_names:
        raise GrammarError("name table entries without rules: %s" % sorted(set(nt_index) - lhs_names))

    def code(sym):
        if sym in nt_index:
            return -nt_index[sym]
        if sym not in tokens:
            raise GrammarError("symbol %s is neither a nonterminal nor a token" % sym)
        return tokens[sym]

    used_terms = {s for _, r in rules.values() for s in r if s not in nt_index}
    used_nts = {s for _, r in rules.values() for s in r if s in nt_index} | {"$accept", "start"}
    figures = {
        "rules": len(rules),
        "terminals in productions": len(used_terms),
        "nonterminals in productions": len(lhs_names),
    }

    root = ET.parse(xml_path).getroot()
    # bison rule number -> our rule number, by content.
    by_content = {(l, r): n for n, (l, r) in rules.items()}
    rule_map = {}
    for r in root.find("grammar").find("rules"):
        lhs = bison_name(r.find("lhs").text)
        rhs = tuple(bison_name(s.text) for s in r.find("rhs").findall("symbol"))
        key = (lhs, rhs)
        if key not in by_content:
            raise GrammarError("bison rule %s is not in the grammar: %s" % (r.get("number"), key))
        rule_map[r.get("number")] = by_content[key]
    rule_map["accept"] = 1
    if len(set(rule_map.values())) != len(rules):
        raise GrammarError("bison's rules do not match the grammar one to one")

    states = []
    sr_pairs = set()
    sr_shift = sr_reduce = rr_pairs = 0
    end_shifts = []
    for st in root.find("automaton"):
        number = int(st.get("number"))
        actions = st.find("actions")
        shifts, gotos = [], []
        for t in actions.find("transitions"):
            target = int(t.get("state"))
            sym = bison_name(t.get("symbol"))
            if t.get("type") == "shift":
                shifts.append((sym, target))
                if sym == "END":
                    end_shifts.append(number)
            else:
                gotos.append((sym, target))
        reductions = []
        disabled = []
        for r in actions.find("reductions"):
            entry = (bison_name(r.get("symbol")), rule_map[r.get("rule")])
            (reductions if r.get("enabled") == "true" else disabled).append(entry)
        for sym, rule in disabled:
            rr_pairs += 1
            kept = [r for s, r in reductions if s == sym]
            if rule != RR_DROPPED or kept != [RR_KEPT]:
                raise GrammarError("state %d: reduce/reduce on %s resolved to %s, dropping %d" % (number, sym, kept, rule))
        solved = []
        for res in st.find("solved-conflicts"):
            sym = bison_name(res.get("symbol"))
            rule = rule_map[res.get("rule")]
            kind = res.get("type")
            solved.append((sym, rule, kind))
            if kind == "shift":
                reductions = [(s, r) for s, r in reductions if not (s == sym and r == rule)]
            elif kind == "reduce":
                shifts = [(s, t) for s, t in shifts if s != sym]
            else:
                raise GrammarError("state %d: conflict on %s resolved to an error" % (number, sym))
        # Conflicts are counted in the states that keep an action map: a state
        # whose conflicts all went to one reduction (clone and its operand)
        # becomes a plain default reduction and has nothing left to resolve.
        if shifts or len({r for _, r in reductions}) != 1:
            for sym, rule, kind in solved:
                sr_pairs.add((number, sym, rule))
                if kind == "shift":
                    sr_shift += 1
                else:
                    sr_reduce += 1
        seen = set()
        for s, _ in shifts + reductions:
            if s in seen:
                raise GrammarError("state %d: two actions on %s" % (number, s))
            seen.add(s)
        states.append((number, shifts, reductions, gotos))
    states.sort()
    if [s[0] for s in states] != list(range(len(states))):
        raise GrammarError("state numbers are not dense")
    if end_shifts != [1]:
        raise GrammarError("END must be shifted from state 1 only, not %s" % end_shifts)

    records = []
    counts = dict.fromkeys(["default-reduction states", "default-reduction states with gotos", "action-map states",
                            "shift-only states", "shift-and-reduce states", "multi-reduce states"], 0)
    accepting = 0
    for number, shifts, reductions, gotos in states:
        reduce_rules = {r for _, r in reductions}
        goto_pairs = [(code(s), t) for s, t in gotos]
        if not shifts and len(reduce_rules) == 1:
            default = -next(iter(reduce_rules))
            counts["default-reduction states"] += 1
            if goto_pairs:
                counts["default-reduction states with gotos"] += 1
            records.append((default, [], goto_pairs))
            if default == -1:
                accepting += 1
            continue
        if any(s == "$default" for s, _ in reductions):
            raise GrammarError("state %d: a default reduction beside other actions" % number)
        counts["action-map states"] += 1
        if not reductions:
            counts["shift-only states"] += 1
        elif shifts:
            counts["shift-and-reduce states"] += 1
        elif len(reduce_rules) > 1:
            counts["multi-reduce states"] += 1
        else:
            raise GrammarError("state %d: no actions" % number)
        pairs = [(code(s), t) for s, t in shifts] + [(code(s), -r) for s, r in reductions]
        records.append((0, pairs, goto_pairs))
    if accepting != 1:
        raise GrammarError("exactly one state must accept, found %d" % accepting)

    figures.update(counts)
    figures["states"] = len(states)
    figures["shift/reduce pairs"] = len(sr_pairs)
    figures["shift/reduce pairs resolved to shift"] = sr_shift
    figures["shift/reduce pairs resolved to reduce"] = sr_reduce
    figures["reduce/reduce pairs"] = rr_pairs
    wrong = ["%s: %d, expected %d" % (k, figures[k], v) for k, v in EXPECTED.items() if figures[k] != v]
    if wrong:
        raise GrammarError("the parse tables differ from the expected figures:\n  " + "\n  ".join(wrong))

    write_header(output_path, records, rules, code)
    return 0


def int_lines(values, per_line=16):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def write_header(path, records, rules, code):
    action_pairs, goto_pairs, state_lines = [], [], []
    for default, pairs, gotos in records:
        a0, g0 = len(action_pairs) // 2, len(goto_pairs) // 2
        for k, v in pairs:
            action_pairs += [k, v]
        for k, v in gotos:
            goto_pairs += [k, v]
        state_lines.append("    {%d, %d, %d, %d, %d}," % (default, a0, len(pairs), g0, len(gotos)))
    rhs, rule_lines = [], ["    {0, 0, 0},"]
    for n in range(1, len(rules) + 1):
        lhs, r = rules[n]
        rule_lines.append("    {%d, %d, %d}, // %d %s" % (code(lhs), len(rhs), len(r), n, lhs))
        rhs += [code(s) for s in r]
    names = ",\n".join('    "%s"' % n for n in NONTERMINALS)
    text = """// Generated by tools/grammar/gen_tables.py from tools/grammar/php.y. Do not edit.
#pragma once

#include <cstdint>

namespace quorvale::php::syntax::tables {

struct StateData {
    int32_t DefaultAction;
    int32_t FirstAction;
    int32_t ActionCount;
    int32_t FirstGoto;
    int32_t GotoCount;
};

struct RuleData {
    int32_t Lhs;
    int32_t FirstRhs;
    int32_t RhsLength;
};

// (token code, action) pairs of every state, in bison's order.
inline constexpr int32_t ActionPairs[] = {
%s
};

// (nonterminal code, state) pairs of every state.
inline constexpr int32_t GotoPairs[] = {
%s
};

inline constexpr StateData States[] = {
%s
};

inline constexpr int32_t RuleSymbols[] = {
%s
};

// Index 0 holds no rule.
inline constexpr RuleData Rules[] = {
%s
};

inline constexpr const char* NonterminalNames[] = {
%s
};

} // namespace quorvale::php::syntax::tables
""" % (int_lines(action_pairs), int_lines(goto_pairs), "\n".join(state_lines), int_lines(rhs),
       "\n".join(rule_lines), names)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except GrammarError as e:
        print("gen_tables.py: error: %s" % e, file=sys.stderr)
        sys.exit(1)
