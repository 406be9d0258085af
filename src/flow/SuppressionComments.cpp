/*
 * Turns the directives and doc block tags of a source unit into suppressions, and applies such a
 * list to diagnostics. Collecting only appends to the caller's vector, and that vector is the sole
 * link to the later step that lowers severities. Two markers run through all of it: code -1 stands
 * for every code, and an invalid span, of length -1, for the whole file.
 */
#include "flow/SuppressionComments.h"

#include "nodes/SemanticSourceUnit.h"
#include "nodes/StringExtension.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/SimpleTags.h"
#include "syntax/ast/Statements.h"
#include "text/Unicode.h"

#include <array>
#include <charconv>
#include <string>

namespace quorvale::php::controlflow::analysis {

namespace {

using ::php::kestrune::language::nodes::StringExtension;
using quorvale::text::StringComparison;

/// The code of the unused-variable diagnostic, which the mess detector's
/// rules for unused parameters and locals name in their own words.
constexpr int32_t UnusedVariableCode = 421;

// Written in lower case but compared without regard to case; they serve the tags that have no
// suppress class of their own.
constexpr std::array<std::u16string_view, 4> SuppressTagNames{u"suppresswarnings", u"suppress", u"suppresswarning",
                                                              u"noinspection"};

struct NamedRule {
    std::u16string_view Name;
    int32_t Code;
};

// Both rules lead to the same code, so naming either one hides unused parameters and unused locals
// alike within its range.
constexpr std::array<NamedRule, 2> NamedRules{{
    {u"PHPMD.UnusedFormalParameter", UnusedVariableCode},
    {u"PHPMD.UnusedLocalVariable", UnusedVariableCode},
}};

bool StartsWithWord(std::u16string_view text, std::u16string_view word, StringComparison comparison) {
    return StringExtension::StartsWithWord(text, word, comparison);
}

/// Lines of the unit. A line's span ends before the last character of its
/// break, so a diagnostic at the start of the following line never touches
/// it, whatever the break (and without the text, which a unit read from disk
/// no longer holds).
class Lines {
public:
    explicit Lines(const syntax::ILineBreaks& breaks) : breaks_(breaks) {}

    int32_t TextLength() const { return breaks_.TextLength(); }
    // Two breaks make three lines, 0 to 2, so a line number equal to the count of breaks is still
    // valid.
    bool HasLine(int32_t line) const { return line >= 0 && line <= breaks_.Count(); }
    int32_t LineOf(int32_t position) const {
        int32_t line = 0;
        breaks_.TryGetLineAtPosition(position, line);
        return line;
    }
    int32_t Start(int32_t line) const { return line == 0 ? 0 : breaks_.EndOfLineBreak(line - 1); }
    syntax::Span LineSpan(int32_t line) const {
        const int32_t start = Start(line);
        // For "abc" and a one-character break the break ends at 4, so the span is 0 to 3 and the
        // next line starts at 4, out of its reach. The last line has no break and runs to the end
        // of the text.
        const int32_t end = line < breaks_.Count() ? breaks_.EndOfLineBreak(line) - 1 : TextLength();
        return syntax::Span(start, end > start ? end - start : 0);
    }

private:
    const syntax::ILineBreaks& breaks_;
};

// A line that does not exist is dropped, as when a next-line directive stands on the last line.
void AddLine(const Lines& lines, int32_t line, std::vector<Suppression>& into) {
    if (lines.HasLine(line))
        into.push_back(Suppression{-1, lines.LineSpan(line)});
}

void AddDirectives(const nodes::CodeComments& comments, const Lines& lines, std::vector<Suppression>& into) {
    const int32_t textLength = lines.TextLength();
    // Start of the open disabled region, or -1 while none is open; pairing follows the order in
    // which the directives are listed.
    int32_t regionStart = -1;
    for (const nodes::CodeCommentDirective& directive : comments.Directives()) {
        const std::u16string_view argument = directive.Argument;
        const int32_t start = directive.Span.Start();
        const int32_t line = lines.LineOf(start);
        if (directive.Kind == nodes::CodeCommentDirective::CodeSniffer) {
            if (StartsWithWord(argument, u"ignorefile", StringComparison::OrdinalIgnoreCase)) {
                into.push_back(Suppression{-1, syntax::Span::Invalid()});
            } else if (StartsWithWord(argument, u"ignore", StringComparison::Ordinal)) {
                // A comment far enough to the right stands behind code of its
                // own line; one near enough to the left stands above the next.
                const int32_t column = start - lines.Start(line);
                // The two tests overlap: columns 0 to 8 cover only the next line, 9 to 63 both
                // lines, and 64 onwards only the directive's own line.
                if (column > 8)
                    AddLine(lines, line, into);
                if (column < 64)
                    AddLine(lines, line + 1, into);
            } else if (StartsWithWord(argument, u"disable", StringComparison::Ordinal)) {
                regionStart = start;
            } else if (StartsWithWord(argument, u"enable", StringComparison::Ordinal)) {
                // An enable without an open region adds nothing.
                if (regionStart >= 0 && regionStart < start)
                    into.push_back(Suppression{-1, syntax::Span(regionStart, start - regionStart)});
                regionStart = -1;
            }
        } else if (directive.Kind == nodes::CodeCommentDirective::PhpStanIgnore) {
            if (StartsWithWord(argument, u"-line", StringComparison::Ordinal))
                AddLine(lines, line, into);
            else if (StartsWithWord(argument, u"-next-line", StringComparison::Ordinal))
                AddLine(lines, line + 1, into);
        }
    }
    // A region that no enable closed runs to the end of the text.
    if (regionStart >= 0)
        into.push_back(Suppression{-1, syntax::Span(regionStart, textLength - regionStart)});
}

/// The catalogue's suppress tag under the names that switch diagnostics off
/// (its line forms belong to PHPStan alone).
constexpr std::array<std::u16string_view, 3> CatalogueSuppressNames{u"suppress", u"suppresswarnings", u"phpstan-ignore"};

// A tag parsed as the suppress class needs text and one of the catalogue names; any other tag is
// judged by its name alone.
bool IsSuppressTag(const doccomments::CommonTag& tag) {
    const std::u16string_view name = tag.Name().View();
    if (dynamic_cast<const doccomments::SuppressWarningTag*>(&tag)) {
        if (StringExtension::IsBlank(tag.Text().View()))
            return false;
        for (std::u16string_view known : CatalogueSuppressNames)
            if (quorvale::text::EqualsIgnoreCase(name, known))
                return true;
        return false;
    }
    for (std::u16string_view known : SuppressTagNames)
        if (quorvale::text::EqualsIgnoreCase(name, known))
            return true;
    return false;
}

// Quotes count as edges along with white space, so a quoted code in a tag's list parses like a
// bare one.
bool IsPartEdge(char16_t c) { return c == u'"' || c == u'\'' || quorvale::text::IsWhiteSpace(c); }

std::u16string_view TrimPart(std::u16string_view part) {
    while (!part.empty() && IsPartEdge(part.front()))
        part.remove_prefix(1);
    while (!part.empty() && IsPartEdge(part.back()))
        part.remove_suffix(1);
    return part;
}

/// The range a doc comment's tags cover: up to the end of what it documents,
/// or the whole file.
syntax::Span DocRange(const syntax::PHPDocBlock& doc) {
    const syntax::Span comment = doc.Span();
    const syntax::ast::LangElement* documented = doc.ContainingElement();
    // A comment standing alone is a statement of its own: it documents nothing.
    if (!documented || !comment.IsValid() || dynamic_cast<const syntax::ast::PHPDocStmt*>(documented))
        return syntax::Span::Invalid();
    const syntax::Span declaration = documented->Span();
    if (!declaration.IsValid() || declaration.End() <= comment.Start())
        return syntax::Span::Invalid();
    // A comment at 100 before a declaration over 150 to 400 gives a span from 100 to 400, so
    // diagnostics inside the comment are covered too.
    return syntax::Span(comment.Start(), declaration.End() - comment.Start());
}

// In `(PHP0416) reason` only the part between the parentheses is read. Without parentheses the
// whole text is split at commas, and `416 because` names no code, since a part must parse
// completely.
void AddDocTag(std::u16string_view text, syntax::Span range, std::vector<Suppression>& into) {
    text = StringExtension::Trim(text);
    if (!text.empty() && text.front() == u'(') {
        text.remove_prefix(1);
        const std::size_t close = text.find(u')');
        if (close != std::u16string_view::npos)
            text = text.substr(0, close);
        text = StringExtension::Trim(text);
    }
    // This ignores the range: the word switches off the whole file even in the comment of a single
    // method.
    if (quorvale::text::EqualsIgnoreCase(text, u"ALL")) {
        into.push_back(Suppression{-1, syntax::Span::Invalid()});
        return;
    }
    while (true) {
        const std::size_t comma = text.find(u',');
        // On the last part the comma position is npos, and the substring then takes all that is
        // left. Parts that name no code are passed over.
        if (auto code = SuppressionComments::TryParseErrorCode(TrimPart(text.substr(0, comma))))
            into.push_back(Suppression{*code, range});
        if (comma == std::u16string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
}

void AddDocComments(const nodes::CodeComments& comments, std::vector<Suppression>& into) {
    for (const syntax::PHPDocBlock* block : comments.PhpDocBlocks()) {
        const auto* doc = dynamic_cast<const doccomments::DocBlock*>(block);
        if (!doc)
            continue;
        const doccomments::CommonTag* tag = doc->Entries();
        if (!tag)
            continue;
        const syntax::Span range = DocRange(*doc);
        for (; tag; tag = tag->NextTag())
            if (IsSuppressTag(*tag))
                AddDocTag(tag->Text().View(), range, into);
    }
}

} // namespace

void SuppressionComments::AddSuppressedWarnings(const nodes::SemanticSourceUnit& unit, std::u16string_view,
                                                std::vector<Suppression>& into) {
    const nodes::CodeComments& comments = *unit.Comments();
    if (comments.Directives().empty() && comments.PhpDocBlocks().empty())
        return;
    const Lines lines(unit.LineBreaks());
    AddDirectives(comments, lines, into);
    AddDocComments(comments, into);
}

// "PHP0416" loses its prefix and parses as 416. The named rules start with the same three letters,
// which is why they are compared with the untouched text further down.
std::optional<int32_t> SuppressionComments::TryParseErrorCode(std::u16string_view text) {
    std::u16string_view number = text;
    if (number.size() >= 3 && quorvale::text::EqualsIgnoreAsciiCase(number.substr(0, 3), u"PHP"))
        number.remove_prefix(3);
    // Asking for a digit first keeps out a minus sign, which from_chars would accept; a written
    // "-1" must not turn into the marker for every code.
    if (!number.empty() && number.front() >= u'0' && number.front() <= u'9') {
        number = StringExtension::TrimEnd(number);
        std::string digits;
        digits.reserve(number.size());
        bool ascii = true;
        for (char16_t c : number) {
            // Narrowing would drop the high byte and turn U+0130 into the digit 0, so any
            // character beyond ASCII ends the attempt.
            if (c > 0x7F) {
                ascii = false;
                break;
            }
            digits.push_back(static_cast<char>(c));
        }
        int32_t code = 0;
        if (ascii) {
            const char* end = digits.data() + digits.size();
            const auto [next, error] = std::from_chars(digits.data(), end, code, 10);
            // Trailing characters and values too large for the type both fail here and fall
            // through to the named rules.
            if (error == std::errc() && next == end)
                return code;
        }
    }
    for (const NamedRule& rule : NamedRules)
        if (quorvale::text::EqualsIgnoreCase(text, rule.Name))
            return rule.Code;
    return std::nullopt;
}

int32_t SuppressionComments::RemoveSuppressed(std::span<errors::CommonError> errors,
                                              std::span<const Suppression> suppressions) {
    if (suppressions.empty())
        return 0;
    int32_t count = 0;
    for (errors::CommonError& error : errors) {
        const int32_t code = error.Info()->Code();
        const syntax::Span span = error.Span();
        for (const Suppression& suppression : suppressions) {
            if (suppression.Code != -1 && suppression.Code != code)
                continue;
            // Spans that merely touch still match: a suppression over 10 to 20 reaches a
            // diagnostic that starts at 20, but not one that starts at 21.
            if (!suppression.IsWholeFile() && (suppression.Span.Start() + suppression.Span.Length() < span.Start() ||
                                               span.Start() + span.Length() < suppression.Span.Start()))
                continue;
            error.SetSeverity(4);
            ++count;
            // The first match is enough, so a diagnostic under several suppressions is counted
            // once.
            break;
        }
    }
    return count;
}

} // namespace quorvale::php::controlflow::analysis
