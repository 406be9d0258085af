/*
 * Builds small PHP texts with suppression comments and works out which of their lines come out
 * suppressed. SuppressionCases pairs each text with the expected lines per code. SuppressedLines
 * produces the actual ones: it parses the text, collects the suppressions, places one made-up
 * diagnostic on each line that CodeLines finds, and reads the severities after RemoveSuppressed.
 * Line numbers are 1-based throughout, while the spans from Lines sit at index line - 1, and both
 * functions depend on that same split.
 */
#include "SuppressionSupport.h"

#include "FlowTestSupport.h"

#include "flow/SuppressionComments.h"
#include "types/errors/CommonError.h"

#include <stdexcept>

namespace quorvale::php::controlflow::analysis::testing {

namespace {

/// `code`, blanks up to `column`, then `comment`.
std::u16string At(std::u16string code, std::size_t column, std::u16string_view comment) {
    // "$a = 1;" has 7 characters, so column 20 adds 13 blanks and the comment starts at offset 20
    // of its line. Code that is already longer is not cut; the comment then follows it directly.
    if (code.size() < column)
        code.append(column - code.size(), u' ');
    return code.append(comment);
}

// Offsets count UTF-16 units from the start of the text, the same units that syntax::Span is given
// below.
struct LineSpan {
    int32_t Start;
    int32_t Length;
};

/// Each line's first non-blank character to its end; length 0 for a blank line.
std::vector<LineSpan> Lines(std::u16string_view text) {
    std::vector<LineSpan> lines;
    std::size_t start = 0;
    // The loop ends on the line that reaches the end of the text, not on the last newline. "a\n"
    // therefore gives two lines, the second of length 0, and an empty text gives one, so the index
    // plus one is the line number.
    while (true) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::size_t first = start;
        // Only blanks and tabs are skipped, at the front. The \r of a CRLF ending stays in the
        // line's length.
        while (first < end && (text[first] == u' ' || text[first] == u'\t'))
            ++first;
        lines.push_back({static_cast<int32_t>(first), static_cast<int32_t>(end - first)});
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

bool IsCode(std::u16string_view line) {
    // Judged by how the trimmed line begins: code with a comment behind it counts, and "*" catches
    // the inner lines of a doc comment. Code on the same line as the open tag would be left out,
    // so fixtures start theirs on the next line.
    return !line.empty() && !line.starts_with(u"//") && !line.starts_with(u"#") && !line.starts_with(u"/*") &&
           !line.starts_with(u"*") && !line.starts_with(u"<?php");
}

} // namespace

std::vector<int32_t> CodeLines(std::u16string_view text) {
    std::vector<int32_t> lines;
    const std::vector<LineSpan> spans = Lines(text);
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (IsCode(text.substr(static_cast<std::size_t>(spans[i].Start), static_cast<std::size_t>(spans[i].Length))))
            lines.push_back(static_cast<int32_t>(i + 1));
    return lines;
}

std::vector<int32_t> SuppressedLines(std::u16string_view text, int32_t code) {
    // Parse gets its own copy, while the directives are read from both the tree and the original
    // text, so the two must be the same characters for the spans to fit.
    const ParsedCode parsed = Parse(std::u16string(text));
    std::vector<Suppression> suppressions;
    SuppressionComments::AddSuppressedWarnings(*parsed.Unit, text, suppressions);

    // Created with severity 1, so a 4 further down can only come from RemoveSuppressed.
    const auto info = std::make_shared<const errors::ErrorInfo>(code, u"Test", 1, 0);
    const std::vector<LineSpan> spans = Lines(text);
    const std::vector<int32_t> codeLines = CodeLines(text);
    std::vector<errors::CommonError> diagnostics;
    // Diagnostics are added in the order of codeLines, one for each. The loop after the removal
    // relies on this to turn index i back into a line number.
    for (int32_t line : codeLines) {
        const LineSpan& span = spans[static_cast<std::size_t>(line - 1)];
        diagnostics.emplace_back(info, syntax::Span(span.Start, span.Length));
    }
    const int32_t count = SuppressionComments::RemoveSuppressed(diagnostics, suppressions);

    std::vector<int32_t> suppressed;
    for (std::size_t i = 0; i < diagnostics.size(); ++i)
        if (diagnostics[i].Severity() == 4)
            suppressed.push_back(codeLines[i]);
    // The returned count is checked against the severities, and a list that changed its length is
    // caught as well. It throws because the function returns a value, where gtest's ASSERT macros
    // cannot be used.
    if (diagnostics.size() != codeLines.size() || count != static_cast<int32_t>(suppressed.size()))
        throw std::logic_error("the count of suppressed diagnostics disagrees with their severities");
    return suppressed;
}

const std::vector<SuppressionCase>& SuppressionCases() {
    // Built once, on first use, and constant from then on, so callers may keep pointers to the
    // elements.
    static const std::vector<SuppressionCase> cases = [] {
        using Lines = std::vector<int32_t>;
        const std::u16string open = u"<?php\n";
        std::vector<SuppressionCase> all;
        // Fixtures added through this one are also run through phpcs; they name 416 alone, the
        // code the oracle asks for.
        auto sniffer = [&](std::string name, std::u16string text, Lines lines) {
            all.push_back({std::move(name), std::move(text), {{416, std::move(lines)}}, true});
        };
        // Codes that are not listed are not checked. A code with an empty list is: it must be off
        // nowhere.
        auto other = [&](std::string name, std::u16string text, std::vector<std::pair<int32_t, Lines>> expected) {
            all.push_back({std::move(name), std::move(text), std::move(expected), false});
        };

        // The column of "phpcs:ignore" decides between its own line and the next.
        sniffer("ignore_column_20", open + At(u"$a = 1;", 20, u"// phpcs:ignore") + u"\n$b = 2;\n$c = 3;\n", {2, 3});
        sniffer("ignore_column_70", open + At(u"$a = 1;", 70, u"// phpcs:ignore") + u"\n$b = 2;\n$c = 3;\n", {2});
        sniffer("ignore_column_4", open + u"$a = 1;\n    // phpcs:ignore\n$b = 2;\n$c = 3;\n", {4});
        sniffer("ignore_column_0", open + u"$a = 1;\n// phpcs:ignore\n$b = 2;\n$c = 3;\n", {4});
        // Up to column 8 the comment speaks for the next line only, even with code in front of it.
        // From column 9 on it covers its own line as well.
        sniffer("ignore_column_8", open + At(u"$a = 1;", 8, u"// phpcs:ignore") + u"\n$b = 2;\n", {3});
        sniffer("ignore_column_9", open + At(u"$a = 1;", 9, u"// phpcs:ignore") + u"\n$b = 2;\n", {2, 3});
        // The upper limit of the middle range: at 63 both lines are off, at 64 only the comment's
        // own.
        sniffer("ignore_column_63", open + At(u"$a = 1;", 63, u"// phpcs:ignore") + u"\n$b = 2;\n", {2, 3});
        sniffer("ignore_column_64", open + At(u"$a = 1;", 64, u"// phpcs:ignore") + u"\n$b = 2;\n", {2});
        other("ignore_column_70_crlf",
              open + At(u"$a = 1;", 70, u"// phpcs:ignore") + u"\r\n$b = 2;\r\n" + At(u"$c = 3;", 20, u"// phpcs:ignore") +
                  u"\r\n$d = 4;\r\n$e = 5;\r\n",
              {{416, {2, 4, 5}}});
        // At column 70 the directive covers its own line, which has no code here, so nothing is
        // off.
        sniffer("ignore_alone_column_70", open + At(u"", 70, u"// phpcs:ignore") + u"\n$b = 2;\n", {});
        sniffer("ignore_hash", open + At(u"$a = 1;", 12, u"# phpcs:ignore") + u"\n$b = 2;\n$c = 3;\n", {2, 3});
        sniffer("ignore_with_sniff", open + u"$a = 1;\n// phpcs:ignore QvEveryLine.Lines.EveryLine\n$b = 2;\n", {4});
        sniffer("ignore_last_line", open + u"$a = 1;\n" + At(u"$b = 2;", 12, u"// phpcs:ignore"), {3});
        sniffer("ignore_file", open + u"$a = 1;\n// phpcs:ignoreFile\n$b = 2;\n", {2, 4});
        sniffer("ignore_file_lower", open + u"$a = 1;\n// phpcs:ignorefile\n$b = 2;\n", {2, 4});
        // The plain ignore has to be in lower case, unlike ignoreFile, whose all-lower-case form
        // above still works.
        sniffer("ignore_upper", open + u"// phpcs:IGNORE\n$a = 1;\n$b = 2;\n", {});
        sniffer("disable_alone", open + u"$a = 1;\n// phpcs:disable\n$b = 2;\n$c = 3;\n", {4, 5});
        sniffer("enable_alone", open + u"$a = 1;\n// phpcs:enable\n$b = 2;\n", {});
        sniffer("disable_enable", open + u"$a = 1;\n// phpcs:disable\n$b = 2;\n$c = 3;\n// phpcs:enable\n$d = 4;\n",
                {4, 5});
        sniffer("disable_enable_twice",
                open + u"$a = 1;\n// phpcs:disable\n$b = 2;\n// phpcs:enable\n$c = 3;\n// phpcs:disable\n$d = "
                       u"4;\n// phpcs:enable\n$e = 5;\n",
                {4, 8});
        sniffer("disable_disable_enable",
                open + u"$a = 1;\n// phpcs:disable\n$b = 2;\n// phpcs:disable\n$c = 3;\n// phpcs:enable\n$d = 4;\n",
                {6});
        sniffer("other_directive", open + u"// phpcs:set Generic.Foo bar 1\n$a = 1;\n", {});

        other("phpstan_ignore_line", open + u"$a = 1; // @phpstan-ignore-line\n$b = 2;\n", {{416, {2}}});
        other("phpstan_ignore_next_line", open + u"// @phpstan-ignore-next-line\n$a = 1;\n$b = 2;\n", {{416, {3}}});
        other("phpstan_ignore_identifier", open + u"// @phpstan-ignore argument.type\n$a = 1;\n", {{416, {}}});
        other("block_comment_directive", open + u"/* phpcs:disable */\n$a = 1;\n", {{416, {}}});

        const std::u16string classBody = u"class A {\n    function f() {\n        $x = 1;\n    }\n}\n$b = 2;\n";
        other("suppress_class", open + u"$a = 1;\n/** @suppress PHP0416 */\n" + classBody,
              {{416, {4, 5, 6, 7, 8}}, {413, {}}});
        other("suppress_method",
              open + u"class A {\n    /** @suppress 416 */\n    function f() {\n        $x = 1;\n    }\n    function g() "
                     u"{\n    }\n}\n",
              {{416, {4, 5, 6}}});
        other("suppresswarnings_phpmd",
              open + u"$a = 1;\n/**\n * @SuppressWarnings(PHPMD.UnusedLocalVariable)\n */\nfunction f() {\n    $x = "
                     u"1;\n}\n$b = 2;\n",
              {{421, {6, 7, 8}}, {416, {}}});
        // ALL is not bound to the function it documents: $a before it and $b after it are off too,
        // for both codes.
        other("suppress_all", open + u"$a = 1;\n/** @suppress ALL */\nfunction f() {\n}\n$b = 2;\n",
              {{416, {2, 4, 5, 6}}, {421, {2, 4, 5, 6}}});
        other("suppress_list", open + u"$a = 1;\n/** @suppress 416, PHP0413 */\n" + classBody,
              {{416, {4, 5, 6, 7, 8}}, {413, {4, 5, 6, 7, 8}}, {421, {}}});
        other("suppress_quoted", open + u"/** @suppress \"PHP0416\", 'php0413' */\nfunction f() {\n}\n$b = 2;\n",
              {{416, {3, 4}}, {413, {3, 4}}, {412, {}}});
        other("noinspection", open + u"/** @noinspection PHP0416 */\nfunction f() {\n}\n$b = 2;\n",
              {{416, {3, 4}}, {413, {}}});
        other("phpstan_ignore_tag", open + u"/** @phpstan-ignore PHP0416 */\nfunction f() {\n}\n$b = 2;\n",
              {{416, {3, 4}}});
        // As a doc tag the next-line form names no code, even with one written behind it, whereas
        // @phpstan-ignore above does.
        other("phpstan_ignore_line_tag", open + u"/** @phpstan-ignore-next-line PHP0416 */\nfunction f() {\n}\n",
              {{416, {}}});
        other("suppress_no_code", open + u"/** @suppress unused */\nfunction f() {\n}\n", {{416, {}}});
        other("suppress_documents_nothing", open + u"$a = 1;\n/** @suppress 416 */\n", {{416, {2}}});
        return all;
    }();
    return cases;
}

} // namespace quorvale::php::controlflow::analysis::testing
