#!/usr/bin/env python3
"""Builds the PHP lexer's automaton tables from the rules file.

usage: gen_lexer.py RULES OUTPUT_HEADER

The rules file lists, per lexical state, a pattern and an action. The
generator builds one NFA per lexical state, turns it into a DFA over the
130 input symbols (ASCII 0-127, 128 = line start, 129 = end of input) with
longest match and rule order deciding ties, minimises it, removes duplicate
transition rows and writes the tables as a C++ header. Figures that do not
depend on minimisation are checked against the `%expect` lines; the build
fails when they differ.

Only the Python 3 standard library is used.
"""

import sys

LINE_START = 128
END_OF_INPUT = 129
SYMBOLS = 130
ASCII = frozenset(range(128))


class RulesError(Exception):
    pass


# ---------------------------------------------------------------- patterns

class Node:
    """A regular expression tree: ('set', frozenset) | ('cat', a, b) |
    ('alt', a, b) | ('star', a) | ('eps',)."""


def cat(a, b):
    if a == ('eps',):
        return b
    if b == ('eps',):
        return a
    return ('cat', a, b)


def case_set(ch):
    c = chr(ch)
    if c.isalpha() and ch < 128:
        return frozenset({ord(c.lower()), ord(c.upper())})
    return frozenset({ch})


class PatternParser:
    def __init__(self, text, macros, where):
        self.text = text
        self.pos = 0
        self.macros = macros
        self.where = where

    def fail(self, message):
        raise RulesError('%s: %s at column %d in %r' % (self.where, message, self.pos, self.text))

    def skip(self):
        while self.pos < len(self.text) and self.text[self.pos] in ' \t':
            self.pos += 1

    def peek(self):
        self.skip()
        return self.text[self.pos] if self.pos < len(self.text) else ''

    def parse(self):
        node = self.alternation()
        if self.peek():
            self.fail('unexpected character')
        return node

    def alternation(self):
        node = self.sequence()
        while self.peek() == '|':
            self.pos += 1
            node = ('alt', node, self.sequence())
        return node

    def sequence(self):
        node = ('eps',)
        while self.peek() and self.peek() not in '|)':
            node = cat(node, self.repetition())
        return node

    def repetition(self):
        node = self.atom()
        while self.peek() in ('*', '+', '?') and self.peek():
            op = self.text[self.pos]
            self.pos += 1
            if op == '*':
                node = ('star', node)
            elif op == '+':
                node = cat(node, ('star', node))
            else:
                node = ('alt', node, ('eps',))
        return node

    def escape(self):
        # at a backslash inside a literal or a class
        self.pos += 1
        if self.pos >= len(self.text):
            self.fail('dangling backslash')
        c = self.text[self.pos]
        self.pos += 1
        simple = {'n': 10, 'r': 13, 't': 9, '0': 0}
        if c in simple:
            return simple[c]
        if c == 'x':
            digits = self.text[self.pos:self.pos + 2]
            self.pos += 2
            return int(digits, 16)
        return ord(c)

    def literal(self, fold):
        self.pos += 1  # opening quote
        node = ('eps',)
        while True:
            if self.pos >= len(self.text):
                self.fail('unterminated literal')
            c = self.text[self.pos]
            if c == '"':
                self.pos += 1
                return node
            if c == '\\':
                ch = self.escape()
            else:
                ch = ord(c)
                self.pos += 1
            node = cat(node, ('set', case_set(ch) if fold else frozenset({ch})))

    def char_class(self):
        self.pos += 1  # [
        negate = False
        if self.pos < len(self.text) and self.text[self.pos] == '^':
            negate = True
            self.pos += 1
        chars = set()
        first = True
        while True:
            if self.pos >= len(self.text):
                self.fail('unterminated class')
            c = self.text[self.pos]
            if c == ']' and not first:
                self.pos += 1
                break
            first = False
            if c == '\\':
                lo = self.escape()
            else:
                lo = ord(c)
                self.pos += 1
            if self.pos + 1 < len(self.text) and self.text[self.pos] == '-' and self.text[self.pos + 1] != ']':
                self.pos += 1
                if self.text[self.pos] == '\\':
                    hi = self.escape()
                else:
                    hi = ord(self.text[self.pos])
                    self.pos += 1
                chars.update(range(lo, hi + 1))
            else:
                chars.add(lo)
        if any(ch > 127 for ch in chars):
            self.fail('class outside ASCII')
        return ('set', (ASCII - chars) if negate else frozenset(chars))

    def atom(self):
        c = self.peek()
        if c == '(':
            self.pos += 1
            node = self.alternation()
            if self.peek() != ')':
                self.fail('missing )')
            self.pos += 1
            return node
        if c == '"':
            return self.literal(False)
        if c == 'i' and self.text[self.pos:self.pos + 2] == 'i"':
            self.pos += 1
            return self.literal(True)
        if c == '[':
            return self.char_class()
        if c == '.':
            self.pos += 1
            return ('set', ASCII)
        if c == '{':
            end = self.text.index('}', self.pos)
            name = self.text[self.pos + 1:end]
            self.pos = end + 1
            if name not in self.macros:
                self.fail('unknown macro %s' % name)
            return self.macros[name]
        if self.text.startswith('<EOF>', self.pos):
            self.pos += 5
            return ('set', frozenset({END_OF_INPUT}))
        self.fail('unexpected character')


# ---------------------------------------------------------------- rules file

class Rule:
    def __init__(self, index, states, anchored, tree, action, arg, line):
        self.index = index
        self.states = states
        self.anchored = anchored
        self.tree = tree
        self.action = action
        self.arg = arg
        self.line = line


def read_rules(path):
    macros = {}
    states = {}
    expects = {}
    rules = []
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        where = '%s:%d' % (path, number)
        if not line or line.startswith('#'):
            continue
        if line.startswith('%define '):
            _, name, pattern = line.split(None, 2)
            macros[name] = PatternParser(pattern, macros, where).parse()
        elif line.startswith('%state '):
            _, name, value = line.split()
            states[name] = int(value)
        elif line.startswith('%expect '):
            _, name, value = line.split()
            expects[name] = int(value)
        elif line.startswith('<'):
            close = line.index('>')
            names = [s.strip() for s in line[1:close].split(',')]
            for s in names:
                if s not in states:
                    raise RulesError('%s: unknown state %s' % (where, s))
            rest = line[close + 1:]
            if '=>' not in rest:
                raise RulesError('%s: missing =>' % where)
            pattern, action = rest.rsplit('=>', 1)
            pattern = pattern.strip()
            anchored = pattern.startswith('^')
            if anchored:
                pattern = pattern[1:]
            parts = action.split()
            arg = parts[1] if len(parts) > 1 else None
            tree = PatternParser(pattern, macros, where).parse()
            rules.append(Rule(len(rules), [states[s] for s in names], anchored, tree, parts[0], arg, number))
        else:
            raise RulesError('%s: cannot read line' % where)
    return states, rules, expects


# ---------------------------------------------------------------- automata

class Nfa:
    def __init__(self):
        self.eps = []      # state -> list of states
        self.edges = []    # state -> list of (frozenset, state)
        self.accept = {}   # state -> rule priority

    def new(self):
        self.eps.append([])
        self.edges.append([])
        return len(self.eps) - 1

    def build(self, tree, start):
        """Adds `tree` after `start`; returns the end state."""
        kind = tree[0]
        if kind == 'eps':
            end = self.new()
            self.eps[start].append(end)
            return end
        if kind == 'set':
            end = self.new()
            self.edges[start].append((tree[1], end))
            return end
        if kind == 'cat':
            return self.build(tree[2], self.build(tree[1], start))
        if kind == 'alt':
            end = self.new()
            self.eps[self.build(tree[1], start)].append(end)
            self.eps[self.build(tree[2], start)].append(end)
            return end
        if kind == 'star':
            loop = self.new()
            self.eps[start].append(loop)
            body_end = self.build(tree[1], loop)
            self.eps[body_end].append(loop)
            end = self.new()
            self.eps[loop].append(end)
            return end
        raise AssertionError(kind)


def collect_sets(tree, out):
    if tree[0] == 'set':
        out.add(tree[1])
    elif tree[0] in ('cat', 'alt'):
        collect_sets(tree[1], out)
        collect_sets(tree[2], out)
    elif tree[0] == 'star':
        collect_sets(tree[1], out)


def character_classes(rules):
    """The coarsest partition of the symbols that every set of the rules
    respects; the line-start and end-of-input symbols get classes of their own."""
    sets = {frozenset({LINE_START}), frozenset({END_OF_INPUT})}
    for rule in rules:
        collect_sets(rule.tree, sets)
    signature = {}
    ordered = sorted(sets, key=lambda s: sorted(s))
    for sym in range(SYMBOLS):
        signature[sym] = tuple(i for i, s in enumerate(ordered) if sym in s)
    classes = {}
    class_of = [0] * SYMBOLS
    for sym in range(SYMBOLS):
        key = signature[sym]
        if key not in classes:
            classes[key] = len(classes)
        class_of[sym] = classes[key]
    return class_of, len(classes)


def build_dfa(states, rules, class_of, class_count):
    nfa = Nfa()
    line_start_rule = len(rules)  # the empty match after the line-start symbol
    starts = {}
    for state_name, value in sorted(states.items(), key=lambda kv: kv[1]):
        start = nfa.new()
        line_node = nfa.new()
        nfa.edges[start].append((frozenset({LINE_START}), line_node))
        nfa.accept[line_node] = line_start_rule
        for rule in rules:
            if value not in rule.states:
                continue
            origin = line_node if rule.anchored else start
            entry = nfa.new()
            nfa.eps[origin].append(entry)
            end = nfa.build(rule.tree, entry)
            nfa.accept[end] = rule.index
        starts[value] = start

    # symbol sets expressed as class sets
    class_members = [set() for _ in range(class_count)]
    for sym in range(SYMBOLS):
        class_members[class_of[sym]].add(sym)
    edge_classes = {}

    def classes_of(symset):
        if symset not in edge_classes:
            edge_classes[symset] = [c for c in range(class_count) if class_members[c] <= symset]
        return edge_classes[symset]

    def closure(seed):
        stack = list(seed)
        seen = set(seed)
        while stack:
            s = stack.pop()
            for t in nfa.eps[s]:
                if t not in seen:
                    seen.add(t)
                    stack.append(t)
        return frozenset(seen)

    dfa_index = {}
    dfa_sets = []
    trans = []
    accept = []
    anchored_rules = {r.index for r in rules if r.anchored}

    def add(stateset):
        if stateset not in dfa_index:
            dfa_index[stateset] = len(dfa_sets)
            dfa_sets.append(stateset)
            trans.append(None)
            prios = [nfa.accept[s] for s in stateset if s in nfa.accept]
            accept.append(min(prios) if prios else -1)
        return dfa_index[stateset]

    start_states = {}
    for value, start in starts.items():
        start_states[value] = add(closure([start]))
    work = 0
    while work < len(dfa_sets):
        current = dfa_sets[work]
        moves = {}
        for s in current:
            for symset, target in nfa.edges[s]:
                for c in classes_of(symset):
                    moves.setdefault(c, set()).add(target)
        row = [-1] * class_count
        for c, targets in moves.items():
            row[c] = add(closure(targets))
        trans[work] = row
        work += 1
    for value, start in start_states.items():
        if accept[start] != -1:
            raise RulesError('a rule of state %d matches the empty input' % value)
    unminimised = len(dfa_sets)
    return start_states, trans, accept, unminimised, line_start_rule, anchored_rules


def minimise(start_states, trans, accept):
    """Moore's partition refinement: states with the same accepted rule and the
    same successor blocks are merged."""
    n = len(trans)
    block = [0] * n
    keys = {}
    for s in range(n):
        key = accept[s]
        if key not in keys:
            keys[key] = len(keys)
        block[s] = keys[key]
    count = len(keys)
    while True:
        keys = {}
        new_block = [0] * n
        for s in range(n):
            key = (block[s], tuple(block[t] if t >= 0 else -1 for t in trans[s]))
            if key not in keys:
                keys[key] = len(keys)
            new_block[s] = keys[key]
        block = new_block
        if len(keys) == count:
            break
        count = len(keys)
    # renumber so that block numbers follow the first state of each block
    order = {}
    for s in range(n):
        if block[s] not in order:
            order[block[s]] = len(order)
    new_trans = [None] * len(order)
    new_accept = [None] * len(order)
    for s in range(n):
        b = order[block[s]]
        if new_trans[b] is None:
            new_trans[b] = [order[block[t]] if t >= 0 else -1 for t in trans[s]]
            new_accept[b] = accept[s]
    new_starts = {v: order[block[s]] for v, s in start_states.items()}
    return new_starts, new_trans, new_accept


# ---------------------------------------------------------------- output

def write_header(path, states, rules, class_of, class_count, starts, trans, accept,
                 line_start_rule, anchored_rules, unminimised):
    rows = {}
    row_map = []
    row_list = []
    for r in trans:
        key = tuple(r)
        if key not in rows:
            rows[key] = len(row_list)
            row_list.append(r)
        row_map.append(rows[key])
    actions = []
    for rule in rules:
        if rule.action not in actions:
            actions.append(rule.action)
    actions.append('LineStart')
    start_count = len(starts)
    has_anchored = [False] * start_count
    for rule in rules:
        if rule.anchored:
            for s in rule.states:
                has_anchored[s] = True

    def accept_condition(rule):
        if rule < 0:
            return 0
        if rule in anchored_rules:
            return 1
        return 4

    def array(values, per_line=20):
        out = []
        for i in range(0, len(values), per_line):
            out.append('    ' + ', '.join(str(v) for v in values[i:i + per_line]) + ',')
        return '\n'.join(out)

    rule_actions = [actions.index(r.action) for r in rules] + [actions.index('LineStart')]
    rule_args = [('static_cast<int32_t>(Tokens::%s)' % r.arg if r.arg and r.arg.startswith('T_') else
                  (r.arg if r.arg else '0')) for r in rules] + ['0']
    state_rule = [accept[s] for s in range(len(trans))]
    with open(path, 'w', encoding='utf-8') as f:
        f.write('// Generated by tools/lexer/gen_lexer.py from tools/lexer/php.rules. Do not edit.\n')
        f.write('#pragma once\n\n#include "syntax/Tokens.h"\n\n#include <cstdint>\n\n')
        f.write('namespace quorvale::php::syntax::lexer_tables {\n\n')
        f.write('// %d automaton states before minimisation, %d after; %d distinct rows.\n'
                % (unminimised, len(trans), len(row_list)))
        f.write('inline constexpr int32_t StateCount = %d;\n' % len(trans))
        f.write('inline constexpr int32_t ClassCount = %d;\n' % class_count)
        f.write('inline constexpr int32_t RowCount = %d;\n' % len(row_list))
        f.write('inline constexpr int32_t StartStateCount = %d;\n' % start_count)
        f.write('inline constexpr int32_t SymbolCount = %d;\n\n' % SYMBOLS)
        f.write('enum class Action : uint8_t {\n')
        for a in actions:
            f.write('    %s,\n' % a)
        f.write('};\n\n')
        f.write('inline constexpr uint8_t AcceptConditions[%d] = {\n%s\n};\n\n'
                % (len(trans), array([accept_condition(r) for r in state_rule])))
        f.write('// The rule accepted by each automaton state, -1 for none.\n')
        f.write('inline constexpr int16_t AcceptRule[%d] = {\n%s\n};\n\n' % (len(trans), array(state_rule)))
        f.write('inline constexpr uint8_t CharClasses[%d] = {\n%s\n};\n\n' % (SYMBOLS, array(class_of)))
        f.write('inline constexpr uint16_t RowMap[%d] = {\n%s\n};\n\n' % (len(trans), array(row_map)))
        flat = [v for r in row_list for v in r]
        f.write('inline constexpr int16_t Transitions[%d] = {\n%s\n};\n\n' % (len(flat), array(flat, class_count)))
        f.write('inline constexpr int16_t StartStates[%d] = {\n%s\n};\n\n'
                % (start_count, array([starts[i] for i in range(start_count)])))
        f.write('// Lexical states with rules anchored at a line start.\n')
        f.write('inline constexpr bool HasAnchoredRules[%d] = {\n%s\n};\n\n'
                % (start_count, array(['true' if b else 'false' for b in has_anchored])))
        write_engine_tables(f, starts, trans, accept, class_count, array)
        f.write('inline constexpr Action RuleAction[%d] = {\n%s\n};\n\n'
                % (len(rule_actions), array(['Action::%s' % actions[a] for a in rule_actions], 4)))
        f.write('inline constexpr int32_t RuleArgument[%d] = {\n%s\n};\n\n'
                % (len(rule_args), array(rule_args, 2)))
        f.write('} // namespace quorvale::php::syntax::lexer_tables\n')
    return len(row_list)


def write_engine_tables(f, starts, trans, accept, class_count, array):
    """The scanning loop's form of the automaton: one full row per state,
    states renumbered so that the accepting ones come last, and every entry
    holding the target's row offset (state number times class count), so that
    a step is one load and acceptance one comparison."""
    n = len(trans)
    order = [s for s in range(n) if accept[s] < 0] + [s for s in range(n) if accept[s] >= 0]
    renumbered = [0] * n
    for new, old in enumerate(order):
        renumbered[old] = new
    none = 0xFFFF
    if n * class_count >= none:
        raise RulesError('%d states of %d classes do not fit 16-bit row offsets' % (n, class_count))
    flat = []
    for old in order:
        flat.extend(none if t < 0 else renumbered[t] * class_count for t in trans[old])
    accept_base = sum(1 for s in range(n) if accept[s] < 0) * class_count
    f.write('// The scanning form: rows in accepting-last order, entries are row offsets.\n')
    f.write('inline constexpr uint16_t NoTransition = 0x%X;\n' % none)
    f.write('inline constexpr uint32_t AcceptingOffset = %d;\n' % accept_base)
    f.write('alignas(64) inline constexpr uint16_t Next[%d] = {\n%s\n};\n\n' % (len(flat), array(flat, class_count)))
    f.write('// The rule accepted by each state of the scanning form, -1 for none.\n')
    f.write('inline constexpr int16_t RowRule[%d] = {\n%s\n};\n\n' % (n, array([accept[old] for old in order])))
    f.write('inline constexpr uint16_t StartOffsets[%d] = {\n%s\n};\n\n'
            % (len(starts), array([renumbered[starts[i]] * class_count for i in range(len(starts))])))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        states, rules, expects = read_rules(argv[1])
        if sorted(states.values()) != list(range(len(states))):
            raise RulesError('lexical states must be numbered 0..n-1')
        class_of, class_count = character_classes(rules)
        starts, trans, accept, unminimised, line_start_rule, anchored = build_dfa(states, rules, class_of, class_count)
        starts, trans, accept = minimise(starts, trans, accept)
        figures = {'classes': class_count, 'symbols': SYMBOLS, 'starts': len(starts)}
        for name, value in expects.items():
            if figures.get(name) != value:
                raise RulesError('expected %d %s, the rules give %s' % (value, name, figures.get(name)))
        rows = write_header(argv[2], states, rules, class_of, class_count, starts, trans, accept,
                            line_start_rule, anchored, unminimised)
    except RulesError as e:
        print('gen_lexer: error: %s' % e, file=sys.stderr)
        return 1
    print('gen_lexer: %d classes, %d start states, %d automaton states (%d before minimisation), %d rows'
          % (class_count, len(starts), len(trans), unminimised, rows))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
