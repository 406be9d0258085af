// The PSR12 style against PHP_CodeSniffer's PSR12 standard, counting only the
// sniffs our PSR12 settings address. Two questions: where the reference finds
// nothing to say, do we leave the file alone; and does formatting remove most
// of what it does find, without adding any.
//
// Our PSR12 style and PSR-12 as phpcs checks it differ in places on purpose.
// Each such difference is a named cause below, with the setting behind it: a
// clean file whose first edit is one of them does not count against the
// agreement, and a sniff whose count rises for one of them is explained. A
// first edit or a rise that no cause explains fails the test, so a new fault
// cannot hide among the known differences.
//
// CI runs a fixed 200-file subset; QV_FORMATTER_FULL_CORPUS=1 takes every file.
#include "CorpusFiles.h"
#include "FormatterTestSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string_view>

namespace quorvale::testing::formatter {
namespace {

namespace fs = std::filesystem;
using php::formatter::PhpFormatter;
using php::formatter::helpers::EditHelper;
using namespace php::formatter::settings;

// Line length, constant case, file headers, the final newline, closing tags
// and naming are differences of the style, not faults, and stay out.
constexpr const char* Sniffs = "Generic.WhiteSpace.ScopeIndent,Generic.WhiteSpace.DisallowTabIndent,"
                               "Squiz.WhiteSpace.SuperfluousWhitespace,Squiz.ControlStructures.ControlSignature,"
                               "Squiz.WhiteSpace.ScopeClosingBrace,PSR2.Classes.ClassDeclaration,"
                               "Squiz.Functions.MultiLineFunctionDeclaration,"
                               "Squiz.Functions.FunctionDeclarationArgumentSpacing,PSR2.Methods.FunctionCallSignature,"
                               "Generic.Functions.FunctionCallArgumentSpacing,PSR12.Operators.OperatorSpacing,"
                               "Generic.Formatting.DisallowMultipleStatements";

/// The share of files phpcs finds clean that our PSR12 style must leave
/// untouched, in percent: where it stands (87.8 % of the whole corpus, 88.2 %
/// of the CI subset), so that a fall fails. What keeps it from 90 % are the
/// listed differences of the preset's own settings, alignment padding and the
/// space after "!" first.
constexpr double AgreementBar = 87.5;

// One phpcs message as the five-field "@" rows of the counting script carry it. Line is 1-based
// and belongs to the file phpcs read, so for the "out" folder it numbers the formatted text and
// not the source.
struct Message {
    std::string Sniff;
    int Line = 0;
    std::string Text;
};

// Both maps are filled from the rows alone, so a file phpcs has nothing to say about has no key in
// Counts. The test relies on that absence to recognise a clean file; looking a name up with
// operator[] would add an empty entry and blur it.
struct Report {
    /// file name -> sniff -> messages
    std::map<std::string, std::map<std::string, int>> Counts;
    /// file name -> messages, when asked for
    std::map<std::string, std::vector<Message>> Messages;
};

// Runs phpcs over a folder, pipes its JSON through a PHP script and adds the tab-separated rows to
// `report`. Returns false when the script prints "error" or nothing at all; rows read before an
// "error" line stay in `report`, so a caller must not use it after false.
bool ReadReport(const fs::path& folder, Report& report, bool messages) {
    // phpcs ends with a non-zero status when it finds violations, so success is judged by the
    // output and not by the status. "php -n" ignores the machine's php.ini, and the lifted memory
    // limit leaves room for the JSON of a whole folder.
    std::string command =
        "phpcs -q --standard=PSR12 --report=json --parallel=8 --extensions=php --sniffs=" + std::string(Sniffs) + " " +
        folder.string() + " 2>/dev/null | php -n -d memory_limit=-1 " + std::string(QV_SOURCE_DIR) +
        "/tools/oracles/phpcs_counts.php" + (messages ? " messages" : "");
    std::istringstream lines(ReadCommandOutput(command));
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        if (line == "error")
            return false;
        std::vector<std::string> fields;
        // Splits at tabs and keeps empty fields. At the last field `tab` is npos, and substr(at,
        // npos) takes the rest of the line: "7.php\tSome.Sniff\t3" gives three fields, an empty
        // line gives one empty field.
        for (std::size_t at = 0;;) {
            std::size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
        // The number of fields tells the rows apart: five with a leading "@" are a message (file,
        // sniff, line, text), three are a count (file, sniff, number). Counts are added up, so
        // several rows for the same file and sniff are summed.
        if (fields.size() == 5 && fields[0] == "@")
            report.Messages[fields[1]].push_back({fields[2], std::atoi(fields[3].c_str()), fields[4]});
        else if (fields.size() == 3)
            report.Counts[fields[0]][fields[1]] += std::atoi(fields[2].c_str());
        // Set for a row of either form and also for one that fits neither: it records that the
        // pipeline said something, not that a count was read.
        any = true;
    }
    // A corpus where phpcs finds nothing at all is possible but not ours:
    // no output at all means phpcs did not run.
    return any;
}

// Returns void because ASSERT_NE leaves the function with a plain return. A failed open therefore
// marks the test as failed and ends this call, while the caller carries on with its next step.
void WriteFile(const fs::path& path, std::u16string_view text) {
    std::string bytes = Utf8(text);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// True for empty text as well, so a pure insertion has a blank Removed and a pure deletion a blank
// Inserted. A line break is not blank here; AtIndent depends on that to turn down edits that join
// or split lines.
bool Blank(std::u16string_view text) {
    return text.find_first_not_of(u" \t") == std::u16string_view::npos;
}

// Strips "\r" too, so that the end of a line from a CRLF file can be compared with operators and
// brackets. The second search cannot fail, because the first has already found a character to
// keep.
std::u16string_view Trim(std::u16string_view text) {
    std::size_t first = text.find_first_not_of(u" \t\r");
    if (first == std::u16string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(u" \t\r") - first + 1);
}

/// The line of `text` holding `position`, without its line break.
std::u16string_view LineAt(std::u16string_view text, std::size_t position, std::size_t* startOut = nullptr) {
    // The search starts one before `position`, so a position on a line break belongs to the line
    // it ends. In "ab\ncd" position 2 gives "ab" and position 3 gives "cd" with start 3. Position
    // 0 is handled apart because position - 1 would wrap.
    std::size_t start = position == 0 ? 0 : text.rfind(u'\n', position - 1);
    start = start == std::u16string_view::npos ? 0 : (position == 0 ? 0 : start + 1);
    std::size_t end = text.find(u'\n', position);
    if (startOut)
        *startOut = start;
    return text.substr(start, (end == std::u16string_view::npos ? text.size() : end) - start);
}

/// Line `number` (1-based) of `text`, "" past its end.
std::u16string_view NumberedLine(std::u16string_view text, int number) {
    std::size_t at = 0;
    for (int line = 1; line < number; ++line) {
        at = text.find(u'\n', at);
        if (at == std::u16string_view::npos)
            return {};
        ++at;
    }
    return LineAt(text, at);
}

// Counts the line breaks before `position`, which must not lie past the end of the text. A
// position on a line break still gets the number of the line that break ends, in step with LineAt.
int LineNumber(std::u16string_view text, std::size_t position) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), u'\n'));
}

/// The first edit our style makes to a file, seen in the source.
struct FirstEdit {
    // The members are views, not copies: the texts and the edit given to MakeFirstEdit must
    // outlive this object. In the test the strings sit in the `texts` map and the edit list is a
    // local of the same loop round.
    std::u16string_view Source;
    std::u16string_view Output;
    std::size_t Start = 0, End = 0; // in the source
    std::u16string_view Removed, Inserted;
    std::u16string_view Line; // the source line holding Start
    std::size_t LineStart = 0;
    /// The run of blanks around the edit in the source: [RunStart, RunEnd).
    std::size_t RunStart = 0, RunEnd = 0;

    /// The edit changes the indentation of its line.
    bool AtIndent() const {
        // Holds when nothing but blanks precedes the edit on its line and both sides of the edit
        // are blank. Since Blank turns down line breaks, an edit that moves code to another line
        // does not count as indentation, even when it starts at column 0.
        return Blank(Source.substr(LineStart, Start - LineStart)) && Blank(Removed) && Blank(Inserted);
    }
    /// The source line's text after its indentation.
    std::u16string_view Code() const { return Trim(Line); }
    /// The nearest characters left and right of the run of blanks.
    char16_t Left() const { return RunStart > 0 ? Source[RunStart - 1] : 0; }
    // Left and Right look past the whole run of blanks, not just past the edit, and give 0 at the
    // start or end of the text. No cause asks for 0 as a neighbour, so an edit at the edge cannot
    // match by accident.
    char16_t Right() const { return RunEnd < Source.size() ? Source[RunEnd] : 0; }
    /// Blanks inside the line only: the edit adds or removes no line break.
    bool InsideLine() const {
        return Removed.find(u'\n') == std::u16string_view::npos && Inserted.find(u'\n') == std::u16string_view::npos;
    }
    /// The length of the run of blanks after the edit.
    std::size_t RunAfter() const { return RunEnd - RunStart - Removed.size() + Inserted.size(); }
    /// The source line before this one ("" for the first).
    std::u16string_view PreviousLine() const {
        // LineStart - 1 is the line break that ends the previous line, and LineAt counts a break
        // to the line it ends. An empty line directly above therefore gives "", the same as no
        // line at all.
        return LineStart == 0 ? std::u16string_view() : LineAt(Source, LineStart - 1);
    }
};

// Widens the edit to the whole run of blanks around it, because an edit may cover just a part of
// the run. In "$a   = 1" an edit that removes [3, 5) gets the run [2, 5); RunAfter is then 3 - 2 +
// 0 = 1, so three blanks became one.
FirstEdit MakeFirstEdit(std::u16string_view source, std::u16string_view output,
                        const php::formatter::helpers::TextEdit& edit) {
    FirstEdit e;
    e.Source = source;
    e.Output = output;
    e.Start = static_cast<std::size_t>(edit.Span.Start());
    e.End = e.Start + static_cast<std::size_t>(edit.Span.Length());
    e.Removed = source.substr(e.Start, e.End - e.Start);
    e.Inserted = edit.NewText;
    // Has to come before the loop below, which stops at LineStart; with LineStart still 0 the run
    // could not be held to its own line.
    e.Line = LineAt(source, e.Start, &e.LineStart);
    e.RunStart = e.Start;
    while (e.RunStart > e.LineStart && (source[e.RunStart - 1] == u' ' || source[e.RunStart - 1] == u'\t'))
        --e.RunStart;
    e.RunEnd = e.End;
    // Needs no limit at the end of the line: a line break is neither a space nor a tab, so the run
    // stops there by itself.
    while (e.RunEnd < source.size() && (source[e.RunEnd] == u' ' || source[e.RunEnd] == u'\t'))
        ++e.RunEnd;
    return e;
}

// The kind decides how an edited clean file is tallied: a Difference is taken out of the "outside
// listed differences" figure, a Fault stays in it. The agreement that is checked against
// AgreementBar counts both as edited.
enum class CauseKind {
    /// Our PSR12 style and PSR-12 as phpcs checks it part on purpose.
    Difference,
    /// A fault of ours, known and not mended yet: it counts against the agreement.
    Fault,
};

// Name is also the key of the tally and the link back to Rule when the result is printed, so two
// causes with the same Name would share one count and one set of examples.
struct Cause {
    const char* Name;
    /// The setting behind the edit and what phpcs checks instead.
    const char* Rule;
    CauseKind Kind;
    std::function<bool(const FirstEdit&)> Matches;
};

// substr cuts the length down to what is there, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool StartsWithAny(std::u16string_view text, std::initializer_list<std::u16string_view> prefixes) {
    for (std::u16string_view prefix : prefixes)
        if (StartsWith(text, prefix))
            return true;
    return false;
}

// The size check must come first: for a text shorter than the suffix the subtraction would wrap to
// a huge offset and substr would throw.
bool EndsWithAny(std::u16string_view text, std::initializer_list<std::u16string_view> suffixes) {
    for (std::u16string_view suffix : suffixes)
        if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
            return true;
    return false;
}

bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

/// Whether a line ends inside an open "(" whose next column is `column`.
bool AlignedToParenthesis(std::u16string_view previous, std::size_t column) {
    // `column` is the index of the first character of the continuation line, so the character
    // before it in the line above must be the parenthesis. With "foo($a," above, the "(" has index
    // 3 and column 4 matches. A tab counts as one column, as in the text itself.
    return column > 0 && column <= previous.size() && previous[column - 1] == u'(';
}

/// A control statement's header starts the line.
bool ControlHeader(std::u16string_view code) {
    // Expects a line without its indentation, as FirstEdit::Code gives it, because the keyword
    // must be the very first text. The "} elseif" and "} else if" forms cover headers that follow
    // a closing brace on the same line.
    return StartsWithAny(code, {u"if (", u"if(", u"elseif (", u"} elseif (", u"else if (", u"} else if (", u"while (",
                                u"for (", u"foreach (", u"switch ("});
}

// The inserted text may hold more than the break, usually the new line's indentation; the removed
// text may be nothing or the blanks that stood there. An edit that replaces one line break by
// another fails, because Blank turns down the removed one.
bool AddsLineBreak(const FirstEdit& e) {
    return Contains(e.Inserted, u"\n") && Blank(e.Removed);
}

/// The text of the source line before the edit.
std::u16string_view BeforeEdit(const FirstEdit& e) {
    // Ends at RunStart rather than at Start, so blanks before the edit are left out and
    // EndsWithAny can compare the last token directly.
    return e.Source.substr(e.LineStart, e.RunStart - e.LineStart);
}

/// Whether `position` lies in a region a "phpcs:disable" (or the older
/// "@codingStandardsIgnoreStart") comment opens and nothing closes before it.
bool InSkippedRegion(std::u16string_view code, std::size_t position) {
    std::u16string_view before = code.substr(0, position);
    // rfind gives npos when nothing is found, and npos + 1 wraps to 0, so "absent" ranks below a
    // find at offset 0, which becomes 1. With a disable at 10 and no enable, 11 > 0 and the
    // position is skipped; an enable at 40 before the position makes it 11 > 41, and it is not.
    std::size_t open = std::max(before.rfind(u"phpcs:disable") + 1, before.rfind(u"@codingStandardsIgnoreStart") + 1);
    std::size_t close = std::max(before.rfind(u"phpcs:enable") + 1, before.rfind(u"@codingStandardsIgnoreEnd") + 1);
    return open > close;
}

/// The first edits of files phpcs finds clean, by cause; tried in order.
const std::vector<Cause>& FirstEditCauses() {
    // The order is part of the meaning, since the first match wins. Doc comment lines and "->"
    // lines must precede the operator entry, which also accepts "*", "-" and "?"; the control
    // header must precede the list entry, as both take a line break after "(". A new cause belongs
    // before any broader one that would swallow it.
    static const std::vector<Cause> causes{
        {"inside a region phpcs is told to skip",
         "phpcs says nothing of code after \"phpcs:disable\" up to \"phpcs:enable\", so the file is clean only "
         "by that comment",
         CauseKind::Difference, [](const FirstEdit& e) { return InSkippedRegion(e.Source, e.Start); }},
        {"keywords lower-cased",
         "keywords are written in lower case (PSR-12 asks it; Generic.PHP.LowerCaseKeyword is not counted)",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // The same length makes index i valid in both texts. Setting bit 0x20 folds ASCII
             // capitals onto small letters, so "TRUE" and "true" agree at each index, while a
             // replaced word differs at some letter and is turned down.
             if (e.Removed.size() != e.Inserted.size() || e.Removed == e.Inserted || e.Removed.empty())
                 return false;
             for (std::size_t i = 0; i < e.Removed.size(); ++i)
                 if ((e.Removed[i] | 0x20) != (e.Inserted[i] | 0x20))
                     return false;
             return true;
         }},
        {"doc comment lines aligned to their /**",
         "the comment composer puts each \"*\" of a doc comment one column right of its \"/**\"; no counted sniff "
         "checks doc comments",
         CauseKind::Difference, [](const FirstEdit& e) { return e.AtIndent() && StartsWith(e.Code(), u"*"); }},
        {"alignment padding removed",
         "ArrayInitializersAlignKeyValuePairs, AlignConsecutiveAssignments, AlignConstants and AlignProperties are "
         "false in PSR12, so several spaces inside a line become one; PSR12.Operators.OperatorSpacing allows padding "
         "before assignments and does not look at \"=>\"",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // Wants a run of at least two blanks that ends up as exactly one. The tests on Right
             // keep out blanks before a line break or the end of the text: those are trailing
             // whitespace, which Squiz.WhiteSpace.SuperfluousWhitespace covers, not alignment.
             return e.InsideLine() && !e.AtIndent() && e.RunEnd - e.RunStart >= 2 && e.RunAfter() == 1 &&
                    Blank(e.Removed) && Blank(e.Inserted) && e.Right() != u'\n' && e.Right() != u'\r' && e.Right() != 0;
         }},
        {"the space after a unary ! removed",
         "SpaceAfterUnaryNot is false in PSR12 (\"!$x\"); no counted sniff checks the space after \"!\"",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // RunAfter must be 0, so the whole run has to go: "! $x" becoming "!$x" matches,
             // while a run that merely shrinks does not.
             return e.InsideLine() && e.Left() == u'!' && Blank(e.Removed) && e.Inserted.empty() && e.RunAfter() == 0;
         }},
        {"the space inside a control statement's parentheses removed",
         "SpaceWithinIfParens, SpaceWithinWhileParens, SpaceWithinForParens and SpaceWithinSwitchParens are false "
         "in PSR12 (\"if ( ! $a)\" becomes \"if (!$a)\"); PSR12.ControlStructures.ControlStructureSpacing checks it "
         "and is not counted",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             return e.InsideLine() && e.Left() == u'(' && Blank(e.Removed) && e.Inserted.empty() &&
                    ControlHeader(e.Code());
         }},
        {"the space before a return type's colon removed",
         "SpaceBeforeColonInReturnType is false in PSR12 (\"): int\", as PSR-12 itself asks); phpcs checks it with "
         "PSR12.Functions.ReturnTypeDeclaration, which is not counted",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             return e.InsideLine() && e.Right() == u':' && e.Left() == u')' && Blank(e.Removed) && e.Inserted.empty() &&
                    e.RunAfter() == 0;
         }},
        {"no spaces around a union type's |",
         "a union or intersection type is written without spaces (\"int|string\", as PSR-12 asks); no counted sniff "
         "checks types",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // A line with "||" anywhere is turned down, because a "|" beside the edit could then
             // be half of a logical or. The edit must also not be indentation, where a "|" at the
             // start of the line would be an operator line.
             return !e.AtIndent() && e.InsideLine() && (e.Left() == u'|' || e.Right() == u'|') && Blank(e.Removed) &&
                    e.Inserted.empty() && !Contains(e.Code(), u"||");
         }},
        {"declare's = without spaces",
         "\"declare(strict_types=1)\" keeps \"=\" without spaces (as PSR-12 asks); PSR12.Files.DeclareStatement is "
         "not counted",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // Either side of "=" may be the first to change: "strict_types = 1" loses the blank
             // before it first, so Right is "="; "strict_types= 1" loses just the one after it, so
             // Left is "=".
             return !e.AtIndent() && Contains(e.Line, u"declare(") && (e.Left() == u'=' || e.Right() == u'=') &&
                    Blank(e.Removed) && e.Inserted.empty();
         }},
        {"a space after a cast",
         "SpaceAfterCast is true in PSR12 (\"(int) $a\"); phpcs's PSR12 has no sniff for the space after a cast",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // A ")" to the left is not enough, since a call ends with one too; the text before
             // the edit must end with a whole cast. For "(int)$a" that text ends in "(int)" and
             // the inserted blank falls between it and "$a".
             return e.InsideLine() && e.Left() == u')' && e.Removed.empty() && e.Inserted == u" " &&
                    EndsWithAny(BeforeEdit(e), {u"(int)", u"(bool)", u"(string)", u"(float)", u"(array)", u"(object)",
                                                u"(integer)", u"(boolean)", u"(double)", u"(unset)"});
         }},
        {"a space between a keyword and \"(\"",
         "a keyword that is no call (clone, print, new class, yield, return) is followed by one space; no counted "
         "sniff checks it",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             return e.InsideLine() && e.Right() == u'(' && e.Removed.empty() && e.Inserted == u" " &&
                    EndsWithAny(BeforeEdit(e), {u"clone", u"print", u"class", u"yield", u"return", u"echo"});
         }},
        {"no space after a by-reference &", "\"= &$b\" keeps the \"&\" at its variable; no counted sniff checks it",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             return !e.AtIndent() && e.InsideLine() && e.Left() == u'&' && Blank(e.Removed) && e.Inserted.empty();
         }},
        {"the short ternary ?: written together",
         "\"? :\" becomes \"?:\"; PSR12.Operators.OperatorSpacing does not check it", CauseKind::Difference,
         [](const FirstEdit& e) {
             return e.InsideLine() && e.Left() == u'?' && e.Right() == u':' && Blank(e.Removed) && e.Inserted.empty();
         }},
        {"no space before \";\"",
         "a statement's \";\" follows its last token; Squiz.WhiteSpace.SemicolonSpacing is "
         "not part of PSR12",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // Indentation is excluded so that a ";" standing alone on its line is not taken for a
             // blank before a statement's end.
             return !e.AtIndent() && e.InsideLine() && e.Right() == u';' && Blank(e.Removed) && e.Inserted.empty();
         }},
        {"no spaces inside an array's brackets",
         "SpaceWithinArrayInitilizersParens is false in PSR12 (\"[1, 2]\"); no counted sniff checks arrays",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             return !e.AtIndent() && e.InsideLine() && (e.Left() == u'[' || e.Right() == u']') && Blank(e.Removed) &&
                    e.Inserted.empty();
         }},
        {"a space after a comma outside calls and declarations",
         "PSR12 puts one space after every \",\" of a list; phpcs checks commas only in calls and declarations "
         "(Generic.Functions.FunctionCallArgumentSpacing, Squiz.Functions.FunctionDeclarationArgumentSpacing)",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // Takes pure insertions, as in "a,b"; a comma followed by several blanks has already
             // matched the padding entry. The predicate need not ask what kind of list it is in,
             // because it is put to files without a counted message, where the call and
             // declaration sniffs found nothing.
             return e.InsideLine() && e.Left() == u',' && e.Removed.empty() && e.Inserted == u" ";
         }},
        {"a multi-line control header's first condition on the line after \"(\"",
         "IfStatementNewLineAfterLeftParen, WhileStatementNewLineAfterLeftParen, ForStatementNewLineAfterLeftParen "
         "and SwitchStatementNewLineAfterLeftParen are true in PSR12 (PSR-12 itself asks for it); "
         "PSR12.ControlStructures.ControlStructureSpacing checks it and is not counted",
         CauseKind::Difference, [](const FirstEdit& e) { return AddsLineBreak(e) && ControlHeader(e.Code()); }},
        {"a statement after \"case x:\" moved to its own line",
         "the statements of a case start their own lines, one statement per line; PSR2.ControlStructures."
         "SwitchDeclaration is not counted",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // Left is the last character before the run of blanks, so the break must come right
             // after a colon, on a line that starts with the label.
             return AddsLineBreak(e) && e.Left() == u':' && StartsWithAny(e.Code(), {u"case ", u"default"});
         }},
        {"a multi-line list's items one per line",
         "ArrayInitializersWrap is OnEveryItem with ArrayInitializersNewLineBeforeFirstElement in PSR12: an array "
         "that spans lines gets each item on its own line; no counted sniff checks array layout",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // A control header whose condition moves below its "(" would fit here too, but the
             // earlier control header entry has taken it by then.
             return AddsLineBreak(e) && (e.Left() == u',' || e.Left() == u'[' || e.Left() == u'(');
         }},
        {"an anonymous class's brace on the class line",
         "OpenBraceOnNewLineForAnonymousClasses is false in PSR12: a brace written on its own line after the header "
         "moves to the `class` line, and `class` is followed by a space; PSR12.Classes.AnonClassDeclaration is not "
         "counted",
         CauseKind::Difference, [](const FirstEdit& e) { return Contains(e.Line, u"new class"); }},
        {"hand-indented chained calls",
         "MultilineExprsIndent is Indent in PSR12: each \"->\" line of a chain gets one level more than its "
         "statement, where a builder DSL (Symfony's configuration files) nests the chain by meaning; phpcs's "
         "Generic.WhiteSpace.ScopeIndent does not check continuation lines exactly",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // A chain line would also satisfy the operator entry further down through "-" or "?",
             // so it has to be recognised here to be reported under its own rule.
             return e.AtIndent() && StartsWithAny(e.Code(), {u"->", u"?->"});
         }},
        {"a continuation line aligned to \"(\"",
         "MultilineExprsIndent is Indent in PSR12: a continuation line gets one level per construct begun on an "
         "earlier line, not the column after an open \"(\" of the line above; phpcs does not check the depth of "
         "continuation lines",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // The column is read from the source line and not from the output: the question is
             // whether the source had lined up with the parenthesis. Under "    foo($a," the "("
             // has index 7, so a line that starts at column 8 matches. A line of blanks alone has
             // no column.
             std::size_t column = e.Line.find_first_not_of(u" \t");
             return e.AtIndent() && column != std::u16string_view::npos &&
                    AlignedToParenthesis(e.PreviousLine(), column);
         }},
        {"a hand-indented operator or ternary line",
         "MultilineExprsIndent is Indent in PSR12: a line that starts with a binary operator, \"?\" or \":\" gets "
         "one level per construct, not the depth the source chose by hand; phpcs does not check it",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             return e.AtIndent() && StartsWithAny(e.Code(), {u"?", u":", u".", u"&&", u"||", u"|", u"&", u"+", u"-",
                                                             u"*", u"/", u"and ", u"or ", u"xor "});
         }},
        {"a hand-indented line after an operator",
         "MultilineExprsIndent is Indent in PSR12: the line after one that ends with a binary operator, \"?\", \":\" "
         "or \"=\" gets one level per construct; phpcs does not check it",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // The leading blank in " and" and " or" keeps names that merely end in those letters
             // out. A previous line ending in "=>" does not match here, since its last character
             // is ">"; it falls to the list items entry. Comment lines are left out because they
             // do not continue the expression.
             return e.AtIndent() && !StartsWithAny(e.Code(), {u"//", u"#", u"/*"}) &&
                    EndsWithAny(Trim(e.PreviousLine()),
                                {u"&&", u"||", u".", u"?", u":", u"=", u"+", u"-", u" and", u" or", u" xor", u"??"});
         }},
        {"a hand-indented closing bracket",
         "a line that starts with \")\", \"]\" or \"}\" closing a multi-line construct goes to its statement's "
         "level; phpcs does not check the depth of continuation lines",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // Tests just the first character, so "});" and "])" count as well as a lone bracket.
             return e.AtIndent() && StartsWithAny(e.Code(), {u")", u"]", u"}"});
         }},
        {"hand-indented items of a multi-line list",
         "MultilineExprsIndent is Indent in PSR12: the items of an array or argument list get one level more than "
         "the line that opens it, whatever depth the source gave them; phpcs does not check the depth of "
         "continuation lines",
         CauseKind::Difference,
         [](const FirstEdit& e) {
             // "=>" is listed for an array value written on the line below its key. Trim on the
             // previous line drops trailing blanks and a "\r", so the last visible character
             // decides.
             return e.AtIndent() && !StartsWithAny(e.Code(), {u"//", u"#", u"/*"}) &&
                    EndsWithAny(Trim(e.PreviousLine()), {u",", u"[", u"(", u"=>"});
         }},
    };
    return causes;
}

/// A rise of a sniff's count in one file, seen through its first new message.
struct Rise {
    // The sniff is kept apart from First because First stays empty when the report holds no
    // message for it; the rise is then still shown under the right sniff.
    std::string Sniff;
    Message First;
    std::u16string_view OutputLine;
};

// Has no kind, unlike Cause: a rise either has a cause or fails the test. An explained rise still
// counts in the totals after formatting, so it weighs on the check that the messages fall by half.
struct RiseCause {
    const char* Name;
    const char* Rule;
    std::function<bool(const Rise&)> Matches;
};

// Compares the sniff exactly but the message by a part of its text, which ties the entry to
// phpcs's wording. If phpcs words the message differently, the entry stops matching and the rise
// is reported as unknown.
bool Says(const Rise& r, const char* sniff, const char* text) {
    return r.Sniff == sniff && r.First.Text.find(text) != std::string::npos;
}

const std::vector<RiseCause>& RiseCauses() {
    // Tried in order, like the first edits. A "} else" on a line that also holds a PHP tag matches
    // the template entry first; the last entry gets those without a tag.
    static const std::vector<RiseCause> causes{
        {"no space before an alternative syntax colon",
         "SpaceBeforeColonInControlStatements is false in PSR12 (\"foreach ($a as $b):\"); "
         "Squiz.ControlStructures.ControlSignature wants one space there",
         [](const Rise& r) {
             return Says(r, "Squiz.ControlStructures.ControlSignature", "after closing parenthesis; found 0") &&
                    Contains(r.OutputLine, u"):");
         }},
        {"PHP blocks in a template indented with their HTML",
         "IndentHtmlByPhpBlocks and OffsetPhpBlocks are true in PSR12: a template's open and close tags and the "
         "code between them follow the HTML's indentation; Generic.WhiteSpace.ScopeIndent measures them from "
         "column 0",
         [](const Rise& r) {
             // Looks at the reported output line alone: one of the tags must stand on that very
             // line, so a line of plain code between the tags is not explained by this entry.
             return (r.Sniff == "Generic.WhiteSpace.ScopeIndent" || r.Sniff == "Squiz.WhiteSpace.ScopeClosingBrace") &&
                    (Contains(r.OutputLine, u"?>") || Contains(r.OutputLine, u"<?php") ||
                     Contains(r.OutputLine, u"<?="));
         }},
        {"a body without braces after else",
         "a control body without braces keeps its own line (adding braces is a code action, not formatting); "
         "Squiz.ControlStructures.ControlSignature wants a space after else",
         [](const Rise& r) {
             return Says(r, "Squiz.ControlStructures.ControlSignature", "after ELSE keyword; newline found");
         }},
        {"a heredoc argument stays on its call's line",
         "a call whose argument is a heredoc keeps \"<<<\" after \"(\" or \",\" (the heredoc's body cannot move); "
         "PSR2.Methods.FunctionCallSignature wants each argument on a line of its own",
         [](const Rise& r) {
             return r.Sniff == "PSR2.Methods.FunctionCallSignature" && Contains(r.OutputLine, u"<<<");
         }},
        {"an else in a template's PHP block one level too deep (known fault)",
         "one level per block: a `} else {` inside a template's PHP block gets one level more than phpcs's "
         "Generic.WhiteSpace.ScopeIndent expects; known, not mended",
         [](const Rise& r) {
             // The line is trimmed first, since its indentation is the very thing the message is
             // about. "} elseif (" starts with "} else" too and is covered.
             return (Says(r, "Generic.WhiteSpace.ScopeIndent", "Line indented incorrectly") ||
                     Says(r, "Squiz.WhiteSpace.ScopeClosingBrace", "Closing brace indented incorrectly")) &&
                    StartsWith(Trim(r.OutputLine), u"} else");
         }},
    };
    return causes;
}

// The first line where two texts differ, as "line N: 'before' => 'after'".
std::string FirstDifference(std::u16string_view before, std::u16string_view after) {
    std::size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    // One start serves both texts: they are equal up to `at` and the line starts no later than
    // that, so the same offset opens the line in each.
    std::size_t start = 0;
    LineAt(before, std::min(at, before.size()), &start);
    auto lineOf = [&](std::u16string_view text) {
        std::size_t end = text.find(u'\n', start);
        return Utf8(text.substr(std::min(start, text.size()), end == std::u16string_view::npos ? end : end - start));
    };
    return "line " + std::to_string(LineNumber(before, start)) + ": '" + lineOf(before) + "' => '" + lineOf(after) +
           "'";
}

/// Files that tell phpcs to skip them: it says nothing of them, so they say
/// nothing about agreement.
bool SkippedByPhpcs(std::u16string_view code) {
    return code.find(u"@codingStandardsIgnoreFile") != std::u16string_view::npos ||
           code.find(u"phpcs:ignoreFile") != std::u16string_view::npos;
}

struct CauseTally {
    int Files = 0;
    std::vector<std::string> Examples;
};

// Goes on counting once the examples are full: ten notes with the limit of 3 give Files = 10 and
// three examples, the first three in the order the test visits them.
void Note(CauseTally& tally, const std::string& example, std::size_t limit = 3) {
    ++tally.Files;
    if (tally.Examples.size() < limit)
        tally.Examples.push_back(example);
}

// Works in four steps: format the chosen files and write source and result under the same name
// into two folders, let phpcs read both, judge the clean files by their first edit, then compare
// the counts per file and sniff. The figures are printed before the checks, so a failing run shows
// them too.
TEST(Psr12ReferenceOracleTest, AgreesWithPhpCodeSniffer) {
    if (ReadCommandOutput("phpcs --version 2>/dev/null").find("PHP_CodeSniffer") == std::string::npos)
        QV_ORACLE_UNAVAILABLE("phpcs (Debian's php-codesniffer) is not installed");
    std::vector<std::string> files = CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no corpus");
    // Integer division, so the count is near 200 and not always 200: 1000 files give a stride of 5
    // and 200 files, 450 give 2 and 225. Fewer than 200 would give 0 and an endless loop, hence
    // the lower limit of 1. The variable counts as set whatever its value.
    std::size_t stride = std::getenv("QV_FORMATTER_FULL_CORPUS") ? 1 : std::max<std::size_t>(1, files.size() / 200);

    // The process id keeps runs that go on at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("qv-psr12-" + std::to_string(::getpid()));
    fs::create_directories(root / "in");
    fs::create_directories(root / "out");
    auto settings = FormatSettingExtensions2::With(std::make_shared<FormatSettings>(), CodeStyle::PSR12);
    struct Texts {
        std::string Path;
        std::u16string Input, Output;
    };
    // The key is the name both reports use, which is how a count finds its texts again. Entries of
    // a std::map do not move when others are added, so views into these strings stay valid.
    std::map<std::string, Texts> texts; // by file name
    for (std::size_t i = 0; i < files.size(); i += stride) {
        std::u16string code = ReadText(files[i]);
        // A file whose parse yields no root is written to neither folder and so does not enter any
        // figure.
        Document document(code, php::syntax::LanguageFeatures::PhpLevel84);
        if (!document.Root())
            continue;
        std::u16string formatted =
            PhpFormatter::FormatSelection(document.Root(), document.Buffer.get(), settings, Span::Invalid()).Text;
        // The index in the corpus serves as name because files from different projects may share a
        // base name, and both folders are flat.
        std::string name = std::to_string(i) + ".php";
        WriteFile(root / "in" / name, code);
        WriteFile(root / "out" / name, formatted);
        // The texts are moved into the map here, so this has to stay after both files are written.
        texts.emplace(name, Texts{files[i], std::move(code), std::move(formatted)});
    }
    Report before, after;
    // The output is read with messages, since a rise is explained by its text and line; for the
    // input the counts are enough. If the first report fails, && keeps the second phpcs run from
    // starting.
    bool read = ReadReport(root / "in", before, false) && ReadReport(root / "out", after, true);
    // Comes before the assertion, which would leave the test at once and keep the folders on disk.
    fs::remove_all(root);
    ASSERT_TRUE(read) << "phpcs gave no readable report";

    // Agreement: files the reference finds clean come out unchanged, unless
    // their first edit is a known difference.
    int clean = 0, skipped = 0, untouched = 0, differences = 0, faults = 0;
    std::map<std::string, CauseTally> byCause;
    std::vector<std::string> unknown;
    for (const auto& [name, t] : texts) {
        // A file with a count in any of the chosen sniffs is not clean and plays no part in the
        // agreement; it is looked at again below, for rises.
        if (before.Counts.count(name))
            continue;
        if (SkippedByPhpcs(t.Input)) {
            ++skipped;
            continue;
        }
        ++clean;
        if (t.Input == t.Output) {
            ++untouched;
            continue;
        }
        std::string where = t.Path + " " + FirstDifference(t.Input, t.Output);
        // The output comes first and the source second: the edits lead from the source to the
        // output, and their spans are offsets in the source, which MakeFirstEdit relies on when it
        // cuts out Removed.
        auto edits = EditHelper::EnumerateEdits(t.Output, t.Input, EditHelper::PhpFlags);
        // The texts are known to differ here, so an empty edit list is as unusable as a mismatch.
        // Both go to `unknown` and fail the test.
        if (edits.Mismatch || edits.Edits.empty()) {
            unknown.push_back(where + " (refused by the edit check)");
            continue;
        }
        // One edit stands for the file; the edits after it are not looked at.
        FirstEdit first = MakeFirstEdit(t.Input, t.Output, edits.Edits.front());
        const Cause* cause = nullptr;
        for (const Cause& c : FirstEditCauses())
            if (c.Matches(first)) {
                cause = &c;
                break;
            }
        if (!cause) {
            unknown.push_back(where);
            continue;
        }
        (cause->Kind == CauseKind::Difference ? differences : faults) += 1;
        Note(byCause[cause->Name], where);
    }

    // No regression: per-sniff totals before and after, and every rise with its cause.
    std::map<std::string, std::pair<int, int>> totals;
    int totalBefore = 0, totalAfter = 0;
    std::map<std::string, CauseTally> risesByCause;
    std::vector<std::string> unknownRises;
    // operator[] starts a new pair at {0, 0}, so a sniff that occurs in just one of the two
    // reports still gets a row with a zero on the other side.
    for (const auto& [name, sniffs] : before.Counts)
        for (const auto& [sniff, count] : sniffs) {
            totals[sniff].first += count;
            totalBefore += count;
        }
    for (const auto& [name, sniffs] : after.Counts)
        for (const auto& [sniff, count] : sniffs) {
            totals[sniff].second += count;
            totalAfter += count;
            // A file or sniff missing from the first report counts as 0. Looking up with count and
            // at leaves the report as it is, where operator[] would add entries.
            int was =
                before.Counts.count(name) && before.Counts.at(name).count(sniff) ? before.Counts.at(name).at(sniff) : 0;
            // Compared per file and sniff, so a fall in one file cannot cover a rise in another.
            if (count <= was)
                continue;
            const Texts& t = texts[name];
            Rise rise{sniff, {}, {}};
            for (const Message& message : after.Messages[name])
                if (message.Sniff == sniff) {
                    rise.First = message;
                    break;
                }
            rise.OutputLine = NumberedLine(t.Output, rise.First.Line);
            std::string where = t.Path + " " + sniff + " " + std::to_string(was) + " -> " + std::to_string(count) +
                                ", output line " + std::to_string(rise.First.Line) + " '" +
                                Utf8(Trim(rise.OutputLine)) + "': " + rise.First.Text;
            const RiseCause* cause = nullptr;
            for (const RiseCause& c : RiseCauses())
                if (c.Matches(rise)) {
                    cause = &c;
                    break;
                }
            // Called once per file and sniff, so a file in which two sniffs rise for the same
            // cause adds two to that tally.
            if (cause)
                Note(risesByCause[cause->Name], where, 5);
            else
                unknownRises.push_back(where);
        }

    std::printf("files=%zu clean=%d (and %d files phpcs is told to skip) untouched=%d (%.1f%%)\n", texts.size(), clean,
                skipped, untouched, clean ? 100.0 * untouched / clean : 100.0);
    std::printf("%-52s %8s %8s\n", "sniff", "before", "after");
    for (const auto& [sniff, pair] : totals)
        std::printf("  %-50s %8d %8d\n", sniff.c_str(), pair.first, pair.second);
    std::printf("  %-50s %8d %8d\n", "total", totalBefore, totalAfter);
    // The agreement counts every clean file: one left alone agrees, one
    // edited does not, whatever the cause. Over the files whose first edit is
    // no listed difference it is 100 % by construction (an unknown cause fails
    // below), so that figure is printed, not asserted.
    double agreement = clean ? 100.0 * untouched / clean : 0.0;
    // What remains is the untouched files, the faults and the unknown ones. With 200 clean, 176
    // untouched and 24 differences it is 176 of 176, or 100 %.
    int judged = clean - differences;
    std::printf("agreement: %d of %d clean files untouched (%.1f%%); outside listed differences %d of %d (%.1f%%); "
                "listed differences %d, known faults %d, unknown %zu\n",
                untouched, clean, agreement, untouched, judged, judged ? 100.0 * untouched / judged : 100.0,
                differences, faults, unknown.size());
    // Walks the table and not the tally, which gives the order of the table and brings the Rule
    // text along; causes that matched nothing are passed over.
    for (const Cause& c : FirstEditCauses()) {
        auto found = byCause.find(c.Name);
        if (found == byCause.end())
            continue;
        std::printf("  first edit: %s (%s): %d files\n    rule: %s\n", c.Name,
                    c.Kind == CauseKind::Difference ? "difference" : "fault", found->second.Files, c.Rule);
        for (const auto& example : found->second.Examples)
            std::printf("    %s\n", example.c_str());
    }
    for (const RiseCause& c : RiseCauses()) {
        auto found = risesByCause.find(c.Name);
        if (found == risesByCause.end())
            continue;
        std::printf("  rise: %s: %d files\n    rule: %s\n", c.Name, found->second.Files, c.Rule);
        for (const auto& example : found->second.Examples)
            std::printf("    %s\n", example.c_str());
    }

    // Half is tested without a division, so nothing is rounded: from 1000 messages, 500 left pass
    // and 501 fail.
    EXPECT_LE(totalAfter * 2, totalBefore) << "formatting removes less than half of the messages";
    // A subset where phpcs finds next to nothing clean would say nothing.
    EXPECT_GE(clean * 4, static_cast<int>(texts.size())) << "too few files phpcs finds clean to judge agreement";
    // An expectation and not an assertion, so the lists below are still reported when the bar is
    // missed.
    EXPECT_GE(agreement, AgreementBar) << "clean files our PSR12 style leaves untouched";
    // One failure for each file, so a single run names all that need a cause or a mend.
    for (const auto& where : unknown)
        ADD_FAILURE() << "a clean file's first edit has no known cause: " << where;
    for (const auto& where : unknownRises)
        ADD_FAILURE() << "a sniff's count rises for no known cause: " << where;
}

} // namespace
} // namespace quorvale::testing::formatter
