// A PHP text held in memory, parsed into its syntax tree.
#pragma once

#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/LexicalStates.h"
#include "syntax/NamingContext.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/Statements.h"
#include "text/SharedSlot.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

class INodesFactory;
class ITokenObserver;

/// Owns the text, the arena of its tree and the tree's root. Node spans are
/// positions in the file: the text's first character is at `PositionShift`.
///
/// The tree keeps no view into the text: every text a node holds is copied
/// into the arena, so a unit kept only for its tree may drop the text
/// (`FreeCode`) and the nodes stay whole.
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
    /// The text; empty once freed. The view lasts until `FreeCode`: a reader
    /// that may run while another thread frees the unit holds `CodeText()`.
    std::u16string_view Code() const noexcept { return *codeView_.load(std::memory_order_acquire); }
    /// The text while it is held (null once freed), kept alive by the holder.
    std::shared_ptr<const std::u16string> CodeText() const;
    /// The length of the text in UTF-16 units, also after it was freed.
    int32_t CodeLength() const noexcept { return codeLength_; }
    bool HasCode() const noexcept { return codeView_.load(std::memory_order_acquire) != &EmptyCode(); }
    /// Releases the text; the tree, the spans and the length stay. A later
    /// `Parse` parses the empty text. Call it once the unit is kept only for
    /// its tree.
    virtual void FreeCode();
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
    static const std::u16string& EmptyCode() noexcept;

    // The owner is replaced under its slot's lock; `Code()` reads the plain
    // view without one, which is why freeing needs readers that pin.
    text::SharedSlot<std::u16string> code_;
    std::atomic<const std::u16string*> codeView_;
    int32_t codeLength_;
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
