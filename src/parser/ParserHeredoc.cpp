// Heredoc bodies lose the indentation of their closing marker.
#include "parser/Parser.h"

#include "syntax/FatalErrors.h"
#include "syntax/ast/IStringLiteralValue.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <string>
#include <vector>

namespace quorvale::php::syntax {

namespace {

bool IsLineBreak(char16_t c) noexcept {
    return c == u'\r' || c == u'\n';
}

/// The lines of a text with their breaks: CR LF, CR and LF end a line (PHP's
/// own rule; U+0085, U+2028 and U+2029 are ordinary characters here).
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    // The views point into the given text, so it must outlive them. Joined together they give back
    // the whole text, breaks included.
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i]))
            continue;
        // Both characters of a CR LF pair go to the same line; split apart, the LF would count as
        // a line of its own.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lines.push_back(text.substr(start, i + 1 - start));
        start = i + 1;
    }
    // A text that ends in a break gets no extra empty line, but an empty text yields one empty
    // line, so the result has at least one entry.
    if (start < text.size() || lines.empty())
        lines.push_back(text.substr(start));
    return lines;
}

// An empty text counts as white space, which lets an empty line pass without the indentation.
bool IsAllWhiteSpace(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (!text::IsWhiteSpace(c))
            return false;
    return true;
}

} // namespace

// Walks the parts of the body in order, carrying the line state from one part to the next. With an
// indentation of two spaces, a literal holding four spaces and "a" keeps two spaces before the
// "a".
ast::LangElement* Parser::RemoveHereDocIndentation(ast::LangElement* body, const HereDocTokenValue* heredoc) {
    std::u16string_view indentation = heredoc ? heredoc->Indentation().View() : std::u16string_view();
    if (indentation.empty())
        return body;
    if (!IsAllWhiteSpace(indentation))
        throw InvalidOperationException("heredoc.Indentation is expected to be a whitespace!");
    if (!factory_)
        throw InvalidOperationException("no node factory");

    // A concatenation's parts are replaced where they stand.
    ast::Expression* single[1] = {dynamic_cast<ast::Expression*>(body)};
    std::span<ast::Expression*> parts(single, 1);
    // The exact type is compared, so a node of a class derived from ConcatEx is handled as a
    // single part.
    auto* concat = body && typeid(*body) == typeid(ast::ConcatEx) ? static_cast<ast::ConcatEx*>(body) : nullptr;
    if (concat) {
        ast::NodeArray<ast::Expression> expressions = concat->Expressions();
        // The array lives in the tree's arena as plain pointers; only this
        // node refers to it.
        parts = std::span<ast::Expression*>(const_cast<ast::Expression**>(expressions.data()), expressions.size());
    }

    // This state outlives a single part: after an interpolated variable the next literal continues
    // the same line, and its first line must not be stripped.
    bool atLineStart = true;
    std::u16string lastIndentation;
    bool reported = false;
    // At most one indentation error is raised per heredoc, at the first part that breaks the rule.
    const auto report = [&](ast::LangElement* at) {
        if (!reported) {
            errors_->Error(at->Span(), FatalErrors::invalid_heredoc_indent, {});
            reported = true;
        }
    };
    for (ast::Expression*& part : parts) {
        if (!part)
            continue;
        if (auto* literal = dynamic_cast<ast::IStringLiteralValue*>(part)) {
            std::u16string text = literal->ToString();
            std::u16string result;
            result.reserve(text.size());
            for (std::u16string_view line : SplitLines(text)) {
                bool eol = !line.empty() && IsLineBreak(line.back());
                if (atLineStart) {
                    if (line.substr(0, indentation.size()) == indentation) {
                        result.append(line.substr(indentation.size()));
                        lastIndentation = indentation;
                    } else if (IsAllWhiteSpace(line)) {
                        // White space without a break may lead up to a variable in the next part.
                        // It is remembered so that the check there can tell that, say, two spaces
                        // are too few for an indentation of four.
                        if (!eol)
                            lastIndentation = line;
                        // Blanks are dropped from a line of white space that lacks the full
                        // indentation, while its line break is kept, so the number of lines does
                        // not change.
                        std::size_t skip = 0;
                        while (skip < line.size() && text::IsBlank(line[skip]))
                            ++skip;
                        result.append(line.substr(skip));
                    } else {
                        lastIndentation.clear();
                        report(part);
                        result.append(line);
                    }
                } else {
                    result.append(line);
                }
                atLineStart = eol;
            }
            // The literal ended with a break, so a variable that follows stands at the very start
            // of a line and has no indentation in front of it.
            if (atLineStart)
                lastIndentation.clear();
            // The new literal is given a view, and result ends with this iteration, so the text is
            // interned first to give the view lasting storage.
            const std::u16string* stable = Intern(result);
            auto* replaced =
                dynamic_cast<ast::Expression*>(factory_->Literal(part->Span(), std::u16string_view(*stable), u""));
            if (replaced)
                part = replaced;
        } else if (dynamic_cast<ast::VarLikeConstructUse*>(part)) {
            atLineStart = false;
            // A variable has no text to strip, so the white space remembered from the literal
            // before it is checked. A body that opens with a variable fails here, since nothing
            // has been remembered yet.
            if (std::u16string_view(lastIndentation).substr(0, indentation.size()) != indentation)
                report(part);
        }
    }
    // A lone part may have been replaced by a new literal, so the array entry is returned instead
    // of body. For a longer concatenation the entries were replaced inside the node itself.
    if (parts.size() == 1)
        return parts[0];
    return body;
}

} // namespace quorvale::php::syntax
