/*
 * Holds the numbered grammar that recognises the code around a caret, and selects the entries that
 * apply in a given context. Building blocks turn tokens into values, expression entries turn those
 * into syntax nodes labelled with text, and the NodeInfo entries turn both into the record of the
 * caret element. The table is built once and shared; each Language object only decides the
 * presence conditions for its own context, combines the matching bit masks and caches the
 * resulting lookup. An action reads its captures by position and returns nullopt to refuse a
 * match, so the slot numbers in an action must follow its rule text.
 */
#include "codesense/parser/Language.h"

#include "codesense/parser/AstNodeText.h"
#include "codesense/parser/NodeInfo.h"
#include "codesense/parser/Parser.h"
#include "codesense/parser/ParserFactory.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "codesense/parser/rules/FnParamRule.h"
#include "codesense/parser/rules/GlobalUseRule.h"
#include "codesense/parser/rules/LookupTokenRule.h"
#include "codesense/parser/rules/ParenthesisRule.h"
#include "codesense/parser/rules/QualifiedNameRule.h"
#include "codesense/parser/rules/SymbolsRule.h"
#include "codesense/parser/rules/TerminalSymbolRule.h"
#include "nodes/Routines.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace quorvale::php::codesense::parser {

using rules::SymbolsRule;
using rules::TerminalSymbolRule;
using syntax::QualifiedName;
using syntax::Span;
using syntax::Tokens;
namespace ast = syntax::ast;

namespace {

using Args = std::span<const RuleValue>;
using Result = std::optional<RuleValue>;

// A value of another type reads as empty text. Actions rely on this for optional parts: a missing
// capture can be compared with "(" or "::" without a null test first.
std::u16string_view TextOf(const RuleValue& value) {
    if (auto* text = std::get_if<std::u16string_view>(&value))
        return *text;
    return {};
}

// A missing or different value gives the invalid span, which FromTo and the IsValid tests then
// handle.
Span SpanOf(const RuleValue& value) {
    if (auto* span = std::get_if<Span>(&value))
        return *span;
    return Span::Invalid();
}

ast::LangElement* NodeOf(const RuleValue& value) {
    if (auto* node = std::get_if<ast::LangElement*>(&value))
        return *node;
    return nullptr;
}

// The result is null both when there is no node and when the node is not an expression, so callers
// need one test for the two cases.
ast::Expression* ExpressionOf(const RuleValue& value) {
    return dynamic_cast<ast::Expression*>(NodeOf(value));
}

const QualifiedNameInfo* NameOf(const RuleValue& value) {
    if (auto* info = std::get_if<const QualifiedNameInfo*>(&value))
        return *info;
    return nullptr;
}

std::span<const ast::ActualParam> ArgumentsOf(const RuleValue& value) {
    if (auto* list = std::get_if<ArgumentList>(&value))
        return list->Items;
    return {};
}

// A missing argument list gives the empty signature and ignores the span. A present list without
// items still carries the span, so `foo()` and a bare `foo` stay distinct.
ast::CallSignature SignatureOf(const RuleValue& value, Span span = Span::Invalid()) {
    if (IsNull(value))
        return ast::CallSignature::Empty();
    return ast::CallSignature(ArgumentsOf(value), span);
}

// A node without a label gives the empty string, so callers can append to the result without a
// test.
std::u16string TextOfNode(const ast::LangElement* node) {
    if (auto text = AstNodeText::GetText(node))
        return std::u16string(*text);
    return std::u16string();
}

/// The object left of "->" becomes the member's owner only when it is a
/// variable-like construct; anything else leaves the member without one.
ast::Expression* OwnerOf(ast::LangElement* object) {
    return dynamic_cast<ast::VarLikeConstructUse*>(object) ? static_cast<ast::Expression*>(object) : nullptr;
}

std::u16string_view WithoutDollar(std::u16string_view variable) {
    return !variable.empty() && variable.front() == u'$' ? variable.substr(1) : variable;
}

// Joins two spans but tolerates one that is invalid by returning the other. When both are invalid
// the result is invalid too.
Span FromTo(Span first, Span last) {
    if (!first.IsValid())
        return last;
    if (!last.IsValid())
        return first;
    return Parser::CombineSafe(first, last);
}

// The parameter type converts each node to LangElement*, the alternative that NodeOf looks for in
// the value.
RuleValue Node(ast::LangElement* node) {
    return RuleValue(node);
}

template <class T>
RuleValue Labelled(Parser& parser, T* node, std::u16string_view text) {
    // The label is what the next expression entry extends: `$a` is labelled first, then `->b` is
    // appended to give `$a->b`. A node returned without a label would make the text of everything
    // built on it begin in the middle.
    return Node(AstNodeText::SetText(parser.Arena(), static_cast<ast::LangElement*>(node), text));
}

/// A magic constant written as a name (the lexer reads "__PROPERTY__" as one
/// below 8.4); the kind, or none.
std::optional<ast::PseudoConstUse::Types> MagicConstantType(const QualifiedName& name) {
    // A name with a namespace part is never a magic constant. The comparison below ignores ASCII
    // case, so `__property__` is found as well as `__PROPERTY__`.
    if (!name.IsSimpleName())
        return std::nullopt;
    using Types = ast::PseudoConstUse::Types;
    for (Types type : {Types::Line, Types::File, Types::Class, Types::Trait, Types::Function, Types::Method,
                       Types::Property, Types::Namespace, Types::Dir})
        if (text::EqualsIgnoreAsciiCase(ast::PseudoConstUse::TypeToDefaultString(type), name.Name().View()))
            return type;
    return std::nullopt;
}

/// The presence conditions of the table, one class per distinct condition.
enum class Condition : uint8_t {
    Always,
    InType,          // IsInTypeDeclaration
    PropertyEnded,   // in a type, after a property's initializer (or name), in its global code
    InEnum,          // in an enum's body
    GlobalNotInType, // the file's global code outside a type body
    InTypeOrGlobal,  // a type body or the file's global code
    HasType,         // anywhere inside a type declaration
    FunctionLike,    // a function, method or closure
    NotFunctionLike, // the other routines
    NotInType,       // not directly in a type body
    // Not a condition; it gives the size of the arrays that are indexed by this enum, so it has to
    // stay last.
    Count,
};

// Ties the entry numbers to their conditions, so giving an entry another number also changes when
// it is present unless this function follows. Numbers not listed are present in every context: 80
// needs a type body, while 83 falls through to Always.
Condition ConditionOf(int32_t number) noexcept {
    if (number == 38 || number == 39 || (number >= 67 && number <= 77) || number == 80)
        return Condition::InType;
    if (number == 78)
        return Condition::PropertyEnded;
    if (number == 79)
        return Condition::InEnum;
    if (number == 81 || number == 82)
        return Condition::GlobalNotInType;
    if (number == 89)
        return Condition::InTypeOrGlobal;
    if (number >= 90 && number <= 93)
        return Condition::HasType;
    if (number == 94)
        return Condition::FunctionLike;
    if (number == 95)
        return Condition::NotFunctionLike;
    if (number >= 103 && number <= 105)
        return Condition::NotInType;
    return Condition::Always;
}

using EntryBits = std::bitset<RuleLookup::MaxEntries>;

// The grammar with the rule objects it owns. The entries hold raw pointers into `owned`; since
// each rule lives on the heap, neither the growth of the vectors nor moving the whole table
// disturbs those pointers.
struct RuleTable {
    std::vector<std::unique_ptr<rules::BaseRule>> owned;
    std::vector<RuleEntry> entries;
    std::shared_ptr<const RuleLookup::Grouping> grouping;
    /// Per condition, the entries (by place in the grouping) it decides.
    std::array<EntryBits, static_cast<std::size_t>(Condition::Count)> masks{};

    void Add(int32_t number, std::string_view symbol, std::unique_ptr<rules::BaseRule> rule) {
        // The raw pointer has to be taken before the next line moves the owner away.
        entries.push_back(RuleEntry{SymbolTable::Intern(symbol), rule.get(), number});
        owned.push_back(std::move(rule));
    }
    // In a rule text `|` separates alternatives, `?` marks a part that may be missing, and `@`
    // adds the part's span in a slot after its value. So `T_NEW@ QualifiedName ()?` fills a[0] and
    // a[1] for the keyword, a[2] for the name and a[3] for the arguments; a missing part still
    // takes its slot.
    void Add(int32_t number, std::string_view symbol, std::string_view text, SymbolsRule::Action action) {
        Add(number, symbol, std::make_unique<SymbolsRule>(text, std::move(action)));
    }
    void Terminal(int32_t number, std::string_view symbol, int32_t token) {
        Add(number, symbol, std::make_unique<TerminalSymbolRule>(token));
    }
    void Terminal(int32_t number, std::string_view symbol, std::initializer_list<Tokens> tokens) {
        Add(number, symbol, std::make_unique<TerminalSymbolRule>(tokens));
    }
};

// The value of productions whose content nobody reads. It is an empty text and not nullopt,
// because nullopt would refuse the match.
Result Empty(Parser&, Args) {
    return RuleValue(std::u16string_view(u"", 0));
}

// Entries 1 to 39: tokens and small phrases that the later entries name in their rule texts.
// Several entries with the same symbol are alternatives for it.
void AddBuildingBlocks(RuleTable& t) {
    t.Add(1, "QualifiedName", std::make_unique<rules::QualifiedNameRule>());
    // `self`, `parent` and `static` are tokens of their own, so they are turned into a name here.
    // The single keyword span serves as both spans of the name.
    t.Add(2, "QualifiedName", "T_SELF|T_PARENT|T_STATIC@", [](Parser& p, Args a) -> Result {
        const Span span = SpanOf(a[1]);
        auto* info = p.Arena().New<QualifiedNameInfo>(QualifiedNameExtension::MakeQN(TextOf(a[0])), span, span);
        return RuleValue(static_cast<const QualifiedNameInfo*>(info));
    });
    t.Add(3, "()", std::make_unique<rules::ParenthesisRule>(u'(', u')'));
    t.Add(4, "[]", std::make_unique<rules::ParenthesisRule>(u'[', u']'));
    t.Add(5, "{}", std::make_unique<rules::ParenthesisRule>(u'{', u'}'));
    t.Terminal(6, "->", {Tokens::T_OBJECT_OPERATOR, Tokens::T_NULLSAFE_OBJECT_OPERATOR});
    t.Terminal(7, "::", static_cast<int32_t>(Tokens::T_DOUBLE_COLON));
    t.Terminal(8, ":", ':');
    t.Terminal(9, ",", ',');
    t.Terminal(10, ";", ';');
    t.Terminal(11, "{", '{');
    t.Terminal(12, "}", '}');
    t.Terminal(13, "(", '(');
    t.Terminal(14, "[", '[');
    t.Terminal(15, "&",
               {Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG});
    t.Terminal(16, "as", static_cast<int32_t>(Tokens::T_AS));
    t.Terminal(17, "=", '=');
    t.Terminal(18, "=>", static_cast<int32_t>(Tokens::T_DOUBLE_ARROW));
    t.Terminal(19, "insteadof", static_cast<int32_t>(Tokens::T_INSTEADOF));
    t.Terminal(20, "identifier", static_cast<int32_t>(Tokens::T_STRING));
    // Keywords that may also be member names, as in `$x->list` or `Foo::new`. Without this entry
    // such members would not be read as identifiers.
    t.Terminal(21, "identifier", {Tokens::T_ECHO,         Tokens::T_EVAL,    Tokens::T_PRINT,        Tokens::T_EXIT,
                                  Tokens::T_EMPTY,        Tokens::T_DECLARE, Tokens::T_CLONE,        Tokens::T_NEW,
                                  Tokens::T_FOR,          Tokens::T_FOREACH, Tokens::T_DEFAULT,      Tokens::T_REQUIRE,
                                  Tokens::T_REQUIRE_ONCE, Tokens::T_INCLUDE, Tokens::T_INCLUDE_ONCE, Tokens::T_ISSET,
                                  Tokens::T_UNSET,        Tokens::T_FUNC_C,  Tokens::T_CLASS_C,      Tokens::T_METHOD_C,
                                  Tokens::T_PROPERTY_C,   Tokens::T_NS_C,    Tokens::T_TRAIT_C,      Tokens::T_DIR,
                                  Tokens::T_FILE,         Tokens::T_LINE,    Tokens::T_LIST});
    // Accepting blanks in place of a name lets one rule serve both a half-typed name and a caret
    // where nothing is typed yet. The record helpers later tell the two apart with IsBlank.
    t.Add(22, "identifierOrWs", "identifier", [](Parser&, Args a) -> Result { return a[0]; });
    t.Terminal(23, "identifierOrWs", static_cast<int32_t>(Tokens::T_WHITESPACE));
    // Each round takes one variable and its comma, so the list covers only finished items. In `$a,
    // $b, $c` it holds `$a, $b,` and leaves `$c` for the rule that uses the list.
    t.Add(24, "VariableList", "VariableList? T_VARIABLE ,", Empty);
    t.Add(25, "lookup", std::make_unique<rules::LookupTokenRule>());
    t.Add(26, "T_STATIC", "T_STRING", [](Parser&, Args a) -> Result {
        // Only the exact spelling: "Static" as a name is not the keyword.
        if (TextOf(a[0]) != u"static")
            return std::nullopt;
        return a[0];
    });
    t.Add(27, "QualifiedNameOrWs", "QualifiedName", [](Parser&, Args a) -> Result { return a[0]; });
    t.Add(28, "QualifiedNameOrWs", "T_WHITESPACE@", [](Parser& p, Args a) -> Result {
        // Blanks stand for an empty name, placed at the end of the blanks but not beyond the
        // caret. With blanks from 4 to 9 and the caret at 6 the name is at 6; with the caret at 12
        // it is at 9. A negative place throws.
        const int32_t at = std::min(SpanOf(a[1]).End(), p.Offset());
        if (at < 0)
            throw ArgumentOutOfRangeException("start");
        return RuleValue(static_cast<const QualifiedNameInfo*>(p.Arena().New<QualifiedNameInfo>(at)));
    });
    // The list begins with the blanks of the next entry and grows by one name and comma per round.
    // In `use A, B, C` it takes `A, B,` and leaves `C`, the name at the caret, to the using rule.
    t.Add(29, "QualifiedNamesOrWs", "QualifiedNamesOrWs QualifiedName ,", Empty);
    t.Add(30, "QualifiedNamesOrWs", "T_WHITESPACE", Empty);
    // Takes the finished members of a type together with their `|` or `&`. For `int|string|Fo` it
    // covers `int|string|`, so that `Fo` can still be captured on its own.
    t.Add(31, "UnionType", "UnionType? T_ARRAY|QualifiedName T_PIPE|&", Empty);
    t.Add(32, "global", std::make_unique<rules::GlobalUseRule>());
    t.Add(33, "extends", "T_EXTENDS QualifiedName", [](Parser&, Args a) -> Result { return a[1]; });
    // The value is the keyword, not the list of names; rules that use this symbol only need to
    // know that the clause is there.
    t.Add(34, "implements", "T_IMPLEMENTS QualifiedNamesOrWs", [](Parser&, Args a) -> Result { return a[0]; });
    t.Add(35, "fnparam", std::make_unique<rules::FnParamRule>());
    // Only a value held as plain text is accepted; a token that carries another kind of value is
    // refused.
    t.Add(36, "''", "T_CONSTANT_ENCAPSED_STRING", [](Parser&, Args a) -> Result {
        if (!std::holds_alternative<std::u16string_view>(a[0]))
            return std::nullopt;
        return a[0];
    });
    // Some of these tokens, such as T_NEW, T_CLONE and T_DEFAULT, are also listed under
    // "identifier" in entry 21, so rules naming either symbol can match them.
    t.Terminal(37, "keyword", {Tokens::T_CLASS,      Tokens::T_INTERFACE,   Tokens::T_TRAIT,      Tokens::T_ENUM,
                               Tokens::T_FUNCTION,   Tokens::T_FN,          Tokens::T_NEW,        Tokens::T_YIELD,
                               Tokens::T_TRY,        Tokens::T_CATCH,       Tokens::T_THROW,      Tokens::T_FINALLY,
                               Tokens::T_NAMESPACE,  Tokens::T_FINAL,       Tokens::T_ABSTRACT,   Tokens::T_VAR,
                               Tokens::T_CONST,      Tokens::T_PUBLIC,      Tokens::T_PROTECTED,  Tokens::T_PRIVATE,
                               Tokens::T_STATIC,     Tokens::T_READONLY,    Tokens::T_GLOBAL,     Tokens::T_USE,
                               Tokens::T_AS,         Tokens::T_GOTO,        Tokens::T_FOREACH,    Tokens::T_ENDFOREACH,
                               Tokens::T_FOR,        Tokens::T_ENDFOR,      Tokens::T_DO,         Tokens::T_WHILE,
                               Tokens::T_SWITCH,     Tokens::T_MATCH,       Tokens::T_ENDSWITCH,  Tokens::T_CASE,
                               Tokens::T_IMPLEMENTS, Tokens::T_EXTENDS,     Tokens::T_BREAK,      Tokens::T_CONTINUE,
                               Tokens::T_DEFAULT,    Tokens::T_LOGICAL_AND, Tokens::T_LOGICAL_OR, Tokens::T_LOGICAL_XOR,
                               Tokens::T_ELSE,       Tokens::T_ELSEIF,      Tokens::T_IF,         Tokens::T_INSTANCEOF,
                               Tokens::T_INSTEADOF,  Tokens::T_RETURN,      Tokens::T_CLONE});
    t.Terminal(38, "BeforeTypeMemberStart", {Tokens::T_SEMI, Tokens::T_RBRACE});
    // The second way to stand before a member: right after the opening brace of the type, with its
    // header in front. The value true is just a non-null mark that the phrase was found.
    t.Add(39, "BeforeTypeMemberStart", "T_CLASS|T_INTERFACE|T_TRAIT|T_ENUM identifier|()? extends? implements? {",
          [](Parser&, Args) -> Result { return RuleValue(true); });
}

// Entries 40 to 58 read an access chain from left to right. "isMemberOf" and "isStaticMemberOf"
// are an expression plus its operator, and adding a name to them gives an expression again, so
// `$a->b::c` is built one link at a time.
void AddExpressions(RuleTable& t) {
    t.Add(40, "isMemberOf", "expression ->", [](Parser&, Args a) -> Result { return a[0]; });
    t.Add(41, "isMemberOf", "} ->", [](Parser& p, Args) -> Result {
        // An object of unknown type: nothing is known of what the braces hold.
        auto* name = ast::StringLiteral::Create(p.Arena(), Span::Invalid(), std::u16string_view());
        return Node(p.Arena().New<ast::IndirectVarUse>(Span::Invalid(), name, nullptr));
    });
    t.Add(42, "isStaticMemberOf", "expression ::", [](Parser& p, Args a) -> Result {
        ast::Expression* expression = ExpressionOf(a[0]);
        if (!expression)
            return std::nullopt;
        // A bare name before `::` was already read as a constant by entry 55. Here its written
        // form is resolved again, this time as a class name.
        if (auto* constant = dynamic_cast<ast::GlobalConstUse*>(expression)) {
            const QualifiedName& written = constant->FullName().UntranslatedName();
            auto* type = Language::TypeRef(p, constant->Span(), written);
            std::u16string text = TextOfNode(constant);
            // A constant without a label falls back to its written name, so the text before `::`
            // is not lost.
            if (!AstNodeText::GetText(constant))
                text = Language::QualifiedNameString(written, false);
            return Labelled(p, type, text + u"::");
        }
        // Any other expression, such as `$x` in `$x::`, names its class only at run time, so it is
        // wrapped as an indirect type. The label already ends in `::`, which is why entries 44 to
        // 46 append just the member.
        auto* type = p.Arena().New<ast::IndirectTypeRef>(expression->Span(), expression);
        return Labelled(p, type, TextOfNode(expression) + u"::");
    });
    t.Add(43, "expression", "isMemberOf identifier@", [](Parser& p, Args a) -> Result {
        ast::LangElement* object = NodeOf(a[0]);
        const std::u16string_view name = TextOf(a[1]);
        // An object that is not variable-like is dropped as the owner by OwnerOf, yet its text
        // still goes into the label.
        auto* use = ast::DirectVarUse::Create(p.Arena(), SpanOf(a[2]), syntax::VariableName(name), OwnerOf(object));
        return Labelled(p, use, TextOfNode(object) + u"->" + std::u16string(name));
    });
    // Keywords are allowed after `::`, which lets `Foo::class` be read as a class constant access.
    // The node spans from the type to the name, while the name span is also kept separately.
    t.Add(44, "expression", "isStaticMemberOf keyword|identifier@", [](Parser& p, Args a) -> Result {
        auto* type = dynamic_cast<ast::TypeRef*>(NodeOf(a[0]));
        if (!type)
            return std::nullopt;
        const std::u16string_view name = TextOf(a[1]);
        const Span nameSpan = SpanOf(a[2]);
        auto* use = p.Arena().New<ast::DirectClassConstUse>(FromTo(type->Span(), nameSpan), type,
                                                            syntax::VariableName(name), nameSpan);
        return Labelled(p, use, TextOfNode(type) + std::u16string(name));
    });
    t.Add(45, "expression", "isStaticMemberOf T_VARIABLE@", [](Parser& p, Args a) -> Result {
        auto* type = dynamic_cast<ast::TypeRef*>(NodeOf(a[0]));
        if (!type)
            return std::nullopt;
        const std::u16string_view variable = TextOf(a[1]);
        const Span span = SpanOf(a[2]);
        // The field is stored without its dollar sign but the label keeps it: `Foo::$bar` has the
        // name `bar` and the label `Foo::$bar`.
        auto* use = p.Arena().New<ast::DirectStFldUse>(FromTo(type->Span(), span), type,
                                                       syntax::VariableName(WithoutDollar(variable)), span);
        return Labelled(p, use, TextOfNode(type) + std::u16string(variable));
    });
    t.Add(46, "expression", "isStaticMemberOf identifier@ ()", [](Parser& p, Args a) -> Result {
        auto* type = dynamic_cast<ast::TypeRef*>(NodeOf(a[0]));
        if (!type)
            return std::nullopt;
        const std::u16string_view name = TextOf(a[1]);
        const Span nameSpan = SpanOf(a[2]);
        // The call's span ends with the method name and leaves the parentheses out; its arguments
        // come from a[3].
        auto* call = p.Arena().New<ast::DirectStMtdCall>(FromTo(type->Span(), nameSpan), type,
                                                         syntax::NameRef(nameSpan, name), SignatureOf(a[3]));
        return Labelled(p, call, TextOfNode(type) + std::u16string(name) + u"()");
    });
    t.Add(47, "expression", "isMemberOf identifier@ ()", [](Parser& p, Args a) -> Result {
        ast::LangElement* object = NodeOf(a[0]);
        const std::u16string_view name = TextOf(a[1]);
        const Span nameSpan = SpanOf(a[2]);
        // A method call is the same node as a function call but with an owner, so the method name
        // is wrapped as a qualified name. It is not translated, since namespaces do not apply to
        // methods.
        syntax::TranslatedQualifiedName callee(QualifiedNameExtension::MakeQN(name), nameSpan);
        auto* call = ast::DirectFcnCall::Create(p.Arena(), nameSpan, callee, SignatureOf(a[3]), OwnerOf(object));
        return Labelled(p, call, TextOfNode(object) + u"->" + std::u16string(name) + u"()");
    });
    // Covers `$f()` and, with an object in a[0], `$a->$f()`. Unlike entries 46 and 47 this one
    // captures the span of the parentheses in a[4] and includes it in the call.
    t.Add(48, "expression", "isMemberOf? T_VARIABLE@ ()@", [](Parser& p, Args a) -> Result {
        ast::LangElement* object = NodeOf(a[0]);
        const std::u16string_view variable = TextOf(a[1]);
        const Span span = SpanOf(a[2]);
        auto* callee =
            ast::DirectVarUse::Create(p.Arena(), span, syntax::VariableName(WithoutDollar(variable)), nullptr);
        auto* call = p.Arena().New<ast::IndirectFcnCall>(FromTo(span, SpanOf(a[4])), callee,
                                                         SignatureOf(a[3], SpanOf(a[4])), OwnerOf(object));
        // Without an object there must be no arrow either, so the prefix is made only when one was
        // captured.
        std::u16string text = object ? TextOfNode(object) + u"->" : std::u16string();
        return Labelled(p, call, text + std::u16string(variable) + u"()");
    });
    t.Add(49, "expression", "T_NEW@ QualifiedName ()?", [](Parser& p, Args a) -> Result {
        const QualifiedNameInfo* name = NameOf(a[2]);
        if (!name)
            return std::nullopt;
        auto* type = Language::TypeRef(p, name->FullSpan(), name->QName());
        // The span runs from `new` to the end of the class name, without the arguments. The label
        // shows the translated class name in parentheses, so that a following member reads as in
        // `(new Foo)->bar`.
        auto* created = p.Arena().New<ast::NewEx>(FromTo(SpanOf(a[1]), name->FullSpan()), type, SignatureOf(a[3]));
        const QualifiedName translated = QualifiedNameExtension::Translate(name->QName(), p.Context().Naming, false);
        return Labelled(p, created, u"(new " + Language::QualifiedNameString(translated, false) + u")");
    });
    // The class is taken from a variable, so the type is indirect and the label shows the variable
    // as written, for example `(new $class)`.
    t.Add(50, "expression", "T_NEW@ T_VARIABLE@ ()?", [](Parser& p, Args a) -> Result {
        const std::u16string_view variable = TextOf(a[2]);
        const Span span = SpanOf(a[3]);
        auto* use = ast::DirectVarUse::Create(p.Arena(), span, syntax::VariableName(WithoutDollar(variable)), nullptr);
        auto* type = p.Arena().New<ast::IndirectTypeRef>(span, use);
        auto* created = p.Arena().New<ast::NewEx>(FromTo(SpanOf(a[1]), span), type, SignatureOf(a[4]));
        return Labelled(p, created, u"(new " + std::u16string(variable) + u")");
    });
    t.Add(51, "expression", "expression []@", [](Parser& p, Args a) -> Result {
        ast::Expression* array = ExpressionOf(a[0]);
        if (!array)
            return std::nullopt;
        // Only the first item serves as the index, and empty brackets give a null index. The label
        // leaves the index out: `$a[1]` and `$a[2]` are both labelled `$a[]`.
        std::span<const ast::ActualParam> items = ArgumentsOf(a[1]);
        ast::Expression* index = items.empty() ? nullptr : items.front().Expression();
        auto* item = p.Arena().New<ast::ItemUse::SimpleItemUse>(FromTo(array->Span(), SpanOf(a[2])), array, index);
        return Labelled(p, item, TextOfNode(array) + u"[]");
    });
    t.Add(52, "expression", "isMemberOf T_VARIABLE@", [](Parser& p, Args a) -> Result {
        ast::LangElement* object = NodeOf(a[0]);
        const std::u16string_view variable = TextOf(a[1]);
        const Span span = SpanOf(a[2]);
        // In `$a->$b` the variable holds the member's name. The inner node is therefore the plain
        // variable without an owner, and the outer indirect use carries the object.
        auto* name = ast::DirectVarUse::Create(p.Arena(), span, syntax::VariableName(WithoutDollar(variable)), nullptr);
        auto* use = p.Arena().New<ast::IndirectVarUse>(span, name, OwnerOf(object));
        return Labelled(p, use, TextOfNode(object) + u"->" + std::u16string(variable));
    });
    t.Add(53, "expression", "T_VARIABLE@", [](Parser& p, Args a) -> Result {
        const std::u16string_view variable = TextOf(a[0]);
        auto* use =
            ast::DirectVarUse::Create(p.Arena(), SpanOf(a[1]), syntax::VariableName(WithoutDollar(variable)), nullptr);
        return Labelled(p, use, variable);
    });
    // A call of a named function. The callee is resolved by the rules for functions, and the span
    // covers the name and the parentheses.
    t.Add(54, "expression", "QualifiedName@ ()@", [](Parser& p, Args a) -> Result {
        const QualifiedNameInfo* name = NameOf(a[0]);
        if (!name)
            return std::nullopt;
        const Span parentheses = SpanOf(a[3]);
        syntax::TranslatedQualifiedName callee =
            QualifiedNameExtension::TranslateFunctionName(name->QName(), name->FullSpan(), p.Context().Naming);
        auto* call = ast::DirectFcnCall::Create(p.Arena(), FromTo(SpanOf(a[1]), parentheses), callee,
                                                SignatureOf(a[2], parentheses), nullptr);
        const QualifiedName translated = QualifiedNameExtension::Translate(name->QName(), p.Context().Naming, true);
        return Labelled(p, call, Language::QualifiedNameString(translated, false) + u"()");
    });
    t.Add(55, "expression", "QualifiedName@ lookup", [](Parser& p, Args a) -> Result {
        const QualifiedNameInfo* name = NameOf(a[0]);
        if (!name)
            return std::nullopt;
        const Span span = SpanOf(a[1]);
        const std::u16string written = Language::QualifiedNameString(name->QName(), false);
        // Tested before the translation below, which would otherwise take a magic constant written
        // as a name for an ordinary constant.
        if (auto magic = MagicConstantType(name->QName()))
            return Labelled(p, p.Arena().New<ast::PseudoConstUse>(span, *magic), written);
        // The token after the name decides how it is resolved: before `::` as a class, before `(`
        // as a function, otherwise as a constant. All three give the same node type and keep the
        // written name, which entry 42 reads back when the name turns out to be a class.
        const std::u16string_view lookup = TextOf(a[2]);
        const syntax::NamingContext* naming = p.Context().Naming;
        syntax::TranslatedQualifiedName translated;
        if (lookup == u"::")
            translated = syntax::TranslatedQualifiedName(
                syntax::QualifiedNameRef(span, QualifiedNameExtension::Translate(name->QName(), naming, false)),
                name->QName(), std::nullopt);
        else if (lookup == u"(")
            translated = QualifiedNameExtension::TranslateFunctionName(name->QName(), span, naming);
        else
            translated = QualifiedNameExtension::TranslateConstName(name->QName(), span, naming);
        return Labelled(p, p.Arena().New<ast::GlobalConstUse>(span, std::move(translated)), written);
    });
    // Parentheses add nothing to the value, so the inner expression is passed on with its own span
    // and label.
    t.Add(56, "expression", "T_LPAREN expression T_RPAREN", [](Parser&, Args a) -> Result { return a[1]; });
    // An assignment in parentheses has the value of its right side: for `($a = $b)` the result is
    // `$b` from a[3].
    t.Add(57, "expression", "T_LPAREN expression T_EQ expression T_RPAREN",
          [](Parser&, Args a) -> Result { return a[3]; });
    t.Add(58, "expression", "T_LPAREN  expression T_QUESTION expression : expression T_RPAREN",
          [](Parser& p, Args a) -> Result {
              // Slots 1, 3 and 5 are the condition and the two branches; the slots between them
              // hold the punctuation. The node gets neither a valid span nor a label.
              return Node(p.Arena().New<ast::ConditionalEx>(Span::Invalid(), ExpressionOf(a[1]), ExpressionOf(a[3]),
                                                            ExpressionOf(a[5])));
          });
}

void AddTraitUses(RuleTable& t) {
    t.Add(63, "NodeLambda", "T_FUNCTION ()", Empty);
    // The text only marks that a trait use was recognised; the names in it are not kept.
    auto use = [](Parser&, Args) -> Result { return RuleValue(std::u16string_view(u"use")); };
    t.Add(67, "TraitUse", "T_USE QualifiedNamesOrWs", use);
    // The list in "TraitUse" stops after a comma, so the last trait before the brace is matched
    // here. In `use A, B {` the list has `A,` and this entry takes `B`.
    t.Add(69, "TraitUseBlock", "TraitUse QualifiedName {", use);
    // Each finished adaptation extends the block, so the caret may follow any number of them.
    t.Add(70, "TraitUseBlock", "TraitUseBlock TraitAdaptation", use);
    t.Add(71, "TraitMember", "identifier :: identifier", [](Parser& p, Args a) -> Result {
        // Values carry views, so text composed here is handed to the parser to keep. Entry 72 can
        // return its capture directly because it creates no new text.
        return RuleValue(p.Keep(std::u16string(TextOf(a[0])) + u"::" + std::u16string(TextOf(a[2]))));
    });
    t.Add(72, "TraitMember", "identifier", [](Parser&, Args a) -> Result { return a[0]; });
    t.Add(73, "TraitAdaptation", "TraitMember as T_PRIVATE|T_PROTECTED|T_PUBLIC? identifier? ;",
          [](Parser& p, Args a) -> Result {
              // A missing modifier or alias reads as empty text, so the spaces stay: `foo as bar;`
              // gives "foo as", two spaces and "bar".
              return RuleValue(p.Keep(std::u16string(TextOf(a[0])) + u" as " + std::u16string(TextOf(a[2])) + u" " +
                                      std::u16string(TextOf(a[3]))));
          });
    t.Add(74, "TraitAdaptation", "TraitMember insteadof identifier ;", [](Parser& p, Args a) -> Result {
        return RuleValue(p.Keep(std::u16string(TextOf(a[0])) + u" insteadof " + std::u16string(TextOf(a[2]))));
    });
}

// The element rules: the start symbol "NodeInfo", whose actions build the
// record of what stands at the caret.

using implementation::NodeInfo;
using implementation::RecognizedNode;
using Kind = languageserver::protocol::NodeKind;

// Kinds are bit flags, so one value can stand for several. Where the code around the caret does
// not settle on one kind, an entry records such a combination.
constexpr Kind Kinds(int32_t bits) noexcept {
    return static_cast<Kind>(bits);
}

Result Record(Parser& p, NodeInfo::Fields fields) {
    return RuleValue(p.Arena().New<RecognizedNode>(RecognizedNode{p.Context(), std::move(fields)}));
}

// Stores a context other than the parser's own, for entries whose names belong to another scope or
// namespace than the caret does.
Result Record(Parser& p, NodeInfo::Fields fields, const CodeSenseContext& context) {
    return RuleValue(p.Arena().New<RecognizedNode>(RecognizedNode{context, std::move(fields)}));
}

// Empty text counts as blank too, so a missing capture and captured blanks are treated alike.
bool IsBlank(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (!text::IsWhiteSpace(c))
            return false;
    return true;
}

/// The empty span at the caret; a negative caret fails naming "start".
Span AtCaret(const Parser& p) {
    return Span(p.Offset(), 0);
}

/// The captured text as the name, with its span.
NodeInfo::Fields Captured(const RuleValue& name, Span span) {
    NodeInfo::Fields fields;
    fields.ElementName = std::u16string(TextOf(name));
    fields.ElementSpan = span;
    return fields;
}

/// The name and its span as captured; a blank name is no name.
NodeInfo::Fields BlankNull(const RuleValue& name, Span span) {
    NodeInfo::Fields fields;
    const std::u16string_view text = TextOf(name);
    // A blank capture leaves the name unset but keeps its span, which then covers the blanks.
    // BlankCaret differs in both: it sets an empty name and moves the span to the caret.
    if (!IsBlank(text))
        fields.ElementName = std::u16string(text);
    fields.ElementSpan = span;
    return fields;
}

/// The name and its span as captured; a blank name is the empty name at the caret.
NodeInfo::Fields BlankCaret(const Parser& p, const RuleValue& name, Span span) {
    NodeInfo::Fields fields;
    const std::u16string_view text = TextOf(name);
    // For `$a->` followed by blanks and a caret at 6, the name is empty and the span is empty at
    // 6, so nothing that is already written gets replaced.
    if (IsBlank(text)) {
        fields.ElementName = std::u16string();
        fields.ElementSpan = AtCaret(p);
    } else {
        fields.ElementName = std::u16string(text);
        fields.ElementSpan = span;
    }
    return fields;
}

/// The name as written (a leading "\" when fully qualified), the captured
/// span, and the last part as what a completion replaces.
NodeInfo::Fields Qualified(const QualifiedNameInfo* name, Span span) {
    NodeInfo::Fields fields;
    fields.ElementName = Language::QualifiedNameString(name);
    fields.ElementSpan = span;
    // Without a name both ElementName and NameSpan stay unset; entry 68 fills in the caret itself
    // for that case.
    if (name)
        fields.NameSpan = name->LastSpan();
    return fields;
}

/// The record that offers nothing: the empty name at the caret.
NodeInfo::Fields Nothing(const Parser& p) {
    NodeInfo::Fields fields;
    fields.ElementName = std::u16string();
    fields.ElementSpan = AtCaret(p);
    return fields;
}

// Strips every leading dollar sign, unlike WithoutDollar, which takes one: `$$a` becomes `a`, and
// a lone `$` becomes empty.
std::u16string_view WithoutDollars(std::u16string_view text) {
    while (!text.empty() && text.front() == u'$')
        text.remove_prefix(1);
    return text;
}

std::vector<std::u16string> Words(std::initializer_list<std::u16string_view> words) {
    std::vector<std::u16string> out;
    out.reserve(words.size());
    for (std::u16string_view word : words)
        out.emplace_back(word);
    return out;
}

bool Contains(Span span, int32_t position) noexcept {
    return span.IsValid() && position >= span.Start() && position < span.End();
}

/// The member of the type whose span holds the position.
const ast::TypeMemberDecl* MemberAt(const ast::TypeDecl& type, int32_t position) {
    // Null members are skipped. A caret between two members finds none, and the result is then
    // null.
    for (const ast::TypeMemberDecl* member : type.Members())
        if (member && Contains(member->Span(), position))
            return member;
    return nullptr;
}

/// The written (or translated) class name of a `ClassTypeRef`, `TranslatedTypeRef`
/// or `ReservedTypeRef`; the empty name for any other node.
QualifiedName ClassNameOf(const ast::LangElement* node) {
    // The static cast is valid because one of the three tests has just succeeded. A reference that
    // yields no name falls through to the empty name, which HasBaseName recognises.
    if (dynamic_cast<const ast::ClassTypeRef*>(node) || dynamic_cast<const ast::TranslatedTypeRef*>(node) ||
        dynamic_cast<const ast::ReservedTypeRef*>(node))
        if (auto name = static_cast<const ast::TypeRef*>(node)->QualifiedName())
            return *name;
    return QualifiedNameExtension::MakeQN(std::u16string_view());
}

bool HasBaseName(const QualifiedName& name) noexcept {
    return !name.Name().View().empty();
}

// True for `Foo`, but not for `\Foo` or `A\Foo`. Only such a plain name can still turn out to be
// something other than a type.
bool IsSimpleUnqualified(const QualifiedName& name) noexcept {
    return name.IsSimpleName() && !name.IsFullyQualifiedName();
}

bool WithFlag(const Parser& p, int32_t flag) noexcept {
    return (p.Flags() & flag) != 0;
}

/// The caret stands where a method is declared: between the type's members,
/// or in a method's own header (its name typed after "function").
bool DeclaresMethod(const CodeSenseContext& context) {
    if (!context.TypeDecl)
        return false;
    if (context.IsInTypeDeclaration())
        return true;
    // A method without a body is all header, so any place in it counts. With a body, only
    // positions before the body's start do.
    auto* method = dynamic_cast<const ast::MethodDecl*>(context.RoutineElement());
    return method && (!method->Body() || context.Position < method->Body()->Span().Start());
}

void AddMemberAccess(RuleTable& t) {
    // The token after the name tells a call from a property: `$a->b(` is a method and any other
    // follower gives a field. Flag 8, which entry 105 ties to completion, records the wider
    // combination, since the name may still change.
    t.Add(59, "NodeInfo", "isMemberOf identifierOrWs@? lookup", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankCaret(p, a[1], SpanOf(a[2]));
        if (WithFlag(p, 8))
            f.NodeKind = Kinds(522);
        else
            f.NodeKind = TextOf(a[3]) == u"(" ? Kind::Method : Kind::Field;
        f.Usage = NodeUsage::Member | NodeUsage::InstanceMember;
        f.IsMemberOf = NodeOf(a[0]);
        return Record(p, std::move(f));
    });
    t.Add(60, "NodeInfo", "isStaticMemberOf@ T_CLASS|keyword|identifierOrWs@? lookup", [](Parser& p, Args a) -> Result {
        ast::LangElement* owner = NodeOf(a[0]);
        const Span ownerSpan = SpanOf(a[1]);
        NodeInfo::Fields f = BlankCaret(p, a[2], SpanOf(a[3]));
        // Stays empty when the owner is an expression such as `$x`; the expression itself is
        // recorded further down instead.
        f.TypeName = ClassNameOf(owner);
        const CodeSenseContext& context = p.Context();
        // Inside a trait use statement `Foo::bar` names a trait's method and does not access a
        // member. The caret's member in the type decides this, and only for an owner with a class
        // name.
        if (context.TypeDecl && HasBaseName(f.TypeName) &&
            dynamic_cast<const ast::TraitsUse*>(MemberAt(*context.TypeDecl, context.Position))) {
            f.NodeKind = Kind::Method;
            f.Usage = NodeUsage::TraitAdaptation;
            return Record(p, std::move(f));
        }
        // A name that starts before the owner ends is no member of it. With an owner from 10 to 15
        // and a blank name at a caret of 13, the record offers nothing.
        if (ownerSpan.IsValid() && f.ElementSpan.Start() < ownerSpan.End())
            return Record(p, Nothing(p));
        // `Foo::bar(` gives a method and `Foo::bar;` a class constant. With a follower that
        // settles nothing, both flags are set.
        f.NodeKind = Kinds(Language::GuessNodeType(TextOf(a[4]), static_cast<int32_t>(Kind::Method),
                                                   static_cast<int32_t>(Kind::ClassConstant)));
        f.Usage = NodeUsage::Member | NodeUsage::StaticMember;
        if (auto* indirect = dynamic_cast<ast::IndirectTypeRef*>(owner))
            f.IsMemberOf = indirect->ClassNameExpression();
        return Record(p, std::move(f));
    });
    t.Add(61, "NodeInfo", "QualifiedName :: T_DOLLAR|T_VARIABLE@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f;
        const std::u16string_view variable = TextOf(a[2]);
        // Removes only the dollar sign, so a lone `$` gives the empty name. The span is kept as
        // captured and still includes the sign.
        f.ElementName = std::u16string(variable.empty() ? variable : variable.substr(1));
        f.ElementSpan = SpanOf(a[3]);
        f.NodeKind = Kind::Field;
        f.Usage = NodeUsage::Member | NodeUsage::StaticProperty;
        if (const QualifiedNameInfo* name = NameOf(a[0]))
            f.TypeName = QualifiedNameExtension::Translate(name->QName(), p.Context().Naming, false);
        return Record(p, std::move(f));
    });
}

void AddLabelsAndClosures(RuleTable& t) {
    t.Add(62, "NodeInfo", "T_GOTO identifierOrWs@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankNull(a[1], SpanOf(a[2]));
        f.NodeKind = Kind::Label;
        f.Usage = NodeUsage::Label;
        return Record(p, std::move(f));
    });
    // Between `use` and its parenthesis there is nothing to offer, so the record is an empty one
    // without a kind or usage.
    t.Add(64, "NodeInfo", "NodeLambda T_USE T_WHITESPACE",
          [](Parser& p, Args) -> Result { return Record(p, Nothing(p)); });
    // After the parameter list of a closure the single keyword offered is `use`.
    t.Add(65, "NodeInfo", "NodeLambda T_WHITESPACE|keyword|identifier@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankCaret(p, a[1], SpanOf(a[2]));
        f.NodeKind = Kind::Keyword;
        f.Usage = NodeUsage::Keyword;
        f.Expected = Words({u"use"});
        return Record(p, std::move(f));
    });
    t.Add(66, "NodeInfo", "NodeLambda T_USE ( VariableList? T_WHITESPACE|T_DOLLAR|T_VARIABLE|identifier@?",
          [](Parser& p, Args a) -> Result {
              NodeInfo::Fields f = BlankCaret(p, a[4], SpanOf(a[5]));
              // The dollar signs leave the name but not the span, so the element still covers the
              // variable as typed.
              if (f.ElementName && !f.ElementName->empty())
                  f.ElementName = std::u16string(WithoutDollars(*f.ElementName));
              f.NodeKind = Kind::LocalVariable;
              f.Usage = NodeUsage::Variable;
              CodeSenseContext context = p.Context();
              // The use list names variables of the scope around the closure.
              if (auto* lambda = dynamic_cast<const controlflow::analysis::LambdaRoutine*>(context.Routine)) {
                  // FindScopeVisitor takes the closure as the routine for its whole span, the use
                  // list included. Before the body starts the parent is put in its place, so that
                  // the variables of the outer scope are looked up; without a parent the closure
                  // stays.
                  const Span body = lambda->BodySpan();
                  if (body.IsValid() && context.Position < body.Start() && lambda->ParentRoutine())
                      context.Routine = lambda->ParentRoutine().get();
              }
              return Record(p, std::move(f), context);
          });
}

/// Entries 75 to 77: the identifier after a trait-use block's adaptation.
NodeInfo::Fields TraitAdaptation(const Parser& p, const RuleValue& identifier, Span span, Kind kind) {
    NodeInfo::Fields f;
    // A missing identifier leaves the name unset, and the replaced span is then the empty one at
    // the caret.
    if (!IsNull(identifier))
        f.ElementName = std::u16string(TextOf(identifier));
    f.ElementSpan = span;
    f.NameSpan = span.IsValid() ? span : AtCaret(p);
    f.NodeKind = kind;
    f.Usage = NodeUsage::TraitAdaptation;
    return f;
}

void AddTraitUseElements(RuleTable& t) {
    t.Add(68, "NodeInfo", "TraitUse QualifiedName@?", [](Parser& p, Args a) -> Result {
        const QualifiedNameInfo* name = NameOf(a[1]);
        NodeInfo::Fields f = Qualified(name, SpanOf(a[2]));
        // Nothing is typed after `use` yet, so a completion is inserted at the caret.
        if (!name)
            f.NameSpan = AtCaret(p);
        f.NodeKind = Kind::Type;
        f.Usage = NodeUsage::Use;
        return Record(p, std::move(f));
    });
    // Directly in the block the identifier can begin either a method name or a trait name, hence
    // the combined kind. The next two entries know more: after `Trait::` it is a method, after
    // `insteadof` a type.
    t.Add(75, "NodeInfo", "TraitUseBlock identifier@?",
          [](Parser& p, Args a) -> Result { return Record(p, TraitAdaptation(p, a[1], SpanOf(a[2]), Kinds(536))); });
    t.Add(76, "NodeInfo", "TraitUseBlock QualifiedName :: identifier@?", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = TraitAdaptation(p, a[3], SpanOf(a[4]), Kind::Method);
        // The trait's name is recorded as written, without translation by the naming context.
        if (const QualifiedNameInfo* name = NameOf(a[1]))
            f.TypeName = name->QName();
        return Record(p, std::move(f));
    });
    t.Add(77, "NodeInfo", "TraitUseBlock TraitMember insteadof identifier@?",
          [](Parser& p, Args a) -> Result { return Record(p, TraitAdaptation(p, a[3], SpanOf(a[4]), Kind::Type)); });
}

/// A keyword expected at the caret: the name as captured (blank: none).
Result KeywordRecord(Parser& p, const RuleValue& name, Span span, std::vector<std::u16string> expected,
                     Kind kind = Kind::Keyword, NodeUsage usage = NodeUsage::Keyword) {
    NodeInfo::Fields f = BlankNull(name, span);
    f.NodeKind = kind;
    f.Usage = usage;
    f.Expected = std::move(expected);
    return Record(p, std::move(f));
}

/// Entries 96 and 97: a type hint; without a captured name the empty span at the caret.
Result TypeHintRecord(Parser& p, const RuleValue& name, Span span) {
    NodeInfo::Fields f = BlankNull(name, span);
    // This concerns only a capture that is missing altogether. Captured blanks keep their own
    // span, though they give no name either.
    if (IsNull(name))
        f.ElementSpan = AtCaret(p);
    f.NodeKind = Kinds(272);
    f.Usage = NodeUsage::TypeHint;
    f.Expected = Words({u"array", u"mixed", u"void", u"never", u"true", u"false", u"resource"});
    return Record(p, std::move(f));
}

constexpr std::string_view PropertyModifiers =
    "T_VAR|T_PUBLIC|T_PRIVATE|T_PROTECTED|T_STATIC|T_READONLY|T_PRIVATE_SET|T_PUBLIC_SET|T_PROTECTED_SET";

void AddDeclarations(RuleTable& t) {
    // Present only once a property's initializer or name has ended before the caret, as after the
    // brace in `public int $x {`. That is where a hook name is written, and no keywords are listed
    // for it.
    t.Add(78, "NodeInfo", "{|}|; identifierOrWs@", [](Parser& p, Args a) -> Result {
        return KeywordRecord(p, a[1], SpanOf(a[2]), {}, Kind::Keyword,
                             NodeUsage::Declaration | NodeUsage::DeclaredHook);
    });
    // Present only in the body of an enum, which keeps the `case` of a switch from being read as a
    // declaration.
    t.Add(79, "NodeInfo", "T_CASE identifierOrWs@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankNull(a[1], SpanOf(a[2]));
        f.NodeKind = Kind::ClassConstant;
        f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredConstant;
        f.TypeName = Language::FullName(p.Context().TypeDecl);
        return Record(p, std::move(f));
    });
    // Between two members, or before the first, any keyword that can begin a member is expected.
    // The entry is present only directly in a type body.
    t.Add(80, "NodeInfo", "BeforeTypeMemberStart identifierOrWs@", [](Parser& p, Args a) -> Result {
        return KeywordRecord(p, a[1], SpanOf(a[2]),
                             Words({u"function", u"case", u"protected", u"private", u"public", u"static", u"const",
                                    u"abstract", u"final", u"var", u"use"}));
    });
    t.Add(81, "NodeInfo", "T_USE T_WHITESPACE|keyword|identifier@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankCaret(p, a[1], SpanOf(a[2]));
        f.NodeKind = Kinds(272);
        f.Usage = NodeUsage::Use;
        f.Expected = Words({u"const", u"function"});
        // Names in an import are written from the global namespace, so the record gets a context
        // without the file's namespace, aliases or enclosing type.
        return Record(p, std::move(f), Language::CtxWithoutNs(p.Context()));
    });
    t.Add(82, "NodeInfo", "T_USE T_FUNCTION|T_CONST? QualifiedNamesOrWs QualifiedNameOrWs@",
          [](Parser& p, Args a) -> Result {
              NodeInfo::Fields f = Qualified(NameOf(a[3]), SpanOf(a[4]));
              // The word after `use` fixes the kind; without one the import names a type. In `use
              // function A\b` slot 1 holds the keyword, slot 2 the list so far and slot 3 the name
              // at the caret.
              const std::u16string_view keyword = TextOf(a[1]);
              f.NodeKind = keyword == u"function" ? Kind::Function : keyword == u"const" ? Kind::Constant : Kind::Type;
              f.Usage = NodeUsage::Use;
              return Record(p, std::move(f), Language::CtxWithoutNs(p.Context()));
          });
    // After a type's name or the arguments of an anonymous class, a half-typed word such as `ext`
    // is captured as the name while `extends` and `implements` are offered.
    t.Add(83, "NodeInfo",
          "T_CLASS|T_INTERFACE|T_TRAIT|T_ENUM identifier|() T_WHITESPACE|T_STRING|T_EXTENDS|T_IMPLEMENTS@",
          [](Parser& p, Args a) -> Result {
              return KeywordRecord(p, a[2], SpanOf(a[3]), Words({u"extends", u"implements"}));
          });
    t.Add(84, "NodeInfo", "T_FUNCTION &? identifierOrWs@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankNull(a[2], SpanOf(a[3]));
        // A closure or a function in a method body declares no method, though
        // a type encloses it.
        if (DeclaresMethod(p.Context())) {
            f.NodeKind = Kind::Method;
            f.TypeName = Language::FullName(p.Context().TypeDecl);
        } else {
            f.NodeKind = Kind::Function;
        }
        f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredFunction;
        return Record(p, std::move(f));
    });
    t.Add(85, "NodeInfo", "T_CLASS|T_INTERFACE|T_TRAIT|T_ENUM identifier@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f;
        const syntax::NamingContext* naming = p.Context().Naming;
        // The declared name is recorded in full: `Foo` in the namespace `App` becomes `\App\Foo`,
        // and without a namespace `\Foo`. ToString gives no leading backslash, so it is added
        // below.
        const QualifiedName full =
            Language::FullName(syntax::Name(TextOf(a[1])), naming ? naming->CurrentNamespace() : std::nullopt);
        f.ElementName = u"\\" + full.ToString();
        f.ElementSpan = SpanOf(a[2]);
        f.NodeKind = Kind::Type;
        f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredType;
        return Record(p, std::move(f));
    });
    t.Add(86, "NodeInfo", "T_NAMESPACE QualifiedNameOrWs@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = Qualified(NameOf(a[1]), SpanOf(a[2]));
        f.NodeKind = Kind::Namespace;
        f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredNamespace;
        return Record(p, std::move(f));
    });
    t.Add(87, "NodeInfo", "T_AS identifierOrWs@", [](Parser& p, Args a) -> Result {
        return KeywordRecord(p, a[1], SpanOf(a[2]), {}, Kind::Unknown, NodeUsage::Alias);
    });
    t.Add(88, "NodeInfo", "fnparam", [](Parser& p, Args a) -> Result {
        // Two things are checked: that the value holds parameter information at all, and that its
        // pointer is not null.
        auto* const* info = std::get_if<const FnParamInfo*>(&a[0]);
        if (!info || !*info)
            return std::nullopt;
        NodeInfo::Fields f;
        const std::u16string_view name = (*info)->ParamName;
        f.ElementName = std::u16string(name);
        // The name has no dollar sign but the span covers it, hence the added one: `$id` starting
        // at 20 has the name `id` and the span from 20 to 23. A parameter without a name gets the
        // invalid span.
        f.ElementSpan = name.empty() ? Span::Invalid() : Span((*info)->Start, static_cast<int32_t>(name.size()) + 1);
        f.NodeKind = Kind::LocalVariable;
        f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredParameter;
        return Record(p, std::move(f));
    });
    t.Add(89, "NodeInfo", "T_CONST UnionType? T_ARRAY|QualifiedName? identifierOrWs@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankNull(a[3], SpanOf(a[4]));
        // The same syntax declares a class constant in a type and a global one outside. The
        // entry's condition admits a type body or global code only, so a routine's body is
        // excluded.
        const ast::TypeDecl* type = p.Context().TypeDecl;
        f.NodeKind = type ? Kind::ClassConstant : Kind::Constant;
        f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredConstant;
        if (type)
            f.TypeName = Language::FullName(type);
        return Record(p, std::move(f));
    });
    t.Add(90, "NodeInfo", "T_ABSTRACT|T_FINAL|T_STATIC identifierOrWs@", [](Parser& p, Args a) -> Result {
        return KeywordRecord(p, a[1], SpanOf(a[2]),
                             Words({u"function", u"protected", u"private", u"public", u"static", u"const"}));
    });
    // After a visibility keyword the word may be another modifier, `function`, `const` or the
    // start of a type, so the kind is a combination and the keywords come as a list.
    t.Add(91, "NodeInfo", "T_PUBLIC|T_PRIVATE|T_PROTECTED T_QUESTION? UnionType? identifierOrWs@",
          [](Parser& p, Args a) -> Result {
              NodeInfo::Fields f = BlankNull(a[3], SpanOf(a[4]));
              // With no valid span captured, the element is placed at the caret so that a
              // completion still has a place to go.
              if (!f.ElementSpan.IsValid())
                  f.ElementSpan = AtCaret(p);
              f.NodeKind = Kinds(272);
              f.Usage = NodeUsage::Keyword | NodeUsage::Expression;
              f.Expected = Words({u"function", u"abstract", u"final", u"static", u"array", u"mixed", u"const"});
              return Record(p, std::move(f));
          });
    t.Add(92, "NodeInfo",
          std::string(PropertyModifiers) + " T_QUESTION? UnionType? T_ARRAY|QualifiedNameOrWs T_VARIABLE|T_DOLLAR@",
          [](Parser& p, Args a) -> Result {
              NodeInfo::Fields f;
              // Slot 4 is the variable because the optional `?`, the union part and the type
              // before it take slots 1 to 3 even when they are missing. For `private ?Foo $bar`
              // the name is `bar`.
              const std::u16string_view variable = TextOf(a[4]);
              f.ElementName = std::u16string(variable.empty() ? variable : variable.substr(1));
              f.ElementSpan = SpanOf(a[5]);
              f.NodeKind = Kind::Field;
              f.Usage = NodeUsage::Declaration | NodeUsage::DeclaredProperty;
              f.TypeName = Language::FullName(p.Context().TypeDecl);
              return Record(p, std::move(f));
          });
    t.Add(93, "NodeInfo",
          "T_VAR|T_PUBLIC|T_PRIVATE|T_PROTECTED|T_PRIVATE_SET|T_PUBLIC_SET|T_PROTECTED_SET|T_STATIC|T_READONLY "
          "T_QUESTION? QualifiedNameOrWs@",
          [](Parser& p, Args a) -> Result {
              const QualifiedNameInfo* name = NameOf(a[2]);
              NodeInfo::Fields f = Qualified(name, SpanOf(a[3]));
              // A plain name after a modifier may still become something other than a type, so it
              // gets the wider kind. A qualified name such as `A\B` can only be a type there.
              f.NodeKind = name && IsSimpleUnqualified(name->QName()) ? Kinds(272) : Kind::Type;
              f.Usage = NodeUsage::Expression;
              return Record(p, std::move(f));
          });
    t.Add(94, "NodeInfo", "global T_VARIABLE|T_DOLLAR|identifierOrWs@", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f = BlankNull(a[1], SpanOf(a[2]));
        if (f.ElementName)
            f.ElementName = std::u16string(WithoutDollars(*f.ElementName));
        f.NodeKind = Kind::GlobalVariable;
        f.Usage = NodeUsage::GlobalVariable;
        // Variables already listed in the same `global` statement are left out of the offer.
        if (auto* const* info = std::get_if<const GlobalUseInfo*>(&a[0]); info && *info)
            for (std::u16string_view variable : (*info)->Variables)
                f.Except.emplace_back(variable);
        return Record(p, std::move(f));
    });
    t.Add(95, "NodeInfo", "T_ABSTRACT|T_FINAL identifierOrWs@",
          [](Parser& p, Args a) -> Result { return KeywordRecord(p, a[1], SpanOf(a[2]), Words({u"class"})); });
    // The return type of a function, closure or arrow function. The optional `&`, name and union
    // part keep their slots, so the hint is in a[6] and its span in a[7] for `fn(): int` as well.
    t.Add(96, "NodeInfo", "T_FUNCTION|T_FN &? T_STRING? () : UnionType? identifierOrWs@?",
          [](Parser& p, Args a) -> Result { return TypeHintRecord(p, a[6], SpanOf(a[7])); });
    t.Add(97, "NodeInfo", "T_PUBLIC|T_PROTECTED|T_PRIVATE|T_STATIC|T_CONST T_QUESTION? UnionType? identifierOrWs@?",
          [](Parser& p, Args a) -> Result { return TypeHintRecord(p, a[3], SpanOf(a[4])); });
}

/// A type name after a keyword (`new`, `instanceof`, an attribute, ...).
Result TypeNameRecord(Parser& p, const RuleValue& name, Span span, NodeUsage usage) {
    // The whole name is the element, but only its last part is replaced: in `new A\B` that part is
    // `B`.
    NodeInfo::Fields f = Qualified(NameOf(name), span);
    f.NodeKind = Kind::Type;
    f.Usage = usage;
    return Record(p, std::move(f));
}

void AddCodeNames(RuleTable& t) {
    t.Add(98, "NodeInfo", "expression [@ identifierOrWs|''@?", [](Parser& p, Args a) -> Result {
        NodeInfo::Fields f;
        const std::u16string_view key = TextOf(a[3]);
        // Without a key the place is directly after the bracket, not the caret: for `[` from 8 to
        // 9 the empty span is at 9.
        if (IsNull(a[3]) || IsBlank(key)) {
            f.ElementName = std::u16string();
            f.ElementSpan = Span(SpanOf(a[2]).End(), 0);
        } else {
            f.ElementName = std::u16string(key);
            f.ElementSpan = SpanOf(a[4]);
        }
        f.NodeKind = Kinds(303);
        f.Usage = NodeUsage::ArrayKey;
        f.ArrayExpression = NodeOf(a[0]);
        return Record(p, std::move(f));
    });
    // A thrown class is marked as such in addition to New. The number is lower than that of the
    // plain `new` entry, whose text is the tail of this one and matches the same code.
    t.Add(99, "NodeInfo", "T_THROW T_NEW QualifiedNameOrWs@", [](Parser& p, Args a) -> Result {
        return TypeNameRecord(p, a[2], SpanOf(a[3]), NodeUsage::New | NodeUsage::Throw);
    });
    t.Add(100, "NodeInfo", "T_NEW QualifiedNameOrWs@",
          [](Parser& p, Args a) -> Result { return TypeNameRecord(p, a[1], SpanOf(a[2]), NodeUsage::New); });
    t.Add(101, "NodeInfo", "T_ATTRIBUTE QualifiedNameOrWs@", [](Parser& p, Args a) -> Result {
        return TypeNameRecord(p, a[1], SpanOf(a[2]), NodeUsage::New | NodeUsage::Attribute);
    });
    t.Add(102, "NodeInfo",
          "T_CLASS|T_INTERFACE|T_TRAIT|T_ENUM identifier|()? extends? T_EXTENDS|T_IMPLEMENTS QualifiedNamesOrWs? "
          "QualifiedNameOrWs@",
          [](Parser& p, Args a) -> Result {
              // An interface extends other interfaces, so after `interface A extends` the name is
              // recorded like one after `implements`. Slot 0 holds the declaring keyword and slot
              // 3 the one before the name.
              const bool implements = TextOf(a[3]) == u"implements" || TextOf(a[0]) == u"interface";
              return TypeNameRecord(p, a[5], SpanOf(a[6]), implements ? NodeUsage::Implements : NodeUsage::Extends);
          });
    t.Add(103, "NodeInfo", "T_INSTANCEOF QualifiedNameOrWs@",
          [](Parser& p, Args a) -> Result { return TypeNameRecord(p, a[1], SpanOf(a[2]), NodeUsage::InstanceOf); });
    t.Add(104, "NodeInfo", "->? QualifiedName lookup", [](Parser& p, Args a) -> Result {
        const QualifiedNameInfo* name = NameOf(a[1]);
        // The arrow is in the rule only so that it can be refused here: a name after `->` is a
        // member and belongs to entry 59.
        if (!IsNull(a[0]) || !name)
            return std::nullopt;
        NodeInfo::Fields f = Qualified(name, name->FullSpan());
        f.Usage = NodeUsage::Expression;
        const std::u16string_view lookup = TextOf(a[2]);
        const QualifiedName& qname = name->QName();
        // The tests run from the surest sign to the weakest. `foo(` is a function, `FOO)` a
        // constant, `Foo::` or `Foo $x` a type, and `foo:` with a simple name a label; what
        // remains gets a combination. For completion the follower is ignored, because the name is
        // still being typed.
        if (WithFlag(p, 8))
            f.NodeKind = Kinds(IsSimpleUnqualified(qname) ? 383 : 120);
        else if (lookup == u"(" || Language::IsBuiltinFunction(name))
            f.NodeKind = Kind::Function;
        else if (ParserFactory::IsPseudoConstant(qname) || Language::IsAfterVarUse(lookup))
            f.NodeKind = Kind::Constant;
        else if (Language::IsAfterTypeUse(lookup))
            f.NodeKind = Kind::Type;
        else if (lookup == u":" && qname.IsSimpleName())
            f.NodeKind = Kind::Label;
        else
            f.NodeKind = Kinds(120);
        return Record(p, std::move(f));
    });
    t.Add(105, "NodeInfo", "T_VARIABLE|T_DOLLAR@", [](Parser& p, Args a) -> Result {
        std::u16string_view text = TextOf(a[0]);
        Span span = SpanOf(a[1]);
        // Completion replaces only what stands before the caret.
        if (WithFlag(p, 8) && span.IsValid() && p.Offset() >= span.Start() && p.Offset() < span.End()) {
            // For `$value` from 10 to 16 with the caret at 13, the span becomes 10 to 13 and the
            // name `va`. A caret right before the dollar sign leaves nothing, and the match is
            // refused.
            const int32_t length = p.Offset() - span.Start();
            if (length <= 0)
                return std::nullopt;
            span = Span(span.Start(), length);
            text = text.substr(0, static_cast<std::size_t>(length));
        }
        NodeInfo::Fields f;
        f.ElementName = std::u16string(text.empty() ? text : text.substr(1));
        f.ElementSpan = span;
        f.NodeKind = Kind::LocalVariable;
        f.Usage = NodeUsage::Variable;
        return Record(p, std::move(f));
    });
    t.Add(106, "NodeInfo", "QualifiedName lookup", [](Parser& p, Args a) -> Result {
        const QualifiedNameInfo* name = NameOf(a[0]);
        // A plain name that is not followed by `::` is too vague to be called a type and is left
        // to the entries below. This entry has no condition, so it also serves type bodies, where
        // entry 104 is absent.
        if (!name || (TextOf(a[1]) != u"::" && IsSimpleUnqualified(name->QName())))
            return std::nullopt;
        NodeInfo::Fields f = Qualified(name, name->FullSpan());
        f.NodeKind = Kind::Type;
        f.Usage = NodeUsage::Expression;
        return Record(p, std::move(f));
    });
    t.Add(107, "NodeInfo", "->? keyword@", [](Parser& p, Args a) -> Result {
        // After an arrow a keyword is a member name, so this entry declines it.
        if (!IsNull(a[0]))
            return std::nullopt;
        NodeInfo::Fields f = Captured(a[1], SpanOf(a[2]));
        f.NodeKind = WithFlag(p, 2) ? Kinds(440) : Kind::Keyword;
        f.Usage = NodeUsage::Expression;
        return Record(p, std::move(f));
    });
    t.Add(108, "NodeInfo", "T_LPAREN|T_LBRACE|T_COMMA T_NS_SEPARATOR|identifier@ lookup?",
          [](Parser& p, Args a) -> Result {
              const std::u16string_view text = TextOf(a[1]);
              const Span span = SpanOf(a[2]);
              NodeInfo::Fields f = Captured(a[1], span);
              // Only the part after a leading backslash is replaced: for `\Foo` from 5 to 9 the
              // name span is 6 to 9. For a lone backslash it is empty, right behind it.
              if (!text.empty() && text.front() == u'\\' && span.IsValid())
                  f.NameSpan = Span(span.Start() + 1, span.Length() - 1);
              const std::u16string_view lookup = TextOf(a[3]);
              // A lone backslash is tested first, ahead of the completion flag, so it is a type in
              // every mode.
              if (text == u"\\")
                  f.NodeKind = Kind::Type;
              else if (WithFlag(p, 8))
                  f.NodeKind = Kinds(314);
              else if (lookup == u"(" || Language::IsBuiltinFunction(text))
                  f.NodeKind = Kind::Function;
              else if (Language::IsAfterTypeUse(lookup))
                  f.NodeKind = Kind::Type;
              else if (Language::IsAfterVarUse(lookup))
                  f.NodeKind = Kinds(288);
              else
                  f.NodeKind = Kinds(312);
              f.Usage = NodeUsage::Expression;
              return Record(p, std::move(f));
          });
    t.Add(109, "NodeInfo", "->? identifier@", [](Parser& p, Args a) -> Result {
        // As in entry 107, the arrow is matched only to leave members to entry 59.
        if (!IsNull(a[0]))
            return std::nullopt;
        const std::u16string_view text = TextOf(a[1]);
        NodeInfo::Fields f = Captured(a[1], SpanOf(a[2]));
        // `true`, `false` and `null` are accepted in any case, so `TRUE` is a magic constant here
        // too.
        if (MagicConstantType(QualifiedNameExtension::MakeQN(text)) || text::EqualsIgnoreAsciiCase(text, u"true") ||
            text::EqualsIgnoreAsciiCase(text, u"false") || text::EqualsIgnoreAsciiCase(text, u"null"))
            f.NodeKind = Kind::MagicConstant;
        else if (Language::IsBuiltinFunction(text))
            f.NodeKind = Kind::Function;
        else
            f.NodeKind = Kinds(296);
        f.Usage = NodeUsage::Expression;
        return Record(p, std::move(f));
    });
}

void AddElementRules(RuleTable& t) {
    AddMemberAccess(t);
    AddLabelsAndClosures(t);
    AddTraitUseElements(t);
    AddDeclarations(t);
    AddCodeNames(t);
}

const RuleTable& TheTable() {
    // A function-local static is initialised once, on first use and safely across threads. Every
    // Language shares the result, which is constant from then on.
    static const RuleTable table = [] {
        RuleTable t;
        AddBuildingBlocks(t);
        AddExpressions(t);
        AddTraitUses(t);
        AddElementRules(t);
        // The element rules were added by group; the table runs in entry order.
        std::stable_sort(t.entries.begin(), t.entries.end(),
                         [](const RuleEntry& a, const RuleEntry& b) { return a.Number < b.Number; });
        // The grouping is made after the sort because the masks are set by place in it, and
        // SortedIndexOf translates from the index in the sorted entries. Sorting afterwards would
        // make the bits point at other rules.
        t.grouping = std::make_shared<RuleLookup::Grouping>(t.entries);
        for (std::size_t i = 0; i < t.entries.size(); ++i)
            t.masks[static_cast<std::size_t>(ConditionOf(t.entries[i].Number))].set(t.grouping->SortedIndexOf(i));
        return t;
    }();
    return table;
}

bool IsGlobalCode(const ast::LangElement* element) {
    return dynamic_cast<const ast::GlobalCode*>(element);
}

// A property hook is not among these, so in a hook the NotFunctionLike entries apply. A null
// element gives false as well.
bool IsFunctionLike(const ast::LangElement* element) {
    return dynamic_cast<const ast::FunctionDecl*>(element) || dynamic_cast<const ast::MethodDecl*>(element) ||
           dynamic_cast<const ast::LambdaFunctionExpr*>(element);
}

} // namespace

std::span<const RuleEntry> Language::Table() {
    return TheTable().entries;
}

namespace {

/// Every condition decided once against the context.
std::array<bool, static_cast<std::size_t>(Condition::Count)> DecideConditions(const CodeSenseContext& context) {
    std::array<bool, static_cast<std::size_t>(Condition::Count)> holds{};
    auto set = [&](Condition condition, bool value) { holds[static_cast<std::size_t>(condition)] = value; };
    // The enum test below reads TypeDecl behind this flag alone, so the flag may be true only when
    // there is a type.
    const bool inType = context.IsInTypeDeclaration();
    const ast::LangElement* routine = context.RoutineElement();
    const bool global = IsGlobalCode(routine);
    const bool functionLike = IsFunctionLike(routine);
    bool propertyEnded = false;
    if (inType && global && context.PropertyDecl) {
        const ast::FieldDecl* property = context.PropertyDecl;
        // The property ends with its initializer or, without one, with its name. For an
        // initializer from 20 to 21 the condition holds from position 21 on. The branch below does
        // the same for a property with hooks, which the scope keeps in a separate field.
        const Span end = property->Initializer() ? property->Initializer()->Span() : property->NameSpan();
        propertyEnded = end.IsValid() && end.End() <= context.Position;
    } else if (inType && global && context.HookedProperty) {
        const ast::PropertyDecl* property = context.HookedProperty;
        const Span end = property->Initializer() ? property->Initializer()->Span() : property->Name().Span();
        propertyEnded = end.IsValid() && end.End() <= context.Position;
    }
    set(Condition::Always, true);
    set(Condition::InType, inType);
    set(Condition::PropertyEnded, propertyEnded);
    set(Condition::InEnum,
        inType && syntax::PhpMemberAttributesExtensions::IsEnum(context.TypeDecl->MemberAttributes()));
    set(Condition::GlobalNotInType, !inType && global);
    set(Condition::InTypeOrGlobal, inType || global);
    set(Condition::HasType, context.TypeDecl != nullptr);
    set(Condition::FunctionLike, functionLike);
    set(Condition::NotFunctionLike, !functionLike);
    set(Condition::NotInType, !inType);
    return holds;
}

} // namespace

bool Language::IsPresent(int32_t number) const {
    // Entry numbers start at 1; anything outside the table is absent.
    if (number < 1 || number > EntryCount)
        return false;
    return DecideConditions(context_)[static_cast<std::size_t>(ConditionOf(number))];
}

const RuleLookup& Language::Rules() {
    // The lookup is made on the first call and kept, so the context must be complete by then; the
    // returned reference lasts as long as this object.
    if (!lookup_) {
        const RuleTable& table = TheTable();
        const auto holds = DecideConditions(context_);
        EntryBits present;
        // Each entry has its bit in exactly one mask, so joining the masks of the conditions that
        // hold gives exactly the present entries. This avoids testing the entries one by one for
        // each caret.
        for (std::size_t condition = 0; condition < holds.size(); ++condition)
            if (holds[condition])
                present |= table.masks[condition];
        lookup_.emplace(table.grouping, present, RuleLookup::InGroupingOrder{});
    }
    return *lookup_;
}

CodeSenseContext Language::CtxWithoutNs() const {
    return CtxWithoutNs(context_);
}

CodeSenseContext Language::CtxWithoutNs(const CodeSenseContext& context) {
    // Static because the returned copy points at it after this function has ended. Its lack of a
    // namespace and aliases is what makes names resolve from the global namespace.
    static const syntax::NamingContext empty;
    // Works on a copy, so the parser's context is untouched. The position and the routine are
    // carried over.
    CodeSenseContext copy = context;
    copy.TypeDecl = nullptr;
    copy.PropertyDecl = nullptr;
    copy.Naming = &empty;
    return copy;
}

QualifiedName Language::FullName(const ast::TypeDecl* type) {
    // Without a type the result is the empty name, so callers can assign it without a test.
    return type ? type->QualifiedName() : QualifiedNameExtension::MakeQN(std::u16string_view());
}

QualifiedName Language::FullName(const syntax::Name& name, const std::optional<QualifiedName>& ns) {
    std::vector<syntax::Name> parts;
    // Without a namespace the list stays empty, and the name is a fully qualified one in the
    // global namespace.
    if (ns)
        parts.assign(ns->Namespaces().begin(), ns->Namespaces().end());
    return QualifiedName(name, std::move(parts), true);
}

std::u16string Language::QualifiedNameString(const QualifiedName& name, bool noBackslash) {
    std::u16string text = name.ToString();
    // The backslash marks full qualification: `App\Foo` comes out as `\App\Foo` when fully
    // qualified, and without the sign when noBackslash is set or the name is relative.
    return name.IsFullyQualifiedName() && !noBackslash ? u"\\" + text : text;
}

std::optional<std::u16string> Language::QualifiedNameString(const QualifiedNameInfo* info) {
    if (!info)
        return std::nullopt;
    return QualifiedNameString(info->QName(), false);
}

ast::TypeRef* Language::TypeRef(Parser& parser, Span span, const QualifiedName& name) {
    // Only a bare `self`, `parent` or `static` is reserved; with a namespace part or a leading
    // backslash it is treated as an ordinary class name. The reserved ones are kept as such and
    // not translated, because their meaning depends on the enclosing class.
    if (name.IsSimpleName() && !name.IsFullyQualifiedName()) {
        using Reserved = ast::ReservedTypeRef::ReservedType;
        if (name.IsParentClassName())
            return parser.Arena().New<ast::ReservedTypeRef>(span, Reserved::Parent);
        if (name.IsSelfClassName())
            return parser.Arena().New<ast::ReservedTypeRef>(span, Reserved::Self);
        if (name.IsStaticClassName())
            return parser.Arena().New<ast::ReservedTypeRef>(span, Reserved::Static);
    }
    return parser.Arena().New<ast::ClassTypeRef>(
        span, QualifiedNameExtension::Translate(name, parser.Context().Naming, false));
}

// Tokens that can follow a value but do not call it or use it as a class.
bool Language::IsAfterVarUse(std::u16string_view lookup) noexcept {
    return lookup == u"->" || lookup == u"[" || lookup == u")" || lookup == u"," || lookup == u"?->";
}

bool Language::IsAfterTypeUse(std::u16string_view lookup) noexcept {
    // A dollar sign means that a variable follows, as in a parameter `Foo $x`, where the name is
    // its type. The emptiness test must come first, since front() needs at least one character.
    return lookup == u"::" || (!lookup.empty() && lookup.front() == u'$');
}

// Picks between two kinds by the next token: "(" gives the first, a token that follows a value or
// ";" the second. For anything else, including no token, both are joined, which works because
// kinds are bit flags.
int32_t Language::GuessNodeType(std::u16string_view lookup, int32_t whenCall, int32_t whenValue) noexcept {
    if (lookup == u"(")
        return whenCall;
    if (IsAfterVarUse(lookup) || lookup == u";")
        return whenValue;
    return whenCall | whenValue;
}

// Language constructs that are written like functions. The comparison is exact, so `ECHO` is not
// found.
bool Language::IsBuiltinFunction(std::u16string_view name) noexcept {
    for (std::u16string_view construct :
         {u"echo", u"include", u"require", u"include_once", u"require_once", u"exit", u"print", u"die", u"clone"})
        if (name == construct)
            return true;
    return false;
}

bool Language::IsBuiltinFunction(const QualifiedNameInfo* info) noexcept {
    // A null name and a name with a namespace part are never constructs.
    return info && info->QName().IsSimpleName() && IsBuiltinFunction(info->QName().Name().View());
}

} // namespace quorvale::php::codesense::parser
