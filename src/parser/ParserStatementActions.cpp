// The semantic actions of the program structure, namespaces, use declarations and statements.
#include "parser/Parser.h"

#include "parser/LexerTokenProvider.h"
#include "syntax/FatalErrors.h"
#include "syntax/VariableName.h"
#include "syntax/ast/Literals.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <limits>

namespace quorvale::php::syntax {

// Builds syntax nodes for the program, namespaces, use declarations and statements as grammar
// rules are reduced. The rule number picks a case, which reads the rule's symbols through
// Symbol(i, n), where n is the number of symbols on the right-hand side, and usually leaves its
// result in currentValue_. Lists travel by pointer from one reduction to the next and grow in
// place. Reductions run bottom-up, so the naming context and currentUseKind_ must be set by an
// earlier reduction than those that depend on them. A false result means that the method has no
// case for the rule.
bool Parser::DoStructureAction(int32_t rule) {
    switch (rule) {
    // This empty rule is reduced before any statement, so the nameless context lies at the bottom
    // of the stack and namingContext() doesn't throw while the statements are parsed.
    case 2: // @1: before the first statement
        SetNamingContext(nullptr);
        return true;
    case 3: { // start: @1 top_statement_list
        // If the program ended inside a `namespace X;`, its context is still on top. It has to be
        // popped first, so that GlobalCode below gets the outer context and not that of X.
        AssignNamingContext();
        std::vector<ast::LangElement*>* statements = NodeListOf(Symbol(2, 2).Value);
        std::vector<ast::LangElement*> empty;
        if (!statements)
            statements = &empty;
        // Doc comments are merged over the widest possible span while the list is still flat.
        // AssignStatements then moves statements out of it into namespace bodies, so it has to
        // come second.
        MergeDocComments(Span(0, std::numeric_limits<int32_t>::max()), *statements);
        AssignStatements(*statements);
        result_ = factory_->GlobalCode(currentPosition_, *statements, namingContext());
        return true;
    }
    // The list built for the left symbol is extended and handed on, so a long program is not
    // copied at each statement. A statement that produced no node is left out.
    case 87:    // top_statement_list top_statement
    case 142: { // inner_statement_list inner_statement
        std::vector<ast::LangElement*>* list = NodeListOf(Symbol(1, 2).Value);
        if (!list)
            list = NewNodeList();
        if (ast::LangElement* statement = Symbol(2, 2).Value.Node())
            list->push_back(statement);
        currentValue_.SetObject(list);
        return true;
    }
    case 88:
    case 143:
        currentValue_.SetObject(NewNodeList());
        return true;
    case 109: // T_HALT_COMPILER ( ) ;
        currentValue_.SetObject(factory_->HaltCompiler(currentPosition_));
        return true;
    // Inside a nested statement list the halt statement is an error, but the node is still built
    // so that parsing can go on with a complete tree.
    case 147:
        currentValue_.SetObject(factory_->HaltCompiler(currentPosition_));
        errors_->Error(currentPosition_, FatalErrors::invalid_halt_compiler, {});
        return true;
    // A name is collected as a list of its parts without separators: A\B\C becomes {A, B, C}, one
    // part here and one for each reduction of rule 90. Null text is replaced by an interned
    // string, because the users of the list dereference each part.
    case 89: { // namespace_name: T_STRING
        auto* parts = NewStringList();
        const std::u16string* text = Symbol(1, 1).Value.String();
        parts->push_back(text ? text : Intern(u""));
        currentValue_.SetObject(parts);
        return true;
    }
    case 90: { // namespace_name T_NS_SEPARATOR T_STRING
        auto* parts = StringListOf(Symbol(1, 3).Value);
        if (!parts)
            parts = NewStringList();
        const std::u16string* text = Symbol(3, 3).Value.String();
        parts->push_back(text ? text : Intern(u""));
        currentValue_.SetObject(parts);
        return true;
    }
    // The aliases are already registered when this runs; only the node is built here. The list is
    // the symbol before the semicolon, at n - 1: position 3 of 4 with a use type, position 2 of 3
    // without.
    case 115:   // T_USE mixed_group_use_declaration ;
    case 117:   // T_USE use_declarations ;
    case 116:   // T_USE use_type group_use_declaration ;
    case 118: { // T_USE use_type use_declarations ;
        const bool typed = rule == 116 || rule == 118;
        const int32_t n = typed ? 4 : 3;
        auto kind = typed ? static_cast<AliasKind>(Symbol(2, n).Value.Kind()) : AliasKind::Type;
        auto* uses =
            Symbol(n - 1, n).Value.Object() ? Symbol(n - 1, n).Value.Get<std::vector<ast::UseBase*>>() : nullptr;
        std::span<ast::UseBase* const> items;
        if (uses)
            items = *uses;
        currentValue_.SetObject(factory_->Use(currentPosition_, items, kind));
        // Without this reset, a plain `use A\B;` after `use function f;` would register B as a
        // function alias.
        currentUseKind_ = AliasKind::Type;
        return true;
    }
    // The kind is kept twice: in the symbol's value for the finished node, and in currentUseKind_
    // for AddAlias, which runs while the clauses are reduced and before the whole declaration is.
    case 120: // use_type: T_FUNCTION
    case 121: // use_type: T_CONST
        currentUseKind_ = rule == 120 ? AliasKind::Function : AliasKind::Constant;
        currentValue_.SetKind(static_cast<int32_t>(currentUseKind_));
        return true;
    // A leading separator shifts the other symbols by one, so p is the position of the prefix. The
    // clauses are at p + 3 and the comma flag at p + 4: positions 4 and 5 of 6 without the
    // separator, 5 and 6 of 7 with it.
    case 122:   // namespace_name \ { unprefixed_use_declarations possible_comma }
    case 123:   // \ namespace_name \ { ... }
    case 124:   // namespace_name \ { inline_use_declarations possible_comma }
    case 125: { // \ namespace_name \ { ... }
        const bool leading = rule == 123 || rule == 125;
        const int32_t n = leading ? 7 : 6;
        const int32_t p = leading ? 2 : 1;
        auto* prefix = StringListOf(Symbol(p, n).Value);
        // Stands in for a missing prefix list. It must outlive the AddAliases calls, which take
        // the prefix by reference.
        std::vector<const std::u16string*> none;
        // The prefix span runs through the separator in front of the brace, not just to the end of
        // the name.
        Span prefixSpan = leading ? CombineSpans(Symbol(1, n).Position, Symbol(2, n).Position, Symbol(3, n).Position)
                                  : CombineSpans(Symbol(1, n).Position, Symbol(2, n).Position);
        const SemanticValueType& clauses = Symbol(p + 3, n).Value;
        bool trailingComma = Symbol(p + 4, n).Value.Bool();
        ast::GroupUse* group;
        // Rules 122 and 123 carry clauses without a kind, 124 and 125 clauses with one. The type
        // asked of Get must match what the clause rules stored. The list is copied, so the null
        // that marks a trailing comma doesn't end up in the original.
        if (rule <= 123) {
            auto* list = clauses.Object() ? clauses.Get<std::vector<const CompleteAlias*>>() : nullptr;
            std::vector<const CompleteAlias*> items = list ? *list : std::vector<const CompleteAlias*>();
            if (trailingComma)
                items.push_back(nullptr);
            group = AddAliases(currentPosition_, prefix ? *prefix : none, prefixSpan, items, leading);
        } else {
            auto* list = clauses.Object() ? clauses.Get<std::vector<const ContextAlias*>>() : nullptr;
            std::vector<const ContextAlias*> items = list ? *list : std::vector<const ContextAlias*>();
            if (trailingComma)
                items.push_back(nullptr);
            group = AddAliases(currentPosition_, prefix ? *prefix : none, prefixSpan, items, leading);
        }
        // The single group is wrapped in a list because rules 115 to 118 all expect a list of
        // uses, whether it came from a group or from separate clauses.
        auto* uses = useLists_.New();
        uses->push_back(group);
        currentValue_.SetObject(uses);
        return true;
    }
    // The value tells whether a comma was present: true for 127, false for 126.
    case 126:
    case 127:
        currentValue_.SetBool(rule == 127);
        return true;
    // The new clause is the last symbol in both rules, position 3 after a comma or position 1
    // alone. Clauses are only collected here, since their full names aren't known until the
    // group's prefix is joined on in AddAliases.
    case 128: // inline_use_declarations , inline_use_declaration
    case 129: {
        const int32_t n = rule == 128 ? 3 : 1;
        auto* list = rule == 128 && Symbol(1, n).Value.Object()
                         ? Symbol(1, n).Value.Get<std::vector<const ContextAlias*>>()
                         : contextAliasLists_.New();
        list->push_back(Symbol(n, n).Value.Get<const ContextAlias>());
        currentValue_.SetObject(list);
        return true;
    }
    // Works like the inline list above, but for clauses that take their kind from the whole
    // declaration. The element type differs, and rules 122 and 123 rely on it when they read the
    // list back.
    case 130: // unprefixed_use_declarations , unprefixed_use_declaration
    case 131: {
        const int32_t n = rule == 130 ? 3 : 1;
        auto* list = rule == 130 && Symbol(1, n).Value.Object()
                         ? Symbol(1, n).Value.Get<std::vector<const CompleteAlias*>>()
                         : completeAliasLists_.New();
        list->push_back(Symbol(n, n).Value.Get<const CompleteAlias>());
        currentValue_.SetObject(list);
        return true;
    }
    // Outside a group the name is already complete, so the alias is registered at once. This makes
    // a duplicate show up at the second clause, in source order.
    case 132: // use_declarations , use_declaration
    case 133: {
        const int32_t n = rule == 132 ? 3 : 1;
        auto* list = rule == 132 && Symbol(1, n).Value.Object() ? Symbol(1, n).Value.Get<std::vector<ast::UseBase*>>()
                                                                : useLists_.New();
        if (const auto* clause = Symbol(n, n).Value.Get<const CompleteAlias>())
            list->push_back(AddAlias(*clause));
        currentValue_.SetObject(list);
        return true;
    }
    // Gives a clause its own kind for a mixed group: Type when no keyword stands before it,
    // otherwise the kind that rule 120 or 121 stored in the first symbol.
    case 134:   // inline_use_declaration: unprefixed_use_declaration
    case 135: { // use_type unprefixed_use_declaration
        const int32_t n = rule == 134 ? 1 : 2;
        auto kind = rule == 134 ? AliasKind::Type : static_cast<AliasKind>(Symbol(1, n).Value.Kind());
        const auto* clause = Symbol(n, n).Value.Get<const CompleteAlias>();
        if (!clause)
            return true;
        contextAliases_.push_back(ContextAlias{kind, currentPosition_, clause->Name, clause->Alias});
        // The parser's value keeps the address of the stored element, so contextAliases_ must be a
        // container that doesn't move its elements when it grows. The same holds for
        // completeAliases_ below.
        currentValue_.SetObject(&contextAliases_.back());
        return true;
    }
    // The name's span excludes the `as` part: for `A\B as C` it is that of symbol 1, and C gets a
    // span of its own. Without `as` the alias stays invalid, which makes AddAlias use the last
    // part of the name.
    case 136:   // unprefixed_use_declaration: namespace_name
    case 137: { // namespace_name T_AS T_STRING
        auto* parts = StringListOf(Symbol(1, rule == 136 ? 1 : 3).Value);
        std::vector<const std::u16string*> none;
        QualifiedNameRef name(rule == 136 ? currentPosition_ : Symbol(1, 3).Position,
                              NameFromParts(parts ? *parts : none, false));
        NameRef alias = NameRef::Invalid();
        if (rule == 137) {
            const std::u16string* text = Symbol(3, 3).Value.String();
            alias = NameRef(Symbol(3, 3).Position, text ? std::u16string_view(*text) : u"");
        }
        completeAliases_.push_back(CompleteAlias{name, alias});
        currentValue_.SetObject(&completeAliases_.back());
        return true;
    }
    // A new clause is stored with a wider span and the fully qualified flag, and the one it was
    // made from stays as it was. An `as` alias is carried over unchanged.
    case 139: { // T_NS_SEPARATOR unprefixed_use_declaration
        const auto* clause = Symbol(2, 2).Value.Get<const CompleteAlias>();
        if (!clause)
            return true;
        completeAliases_.push_back(
            CompleteAlias{QualifiedNameRef(CombineSpans(Symbol(1, 2).Position, clause->Name.Span()),
                                           clause->Name.QualifiedName().WithFullyQualified(true)),
                          clause->Alias});
        currentValue_.SetObject(&completeAliases_.back());
        return true;
    }
    // Both rules share the part list and differ only in the flag: A\B stays as written, while \A\B
    // is marked fully qualified. KeepName supplies the pointer that the parser's value holds.
    case 91:   // name: namespace_name
    case 93: { // T_NS_SEPARATOR namespace_name
        const int32_t n = rule == 91 ? 1 : 2;
        auto* parts = StringListOf(Symbol(n, n).Value);
        std::vector<const std::u16string*> none;
        currentValue_.SetObject(KeepName(currentPosition_, NameFromParts(parts ? *parts : none, rule == 93)));
        return true;
    }
    // A name relative to the current namespace is resolved right here, so the right context must
    // already be on top: `namespace\f` inside X gives X\f without looking at aliases.
    case 92: { // T_NAMESPACE T_NS_SEPARATOR namespace_name
        auto* parts = StringListOf(Symbol(3, 3).Value);
        std::vector<const std::u16string*> none;
        currentValue_.SetObject(KeepName(
            currentPosition_, MergeWithCurrentNamespace(namingContext()->CurrentNamespace(), parts ? *parts : none)));
        return true;
    }
    case 110: { // T_NAMESPACE namespace_name T_SEMI
        // The previous simple namespace must be closed before the new one is opened. With
        // `namespace A; namespace B;` the stack goes from [global, A] to [global] to [global, B];
        // in the other order B would be popped and A would stay.
        AssignNamingContext();
        auto* parts = StringListOf(Symbol(2, 3).Value);
        SetNamingContext(parts);
        NamingContext* context = namingContext();
        ast::LangElement* ns =
            factory_->Namespace(currentPosition_, context->CurrentNamespace(), Symbol(2, 3).Position, context);
        // Set only after AssignNamingContext has run. At the first simple namespace the field is
        // therefore still null and the global context is not popped. The node has no body yet;
        // AssignStatements attaches it at the end of the program.
        currentSimpleNamespace_ = dynamic_cast<ast::NamespaceDecl*>(ns);
        if (!currentSimpleNamespace_)
            throw std::bad_cast();
        currentValue_.SetObject(ns);
        SetDoc(ns);
        return true;
    }
    // An empty rule has no symbols of its own, so the name is taken straight from the stack:
    // backup_doc_comment is on top at depth 0 and namespace_name lies below it at depth 1. The
    // context must be open before the body is reduced, because names and use clauses in it look at
    // the top context.
    case 111: // @2: the body of a named braced namespace, in its own context
        SetNamingContext(StringListOf(valueStack_.FromTop(1).Value));
        return true;
    case 113: // @3: the body of an unnamed braced namespace
        SetNamingContext(nullptr);
        return true;
    // The context pushed by @2 is still on top, since the body closes what it opens. It is read
    // for the namespace's name and for the node, and popped only after that.
    case 112: { // T_NAMESPACE namespace_name backup_doc_comment @2 { top_statement_list }
        Span bodySpan = CombinePositions(Symbol(5, 7).Position, Symbol(7, 7).Position);
        ast::LangElement* body = FinalizeBlock(bodySpan, NodeListOf(Symbol(6, 7).Value));
        NamingContext* context = namingContext();
        ast::LangElement* ns =
            factory_->Namespace(currentPosition_, context->CurrentNamespace(), Symbol(2, 7).Position, body, context);
        currentValue_.SetObject(ns);
        SetDoc(ns);
        ResetNamingContext();
        return true;
    }
    // There is no name to point at, so the span of the whole declaration serves as the name's
    // span. Like the named form, it must pop the context that its mid-rule action pushed.
    case 114: { // T_NAMESPACE backup_doc_comment @3 { top_statement_list }
        Span bodySpan = CombinePositions(Symbol(4, 6).Position, Symbol(6, 6).Position);
        ast::LangElement* body = FinalizeBlock(bodySpan, NodeListOf(Symbol(5, 6).Value));
        ast::LangElement* ns =
            factory_->Namespace(currentPosition_, std::nullopt, currentPosition_, body, namingContext());
        currentValue_.SetObject(ns);
        SetDoc(ns);
        ResetNamingContext();
        return true;
    }
    case 94: // attribute_decl: class_name
        currentValue_.SetObject(
            factory_->Attribute(currentPosition_, Symbol(1, 1).Value.TypeReference(), ast::CallSignature::Empty()));
        return true;
    // The argument list may be absent as an object, and null is then passed to
    // FinalizeCallSignature together with the position of the parentheses.
    case 95: // class_name argument_list
        currentValue_.SetObject(factory_->Attribute(
            currentPosition_, Symbol(1, 2).Value.TypeReference(),
            FinalizeCallSignature(Symbol(2, 2).Position, Symbol(2, 2).Value.Object()
                                                             ? Symbol(2, 2).Value.Get<std::vector<ast::ActualParam>>()
                                                             : nullptr)));
        return true;
    // A trailing comma is accepted by the grammar but leaves no trace in the node: symbol 3 isn't
    // read.
    case 98: // T_ATTRIBUTE attribute_group possible_comma ]
        currentValue_.SetObject(factory_->AttributeGroup(currentPosition_, Nodes(Symbol(2, 4).Value)));
        return true;
    // The statement is finished before its attributes are attached, so the attributes, though
    // written first, are the last thing added.
    case 108: // top_statement: attributes attributed_statement
    case 146: // inner_statement: attributes attributed_statement
        currentValue_.SetObject(FinalizeAttributes(Symbol(2, 2).Value.Node(), NodeListOf(Symbol(1, 2).Value)));
        return true;
    case 119: { // T_CONST const_list ;
        ast::LangElement* constants =
            factory_->DeclList(currentPosition_, PhpMemberAttributes{}, Nodes(Symbol(2, 3).Value), nullptr);
        currentValue_.SetObject(constants);
        SetDoc(constants);
        return true;
    }
    // For `#[A] const X = 1;` the list's span starts at `const` and ends with the semicolon, so
    // currentPosition_, which covers the attributes too, can't be used. The doc comment is set on
    // the list itself before the attributes are attached.
    case 627: { // attributes T_CONST const_list ;
        // As for an attributed declaration, the attributes are not part of the list's span.
        constexpr int32_t n = 4;
        ast::LangElement* constants =
            factory_->DeclList(Span::FromBounds(Symbol(2, n).Position.Start(), Symbol(4, n).Position.End()),
                               PhpMemberAttributes{}, Nodes(Symbol(3, n).Value), nullptr);
        SetDoc(constants);
        currentValue_.SetObject(FinalizeAttributes(constants, NodeListOf(Symbol(1, n).Value)));
        return true;
    }
    default:
        return false;
    }
}

// Handles the rules for statements, match expressions and the lists these are built from. It
// returns true once a rule is dealt with; for an unknown rule it returns false and leaves
// currentValue_ alone.
bool Parser::DoStatementAction(int32_t rule) {
    switch (rule) {
    case 148: // { inner_statement_list }
        currentValue_.SetObject(FinalizeBlock(currentPosition_, NodeListOf(Symbol(2, 3).Value)));
        return true;
    // The three jumps have the same shape and differ only in kind. The expression is optional, so
    // the node passed on may be null.
    case 155: // break, continue, return with an optional expression
    case 156:
    case 157: {
        auto kind = rule == 155   ? ast::JumpStmt::Types::Break
                    : rule == 156 ? ast::JumpStmt::Types::Continue
                                  : ast::JumpStmt::Types::Return;
        currentValue_.SetObject(factory_->Jump(currentPosition_, kind, Symbol(2, 3).Value.Node()));
        return true;
    }
    case 160: // T_ECHO echo_expr_list ;
        currentValue_.SetObject(factory_->Echo(currentPosition_, Nodes(Symbol(2, 3).Value)));
        return true;
    case 161: { // T_INLINE_HTML
        const std::u16string* text = Symbol(1, 1).Value.String();
        currentValue_.SetObject(factory_->InlineHtml(currentPosition_, text ? std::u16string_view(*text) : u""));
        return true;
    }
    case 162: // expr ;
        currentValue_.SetObject(factory_->ExpressionStmt(currentPosition_, Symbol(1, 2).Value.Node()));
        return true;
    // The cast operation spans `(void) f()` without the semicolon, while the statement around it
    // covers the semicolon as well.
    case 628: // T_VOID_CAST expr ;
        currentValue_.SetObject(factory_->ExpressionStmt(
            currentPosition_, factory_->UnaryOperation(CombineSpans(Symbol(1, 3).Position, Symbol(2, 3).Position),
                                                       ast::Operations::VoidCast, Symbol(2, 3).Value.Node())));
        return true;
    case 167: // ;
        currentValue_.SetObject(factory_->EmptyStmt(currentPosition_));
        return true;
    // The scope markers are there for their own reductions and add nothing to the tree; the value
    // of the middle symbol is passed up unchanged.
    case 149: // enter_scope if_stmt exit_scope
    case 150: // enter_scope alt_if_stmt exit_scope
        currentValue_ = Symbol(2, 3).Value;
        return true;
    // An if chain is first collected as a flat list of parts. The nodes are built only when the
    // chain is complete, in rule 245 or 246, because only then is it known whether an else part
    // follows.
    case 243: { // T_IF ( expr ) statement
        auto* parts = ifStatementLists_.New();
        parts->push_back(IfStatement{currentPosition_, Symbol(3, 5).Value.Node(),
                                     CombineSpans(Symbol(2, 5).Position, Symbol(4, 5).Position),
                                     Symbol(5, 5).Value.Node()});
        currentValue_.SetObject(parts);
        return true;
    }
    // The span starts at the elseif keyword, not at the chain's first `if`, so currentPosition_
    // would be too wide. A missing list is replaced by a new one, so this part is kept in any
    // case.
    case 244: { // if_stmt_without_else T_ELSEIF ( expr ) statement
        auto* parts = IfStatementsOf(Symbol(1, 6).Value);
        if (!parts)
            parts = ifStatementLists_.New();
        parts->push_back(IfStatement{CombineSpans(Symbol(2, 6).Position, Symbol(5, 6).Position, Symbol(6, 6).Position),
                                     Symbol(4, 6).Value.Node(),
                                     CombineSpans(Symbol(3, 6).Position, Symbol(5, 6).Position),
                                     Symbol(6, 6).Value.Node()});
        currentValue_.SetObject(parts);
        return true;
    }
    case 245: // if_stmt: if_stmt_without_else
        currentValue_.SetObject(CreateIfStatement(IfStatementsOf(Symbol(1, 1).Value)));
        return true;
    // The else part is recognised by its null condition and its invalid condition span. It is
    // passed separately, as the last part of the chain.
    case 246: // if_stmt_without_else T_ELSE statement
        currentValue_.SetObject(CreateIfStatement(
            IfStatementsOf(Symbol(1, 3).Value), IfStatement{CombineSpans(Symbol(2, 3).Position, Symbol(3, 3).Position),
                                                            nullptr, Span::Invalid(), Symbol(3, 3).Value.Node()}));
        return true;
    // In the colon form a part has a statement list and no single statement. Its end isn't known
    // yet, as elseif, else or endif may come next, so the closing token is left at its default and
    // only the colon's position is noted.
    case 247: { // T_IF ( expr ) : inner_statement_list
        auto* parts = ifStatementLists_.New();
        parts->push_back(IfStatement{currentPosition_, Symbol(3, 6).Value.Node(),
                                     CombineSpans(Symbol(2, 6).Position, Symbol(4, 6).Position), nullptr,
                                     StatementsOrNew(Symbol(6, 6).Value), Tokens{}, Symbol(5, 6).Position});
        currentValue_.SetObject(parts);
        return true;
    }
    case 248: { // alt_if_stmt_without_else T_ELSEIF ( expr ) : inner_statement_list
        // The keyword that opens this part also closes the one before it. For `if (a): x; elseif
        // (b): y; endif;` this reduction finishes part a with T_ELSEIF and adds part b, which rule
        // 249 then finishes with T_ENDIF.
        auto* parts =
            FinishColonIfStatement(IfStatementsOf(Symbol(1, 7).Value), Symbol(2, 7).Position, Tokens::T_ELSEIF);
        if (!parts)
            parts = ifStatementLists_.New();
        parts->push_back(IfStatement{CombineSpans(Symbol(2, 7).Position, Symbol(6, 7).Position, Symbol(7, 7).Position),
                                     Symbol(4, 7).Value.Node(),
                                     CombineSpans(Symbol(3, 7).Position, Symbol(5, 7).Position), nullptr,
                                     StatementsOrNew(Symbol(7, 7).Value), Tokens{}, Symbol(6, 7).Position});
        currentValue_.SetObject(parts);
        return true;
    }
    // The last part must be finished with endif before the nodes are built from the list.
    case 249: // alt_if_stmt_without_else T_ENDIF ;
        currentValue_.SetObject(CreateIfStatement(
            FinishColonIfStatement(IfStatementsOf(Symbol(1, 3).Value), Symbol(2, 3).Position, Tokens::T_ENDIF)));
        return true;
    // The parts before else end at the else keyword, so they are finished with symbol 2. The else
    // part itself needs no later finishing, since endif has already been read here and its token
    // can be given at once.
    case 250: { // alt_if_stmt_without_else T_ELSE : inner_statement_list T_ENDIF ;
        auto* parts = FinishColonIfStatement(IfStatementsOf(Symbol(1, 6).Value), Symbol(2, 6).Position, Tokens::T_ELSE);
        // The else part runs from its keyword to the start of endif.
        Span span = StartToStart(Symbol(2, 6).Position, Symbol(5, 6).Position);
        currentValue_.SetObject(CreateIfStatement(parts, IfStatement{span, nullptr, Span::Invalid(), nullptr,
                                                                     StatementsOrNew(Symbol(4, 6).Value),
                                                                     Tokens::T_ENDIF, Symbol(3, 6).Position}));
        return true;
    }
    // The condition's span runs from the opening to the closing parenthesis, symbols 2 to 4,
    // brackets included. The other loops and switch do the same.
    case 151: // T_WHILE ( expr ) enter_scope while_statement exit_scope
        currentValue_.SetObject(factory_->While(currentPosition_, Symbol(3, 7).Value.Node(),
                                                CombineSpans(Symbol(2, 7).Position, Symbol(4, 7).Position),
                                                Symbol(6, 7).Value.Node()));
        return true;
    // The body comes before the condition in the source, and the arguments keep that order. The
    // position of the `while` keyword is passed too, because it lies in the middle of the
    // statement.
    case 152: // T_DO enter_scope statement T_WHILE ( expr ) ; exit_scope
        currentValue_.SetObject(factory_->Do(currentPosition_, Symbol(3, 9).Value.Node(), Symbol(6, 9).Value.Node(),
                                             CombineSpans(Symbol(5, 9).Position, Symbol(7, 9).Position),
                                             Symbol(4, 9).Position));
        return true;
    case 153: // T_FOR ( for_exprs ; for_exprs ; for_exprs ) enter_scope for_statement exit_scope
        currentValue_.SetObject(factory_->For(
            currentPosition_, Nodes(Symbol(3, 11).Value), Nodes(Symbol(5, 11).Value), Nodes(Symbol(7, 11).Value),
            CombineSpans(Symbol(2, 11).Position, Symbol(8, 11).Position), Symbol(10, 11).Value.Node()));
        return true;
    // There is no key in this form, so null is passed in its place; the value variable is symbol
    // 5.
    case 164: // T_FOREACH ( expr T_AS foreach_variable ) enter_scope foreach_statement exit_scope
        currentValue_.SetObject(factory_->Foreach(currentPosition_, Symbol(3, 9).Value.Node(), nullptr,
                                                  Symbol(5, 9).Value.Get<ast::ForeachVar>(),
                                                  Symbol(8, 9).Value.Node()));
        return true;
    // The key comes first in the source, so symbol 5 is now the key and symbol 7 the value, and
    // the body moves from position 8 to position 10.
    case 165: // ... foreach_variable T_DOUBLE_ARROW foreach_variable ) ...
        currentValue_.SetObject(
            factory_->Foreach(currentPosition_, Symbol(3, 11).Value.Node(), Symbol(5, 11).Value.Get<ast::ForeachVar>(),
                              Symbol(7, 11).Value.Get<ast::ForeachVar>(), Symbol(10, 11).Value.Node()));
        return true;
    // The last argument tells whether the loop variable is bound by reference: false here, true
    // for the ampersand form below.
    case 213: // foreach_variable: variable
        currentValue_.SetObject(factory_->ForeachVariable(currentPosition_, Symbol(1, 1).Value.Node(), false));
        return true;
    case 214: // ampersand variable
        currentValue_.SetObject(factory_->ForeachVariable(currentPosition_, Symbol(2, 2).Value.Node(), true));
        return true;
    // The block runs from the colon to the closing keyword. The first three rules are two apart,
    // so (rule - 218) / 2 picks the token: 218 gives 0 for endfor, 220 gives 1 for endforeach, 222
    // gives 2 for enddeclare. Rule 242 doesn't fit this row and is tested first.
    case 218:   // : inner_statement_list T_ENDFOR ;
    case 220:   // ... T_ENDFOREACH
    case 222:   // ... T_ENDDECLARE
    case 242: { // ... T_ENDWHILE
        static constexpr Tokens closing[] = {Tokens::T_ENDFOR, Tokens::T_ENDFOREACH, Tokens::T_ENDDECLARE};
        Tokens token = rule == 242 ? Tokens::T_ENDWHILE : closing[(rule - 218) / 2];
        currentValue_.SetObject(
            FinalizeBlock(Symbol(1, 4).Position, Symbol(3, 4).Position, NodeListOf(Symbol(2, 4).Value), token));
        return true;
    }
    case 392: // for_exprs: empty
        currentValue_.SetObject(NewNodeList());
        return true;
    case 158: // T_GLOBAL global_var_list ;
        currentValue_.SetObject(factory_->Global(currentPosition_, Nodes(Symbol(2, 3).Value)));
        return true;
    // The body's span covers symbols 2 to 4, the braces included. The finally part is optional, so
    // its node may be null.
    case 168: { // T_TRY { inner_statement_list } enter_scope catch_list finally_statement exit_scope
        ast::LangElement* body =
            FinalizeBlock(CombineSpans(Symbol(2, 8).Position, Symbol(4, 8).Position), NodeListOf(Symbol(3, 8).Value));
        currentValue_.SetObject(
            factory_->TryCatch(currentPosition_, body, Nodes(Symbol(6, 8).Value), Symbol(7, 8).Value.Node()));
        return true;
    }
    case 171: // catch_list: empty
        currentValue_.SetObject(NewNodeList());
        return true;
    // Only names that became type references are kept. `catch (A | B $e)` joins both into one type
    // node spanning the name list. The clause's span starts at symbol 2, because symbol 1 holds
    // the clauses before it.
    case 172: { // catch_list T_CATCH ( catch_name_list optional_variable ) { inner_statement_list }
        std::vector<ast::LangElement*>* list = NodeListOf(Symbol(1, 9).Value);
        if (!list)
            list = NewNodeList();
        std::vector<ast::LangElement*>* names = NodeListOf(Symbol(4, 9).Value);
        std::vector<ast::TypeRef*> types;
        if (names)
            for (ast::LangElement* name : *names)
                if (auto* type = dynamic_cast<ast::TypeRef*>(name))
                    types.push_back(type);
        ast::TypeRef* caught = factory_->TypeReference(Symbol(4, 9).Position, TypeRefList(types));
        ast::LangElement* block =
            FinalizeBlock(CombineSpans(Symbol(7, 9).Position, Symbol(9, 9).Position), NodeListOf(Symbol(8, 9).Value));
        list->push_back(factory_->Catch(CombineSpans(Symbol(2, 9).Position, Symbol(9, 9).Position), caught,
                                        Symbol(5, 9).Value.Node(), block));
        currentValue_.SetObject(list);
        return true;
    }
    case 174: { // optional_variable: T_VARIABLE
        const std::u16string* name = Symbol(1, 1).Value.String();
        currentValue_.SetObject(factory_->Variable(Symbol(1, 1).Position, VariableNameOf(name), nullptr, true));
        return true;
    }
    // Each caught name is turned into a type reference when it is read. A missing name is skipped,
    // so the list holds no null entries from here.
    case 175:   // catch_name_list: name
    case 176: { // catch_name_list | name
        const int32_t n = rule == 175 ? 1 : 3;
        std::vector<ast::LangElement*>* list = rule == 176 ? NodeListOf(Symbol(1, 3).Value) : nullptr;
        if (!list)
            list = NewNodeList();
        if (const auto* name = Symbol(n, n).Value.Get<const QualifiedNameRef>())
            list->push_back(CreateTypeRef(*name, false));
        currentValue_.SetObject(list);
        return true;
    }
    case 178: { // T_FINALLY { inner_statement_list }
        ast::LangElement* block =
            FinalizeBlock(CombineSpans(Symbol(2, 4).Position, Symbol(4, 4).Position), NodeListOf(Symbol(3, 4).Value));
        currentValue_.SetObject(factory_->Finally(currentPosition_, block));
        return true;
    }
    // A trailing comma is recorded as a null entry at the end, so `unset($a, $b,)` gives three
    // entries. Code that walks this list must expect the null.
    case 163: { // T_UNSET ( unset_variables possible_comma ) ;
        std::vector<ast::LangElement*>* variables = NodeListOf(Symbol(3, 6).Value);
        if (!variables)
            variables = NewNodeList();
        if (Symbol(4, 6).Value.Bool())
            variables->push_back(nullptr); // the trailing-comma marker
        currentValue_.SetObject(factory_->Unset(currentPosition_, *variables));
        return true;
    }
    case 159: // T_STATIC static_var_list ;
        currentValue_.SetObject(factory_->Static(currentPosition_, Nodes(Symbol(2, 3).Value)));
        return true;
    case 166: // T_DECLARE ( const_list ) declare_statement
        currentValue_.SetObject(
            factory_->Declare(currentPosition_, Nodes(Symbol(3, 5).Value), Symbol(5, 5).Value.Node()));
        return true;
    // Destructuring in a foreach head. The pairs are the symbol before the closing bracket, at n -
    // 1: position 3 of 4 for list(...), position 2 of 3 for [...]. The flag passed to List tells
    // the two spellings apart.
    case 215:   // foreach_variable: T_LIST ( array_pair_list )
    case 216: { // [ array_pair_list ]
        const int32_t n = rule == 215 ? 4 : 3;
        const SemanticValueType& pairs = Symbol(n - 1, n).Value;
        const auto* items = pairs.Object() ? pairs.Get<std::vector<ast::ArrayItem>>() : nullptr;
        std::span<const ast::ArrayItem> array;
        if (items)
            array = *items;
        ast::LangElement* list = factory_->List(currentPosition_, array, rule == 215);
        currentValue_.SetObject(factory_->ForeachVariable(currentPosition_, list, false));
        return true;
    }
    // The cases and the closing token arrive together in one switch object, filled by rules 223 to
    // 229; only here do they become part of a node.
    case 154: { // T_SWITCH ( expr ) enter_scope switch_case_list exit_scope
        SwitchObject* body = SwitchObjectOrNew(Symbol(6, 7).Value);
        currentValue_.SetObject(factory_->Switch(currentPosition_, Symbol(3, 7).Value.Node(),
                                                 CombineSpans(Symbol(2, 7).Position, Symbol(4, 7).Position),
                                                 body->Cases(), body->ClosingToken(), body->ClosingTokenSpan()));
        return true;
    }
    // A leading semicolon moves the case list from position 2 to 3, and the closing token always
    // follows the list directly. In rule 226, `: ; case_list endswitch ;`, the list is symbol 3
    // and endswitch symbol 4 of 5.
    case 223:   // switch_case_list: { case_list }
    case 224:   // { ; case_list }
    case 225:   // : case_list T_ENDSWITCH ;
    case 226: { // : ; case_list T_ENDSWITCH ;
        const bool leadingSemicolon = rule == 224 || rule == 226;
        const int32_t n = rule == 223 ? 3 : rule == 226 ? 5 : 4;
        const int32_t list = leadingSemicolon ? 3 : 2;
        SwitchObject* body = SwitchObjectOrNew(Symbol(list, n).Value);
        Tokens token = rule <= 224 ? Tokens::T_RBRACE : Tokens::T_ENDSWITCH;
        currentValue_.SetObject(body->WithClosingToken(token, Symbol(list + 1, n).Position));
        return true;
    }
    // An empty value makes SwitchObjectOrNew supply a new object, so a switch without cases still
    // has something to carry its closing token.
    case 227: // case_list: empty
        currentValue_.SetObject(SwitchObjectOrNew(SemanticValueType()));
        return true;
    // Default has no expression, so its rule is one symbol shorter and null is passed as the
    // condition. The block's span starts at the separator, n - 1, while the case's span starts at
    // its keyword. The case is added to the object of the preceding cases, which keeps source
    // order.
    case 228:   // case_list T_CASE expr case_separator inner_statement_list
    case 229: { // case_list T_DEFAULT case_separator inner_statement_list
        const int32_t n = rule == 228 ? 5 : 4;
        SwitchObject* body = SwitchObjectOrNew(Symbol(1, n).Value);
        ast::LangElement* block = FinalizeCaseBlock(CombineSpans(Symbol(n - 1, n).Position, Symbol(n, n).Position),
                                                    NodeListOf(Symbol(n, n).Value));
        Span span = rule == 228 ? CombineSpans({Symbol(2, n).Position, Symbol(3, n).Position, Symbol(4, n).Position,
                                                Symbol(5, n).Position})
                                : CombineSpans(Symbol(2, n).Position, Symbol(3, n).Position, Symbol(4, n).Position);
        body->Cases().push_back(factory_->Case(span, rule == 228 ? Symbol(3, n).Value.Node() : nullptr, block));
        currentValue_.SetObject(body);
        return true;
    }
    case 232: // match: T_MATCH ( expr ) { match_arm_list }
        currentValue_.SetObject(
            factory_->Match(currentPosition_, Symbol(3, 7).Value.Node(), Nodes(Symbol(6, 7).Value)));
        return true;
    case 233: // match_arm_list: empty
        currentValue_.SetObject(NewNodeList());
        return true;
    // The value of the arm list is passed up as it is; the optional comma is not recorded.
    case 234: // non_empty_match_arm_list possible_comma
        currentValue_ = Symbol(1, 2).Value;
        return true;
    case 237: // match_arm_cond_list possible_comma => expr
        currentValue_.SetObject(
            factory_->MatchArm(currentPosition_, Nodes(Symbol(1, 4).Value), Symbol(4, 4).Value.Node()));
        return true;
    // The empty condition list is what sets the default arm apart from the others, which have at
    // least one condition.
    case 238: // T_DEFAULT possible_comma => expr: the arm without conditions
        currentValue_.SetObject(factory_->MatchArm(currentPosition_, NodeList(), Symbol(4, 4).Value.Node()));
        return true;
    case 169: { // T_GOTO T_STRING ;
        const std::u16string* label = Symbol(2, 3).Value.String();
        currentValue_.SetObject(
            factory_->Goto(currentPosition_, label ? std::u16string_view(*label) : u"", Symbol(2, 3).Position));
        return true;
    }
    case 170: { // T_STRING :
        const std::u16string* label = Symbol(1, 2).Value.String();
        currentValue_.SetObject(
            factory_->Label(currentPosition_, label ? std::u16string_view(*label) : u"", Symbol(1, 2).Position));
        return true;
    }
    // Appends the last symbol to the list on its left. Attributes follow one another without a
    // comma, so rule 100 has two symbols and the others three. Unlike the statement lists in
    // DoStructureAction, a null node is appended and not skipped.
    case 97:    // attribute_group , attribute_decl
    case 100:   // attributes attribute
    case 140:   // const_list , const_decl
    case 236:   // non_empty_match_arm_list , match_arm
    case 240:   // match_arm_cond_list , expr
    case 316:   // global_var_list , global_var
    case 180:   // unset_variables , unset_variable
    case 394:   // non_empty_for_exprs , expr
    case 389: { // echo_expr_list , echo_expr
        const int32_t n = rule == 100 ? 2 : 3;
        std::vector<ast::LangElement*>* list = NodeListOf(Symbol(1, n).Value);
        if (!list)
            list = NewNodeList();
        list->push_back(Symbol(n, n).Value.Node());
        currentValue_.SetObject(list);
        return true;
    }
    // The cast belongs to this element alone, so its span starts at symbol 3 and leaves out the
    // expressions and the comma before it.
    case 629: { // non_empty_for_exprs , T_VOID_CAST expr
        std::vector<ast::LangElement*>* list = NodeListOf(Symbol(1, 4).Value);
        if (!list)
            list = NewNodeList();
        list->push_back(factory_->UnaryOperation(CombineSpans(Symbol(3, 4).Position, Symbol(4, 4).Position),
                                                 ast::Operations::VoidCast, Symbol(4, 4).Value.Node()));
        currentValue_.SetObject(list);
        return true;
    }
    // As the first element, the cast expression makes up the whole rule, so currentPosition_ is
    // already the right span for it.
    case 630: { // non_empty_for_exprs: T_VOID_CAST expr
        auto* list = NewNodeList();
        list->push_back(
            factory_->UnaryOperation(currentPosition_, ast::Operations::VoidCast, Symbol(2, 2).Value.Node()));
        currentValue_.SetObject(list);
        return true;
    }
    // Starts a list with its first element; the comma rules above then extend this same object.
    case 96:    // attribute_group: attribute_decl
    case 99:    // attributes: attribute
    case 141:   // const_list: const_decl
    case 235:   // non_empty_match_arm_list: match_arm
    case 239:   // match_arm_cond_list: expr
    case 317:   // global_var_list: global_var
    case 179:   // unset_variables: unset_variable
    case 395:   // non_empty_for_exprs: expr
    case 390: { // echo_expr_list: echo_expr
        auto* list = NewNodeList();
        list->push_back(Symbol(1, 1).Value.Node());
        currentValue_.SetObject(list);
        return true;
    }
    default:
        return false;
    }
}

// Switch objects are passed around as raw pointers in the parser's values, so this may run only
// when no unfinished switch still refers to one.
void Parser::ResetStatementState() {
    switchObjects_.clear();
}

} // namespace quorvale::php::syntax
