// The PHP parser: the grammar's tables over the shift-reduce engine, with the state of one parse.
#pragma once

#include "parser/CompliantLexer.h"
#include "parser/ShiftReduceParser.h"
#include "syntax/EmptyErrorSink.h"
#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/QualifiedName.h"
#include "syntax/SemanticValueType.h"
#include "syntax/ast/LangElement.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Span.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorvale::php::syntax {

class Parser : public ShiftReduceParser<SemanticValueType, Span> {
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

    /// Makes the object ready for another parse.
    void Clear();

    /// The grammar's tables, built once per process on first use and shared
    /// read-only by every parser.
    static const std::vector<State>& StateTable();
    static const std::vector<Rule>& RuleTable();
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
    Span CombinePositions(const Span& first, const Span& last) const override;

    CompliantLexer* TokenAdapter() const noexcept { return adapter_.get(); }
    LanguageFeatures Features() const noexcept { return features_; }
    IErrorSink<Span>& Errors() const noexcept { return *errors_; }
    bool isConditional() const noexcept { return scope_ != 0; }

protected:
    /// The semantic action of each rule; the markers enter_scope (496) and
    /// exit_scope (497) keep the scope counter.
    void DoAction(int32_t rule) override;

private:
    std::unique_ptr<CompliantLexer> adapter_;
    LanguageFeatures features_{};
    EmptyErrorSink<Span> emptySink_;
    IErrorSink<Span>* errors_ = &emptySink_;
    ast::LangElement* result_ = nullptr;
    std::optional<PrimitiveTypeMap> primitiveTypes_;
    int32_t scope_ = 0;
};

} // namespace quorvale::php::syntax
