// Parsing, token buffers and a recording composer for the formatter's tests.
#pragma once

#include "formatter/IFormattingComposer.h"
#include "formatter/PhpFormatter.h"
#include "formatter/visitor/TokenVisitor.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::testing::formatter {

using php::syntax::Span;
using php::syntax::Tokens;

/// A parsed document with its token buffer.
struct Document {
    // Declared ahead of Unit and Buffer: members are built in this order and destroyed in reverse,
    // so the text outlives both.
    std::u16string Code;
    std::unique_ptr<php::syntax::CodeSourceUnit> Unit;
    std::unique_ptr<php::codesense::parser::TokensBuffer> Buffer;

    // The body reads the member Code, not the parameter code, which has been moved from by then.
    // Parser and buffer get the same text and the same features, so spans from the tree and from
    // the buffer count in the same offsets.
    explicit Document(std::u16string code,
                      php::syntax::LanguageFeatures features = php::syntax::LanguageFeatures::PhpLevel84)
        : Code(std::move(code)) {
        Unit = php::syntax::CodeSourceUnit::ParseCode(Code, u"test.php", nullptr, nullptr, features);
        Buffer = std::make_unique<php::codesense::parser::TokensBuffer>(
            std::make_shared<text::snapshot::TextSnap>(nullptr, Code, 0), features);
    }
    // Borrowed from Unit, so it is good only while the Document lives. Callers test it for null
    // before they walk the tree.
    php::syntax::ast::GlobalCode* Root() const { return Unit->Ast(); }
};

// Owns a copy of the text, so a recorded token stays readable after the view it came from is gone.
// The defaulted comparison covers code, text and span together.
struct Handed {
    Tokens Code;
    std::u16string Text;
    Span Where;
    friend bool operator==(const Handed&, const Handed&) = default;
};

/// Keeps every token it is handed; optionally calls a probe for each.
class RecordingComposer final : public php::formatter::IFormattingComposer {
public:
    // The token is recorded before the probe runs, so a probe finds the current token at the back
    // of the list.
    void ConsumeToken(Tokens token, std::u16string_view text, Span span) override {
        Tokens.push_back({token, std::u16string(text), span});
        if (Probe)
            Probe(token, text, span);
    }
    std::u16string GetSourceCode() override { return {}; }
    Span SourceCodeSpan() override { return Span::Invalid(); }

    // This member hides the enum of the same name inside the class from here on, which is why
    // Probe below spells out php::syntax::Tokens.
    std::vector<Handed> Tokens;
    std::function<void(php::syntax::Tokens, std::u16string_view, Span)> Probe;
};

/// The tokens the visitor hands over for `code` (the end token included).
inline std::vector<Handed> VisitTokens(const Document& document, bool withBuffer = true,
                                       php::formatter::visitor::TreeContext** contextOut = nullptr,
                                       RecordingComposer* composer = nullptr) {
    RecordingComposer own;
    RecordingComposer& sink = composer ? *composer : own;
    php::formatter::visitor::TreeContext context(document.Root());
    // Set before the visit, so a Probe can read the context while tokens arrive. The context is a
    // local and ends with this call.
    if (contextOut)
        *contextOut = &context;
    php::formatter::visitor::TokenVisitor visitor(&context, &sink, withBuffer ? document.Buffer.get() : nullptr);
    visitor.VisitElement(document.Root());
    // A copy: a composer passed in keeps its own list, and a second visit with it adds to what the
    // first one recorded.
    return sink.Tokens;
}

/// A UTF-8 file as model text.
inline std::u16string ReadText(const std::string& path) {
    // Binary mode keeps \r\n as two characters, so offsets match the bytes on disk. A file that
    // can't be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    return text::Utf8ToUtf16(std::string(std::istreambuf_iterator<char>(in), {}));
}

inline std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

} // namespace quorvale::testing::formatter
