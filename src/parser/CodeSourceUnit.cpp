#include "parser/CodeSourceUnit.h"

#include "parser/BasicNodesFactory.h"
#include "parser/LexerTokenProvider.h"
#include "parser/Parser.h"
#include "syntax/EmptyErrorSink.h"
#include "text/Exceptions.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace quorvale::php::syntax {

namespace {

/// A parser borrowed from this thread's idle ones for one parse. Making a
/// parser and freeing its list stores costs more than a small file's parse,
/// so each thread keeps the few it used; a parse nested inside another (a
/// factory that parses) borrows a second one rather than sharing the first.
class ParserLease {
public:
    ParserLease() {
        auto& idle = Idle();
        if (idle.empty()) {
            parser_ = std::make_unique<Parser>();
        } else {
            parser_ = std::move(idle.back());
            idle.pop_back();
        }
    }
    ~ParserLease() {
        parser_->Release();
        auto& idle = Idle();
        if (idle.size() < MaxIdle)
            idle.push_back(std::move(parser_));
    }
    ParserLease(const ParserLease&) = delete;
    ParserLease& operator=(const ParserLease&) = delete;

    Parser& operator*() const noexcept { return *parser_; }
    Parser* operator->() const noexcept { return parser_.get(); }

private:
    static constexpr std::size_t MaxIdle = 4;
    static std::vector<std::unique_ptr<Parser>>& Idle() {
        // Room for all from the start: giving a parser back never allocates.
        thread_local std::vector<std::unique_ptr<Parser>> idle = [] {
            std::vector<std::unique_ptr<Parser>> parsers;
            parsers.reserve(MaxIdle);
            return parsers;
        }();
        return idle;
    }

    std::unique_ptr<Parser> parser_;
};

} // namespace

CodeSourceUnit::CodeSourceUnit(std::u16string code, std::u16string filePath, LanguageFeatures features,
                               LexicalStates initialState, int32_t positionShift)
    : code_(std::make_shared<const std::u16string>(std::move(code))), codeView_(code_.Load().get()),
      codeLength_(static_cast<int32_t>(std::min<std::size_t>(codeView_.load()->size(), INT32_MAX))),
      filePath_(std::move(filePath)), features_(features), initialState_(initialState), positionShift_(positionShift),
      arena_(std::make_unique<ast::NodeArena>()) {}

const std::u16string& CodeSourceUnit::EmptyCode() noexcept {
    static const std::u16string empty;
    return empty;
}

std::shared_ptr<const std::u16string> CodeSourceUnit::CodeText() const {
    return code_.Load();
}

void CodeSourceUnit::FreeCode() {
    // Readers of the plain view see the empty text from here on; the old
    // text dies with its last pinned holder.
    codeView_.store(&EmptyCode(), std::memory_order_release);
    code_.Store(nullptr);
}

void CodeSourceUnit::SetNaming(NamingContext* naming) {
    if (!naming)
        throw ArgumentNullException("naming");
    naming_ = naming;
}

std::unique_ptr<CodeSourceUnit> CodeSourceUnit::ParseCode(std::u16string code, std::u16string filePath,
                                                          INodesFactory* factory, IErrorSink<Span>* errors,
                                                          LanguageFeatures features, LexicalStates initialState,
                                                          int32_t positionShift) {
    auto unit =
        std::make_unique<CodeSourceUnit>(std::move(code), std::move(filePath), features, initialState, positionShift);
    std::unique_ptr<BasicNodesFactory> own;
    if (!factory) {
        own = std::make_unique<BasicNodesFactory>(unit.get());
        factory = own.get();
    }
    EmptyErrorSink<Span> dropped;
    if (!errors) {
        errors = dynamic_cast<IErrorSink<Span>*>(factory);
        if (!errors)
            errors = &dropped;
    }
    unit->Parse(factory, errors);
    return unit;
}

void CodeSourceUnit::Parse(INodesFactory* factory, IErrorSink<Span>* errors, ITokenObserver* observer) {
    if (!factory)
        throw ArgumentNullException("factory");
    EmptyErrorSink<Span> dropped;
    if (!errors)
        errors = &dropped;
    // Strings of token values are interned into the arena, so the nodes may keep them.
    const std::shared_ptr<const std::u16string> code = CodeText();
    const std::u16string_view text = code ? std::u16string_view(*code) : std::u16string_view();
    LexerTokenProvider provider(text, features_, errors, factory, arena_.get(), positionShift_, initialState_);
    provider.SetTokenObserver(observer);
    // Declared after the provider: the parser lets go of it before it ends.
    ParserLease parser;
    ast::LangElement* root = parser->Parse(&provider, factory, features_, errors, arena_.get());
    // The tree and the unit refer to the parse's naming contexts; keep them.
    for (auto& context : parser->TakeNamingContexts())
        namingContexts_.push_back(std::move(context));
    if (root && !dynamic_cast<ast::GlobalCode*>(root))
        throw std::bad_cast();
    ast_ = static_cast<ast::GlobalCode*>(root);
    // The tree is built: what the arena holds beyond it goes back.
    arena_->GiveBackTail();
}

} // namespace quorvale::php::syntax
