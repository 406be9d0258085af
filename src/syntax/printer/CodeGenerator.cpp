/*
 * Writes a PHP syntax tree back as source text, one token at a time. A visitor writes its node's
 * keywords and punctuation in source order and hands the children to `VisitElement`, so the order
 * of calls in a visitor is the order of the text. Most tokens go through `WriteToken`, which keeps
 * the last token in `lastToken_`, offers the pair to `OutputBetween` for anything that belongs
 * between them, and then passes the text to `Output`. Interpolated strings call `Output` directly,
 * because whatever is put between tokens there would become part of the string, and they set
 * `lastToken_` by hand.
 */
#include "syntax/printer/CodeGenerator.h"

#include "syntax/PhpStringBuilder.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TokensExtension.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/printer/StringGenerator.h"
#include "text/Exceptions.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quorvale::php::syntax::printer {

using namespace ast;

namespace {
// True when the two share at least one bit: a flag made of several bits matches on any of them,
// and a flag of zero matches nothing.
bool Has(PhpMemberAttributes attributes, PhpMemberAttributes flag) noexcept {
    return (static_cast<int16_t>(attributes) & static_cast<int16_t>(flag)) != 0;
}

// Widens char by char without decoding, so it is right for ASCII input alone. Its callers here
// pass the text of numbers.
std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}
} // namespace

// Called by `WriteToken` ahead of a token's text, with the token before it and the token itself.
// This body writes nothing, so two words in a row, such as `function` and a name, get no space
// from here.
void CodeGenerator::OutputBetween(Tokens, Tokens) {}

// The visitors write names through this method rather than through `ProcessQN`, which keeps one
// point where the writing of names can be changed.
void CodeGenerator::VisitQualifiedName(const QualifiedName& name) {
    ProcessQN(name);
}

// For tokens whose kind fixes their text, such as keywords and punctuation. Names, variables and
// literals need the overload that takes the text.
void CodeGenerator::WriteToken(Tokens token) {
    WriteToken(token, SyntaxFacts::GetTokenText(token));
}

// The previous token has to be read before `lastToken_` is overwritten, otherwise `OutputBetween`
// would get the new token twice. An empty `text` is useful too: it runs the hook in front of an
// interpolated string, whose quotes are then written by `VisitInterpolated`.
void CodeGenerator::WriteToken(Tokens token, std::u16string_view text) {
    Tokens previous = lastToken_;
    lastToken_ = token;
    OutputBetween(previous, token);
    Output(token, text);
}

// Writes the namespace parts and then the name, joined by separators. With parts A and B and the
// name C this gives `A\B\C`, or `\A\B\C` when the name is fully qualified; without parts, a fully
// qualified C gives `\C`.
void CodeGenerator::ProcessQN(const QualifiedName& name) {
    auto parts = name.Namespaces();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first part gets a separator in front only in a fully qualified name; later parts
        // need one to divide them from the part before.
        if (i > 0 || name.IsFullyQualifiedName())
            WriteToken(Tokens::T_NS_SEPARATOR);
        WriteToken(Tokens::T_STRING, parts[i].View());
    }
    // A name may consist of namespace parts alone. Nothing follows the last part then, not even a
    // separator, so a caller that continues the name has to write its own.
    if (!name.Name().View().empty()) {
        if (!parts.empty() || name.IsFullyQualifiedName())
            WriteToken(Tokens::T_NS_SEPARATOR);
        WriteToken(Tokens::T_STRING, name.Name().View());
    }
}

// Writes the modifier keywords in one fixed order, whatever their order in the source. Public is
// not tested as a flag: it is taken to be the absence of private and protected, and it shows only
// if `writePublic` asks for it. A public method, written with false, therefore comes out as plain
// `function f()`, which means the same in PHP.
void CodeGenerator::ProcessModifiers(PhpMemberAttributes attributes, bool writePublic) {
    if (writePublic && !Has(attributes, PhpMemberAttributes::Private) &&
        !Has(attributes, PhpMemberAttributes::Protected))
        WriteToken(Tokens::T_PUBLIC);
    if (Has(attributes, PhpMemberAttributes::Private))
        WriteToken(Tokens::T_PRIVATE);
    if (Has(attributes, PhpMemberAttributes::Protected))
        WriteToken(Tokens::T_PROTECTED);
    if (Has(attributes, PhpMemberAttributes::ReadOnly))
        WriteToken(Tokens::T_READONLY);
    if (Has(attributes, PhpMemberAttributes::Static))
        WriteToken(Tokens::T_STATIC);
    if (Has(attributes, PhpMemberAttributes::Abstract))
        WriteToken(Tokens::T_ABSTRACT);
    if (Has(attributes, PhpMemberAttributes::Final))
        WriteToken(Tokens::T_FINAL);
}

// With a dollar the sign and the name form a single T_VARIABLE token, and `asVariableName` has no
// effect. Without one, `asVariableName` chooses which kind of token the bare name becomes.
void CodeGenerator::VisitVariableName(std::u16string_view name, bool withDollar, bool asVariableName) {
    if (withDollar) {
        std::u16string text(u"$");
        text.append(name);
        WriteToken(Tokens::T_VARIABLE, text);
    } else {
        WriteToken(asVariableName ? Tokens::T_STRING_VARNAME : Tokens::T_STRING, name);
    }
}

// Separators follow positions, not elements: a null element writes nothing but keeps its
// separator, so a, null, b with a comma gives `a,,b`. No separator is written after the last
// element, and an empty list writes nothing.
template <class T>
void CodeGenerator::VisitElementList(std::span<T* const> list, Tokens separator) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            WriteToken(separator);
        if (list[i])
            VisitElement(list[i]);
    }
}

// Items without content keep their place, since the separator is written whether or not
// `VisitArrayItem` writes anything. An empty first item followed by `$b` gives `, $b`, the form
// that skips the first value in a destructuring.
void CodeGenerator::VisitItemList(std::span<const ArrayItem> items, Tokens separator) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            WriteToken(separator);
        // `VisitArrayItem` takes a reference it may change, while the span is read-only, so it is
        // given a copy. Changes made to the item there do not reach the tree.
        ArrayItem copy = items[i];
        VisitArrayItem(copy);
    }
}

// A missing value leaves out the equals sign as well, so a declaration without an initializer ends
// after its name.
void CodeGenerator::WriteInitializer(Expression* value) {
    if (value) {
        WriteToken(Tokens::T_EQ);
        VisitElement(value);
    }
}

void CodeGenerator::WriteParenthesized(LangElement* element) {
    WriteToken(Tokens::T_LPAREN);
    VisitElement(element);
    WriteToken(Tokens::T_RPAREN);
}

// The parentheses are written even for an empty argument list. A caller that has to leave them
// out, as for `new class {}`, must decide that before calling.
void CodeGenerator::VisitCallSignature(const CallSignature& signature) {
    WriteToken(Tokens::T_LPAREN);
    // The first-class callable form `f(...)` has no arguments to visit; the ellipsis takes the
    // place of the whole list.
    if (signature.IsCallableConvert()) {
        WriteToken(Tokens::T_ELLIPSIS);
    } else {
        auto parameters = signature.Parameters();
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (i > 0)
                WriteToken(Tokens::T_COMMA);
            // A copy for the same reason as in `VisitItemList`: the visitor wants a reference to a
            // non-const argument.
            ActualParam copy = parameters[i];
            VisitActualParam(copy);
        }
    }
    WriteToken(Tokens::T_RPAREN);
}

// The order is fixed by PHP's grammar: the argument name and its colon, then the ellipsis of an
// unpacked argument, then the value, as in `name: $x` or `...$list`.
void CodeGenerator::VisitActualParam(ActualParam& x) {
    if (auto name = x.Name()) {
        WriteToken(Tokens::T_STRING, name->Name().View());
        WriteToken(Tokens::T_COLON);
    }
    if (x.ArgumentFlags() & ActualParam::IsUnpack)
        WriteToken(Tokens::T_ELLIPSIS);
    if (x.ArgumentFlags() & 1)
        WriteToken(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG);
    VisitElement(x.Expression());
}

void CodeGenerator::VisitSignature(const Signature& signature) {
    WriteToken(Tokens::T_LPAREN);
    VisitElementList(signature.Parameters, Tokens::T_COMMA);
    WriteToken(Tokens::T_RPAREN);
}

void CodeGenerator::VisitFormalParam(FormalParam& x) {
    // A parameter without a name writes nothing at all, so its type and default value are left out
    // too.
    if (x.Name().View().empty())
        return;
    // Any flag above the lowest three bits marks a constructor parameter that also declares a
    // property. The visibility is written out even when it is public, because in PHP the keyword
    // is what turns the parameter into a property: without it `public $x` would read back as the
    // ordinary parameter `$x`.
    if (dynamic_cast<FormalParamEx*>(&x) && (x.ParamFlags() & ~7) != 0)
        ProcessModifiers(x.ConstructorPropertyFlags(), true);
    VisitElement(x.TypeHint());
    // The ampersand comes after the type and before the ellipsis, as in `int &...$rest`; PHP
    // accepts no other order.
    if (x.PassedByRef())
        WriteToken(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG);
    if (x.IsVariadicParam())
        WriteToken(Tokens::T_ELLIPSIS);
    VisitVariableName(x.Name().View(), true, false);
    WriteInitializer(x.DefaultValue());
}

// The common writer for functions, methods, closures and arrow functions. The differences come
// from the arguments: an empty name makes the routine anonymous, a null body ends it with a
// semicolon as for an abstract method, and the captured variables stand between the parameters and
// the return type, as in `function ($a) use ($b): int`.
void CodeGenerator::VisitRoutineDecl(const Signature& signature, LangElement* body, std::u16string_view name,
                                     TypeRef* returnType, PhpMemberAttributes attributes,
                                     std::span<FormalParam* const> useVariables) {
    // An arrow function is recognized by having no name and an expression as its body. A null body
    // fails the cast, so it is treated as an ordinary function without a body.
    bool arrow = name.empty() && dynamic_cast<Expression*>(body) != nullptr;
    ProcessModifiers(attributes, false);
    WriteToken(arrow ? Tokens::T_FN : Tokens::T_FUNCTION);
    if (signature.ReturnsByReference)
        WriteToken(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG);
    if (!name.empty())
        WriteToken(Tokens::T_STRING, name);
    VisitSignature(signature);
    // An empty list leaves out the clause together with its parentheses.
    if (!useVariables.empty()) {
        WriteToken(Tokens::T_USE);
        WriteToken(Tokens::T_LPAREN);
        VisitElementList(useVariables, Tokens::T_COMMA);
        WriteToken(Tokens::T_RPAREN);
    }
    if (returnType) {
        WriteToken(Tokens::T_COLON);
        VisitElement(returnType);
    }
    if (arrow)
        WriteToken(Tokens::T_DOUBLE_ARROW);
    // A block body brings its own braces through `VisitBlockStmt`, and for an arrow function this
    // is the expression after the arrow.
    if (body)
        VisitElement(body);
    else
        WriteToken(Tokens::T_SEMI);
}

// Writes everything of a type declaration up to its opening brace. `anonymousArguments` is given
// for `new class(...)` only, where the constructor arguments stand right after the keyword and
// before `extends`.
void CodeGenerator::VisitTypeDeclHeader(TypeDecl& x, const CallSignature* anonymousArguments) {
    ProcessModifiers(x.MemberAttributes(), false);
    WriteToken(TokensExtension::AsTypeKeywordToken(x.MemberAttributes()));
    // A span with a negative length stands for an argument list that is not there, so `new class
    // {}` does not gain parentheses.
    if (anonymousArguments && anonymousArguments->Span().Length() >= 0)
        VisitCallSignature(*anonymousArguments);
    std::u16string name;
    if (auto* named = dynamic_cast<NamedTypeDecl*>(&x))
        name = named->Name().Name().View();
    else if (auto* anonymous = dynamic_cast<AnonymousTypeDecl*>(&x))
        name = anonymous->Name().View();
    // PHP names anonymous classes with this prefix at run time. Such a name is not valid in
    // source, so it is dropped and the class stays anonymous.
    if (!name.empty() && !name.starts_with(u"class@anonymous"))
        WriteToken(Tokens::T_STRING, name);
    // The backing type follows the name after a colon, as in `enum Suit: string`. An enum without
    // one gets neither.
    if (PhpMemberAttributesExtensions::IsEnum(x.MemberAttributes())) {
        if (TypeRef* backing = AstExtensions::GetEnumBackingType(x)) {
            WriteToken(Tokens::T_COLON);
            VisitElement(backing);
        }
    }
    if (x.BaseClass()) {
        WriteToken(Tokens::T_EXTENDS);
        VisitElement(x.BaseClass());
    }
    if (!x.Interfaces().empty()) {
        // An interface extends other interfaces, possibly several, where a class or an enum
        // implements them; the wrong keyword would be a syntax error in PHP.
        WriteToken(Has(x.MemberAttributes(), PhpMemberAttributes::Interface) ? Tokens::T_EXTENDS
                                                                             : Tokens::T_IMPLEMENTS);
        VisitElementList(x.Interfaces(), Tokens::T_COMMA);
    }
}

// `anonymousArguments` goes straight to the header and is null unless the declaration belongs to a
// `new` expression. The members end themselves with a semicolon or a brace, so nothing is written
// between them here.
void CodeGenerator::WriteTypeDecl(TypeDecl& x, const CallSignature* anonymousArguments) {
    VisitTypeDeclHeader(x, anonymousArguments);
    WriteToken(Tokens::T_LBRACE);
    for (TypeMemberDecl* member : x.Members())
        VisitElement(member);
    WriteToken(Tokens::T_RBRACE);
}

// Statements.

void CodeGenerator::VisitClassConstUse(ClassConstUse&) {
    // The concrete forms `A::B`, `A::{expr}` and `A::class` have visitors of their own further
    // down. A call that ends up here fails instead of silently leaving text out.
    throw InvalidOperationException("unreachable");
}

// Writes the statement itself; the data that may follow it in a PHP file is not written here.
void CodeGenerator::VisitHaltCompiler(HaltCompiler&) {
    WriteToken(Tokens::T_HALT_COMPILER);
    WriteToken(Tokens::T_LPAREN);
    WriteToken(Tokens::T_RPAREN);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitTryStmt(TryStmt& x) {
    WriteToken(Tokens::T_TRY);
    VisitElement(x.Body());
    // The order of the catch clauses must be kept, as PHP takes the first one that matches.
    for (CatchItem* item : x.Catches())
        VisitElement(item);
    VisitElement(x.FinallyItem());
}

void CodeGenerator::VisitCatchItem(CatchItem& x) {
    WriteToken(Tokens::T_CATCH);
    WriteToken(Tokens::T_LPAREN);
    VisitElement(x.TargetType());
    VisitElement(x.Variable());
    WriteToken(Tokens::T_RPAREN);
    VisitElement(x.Body());
}

void CodeGenerator::VisitFinallyItem(FinallyItem& x) {
    WriteToken(Tokens::T_FINALLY);
    VisitElement(x.Body());
}

// Writes both forms, `namespace A;` and `namespace A { }`. The statements are visited one by one
// rather than through the body's own visitor, so that the braces depend on the form of the
// namespace and not on the kind of block that holds them.
void CodeGenerator::VisitNamespaceDecl(NamespaceDecl& x) {
    WriteToken(Tokens::T_NAMESPACE);
    const QualifiedName& name = x.QualifiedName().QualifiedName();
    // Without a name this is the global namespace, `namespace { }`. The fully qualified flag is
    // removed because PHP accepts no leading separator in a namespace declaration.
    if (x.QualifiedName().HasValue())
        VisitQualifiedName(name.WithFullyQualified(false));
    if (x.IsUnbracketed()) {
        WriteToken(Tokens::T_SEMI);
        if (x.Body())
            for (Statement* statement : x.Body()->Statements())
                VisitElement(statement);
    } else if (x.Body()) {
        WriteToken(Tokens::T_LBRACE);
        for (Statement* statement : x.Body()->Statements())
            VisitElement(statement);
        WriteToken(Tokens::T_RBRACE);
    } else {
        // A bracketed namespace without a body still needs both braces to be a complete statement.
        WriteToken(Tokens::T_LBRACE);
        WriteToken(Tokens::T_RBRACE);
    }
}

void CodeGenerator::VisitGlobalConstDeclList(GlobalConstDeclList& x) {
    WriteToken(Tokens::T_CONST);
    VisitElementList(x.Constants(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    WriteToken(Tokens::T_STRING, x.Name().View());
    WriteInitializer(x.Initializer());
}

void CodeGenerator::VisitClassConstantDecl(ClassConstantDecl& x) {
    WriteToken(Tokens::T_STRING, x.Name().View());
    WriteInitializer(x.Initializer());
}

void CodeGenerator::VisitTraitAdaptationBlock(TraitAdaptationBlock& x) {
    WriteToken(Tokens::T_LBRACE);
    for (auto* adaptation : x.Adaptations())
        VisitElement(adaptation);
    WriteToken(Tokens::T_RBRACE);
}

// Blocks come in three forms: the alternative syntax with a colon and an end keyword, statements
// in braces, and a `SimpleBlockStmt`, whose statements are written with nothing around them.
void CodeGenerator::VisitBlockStmt(BlockStmt& x) {
    if (auto* colon = dynamic_cast<ColonBlockStmt*>(&x)) {
        WriteToken(Tokens::T_COLON);
        for (Statement* statement : x.Statements())
            VisitElement(statement);
        // The branches of an alternative if chain get their keywords from the
        // if statement; every other end keyword closes the statement here.
        Tokens closing = colon->ClosingToken();
        // In `if (a): x; else: y; endif;` the first block closes with T_ELSE and writes no end,
        // while the last one writes `endif;`. T_ELSE written here would appear twice, since
        // `VisitIfStmt` writes it as well.
        if (closing != Tokens::T_ELSEIF && closing != Tokens::T_ELSE && closing != Tokens::END) {
            WriteToken(closing);
            WriteToken(Tokens::T_SEMI);
        }
        return;
    }
    bool braces = dynamic_cast<SimpleBlockStmt*>(&x) == nullptr;
    if (braces)
        WriteToken(Tokens::T_LBRACE);
    for (Statement* statement : x.Statements())
        VisitElement(statement);
    if (braces)
        WriteToken(Tokens::T_RBRACE);
}

void CodeGenerator::VisitExpressionStmt(ExpressionStmt& x) {
    VisitElement(x.Expression());
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitEmptyStmt(EmptyStmt&) {
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitUnsetStmt(UnsetStmt& x) {
    WriteToken(Tokens::T_UNSET);
    WriteToken(Tokens::T_LPAREN);
    VisitElementList(x.VarList(), Tokens::T_COMMA);
    WriteToken(Tokens::T_RPAREN);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitGlobalStmt(GlobalStmt& x) {
    WriteToken(Tokens::T_GLOBAL);
    VisitElementList(x.VarList(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitStaticStmt(StaticStmt& x) {
    WriteToken(Tokens::T_STATIC);
    VisitElementList(x.Variables(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitStaticVarDecl(StaticVarDecl& x) {
    VisitVariableName(x.Name().View(), true, false);
    WriteInitializer(x.Initializer());
}

void CodeGenerator::VisitDeclareStmt(DeclareStmt& x) {
    WriteToken(Tokens::T_DECLARE);
    WriteToken(Tokens::T_LPAREN);
    VisitElementList(x.Directives(), Tokens::T_COMMA);
    WriteToken(Tokens::T_RPAREN);
    // A missing statement and an empty one both come out as `declare(...);`. Any other statement
    // ends itself, so no semicolon is added after it.
    if (x.Statement() && !dynamic_cast<EmptyStmt*>(x.Statement()))
        VisitElement(x.Statement());
    else
        WriteToken(Tokens::T_SEMI);
}

// The keyword after `use` applies to all clauses of the statement, as in `use function A\f, B\g;`.
// Plain type imports have no keyword.
void CodeGenerator::VisitUseStatement(UseStatement& x) {
    WriteToken(Tokens::T_USE);
    if (x.Kind() == AliasKind::Function)
        WriteToken(Tokens::T_FUNCTION);
    else if (x.Kind() == AliasKind::Constant)
        WriteToken(Tokens::T_CONST);
    bool writeKind = x.Kind() == AliasKind::Type && x.Uses().size() == 1 && dynamic_cast<GroupUse*>(x.Uses()[0]);
    for (std::size_t i = 0; i < x.Uses().size(); ++i) {
        if (i > 0)
            WriteToken(Tokens::T_COMMA);
        VisitUse(x.Uses()[i], nullptr, writeKind);
    }
    WriteToken(Tokens::T_SEMI);
}

// Writes one clause, or a group as its prefix, a separator and the inner clauses in braces. The
// inner clauses come back through this method with the group's prefix, which is cut from their
// names because it already stands before the brace.
void CodeGenerator::VisitUse(const UseBase* use, const QualifiedName* prefix, bool writeKind) {
    if (auto* group = dynamic_cast<const GroupUse*>(use)) {
        const QualifiedName& groupPrefix = group->Prefix().QualifiedName();
        VisitQualifiedName(groupPrefix);
        // `ProcessQN` ends without a separator, so the one between the prefix and the brace is
        // added here.
        WriteToken(Tokens::T_NS_SEPARATOR);
        WriteToken(Tokens::T_LBRACE);
        for (std::size_t i = 0; i < group->Uses().size(); ++i) {
            if (i > 0)
                WriteToken(Tokens::T_COMMA);
            VisitUse(group->Uses()[i], &groupPrefix, writeKind);
        }
        WriteToken(Tokens::T_RBRACE);
        return;
    }
    auto* simple = dynamic_cast<const SimpleUse*>(use);
    if (!simple)
        throw InvalidOperationException("use clause");
    const QualifiedName& name = simple->Name().QualifiedName();
    // The kind of a clause is not stored apart from its name; a mixed group
    // writes it through the clause's own use statement kind only.
    auto parts = name.Namespaces();
    std::size_t skip = 0;
    // The prefix counts its last name as one more part. For the prefix `A\B` (one namespace part
    // and a name) that makes 2; a clause `A\B\C\D` has the parts A, B, C, so the first two are
    // skipped and `C\D` is left.
    if (prefix) {
        std::size_t prefixParts = prefix->Namespaces().size() + (prefix->Name().View().empty() ? 0 : 1);
        // The limit keeps the start of the remaining parts inside the list when a clause has fewer
        // namespace parts than the prefix.
        skip = std::min(prefixParts, parts.size());
    }
    std::vector<Name> rest(parts.begin() + static_cast<std::ptrdiff_t>(skip), parts.end());
    // The name is written without a leading separator even if it had one. Names in `use` clauses
    // are absolute anyway, so the meaning stays the same.
    VisitQualifiedName(QualifiedName(name.Name(), std::move(rest), false));
    // PHP takes the last part of the name as the alias by itself, so `use A\B as B` is shortened
    // to `use A\B`. Any difference in the text writes the alias.
    if (simple->Alias().Name().View() != name.Name().View()) {
        WriteToken(Tokens::T_AS);
        WriteToken(Tokens::T_STRING, simple->Alias().Name().View());
    }
}

// The branches form a linked chain. The first gets `if`, a later one with a condition `elseif`,
// and one without a condition `else`. In the alternative syntax the colon and the final `endif;`
// come from the branch blocks, see `VisitBlockStmt`.
void CodeGenerator::VisitIfStmt(IfStmt& x) {
    bool first = true;
    for (ConditionalStmt* branch = x.Conditions(); branch; branch = branch->Next()) {
        if (first)
            WriteToken(Tokens::T_IF);
        else if (branch->Condition())
            WriteToken(Tokens::T_ELSEIF);
        else
            WriteToken(Tokens::T_ELSE);
        first = false;
        if (branch->Condition()) {
            WriteParenthesized(branch->Condition());
        }
        VisitElement(branch->Statement());
    }
}

void CodeGenerator::VisitWhileStmt(WhileStmt& x) {
    // A do loop writes its body before the condition and needs a semicolon of its own; a while
    // loop ends with its body.
    if (x.LoopKind() == WhileStmt::Type::Do) {
        WriteToken(Tokens::T_DO);
        VisitElement(x.Body());
        WriteToken(Tokens::T_WHILE);
        WriteParenthesized(x.Condition());
        WriteToken(Tokens::T_SEMI);
        return;
    }
    WriteToken(Tokens::T_WHILE);
    WriteParenthesized(x.Condition());
    VisitElement(x.Body());
}

// All three sections are comma lists that may be empty. The two semicolons are written regardless,
// so a loop with nothing in its header gives `for (;;)`.
void CodeGenerator::VisitForStmt(ForStmt& x) {
    WriteToken(Tokens::T_FOR);
    WriteToken(Tokens::T_LPAREN);
    VisitElementList(x.Initializers(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
    VisitElementList(x.Conditions(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
    VisitElementList(x.Steps(), Tokens::T_COMMA);
    WriteToken(Tokens::T_RPAREN);
    VisitElement(x.Body());
}

void CodeGenerator::VisitForeachStmt(ForeachStmt& x) {
    WriteToken(Tokens::T_FOREACH);
    WriteToken(Tokens::T_LPAREN);
    VisitElement(x.Enumeree());
    WriteToken(Tokens::T_AS);
    if (x.KeyTarget()) {
        VisitForeachVar(x.KeyTarget());
        WriteToken(Tokens::T_DOUBLE_ARROW);
    }
    VisitForeachVar(x.ValueTarget());
    WriteToken(Tokens::T_RPAREN);
    VisitElement(x.Body());
}

// Serves both the key and the value, adding the ampersand of `foreach ($a as &$v)`. A null target
// writes nothing.
void CodeGenerator::VisitForeachVar(ForeachVar* x) {
    if (!x)
        return;
    if (x->IsReference())
        WriteToken(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG);
    VisitElement(x->Target());
}

// The cases are not held in a block statement, so the switch writes its own delimiters: a colon
// and `endswitch;` if that is its closing token, braces otherwise.
void CodeGenerator::VisitSwitchStmt(SwitchStmt& x) {
    bool colon = x.ClosingToken() == Tokens::T_ENDSWITCH;
    WriteToken(Tokens::T_SWITCH);
    WriteParenthesized(x.SwitchValue());
    WriteToken(colon ? Tokens::T_COLON : Tokens::T_LBRACE);
    for (SwitchItem* item : x.Cases())
        VisitElement(item);
    if (colon) {
        WriteToken(Tokens::T_ENDSWITCH);
        WriteToken(Tokens::T_SEMI);
    } else {
        WriteToken(Tokens::T_RBRACE);
    }
}

// The label ends with a colon, also where the source had the semicolon that PHP accepts in its
// place. The statements need no braces: they run up to the next label or the end of the switch.
void CodeGenerator::VisitCaseItem(CaseItem& x) {
    WriteToken(Tokens::T_CASE);
    VisitElement(x.CaseValue());
    WriteToken(Tokens::T_COLON);
    for (Statement* statement : x.Statements())
        VisitElement(statement);
}

void CodeGenerator::VisitDefaultItem(DefaultItem& x) {
    WriteToken(Tokens::T_DEFAULT);
    WriteToken(Tokens::T_COLON);
    for (Statement* statement : x.Statements())
        VisitElement(statement);
}

// The expression is the returned value or, for `break` and `continue`, the number of levels, as in
// `break 2;`.
void CodeGenerator::VisitJumpStmt(JumpStmt& x) {
    switch (x.Type()) {
    case JumpStmt::Types::Return:
        WriteToken(Tokens::T_RETURN);
        break;
    case JumpStmt::Types::Continue:
        WriteToken(Tokens::T_CONTINUE);
        break;
    case JumpStmt::Types::Break:
        WriteToken(Tokens::T_BREAK);
        break;
    }
    VisitElement(x.Expression());
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitGotoStmt(GotoStmt& x) {
    WriteToken(Tokens::T_GOTO);
    WriteToken(Tokens::T_STRING, x.LabelName());
    WriteToken(Tokens::T_SEMI);
}

// A label ends with its colon; a semicolon after it would be an extra empty statement.
void CodeGenerator::VisitLabelStmt(LabelStmt& x) {
    WriteToken(Tokens::T_STRING, x.Name());
    WriteToken(Tokens::T_COLON);
}

void CodeGenerator::VisitEchoStmt(EchoStmt& x) {
    // Text outside the PHP tags is held as a kind of echo. It is written unchanged, with neither
    // `echo` nor a semicolon, and no PHP tags are written around it here. Null text gives an empty
    // token.
    if (auto* html = dynamic_cast<EchoStmt::HtmlCode*>(&x)) {
        WriteToken(Tokens::T_INLINE_HTML, html->Text() ? html->Text()->ToString() : std::u16string());
        return;
    }
    WriteToken(Tokens::T_ECHO);
    auto parameters = x.Parameters();
    for (std::size_t i = 0; i < parameters.Count(); ++i) {
        if (i > 0)
            WriteToken(Tokens::T_COMMA);
        VisitElement(parameters[i]);
    }
    WriteToken(Tokens::T_SEMI);
}

// Declarations.

void CodeGenerator::VisitNamedTypeDecl(NamedTypeDecl& x) {
    WriteTypeDecl(x, nullptr);
}
void CodeGenerator::VisitAnonymousTypeDecl(AnonymousTypeDecl& x) {
    WriteTypeDecl(x, nullptr);
}

void CodeGenerator::VisitFunctionDecl(FunctionDecl& x) {
    // A function outside a class has no modifiers and captures nothing, so both are passed empty.
    VisitRoutineDecl(x.Signature(), x.Body(), x.Name().Name().View(), x.ReturnType(), PhpMemberAttributes{}, {});
}

void CodeGenerator::VisitMethodDecl(MethodDecl& x) {
    VisitRoutineDecl(x.Signature(), x.Body(), x.Name().View(), x.ReturnType(), x.Modifiers(), {});
}

void CodeGenerator::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    // The empty name lets `VisitRoutineDecl` choose between `fn` and `function` by the kind of
    // body. The modifiers matter here too: a closure can be static.
    VisitRoutineDecl(x.Signature(), x.Body(), {}, x.ReturnType(), x.Modifiers(), x.UseVariables());
}

void CodeGenerator::WritePropertyModifiers(PhpMemberAttributes attributes) {
    // The visibility always shows ("public" when none is set), then the rest.
    constexpr auto visibility = PhpMemberAttributes::Private | PhpMemberAttributes::Protected;
    // With Static as the sole flag, this call sees no visibility and writes `public`; the next one
    // sees Static alone and, told not to write public, adds just `static`. The result is `public
    // static`.
    ProcessModifiers(attributes & visibility, true);
    ProcessModifiers(attributes & ~visibility, false);
}

// The modifiers and the type are written once and hold for all fields of the list, as in `private
// int $a = 1, $b;`.
void CodeGenerator::VisitFieldDeclList(FieldDeclList& x) {
    WritePropertyModifiers(x.Modifiers());
    VisitElement(x.Type());
    VisitElementList(x.Fields(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitFieldDecl(FieldDecl& x) {
    VisitVariableName(x.Name().View(), true, false);
    WriteInitializer(x.Initializer());
}

// A property with hooks ends with the closing brace of its hook list, so no semicolon follows.
void CodeGenerator::VisitPropertyDecl(PropertyDecl& x) {
    WritePropertyModifiers(x.Modifiers());
    VisitElement(x.Type());
    VisitVariableName(x.Name().Name().View(), true, false);
    WriteInitializer(x.Initializer());
    WriteToken(Tokens::T_LBRACE);
    for (PropertyHookDecl* hook : x.Hooks())
        VisitElement(hook);
    WriteToken(Tokens::T_RBRACE);
}

// Writes one `get` or `set` hook. The ampersand of a hook that returns by reference stands before
// the name, as in `&get`.
void CodeGenerator::VisitPropertyHookDecl(PropertyHookDecl& x) {
    ProcessModifiers(x.Modifiers(), false);
    if (x.Signature().ReturnsByReference)
        WriteToken(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG);
    WriteToken(Tokens::T_STRING, x.Name().Name().View());
    // `get` is normally written without parentheses, and a signature with a negative span length
    // and no parameters means just that. Testing the parameters as well keeps the list of a hook
    // whose signature has no position in a source text.
    if (x.Signature().Span.Length() >= 0 || !x.Signature().Parameters.empty())
        VisitSignature(x.Signature());
    LangElement* body = x.Body();
    // The body decides the ending: none gives `;`, an expression gives `=> value;`, and a block
    // ends with its own brace. Anything else has no form in PHP and fails.
    if (!body) {
        WriteToken(Tokens::T_SEMI);
    } else if (dynamic_cast<Expression*>(body)) {
        WriteToken(Tokens::T_DOUBLE_ARROW);
        VisitElement(body);
        WriteToken(Tokens::T_SEMI);
    } else if (dynamic_cast<BlockStmt*>(body)) {
        VisitElement(body);
    } else {
        throw InvalidOperationException("property hook body");
    }
}

void CodeGenerator::VisitConstDeclList(ConstDeclList& x) {
    ProcessModifiers(x.Modifiers(), false);
    WriteToken(Tokens::T_CONST);
    VisitElementList(x.Constants(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitEnumCaseDecl(EnumCaseDecl& x) {
    WriteToken(Tokens::T_CASE);
    WriteToken(Tokens::T_STRING, x.Name().Name().View());
    WriteInitializer(x.Value());
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitTraitsUse(TraitsUse& x) {
    WriteToken(Tokens::T_USE);
    VisitElementList(x.TraitsList(), Tokens::T_COMMA);
    // The adaptation block ends the statement with its brace; the semicolon is needed just when
    // there is no block.
    if (x.TraitAdaptationBlock())
        VisitElement(x.TraitAdaptationBlock());
    else
        WriteToken(Tokens::T_SEMI);
}

namespace {
// A translated name is left to `VisitTranslatedTypeRef`, which writes it
// absolute as in the trait list: written as in the source, it would name
// another trait wherever the file's use aliases are not in force.
const QualifiedName* TraitName(const TypeRef* trait) {
    // The result points into the type reference and is valid as long as that is. Null means that
    // the caller should visit the trait as an element.
    if (auto* c = dynamic_cast<const ClassTypeRef*>(trait))
        return &c->ClassName();
    return nullptr;
}
} // namespace

// Writes `T::name`, or the bare name when the rule names no trait.
void CodeGenerator::WriteTraitMember(const TraitsUse::TraitMethodRef& member) {
    if (member.Trait) {
        if (auto* name = TraitName(member.Trait))
            VisitQualifiedName(*name);
        else
            VisitElement(member.Trait);
        WriteToken(Tokens::T_DOUBLE_COLON);
    }
    WriteToken(Tokens::T_STRING, member.Name.Name().View());
}

void CodeGenerator::VisitTraitAdaptationAlias(TraitsUse::TraitAdaptationAlias& x) {
    WriteTraitMember(x.TraitMethod());
    WriteToken(Tokens::T_AS);
    // Absent modifiers and public ones are different things here: `f as g` keeps the visibility of
    // `f`, while `f as public g` sets it. So modifiers that are present write `public` if no other
    // visibility is set.
    if (x.NewModifiers())
        ProcessModifiers(*x.NewModifiers(), true);
    // The new name may be missing when the rule changes the visibility alone, as in `f as
    // protected;`.
    if (!x.NewName().Name().View().empty())
        WriteToken(Tokens::T_STRING, x.NewName().Name().View());
    WriteToken(Tokens::T_SEMI);
}

void CodeGenerator::VisitTraitAdaptationPrecedence(TraitsUse::TraitAdaptationPrecedence& x) {
    WriteTraitMember(x.TraitMethod());
    WriteToken(Tokens::T_INSTEADOF);
    VisitElementList(x.InsteadOf(), Tokens::T_COMMA);
    WriteToken(Tokens::T_SEMI);
}

// Expressions.

void CodeGenerator::VisitBinaryEx(BinaryEx& x) {
    // Operands are written as they stand, with no parentheses added for precedence. Grouping has
    // to be in the tree as a `ParenthesisExpression`: a product of the sum 1 + 2 and 3 without
    // that node would be written `1 + 2 * 3` and read back as 7 instead of 9.
    VisitElement(x.Left());
    if (auto* common = dynamic_cast<BinaryEx::CommonBinaryEx*>(&x)) {
        if (common->Token() != Tokens::END)
            WriteToken(common->Token());
    } else if (dynamic_cast<BinaryEx::IsEqualBinaryEx*>(&x)) {
        WriteToken(Tokens::T_IS_EQUAL);
    } else {
        // A binary expression of neither kind above is taken as a concatenation.
        WriteToken(Tokens::T_DOT);
    }
    VisitElement(x.Right());
}

void CodeGenerator::VisitConcatEx(ConcatEx& x) {
    VisitElementList(x.Expressions(), Tokens::T_DOT);
}

void CodeGenerator::VisitUnaryEx(UnaryEx& x) {
    WriteToken(SyntaxFacts::GetOperationToken(x.Operation()));
    VisitElement(x.Expr());
}

void CodeGenerator::VisitIncDecEx(IncDecEx& x) {
    Tokens token = x.Inc() ? Tokens::T_INC : Tokens::T_DEC;
    std::u16string_view text = x.Inc() ? u"++" : u"--";
    // The position of the operator decides the value of the expression: `++$a` yields the new
    // value, `$a++` the old one.
    if (!x.IsPost())
        WriteToken(token, text);
    VisitElement(x.Variable());
    if (x.IsPost())
        WriteToken(token, text);
}

void CodeGenerator::VisitValueAssignEx(ValueAssignEx& x) {
    VisitElement(x.Target());
    WriteToken(SyntaxFacts::GetOperationToken(x.Operation()));
    VisitElement(x.RValue());
}

void CodeGenerator::VisitRefAssignEx(RefAssignEx& x) {
    VisitElement(x.Target());
    // Assignment by reference is two tokens in PHP, an equals sign and an ampersand, not one
    // operator.
    WriteToken(Tokens::T_EQ);
    WriteToken(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG);
    VisitElement(x.RValue());
}

void CodeGenerator::VisitConditionalEx(ConditionalEx& x) {
    VisitElement(x.Condition());
    WriteToken(Tokens::T_QUESTION);
    VisitElement(x.WhenTrue());
    WriteToken(Tokens::T_COLON);
    VisitElement(x.WhenFalse());
}

void CodeGenerator::VisitInstanceOfEx(InstanceOfEx& x) {
    VisitElement(x.Expression());
    WriteToken(Tokens::T_INSTANCEOF);
    VisitElement(x.ClassNameRef());
}

namespace {

// Writes two digits even for small values, so 10 becomes `\x0A`. PHP reads up to two hex digits
// after `\x`: with one digit, byte 10 followed by the text `1` would be read as the single byte
// A1.
void AppendByteEscape(std::u16string& text, uint8_t byte) {
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    text += u"\\x";
    text.push_back(Hex[byte >> 4]);
    text.push_back(Hex[byte & 15]);
}

/// The chunks of a string literal that holds raw bytes, or null. The text of
/// a raw byte is the character of the same code, which would be written (and
/// read back) as that character's UTF-8 bytes, so such literals are written
/// chunk by chunk, the bytes as \x escapes.
const PhpStringBuilder::ChunkList* RawChunks(const LangElement* element) {
    auto* raw = dynamic_cast<const StringLiteral::RawStringLiteral*>(element);
    // Null covers three cases: another kind of element, a literal without raw bytes, and a value
    // that is not kept in chunks. The callers then go on with the literal's ordinary text.
    if (!raw || !raw->Contains8bitText())
        return nullptr;
    auto* built = dynamic_cast<const PhpStringBuilder::StringLiteralValue*>(raw->Value());
    return built ? &built->Chunks() : nullptr;
}

// Visits the chunks in order, so that text and bytes keep their places. Only the first `Count()`
// entries are taken, and from each its `Length` rather than the size of its vector, as both
// containers may hold more than is in use. Empty chunks are skipped.
template <class Chars, class Bytes>
void ForEachRawChunk(const PhpStringBuilder::ChunkList& chunks, Chars chars, Bytes bytes) {
    for (const PhpStringBuilder::Chunk& chunk : chunks.Chunks().first(static_cast<std::size_t>(chunks.Count()))) {
        if (chunk.Length <= 0)
            continue;
        auto length = static_cast<std::size_t>(chunk.Length);
        if (const auto* c = std::get_if<std::vector<char16_t>>(&chunk.Data))
            chars(std::u16string_view(c->data(), length));
        else if (const auto* b = std::get_if<std::vector<uint8_t>>(&chunk.Data))
            bytes(std::span<const uint8_t>(b->data(), length));
    }
}

} // namespace

namespace {

/// The offset's text ("-1") when the part is an item of a plain variable
/// written with a negative number in the simple interpolation syntax; empty
/// for any other part.
std::u16string_view NegativeSimpleOffset(Expression* part) {
    auto* item = dynamic_cast<ItemUse*>(part);
    if (!item || item->IsBraces())
        return {};
    // The simple syntax reads one step after the variable: in `"$a->b[-1]"` the bracket would
    // already be text. So an array that is itself a member of an object does not qualify.
    auto* variable = dynamic_cast<DirectVarUse*>(item->Array());
    auto* literal = dynamic_cast<Literal*>(item->Index());
    if (!variable || variable->IsMemberOf() || !literal)
        return {};
    std::optional<std::u16string_view> text = literal->SourceText();
    // The shortest match is a minus and one digit. An offset without a minus, such as `1`, returns
    // empty here and is written in braces like other parts.
    if (!text || text->size() < 2 || (*text)[0] != u'-')
        return {};
    for (char16_t c : text->substr(1))
        if (c < u'0' || c > u'9')
            return {};
    return *text;
}

} // namespace

// Expects the caller to have written the opening quote's token with empty text, which runs
// `OutputBetween` before the string. From then on the quotes and text parts go straight to
// `Output`, so that nothing is inserted inside the string.
void CodeGenerator::VisitInterpolated(Expression* enclosed, char16_t quote) {
    // Text parts are escaped for the quote in use; every other part is
    // written in braces so that it reads back as an expression.
    auto writeText = [&](std::u16string_view text) {
        std::u16string escaped;
        if (quote == u'"') {
            StringGenerator::AppendAsPhpDoubleQuotedString(&escaped, text);
        } else {
            // Between backquotes a double quote needs no escape and a backquote does, the reverse
            // of what the helper is made for. Going char by char allows both to be handled apart
            // from the rest.
            for (char16_t c : text) {
                if (c == u'"') {
                    escaped.push_back(c);
                    continue;
                }
                std::u16string one;
                StringGenerator::AppendAsPhpDoubleQuotedString(&one, std::u16string_view(&c, 1));
                escaped += one;
                // The backslash is put before the last char, which is the backquote just appended:
                // ``ls ` `` without its final space has 4 chars, the insertion is at 3, and the
                // backquote ends up escaped.
                if (c == u'`')
                    escaped.insert(escaped.size() - 1, 1, u'\\');
            }
        }
        if (!escaped.empty())
            Output(Tokens::T_ENCAPSED_AND_WHITESPACE, escaped);
    };
    const std::u16string quoteText(1, quote);
    Output(quote == u'"' ? Tokens::T_DOUBLE_QUOTES : Tokens::T_BACKQUOTE, quoteText);
    // A concatenation gives one part per operand, and any other expression is a single part. With
    // nothing enclosed the span stays empty and just the two quotes are written.
    std::span<Expression* const> parts;
    if (auto* concat = dynamic_cast<ConcatEx*>(enclosed))
        parts = concat->Expressions();
    else if (enclosed)
        parts = std::span<Expression* const>(&enclosed, 1);
    for (Expression* part : parts) {
        // Has to come before the test for string literals, which would otherwise take a literal
        // with raw bytes and write the bytes as characters.
        if (const auto* chunks = RawChunks(part)) {
            ForEachRawChunk(
                *chunks, [&](std::u16string_view text) { writeText(text); },
                [&](std::span<const uint8_t> bytes) {
                    std::u16string escaped;
                    for (uint8_t byte : bytes)
                        AppendByteEscape(escaped, byte);
                    Output(Tokens::T_ENCAPSED_AND_WHITESPACE, escaped);
                });
            continue;
        }
        if (auto* literal = dynamic_cast<StringLiteral*>(part)) {
            writeText(literal->ToString());
            continue;
        }
        if (std::u16string_view offset = NegativeSimpleOffset(part); !offset.empty()) {
            // "$a[-1]" as written: in braces the offset would read back as a
            // negation, a tree of its own ("-0" even as another key).
            auto* item = static_cast<ItemUse*>(part);
            // The casts need no check, as `NegativeSimpleOffset` returns text only for an item of
            // a plain variable.
            Output(Tokens::T_VARIABLE,
                   u"$" + std::u16string(static_cast<DirectVarUse*>(item->Array())->Variable().View()));
            Output(Tokens::T_LBRACKET, u"[");
            Output(Tokens::T_MINUS, u"-");
            // The minus has its own token, so the number is written without it: `-1` gives `-` and
            // `1`.
            Output(Tokens::T_NUM_STRING, offset.substr(1));
            Output(Tokens::T_RBRACKET, u"]");
            lastToken_ = Tokens::T_RBRACKET;
            continue;
        }
        // A part written in braces, or as ${...} (which holds the variable
        // itself), is written in one pair of braces: another pair would read
        // back as text around it, and ${ around the variable as a variable
        // variable.
        if (dynamic_cast<BracesExpression*>(part) || dynamic_cast<DollarBracesExpression*>(part))
            part = static_cast<EncapsedExpression*>(part)->Expression();
        Output(Tokens::T_CURLY_OPEN, u"{");
        // `Output` does not update `lastToken_`. Set to the brace, it tells `OutputBetween` what
        // really stands before the part's first token. This matters because PHP starts an
        // interpolation at `{$` only; with a space after the brace both would be read as text.
        lastToken_ = Tokens::T_CURLY_OPEN;
        VisitElement(part);
        Output(Tokens::T_RBRACE, u"}");
    }
    Output(quote == u'"' ? Tokens::T_DOUBLE_QUOTES : Tokens::T_BACKQUOTE, quoteText);
    // What follows the string should see a closing quote before it, not the last token written
    // inside. The same value is used after a backquoted string.
    lastToken_ = Tokens::T_DOUBLE_QUOTES;
}

void CodeGenerator::VisitShellEx(ShellEx& x) {
    // A command without interpolation holds its text alone; written without
    // backquotes it would read back as a plain string.
    if (dynamic_cast<BackQuotedExpression*>(x.Command()) || !x.Command()) {
        // A `BackQuotedExpression` writes its own backquotes, so adding a pair here would double
        // them.
        VisitElement(x.Command());
        return;
    }
    // The empty token runs `OutputBetween` for the text before the command; `VisitInterpolated`
    // writes the visible backquote.
    WriteToken(Tokens::T_BACKQUOTE, u"");
    VisitInterpolated(x.Command(), u'`');
}

// Writes the delimiters that belong to the kind of enclosure. The grouping of expressions depends
// on the parentheses written here, as the operator visitors add none.
void CodeGenerator::VisitEncapsedExpression(EncapsedExpression& x) {
    if (dynamic_cast<ParenthesisExpression*>(&x)) {
        WriteParenthesized(x.Expression());
    } else if (dynamic_cast<BracesExpression*>(&x)) {
        WriteToken(Tokens::T_LBRACE);
        VisitElement(x.Expression());
        WriteToken(Tokens::T_RBRACE);
    } else if (dynamic_cast<DollarBracesExpression*>(&x)) {
        WriteToken(Tokens::T_DOLLAR_OPEN_CURLY_BRACES, u"${");
        VisitElement(x.Expression());
        WriteToken(Tokens::T_RBRACE);
    } else if (dynamic_cast<DoubleQuotedExpression*>(&x)) {
        WriteToken(Tokens::T_DOUBLE_QUOTES, u"");
        VisitInterpolated(x.Expression(), u'"');
    } else if (dynamic_cast<HereDocExpression*>(&x)) {
        // In double quotes rather than as bare parts: a concatenation would
        // bind differently under a stronger operator.
        WriteToken(Tokens::T_DOUBLE_QUOTES, u"");
        VisitInterpolated(x.Expression(), u'"');
    } else if (dynamic_cast<BackQuotedExpression*>(&x)) {
        WriteToken(Tokens::T_BACKQUOTE, u"");
        VisitInterpolated(x.Expression(), u'`');
    } else {
        // Nowdoc and single quotes: the enclosed parts alone.
        VisitElement(x.Expression());
    }
}

void CodeGenerator::VisitDirectVarUse(DirectVarUse& x) {
    // A property of an object is written `$a->b`, where the name has no dollar; with one it would
    // be a property looked up by the value of `$b`.
    if (Expression* instance = x.IsMemberOf()) {
        VisitElement(instance);
        WriteToken(Tokens::T_OBJECT_OPERATOR);
        WriteToken(Tokens::T_STRING, x.Variable().View());
    } else {
        VisitVariableName(x.Variable().View(), true, false);
    }
}

// Covers `$$a` and `$a->$b`. No braces are written here, so a name given as `${expr}` needs them
// in its own expression, as a `BracesExpression`.
void CodeGenerator::VisitIndirectVarUse(IndirectVarUse& x) {
    if (x.IsMemberOf())
        WriteMemberPrefix(x.IsMemberOf());
    else
        WriteToken(Tokens::T_DOLLAR);
    VisitElement(x.NameExpression());
}

void CodeGenerator::VisitItemUse(ItemUse& x) {
    VisitElement(x.Array());
    WriteToken(x.IsBraces() ? Tokens::T_LBRACE : Tokens::T_LBRACKET);
    VisitElement(x.Index());
    WriteToken(x.IsBraces() ? Tokens::T_RBRACE : Tokens::T_RBRACKET);
}

void CodeGenerator::VisitDirectStFldUse(DirectStFldUse& x) {
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    VisitVariableName(x.PropertyName().View(), true, false);
}

void CodeGenerator::VisitIndirectStFldUse(IndirectStFldUse& x) {
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    // This dollar is in addition to the one the expression writes itself: a name held in `$b`
    // gives `A::$$b`.
    WriteToken(Tokens::T_DOLLAR);
    VisitElement(x.FieldNameExpression());
}

void CodeGenerator::VisitDirectClassConstUse(DirectClassConstUse& x) {
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    WriteToken(Tokens::T_STRING, x.Name().View());
}

void CodeGenerator::VisitIndirectClassConstUse(IndirectClassConstUse& x) {
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    // PHP requires the braces around a computed constant name, so they are written here and must
    // not be part of the expression.
    WriteToken(Tokens::T_LBRACE);
    VisitElement(x.NameExpr());
    WriteToken(Tokens::T_RBRACE);
}

void CodeGenerator::VisitPseudoClassConstUse(PseudoClassConstUse& x) {
    if (x.Type() != PseudoClassConstUse::Types::Class)
        throw InvalidOperationException("pseudo class constant");
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    WriteToken(Tokens::T_CLASS);
}

void CodeGenerator::VisitGlobalConstUse(GlobalConstUse& x) {
    const QualifiedName& resolved = x.FullName().Name().QualifiedName();
    // These three are written by name alone, without namespace parts or a leading separator,
    // whatever form the use had.
    if (resolved == QualifiedName::Null() || resolved == QualifiedName::True() || resolved == QualifiedName::False()) {
        WriteToken(Tokens::T_STRING, resolved.Name().View());
        return;
    }
    // The name before translation is written. For an unqualified constant PHP looks in the current
    // namespace and then falls back to the global one; a resolved name would fix one of the two
    // and lose that.
    VisitQualifiedName(x.FullName().UntranslatedName());
}

void CodeGenerator::VisitPseudoConstUse(PseudoConstUse& x) {
    WriteToken(SyntaxFacts::GetPseudoConstUseToken(x.Type()));
}

void CodeGenerator::WriteMemberPrefix(Expression* instance) {
    if (instance) {
        VisitElement(instance);
        WriteToken(Tokens::T_OBJECT_OPERATOR);
    }
}

// Writes `f(...)` or, with an instance, `$a->f(...)`. The function name stays untranslated for the
// same reason as a constant's: an unqualified call may fall back to the global function.
void CodeGenerator::VisitDirectFcnCall(DirectFcnCall& x) {
    WriteMemberPrefix(x.IsMemberOf());
    VisitQualifiedName(x.FullName().UntranslatedName());
    VisitCallSignature(x.CallSignature());
}

void CodeGenerator::VisitIndirectFcnCall(IndirectFcnCall& x) {
    WriteMemberPrefix(x.IsMemberOf());
    VisitElement(x.NameExpr());
    VisitCallSignature(x.CallSignature());
}

void CodeGenerator::VisitDirectStMtdCall(DirectStMtdCall& x) {
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    WriteToken(Tokens::T_STRING, x.MethodName().Name().View());
    VisitCallSignature(x.CallSignature());
}

void CodeGenerator::VisitIndirectStMtdCall(IndirectStMtdCall& x) {
    VisitElement(x.TargetType());
    WriteToken(Tokens::T_DOUBLE_COLON);
    VisitElement(x.MethodNameExpression());
    VisitCallSignature(x.CallSignature());
}

void CodeGenerator::VisitNewEx(NewEx& x) {
    WriteToken(Tokens::T_NEW);
    if (auto* anonymous = dynamic_cast<AnonymousTypeRef*>(x.ClassNameRef())) {
        // The arguments go into the class header, between `class` and what follows it, so the call
        // signature must not be written again afterwards.
        if (anonymous->Declaration())
            WriteTypeDecl(*anonymous->Declaration(), &x.CallSignature());
        return;
    }
    VisitElement(x.ClassNameRef());
    // The parentheses are written even without arguments: `new A` comes out as `new A()`, which
    // means the same.
    VisitCallSignature(x.CallSignature());
}

void CodeGenerator::VisitArrayEx(ArrayEx& x) {
    // The short form is the same for arrays and destructuring, so the flag that tells them apart
    // matters only for the keyword of the long form, `array(` or `list(`.
    if (x.IsShortSyntax()) {
        WriteToken(Tokens::T_LBRACKET);
        VisitItemList(x.Items(), Tokens::T_COMMA);
        WriteToken(Tokens::T_RBRACKET);
        return;
    }
    WriteToken(
        SyntaxFacts::GetOperationToken((x.ArrayFlags() & ArrayEx::IsArray) ? Operations::Array : Operations::List));
    WriteToken(Tokens::T_LPAREN);
    VisitItemList(x.Items(), Tokens::T_COMMA);
    WriteToken(Tokens::T_RPAREN);
}

void CodeGenerator::VisitListEx(ArrayEx& x) {
    VisitArrayEx(x);
}

// Writes `key => value` with the ampersand or ellipsis directly before the value, as in `'k' =>
// &$v`. An empty item writes nothing; its place is kept by the comma from `VisitItemList`.
void CodeGenerator::VisitArrayItem(ArrayItem& item) {
    if (item.IsEmpty())
        return;
    if (item.Index()) {
        VisitElement(item.Index());
        WriteToken(Tokens::T_DOUBLE_ARROW);
    }
    if (item.IsByRef())
        WriteToken(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG);
    else if (item.IsSpread())
        WriteToken(Tokens::T_ELLIPSIS);
    VisitElement(item.Value());
}

void CodeGenerator::VisitIssetEx(IssetEx& x) {
    WriteToken(Tokens::T_ISSET);
    WriteToken(Tokens::T_LPAREN);
    VisitElementList(x.VarList(), Tokens::T_COMMA);
    WriteToken(Tokens::T_RPAREN);
}

void CodeGenerator::VisitEmptyEx(EmptyEx& x) {
    WriteToken(Tokens::T_EMPTY);
    WriteParenthesized(x.Expression());
}

void CodeGenerator::VisitEvalEx(EvalEx& x) {
    WriteToken(Tokens::T_EVAL);
    WriteParenthesized(x.Code());
}

// Unlike `empty` and `eval`, no parentheses are added here; those of `exit(1)` come from a
// `ParenthesisExpression` around the status.
void CodeGenerator::VisitExitEx(ExitEx& x) {
    WriteToken(Tokens::T_EXIT);
    VisitElement(x.Status());
}

void CodeGenerator::VisitIncludingEx(IncludingEx& x) {
    switch (x.InclusionKind()) {
    case IncludingEx::InclusionTypes::Include:
        WriteToken(Tokens::T_INCLUDE);
        break;
    case IncludingEx::InclusionTypes::IncludeOnce:
        WriteToken(Tokens::T_INCLUDE_ONCE);
        break;
    case IncludingEx::InclusionTypes::Require:
        WriteToken(Tokens::T_REQUIRE);
        break;
    case IncludingEx::InclusionTypes::RequireOnce:
        WriteToken(Tokens::T_REQUIRE_ONCE);
        break;
    // An unknown kind fails before the target is written, since there is no keyword to put before
    // it.
    default:
        throw NotSupportedException("inclusion kind");
    }
    VisitElement(x.Target());
}

void CodeGenerator::VisitYieldEx(YieldEx& x) {
    WriteToken(Tokens::T_YIELD);
    if (x.YieldKey()) {
        VisitElement(x.YieldKey());
        WriteToken(Tokens::T_DOUBLE_ARROW);
    }
    VisitElement(x.YieldValue());
}

void CodeGenerator::VisitYieldFromEx(YieldFromEx& x) {
    WriteToken(Tokens::T_YIELD_FROM);
    VisitElement(x.YieldValue());
}

void CodeGenerator::VisitThrowEx(ThrowEx& x) {
    WriteToken(Tokens::T_THROW);
    VisitElement(x.Expression());
}

void CodeGenerator::VisitMatchEx(MatchEx& x) {
    WriteToken(Tokens::T_MATCH);
    WriteParenthesized(x.Subject());
    WriteToken(Tokens::T_LBRACE);
    VisitElementList(x.Arms(), Tokens::T_COMMA);
    WriteToken(Tokens::T_RBRACE);
}

void CodeGenerator::VisitMatchItem(MatchArm& x) {
    // An arm without conditions is the default arm. Several conditions share one result, as in `1,
    // 2 => 'a'`.
    if (x.Conditions().empty())
        WriteToken(Tokens::T_DEFAULT);
    else
        VisitElementList(x.Conditions(), Tokens::T_COMMA);
    WriteToken(Tokens::T_DOUBLE_ARROW);
    VisitElement(x.Result());
}

// Gives the attribute a `#[...]` of its own, so attributes that shared one pair of brackets are
// written separately. The parentheses are written without arguments too: `#[A]` becomes `#[A()]`.
void CodeGenerator::VisitAttribute(AttributeElement& x) {
    WriteToken(Tokens::T_ATTRIBUTE);
    VisitElement(x.ClassType());
    VisitCallSignature(x.CallSignature());
    WriteToken(Tokens::T_RBRACKET);
}

// Type references.

void CodeGenerator::VisitPrimitiveTypeRef(PrimitiveTypeRef& x) {
    // The type may have no name to give. Writing nothing would silently drop the type from a
    // declaration, so this fails instead.
    auto name = x.QualifiedName();
    if (!name)
        throw InvalidOperationException("primitive type without a name");
    VisitQualifiedName(*name);
}

void CodeGenerator::VisitReservedTypeRef(ReservedTypeRef& x) {
    auto name = x.QualifiedName();
    if (!name)
        throw InvalidOperationException("reserved type without a name");
    VisitQualifiedName(*name);
}

// The name is written as the reference holds it, relative or absolute, in contrast to a translated
// one.
void CodeGenerator::VisitClassTypeRef(ClassTypeRef& x) {
    VisitQualifiedName(x.ClassName());
}

void CodeGenerator::VisitTranslatedTypeRef(TranslatedTypeRef& x) {
    // The translated name is absolute, also where the flag was not set (self
    // resolved to its class): written relative it would read back inside the
    // current namespace.
    VisitQualifiedName(x.ClassName().WithFullyQualified(true));
}

void CodeGenerator::VisitNullableTypeRef(NullableTypeRef& x) {
    WriteToken(Tokens::T_QUESTION);
    VisitElement(x.TargetType());
}

void CodeGenerator::WriteTypeList(MultipleTypeRef& x, Tokens separator) {
    // A union or intersection inside another type keeps its parentheses.
    bool nested = dynamic_cast<TypeRef*>(x.ContainingElement()) != nullptr;
    // In `(A&B)|null` the intersection is contained in the union and needs its parentheses; the
    // union itself, held by a parameter or a function, does not. This relies on the parent links
    // of the tree, so a type moved into another one must have its link set before it is written.
    if (nested)
        WriteToken(Tokens::T_LPAREN);
    VisitElementList(x.MultipleTypes(), separator);
    if (nested)
        WriteToken(Tokens::T_RPAREN);
}

void CodeGenerator::VisitMultipleTypeRef(MultipleTypeRef& x) {
    WriteTypeList(x, Tokens::T_PIPE);
}

void CodeGenerator::VisitIntersectionTypeRef(IntersectionTypeRef& x) {
    WriteTypeList(x, Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG);
}

// Literals.

void CodeGenerator::VisitLongIntLiteral(LongIntLiteral& x) {
    WriteToken(Tokens::T_LNUMBER, Ascii(std::to_string(x.Value())));
}

// Takes the shortest digits that read back as the same value and lays them out as a plain decimal
// or, for very large and very small values, with an exponent. Values with no literal in PHP are
// written as its constants `NAN` and `INF`.
std::u16string CodeGenerator::FormatDouble(double value) {
    if (std::isnan(value))
        return u"NAN";
    if (std::isinf(value))
        return value < 0 ? u"-INF" : u"INF";
    // Negative zero compares equal to zero and is not less than it, so its sign can be found only
    // with `signbit`.
    if (value == 0)
        return std::signbit(value) ? u"-0.0" : u"0.0";
    // The shortest round-trip digits in scientific form: d[.ddd]e±x.
    char buffer[64];
    // The sign is left out here and put back from `signbit` below, so the first char is a digit.
    // The result has no terminating null; its end is `result.ptr`.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    std::string scientific(buffer, result.ptr);
    // Splits the text into bare digits and exponent. `1.5e+00` has its `e` at 3, which gives the
    // digits `15` and exponent 0; `1e+02` has it at 1, so there is no point to skip and the digits
    // are `1`.
    std::size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, 1);
    if (e > 1)
        digits += scientific.substr(2, e - 2);
    int exponent = std::stoi(scientific.substr(e + 1));
    int n = static_cast<int>(digits.size());
    int s = exponent + 1; // value = 0.d1...dn * 10^s
    std::string text = std::signbit(value) ? "-" : "";
    // A plain decimal is used up to 15 places before the point, or more if the value has that many
    // digits, and down to three zeros after it. 1e14 has s = 15 and is written
    // `100000000000000.0`, 1e15 has s = 16 and becomes `1E+15`; 0.0001 has s = -3 and stays,
    // 0.00001 has s = -4 and becomes `1E-05`.
    if (s > std::max(n, 15) || s < -3) {
        text += digits[0];
        if (n > 1)
            text += "." + digits.substr(1);
        text += "E";
        // The exponent of the written form is s - 1, because one digit stands before the point. It
        // always has a sign and at least two digits.
        text += s - 1 < 0 ? "-" : "+";
        std::string magnitude = std::to_string(std::abs(s - 1));
        if (magnitude.size() < 2)
            magnitude.insert(0, "0");
        text += magnitude;
    } else if (s > 0) {
        // All digits lie before the point, and zeros fill the rest: 100 has the digit `1`, n = 1
        // and s = 3, so two zeros follow.
        if (n <= s) {
            text += digits + std::string(static_cast<std::size_t>(s - n), '0');
            // A float keeps its point, so the text reads back as a float.
            text += ".0";
        } else {
            // The point falls inside the digits: 12.34 has the digits `1234` and s = 2.
            text += digits.substr(0, static_cast<std::size_t>(s)) + "." + digits.substr(static_cast<std::size_t>(s));
        }
    } else {
        // Here s is zero or negative, and its magnitude is the number of zeros after the point:
        // 0.001 has s = -2, which gives `0.` + `00` + `1`.
        text += "0." + std::string(static_cast<std::size_t>(-s), '0') + digits;
    }
    return Ascii(text);
}

void CodeGenerator::VisitDoubleLiteral(DoubleLiteral& x) {
    WriteToken(Tokens::T_DNUMBER, FormatDouble(x.Value()));
}

// Text is written in single quotes, where PHP expands neither variables nor most escapes. A
// literal with raw bytes needs double quotes instead, since `\x` escapes have no meaning in single
// ones.
void CodeGenerator::VisitStringLiteral(StringLiteral& x) {
    std::u16string value;
    if (auto* utf8 = dynamic_cast<StringLiteral::Utf8StringLiteral*>(&x)) {
        value = utf8->Value();
    } else if (auto* simple = dynamic_cast<StringLiteral::Utf8SimpleStringLiteral*>(&x)) {
        value = simple->Value();
    } else if (const auto* chunks = RawChunks(&x)) {
        std::u16string text(u"\"");
        ForEachRawChunk(
            *chunks, [&](std::u16string_view chars) { StringGenerator::AppendAsPhpDoubleQuotedString(&text, chars); },
            [&](std::span<const uint8_t> bytes) {
                for (uint8_t byte : bytes)
                    AppendByteEscape(text, byte);
            });
        text += u"\"";
        WriteToken(Tokens::T_CONSTANT_ENCAPSED_STRING, text);
        return;
    } else {
        value = x.ToString();
    }
    WriteToken(Tokens::T_CONSTANT_ENCAPSED_STRING, StringGenerator::EscapeAsSingleQuotedString(value));
}

void CodeGenerator::VisitBinaryStringLiteral(BinaryStringLiteral& x) {
    // Bytes are written as a double-quoted string of \x escapes, which reads
    // back as exactly those bytes.
    std::u16string text(u"\"");
    for (uint8_t byte : x.Value())
        AppendByteEscape(text, byte);
    text += u"\"";
    WriteToken(Tokens::T_CONSTANT_ENCAPSED_STRING, text);
}

void CodeGenerator::VisitBoolLiteral(BoolLiteral& x) {
    // PHP has no keyword token for `true`, `false` and `null`; they are ordinary names to its
    // lexer, hence T_STRING.
    WriteToken(Tokens::T_STRING, x.Value() ? u"true" : u"false");
}

void CodeGenerator::VisitNullLiteral(NullLiteral&) {
    WriteToken(Tokens::T_STRING, u"null");
}

} // namespace quorvale::php::syntax::printer
