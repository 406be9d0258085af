// Test helpers: a recognizer over the PHP tables that records every reduction as bracketed text.
#pragma once

#include "parser/CompliantLexer.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "parser/ShiftReduceParser.h"
#include "syntax/ErrorInfo.h"
#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "text/Span.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvale::php::syntax::testing {

/// One reduction: the rule, the text of each right-hand symbol, and the
/// position the engine prepared.
struct Reduction {
    int32_t Rule;
    std::vector<std::string> Children;
    Span Position;
    bool HasPosition;
};

/// The PHP tables over the engine with another value type, and no actions
/// of the parser's own.
template <class TValue>
class TableRecognizer : public ShiftReduceParser<TValue, Span> {
public:
    using Base = ShiftReduceParser<TValue, Span>;
    /// `actionlessRules` as the engine takes it: the rules whose action it skips.
    explicit TableRecognizer(const std::atomic<uint8_t>* actionlessRules = nullptr)
        : Base(&Parser::NonterminalNameTable(), &Parser::StateTable(), &Parser::RuleTable(), nullptr, Span::Invalid(),
               nullptr, actionlessRules) {}

    bool Run(typename Base::TokenProvider& provider) {
        this->tokenProvider_ = &provider;
        return this->Parse();
    }

protected:
    std::string TerminalToString(int32_t token) const override { return parser_.TerminalToString(token); }
    Span CombinePositions(const Span& first, const Span& last) const override {
        return parser_.CombinePositions(first, last);
    }

private:
    Parser parser_;
};

/// Runs the PHP tables with text values: a token's value is its source text,
/// a rule's value its symbols' values, bracketed when more than one is non-empty.
class TreeRecognizer : public TableRecognizer<std::string> {
public:
    using TableRecognizer::TableRecognizer;
    std::vector<Reduction> Reductions;

protected:
    void DoAction(int32_t rule) override;
};

/// Runs the PHP tables over the parser's own value cells and records
/// nothing: the recognizer for whole files.
class SilentRecognizer : public TableRecognizer<SemanticValueType> {
protected:
    void DoAction(int32_t) override {}
};

/// Bridges the token adapter (whose cells are the parser's value cells) to
/// text values.
class TextValueProvider final : public ITokenProvider<std::string, Span> {
public:
    explicit TextValueProvider(CompliantLexer& adapter) : adapter_(adapter) {}
    int32_t GetNextToken() override;
    std::string TokenValue() const override;
    Span TokenPosition() const override { return adapter_.TokenPosition(); }
    std::u16string_view TokenTextMemory() const override { return adapter_.TokenTextMemory(); }
    PHPDocBlock* CurrentDocBlock() const override { return adapter_.CurrentDocBlock(); }
    void ReportError(const std::vector<std::string>* expected) override;

    std::vector<int32_t> Tokens;
    bool ErrorReported = false;
    std::vector<std::string> Expected;

private:
    CompliantLexer& adapter_;
};

struct ErrorRecord {
    Span Position;
    int32_t Id;
    std::vector<std::u16string> Args;
};

class RecordingSink final : public IErrorSink<Span> {
public:
    using IErrorSink<Span>::Error;
    void Error(Span span, const ErrorInfo& info, std::span<const std::u16string_view> args) override;
    std::vector<ErrorRecord> Errors;
};

/// The outcome of parsing PHP source through the lexer, the token adapter and the tables.
struct ParseOutcome {
    bool Accepted = false;
    std::vector<Reduction> Reductions;
    std::vector<ErrorRecord> Errors;
    std::vector<int32_t> Tokens;
    /// The text of every expression statement's expression, in order.
    std::vector<std::string> Statements() const;
};

/// Whether the source parses, and its syntax errors; nothing else is kept.
ParseOutcome RecognizePhp(std::u16string_view source, LanguageFeatures level);

ParseOutcome ParsePhp(std::u16string_view source, LanguageFeatures level = LanguageFeatures::PhpLevel85);
ParseOutcome ParsePhp(const std::string& utf8, LanguageFeatures level = LanguageFeatures::PhpLevel85);

/// The tokens the adapter hands to the grammar, as `Tokens` names, up to and including the end.
std::vector<std::string> AdapterTokens(const std::string& utf8, LanguageFeatures level);

/// One verdict on one PHP file.
struct Verdict {
    bool Accepted = false;
    int32_t Line = 0;
    std::string Kind; // OK, PARSE, COMPILE, OTHER, FATAL
    std::string Message;
};

/// The PHP 8.2 CLI, and the php-wasm command for PHP 8.5 (empty when it is not installed).
extern const char* const Php82;
std::string Php85Command();
/// The php-wasm command for a PHP version written "X.Y" (empty when it is not installed).
std::string PhpWasmCommand(const std::string& version);

/// PHP's verdicts for a list of files (tools/grammar/parse_verdicts.php), one
/// PHP process for the whole list, restarted after a file that ends the
/// process with a fatal error (its verdict is FATAL).
std::vector<Verdict> PhpVerdicts(const std::vector<std::string>& files, const std::filesystem::path& work,
                                 const std::string& interpreter = Php82);

/// Whether PHP compiles each file, as `php -l` says, without running it
/// (tools/oracles/compile_verdicts.php through OPcache), a few PHP processes
/// for the whole list; a refused file's verdict is not accepted. Files of one
/// family (`family[i]` of file i: variants of one file, which declare the
/// same names) are compiled by different processes; without families all
/// files go to one.
std::vector<Verdict> PhpCompileVerdicts(const std::vector<std::string>& files, const std::filesystem::path& work,
                                        const std::string& interpreter = Php82,
                                        const std::vector<std::size_t>& family = {});

} // namespace quorvale::php::syntax::testing
