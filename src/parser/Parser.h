// The PHP parser: the grammar's tables over the shift-reduce engine, with the state of one parse.
#pragma once

#include "parser/CompliantLexer.h"
#include "parser/ContextAlias.h"
#include "parser/INodesFactory.h"
#include "parser/ShiftReduceParser.h"
#include "syntax/EmptyErrorSink.h"
#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/QualifiedName.h"
#include "syntax/SemanticValueType.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Span.h"

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::syntax {

// The engine knows the adapter's and the parser's types: its calls to them
// are direct.
class Parser final : public ShiftReduceParser<SemanticValueType, Span, CompliantLexer, Parser> {
    friend class ShiftReduceParser<SemanticValueType, Span, CompliantLexer, Parser>;

public:
    using PrimitiveType = ast::PrimitiveTypeRef::PrimitiveType;
    using PrimitiveTypeMap = std::unordered_map<QualifiedName, PrimitiveType>;
    /// The primitive type names a language level adds; keys are simple names
    /// and compare ignoring case.
    struct PrimitiveTypeLevel {
        LanguageFeatures Mask;
        const PrimitiveTypeMap* Names;
    };

    Parser();

    /// Parses the whole token stream of `lexer` through a token adapter at
    /// the level `language`. The first syntax error is reported by the
    /// provider and ends the parse; the result is then null. The result is
    /// the root that the start rule's action made.
    ast::LangElement* Parse(TokenProvider* lexer, LanguageFeatures language, IErrorSink<Span>* errors = nullptr);
    /// The same, building the tree through `factory`. Without a factory the
    /// actions only keep the scope counter and the result is null. The few
    /// pieces the parser makes itself (the clauses of an if chain) go to
    /// `arena`, the tree's; without one they live as long as the parser.
    ast::LangElement* Parse(TokenProvider* lexer, INodesFactory* factory, LanguageFeatures language,
                            IErrorSink<Span>* errors = nullptr, ast::NodeArena* arena = nullptr);

    /// The naming contexts the last parse made; the tree and the unit refer to
    /// them, so whoever keeps the tree takes them over.
    std::vector<std::unique_ptr<NamingContext>> TakeNamingContexts() { return std::move(namingContexts_); }

    // Names and namespaces while parsing.
    /// The top of the naming-context stack.
    NamingContext* namingContext() const;
    bool IsInGlobalNamespace() const;
    /// Pushes a fresh context whose namespace is the parts (none when null or empty).
    void SetNamingContext(const std::vector<const std::u16string*>* parts);
    void ResetNamingContext();
    /// Pops the context of the last brace-less namespace, once one was seen.
    void AssignNamingContext();
    /// Moves the statements after each brace-less namespace into its body and
    /// reports a mix of the two namespace forms.
    void AssignStatements(std::vector<ast::LangElement*>& statements);
    ast::LangElement* EmptyNamespaceBody(Span span);
    static QualifiedName MergeWithCurrentNamespace(const std::optional<QualifiedName>& currentNamespace,
                                                   const std::vector<const std::u16string*>& parts);
    bool TryTranslateAlias(const QualifiedName& name, QualifiedName& result) const;
    bool TryTranslateAny(const QualifiedName& name, QualifiedName& result) const;
    TranslatedQualifiedName TranslateQNRFunction(const QualifiedNameRef& name) const;
    TranslatedQualifiedName TranslateQNRConstant(const QualifiedNameRef& name) const;
    TranslatedQualifiedName TranslateFallbackQualifiedName(const QualifiedNameRef& name, AliasKind kind) const;

    /// Registers a clause of a plain use statement under the current use kind.
    ast::SimpleUse* AddAlias(const CompleteAlias& alias);
    /// Registers a clause in the top context (a repeated alias is reported
    /// and the later import wins) and makes its node.
    ast::SimpleUse* AddAlias(const ContextAlias& alias);
    /// A group: each clause's name is the prefix followed by the clause's
    /// name; null clauses (a trailing comma) are skipped.
    ast::GroupUse* AddAliases(Span span, const std::vector<const std::u16string*>& prefix, Span prefixSpan,
                              std::span<const CompleteAlias* const> clauses, bool fullyQualified);
    ast::GroupUse* AddAliases(Span span, const std::vector<const std::u16string*>& prefix, Span prefixSpan,
                              std::span<const ContextAlias* const> clauses, bool fullyQualified);
    AliasKind CurrentUseKind() const noexcept { return currentUseKind_; }

    // Declared types.
    /// Whether a class-like declaration is open around the current rule.
    bool IsInClassContext() const noexcept;
    /// A written type name: reserved names, then (when allowed) the primitive
    /// names of the parse's level, else a class name resolved through the aliases.
    ast::TypeRef* CreateTypeRef(const QualifiedNameRef& name, bool allowPrimitive);
    ast::TypeRef* CreateNamedTypeRef(Span span, const QualifiedName& name);
    /// A class reference or a translated one as is; anything else (an
    /// unresolved reserved name) is reported and replaced by a named reference.
    ast::TypeRef* ConvertToNamedTypeRef(ast::TypeRef* type);

    /// Strips the closing marker's indentation from every line of a heredoc
    /// body and reports (once) a line or interpolation that lacks it. Lines
    /// end at CR and LF only, as in PHP. Needs a factory.
    ast::LangElement* RemoveHereDocIndentation(ast::LangElement* body, const HereDocTokenValue* heredoc);

    /// Makes the object ready for another parse.
    void Clear();
    /// Lets go of everything the last parse referred to (token source,
    /// factory, sink, arena) and of its per-parse data, but keeps the list
    /// stores and the primitive type names: a parser waiting for its next
    /// parse holds nothing of another's.
    void Release();

    /// The grammar's tables, built once per process on first use and shared
    /// read-only by every parser.
    static const std::vector<State>& StateTable();
    static const std::vector<Rule>& RuleTable();
    static const std::vector<RuleShape>& RuleShapeTable();
    /// The states' lookups in the engine's packed form.
    static const PackedTables& PackedTable();
    static const std::vector<std::string>& NonterminalNameTable();
    /// The seven level tables of primitive type names, oldest level first.
    static std::span<const PrimitiveTypeLevel> PrimitiveTypeLevels();

    /// The primitive type names of this parser's level: the union of the level
    /// tables wholly contained in its features, built on first use and kept
    /// until `Clear`.
    const PrimitiveTypeMap& PrimitiveTypes();

    /// The token's name in `Tokens`, or the character form of a code without one.
    std::string TerminalToString(int32_t token) const override;
    /// From `first`'s start to `last`'s end; an invalid position gives the other.
    /// Here rather than out of line: the engine calls it on most reductions.
    Span CombinePositions(const Span& first, const Span& last) const override {
        if (last.Length() < 0)
            return first;
        if (first.Length() < 0)
            return last;
        return Span(first.Start(), last.Start() + last.Length() - first.Start());
    }

    CompliantLexer* TokenAdapter() const noexcept { return adapter_.get(); }
    LanguageFeatures Features() const noexcept { return features_; }
    IErrorSink<Span>& Errors() const noexcept { return *errors_; }
    bool isConditional() const noexcept { return scope_ != 0; }

protected:
    /// The semantic action of each rule; the markers enter_scope (496) and
    /// exit_scope (497) keep the scope counter.
    void DoAction(int32_t rule) override;

private:
    template <class T>
    using ListStore = std::vector<std::unique_ptr<std::vector<T>>>;
    /// Lists of one element type: the lent ones and the free ones.
    template <class T>
    struct Lists {
        ListStore<T> Lent, Free;
        std::vector<T>* New();
        void Reset();
    };

    /// Lists the actions fill. The parser owns every list it lends, so a list
    /// comes back on every path; `ResetLists` makes all of them free again.
    template <class T>
    std::vector<T>* NewList(ListStore<T>& lent, ListStore<T>& free);
    /// Makes the lent lists free again. A parser lives on across parses, so
    /// the free store is bounded: lists beyond the bound, or grown large by
    /// one big file, are dropped instead of kept.
    template <class T>
    static void GiveBack(ListStore<T>& lent, ListStore<T>& free);
    static constexpr std::size_t MaxFreeLists = 1024;
    static constexpr std::size_t MaxFreeListCapacity = 64;
    void ResetLists();
    std::vector<ast::LangElement*>* NewNodeList() { return NewList(nodeLists_, freeNodeLists_); }
    std::vector<const std::u16string*>* NewStringList() { return NewList(stringLists_, freeStringLists_); }
    /// Null for an empty cell (a rule whose action is not built).
    static std::vector<ast::LangElement*>* NodeListOf(const SemanticValueType& value);
    static std::vector<const std::u16string*>* StringListOf(const SemanticValueType& value);
    NodeList Nodes(const SemanticValueType& value) const;
    const std::u16string* Intern(std::u16string_view text);
    QualifiedName NameFromParts(const std::vector<const std::u16string*>& parts, bool fullyQualified) const;
    /// The name of a token text, sharing the provider's stored name where it
    /// keeps one (no copy, the hash made once per text); null reads as the
    /// empty name.
    Name NameOf(const std::u16string* text) const;
    /// The variable name of a token text, sharing the provider's stored name
    /// where it keeps one; null reads as the empty name.
    VariableName VariableNameOf(const std::u16string* text) const;
    ast::NodeArena& Arena();
    /// From the first's start to the second's end; an invalid span gives the other.
    static Span CombineSpans(Span first, Span second);
    static Span CombineSpans(Span first, Span second, Span third) {
        return CombineSpans(first, CombineSpans(second, third));
    }
    ast::ConditionalStmt* NewClause(Span span, ast::LangElement* condition, Span conditionSpan, ast::LangElement* body);
    /// Inserts the unattached doc comments inside `span` into the list as
    /// doc-comment statements, in source order.
    void MergeDocComments(Span span, std::vector<ast::LangElement*>& statements);
    /// `Block` over the list, with the stray doc comments inside the span merged in.
    ast::LangElement* FinalizeBlock(Span span, std::vector<ast::LangElement*>* statements);
    /// The arguments as an arena array with the span of their parentheses.
    ast::CallSignature FinalizeCallSignature(Span span, const std::vector<ast::ActualParam>* arguments);
    const QualifiedNameRef* KeepName(Span span, QualifiedName name);
    /// Marks a member access written with "?->".
    static ast::LangElement* AdjustNullSafeOperator(ast::LangElement* node, int32_t operatorToken);
    static std::optional<QualifiedName> NamespaceFromParts(const std::vector<const std::u16string*>* parts);
    void ResetState();
    /// The source text of the token at `at` while it is still the adapter's
    /// current one; empty otherwise.
    std::u16string_view LiteralText(Span at) const;
    /// The groups of actions in the order they are tried; `Unknown` until a
    /// rule's first reduction, `None` for a rule no group knows. `Scope`, the
    /// two scope markers, and `Level`, the rules of syntax newer than some
    /// levels, are set from the start and never tried.
    enum class ActionGroup : uint8_t {
        Unknown,
        Structure,
        Statement,
        Function,
        ClassDeclaration,
        ClassMember,
        TraitUse,
        Variable,
        Expression,
        None,
        Scope,
        Level
    };
    /// Runs the rule's action of the group; false when the group does not know the rule.
    bool DoGroupAction(ActionGroup group, int32_t rule);
    /// A rule's first reduction: tries the groups in order, runs the first
    /// that knows the rule and notes it. Out of line, so that the common path
    /// of `DoAction` stays small.
    [[gnu::noinline]] void LearnGroupAndDoAction(int32_t rule);
    /// Each rule's group as learnt so far, shared by every parser of the process.
    static std::atomic<uint8_t>* RuleGroupTable();
    /// The engine's marks of the rules learnt to have no action (group
    /// `None`), shared the same way: their reductions skip `DoAction`.
    static std::atomic<uint8_t>* ActionlessRuleTable();
    /// A rule of syntax newer than some levels: below its level the
    /// reduction ends the parse with the syntax error PHP reports there (no
    /// tree), otherwise the rule's own action runs, if it has one.
    [[gnu::noinline]] void DoLevelAction(int32_t rule);
    /// Thrown by `RejectAt`; the parse ends as after any other syntax error.
    struct LevelRejection {};
    /// Reports the syntax error at the token and ends the parse.
    [[noreturn]] void RejectAt(Span position, std::u16string_view text);
    bool DoStructureAction(int32_t rule);
    bool DoStatementAction(int32_t rule);
    bool DoFunctionAction(int32_t rule);
    bool DoVariableAction(int32_t rule);
    bool DoExpressionAction(int32_t rule);

    // The members each group of actions adds for itself.
#include "parser/ParserClassMembers.inc"
#include "parser/ParserExpressionMembers.inc"
#include "parser/ParserFunctionMembers.inc"
#include "parser/ParserStatementMembers.inc"
#include "parser/ParserVariableMembers.inc"

    std::atomic<uint8_t>* ruleGroups_ = RuleGroupTable();
    INodesFactory* factory_ = nullptr;
    std::vector<std::unique_ptr<NamingContext>> namingContexts_;
    std::vector<NamingContext*> namingStack_;
    ast::NamespaceDecl* currentSimpleNamespace_ = nullptr;
    AliasKind currentUseKind_ = AliasKind::Type;
    ListStore<ast::LangElement*> nodeLists_, freeNodeLists_;
    ListStore<const std::u16string*> stringLists_, freeStringLists_;
    Lists<ast::UseBase*> useLists_;
    Lists<const CompleteAlias*> completeAliasLists_;
    Lists<const ContextAlias*> contextAliasLists_;
    Lists<ast::ActualParam> argumentLists_;
    Lists<ast::ArrayItem> itemLists_;
    std::deque<QualifiedNameRef> names_;
    std::deque<CompleteAlias> completeAliases_;
    std::deque<ContextAlias> contextAliases_;
    ast::NodeArena* arena_ = nullptr;
    std::unique_ptr<ast::NodeArena> ownArena_;
    std::deque<std::u16string> strings_;
    std::unique_ptr<CompliantLexer> adapter_;
    LanguageFeatures features_{};
    EmptyErrorSink<Span> emptySink_;
    IErrorSink<Span>* errors_ = &emptySink_;
    ast::LangElement* result_ = nullptr;
    std::optional<PrimitiveTypeMap> primitiveTypes_;
    int32_t scope_ = 0;
};

template <class T>
inline std::vector<T>* Parser::NewList(ListStore<T>& lent, ListStore<T>& free) {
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
inline std::vector<T>* Parser::Lists<T>::New() {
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
inline void Parser::GiveBack(ListStore<T>& lent, ListStore<T>& free) {
    for (auto& list : lent)
        if (free.size() < MaxFreeLists && list->capacity() <= MaxFreeListCapacity)
            free.push_back(std::move(list));
    lent.clear();
}

template <class T>
inline void Parser::Lists<T>::Reset() {
    GiveBack(Lent, Free);
}

} // namespace quorvale::php::syntax
