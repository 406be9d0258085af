// Turns a formatting result into the smallest edits, refusing any change
// beyond white space and the kinds the caller allows.
#pragma once

#include "syntax/LanguageFeatures.h"
#include "text/Span.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::formatter::helpers {

struct TextEdit {
    /// In offsets of the unformatted text; zero length inserts.
    syntax::Span Span;
    /// A piece of the formatted text; empty deletes.
    std::u16string_view NewText;
};

/// Where the two texts differ in a way no flag allows.
struct EditMismatch {
    std::u16string UnformattedLine;
    std::u16string FormattedLine;
    /// 1-based, in the unformatted text.
    int32_t Line = 0;
};

class EditHelper {
public:
    EditHelper() = delete;

    enum Allow : int32_t {
        Casing = 1,
        AddedOperators = 2,
        AddedCommas = 4,
        AddedSemicolons = 8,
        RemovedSemicolons = 16,
    };
    /// What the server passes for PHP and for Blade templates.
    static constexpr int32_t PhpFlags = Casing | AddedCommas | AddedSemicolons;
    static constexpr int32_t BladeFlags = Casing | AddedCommas;

    class ContentsDoNotMatchException : public std::runtime_error {
    public:
        ContentsDoNotMatchException(std::u16string unformattedLine, std::u16string formattedLine, int32_t line);
        explicit ContentsDoNotMatchException(const EditMismatch& mismatch)
            : ContentsDoNotMatchException(mismatch.UnformattedLine, mismatch.FormattedLine, mismatch.Line) {}
        int32_t Line() const noexcept { return line_; }
        /// The two versions of the line, each in a fenced block (UTF-16).
        const std::u16string& Message() const noexcept { return message_; }
        /// "Couldn't format the code due to unexpected change on line N." and
        /// where to report it.
        std::u16string ToUserMessage() const;

    private:
        std::u16string message_;
        int32_t line_;
    };

    struct Result {
        std::vector<TextEdit> Edits;
        /// Set when the walk stopped at a difference; `Edits` holds those before it.
        std::optional<EditMismatch> Mismatch;
    };

    /// Both texts must outlive the edits (they view `formatted`).
    static Result EnumerateEdits(std::u16string_view formatted, std::u16string_view unformatted, int32_t flags);
    /// The same, raising `ContentsDoNotMatchException` on a mismatch.
    static std::vector<TextEdit> EnumerateEditsOrThrow(std::u16string_view formatted, std::u16string_view unformatted,
                                                       int32_t flags);

    /// Lexes both texts and compares their significant tokens in code and
    /// order, allowing added "," and ";", letter case of keywords, magic
    /// constants, reserved type names and true/false/null, and white space
    /// inside casts, comments, inline HTML and heredoc bodies. The edit check
    /// sees characters; this sees tokens ("1 . 5" printed as "1.5").
    static std::optional<EditMismatch>
    VerifyTokens(std::u16string_view unformatted, std::u16string_view formatted,
                 syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel82);

    /// The text of the line holding `position`, without its line breaks, and its 1-based number.
    static std::u16string GetLineFromCharIndex(std::u16string_view text, std::size_t position, int32_t& line);
};

} // namespace quorvale::php::formatter::helpers
