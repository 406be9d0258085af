#include "parser/Parser.h"

#include "syntax/Tokens.h"
#include "text/Exceptions.h"

#include <cctype>
#include <typeinfo>

namespace quorvale::php::syntax {

Parser::Parser()
    : ShiftReduceParser(&NonterminalNameTable(), &StateTable(), &RuleTable(), &RuleShapeTable(), Span::Invalid(),
                        &PackedTable(), ActionlessRuleTable()) {}

ast::LangElement* Parser::Parse(TokenProvider* lexer, LanguageFeatures language, IErrorSink<Span>* errors) {
    return Parse(lexer, nullptr, language, errors);
}

ast::LangElement* Parser::Parse(TokenProvider* lexer, INodesFactory* factory, LanguageFeatures language,
                                IErrorSink<Span>* errors, ast::NodeArena* arena) {
    if (!lexer)
        throw ArgumentNullException("lexer");
    if (language != features_)
        primitiveTypes_.reset(); // the names of another level
    // Nothing of an earlier parse, finished or thrown out of, carries over.
    ResetState();
    // Every list lent during the parse comes back, however the parse ends.
    struct ListsBack {
        Parser& Owner;
        ~ListsBack() { Owner.ResetLists(); }
    } listsBack{*this};
    features_ = language;
    factory_ = factory;
    arena_ = arena;
    adapter_ = std::make_unique<CompliantLexer>(*lexer, language);
    errors_ = errors ? errors : &emptySink_;
    tokenProvider_ = adapter_.get();
    try {
        ShiftReduceParser::Parse();
    } catch (const ArgumentNullException&) {
        // A node that refuses a missing child, or a value of the wrong kind,
        // means an action and the grammar disagree: a fault of ours, not of
        // the text. The file gets no tree (as after a syntax error) rather
        // than an exception out of the parse; the corpus checks count every
        // such file, so the fault stays visible.
        result_ = nullptr;
    } catch (const std::bad_cast&) {
        result_ = nullptr;
    } catch (const LevelRejection&) {
        result_ = nullptr;
    }
    return result_;
}

void Parser::ResetState() {
    result_ = nullptr;
    scope_ = 0;
    namingStack_.clear();
    namingContexts_.clear();
    currentSimpleNamespace_ = nullptr;
    currentUseKind_ = AliasKind::Type;
    strings_.clear();
    completeAliases_.clear();
    names_.clear();
    contextAliases_.clear();
    ResetLists();
    ResetStatementState();
    ResetFunctionState();
    ResetClassState();
    ResetVariableState();
    ResetExpressionState();
}

void Parser::Clear() {
    Initialize();
    result_ = nullptr;
    adapter_.reset();
    primitiveTypes_.reset();
    errors_ = &emptySink_;
    factory_ = nullptr;
    ResetState();
}

void Parser::Release() {
    Initialize();
    ResetState();
    adapter_.reset();
    ownArena_.reset();
    errors_ = &emptySink_;
    factory_ = nullptr;
    arena_ = nullptr;
}

std::span<const Parser::PrimitiveTypeLevel> Parser::PrimitiveTypeLevels() {
    using P = PrimitiveType;
    using Q = QualifiedName;
    using LF = LanguageFeatures;
    static const PrimitiveTypeMap php56{{Q::Array(), P::Array}, {Q::Callable(), P::Callable}};
    static const PrimitiveTypeMap php70{
        {Q::Int(), P::Int}, {Q::Float(), P::Float}, {Q::String(), P::String}, {Q::Bool(), P::Bool}};
    static const PrimitiveTypeMap php71{{Q::Void(), P::Void}, {Q::Iterable(), P::Iterable}};
    static const PrimitiveTypeMap php72{{Q::Object(), P::Object}};
    static const PrimitiveTypeMap php80{{Q::Mixed(), P::Mixed}};
    static const PrimitiveTypeMap php81{{Q::Never(), P::Never}};
    static const PrimitiveTypeMap php82{{Q::True(), P::True}, {Q::False(), P::False}, {Q::Null(), P::Null}};
    static const PrimitiveTypeLevel levels[] = {
        {LF::PhpLevel56, &php56}, {LF::PhpLevel70, &php70}, {LF::PhpLevel71, &php71}, {LF::PhpLevel72, &php72},
        {LF::PhpLevel80, &php80}, {LF::PhpLevel81, &php81}, {LF::PhpLevel82, &php82},
    };
    return levels;
}

const Parser::PrimitiveTypeMap& Parser::PrimitiveTypes() {
    if (!primitiveTypes_) {
        primitiveTypes_.emplace(14);
        for (const PrimitiveTypeLevel& level : PrimitiveTypeLevels())
            if ((features_ & level.Mask) == level.Mask)
                primitiveTypes_->insert(level.Names->begin(), level.Names->end());
    }
    return *primitiveTypes_;
}

std::string Parser::TerminalToString(int32_t token) const {
    std::string name = ToString(static_cast<Tokens>(token));
    // Codes without a name come back as their decimal number.
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        return CharToString(static_cast<char16_t>(token));
    return name;
}

} // namespace quorvale::php::syntax
