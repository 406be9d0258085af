// The semantic actions: what each grammar rule builds when it is reduced.
#include "parser/Parser.h"

#include "parser/LexerTokenProvider.h"
#include "syntax/FatalErrors.h"
#include "syntax/VariableName.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/HereDocTokenValue.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <limits>

namespace quorvale::php::syntax {

namespace {
constexpr int32_t EnterScopeRule = 496;
// The rules of syntax newer than some levels (`DoLevelAction`).
constexpr int32_t NewDereferencedRule = 559;
constexpr int32_t NewCalledRule = 565;
constexpr int32_t FinalParameterRule = 626;
constexpr int32_t AttributedConstantsRule = 627;
constexpr int32_t ExitScopeRule = 497;
} // namespace

void Parser::MergeDocComments(Span span, std::vector<ast::LangElement*>& statements) {
    if (!adapter_ || adapter_->DocBlocks().Count() == 0)
        return;
    // Most blocks hold no pending doc comment: then the merge would change
    // nothing, and the typed copy of the list is not worth making.
    if (!span.IsValid() ||
        adapter_->DocBlocks().FindFirstIn(span) >= static_cast<int32_t>(adapter_->DocBlocks().Count()))
        return;
    std::vector<ast::Statement*> typed;
    typed.reserve(statements.size());
    for (ast::LangElement* statement : statements)
        if (auto* s = ast::NodeCast<ast::Statement>(statement))
            typed.push_back(s);
    std::size_t before = typed.size();
    adapter_->DocBlocks().Merge(span, typed, [this](Span at, PHPDocBlock* block) {
        return ast::NodeCast<ast::Statement>(factory_->PHPDoc(at, block));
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

ast::LangElement* Parser::FinalizeAttributes(ast::LangElement* node, std::vector<ast::LangElement*>* groups) {
    if (!node || !groups || groups->empty())
        return node;
    std::vector<ast::AttributeGroup*> typed;
    typed.reserve(groups->size());
    for (ast::LangElement* group : *groups)
        if (auto* g = ast::NodeCast<ast::AttributeGroup>(group))
            typed.push_back(g);
    // The list itself stays with the parser, which frees all its lists at the end of the parse.
    ast::AstExtensions::SetAttributes(Arena(), *node, Arena().NewArray(std::span<ast::AttributeGroup* const>(typed)));
    return node;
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
        if (auto* use = ast::NodeCast<ast::VarLikeConstructUse>(node))
            ast::VarLikeConstructUse::NullSafeOperationFlag::SetFlag(*use, true);
    return node;
}

void Parser::ResetLists() {
    argumentLists_.Reset();
    itemLists_.Reset();
    ifStatementLists_.Reset();
    useLists_.Reset();
    completeAliasLists_.Reset();
    contextAliasLists_.Reset();
    // The parser owns every list it lent; all of them are free again, whatever
    // path the parse took.
    GiveBack(nodeLists_, freeNodeLists_);
    GiveBack(stringLists_, freeStringLists_);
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
    auto* expression = ast::NodeCast<ast::Expression>(condition);
    auto* statement = ast::NodeCast<ast::Statement>(body);
    if ((condition && !expression) || (body && !statement))
        throw std::bad_cast();
    return Arena().New<ast::ConditionalStmt>(span, expression, conditionSpan, statement);
}

ast::LangElement* Parser::CreateIfStatement(std::vector<IfStatement>* parts) {
    if (!parts || parts->empty())
        return nullptr;
    ast::ConditionalStmt* next = nullptr;
    for (auto it = parts->rbegin(); it != parts->rend(); ++it) {
        ast::LangElement* body = it->Body;
        if (it->Statements) {
            // The block runs from its ":" to the keyword that closes it, as
            // the other colon blocks do; the part itself from its keyword.
            Span block = it->Colon.IsValid() && it->Span.IsValid() && it->Colon.Start() <= it->Span.End()
                             ? Span::FromBounds(it->Colon.Start(), it->Span.End())
                             : it->Span;
            MergeDocComments(block, *it->Statements);
            body = factory_->ColonBlock(block, *it->Statements, it->ClosingToken);
        }
        ast::ConditionalStmt* clause = NewClause(it->Span, it->Condition, it->ConditionSpan, body);
        clause->SetNext(next);
        next = clause;
    }
    return factory_->If(next);
}

ast::LangElement* Parser::CreateIfStatement(std::vector<IfStatement>* parts, const IfStatement& elsePart) {
    if (!parts)
        parts = ifStatementLists_.New();
    parts->push_back(elsePart);
    return CreateIfStatement(parts);
}

std::vector<Parser::IfStatement>* Parser::FinishColonIfStatement(std::vector<IfStatement>* parts, Span keyword,
                                                                 Tokens token) {
    if (!parts || parts->empty())
        return parts;
    IfStatement& last = parts->back();
    // The part runs up to the keyword that closes it; a keyword before the
    // part's start (never made by the grammar) leaves the span as it is.
    if (Span span = StartToStart(last.Span, keyword); span.IsValid())
        last.Span = span;
    last.ClosingToken = token;
    return parts;
}

ast::LangElement* Parser::FinalizeBlock(Span span, std::vector<ast::LangElement*>* statements, Tokens token) {
    std::vector<ast::LangElement*> none;
    std::vector<ast::LangElement*>& list = statements ? *statements : none;
    MergeDocComments(span, list);
    return factory_->ColonBlock(span, list, token);
}

ast::LangElement* Parser::FinalizeBlock(Span colon, Span closingKeyword, std::vector<ast::LangElement*>* statements,
                                        Tokens token) {
    return FinalizeBlock(StartToStart(colon, closingKeyword), statements, token);
}

Span Parser::StartToStart(Span from, Span to) {
    return from.IsValid() && to.IsValid() && to.Start() >= from.Start() ? Span::FromBounds(from.Start(), to.Start())
                                                                        : Span::Invalid();
}

ast::LangElement* Parser::FinalizeCaseBlock(Span span, std::vector<ast::LangElement*>* statements) {
    std::vector<ast::LangElement*> none;
    std::vector<ast::LangElement*>& list = statements ? *statements : none;
    if (!list.empty() && span.IsValid()) {
        ast::LangElement* last = list.back();
        if (last && last->Span().IsValid() && last->Span().End() >= span.Start()) {
            span = Span::FromBounds(span.Start(), last->Span().End());
            MergeDocComments(span, list);
        }
    }
    return factory_->Block(span, list);
}

Span Parser::CombineSpans(std::initializer_list<Span> spans) {
    int32_t start = -1;
    int32_t end = -1;
    for (Span span : spans) {
        if (!span.IsValid())
            continue;
        if (start == -1 || start > span.Start())
            start = span.Start();
        if (end == -1 || end < span.End())
            end = span.End();
    }
    return start == -1 ? Span::Invalid() : Span::FromBounds(start, end);
}

std::vector<ast::LangElement*>* Parser::StatementsOrNew(const SemanticValueType& value) {
    std::vector<ast::LangElement*>* list = NodeListOf(value);
    return list ? list : NewNodeList();
}

std::vector<Parser::IfStatement>* Parser::IfStatementsOf(const SemanticValueType& value) {
    return value.Object() ? value.Get<std::vector<IfStatement>>() : nullptr;
}

Parser::SwitchObject* Parser::SwitchObjectOrNew(const SemanticValueType& value) {
    if (value.Object())
        return value.Get<SwitchObject>();
    return &switchObjects_.emplace_back(NewNodeList());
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

Name Parser::NameOf(const std::u16string* text) const {
    if (!text)
        return Name(std::u16string_view());
    if (adapter_)
        if (const Name* stored = adapter_->StoredName(text))
            return *stored;
    return Name(std::u16string_view(*text));
}

QualifiedName Parser::NameFromParts(const std::vector<const std::u16string*>& parts, bool fullyQualified) const {
    if (parts.empty())
        return QualifiedName(Name::EmptyBaseName(), std::vector<Name>(), fullyQualified);
    std::vector<Name> names;
    names.reserve(parts.size() - 1);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        names.push_back(NameOf(parts[i]));
    return QualifiedName(NameOf(parts.back()), std::move(names), fullyQualified);
}

VariableName Parser::VariableNameOf(const std::u16string* text) const {
    if (!text)
        return VariableName(std::u16string_view());
    if (adapter_)
        if (const Name* stored = adapter_->StoredName(text))
            return VariableName(*stored);
    return VariableName(std::u16string_view(*text));
}

// Dispatch.

// Inlined into `DoAction`: one call from the engine to the group's function.
[[gnu::always_inline]] inline bool Parser::DoGroupAction(ActionGroup group, int32_t rule) {
    switch (group) {
    case ActionGroup::Structure:
        return DoStructureAction(rule);
    case ActionGroup::Statement:
        return DoStatementAction(rule);
    case ActionGroup::Function:
        return DoFunctionAction(rule);
    case ActionGroup::ClassDeclaration:
        return DoClassDeclarationAction(rule);
    case ActionGroup::ClassMember:
        return DoClassMemberAction(rule);
    case ActionGroup::TraitUse:
        return DoTraitUseAction(rule);
    case ActionGroup::Variable:
        return DoVariableAction(rule);
    case ActionGroup::Expression:
        return DoExpressionAction(rule);
    case ActionGroup::Unknown:
    case ActionGroup::None:
    case ActionGroup::Scope:
    case ActionGroup::Level:
        break;
    }
    return false;
}

void Parser::DoAction(int32_t rule) {
    // Each group of rules has its own function, and which group knows a rule
    // is fixed by the groups' switches. The first reduction of a rule tries
    // them in order and the first that knows the rule runs it; the table then
    // sends every later reduction, on any thread, straight to that group. The
    // scope markers have their group from the start: they count without a
    // factory too, and the one table read serves them as well.
    const auto group =
        static_cast<ActionGroup>(ruleGroups_[static_cast<std::size_t>(rule)].load(std::memory_order_relaxed));
    if (group == ActionGroup::Scope) {
        scope_ += rule == EnterScopeRule ? 1 : -1;
        return;
    }
    if (group == ActionGroup::Level) [[unlikely]] {
        DoLevelAction(rule);
        return;
    }
    if (!factory_)
        return;
    if (group == ActionGroup::Unknown) [[unlikely]]
        LearnGroupAndDoAction(rule);
    else if (group != ActionGroup::None)
        DoGroupAction(group, rule);
    // Rules without an action keep the engine's default value: $1 for one
    // symbol, the empty value otherwise. Once learnt, the engine no longer
    // calls for them (`ActionlessRuleTable`).
}

void Parser::LearnGroupAndDoAction(int32_t rule) {
    auto group = ActionGroup::None;
    for (auto g = static_cast<uint8_t>(ActionGroup::Structure); g < static_cast<uint8_t>(ActionGroup::None); ++g)
        if (DoGroupAction(static_cast<ActionGroup>(g), rule)) {
            group = static_cast<ActionGroup>(g);
            break;
        }
    ruleGroups_[static_cast<std::size_t>(rule)].store(static_cast<uint8_t>(group), std::memory_order_relaxed);
    if (group == ActionGroup::None)
        ActionlessRuleTable()[static_cast<std::size_t>(rule)].store(1, std::memory_order_relaxed);
}

std::atomic<uint8_t>* Parser::RuleGroupTable() {
    static const std::unique_ptr<std::atomic<uint8_t>[]> groups = [] {
        auto table = std::make_unique<std::atomic<uint8_t>[]>(RuleTable().size());
        for (int32_t rule : {EnterScopeRule, ExitScopeRule})
            table[static_cast<std::size_t>(rule)].store(static_cast<uint8_t>(ActionGroup::Scope),
                                                        std::memory_order_relaxed);
        for (int32_t rule : {NewDereferencedRule, NewCalledRule, FinalParameterRule, AttributedConstantsRule})
            table[static_cast<std::size_t>(rule)].store(static_cast<uint8_t>(ActionGroup::Level),
                                                        std::memory_order_relaxed);
        return table;
    }();
    return groups.get();
}

void Parser::RejectAt(Span position, std::u16string_view text) {
    adapter_->ReportErrorAt(nullptr, position, text);
    throw LevelRejection{};
}

void Parser::DoLevelAction(int32_t rule) {
    const auto atLeast = [this](LanguageFeatures level) { return (features_ & level) == level; };
    switch (rule) {
    case NewDereferencedRule: // dereferencable: new_dereferenceable
    case NewCalledRule:       // callable_expr: new_dereferenceable
        // A member, item or call of a `new` without parentheses around it:
        // PHP before 8.4 stops at the token after the `new` expression, the
        // look-ahead the reduction was made on.
        if (!atLeast(LanguageFeatures::PhpLevel84))
            RejectAt(adapter_->TokenPosition(), adapter_->TokenTextSpan());
        return;
    case FinalParameterRule: // property_modifier: T_FINAL
        if (!atLeast(LanguageFeatures::PhpLevel85))
            RejectAt(currentPosition_, u"final");
        break;
    case AttributedConstantsRule: // top_statement: attributes T_CONST const_list ;
        // Before 8.0 "#[" opens a comment in PHP, and what follows it is fine.
        if (atLeast(LanguageFeatures::PhpLevel80) && !atLeast(LanguageFeatures::PhpLevel85))
            RejectAt(Symbol(2, 4).Position, u"const");
        break;
    default:
        break;
    }
    if (!factory_)
        return;
    if (rule == FinalParameterRule)
        DoFunctionAction(rule);
    else
        DoStructureAction(rule);
}

std::atomic<uint8_t>* Parser::ActionlessRuleTable() {
    static const std::unique_ptr<std::atomic<uint8_t>[]> marks =
        std::make_unique<std::atomic<uint8_t>[]>(RuleTable().size());
    return marks.get();
}

std::u16string_view Parser::LiteralText(Span at) const {
    // The source text of a literal is the token's own text while the token is
    // still the adapter's current one (a default reduction right after it).
    return adapter_ && adapter_->TokenPosition() == at ? adapter_->TokenTextSpan() : std::u16string_view();
}

} // namespace quorvale::php::syntax
