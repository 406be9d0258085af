/*
 * Turns a literal-type text into syntax tree expressions that can be offered as arguments. The
 * type name parser drives a factory whose callbacks return lists of expressions: a literal yields
 * a string, a number or class constants, and unions join the lists. A FactoryArgument carries the
 * arena and the lookup context through each callback, so the factory itself holds no state. The
 * nodes are created in the arena of the caller's list and have invalid spans, as they stand in no
 * source.
 */
#include "codesense/compose/SpecializedArgumentsCompletion.h"

#include "codesense/parser/NameUtils.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "codesense/parser/rules/ParenthesisRule.h"
#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/TypeNameLexer.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "syntax/QualifiedName.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/Lexer.h"
#include "text/Unicode.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

namespace quorvale::php::codesense::compose {

namespace ast = syntax::ast;
using syntax::Span;
using syntax::Tokens;
using Expressions = std::vector<ast::Expression*>;

namespace {

// Lives on the stack for one parse. It borrows what it points to, and the arena must be the one
// that the resulting list owns.
struct FactoryArgument {
    ast::NodeArena& Arena;
    const syntax::NamingContext* Naming;
    const ast::TypeDecl* TypeDecl;
    const void* Context; // handed through, never read
    const nodes::tables::ITables* Tables;
};

// Takes the left list by value, so a moved-in list is extended in place. Order and duplicates are
// kept: `'a'|'a'` gives two items.
Expressions Concat(Expressions left, const Expressions& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// A number as PHP reads it, whatever the process locale: the text must lex
// as exactly one number token.
ast::Expression* ReadNumber(ast::NodeArena& arena, std::u16string_view text) {
    syntax::Lexer lexer(text, {}, nullptr, syntax::LanguageFeatures::PhpLevel85, {}, 0,
                        syntax::LexicalStates::ST_IN_SCRIPTING);
    const Tokens token = lexer.GetNextToken();
    const Span span = lexer.TokenPosition();
    // For `12abc` the first token covers 2 of 5 characters, which the length test refuses. The
    // span is taken above because the last test moves the lexer on.
    if ((token != Tokens::T_LNUMBER && token != Tokens::T_DNUMBER) || span.Start() != 0 ||
        span.Length() != static_cast<int32_t>(text.size()) || lexer.GetNextToken() != Tokens::END)
        return nullptr;
    return parser::rules::ParenthesisRule::NumberLiteral(arena, Span::Invalid(), token, text);
}

// Needs at least two characters, as the first and last are cut off as quotes. A backslash is
// dropped and the character after it kept as it is, so `'it\'s'` gives `it's`; no escape sequence
// is decoded. A lone backslash at the end stays.
std::u16string Unquote(std::u16string_view text) {
    std::u16string value;
    const std::u16string_view inner = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\\' && i + 1 < inner.size())
            ++i;
        value.push_back(inner[i]);
    }
    return value;
}

Expressions ClassConstants(const FactoryArgument& arg, std::u16string_view text) {
    // A text without `::`, such as a plain type name, describes no value and adds nothing.
    const std::size_t colons = text.find(u"::");
    if (colons == std::u16string_view::npos || colons == 0 || !arg.Tables)
        return {};
    std::u16string_view className = text.substr(0, colons);
    // The leading backslash is passed on as a flag and must not remain in the text that is parsed.
    const bool fullyQualified = className.front() == u'\\';
    if (fullyQualified)
        className.remove_prefix(1);
    if (className.empty())
        return {};
    // The name goes through the naming context and then the reserved names of the type at the
    // caret; the table lookup needs the result of both.
    syntax::QualifiedName name = syntax::QualifiedName::Parse(className, fullyQualified);
    name = parser::QualifiedNameExtension::Translate(name, arg.Naming, false);
    name = parser::NameUtils::TranslateReserved(name, arg.TypeDecl);
    const std::shared_ptr<const nodes::tables::ITableType> type = arg.Tables->GetClass(name);
    if (!type)
        return {};
    // Makes a new node on each call, so no two constant expressions share a type reference.
    auto typeRef = [&]() -> ast::TypeRef* {
        if (arg.TypeDecl && arg.TypeDecl->QualifiedName() == type->QualifiedName())
            return arg.Arena.New<ast::ReservedTypeRef>(Span::Invalid(), ast::ReservedTypeRef::ReservedType::Self);
        return arg.Arena.New<ast::ClassTypeRef>(Span::Invalid(), type->QualifiedName());
    };
    auto access = [&](std::u16string_view constant) -> ast::Expression* {
        return arg.Arena.New<ast::DirectClassConstUse>(Span::Invalid(), typeRef(), syntax::VariableName(constant),
                                                       Span::Invalid());
    };
    const std::u16string_view constant = text.substr(colons + 2);
    // Without a star the constant is taken as written and not looked up in the type; just the
    // class has to exist.
    const std::size_t star = constant.find(u'*');
    if (star == std::u16string_view::npos)
        return constant.empty() ? Expressions{} : Expressions{access(constant)};
    const auto* node = dynamic_cast<const nodes::INode*>(type.get());
    const nodes::ITypeNodeEx* members = node ? node->AsTypeNodeEx() : nullptr;
    if (!members)
        return {};
    // `SORT_*` leaves the prefix `SORT_`, and a bare `*` leaves an empty one that every constant
    // matches.
    const std::u16string_view prefix = constant.substr(0, star);
    Expressions result;
    for (const auto& member : members->GetConstants(nodes::MemberQueryFlags::All)) {
        const text::SharedString memberName = member->Name();
        if (memberName.View().starts_with(prefix))
            result.push_back(access(memberName.View()));
    }
    return result;
}

} // namespace

// Maps type syntax to lists of expressions. Since whatever changes between calls comes in through
// the argument, one constant instance serves them all.
class SpecializedArgumentsCompletion::ExpectedLiteralFactory final
    : public doccomments::DefaultTypeNameFactory<Expressions, const FactoryArgument*> {
public:
    static const ExpectedLiteralFactory& Instance() {
        static const ExpectedLiteralFactory instance;
        return instance;
    }

    Expressions Union(const FactoryArgument*, Expressions left, Expressions right) const override {
        return Concat(std::move(left), right);
    }
    // Treated like a union: the values of both sides are offered.
    Expressions Intersection(const FactoryArgument*, Expressions left, Expressions right) const override {
        return Concat(std::move(left), right);
    }
    // Parentheses just group, so their content passes through; other enclosures yield no value.
    Expressions Enclosed(const FactoryArgument*, Span, Expressions inner, bool parenthesized) const override {
        return parenthesized ? inner : Expressions{};
    }
    Expressions Literal(const FactoryArgument* arg, Span, std::u16string_view text) const override {
        if (text.empty())
            return {};
        if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"'))
            return {AsExpr(arg->Arena, Unquote(text))};
        // A text that starts like a number but does not lex as one falls through to the constants,
        // which yield nothing without `::`.
        if (doccomments::TypeNameLexer::IsNumber(text.front()))
            if (ast::Expression* number = ReadNumber(arg->Arena, text))
                return {number};
        return ClassConstants(*arg, text);
    }
};

// A property is attached just when there is something to hold, so a reader of the literal must
// expect each of them to be absent.
ast::Expression* SpecializedArgumentsCompletion::AsExpr(ast::NodeArena& arena, std::u16string_view text,
                                                        std::shared_ptr<const nodes::INodeSpan> location,
                                                        const text::SharedString& summary,
                                                        CompletionListedDelegate listed) {
    ast::StringLiteral* literal = ast::StringLiteral::Create(arena, Span::Invalid(), text);
    if (location)
        literal->SetProperty(arena.New<LocationProperty>(std::move(location)));
    if (!summary.IsEmpty())
        literal->SetProperty(arena.New<SummaryProperty>(summary));
    if (listed)
        literal->SetProperty(arena.New<ListedProperty>(std::move(listed)));
    return literal;
}

ast::Expression* SpecializedArgumentsCompletion::AsExpr(ast::NodeArena& arena, const nodes::INode& node) {
    // Stays null for a node without a span, and the overload below then attaches no location.
    std::shared_ptr<const nodes::INodeSpan> location;
    if (const nodes::INodeWithSpan* withSpan = node.AsNodeWithSpan())
        location = withSpan->NodeSpan();
    return AsExpr(arena, node.Name().View(), std::move(location), node.Summary());
}

void SpecializedArgumentsCompletion::GetExpectedArguments(ExpectedArgumentList& list, std::u16string_view text,
                                                          const nodes::tables::ITables* tables,
                                                          const syntax::NamingContext* naming,
                                                          const ast::TypeDecl* typeDecl, const void* context) {
    if (text.empty())
        return;
    FactoryArgument argument{*list.Arena, naming, typeDecl, context, tables};
    // Collected apart from the list, so a text that fails halfway adds no items.
    Expressions result;
    if (!doccomments::TypeNameParserMethods<Expressions, const FactoryArgument*>::Parse(
            text, &ExpectedLiteralFactory::Instance(), &argument, result))
        return;
    list.Items.insert(list.Items.end(), result.begin(), result.end());
}

} // namespace quorvale::php::codesense::compose
