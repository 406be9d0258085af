// The semantic actions: what each grammar rule builds when it is reduced.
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

namespace {
constexpr int32_t EnterScopeRule = 496;
constexpr int32_t ExitScopeRule = 497;
constexpr int32_t FirstBinaryRule = 429; // expr OP expr
constexpr int32_t LastBinaryRule = 457;
} // namespace

// Lists.

template <class T>
std::vector<T>* Parser::NewList(ListStore<T>& lent, ListStore<T>& free) {
    if (free.empty()) {
        lent.push_back(std::make_unique<std::vector<T>>());
    } else {
        lent.push_back(std::move(free.back()));
        free.pop_back();
    }
    lent.back()->clear();
    return lent.back().get();
}

template <class T>
std::vector<T>* Parser::Lists<T>::New() {
    if (Free.empty()) {
        Lent.push_back(std::make_unique<std::vector<T>>());
    } else {
        Lent.push_back(std::move(Free.back()));
        Free.pop_back();
    }
    Lent.back()->clear();
    return Lent.back().get();
}

template <class T>
void Parser::Lists<T>::Reset() {
    for (auto& list : Lent)
        Free.push_back(std::move(list));
    Lent.clear();
}

void Parser::MergeDocComments(Span span, std::vector<ast::LangElement*>& statements) {
    if (!adapter_ || adapter_->DocBlocks().Count() == 0)
        return;
    std::vector<ast::Statement*> typed;
    typed.reserve(statements.size());
    for (ast::LangElement* statement : statements)
        if (auto* s = dynamic_cast<ast::Statement*>(statement))
            typed.push_back(s);
    std::size_t before = typed.size();
    adapter_->DocBlocks().Merge(span, typed, [this](Span at, PHPDocBlock* block) {
        return dynamic_cast<ast::Statement*>(factory_->PHPDoc(at, block));
    });
    if (typed.size() != before)
        statements.assign(typed.begin(), typed.end());
}

ast::LangElement* Parser::FinalizeBlock(Span span, std::vector<ast::LangElement*>* statements) {
    std::vector<ast::LangElement*> none;
    std::vector<ast::LangElement*>& list = statements ? *statements : none;
    MergeDocComments(span, list);
    return factory_->Block(span, list);
}

ast::CallSignature Parser::FinalizeCallSignature(Span span, const std::vector<ast::ActualParam>* arguments) {
    if (!arguments || arguments->empty())
        return ast::CallSignature(ast::ActualParam::EmptyArray(), span);
    return ast::CallSignature(Arena().NewArray(std::span<const ast::ActualParam>(*arguments)), span);
}

const QualifiedNameRef* Parser::KeepName(Span span, QualifiedName name) {
    names_.emplace_back(span, std::move(name));
    return &names_.back();
}

ast::LangElement* Parser::AdjustNullSafeOperator(ast::LangElement* node, int32_t operatorToken) {
    if (operatorToken == static_cast<int32_t>(Tokens::T_NULLSAFE_OBJECT_OPERATOR))
        if (auto* use = dynamic_cast<ast::VarLikeConstructUse*>(node))
            ast::VarLikeConstructUse::NullSafeOperationFlag::SetFlag(*use, true);
    return node;
}

void Parser::ResetLists() {
    argumentLists_.Reset();
    itemLists_.Reset();
    useLists_.Reset();
    completeAliasLists_.Reset();
    contextAliasLists_.Reset();
    // The parser owns every list it lent; all of them are free again, whatever
    // path the parse took.
    for (auto& list : nodeLists_)
        freeNodeLists_.push_back(std::move(list));
    nodeLists_.clear();
    for (auto& list : stringLists_)
        freeStringLists_.push_back(std::move(list));
    stringLists_.clear();
    for (auto& list : clauseLists_)
        freeClauseLists_.push_back(std::move(list));
    clauseLists_.clear();
}

std::vector<ast::ConditionalStmt*>* Parser::ClauseListOf(const SemanticValueType& value) {
    return value.Object() ? value.Get<std::vector<ast::ConditionalStmt*>>() : nullptr;
}

ast::NodeArena& Parser::Arena() {
    if (arena_)
        return *arena_;
    if (!ownArena_)
        ownArena_ = std::make_unique<ast::NodeArena>();
    return *ownArena_;
}

Span Parser::CombineSpans(Span first, Span second) {
    if (!first.IsValid())
        return second;
    if (!second.IsValid())
        return first;
    return Span::FromBounds(first.Start(), std::max(second.End(), first.Start()));
}

ast::ConditionalStmt* Parser::NewClause(Span span, ast::LangElement* condition, Span conditionSpan,
                                        ast::LangElement* body) {
    auto* expression = dynamic_cast<ast::Expression*>(condition);
    auto* statement = dynamic_cast<ast::Statement*>(body);
    if ((condition && !expression) || (body && !statement))
        throw std::bad_cast();
    return Arena().New<ast::ConditionalStmt>(span, expression, conditionSpan, statement);
}

ast::LangElement* Parser::CreateIfStatement(std::vector<ast::ConditionalStmt*>* clauses) {
    if (!clauses || clauses->empty())
        return nullptr;
    ast::ConditionalStmt* next = nullptr;
    for (auto it = clauses->rbegin(); it != clauses->rend(); ++it) {
        (*it)->SetNext(next);
        next = *it;
    }
    return factory_->If(next);
}

std::vector<ast::LangElement*>* Parser::NodeListOf(const SemanticValueType& value) {
    return value.Object() ? value.NodeList() : nullptr;
}

std::vector<const std::u16string*>* Parser::StringListOf(const SemanticValueType& value) {
    return value.Object() ? value.StringList() : nullptr;
}

NodeList Parser::Nodes(const SemanticValueType& value) const {
    std::vector<ast::LangElement*>* list = NodeListOf(value);
    return list ? NodeList(*list) : NodeList();
}

const std::u16string* Parser::Intern(std::u16string_view text) {
    return &strings_.emplace_back(text);
}

QualifiedName Parser::NameFromParts(const std::vector<const std::u16string*>& parts, bool fullyQualified) const {
    if (parts.empty())
        return QualifiedName(Name::EmptyBaseName(), std::vector<Name>(), fullyQualified);
    std::vector<Name> names;
    names.reserve(parts.size() - 1);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        names.emplace_back(std::u16string_view(*parts[i]));
    return QualifiedName(Name(std::u16string_view(*parts.back())), std::move(names), fullyQualified);
}

// Dispatch.

void Parser::DoAction(int32_t rule) {
    switch (rule) {
    case EnterScopeRule:
        ++scope_;
        return;
    case ExitScopeRule:
        --scope_;
        return;
    default:
        break;
    }
    if (!factory_)
        return;
    if (DoStructureAction(rule) || DoStatementAction(rule))
        return;
    DoExpressionAction(rule);
    // Rules without an action keep the engine's default value: $1 for one
    // symbol, the empty value otherwise.
}

bool Parser::DoStructureAction(int32_t rule) {
    switch (rule) {
    case 2: // @1: before the first statement
        SetNamingContext(nullptr);
        return true;
    case 3: { // start: @1 top_statement_list
        AssignNamingContext();
        std::vector<ast::LangElement*>* statements = NodeListOf(Symbol(2, 2).Value);
        std::vector<ast::LangElement*> empty;
        if (!statements)
            statements = &empty;
        MergeDocComments(Span(0, std::numeric_limits<int32_t>::max()), *statements);
        AssignStatements(*statements);
        result_ = factory_->GlobalCode(currentPosition_, *statements, namingContext());
        return true;
    }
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
    case 147:
        currentValue_.SetObject(factory_->HaltCompiler(currentPosition_));
        errors_->Error(currentPosition_, FatalErrors::invalid_halt_compiler, {});
        return true;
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
        currentUseKind_ = AliasKind::Type;
        return true;
    }
    case 120: // use_type: T_FUNCTION
    case 121: // use_type: T_CONST
        currentUseKind_ = rule == 120 ? AliasKind::Function : AliasKind::Constant;
        currentValue_.SetKind(static_cast<int32_t>(currentUseKind_));
        return true;
    case 122:   // namespace_name \ { unprefixed_use_declarations possible_comma }
    case 123:   // \ namespace_name \ { ... }
    case 124:   // namespace_name \ { inline_use_declarations possible_comma }
    case 125: { // \ namespace_name \ { ... }
        const bool leading = rule == 123 || rule == 125;
        const int32_t n = leading ? 7 : 6;
        const int32_t p = leading ? 2 : 1;
        auto* prefix = StringListOf(Symbol(p, n).Value);
        std::vector<const std::u16string*> none;
        Span prefixSpan = leading ? CombineSpans(Symbol(1, n).Position, Symbol(2, n).Position, Symbol(3, n).Position)
                                  : CombineSpans(Symbol(1, n).Position, Symbol(2, n).Position);
        const SemanticValueType& clauses = Symbol(p + 3, n).Value;
        bool trailingComma = Symbol(p + 4, n).Value.Bool();
        ast::GroupUse* group;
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
        auto* uses = useLists_.New();
        uses->push_back(group);
        currentValue_.SetObject(uses);
        return true;
    }
    case 126:
    case 127:
        currentValue_.SetBool(rule == 127);
        return true;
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
    case 134:   // inline_use_declaration: unprefixed_use_declaration
    case 135: { // use_type unprefixed_use_declaration
        const int32_t n = rule == 134 ? 1 : 2;
        auto kind = rule == 134 ? AliasKind::Type : static_cast<AliasKind>(Symbol(1, n).Value.Kind());
        const auto* clause = Symbol(n, n).Value.Get<const CompleteAlias>();
        if (!clause)
            return true;
        contextAliases_.push_back(ContextAlias{kind, currentPosition_, clause->Name, clause->Alias});
        currentValue_.SetObject(&contextAliases_.back());
        return true;
    }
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
    case 91:   // name: namespace_name
    case 93: { // T_NS_SEPARATOR namespace_name
        const int32_t n = rule == 91 ? 1 : 2;
        auto* parts = StringListOf(Symbol(n, n).Value);
        std::vector<const std::u16string*> none;
        currentValue_.SetObject(KeepName(currentPosition_, NameFromParts(parts ? *parts : none, rule == 93)));
        return true;
    }
    case 92: { // T_NAMESPACE T_NS_SEPARATOR namespace_name
        auto* parts = StringListOf(Symbol(3, 3).Value);
        std::vector<const std::u16string*> none;
        currentValue_.SetObject(KeepName(
            currentPosition_, MergeWithCurrentNamespace(namingContext()->CurrentNamespace(), parts ? *parts : none)));
        return true;
    }
    case 110: { // T_NAMESPACE namespace_name T_SEMI
        AssignNamingContext();
        auto* parts = StringListOf(Symbol(2, 3).Value);
        SetNamingContext(parts);
        NamingContext* context = namingContext();
        ast::LangElement* ns =
            factory_->Namespace(currentPosition_, context->CurrentNamespace(), Symbol(2, 3).Position, context);
        currentSimpleNamespace_ = dynamic_cast<ast::NamespaceDecl*>(ns);
        if (!currentSimpleNamespace_)
            throw std::bad_cast();
        currentValue_.SetObject(ns);
        return true;
    }
    case 111: // @2: the body of a named braced namespace, in its own context
        SetNamingContext(StringListOf(valueStack_.FromTop(1).Value));
        return true;
    case 113: // @3: the body of an unnamed braced namespace
        SetNamingContext(nullptr);
        return true;
    case 112: { // T_NAMESPACE namespace_name backup_doc_comment @2 { top_statement_list }
        Span bodySpan = CombinePositions(Symbol(5, 7).Position, Symbol(7, 7).Position);
        ast::LangElement* body = FinalizeBlock(bodySpan, NodeListOf(Symbol(6, 7).Value));
        NamingContext* context = namingContext();
        currentValue_.SetObject(
            factory_->Namespace(currentPosition_, context->CurrentNamespace(), Symbol(2, 7).Position, body, context));
        ResetNamingContext();
        return true;
    }
    case 114: { // T_NAMESPACE backup_doc_comment @3 { top_statement_list }
        Span bodySpan = CombinePositions(Symbol(4, 6).Position, Symbol(6, 6).Position);
        ast::LangElement* body = FinalizeBlock(bodySpan, NodeListOf(Symbol(5, 6).Value));
        currentValue_.SetObject(
            factory_->Namespace(currentPosition_, std::nullopt, currentPosition_, body, namingContext()));
        ResetNamingContext();
        return true;
    }
    default:
        return false;
    }
}

bool Parser::DoStatementAction(int32_t rule) {
    switch (rule) {
    case 148: // { inner_statement_list }
        currentValue_.SetObject(FinalizeBlock(currentPosition_, NodeListOf(Symbol(2, 3).Value)));
        return true;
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
    case 167: // ;
        currentValue_.SetObject(factory_->EmptyStmt(currentPosition_));
        return true;
    case 149: // enter_scope if_stmt exit_scope
    case 150: // enter_scope alt_if_stmt exit_scope
        currentValue_ = Symbol(2, 3).Value;
        return true;
    case 243: { // T_IF ( expr ) statement
        auto* clauses = NewClauseList();
        clauses->push_back(NewClause(currentPosition_, Symbol(3, 5).Value.Node(),
                                     CombineSpans(Symbol(2, 5).Position, Symbol(4, 5).Position),
                                     Symbol(5, 5).Value.Node()));
        currentValue_.SetObject(clauses);
        return true;
    }
    case 244: { // if_stmt_without_else T_ELSEIF ( expr ) statement
        auto* clauses = ClauseListOf(Symbol(1, 6).Value);
        if (!clauses)
            clauses = NewClauseList();
        clauses->push_back(NewClause(CombineSpans(Symbol(2, 6).Position, Symbol(5, 6).Position, Symbol(6, 6).Position),
                                     Symbol(4, 6).Value.Node(),
                                     CombineSpans(Symbol(3, 6).Position, Symbol(5, 6).Position),
                                     Symbol(6, 6).Value.Node()));
        currentValue_.SetObject(clauses);
        return true;
    }
    case 245: // if_stmt: if_stmt_without_else
        currentValue_.SetObject(CreateIfStatement(ClauseListOf(Symbol(1, 1).Value)));
        return true;
    case 246: { // if_stmt_without_else T_ELSE statement
        auto* clauses = ClauseListOf(Symbol(1, 3).Value);
        if (!clauses)
            clauses = NewClauseList();
        clauses->push_back(NewClause(CombineSpans(Symbol(2, 3).Position, Symbol(3, 3).Position), nullptr,
                                     Span::Invalid(), Symbol(3, 3).Value.Node()));
        currentValue_.SetObject(CreateIfStatement(clauses));
        return true;
    }
    case 151: // T_WHILE ( expr ) enter_scope while_statement exit_scope
        currentValue_.SetObject(factory_->While(currentPosition_, Symbol(3, 7).Value.Node(),
                                                CombineSpans(Symbol(2, 7).Position, Symbol(4, 7).Position),
                                                Symbol(6, 7).Value.Node()));
        return true;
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
    case 164: // T_FOREACH ( expr T_AS foreach_variable ) enter_scope foreach_statement exit_scope
        currentValue_.SetObject(factory_->Foreach(currentPosition_, Symbol(3, 9).Value.Node(), nullptr,
                                                  Symbol(5, 9).Value.Get<ast::ForeachVar>(),
                                                  Symbol(8, 9).Value.Node()));
        return true;
    case 165: // ... foreach_variable T_DOUBLE_ARROW foreach_variable ) ...
        currentValue_.SetObject(
            factory_->Foreach(currentPosition_, Symbol(3, 11).Value.Node(), Symbol(5, 11).Value.Get<ast::ForeachVar>(),
                              Symbol(7, 11).Value.Get<ast::ForeachVar>(), Symbol(10, 11).Value.Node()));
        return true;
    case 213: // foreach_variable: variable
        currentValue_.SetObject(factory_->ForeachVariable(currentPosition_, Symbol(1, 1).Value.Node(), false));
        return true;
    case 214: // ampersand variable
        currentValue_.SetObject(factory_->ForeachVariable(currentPosition_, Symbol(2, 2).Value.Node(), true));
        return true;
    case 218:   // : inner_statement_list T_ENDFOR ;
    case 220:   // ... T_ENDFOREACH
    case 222:   // ... T_ENDDECLARE
    case 242: { // ... T_ENDWHILE
        static constexpr Tokens closing[] = {Tokens::T_ENDFOR, Tokens::T_ENDFOREACH, Tokens::T_ENDDECLARE};
        Tokens token = rule == 242 ? Tokens::T_ENDWHILE : closing[(rule - 218) / 2];
        Span colon = Symbol(1, 4).Position;
        Span keyword = Symbol(3, 4).Position;
        Span span = colon.IsValid() && keyword.IsValid() && keyword.Start() >= colon.Start()
                        ? Span::FromBounds(colon.Start(), keyword.Start())
                        : Span::Invalid();
        currentValue_.SetObject(factory_->ColonBlock(span, Nodes(Symbol(2, 4).Value), token));
        return true;
    }
    case 392: // for_exprs: empty
        currentValue_.SetObject(NewNodeList());
        return true;
    case 158: // T_GLOBAL global_var_list ;
        currentValue_.SetObject(factory_->Global(currentPosition_, Nodes(Symbol(2, 3).Value)));
        return true;
    case 168: { // T_TRY { inner_statement_list } enter_scope catch_list finally_statement exit_scope
        ast::LangElement* body =
            factory_->Block(CombineSpans(Symbol(2, 8).Position, Symbol(4, 8).Position), Nodes(Symbol(3, 8).Value));
        currentValue_.SetObject(
            factory_->TryCatch(currentPosition_, body, Nodes(Symbol(6, 8).Value), Symbol(7, 8).Value.Node()));
        return true;
    }
    case 171: // catch_list: empty
        currentValue_.SetObject(NewNodeList());
        return true;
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
            factory_->Block(CombineSpans(Symbol(7, 9).Position, Symbol(9, 9).Position), Nodes(Symbol(8, 9).Value));
        list->push_back(factory_->Catch(CombineSpans(Symbol(2, 9).Position, Symbol(9, 9).Position), caught,
                                        Symbol(5, 9).Value.Node(), block));
        currentValue_.SetObject(list);
        return true;
    }
    case 174: { // optional_variable: T_VARIABLE
        const std::u16string* name = Symbol(1, 1).Value.String();
        currentValue_.SetObject(factory_->Variable(
            Symbol(1, 1).Position, VariableName(name ? std::u16string_view(*name) : u""), nullptr, true));
        return true;
    }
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
            factory_->Block(CombineSpans(Symbol(2, 4).Position, Symbol(4, 4).Position), Nodes(Symbol(3, 4).Value));
        currentValue_.SetObject(factory_->Finally(currentPosition_, block));
        return true;
    }
    case 163: // T_UNSET ( unset_variables possible_comma ) ;
        currentValue_.SetObject(factory_->Unset(currentPosition_, Nodes(Symbol(3, 6).Value)));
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
    case 316:   // global_var_list , global_var
    case 180:   // unset_variables , unset_variable
    case 394:   // non_empty_for_exprs , expr
    case 389: { // echo_expr_list , echo_expr
        std::vector<ast::LangElement*>* list = NodeListOf(Symbol(1, 3).Value);
        if (!list)
            list = NewNodeList();
        list->push_back(Symbol(3, 3).Value.Node());
        currentValue_.SetObject(list);
        return true;
    }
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

bool Parser::DoExpressionAction(int32_t rule) {
    if (rule >= FirstBinaryRule && rule <= LastBinaryRule) {
        auto operation = static_cast<Tokens>(Rules()[static_cast<std::size_t>(rule)].Rhs()[1]);
        currentValue_.SetObject(factory_->BinaryOperation(currentPosition_, operation, Symbol(1, 3).Value.Node(),
                                                          Symbol(3, 3).Value.Node()));
        return true;
    }
    // The source text of a literal is the token's own text while the token is
    // still the adapter's current one (a default reduction right after it).
    const auto literalText = [&](Span at) -> std::u16string_view {
        return adapter_ && adapter_->TokenPosition() == at ? adapter_->TokenTextSpan() : std::u16string_view();
    };
    switch (rule) {
    case 405: // variable = expr
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     Symbol(3, 3).Value.Node(), ast::Operations::AssignValue));
        return true;
    case 406: // variable = & variable
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 4).Value.Node(),
                                                     Symbol(4, 4).Value.Node(), ast::Operations::AssignRef));
        return true;
    case 412:
    case 413:
    case 414:
    case 415:
    case 416:
    case 417:
    case 418:
    case 419:
    case 420:
    case 421:
    case 422:
    case 423:
    case 424: { // compound assignments
        using O = ast::Operations;
        static constexpr O operations[] = {O::AssignAdd,     O::AssignSub,    O::AssignMul,       O::AssignPow,
                                           O::AssignDiv,     O::AssignAppend, O::AssignMod,       O::AssignAnd,
                                           O::AssignOr,      O::AssignXor,    O::AssignShiftLeft, O::AssignShiftRight,
                                           O::AssignCoalesce};
        currentValue_.SetObject(factory_->Assignment(currentPosition_, Symbol(1, 3).Value.Node(),
                                                     Symbol(3, 3).Value.Node(), operations[rule - 412]));
        return true;
    }
    case 425:   // variable ++
    case 426:   // ++ variable
    case 427:   // variable --
    case 428: { // -- variable
        const bool postfix = rule == 425 || rule == 427;
        ast::LangElement* operand = Symbol(postfix ? 1 : 2, 2).Value.Node();
        if (dynamic_cast<ast::VariableUse*>(operand)) {
            currentValue_.SetObject(
                factory_->IncrementDecrement(currentPosition_, operand, rule == 425 || rule == 426, postfix));
        } else {
            if (operand)
                errors_->Error(operand->Span(), FatalErrors::check_varuse_fault, {});
            currentValue_.SetObject(operand);
        }
        return true;
    }
    case 458: // + expr, - expr, ! expr, ~ expr
    case 459:
    case 460:
    case 461: {
        using O = ast::Operations;
        static constexpr O operations[] = {O::Plus, O::Minus, O::LogicNegation, O::BitNegation};
        currentValue_.SetObject(
            factory_->UnaryOperation(currentPosition_, operations[rule - 458], Symbol(2, 2).Value.Node()));
        return true;
    }
    case 466: // expr ? expr : expr
        currentValue_.SetObject(factory_->ConditionalEx(currentPosition_, Symbol(1, 5).Value.Node(),
                                                        Symbol(3, 5).Value.Node(), Symbol(5, 5).Value.Node()));
        return true;
    case 467: // expr ?: expr
        currentValue_.SetObject(
            factory_->ConditionalEx(currentPosition_, Symbol(1, 4).Value.Node(), nullptr, Symbol(4, 4).Value.Node()));
        return true;
    case 463: // ( expr )
        currentValue_.SetObject(
            factory_->EncapsedExpression(currentPosition_, Symbol(2, 3).Value.Node(), Tokens::T_LPAREN));
        return true;
    case 526: { // T_CONSTANT_ENCAPSED_STRING
        const SemanticValueType& value = Symbol(1, 1).Value;
        ast::LiteralValue literal = std::u16string_view();
        if (value.Long() == LexerTokenProvider::StringLiteralValueKind && value.Object())
            literal = value.Get<const ast::IStringLiteralValue>();
        else if (const std::u16string* text = value.String())
            literal = std::u16string_view(*text);
        currentValue_.SetObject(factory_->Literal(currentPosition_, literal, literalText(currentPosition_)));
        return true;
    }
    case 528: // T_LNUMBER
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, Symbol(1, 1).Value.Long(), literalText(currentPosition_)));
        return true;
    case 529: // T_DNUMBER
        currentValue_.SetObject(
            factory_->Literal(currentPosition_, Symbol(1, 1).Value.Double(), literalText(currentPosition_)));
        return true;
    case 545: // constant: name
        if (const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>())
            currentValue_.SetObject(factory_->ConstUse(currentPosition_, TranslateQNRConstant(*name)));
        return true;
    case 508: { // function_call: name argument_list
        const auto* name = Symbol(1, 2).Value.Get<const QualifiedNameRef>();
        const auto* arguments = Symbol(2, 2).Value.Get<std::vector<ast::ActualParam>>();
        if (name)
            currentValue_.SetObject(factory_->Call(currentPosition_, TranslateQNRFunction(*name),
                                                   FinalizeCallSignature(Symbol(2, 2).Position, arguments), nullptr));
        return true;
    }
    case 300: // ( )
        currentValue_.SetObject(argumentLists_.New());
        return true;
    case 301: { // ( non_empty_argument_list possible_comma )
        auto* list = Symbol(2, 4).Value.Get<std::vector<ast::ActualParam>>();
        if (!list)
            list = argumentLists_.New();
        if (Symbol(3, 4).Value.Bool())
            list->push_back(ast::ActualParam()); // the trailing-comma marker
        currentValue_.SetObject(list);
        return true;
    }
    case 302: { // ( ... ): a first-class callable
        auto* list = argumentLists_.New();
        Span dots = Symbol(2, 3).Position;
        list->push_back(ast::ActualParam(dots.IsValid() ? dots.Start() : 0, static_cast<ast::Expression*>(nullptr),
                                         ast::ActualParam::IsCallableConvert));
        currentValue_.SetObject(list);
        return true;
    }
    case 303: { // non_empty_argument_list: argument
        auto* list = argumentLists_.New();
        list->push_back(Symbol(1, 1).Value.Param());
        currentValue_.SetObject(list);
        return true;
    }
    case 304: { // non_empty_argument_list , argument
        auto* list = Symbol(1, 3).Value.Get<std::vector<ast::ActualParam>>();
        if (!list)
            list = argumentLists_.New();
        list->push_back(Symbol(3, 3).Value.Param());
        currentValue_.SetObject(list);
        return true;
    }
    case 311: { // identifier : expr (a named argument)
        const std::u16string* text = Symbol(1, 3).Value.String();
        VariableNameRef name(Symbol(1, 3).Position, VariableName(text ? std::u16string_view(*text) : u""));
        currentValue_ = SemanticValueType();
        currentValue_.SetParam(factory_->ActualParameter(currentPosition_, Symbol(3, 3).Value.Node(), 0, name));
        return true;
    }
    case 312: // ... expr
        currentValue_ = SemanticValueType();
        currentValue_.SetParam(factory_->ActualParameter(currentPosition_, Symbol(2, 2).Value.Node(),
                                                         ast::ActualParam::IsUnpack, std::nullopt));
        return true;
    case 313: // argument_expr: expr
        currentValue_ = SemanticValueType();
        currentValue_.SetParam(factory_->ActualParameter(currentPosition_, Symbol(1, 1).Value.Node(), 0, std::nullopt));
        return true;
    case 512: // class_name: T_STATIC
    case 282: // type: T_STATIC
        currentValue_.SetObject(
            factory_->ReservedTypeReference(currentPosition_, ast::ReservedTypeRef::ReservedType::Static));
        return true;
    case 283: // type_without_static: T_ARRAY
    case 284: // T_CALLABLE: keywords, primitive at every level
        currentValue_.SetObject(factory_->PrimitiveTypeReference(
            currentPosition_, rule == 283 ? ast::PrimitiveTypeRef::PrimitiveType::Array
                                          : ast::PrimitiveTypeRef::PrimitiveType::Callable));
        return true;
    case 285: // type_without_static: name
    case 513: // class_name: name
        if (const auto* name = Symbol(1, 1).Value.Get<const QualifiedNameRef>())
            currentValue_.SetObject(CreateTypeRef(*name, rule == 285));
        return true;
    case 524:   // array( array_pair_list )
    case 525: { // [ array_pair_list ]
        const int32_t n = rule == 524 ? 4 : 3;
        const auto* items = Symbol(rule == 524 ? 3 : 2, n).Value.Get<std::vector<ast::ArrayItem>>();
        std::span<const ast::ArrayItem> array;
        if (items)
            array = *items;
        currentValue_.SetObject(factory_->NewArray(currentPosition_, array, rule == 524));
        return true;
    }
    case 590: // possible_array_pair: empty (a skipped position)
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(ast::ArrayItem());
        return true;
    case 592:   // non_empty_array_pair_list , possible_array_pair
    case 593: { // possible_array_pair
        const int32_t n = rule == 592 ? 3 : 1;
        auto* list = rule == 592 ? Symbol(1, 3).Value.Get<std::vector<ast::ArrayItem>>() : nullptr;
        if (!list)
            list = itemLists_.New();
        list->push_back(Symbol(n, n).Value.Item());
        currentValue_.SetObject(list);
        return true;
    }
    case 594:   // expr => expr
    case 595: { // expr
        const int32_t n = rule == 594 ? 3 : 1;
        ast::LangElement* key = rule == 594 ? Symbol(1, 3).Value.Node() : nullptr;
        ast::LangElement* value = Symbol(n, n).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemValue(Span::Invalid(), key, value));
        return true;
    }
    case 596:   // expr => & variable
    case 597: { // & variable
        const int32_t n = rule == 596 ? 4 : 2;
        ast::LangElement* key = rule == 596 ? Symbol(1, 4).Value.Node() : nullptr;
        ast::LangElement* variable = Symbol(n, n).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemRef(Span::Invalid(), key, variable));
        return true;
    }
    case 598: { // ... expr
        ast::LangElement* value = Symbol(2, 2).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetItem(factory_->ArrayItemSpread(Span::Invalid(), value));
        return true;
    }
    case 567: // array_object_dereferenceable [ optional_expr ]
        currentValue_.SetObject(
            factory_->ArrayItem(currentPosition_, false, Symbol(1, 4).Value.Node(), Symbol(3, 4).Value.Node()));
        return true;
    case 552: // object_operator: ->
    case 553: // ?->
        currentValue_.SetKind(
            static_cast<int32_t>(rule == 552 ? Tokens::T_OBJECT_OPERATOR : Tokens::T_NULLSAFE_OBJECT_OPERATOR));
        return true;
    case 586: { // property_name: T_STRING; the kind tells a name text from a name node
        const std::u16string* text = Symbol(1, 1).Value.String();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(text ? text : Intern(u""));
        currentValue_.SetKind(static_cast<int32_t>(Tokens::T_STRING));
        return true;
    }
    case 587: { // { expr }
        ast::LangElement* name = Symbol(2, 3).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(name);
        return true;
    }
    case 588: { // simple_variable
        ast::LangElement* name = Symbol(1, 1).Value.Node();
        currentValue_ = SemanticValueType();
        currentValue_.SetObject(name);
        return true;
    }
    case 572: { // array_object_dereferenceable object_operator property_name
        ast::LangElement* object = Symbol(1, 3).Value.Node();
        const SemanticValueType& name = Symbol(3, 3).Value;
        ast::LangElement* property;
        if (name.Kind() == static_cast<int32_t>(Tokens::T_STRING)) {
            const std::u16string* text = name.String();
            property = factory_->Variable(currentPosition_, VariableName(text ? std::u16string_view(*text) : u""),
                                          object, object == nullptr);
        } else {
            property = factory_->Variable(currentPosition_, name.Node(), object);
        }
        currentValue_.SetObject(AdjustNullSafeOperator(property, Symbol(2, 3).Value.Kind()));
        return true;
    }
    case 568: { // array_object_dereferenceable object_operator property_name argument_list
        auto* object = dynamic_cast<ast::Expression*>(Symbol(1, 4).Value.Node());
        if (Symbol(1, 4).Value.Node() && !object)
            throw std::bad_cast();
        const SemanticValueType& name = Symbol(3, 4).Value;
        ast::CallSignature signature =
            FinalizeCallSignature(Symbol(4, 4).Position, Symbol(4, 4).Value.Get<std::vector<ast::ActualParam>>());
        ast::LangElement* call;
        if (name.Kind() == static_cast<int32_t>(Tokens::T_STRING)) {
            const std::u16string* text = name.String();
            QualifiedName simple(Name(text ? std::u16string_view(*text) : u""));
            call = factory_->Call(currentPosition_, TranslatedQualifiedName(simple, Symbol(3, 4).Position), signature,
                                  object);
        } else {
            call = factory_->Call(currentPosition_, name.Node(), signature, object);
        }
        currentValue_.SetObject(AdjustNullSafeOperator(call, Symbol(2, 4).Value.Kind()));
        return true;
    }
    case 530: // magic constants
    case 531:
    case 532:
    case 533:
    case 534:
    case 535:
    case 536:
    case 537:
    case 538: {
        using P = ast::PseudoConstUseTypes;
        static constexpr P kinds[] = {P::Line,     P::File,     P::Dir,       P::Trait, P::Method,
                                      P::Property, P::Function, P::Namespace, P::Class};
        currentValue_.SetObject(factory_->PseudoConstUse(currentPosition_, kinds[rule - 530]));
        return true;
    }
    case 539:   // T_START_HEREDOC T_END_HEREDOC
    case 540: { // T_START_HEREDOC T_ENCAPSED_AND_WHITESPACE T_END_HEREDOC
        const int32_t n = rule == 539 ? 2 : 3;
        const auto* heredoc = Symbol(n, n).Value.Get<const HereDocTokenValue>();
        ast::LangElement* body;
        if (rule == 539) {
            Span start = Symbol(1, n).Position;
            body = factory_->Literal(Span(start.IsValid() ? start.End() : 0, 0), std::u16string_view(), u"");
        } else {
            auto [value, source] = Symbol(2, n).Value.Strings();
            body = factory_->Literal(Symbol(2, n).Position, value ? std::u16string_view(*value) : u"",
                                     source ? std::u16string_view(*source) : u"");
            body = RemoveHereDocIndentation(body, heredoc);
        }
        auto quote = static_cast<Tokens>(Symbol(1, n).Value.Kind());
        // The lexer always hands the closing marker's value over.
        currentValue_.SetObject(heredoc ? factory_->HeredocExpression(currentPosition_, body, quote, *heredoc) : body);
        return true;
    }
    case 573: { // simple_variable: T_VARIABLE
        const std::u16string* name = Symbol(1, 1).Value.String();
        currentValue_.SetObject(
            factory_->Variable(currentPosition_, VariableName(name ? std::u16string_view(*name) : u""), nullptr, true));
        return true;
    }
    default:
        return false;
    }
}

} // namespace quorvale::php::syntax
