// A PHP text held in memory, parsed into its syntax tree.
#pragma once

#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/LexicalStates.h"
#include "syntax/NamingContext.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/Statements.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

class INodesFactory;
class ITokenObserver;

/// Owns the text, the arena of its tree and the tree's root. Node spans are
/// positions in the file: the text's first character is at `PositionShift`.
class CodeSourceUnit : public SourceUnit {
public:
    CodeSourceUnit(std::u16string code, std::u16string filePath, LanguageFeatures features,
                   LexicalStates initialState = LexicalStates::INITIAL, int32_t positionShift = 0);

    /// Makes a unit and parses it. A null factory is a `BasicNodesFactory` of
    /// the unit; null errors are dropped.
    static std::unique_ptr<CodeSourceUnit>
    ParseCode(std::u16string code, std::u16string filePath, INodesFactory* factory = nullptr,
              IErrorSink<Span>* errors = nullptr, LanguageFeatures features = LanguageFeatures::PhpLevel82,
              LexicalStates initialState = LexicalStates::INITIAL, int32_t positionShift = 0);

    /// Parses the code again (replacing the root); a syntax error leaves no
    /// root. The observer, when given, sees the raw comment and tag tokens.
    void Parse(INodesFactory* factory, IErrorSink<Span>* errors, ITokenObserver* observer = nullptr);

    std::u16string_view FilePath() const override { return filePath_; }
    std::u16string_view Code() const noexcept { return code_; }
    LanguageFeatures Features() const noexcept { return features_; }
    LexicalStates InitialState() const noexcept { return initialState_; }
    int32_t PositionShift() const noexcept { return positionShift_; }

    ast::GlobalCode* Ast() const noexcept { return ast_; }
    void SetAst(ast::GlobalCode* root) noexcept { ast_ = root; }
    /// Empty when the unit is made; the parser's final context once the root exists.
    const NamingContext& Naming() const noexcept { return *naming_; }
    const NamingContext* GlobalNaming() const override { return naming_; }
    /// A null context is an argument-null error naming "naming".
    void SetNaming(NamingContext* naming);

    ast::NodeArena& Arena() noexcept { return *arena_; }

private:
    std::u16string code_;
    std::u16string filePath_;
    LanguageFeatures features_;
    LexicalStates initialState_;
    int32_t positionShift_;
    std::unique_ptr<ast::NodeArena> arena_;
    std::vector<std::unique_ptr<NamingContext>> namingContexts_;
    NamingContext emptyNaming_;
    NamingContext* naming_ = &emptyNaming_;
    ast::GlobalCode* ast_ = nullptr;
};

} // namespace quorvale::php::syntax
