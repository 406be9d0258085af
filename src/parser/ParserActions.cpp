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
} // namespace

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
    // Each group of rules has its own function; the first that knows the rule runs it.
    if (DoStructureAction(rule) || DoStatementAction(rule) || DoFunctionAction(rule) || DoClassAction(rule) ||
        DoVariableAction(rule))
        return;
    DoExpressionAction(rule);
    // Rules without an action keep the engine's default value: $1 for one
    // symbol, the empty value otherwise.
}

std::u16string_view Parser::LiteralText(Span at) const {
    // The source text of a literal is the token's own text while the token is
    // still the adapter's current one (a default reduction right after it).
    return adapter_ && adapter_->TokenPosition() == at ? adapter_->TokenTextSpan() : std::u16string_view();
}

} // namespace quorvale::php::syntax
