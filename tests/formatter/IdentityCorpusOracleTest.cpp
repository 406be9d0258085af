// The identity chain over the corpus of real PHP: the merged stream tiles
// each file, the printed text is the file, and range runs agree with the
// whole-document run.
#include "CorpusFiles.h"
#include "FormatterTestSupport.h"
#include "formatter/MergingComposer.h"
#include "formatter/PrintingComposer.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/helpers/TokenExtensions.h"
#include "formatter/helpers/TokenFacts.h"
#include "formatter/settings/FormatSettings.h"
#include "syntax/TokensExtension.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace quorvale::testing::formatter {
namespace {

using php::formatter::ChainConfiguration;
using php::formatter::PhpFormatter;
using php::formatter::helpers::EditHelper;
using php::formatter::helpers::TokenFacts;

// Tokens of these codes still have to tile the file, but they are left out of the Significant
// count.
bool IsGapCode(Tokens code) {
    return code == Tokens::T_WHITESPACE || code == Tokens::T_COMMENT || code == Tokens::T_DOC_COMMENT ||
           code == Tokens::T_OPEN_TAG || code == Tokens::T_CLOSE_TAG;
}

/// A name handed over with a keyword's code (or the reverse) is the listed difference.
bool CodesAgree(Tokens handed, Tokens buffered) {
    if (handed == buffered)
        return true;
    // Both sides must be a plain name or a keyword; a name against an operator still disagrees.
    // The buffer's side also accepts the wider IsKeyword set, so a T_FN from the buffer agrees
    // with a handed T_STRING, though T_FN is not in the keyword table.
    bool handedName = handed == Tokens::T_STRING || TokenFacts::IsKeywordCode(handed);
    bool bufferedName = buffered == Tokens::T_STRING || php::formatter::helpers::TokenExtensions::IsKeyword(buffered) ||
                        TokenFacts::IsKeywordCode(buffered);
    return handedName && bufferedName;
}

/// Sits behind the merging composer: checks the tiling, then prints.
class TilingProbe final : public php::formatter::IFormattingComposer {
public:
    TilingProbe(php::codesense::parser::TokensBuffer& buffer, std::size_t size) : buffer_(buffer), printer_(size) {}
    void ConsumeToken(Tokens token, std::u16string_view text, Span span) override {
        // Printing comes before the checks, so the printer receives the full stream even after a
        // fault.
        printer_.ConsumeToken(token, text, span);
        // Only the first fault is kept: once one token is out of place, next_ no longer fits and
        // later messages would be mere echoes.
        if (!Fault.empty())
            return;
        // The end token covers no text and isn't placed at the end of the file, so it must not be
        // measured against next_.
        if (token == Tokens::END)
            return;
        if (!span.IsValid()) {
            Fault = "invalid span for " + Utf8(text) + " after offset " + std::to_string(next_);
            return;
        }
        // next_ is where the previous token ended. A larger start means text was skipped, a
        // smaller one that text was handed over twice; the equality test finds both.
        if (span.Start() != next_) {
            Fault = "gap or overlap at " + std::to_string(next_) + " (next token at " + std::to_string(span.Start()) +
                    ": " + Utf8(text) + ")";
            return;
        }
        // Asks for at least one character, so that an empty span still finds the token at its
        // start. A merged token may cover several tokens of the buffer; only the first one is
        // compared, by start and code.
        auto tokens = buffer_.GetTokens(php::syntax::Span(span.Start(), std::max(span.Length(), 1)));
        if (tokens.empty() || tokens.front().Span.Start() != span.Start()) {
            Fault = "span does not begin a buffer token at " + std::to_string(span.Start());
            return;
        }
        // The buffer lexes line by line: a string over several lines starts
        // there with the code of its first line's piece.
        bool multiline = text.find_first_of(u"\r\n") != std::u16string_view::npos &&
                         (token == Tokens::T_CONSTANT_ENCAPSED_STRING || token == Tokens::T_ENCAPSED_AND_WHITESPACE);
        // Inline HTML and strings over several lines are held to the right start only, not to the
        // code.
        if (!CodesAgree(token, tokens.front().Token) && token != Tokens::T_INLINE_HTML && !multiline) {
            Fault = "code " + std::to_string(int(token)) + " against the buffer's " +
                    std::to_string(int(tokens.front().Token)) + " at " + std::to_string(span.Start()) + ": " +
                    Utf8(text);
            return;
        }
        // Moves on only after all checks passed, so after a fault End() still tells how far the
        // tiling was good.
        next_ = span.End();
        if (!IsGapCode(token))
            ++Significant;
    }
    std::u16string GetSourceCode() override { return printer_.GetSourceCode(); }
    Span SourceCodeSpan() override { return Span::Invalid(); }
    int32_t End() const noexcept { return next_; }

    std::string Fault;
    int64_t Significant = 0;

private:
    php::codesense::parser::TokensBuffer& buffer_;
    php::formatter::PrintingComposer printer_;
    int32_t next_ = 0;
};

// Accepts the removal of blanks within a cast. For "( int )" the edit at offset 1 deletes one
// space: the nearest "(" to the left is at 0, the next ")" at 6, and 6 - 0 is below 32. The limit
// keeps blanks between distant parentheses from passing as part of a cast. Both searches are
// tested for npos before the subtraction, which is unsigned.
bool IsCastBlankEdit(std::u16string_view input, const php::formatter::helpers::TextEdit& edit) {
    if (!edit.NewText.empty())
        return false;
    for (int32_t k = edit.Span.Start(); k < edit.Span.End(); ++k)
        if (input[static_cast<std::size_t>(k)] != u' ' && input[static_cast<std::size_t>(k)] != u'\t')
            return false;
    // Inside "( type )": a "(" before on the same stretch of blanks and letters.
    std::size_t open = input.rfind(u'(', static_cast<std::size_t>(edit.Span.Start()));
    std::size_t close = input.find(u')', static_cast<std::size_t>(edit.Span.Start()));
    return open != std::u16string_view::npos && close != std::u16string_view::npos && close - open < 32;
}

// Accepts a replacement of the same length that differs only in case, such as TRUE by true. Empty
// replacements are refused, so a deletion can't count as a case edit.
bool IsCaseEdit(std::u16string_view input, const php::formatter::helpers::TextEdit& edit) {
    if (edit.NewText.size() != static_cast<std::size_t>(edit.Span.Length()) || edit.NewText.empty())
        return false;
    return text::EqualsIgnoreCase(input.substr(static_cast<std::size_t>(edit.Span.Start()), edit.NewText.size()),
                                  edit.NewText);
}

// Failures holds the messages to show and stops growing at 40; FailureCount goes on counting, so a
// broad breakage doesn't flood the log but its size is still known.
struct Totals {
    int Files = 0, Parsed = 0, CaseEdits = 0, CastEdits = 0, RangeChecks = 0, RangeSkipped = 0;
    int64_t Bytes = 0, Tokens = 0;
    std::vector<std::string> Failures;
    int FailureCount = 0;
};

// Takes one file through coverage, identity, token check and, if asked, ranges. A failure ends the
// file at once, because the later steps build on the earlier ones. A file without a tree counts in
// Files but not in Parsed, and is no failure.
void CheckFile(const std::string& path, bool ranges, Totals& totals) {
    ++totals.Files;
    std::u16string code = ReadText(path);
    Document document(code, php::syntax::LanguageFeatures::PhpLevel84);
    if (!document.Root())
        return;
    ++totals.Parsed;
    totals.Bytes += static_cast<int64_t>(code.size());
    auto fail = [&](const std::string& why) {
        ++totals.FailureCount;
        if (totals.Failures.size() < 40)
            totals.Failures.push_back(path + ": " + why);
    };
    // Coverage: what leaves the merging composer tiles the file.
    {
        // Built back to front, since each stage points to the next one: the visitor hands tokens
        // to the merging composer, which hands them to the probe.
        TilingProbe probe(*document.Buffer, code.size());
        php::formatter::MergingComposer merging(document.Buffer.get(), code, &probe);
        php::formatter::visitor::TreeContext context(document.Root());
        php::formatter::visitor::TokenVisitor visitor(&context, &merging, document.Buffer.get());
        try {
            visitor.VisitElement(document.Root());
        } catch (const std::exception& e) {
            fail(std::string("visitor threw: ") + e.what());
            return;
        }
        // A stream without gaps can still stop short, so its end is compared with the length of
        // the file. A fault found earlier is kept, as it is closer to the cause.
        if (probe.Fault.empty() && probe.End() != static_cast<int32_t>(code.size()))
            probe.Fault = "stream ends at " + std::to_string(probe.End()) + " of " + std::to_string(code.size());
        if (!probe.Fault.empty()) {
            fail("coverage: " + probe.Fault);
            return;
        }
        totals.Tokens += probe.Significant;
    }
    // Identity: the chain without whitespace composers gives the file back.
    auto settings = std::make_shared<php::formatter::settings::FormatSettings>();
    // An invalid selection asks for the whole document. The result is also the yardstick for the
    // range runs below.
    auto whole = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), settings, Span::Invalid(), {},
                                               ChainConfiguration::Identity);
    auto edits = EditHelper::EnumerateEdits(whole.Text, code, EditHelper::Casing);
    if (edits.Mismatch) {
        fail("identity: line " + std::to_string(edits.Mismatch->Line) + ": " + Utf8(edits.Mismatch->UnformattedLine) +
             " => " + Utf8(edits.Mismatch->FormattedLine));
        return;
    }
    // The two accepted kinds are counted, so that the totals show how often they occur; any other
    // edit fails the file. An edit can't be both, as one kind needs new text and the other needs
    // none.
    for (const auto& edit : edits.Edits) {
        if (IsCaseEdit(code, edit))
            ++totals.CaseEdits;
        else if (IsCastBlankEdit(code, edit))
            ++totals.CastEdits;
        else {
            fail("identity edit at " + std::to_string(edit.Span.Start()) + " \"" +
                 Utf8(std::u16string_view(code).substr(edit.Span.Start(), edit.Span.Length())) + "\" => \"" +
                 Utf8(edit.NewText) + "\"");
            return;
        }
    }
    if (auto mismatch = EditHelper::VerifyTokens(code, whole.Text)) {
        fail("token check: line " + std::to_string(mismatch->Line));
        return;
    }
    if (!ranges)
        return;
    // The range check uses source offsets to cut pieces out of whole.Text, which works only if
    // both texts have the same length. Case edits keep it; one blank removed from a cast would
    // shift everything behind it by one, so such a file is skipped and counted.
    if (whole.Text.size() != code.size()) {
        ++totals.RangeSkipped;
        return;
    }
    // Seeded from the path, so a file gets the same selections again on the next run with the same
    // standard library, and a failure can be repeated.
    std::mt19937 random(static_cast<uint32_t>(std::hash<std::string>()(path)));
    for (int k = 0; k < 20; ++k) {
        // Both bounds are inclusive, so a selection may reach the very end of the file, and it may
        // be empty when both draws are equal.
        std::uniform_int_distribution<int32_t> start(0, static_cast<int32_t>(code.size()));
        int32_t a = start(random), b = start(random);
        Span selection = Span::FromBounds(std::min(a, b), std::max(a, b));
        auto part = PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), settings, selection, {},
                                                  ChainConfiguration::Identity);
        ++totals.RangeChecks;
        // No valid span means the run produced nothing for this selection, and there is nothing to
        // compare.
        if (!part.Span.IsValid())
            continue;
        // Cut by the span the run reports, not by the selection, since the two need not be the
        // same.
        std::u16string_view expected =
            std::u16string_view(whole.Text)
                .substr(static_cast<std::size_t>(part.Span.Start()), static_cast<std::size_t>(part.Span.Length()));
        if (expected != part.Text) {
            fail("range " + std::to_string(selection.Start()) + ":" + std::to_string(selection.Length()) +
                 " differs from the whole run");
            return;
        }
    }
}

TEST(IdentityCorpusOracleTest, IdentityChainReproducesEveryParsedFile) {
    std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no corpus";
    // Ranges run on a fixed subset in CI; QV_FORMATTER_ALL_RANGES=1 runs them on every file.
    bool allRanges = std::getenv("QV_FORMATTER_ALL_RANGES") != nullptr;
    // Spreads the range runs evenly over the list: with 12000 files the stride is 24 and 500 files
    // are picked. Below 500 files the division gives 0, which the lower bound of 1 turns into
    // "every file" and keeps out of the remainder below.
    std::size_t stride = std::max<std::size_t>(1, files.size() / 500);
    Totals totals;
    auto begin = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < files.size(); ++i)
        CheckFile(files[i], allRanges || i % stride == 0, totals);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("files=%d parsed=%d bytes=%lld tokens=%lld case-edits=%d cast-blank-edits=%d ranges=%d "
                "range-skipped=%d failures=%zu seconds=%.1f\n",
                totals.Files, totals.Parsed, static_cast<long long>(totals.Bytes),
                static_cast<long long>(totals.Tokens), totals.CaseEdits, totals.CastEdits, totals.RangeChecks,
                totals.RangeSkipped, static_cast<std::size_t>(totals.FailureCount), seconds);
    // Reported after the totals are printed, so the summary line is in the log whatever the
    // outcome.
    for (const auto& failure : totals.Failures)
        ADD_FAILURE() << failure;
}

} // namespace
} // namespace quorvale::testing::formatter
