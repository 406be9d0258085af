/*
 * Turns a delimited PHP-style pattern into a RegexTree or throws a RegexParseException. Parse
 * finds the delimiters, collects modifiers and leading settings, and then runs one parser object
 * over the body twice. CountCaptures goes first and records group numbers, names and positions;
 * ScanRegex then builds the nodes and can so resolve references to groups further right. The
 * passes share the cursor pos_, the current options_ and the low-level scanners, whose scanOnly
 * flag holds back node building, and they must number groups alike. ScanRegex parks a finished
 * construct in unit_ until it is known whether a quantifier follows.
 */
#include "pcre/RegexParser.h"

#include "pcre/RegexCharClass.h"
#include "pcre/RegexParseException.h"
#include "pcre/Resource.h"
#include "text/Hex.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>

namespace ferntide::library::regularexpressions {
namespace {

using quorvale::text::HexDigitValue;

// Writes a number in base ten for error texts and for the names of unnamed groups. Digits come out
// lowest first, so each goes in at the front: 120 grows as "0", "20", "120". The do-while makes
// zero give "0" and not an empty string.
std::u16string Decimal(long long value) {
    std::u16string out;
    bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic because negating the smallest long long would
    // overflow the signed type.
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v != 0);
    if (negative)
        out.insert(out.begin(), u'-');
    return out;
}

// The leading white space PHP skips before the opening delimiter (C isspace).
bool IsCSpace(char16_t ch) {
    return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

// Compares plain ASCII ranges, so a letter outside ASCII does not match and Parse accepts it as a
// delimiter.
bool IsAsciiAlnum(char16_t ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool IsAsciiLetter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

// Free-spacing white space of the scanner: vertical tab is not among it.
bool IsSpace(char16_t ch) {
    return ch == u'\t' || ch == u'\n' || ch == u'\f' || ch == u'\r' || ch == u' ';
}

// The "{" is judged by its character alone here. Whether it begins a real bound such as "{2,3}" is
// for IsTrueQuantifier to say.
bool IsQuantifierChar(char16_t ch) {
    return ch == u'*' || ch == u'+' || ch == u'?' || ch == u'{';
}

// Characters that end a literal run in ScanRegex. "]" and "}" are missing because outside a set or
// a bound they stand for themselves. "{" is listed, but the run loop steps over it when
// IsTrueQuantifier finds no bound behind it.
bool IsSpecial(char16_t ch) {
    switch (ch) {
    case u'$':
    case u'(':
    case u')':
    case u'.':
    case u'[':
    case u'\\':
    case u'^':
    case u'|':
    case u'*':
    case u'+':
    case u'?':
    case u'{':
        return true;
    default:
        return false;
    }
}

// The stop test for free-spacing mode, where white space and "#" also end a run so that ScanBlank
// can drop them from the text.
bool IsStopperX(char16_t ch) {
    return IsSpecial(ch) || IsSpace(ch) || ch == u'#';
}

bool IsHex(char16_t ch) {
    return HexDigitValue(ch) >= 0;
}

// Maps a modifier after the closing delimiter. Case matters: "s" is dot-all while "S" is a flag of
// its own, and likewise "x" and "X". None doubles as the answer for an unknown letter, which Parse
// turns into an error.
RegexOptions PcreOptionFromCode(char16_t ch) {
    switch (ch) {
    case u'i':
        return RegexOptions::PCRE_CASELESS;
    case u'm':
        return RegexOptions::PCRE_MULTILINE;
    case u's':
        return RegexOptions::PCRE_DOTALL;
    case u'x':
        return RegexOptions::PCRE_EXTENDED;
    case u'n':
        return RegexOptions::PCRE2_NO_AUTO_CAPTURE;
    case u'A':
        return RegexOptions::PCRE_ANCHORED;
    case u'D':
        return RegexOptions::PCRE_DOLLAR_ENDONLY;
    case u'S':
        return RegexOptions::PCRE_S;
    case u'U':
        return RegexOptions::PCRE_UNGREEDY;
    case u'X':
        return RegexOptions::PCRE_EXTRA;
    case u'J':
        return RegexOptions::PCRE2_DUPNAMES;
    case u'u':
        return RegexOptions::PCRE_UTF8;
    default:
        return RegexOptions::None;
    }
}

// Maps a letter of an inline setting such as "(?i-s)". ScanOptions takes None as the end of the
// option list, so a letter added here also changes where that list stops.
RegexOptions OptionFromCode(char16_t ch) {
    // "U" and "J" are case-sensitive; the others are not.
    if (ch == u'U')
        return RegexOptions::PCRE_UNGREEDY;
    if (ch == u'J')
        return RegexOptions::PCRE2_DUPNAMES;
    // Setting bit 0x20 folds an ASCII capital to its small letter: "I" is 0x49 and becomes 0x69,
    // "i". A small "u" or "j" matches no case and gives None.
    switch (ch | 0x20) {
    case u'i':
        return RegexOptions::IgnoreCase;
    case u'm':
        return RegexOptions::Multiline;
    case u'n':
        return RegexOptions::ExplicitCapture;
    case u's':
        return RegexOptions::Singleline;
    case u'x':
        return RegexOptions::IgnorePatternWhitespace;
    default:
        return RegexOptions::None;
    }
}

// The settings PCRE reads at the start of a body. A newline or \\R convention replaces the one before it;
// the settings that change nothing a check can see are accepted with no effect.
struct LeadingSetting {
    std::u16string_view Name;
    // The bits to clear before Value is set. Zero clears nothing, which suits a flag that stands
    // alone.
    std::int32_t Field;
    RegexOptions Value;
};
// TrimPcreSpecialSequences compares the whole name with these entries, so "CR" and "CRLF" cannot
// be confused and their order does not matter. "NUL" clears the newline field and sets no bit in
// it.
constexpr LeadingSetting LeadingSettings[] = {
    {u"UTF8", 0, RegexOptions::PCRE_UTF8},
    {u"UTF", 0, RegexOptions::PCRE_UTF8},
    {u"CR", NewlineMask, RegexOptions::PCRE_NEWLINE_CR},
    {u"LF", NewlineMask, RegexOptions::PCRE_NEWLINE_LF},
    {u"CRLF", NewlineMask, RegexOptions::PCRE_NEWLINE_CRLF},
    {u"ANY", NewlineMask, RegexOptions::PCRE_NEWLINE_ANY},
    {u"ANYCRLF", NewlineMask, RegexOptions::PCRE_NEWLINE_ANYCRLF},
    {u"NUL", NewlineMask, RegexOptions::None},
    {u"BSR_ANYCRLF", BsrMask, RegexOptions::PCRE_BSR_ANYCRLF},
    {u"BSR_UNICODE", BsrMask, RegexOptions::PCRE_BSR_UNICODE},
    {u"UCP", 0, RegexOptions::None},
    {u"NOTEMPTY", 0, RegexOptions::None},
    {u"NOTEMPTY_ATSTART", 0, RegexOptions::None},
    {u"NO_AUTO_POSSESS", 0, RegexOptions::None},
    {u"NO_DOTSTAR_ANCHOR", 0, RegexOptions::None},
    {u"NO_JIT", 0, RegexOptions::None},
    {u"NO_START_OPT", 0, RegexOptions::None},
};

// Builds the node of a verb whose name the caller has already checked. What is left over at the
// end becomes Mark, which covers both "MARK" and the empty name of "(*:x)"; an unchecked name
// would end up there too. The text after the ":" is not kept.
std::unique_ptr<RegexNode> MakeVerb(std::u16string_view name, RegexOptions options) {
    using Verb = RegexNode::VerbKind;
    // Both spellings of the failing verb give the Nothing node, so VerbKind::Fail is not produced
    // here.
    if (name == u"FAIL" || name == u"F")
        return std::make_unique<RegexNode>(RegexNode::Kind::Nothing, options);
    Verb verb = name == u"ACCEPT"   ? Verb::Accept
                : name == u"COMMIT" ? Verb::Commit
                : name == u"PRUNE"  ? Verb::Prune
                : name == u"SKIP"   ? Verb::Skip
                : name == u"THEN"   ? Verb::Then
                                    : Verb::Mark;
    // The verb kind travels as an int in the node's M value.
    return std::make_unique<RegexNode>(RegexNode::Kind::Verb, options, static_cast<int>(verb));
}

// The node of a group being opened.
std::unique_ptr<RegexNode> MakeGroupNode(RegexNode::Kind kind, RegexOptions options, int m = 0, int n = 0) {
    return std::make_unique<RegexNode>(kind, options, m, n);
}

} // namespace

// options_ changes as inline settings are read, while initialOptions_ keeps the starting value.
// Parse needs that value to begin the second pass afresh and to report the tree's options.
RegexParser::RegexParser(std::u16string_view body, int offsetBase, RegexOptions options)
    : body_(body), offsetBase_(offsetBase), options_(options), initialOptions_(options) {}

// Raises an error at a position counted from the start of body_. Adding offsetBase_ turns it into
// an index into the whole pattern: in "/a)/" the body starts at 1, so body position 2 is reported
// as 3. It does not return, and callers lean on that: the code after a failed check assumes that
// the check held.
void RegexParser::Fail(std::u16string_view text, int position, std::u16string_view item) const {
    throw RegexParseException(Resource::Format(text, item), offsetBase_ + position);
}

RegexTree RegexParser::Parse(std::u16string_view pattern, RegexOptions options) {
    // Counts calls, including those that go on to throw. Relaxed order is enough for a bare
    // counter, since no other data is published through it.
    parses_.fetch_add(1, std::memory_order_relaxed);
    const int length = static_cast<int>(pattern.size());

    // Delimiters, found the way PHP finds them: forward from the start.
    int p = 0;
    while (p < length && IsCSpace(pattern[p]))
        ++p;
    // With nothing but white space there is no character to point at, so the exception carries no
    // offset.
    if (p >= length)
        throw RegexParseException(std::u16string(Resource::regular_expression_empty), std::nullopt);
    const char16_t open = pattern[p];
    // The exceptions thrown in this method take p or m unchanged, as these already index the whole
    // pattern. The delimiter can't be a backslash, which lets the search below treat a backslash
    // purely as an escape.
    if (IsAsciiAlnum(open) || open == u'\\' || open == u'\0')
        throw RegexParseException(std::u16string(Resource::delimiter_alnum_backslash), p);
    char16_t close = open;
    switch (open) {
    case u'(':
        close = u')';
        break;
    case u'[':
        close = u']';
        break;
    case u'{':
        close = u'}';
        break;
    case u'<':
        close = u'>';
        break;
    default:
        break;
    }
    // The search ends with q on the closing delimiter. A backslash hides the character after it,
    // so in "/a\/b/" the slash at index 3 is passed over and the one at 5 closes.
    int q = p + 1;
    if (open == close) {
        for (; q < length; ++q) {
            if (pattern[q] == u'\\' && q + 1 < length)
                ++q;
            else if (pattern[q] == close)
                break;
        }
    } else {
        // Bracket delimiters nest. In "{a{2}}i" the inner "{" raises the count to 2, the "}" at
        // index 4 lowers it to 1 and the one at index 5 to 0, so the body is "a{2}". Brackets
        // inside a set or a comment count too, since this search knows no pattern syntax.
        int nesting = 1;
        for (; q < length; ++q) {
            // An escaped bracket must be skipped before the two comparisons below, or it would
            // change the nesting.
            if (pattern[q] == u'\\' && q + 1 < length)
                ++q;
            else if (pattern[q] == close && --nesting <= 0)
                break;
            else if (pattern[q] == open)
                ++nesting;
        }
    }
    // The missing delimiter has no place of its own, so the error points at the opening one.
    if (q >= length)
        throw RegexParseException(Resource::Format(Resource::preg_no_end_delimiter, std::u16string(1, close)), p);

    // Modifiers: PHP reads them forward and skips only spaces and line breaks.
    RegexOptions modifiers = RegexOptions::None;
    for (int m = q + 1; m < length; ++m) {
        char16_t ch = pattern[m];
        // A tab is not in this list and is therefore reported as an unknown modifier. A repeated
        // letter just sets its bit again.
        if (ch == u' ' || ch == u'\n' || ch == u'\r')
            continue;
        RegexOptions bit = PcreOptionFromCode(ch);
        if (bit == RegexOptions::None)
            throw RegexParseException(Resource::Format(Resource::modifier_unknown, std::u16string(1, ch)), m);
        modifiers |= bit;
    }

    // bodyStart and body have to move together. TrimPcreSpecialSequences takes both by reference
    // and advances them by the same amount, which keeps later error offsets right.
    int bodyStart = p + 1;
    std::u16string_view body = pattern.substr(bodyStart, q - bodyStart);
    RegexOptions settings = TrimPcreSpecialSequences(body, bodyStart);

    // The three sources of flags are joined before the first pass, because free-spacing and
    // explicit-capture already decide which parentheses CountCaptures numbers.
    RegexParser parser(body, bodyStart, options | modifiers | settings);
    parser.CountCaptures();
    // The first pass leaves the cursor at the end, options_ as the last setting left it and
    // possibly groups still open. The working state is reset here, while the capture tables it
    // filled stay for ScanRegex. A new field that either pass changes needs a reset here as well.
    parser.pos_ = 0;
    parser.options_ = parser.initialOptions_;
    parser.groups_.clear();
    parser.parens_.clear();
    parser.autocap_ = 1;
    parser.optionsStack_.clear();
    parser.branchReset_.clear();
    parser.ignoreNextParen_ = false;
    parser.ScanRegex();

    // The parser is not used after this point, so its tables and root are moved out and not
    // copied.
    RegexTree tree;
    tree.Caps = std::move(parser.caps_);
    tree.CapNumList = std::move(parser.capNumList_);
    tree.CapTop = parser.capTop_;
    tree.CapNames = std::move(parser.capNames_);
    tree.CapsList = std::move(parser.capsList_);
    tree.Options = parser.initialOptions_;
    tree.Root = std::move(parser.root_);
    return tree;
}

// Strips settings such as "(*UTF8)" from the front of the body for as long as it recognises them.
// In "/(*UTF8)a/" seven characters go and bodyStart moves from 1 to 8, the index of "a" in the
// whole pattern. The first unknown name ends the loop and stays in the body, so that "(*ACCEPT)"
// reaches ScanRegex as a verb.
RegexOptions RegexParser::TrimPcreSpecialSequences(std::u16string_view& body, int& bodyStart) {
    RegexOptions settings = RegexOptions::None;
    while (body.size() >= 2 && body[0] == u'(' && body[1] == u'*') {
        size_t i = 2;
        while (i < body.size() &&
               ((body[i] >= u'A' && body[i] <= u'Z') || (body[i] >= u'0' && body[i] <= u'9') || body[i] == u'_'))
            ++i;
        std::u16string_view name = body.substr(2, i - 2);
        // The limits carry a number: (*LIMIT_MATCH=1000).
        if (i < body.size() && body[i] == u'=' &&
            (name == u"LIMIT_HEAP" || name == u"LIMIT_MATCH" || name == u"LIMIT_DEPTH" || name == u"LIMIT_RECURSION")) {
            size_t j = i + 1;
            while (j < body.size() && body[j] >= u'0' && body[j] <= u'9')
                ++j;
            // A limit needs at least one digit and then ")". Otherwise the text is left in place
            // for the main scan to judge. The number itself is not kept.
            if (j == i + 1 || j >= body.size() || body[j] != u')')
                break;
            body.remove_prefix(j + 1);
            bodyStart += static_cast<int>(j + 1);
            continue;
        }
        if (i >= body.size() || body[i] != u')')
            break;
        auto setting = std::find_if(std::begin(LeadingSettings), std::end(LeadingSettings),
                                    [&](const LeadingSetting& known) { return known.Name == name; });
        if (setting == std::end(LeadingSettings))
            break;
        // Clearing the field first makes the last convention win. For "(*CR)(*LF)" the value
        // 0x100000 is cleared before 0x200000 is set; joining the two would give 0x300000, which
        // means CRLF.
        settings = (settings & static_cast<RegexOptions>(~setting->Field)) | setting->Value;
        body.remove_prefix(i + 1);
        bodyStart += static_cast<int>(i + 1);
    }
    return settings;
}

// ---------------------------------------------------------------------------------------------
// Capture pre-pass

void RegexParser::NoteCaptureSlot(int number, int position) {
    // The first group with a number owns its slot. A later one with the same number, as happens in
    // a branch reset, adds no position, so relative references do not count it.
    if (caps_.emplace(number, position).second) {
        // Number 0 is the whole match and stays out of the two parallel lists. They are filled
        // from left to right, which keeps capturePositions_ sorted for the binary searches in
        // ScanGroupOpen and ScanGReference.
        if (number != 0) {
            capturePositions_.push_back(position);
            captureNumbers_.push_back(number);
        }
        // capTop_ is one more than the highest number. At INT_MAX it stays put, since adding one
        // would overflow.
        if (number >= capTop_)
            capTop_ = number == INT_MAX ? number : number + 1;
    }
}

// Binds a name to the number of its first group. Meeting the name again with the same number is
// fine, as in two branches of a branch reset. With another number it is an error unless duplicate
// names are on at this point of the pattern, and then the first number stays.
void RegexParser::NoteCaptureName(const std::u16string& name, int position, int number) {
    auto it = capNames_.find(name);
    if (it == capNames_.end()) {
        capNames_.emplace(name, number);
        capNameList_.push_back(name);
    } else if (it->second != number && !Has(RegexOptions::PCRE2_DUPNAMES)) {
        Fail(Resource::DuplicateSubpatternName, position, name);
    }
}

// Runs once after the pre-pass and gives a name to each recorded slot. An unnamed slot gets its
// own number as text, so "(a)(?<x>b)" yields the list "0", "1", "x".
void RegexParser::AssignNameSlots() {
    // Fewer slots than capTop_ means that the numbers have gaps. "(?<5>a)" records 0 and 5, which
    // is two slots against a top of 6, so the numbers in use are listed. Without gaps capNumList_
    // stays unset.
    if (static_cast<int>(caps_.size()) < capTop_) {
        std::vector<int> numbers;
        numbers.reserve(caps_.size());
        for (auto& [number, position] : caps_)
            numbers.push_back(number);
        capNumList_ = std::move(numbers);
    }
    // Plain numbered groups without gaps need no list of names.
    if (capNameList_.empty() && !capNumList_)
        return;
    std::vector<std::u16string> list;
    list.reserve(caps_.size());
    size_t next = 0;
    for (auto& [number, position] : caps_) {
        // Walks the slots and the names side by side. This works because the names were noted from
        // left to right, normally with rising numbers.
        if (next < capNameList_.size() && capNames_[capNameList_[next]] == number) {
            list.push_back(capNameList_[next]);
            ++next;
            if (next < capNameList_.size()) {
                int pending = capNames_[capNameList_[next]];
                // A second name whose number is not higher could not be matched by a later slot.
                // In "(?|(?<a>x)|(?<b>y))" both names get number 1: slot 1 takes "a", and the
                // pending "b" with 1 <= 1 is refused.
                if (pending <= number)
                    Fail(Resource::DifferentSubpatternNames, End(), Decimal(pending));
            }
        } else {
            std::u16string text = Decimal(number);
            capNames_.emplace(text, number);
            list.push_back(std::move(text));
        }
    }
    capsList_ = std::move(list);
}

// Enters a group for the numbering of "(?|...)". The innermost frame counts in Depth how many
// groups are open inside it. A nested reset is first counted in the frame around it and then gets
// a frame of its own, starting at the current autocap_. It must be paired with
// CloseGroupForBranchReset.
void RegexParser::OpenGroupForBranchReset(bool isBranchReset) {
    if (!branchReset_.empty())
        ++branchReset_.back().Depth;
    if (isBranchReset)
        branchReset_.push_back({autocap_, autocap_, 0});
}

// Leaves a group. In "(?|(a)(b)|(c))(d)" the first branch takes autocap_ to 3 and the second ends
// at 2. Closing restores the higher value, so "d" becomes group 3 and does not reuse number 2.
void RegexParser::CloseGroupForBranchReset(bool isBranchReset) {
    if (branchReset_.empty())
        return;
    if (isBranchReset && branchReset_.back().Depth == 0) {
        autocap_ = std::max(autocap_, branchReset_.back().Highest);
        branchReset_.pop_back();
        if (branchReset_.empty())
            return;
    }
    // After a reset group is popped, this is the frame around it, which must also learn the
    // highest number and count one open group less.
    auto& frame = branchReset_.back();
    frame.Highest = std::max(frame.Highest, autocap_);
    if (frame.Depth > 0)
        --frame.Depth;
}

// A "|" takes the numbering back to the start of the reset group, but just when it belongs to that
// group itself. At a Depth other than 0 it splits an inner group, and the numbering runs on.
void RegexParser::AlternateForBranchReset() {
    if (branchReset_.empty() || branchReset_.back().Depth != 0)
        return;
    auto& frame = branchReset_.back();
    frame.Highest = std::max(frame.Highest, autocap_);
    autocap_ = frame.First;
}

// The first pass. It reads enough syntax to tell a capturing "(" from one that is escaped, quoted,
// commented out or inside a set, and records number, name and position. Unmatched parentheses are
// left for ScanRegex to report. What it numbers must agree with ScanGroupOpen and ScanNamedGroup,
// or references would reach the wrong group.
void RegexParser::CountCaptures() {
    // The whole match is slot 0, so explicit and automatic groups start from 1.
    NoteCaptureSlot(0, 0);
    autocap_ = 1;
    while (pos_ < End()) {
        const int parenPos = pos_;
        const char16_t ch = body_[pos_++];
        switch (ch) {
        case u'\\':
            // Steps over the whole escape, so that the "(" of "\(" or of "\Q(\E" is not taken for
            // a group. A lone backslash at the end is left to ScanRegex.
            if (pos_ < End())
                ScanBackslash(true);
            break;
        case u'#':
            if (Has(RegexOptions::IgnorePatternWhitespace)) {
                // ScanBlank expects to stand on the "#" itself, so the cursor goes back by one.
                // Outside free-spacing mode "#" is a plain character.
                --pos_;
                ScanBlank();
            }
            break;
        case u'[':
            (void)ScanCharClass(true);
            break;
        case u')':
            // Options set inside a group end with it, so the ones saved at its "(" come back. This
            // matters for the count itself, because "(?n)" inside a group stops numbering just up
            // to that group's ")".
            if (!parens_.empty()) {
                Paren paren = parens_.back();
                parens_.pop_back();
                options_ = paren.Options;
                if (paren.IsGroup)
                    CloseGroupForBranchReset(paren.IsBranchReset);
            }
            break;
        case u'|':
            AlternateForBranchReset();
            break;
        case u'(': {
            if (CharsRight() >= 2 && body_[pos_] == u'?' && body_[pos_ + 1] == u'#') {
                --pos_;
                ScanBlank();
                break;
            }
            // The options are saved before ScanOptions can change them, so that they are the ones
            // in force outside the group.
            Paren paren{options_, true, false};
            if (CharsRight() >= 2 && body_[pos_] == u'?' && body_[pos_ + 1] == u')') {
                pos_ += 2;
                ignoreNextParen_ = false;
                break;
            }
            if (pos_ < End() && body_[pos_] == u'?') {
                ++pos_;
                int at = pos_;
                if (at < End() && body_[at] == u'P' && at + 1 < End() && (body_[at + 1] == u'<'))
                    ++at;
                // "(?<" and "(?'" are read here, and "(?P<" too, since the "P" was stepped over in
                // at. The first character after them tells a name or number from a lookbehind,
                // which starts with "=" or "!" and gets no number.
                if (End() - at > 1 && (body_[at] == u'<' || body_[at] == u'\'')) {
                    pos_ = at + 1;
                    char16_t first = body_[pos_];
                    if (first != u'0' && RegexCharClass::IsWordChar(first)) {
                        if (first >= u'1' && first <= u'9') {
                            // An explicit number still uses up an automatic one below. In
                            // "(?<5>a)(b)" the first group is 5 and the second is 2.
                            NoteCaptureSlot(ScanDecimal(), parenPos);
                        } else {
                            std::u16string name = ScanCapname();
                            NoteCaptureName(name, pos_, autocap_);
                            NoteCaptureSlot(autocap_, parenPos);
                        }
                        ++autocap_;
                    }
                } else if (pos_ < End() && body_[pos_] == u'|') {
                    ++pos_;
                    paren.IsBranchReset = true;
                } else if (pos_ < End() &&
                           ((body_[pos_] == u'P' && pos_ + 1 < End() &&
                             (body_[pos_ + 1] == u'=' || body_[pos_ + 1] == u'>')) ||
                            RegexCharClass::IsNumber(body_[pos_]) || body_[pos_] == u'&' || body_[pos_] == u'R' ||
                            ((body_[pos_] == u'+' || body_[pos_] == u'-') && pos_ + 1 < End() &&
                             RegexCharClass::IsNumber(body_[pos_ + 1])))) {
                    // A call or a back-reference: no group opens.
                    paren.IsGroup = false;
                } else {
                    // Covers both settings and groups such as "(?:" or "(?=". ScanOptions stops at
                    // the first character that is no option, and that character tells the cases
                    // apart.
                    ScanOptions();
                    if (pos_ < End()) {
                        if (body_[pos_] == u')') {
                            // An option setting: the options stay in force, nothing opens.
                            ++pos_;
                            ignoreNextParen_ = false;
                            break;
                        }
                        if (body_[pos_] == u'(') {
                            // This is "(?(", the start of a conditional. The outer group is pushed
                            // here, and the inner "(" is left for the next round, where
                            // ignoreNextParen_ keeps it from taking a number.
                            parens_.push_back(paren);
                            OpenGroupForBranchReset(false);
                            ignoreNextParen_ = true;
                            break;
                        }
                    }
                }
            } else if (CharsRight() >= 2 && body_[pos_] == u'*' &&
                       (IsAsciiLetter(body_[pos_ + 1]) || body_[pos_ + 1] == u':')) {
                // A small letter begins a group such as "(*atomic:...)", while a capital or ":"
                // begins a verb, which opens nothing. The entry is pushed in both cases, because
                // its ")" will pop one.
                paren.IsGroup = body_[pos_ + 1] >= u'a' && body_[pos_ + 1] <= u'z';
            } else if (!Has(RegexOptions::ExplicitCapture) && !ignoreNextParen_) {
                // A plain "(" takes the next number, unless explicit capture is on or it is the
                // condition of a conditional.
                NoteCaptureSlot(autocap_++, parenPos);
            }
            parens_.push_back(paren);
            if (paren.IsGroup)
                OpenGroupForBranchReset(paren.IsBranchReset);
            ignoreNextParen_ = false;
            break;
        }
        default:
            break;
        }
    }
    AssignNameSlots();
}

// ---------------------------------------------------------------------------------------------
// Main scan

void RegexParser::ScanBlank() {
    // White space, "#" comments and "(?#...)" comments can follow each other in whatever order, so
    // the loop goes on until a round finds none of them. Outside free-spacing mode just the
    // "(?#...)" form is skipped.
    for (;;) {
        if (Has(RegexOptions::IgnorePatternWhitespace)) {
            while (pos_ < End() && IsSpace(body_[pos_]))
                ++pos_;
            if (pos_ < End() && body_[pos_] == u'#') {
                // The cursor stops on the line break, which the next round drops as white space. A
                // "#" comment may also run to the end of the pattern, whereas an unclosed "(?#" is
                // an error.
                while (pos_ < End() && body_[pos_] != u'\n')
                    ++pos_;
                continue;
            }
        }
        if (CharsRight() >= 3 && body_[pos_] == u'(' && body_[pos_ + 1] == u'?' && body_[pos_ + 2] == u'#') {
            auto close = body_.find(u')', pos_ + 3);
            if (close == std::u16string_view::npos)
                Fail(Resource::UnterminatedComment, End());
            pos_ = static_cast<int>(close) + 1;
            continue;
        }
        return;
    }
}

// Looks ahead without moving the cursor. Besides "*", "+" and "?" it accepts "{2}", "{2,}" and
// "{2,5}". In "{,5}", "{}" or "{a}" no digit follows the brace, so the text is literal. ScanRegex
// relies on this check when it reads the bounds and steps over the "}" without testing again.
bool RegexParser::IsTrueQuantifier() const {
    if (pos_ >= End())
        return false;
    char16_t ch = body_[pos_];
    if (ch == u'*' || ch == u'+' || ch == u'?')
        return true;
    if (ch != u'{')
        return false;
    int i = pos_ + 1;
    int digits = i;
    while (i < End() && body_[i] >= u'0' && body_[i] <= u'9')
        ++i;
    if (i == digits || i >= End())
        return false;
    if (body_[i] == u'}')
        return true;
    if (body_[i] != u',')
        return false;
    ++i;
    while (i < End() && body_[i] >= u'0' && body_[i] <= u'9')
        ++i;
    return i < End() && body_[i] == u'}';
}

// Reads ASCII digits and leaves the cursor after the last one. Without a digit it returns 0, so
// callers look at the first character beforehand.
int RegexParser::ScanDecimal() {
    int value = 0;
    while (pos_ < End() && body_[pos_] >= u'0' && body_[pos_] <= u'9') {
        int digit = body_[pos_++] - u'0';
        // Tests for overflow before it can happen. With 214748364 read so far, a 7 passes and
        // gives INT_MAX, while an 8 compares with 214748363 and fails.
        if (value > (INT_MAX - digit) / 10)
            Fail(Resource::CaptureGroupOutOfRange, pos_);
        value = value * 10 + digit;
    }
    return value;
}

// Returns an empty string when no word character stands at the cursor. The caller checks what
// follows the name.
std::u16string RegexParser::ScanCapname() {
    int start = pos_;
    while (pos_ < End() && RegexCharClass::IsWordChar(body_[pos_]))
        ++pos_;
    return std::u16string(body_.substr(start, pos_ - start));
}

// Applies option letters to options_ from left to right and stops on the first character that is
// neither a letter it knows nor a sign. In "(?im-sx)" "i" and "m" are switched on, "s" and "x"
// off, and the cursor rests on ")". A "+" after a "-" switches back to setting. Restoring the
// options later is the caller's task.
void RegexParser::ScanOptions() {
    bool off = false;
    if (pos_ < End() && body_[pos_] == u'^') {
        // PCRE's "(?^": back to no case-folding, multi-line, capture, dot-all or free-spacing options.
        options_ &= ~(RegexOptions::IgnoreCase | RegexOptions::Multiline | RegexOptions::ExplicitCapture |
                      RegexOptions::Singleline | RegexOptions::IgnorePatternWhitespace);
        ++pos_;
    }
    for (; pos_ < End(); ++pos_) {
        char16_t ch = body_[pos_];
        if (ch == u'-') {
            off = true;
        } else if (ch == u'+') {
            off = false;
        } else {
            RegexOptions option = OptionFromCode(ch);
            if (option == RegexOptions::None)
                return;
            if (off)
                options_ &= ~option;
            else
                options_ |= option;
        }
    }
}

// Builds the node that stands for the whole group. It must run after ScanGroupOpen, since it takes
// options_ as the group's own prefix left them, with the right-to-left flag of a lookbehind
// included. A capture carries its number in M and the group it uncaptures in N.
std::unique_ptr<RegexNode> RegexParser::NodeOfGroup(const Group& group) const {
    using K = RegexNode::Kind;
    switch (group.Kind) {
    case GroupKind::Capture:
        return MakeGroupNode(K::Capture, options_, group.Number, group.Uncapture);
    case GroupKind::NonCapture:
    case GroupKind::BranchReset:
        return MakeGroupNode(K::Group, options_);
    case GroupKind::Atomic:
        return MakeGroupNode(K::Atomic, options_);
    case GroupKind::Lookaround:
        return MakeGroupNode(group.Negative ? K::Prevent : K::Require, options_);
    case GroupKind::ConditionalOnGroup:
        return MakeGroupNode(K::Testref, options_, group.Number);
    case GroupKind::ConditionalOnExpression:
        return MakeGroupNode(K::Testgroup, options_);
    case GroupKind::Define:
        return MakeGroupNode(K::Define, options_);
    }
    return MakeGroupNode(K::Group, options_);
}

// An open group collects its current branch in Concatenation and its finished branches in
// Alternation.
void RegexParser::StartGroup(Group& group) {
    group.Alternation = std::make_unique<RegexNode>(RegexNode::Kind::Alternate, options_);
    group.Concatenation = std::make_unique<RegexNode>(RegexNode::Kind::Concatenate, options_);
}

// Ends the current branch and starts a new one. A conditional takes its branches as direct
// children, next to its condition. Other groups gather them in the alternation, which CloseGroup
// attaches. The reversal has to come before the branch is handed to its parent, as the pointer is
// gone afterwards.
void RegexParser::AddBranch(Group& group) {
    group.Concatenation->ReverseLeft();
    if (group.Kind == GroupKind::ConditionalOnGroup || group.Kind == GroupKind::ConditionalOnExpression)
        group.Node->AddChild(std::move(group.Concatenation));
    else
        group.Alternation->AddChild(std::move(group.Concatenation));
    group.Concatenation = std::make_unique<RegexNode>(RegexNode::Kind::Concatenate, options_);
}

// Adds literal text to the current branch, as One for a single character and Multi for more. A
// length of zero or less adds nothing; that happens in "a*", where the single character is held
// back for the quantifier.
void RegexParser::AddRun(int start, int length) {
    if (length <= 0)
        return;
    std::u16string text(body_.substr(start, length));
    // Folds one UTF-16 unit at a time. The characters that callers hold back as the unit are
    // folded in the same way, so both halves of a run agree.
    if (Has(RegexOptions::IgnoreCase))
        for (auto& c : text)
            c = static_cast<char16_t>(u_tolower(c));
    if (text.size() == 1)
        Current().Concatenation->AddChild(RegexNode::MakeOne(RegexNode::Kind::One, options_, text[0]));
    else
        Current().Concatenation->AddChild(RegexNode::MakeMulti(options_, std::move(text)));
}

// The second pass. Each round reads a literal run, then one special construct, then a quantifier
// if there is one. A construct that can be repeated leaves its node in unit_ and breaks out of the
// switch; those that open a group, split a branch or change options use continue and skip the
// quantifier step. outer_ plays the part of the enclosing group for the whole pattern and has
// capture number 0.
void RegexParser::ScanRegex() {
    outer_.Kind = GroupKind::Capture;
    outer_.Node = std::make_unique<RegexNode>(RegexNode::Kind::Capture, options_, 0, -1);
    StartGroup(outer_);
    bool isQuantifier = false;
    while (pos_ < End()) {
        // Remembers whether the last round ended with a quantifier. It decides which error a stray
        // one gets: "a**" is a nested quantifier, while "*a" has nothing to repeat.
        bool wasPrevQuantifier = isQuantifier;
        isQuantifier = false;
        ScanBlank();
        const int start = pos_;
        char16_t ch = 0;
        if (Has(RegexOptions::IgnorePatternWhitespace)) {
            while (pos_ < End() && (!IsStopperX(ch = body_[pos_]) || (ch == u'{' && !IsTrueQuantifier())))
                ++pos_;
        } else {
            while (pos_ < End() && (!IsSpecial(ch = body_[pos_]) || (ch == u'{' && !IsTrueQuantifier())))
                ++pos_;
        }
        const int end = pos_;
        // A comment may stand between a run and its quantifier. In "ab(?#x)*" it is skipped here,
        // so that the "*" is seen and still binds to "b".
        ScanBlank();

        // The unit waiting for a quantifier, and whether one may follow it.
        unit_.reset();
        bool repeatable = true;
        if (pos_ >= End()) {
            // From here on "!" stands for the end of the pattern and a space for a run without a
            // special character behind it. Neither can clash with real input, because neither is
            // in IsSpecial.
            ch = u'!';
        } else if (IsSpecial(ch = body_[pos_])) {
            isQuantifier = IsQuantifierChar(ch);
            ++pos_;
        } else {
            ch = u' ';
        }
        if (start < end) {
            wasPrevQuantifier = false;
            // Before a quantifier the run's last character is the unit: the quantifier binds only to it.
            AddRun(start, end - start - (isQuantifier ? 1 : 0));
            if (isQuantifier) {
                char16_t last = body_[end - 1];
                if (Has(RegexOptions::IgnoreCase))
                    last = static_cast<char16_t>(u_tolower(last));
                SetUnit(RegexNode::MakeOne(RegexNode::Kind::One, options_, last));
            }
        }

        switch (ch) {
        case u'!':
            pos_ = End();
            continue;
        case u' ':
            continue;
        case u'[': {
            // "[:alpha:]" has meaning just inside a set. On its own it is reported at its "[" and
            // not read as a set of these letters.
            if (pos_ < End() && IsPosixClassStart(pos_))
                Fail(Resource::PosixOutsideClass, pos_ - 1);
            RegexCharClass set = ScanCharClass(false);
            SetUnit(RegexNode::MakeSet(RegexNode::Kind::Set, options_, std::move(set)));
            break;
        }
        case u'(': {
            // Saved before ScanGroupOpen, which may change options_ while it reads the prefix.
            optionsStack_.push_back(options_);
            Group group;
            Opened opened = ScanGroupOpen(group, repeatable);
            if (opened == Opened::Options) {
                // "(?i)" drops the saved copy without restoring it, so the new options last until
                // the enclosing group closes.
                optionsStack_.pop_back();
                continue;
            }
            if (opened == Opened::Unit) {
                // A back-reference, call or verb has consumed its own ")", so no later ")" will
                // pop the saved options. They are restored here to keep the stack level with
                // groups_.
                options_ = optionsStack_.back();
                optionsStack_.pop_back();
                break;
            }
            // Limits how many groups can be open at once, and with that the depth to which groups
            // nest in the tree.
            if (static_cast<int>(groups_.size()) >= MaxNesting)
                Fail(Resource::NestingTooDeep, pos_);
            group.Node = NodeOfGroup(group);
            // Comes after the group has taken its own number in ScanGroupOpen, the same order as
            // in CountCaptures. A branch reset so starts from the number its first inner group
            // will get.
            OpenGroupForBranchReset(group.Kind == GroupKind::BranchReset);
            StartGroup(group);
            groups_.push_back(std::move(group));
            continue;
        }
        case u'|':
            // options_ is left alone, so a setting made in one branch carries on into the next.
            ++Current().Branches;
            AddBranch(Current());
            AlternateForBranchReset();
            continue;
        case u')': {
            if (groups_.empty())
                Fail(Resource::TooManyParens, pos_);
            // CloseGroup leaves the finished node in unit_. The outer options come back before a
            // quantifier is read, so the ungreedy flag in force outside the group decides about
            // that quantifier.
            CloseGroup();
            if (!optionsStack_.empty()) {
                options_ = optionsStack_.back();
                optionsStack_.pop_back();
            }
            Group& enclosing = Current();
            // The first group to close inside such a conditional is its condition and becomes the
            // node's first child, ahead of the branches. The continue means that no quantifier can
            // attach to it.
            if (enclosing.Kind == GroupKind::ConditionalOnExpression && !enclosing.HasCondition) {
                // The closed group is the condition of the conditional around it.
                enclosing.HasCondition = true;
                enclosing.Node->AddChild(std::move(unit_));
                continue;
            }
            break;
        }
        case u'\\':
            if (pos_ >= End())
                Fail(Resource::IllegalEndEscape, End());
            repeatable = ScanBackslash(false);
            break;
        case u'^':
            // Multi-line mode turns "^" into a line anchor. Clearing repeatable makes the shared
            // check below refuse a quantifier after it.
            SetUnit(std::make_unique<RegexNode>(
                Has(RegexOptions::Multiline) ? RegexNode::Kind::Bol : RegexNode::Kind::Beginning, options_));
            repeatable = false;
            break;
        case u'$':
            // Multi-line mode is tested first and so wins over the "D" modifier, which has no
            // effect on "$" then.
            SetUnit(std::make_unique<RegexNode>(Has(RegexOptions::Multiline)             ? RegexNode::Kind::Eol
                                                : Has(RegexOptions::PCRE_DOLLAR_ENDONLY) ? RegexNode::Kind::End
                                                                                         : RegexNode::Kind::EndZ,
                                                options_));
            repeatable = false;
            break;
        case u'.':
            // With dot-all "." is a set of all UTF-16 units; otherwise it is whatever is not a
            // line feed.
            if (Has(RegexOptions::Singleline)) {
                RegexCharClass any;
                any.AddRange(0, 0xFFFF);
                SetUnit(RegexNode::MakeSet(RegexNode::Kind::Set, options_, std::move(any)));
            } else {
                SetUnit(RegexNode::MakeOne(RegexNode::Kind::Notone, options_, u'\n'));
            }
            break;
        case u'{':
        case u'*':
        case u'+':
        case u'?':
            if (!unit_) {
                if (wasPrevQuantifier) {
                    // A braced quantifier is a fault only as a whole: place it after the "}" that
                    // IsTrueQuantifier found, as a one-character quantifier is placed after itself.
                    const int after = ch == u'{' ? static_cast<int>(body_.find(u'}', pos_)) + 1 : pos_;
                    Fail(Resource::NestedQuantify, after, std::u16string(1, ch));
                }
                Fail(Resource::QuantifyAfterNothing, pos_);
            }
            // The unit is already in place, so the quantifier is put back and read by the common
            // code below, which serves other constructs as well.
            --pos_;
            break;
        default:
            break;
        }

        ScanBlank();
        // The assignment is intended: the next round reads isQuantifier as wasPrevQuantifier.
        // Without a quantifier the unit joins the branch as it is. unit_ can be empty here, for
        // instance after "\E".
        if (pos_ >= End() || !(isQuantifier = IsTrueQuantifier())) {
            if (unit_)
                Current().Concatenation->AddChild(std::move(unit_));
            continue;
        }

        ch = body_[pos_++];
        const int afterQuantifierChar = pos_;
        int min = 0;
        int max = INT_MAX;
        switch (ch) {
        case u'*':
            break;
        case u'?':
            max = 1;
            break;
        case u'+':
            min = 1;
            break;
        case u'{':
            // PCRE allows bounds up to 65535.
            min = ScanDecimal();
            if (min > MaxQuantifierBound)
                Fail(Resource::QuantifierTooBig, pos_);
            max = min;
            if (pos_ < End() && body_[pos_] == u',') {
                ++pos_;
                // "{2,}" has no upper bound, which is written as INT_MAX, the value of
                // RegexNode::Infinite.
                max = (pos_ < End() && body_[pos_] == u'}') ? INT_MAX : ScanDecimal();
                if (max != INT_MAX && max > MaxQuantifierBound)
                    Fail(Resource::QuantifierTooBig, pos_);
            }
            ++pos_; // the closing brace, which IsTrueQuantifier saw
            break;
        default:
            break;
        }
        // Blanks may also stand before the suffix, so in free-spacing mode "a+ ?" is lazy.
        ScanBlank();
        bool lazy = false;
        bool possessive = false;
        if (pos_ < End() && body_[pos_] == u'?') {
            ++pos_;
            lazy = true;
        } else if (pos_ < End() && body_[pos_] == u'+') {
            ++pos_;
            possessive = true;
        }
        // Catches bounds such as "{5,2}". The cursor is already past a "?" or "+" suffix, so the
        // reported position is too.
        if (min > max)
            Fail(Resource::IllegalRange, pos_);
        // PCRE repeats no assertion and no verb; "\E" and an empty "\Q\E" leave nothing to repeat.
        if (!repeatable || !unit_)
            Fail(Resource::QuantifyAfterNothing, afterQuantifierChar);
        // The "U" modifier swaps the two meanings: "a+" becomes lazy and "a+?" greedy. A
        // possessive quantifier is left as it is.
        if (Has(RegexOptions::PCRE_UNGREEDY) && !possessive)
            lazy = !lazy;
        auto quantified = RegexNode::MakeQuantifier(std::move(unit_), lazy, min, max);
        if (possessive)
            quantified = RegexNode::MakePossessive(std::move(quantified));
        Current().Concatenation->AddChild(std::move(quantified));
    }
    // Must come before the last branch is closed: an open group has not been attached to its
    // parent yet and would vanish from the tree.
    if (!groups_.empty())
        Fail(Resource::NotEnoughParens, End());
    // The last branch has no "|" after it, so it is added here, and then the alternation goes
    // under capture 0.
    AddBranch(outer_);
    outer_.Node->AddChild(std::move(outer_.Alternation));
    root_ = std::move(outer_.Node);
    // The "A" modifier puts a Start node in front of the whole tree, so the root is then a
    // concatenation and not capture 0.
    if (Has(RegexOptions::PCRE_ANCHORED)) {
        auto anchored = std::make_unique<RegexNode>(RegexNode::Kind::Concatenate, options_);
        anchored->AddChild(std::make_unique<RegexNode>(RegexNode::Kind::Start, options_));
        anchored->AddChild(std::move(root_));
        root_ = std::move(anchored);
    }
}

// Finishes the innermost group and hands its node over in unit_. Popping first makes Current() the
// enclosing group again, which ScanRegex needs straight after the call.
void RegexParser::CloseGroup() {
    Group group = std::move(groups_.back());
    groups_.pop_back();
    // Branches counts the "|" signs, so there is one branch more. "(?(1)a|b|c)" has two signs and
    // three branches, one too many for a conditional, which has a yes and a no part. A DEFINE
    // group may have just one.
    const int branches = group.Branches + 1;
    if ((group.Kind == GroupKind::ConditionalOnGroup || group.Kind == GroupKind::ConditionalOnExpression) &&
        branches > 2)
        Fail(Resource::TooManyAlternates, pos_);
    if (group.Kind == GroupKind::Define && branches > 1)
        Fail(Resource::DefineMoreThanOneBranch, pos_);
    AddBranch(group);
    if (group.Kind != GroupKind::ConditionalOnGroup && group.Kind != GroupKind::ConditionalOnExpression)
        group.Node->AddChild(std::move(group.Alternation));
    CloseGroupForBranchReset(group.Kind == GroupKind::BranchReset);
    unit_ = std::move(group.Node);
}

// Reads what follows a "(" and tells ScanRegex how to go on. Group means that a body follows and a
// later ")" ends it; Unit means that the construct is complete and its node is in unit_; Options
// means that just options_ changed. The order of the tests matters, because the longer prefixes
// have to be tried before the switch on a single character.
RegexParser::Opened RegexParser::ScanGroupOpen(Group& group, bool& repeatable) {
    repeatable = true;
    if (CharsRight() >= 2 && body_[pos_] == u'?' && body_[pos_ + 1] == u')') {
        // PCRE reads "(?)" as an option setting that sets nothing.
        pos_ += 2;
        ignoreNextParen_ = false;
        return Opened::Options;
    }
    // PCRE reads "(*" as a verb only before a letter or ":"; otherwise "*" quantifies nothing.
    const bool verb =
        CharsRight() >= 2 && body_[pos_] == u'*' && (IsAsciiLetter(body_[pos_ + 1]) || body_[pos_ + 1] == u':');
    const bool plain = pos_ >= End() || (body_[pos_] != u'?' && !verb);
    if (plain) {
        // The same test as in CountCaptures, and autocap_ advances under the same conditions. If
        // one changes, the other has to follow.
        if (Has(RegexOptions::ExplicitCapture) || ignoreNextParen_) {
            group.Kind = GroupKind::NonCapture;
        } else {
            group.Kind = GroupKind::Capture;
            group.Number = autocap_++;
        }
        ignoreNextParen_ = false;
        return Opened::Group;
    }
    ignoreNextParen_ = false;
    if (body_[pos_] == u'*') {
        ++pos_;
        Opened opened = Opened::Unit;
        ScanBacktrackingVerb(group, opened);
        // A verb may not be repeated. An alphabetic group may, but that is settled at its ")" in
        // ScanRegex.
        repeatable = opened == Opened::Group;
        return opened;
    }
    ++pos_; // "?"

    bool afterP = false;
    // Skips the "P" so that "(?P<name>" shares the "<" case below. afterP keeps "(?P<=" and
    // "(?P<!" from being read there as lookbehinds.
    if (CharsRight() >= 4 && body_[pos_] == u'P' && body_[pos_ + 1] == u'<') {
        ++pos_;
        afterP = true;
    } else if (CharsRight() >= 3 && body_[pos_] == u'P' && body_[pos_ + 1] == u'=') {
        pos_ += 2;
        std::u16string name = ScanCapname();
        if (pos_ >= End())
            Fail(Resource::MalformedNameRef, End());
        if (body_[pos_++] != u')')
            Fail(Resource::MalformedNameRef, pos_);
        // The name must be checked before the lookup, since operator[] would insert a missing name
        // with number 0.
        if (!IsCaptureName(name))
            Fail(Resource::UndefinedNameRef, pos_, name);
        SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Ref, options_, capNames_[name]));
        return Opened::Unit;
    } else if (CharsRight() >= 3 && body_[pos_] == u'P' && body_[pos_ + 1] == u'>' &&
               RegexCharClass::IsWordChar(body_[pos_ + 2])) {
        // A call of a named group, PCRE's other spelling of "(?&name)".
        pos_ += 2;
        std::u16string name = ScanCapname();
        if (pos_ >= End() || body_[pos_++] != u')')
            Fail(Resource::UnrecognizedGrouping, pos_);
        if (!IsCaptureName(name))
            Fail(Resource::UndefinedSubpattern, pos_, name);
        SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Call, options_, capNames_[name]));
        return Opened::Unit;
    }

    // A call by number, such as "(?1)". The group may stand further right, because the slots are
    // known from the first pass.
    if (pos_ < End() && RegexCharClass::IsNumber(body_[pos_])) {
        int number = ScanDecimal();
        if (!IsCaptureSlot(number))
            Fail(Resource::UndefinedSubpattern, pos_, Decimal(number));
        if (pos_ >= End() || body_[pos_++] != u')')
            Fail(Resource::UnrecognizedGrouping, pos_);
        SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Call, options_, number));
        return Opened::Unit;
    }
    if (CharsRight() >= 2 && (body_[pos_] == u'+' || body_[pos_] == u'-') &&
        RegexCharClass::IsNumber(body_[pos_ + 1])) {
        const bool forward = body_[pos_] == u'+';
        ++pos_;
        const int n = ScanDecimal();
        // The position right after the digits is compared with the positions of the capturing
        // parentheses to learn how many lie before the call.
        const int after = pos_;
        // The n-th capturing "(" after (or before) the digits.
        const auto before =
            std::lower_bound(capturePositions_.begin(), capturePositions_.end(), after) - capturePositions_.begin();
        // For "(a)(?-1)(b)" the capturing parentheses stand at 0 and 8 and after is 7, so before
        // is 1. "-1" gives index 0, the group "a"; "+1" in its place would give index 1, the group
        // "b". An n of 0 points at no group and is refused.
        const long long index = forward ? before + n - 1 : before - n;
        const bool found = n > 0 && index >= 0 && index < static_cast<long long>(capturePositions_.size());
        if (!found)
            Fail(Resource::UndefinedSubpattern, after, (forward ? u"+" : u"-") + Decimal(n));
        if (pos_ >= End() || body_[pos_++] != u')')
            Fail(Resource::UnrecognizedGrouping, pos_);
        // The index is a rank from the left and not a group number. captureNumbers_ translates it,
        // which matters when numbers are given explicitly: "(?<5>a)(?-1)" calls group 5.
        SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Call, options_, captureNumbers_[index]));
        return Opened::Unit;
    }
    if (CharsRight() >= 2 && body_[pos_] == u'&' && RegexCharClass::IsWordChar(body_[pos_ + 1])) {
        ++pos_;
        std::u16string name = ScanCapname();
        if (pos_ >= End() || body_[pos_++] != u')')
            Fail(Resource::UnrecognizedGrouping, pos_);
        if (!IsCaptureName(name))
            Fail(Resource::UndefinedSubpattern, pos_, name);
        SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Call, options_, capNames_[name]));
        return Opened::Unit;
    }
    if (pos_ < End() && body_[pos_] == u'R') {
        ++pos_;
        if (pos_ >= End() || body_[pos_++] != u')')
            Fail(Resource::UnrecognizedGrouping, pos_);
        // "(?R)" calls the whole pattern, which is group 0.
        SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Call, options_, 0));
        return Opened::Unit;
    }
    if (pos_ >= End())
        Fail(Resource::UnrecognizedGrouping, End());

    const char16_t ch = body_[pos_++];
    switch (ch) {
    case u':':
        group.Kind = GroupKind::NonCapture;
        return Opened::Group;
    case u'|':
        group.Kind = GroupKind::BranchReset;
        return Opened::Group;
    case u'>':
        group.Kind = GroupKind::Atomic;
        return Opened::Group;
    case u'*': // PCRE's non-atomic lookahead "(?*...)"
    case u'=':
    case u'!':
        // A lookahead reads forwards even inside a lookbehind, so the flag is cleared. ScanRegex
        // brings it back at the closing ")".
        options_ &= ~RegexOptions::RightToLeft;
        group.Kind = GroupKind::Lookaround;
        group.Negative = ch == u'!';
        return Opened::Group;
    case u'<':
        if (afterP && pos_ < End() && (body_[pos_] == u'!' || body_[pos_] == u'='))
            Fail(Resource::InvalidGroupName, pos_);
        ScanNamedGroup(u'>', group);
        return Opened::Group;
    case u'\'':
        ScanNamedGroup(u'\'', group);
        return Opened::Group;
    case u'(':
        ScanConditional(group);
        return Opened::Group;
    default:
        break;
    }
    --pos_;
    if (groups_.empty() || groups_.back().Kind != GroupKind::ConditionalOnExpression)
        ScanOptions();
    if (pos_ >= End())
        Fail(Resource::UnrecognizedGrouping, End());
    // After the option letters ")" ends a bare setting such as "(?i)", and ":" opens a group in
    // which the setting holds, as in "(?i:a)".
    const char16_t next = body_[pos_++];
    if (next == u')')
        return Opened::Options;
    if (next != u':')
        Fail(Resource::UnrecognizedGrouping, pos_);
    group.Kind = GroupKind::NonCapture;
    return Opened::Group;
}

// Reads what follows "(?<" or "(?'", where close is the character that ends the name. It covers
// lookbehinds, named and numbered groups, and names with a "-" part, which name a group to
// uncapture.
void RegexParser::ScanNamedGroup(char16_t close, Group& group) {
    if (pos_ >= End())
        Fail(Resource::UnrecognizedGrouping, End());
    char16_t ch = body_[pos_++];
    if (ch == u'!' || ch == u'=' || ch == u'*') {
        if (close == u'\'')
            Fail(Resource::UnrecognizedGrouping, pos_);
        // Marks the inside of a lookbehind. The branches built under this flag are reversed when
        // AddBranch closes them, and the flag goes away when ScanRegex restores the options.
        options_ |= RegexOptions::RightToLeft;
        group.Kind = GroupKind::Lookaround;
        group.Negative = ch == u'!';
        return;
    }
    --pos_;
    // -1 stands for no group. At least one of the two must be set in the end for the group to be
    // accepted.
    int capnum = -1;
    int uncapnum = -1;
    bool proceed = false;
    if (ch >= u'0' && ch <= u'9') {
        capnum = ScanDecimal();
        if (!IsCaptureSlot(capnum))
            capnum = -1;
        if (pos_ < End() && body_[pos_] != close && body_[pos_] != u'-')
            Fail(Resource::InvalidGroupName, pos_);
        // Number 0 belongs to the whole match and cannot be given to a group.
        if (capnum == 0)
            Fail(Resource::CapnumNotZero, pos_);
    } else if (RegexCharClass::IsWordChar(ch)) {
        std::u16string name = ScanCapname();
        auto it = capNames_.find(name);
        if (it != capNames_.end())
            capnum = it->second;
        if (pos_ < End() && body_[pos_] != close && body_[pos_] != u'-')
            Fail(Resource::InvalidGroupName, pos_);
    } else if (ch == u'-') {
        proceed = true;
    } else {
        Fail(Resource::InvalidGroupName, pos_);
    }

    // Needs two characters, the "-" and one after it, as the next lines read that second one
    // without a further check.
    if ((capnum != -1 || proceed) && CharsRight() > 1 && body_[pos_] == u'-') {
        ++pos_;
        ch = body_[pos_];
        if (ch >= u'0' && ch <= u'9') {
            uncapnum = ScanDecimal();
            if (!IsCaptureSlot(uncapnum))
                Fail(Resource::UndefinedBackref, pos_, Decimal(uncapnum));
            if (pos_ < End() && body_[pos_] != close)
                Fail(Resource::InvalidGroupName, pos_);
        } else if (RegexCharClass::IsWordChar(ch)) {
            std::u16string name = ScanCapname();
            auto it = capNames_.find(name);
            if (it == capNames_.end())
                Fail(Resource::UndefinedNameRef, pos_, name);
            uncapnum = it->second;
            if (pos_ < End() && body_[pos_] != close)
                Fail(Resource::InvalidGroupName, pos_);
        } else {
            Fail(Resource::InvalidGroupName, pos_);
        }
    }
    if ((capnum != -1 || uncapnum != -1) && pos_ < End() && body_[pos_] == close) {
        ++pos_;
        // An explicit number uses up an automatic one here too, as in the first pass.
        ++autocap_;
        group.Kind = GroupKind::Capture;
        group.Number = capnum;
        group.Uncapture = uncapnum;
        return;
    }
    if (pos_ < End())
        ++pos_;
    Fail(Resource::UnrecognizedGrouping, pos_);
}

// Reads the condition of "(?(". A group number, a group name and "DEFINE" are taken in whole, with
// their ")". For an expression the cursor goes back to the inner "(", and ScanRegex reads that
// group next and makes it the condition when it closes.
void RegexParser::ScanConditional(Group& group) {
    const int parenPos = pos_; // just after the inner "("
    if (pos_ < End()) {
        char16_t ch = body_[pos_];
        if (ch >= u'0' && ch <= u'9') {
            int number = ScanDecimal();
            // The cursor moves past the character even when it is not ")", so both errors below
            // point just behind it.
            if (pos_ < End() && body_[pos_++] == u')') {
                if (IsCaptureSlot(number)) {
                    group.Kind = GroupKind::ConditionalOnGroup;
                    group.Number = number;
                    return;
                }
                Fail(Resource::UndefinedReference, pos_, Decimal(number));
            }
            Fail(Resource::MalformedReference, pos_, Decimal(number));
        }
        if (RegexCharClass::IsWordChar(ch)) {
            std::u16string name = ScanCapname();
            // Tested before the group names, so "DEFINE" keeps its special meaning even if a group
            // has that name.
            if (name == u"DEFINE" && pos_ < End() && body_[pos_] == u')') {
                ++pos_;
                group.Kind = GroupKind::Define;
                return;
            }
            if (IsCaptureName(name) && pos_ < End() && body_[pos_] == u')') {
                ++pos_;
                group.Kind = GroupKind::ConditionalOnGroup;
                group.Number = capNames_[name];
                return;
            }
            // PCRE knows no other named condition than a group, a recursion test "R", "R2", "R&name",
            // and "VERSION".
            if (!IsRecursionTest(name) && name != u"VERSION")
                Fail(Resource::UndefinedReference, parenPos, name);
        }
    }
    // An expression condition: the inner group, which never captures, is the condition.
    pos_ = parenPos - 1;
    // Keeps the inner "(" from taking a number, matching what CountCaptures does at "(?(".
    ignoreNextParen_ = true;
    const int charsRight = CharsRight();
    if (charsRight >= 3 && body_[pos_ + 1] == u'?') {
        const char16_t second = body_[pos_ + 2];
        if (second == u'#')
            Fail(Resource::AlternationCantHaveComment, pos_);
        if (second == u'\'')
            Fail(Resource::AlternationCantCapture, pos_);
        // A "<" followed by "!" or "=" is a lookbehind and may be a condition. With another
        // character behind it, it would begin a named group, which captures.
        if (charsRight >= 4 && second == u'<' && body_[pos_ + 3] != u'!' && body_[pos_ + 3] != u'=')
            Fail(Resource::AlternationCantCapture, pos_);
    }
    // PCRE takes only an assertion (or a callout) as the condition.
    const bool assertion =
        (charsRight >= 3 && body_[pos_ + 1] == u'?' &&
         (body_[pos_ + 2] == u'=' || body_[pos_ + 2] == u'!' || body_[pos_ + 2] == u'<' || body_[pos_ + 2] == u'C')) ||
        (charsRight >= 3 && body_[pos_ + 1] == u'*' && body_[pos_ + 2] >= u'a' && body_[pos_ + 2] <= u'z');
    const bool recursion = charsRight >= 2 && body_[pos_ + 1] == u'R';
    if (!assertion && !recursion)
        Fail(Resource::AlternationCantCapture, pos_);
    group.Kind = GroupKind::ConditionalOnExpression;
}

// Accepts "R" alone or "R" with the number of an existing group, such as "R2".
bool RegexParser::IsRecursionTest(const std::u16string& name) const {
    if (name.empty() || name[0] != u'R')
        return false;
    if (name.size() == 1)
        return true;
    std::u16string_view rest(name);
    rest.remove_prefix(1);
    // At most nine digits keeps the value below 999999999 or equal to it, which fits an int, so
    // std::stoi can't throw for being out of range.
    if (rest.size() <= 9 && std::all_of(rest.begin(), rest.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return IsCaptureSlot(std::stoi(std::string(rest.begin(), rest.end())));
    return false;
}

// Reads what follows "(*". Small letters can open a group and set its kind, while capitals give a
// complete verb node in unit_. The caller learns through opened which of the two it was.
void RegexParser::ScanBacktrackingVerb(Group& group, Opened& opened) {
    // Alphabetic assertions and atomic groups: (*pla:...), (*atomic:...) and their kin.
    if (pos_ < End() && body_[pos_] >= u'a' && body_[pos_] <= u'z') {
        int start = pos_;
        while (pos_ < End() && ((body_[pos_] >= u'a' && body_[pos_] <= u'z') || body_[pos_] == u'_'))
            ++pos_;
        std::u16string_view name = body_.substr(start, pos_ - start);
        static constexpr std::u16string_view Assertions[] = {u"pla",
                                                             u"plb",
                                                             u"nla",
                                                             u"nlb",
                                                             u"napla",
                                                             u"naplb",
                                                             u"positive_lookahead",
                                                             u"positive_lookbehind",
                                                             u"negative_lookahead",
                                                             u"negative_lookbehind",
                                                             u"non_atomic_positive_lookahead",
                                                             u"non_atomic_positive_lookbehind",
                                                             u"atomic",
                                                             u"sr",
                                                             u"asr",
                                                             u"script_run",
                                                             u"atomic_script_run"};
        if (pos_ < End() && body_[pos_] == u':' &&
            std::find(std::begin(Assertions), std::end(Assertions), name) != std::end(Assertions)) {
            ++pos_;
            if (name == u"atomic")
                group.Kind = GroupKind::Atomic;
            else if (name == u"sr" || name == u"asr" || name == u"script_run" || name == u"atomic_script_run")
                group.Kind = GroupKind::NonCapture;
            else
                group.Kind = GroupKind::Lookaround;
            // Tells negative assertions by their first letters. "nla", "nlb" and
            // "negative_lookahead" match; "napla" is excluded by its "a" and
            // "non_atomic_positive_lookahead" by its "o". A new name that starts with "n" has to
            // be checked against this test.
            group.Negative = name[0] == u'n' && name[1] != u'o' && name[1] != u'a';
            // "plb", "nlb" and "naplb" contain "lb" and the long forms contain "behind", so this
            // finds the lookbehinds without a second list.
            if (name.find(u"lb") != std::u16string_view::npos || name.find(u"behind") != std::u16string_view::npos)
                options_ |= RegexOptions::RightToLeft;
            opened = Opened::Group;
            return;
        }
        // Moves past the ")" so that the error points behind the whole "(*name)".
        if (pos_ < End() && body_[pos_] == u')')
            ++pos_;
        Fail(Resource::InvalidBacktrackingVerb, pos_, name);
    }
    const int start = pos_;
    while (pos_ < End() && body_[pos_] >= u'A' && body_[pos_] <= u'Z')
        ++pos_;
    const std::u16string name(body_.substr(start, pos_ - start));
    static constexpr std::u16string_view Verbs[] = {u"ACCEPT", u"FAIL", u"F",    u"COMMIT",
                                                    u"PRUNE",  u"SKIP", u"THEN", u"MARK"};
    // The empty name counts as known for now because "(*:x)" is a short form of "(*MARK:x)". The
    // last check refuses it when no argument follows.
    const bool known = name.empty() || std::find(std::begin(Verbs), std::end(Verbs), name) != std::end(Verbs);
    // A verb may carry a name after ":", up to the ")"; (*MARK:x) and (*:x) must.
    if (known && pos_ < End() && body_[pos_] == u':') {
        auto close = body_.find(u')', pos_);
        // Tests whether the argument holds a character. "(*PRUNE:)" passes with an empty one,
        // while "(*MARK:)" does not and falls through to the error.
        if (close != std::u16string_view::npos &&
            (close > static_cast<size_t>(pos_) + 1 || (name != u"MARK" && !name.empty()))) {
            pos_ = static_cast<int>(close) + 1;
            opened = Opened::Unit;
            SetUnit(MakeVerb(name, options_));
            return;
        }
    }
    const bool closed = pos_ < End() && body_[pos_] == u')';
    if (closed)
        ++pos_;
    if (!closed || !known || name.empty() || name == u"MARK")
        Fail(Resource::InvalidBacktrackingVerb, pos_, name);
    opened = Opened::Unit;
    SetUnit(MakeVerb(name, options_));
}

// Reads an escape outside a set, with the cursor on the character after the backslash; callers
// make sure that there is one. It returns whether a quantifier may follow. With scanOnly it moves
// the cursor past the escape and leaves unit_ alone.
bool RegexParser::ScanBackslash(bool scanOnly) {
    using K = RegexNode::Kind;
    const char16_t ch = body_[pos_];
    auto anchor = [&](K kind) {
        ++pos_;
        if (!scanOnly)
            SetUnit(std::make_unique<RegexNode>(kind, options_));
        return false; // PCRE repeats no assertion
    };
    // Shared by the class escapes. The member pointer picks what is added, and a capital letter
    // such as "\W" asks for the negated form.
    auto predefined = [&](void (RegexCharClass::*add)(bool), bool negate) {
        ++pos_;
        if (scanOnly)
            return true;
        RegexCharClass set;
        (set.*add)(negate);
        SetUnit(RegexNode::MakeSet(K::Set, options_, std::move(set)));
        return true;
    };
    switch (ch) {
    case u'b':
        return anchor(K::Boundary);
    case u'B':
        return anchor(K::NonBoundary);
    case u'A':
        return anchor(K::Beginning);
    case u'G':
        return anchor(K::Start);
    case u'Z':
        return anchor(K::EndZ);
    case u'z':
        return anchor(K::End);
    case u'K':
        return anchor(K::ResetStart);
    case u'w':
    case u'W':
        return predefined(&RegexCharClass::AddWord, ch == u'W');
    case u's':
    case u'S':
        return predefined(&RegexCharClass::AddSpace, ch == u'S');
    case u'd':
    case u'D':
        return predefined(&RegexCharClass::AddDigit, ch == u'D');
    case u'R':
        ++pos_;
        if (!scanOnly)
            SetUnit(std::make_unique<RegexNode>(K::NewlineSequence, options_));
        return true;
    case u'Q': {
        // PCRE's quotation: everything up to "\E" (or the end) is literal text.
        ++pos_;
        const int start = pos_;
        auto close = body_.find(u"\\E", start);
        const int end = close == std::u16string_view::npos ? End() : static_cast<int>(close);
        // Skips the two characters of "\E". Without one the quotation runs to the end of the
        // pattern and nothing is left to skip.
        pos_ = close == std::u16string_view::npos ? End() : end + 2;
        // An empty quotation leaves unit_ unset, which ScanRegex notices if a quantifier follows.
        // In the first pass the jump alone is enough, since it hides quoted parentheses from the
        // count.
        if (scanOnly || end == start)
            return true;
        // As after a literal run, a quantifier binds to the last character only.
        AddRun(start, end - start - 1);
        char16_t last = body_[end - 1];
        if (Has(RegexOptions::IgnoreCase))
            last = static_cast<char16_t>(u_tolower(last));
        SetUnit(RegexNode::MakeOne(K::One, options_, last));
        return true;
    }
    case u'E':
        // A "\E" without its "\Q" means nothing.
        ++pos_;
        return true;
    case u'p':
    case u'P': {
        ++pos_;
        // The first pass steps over the letter alone. A following "{L}" then goes by as plain
        // characters that the count ignores.
        if (scanOnly)
            return true;
        std::u16string name = ParseProperty();
        // The name is checked here before the set receives it, so that an unknown one is reported
        // with its place in the pattern.
        AddCategoryFromName(name, pos_);
        RegexCharClass set;
        set.AddCategoryFromName(name, ch == u'P', Has(RegexOptions::IgnoreCase));
        if (Has(RegexOptions::IgnoreCase))
            set.AddLowercase();
        SetUnit(RegexNode::MakeSet(K::Set, options_, std::move(set)));
        return true;
    }
    default:
        ScanBasicBackslash(scanOnly);
        return true;
    }
}

// Reads the remaining escapes. It first tries the forms that refer to a group and, if none is
// complete, goes back to backpos and reads a single character escape.
void RegexParser::ScanBasicBackslash(bool scanOnly) {
    const int backpos = pos_;
    char16_t close = 0;
    bool angled = false;
    char16_t ch = body_[pos_];
    auto reference = [&](int number) {
        if (!scanOnly)
            SetUnit(std::make_unique<RegexNode>(RegexNode::Kind::Ref, options_, number));
    };
    if (ch == u'k') {
        if (CharsRight() >= 2) {
            ++pos_;
            ch = body_[pos_++];
            if (ch == u'<' || ch == u'\'' || ch == u'{') {
                angled = true;
                close = ch == u'<' ? u'>' : ch == u'{' ? u'}' : u'\'';
            }
        }
        if (!angled || CharsRight() <= 0)
            Fail(Resource::MalformedNameRef, pos_);
        ch = body_[pos_];
    } else if (ch == u'g') {
        ScanGReference(scanOnly);
        return;
    } else if ((ch == u'<' || ch == u'\'') && CharsRight() > 1) {
        angled = true;
        close = ch == u'\'' ? u'\'' : u'>';
        ++pos_;
        ch = body_[pos_];
    }

    if (angled && ch >= u'0' && ch <= u'9') {
        int number = ScanDecimal();
        if (pos_ < End() && body_[pos_++] == close) {
            if (!scanOnly && !IsCaptureSlot(number))
                Fail(Resource::UndefinedBackref, pos_, Decimal(number));
            reference(number);
            return;
        }
    } else if (!angled && ch >= u'1' && ch <= u'9') {
        int number = ScanDecimal();
        // In the first pass later groups are not known yet, so existence is not judged and
        // stepping over the digits is enough.
        if (scanOnly)
            return;
        if (IsCaptureSlot(number)) {
            reference(number);
            return;
        }
        if (number <= 9)
            Fail(Resource::UndefinedBackref, pos_, Decimal(number));
    } else if (angled && RegexCharClass::IsWordChar(ch)) {
        std::u16string name = ScanCapname();
        if (pos_ < End() && body_[pos_++] == close) {
            if (scanOnly)
                return;
            if (!IsCaptureName(name))
                Fail(Resource::UndefinedNameRef, pos_, name);
            reference(capNames_[name]);
            return;
        }
    }
    pos_ = backpos;
    char16_t literal = ScanCharEscape();
    if (Has(RegexOptions::IgnoreCase))
        literal = static_cast<char16_t>(u_tolower(literal));
    if (!scanOnly)
        SetUnit(RegexNode::MakeOne(RegexNode::Kind::One, options_, literal));
}

// Reads "\g" with the cursor on the "g". There is no way back to a literal: whatever does not fit
// one of the forms is an error, in the first pass too.
void RegexParser::ScanGReference(bool scanOnly) {
    // PCRE's "\g": "\gN", "\g-N", "\g{N}", "\g{-N}", "\g{name}" refer back; "\g<...>" and "\g'...'" call.
    const int backslash = pos_ - 1;
    ++pos_; // "g"
    char16_t close = 0;
    bool call = false;
    if (pos_ < End() && (body_[pos_] == u'{' || body_[pos_] == u'<' || body_[pos_] == u'\'')) {
        close = body_[pos_] == u'{' ? u'}' : body_[pos_] == u'<' ? u'>' : u'\'';
        call = body_[pos_] != u'{';
        ++pos_;
    }
    bool negative = false;
    bool positive = false;
    // A "+" is taken just for calls, which may go forward. In a back-reference it ends up at the
    // error below.
    if (pos_ < End() && (body_[pos_] == u'-' || (call && body_[pos_] == u'+'))) {
        negative = body_[pos_] == u'-';
        positive = !negative;
        ++pos_;
    }
    const auto kind = call ? RegexNode::Kind::Call : RegexNode::Kind::Ref;
    if (pos_ < End() && body_[pos_] >= u'0' && body_[pos_] <= u'9') {
        int number = ScanDecimal();
        if (close != 0 && (pos_ >= End() || body_[pos_++] != close))
            Fail(Resource::MalformedNameRef, pos_);
        // capturePositions_ is still being filled in the first pass, so a relative number could
        // not be resolved correctly yet.
        if (scanOnly)
            return;
        int target = number;
        bool found = IsCaptureSlot(number);
        if (negative || positive) {
            const auto before = std::lower_bound(capturePositions_.begin(), capturePositions_.end(), backslash) -
                                capturePositions_.begin();
            // In "(a)(b)\g{-1}" the groups start at 0 and 3 and the backslash stands at 6, so
            // before is 2 and the index is 1, which is group 2.
            const long long index = negative ? before - number : before + number - 1;
            found = number > 0 && index >= 0 && index < static_cast<long long>(capturePositions_.size());
            target = found ? captureNumbers_[index] : -1;
        }
        if (!found) {
            std::u16string text = (negative ? u"-" : positive ? u"+" : u"") + Decimal(number);
            if (call)
                Fail(Resource::UndefinedSubpattern, pos_, text);
            Fail(Resource::UndefinedBackref, pos_, text);
        }
        SetUnit(std::make_unique<RegexNode>(kind, options_, target));
        return;
    }
    // A name needs brackets and takes no sign. Without brackets nothing would show where it ends.
    if (close != 0 && !negative && !positive && pos_ < End() && RegexCharClass::IsWordChar(body_[pos_])) {
        std::u16string name = ScanCapname();
        if (pos_ >= End() || body_[pos_++] != close)
            Fail(Resource::MalformedNameRef, pos_);
        if (scanOnly)
            return;
        if (!IsCaptureName(name))
            Fail(call ? Resource::UndefinedSubpattern : Resource::UndefinedNameRef, pos_, name);
        SetUnit(std::make_unique<RegexNode>(kind, options_, capNames_[name]));
        return;
    }
    Fail(Resource::MalformedNameRef, pos_);
}

// Reads one escape as one UTF-16 unit and leaves the cursor behind it. It serves sets and, through
// ScanBasicBackslash, the rest of the pattern. The caller must make sure that a character follows
// the backslash.
char16_t RegexParser::ScanCharEscape() {
    const char16_t ch = body_[pos_++];
    if (ch >= u'0' && ch <= u'7') {
        --pos_;
        int value = 0;
        // Takes up to three octal digits, so "\1234" is "\123" and a plain "4". The mask below
        // keeps eight bits: "\777" is 511 and becomes 255.
        for (int i = 0; i < 3 && pos_ < End() && body_[pos_] >= u'0' && body_[pos_] <= u'7'; ++i)
            value = value * 8 + (body_[pos_++] - u'0');
        return static_cast<char16_t>(value & 0xFF);
    }
    switch (ch) {
    case u'x':
        return ScanHex();
    case u'u': {
        int value = 0;
        int digits = 0;
        for (; digits < 4 && pos_ < End() && IsHex(body_[pos_]); ++digits)
            value = value * 16 + HexDigitValue(body_[pos_++]);
        if (digits < 4)
            Fail(Resource::TooFewHex, pos_);
        return static_cast<char16_t>(value);
    }
    case u'a':
        return 0x07;
    // Just a set gets here with "\b". Outside one ScanBackslash has already read it as a word
    // boundary.
    case u'b':
        return 0x08;
    case u'e':
        return 0x1B;
    case u'f':
        return 0x0C;
    case u'n':
        return 0x0A;
    case u'r':
        return 0x0D;
    case u't':
        return 0x09;
    case u'v':
        return 0x0B;
    case u'c':
        return ScanControl();
    default:
        // The "X" modifier makes a letter without a meaning an error. Otherwise the letter stands
        // for itself, as do punctuation and the digits 8 and 9.
        if (Has(RegexOptions::PCRE_EXTRA) && IsAsciiLetter(ch))
            Fail(Resource::unrecognized_character_after_backslash, pos_ - 1, std::u16string(1, ch));
        return ch;
    }
}

char16_t RegexParser::ScanHex() {
    // PCRE reads "\x" with up to two digits, none at all included ("\x" is U+0000).
    if (pos_ < End() && body_[pos_] == u'{') {
        ++pos_;
        int value = 0;
        int digits = 0;
        for (; pos_ < End() && IsHex(body_[pos_]); ++digits) {
            value = value * 16 + HexDigitValue(body_[pos_++]);
            // Tested after the digit is consumed and before the loop counts it, so six digits pass
            // and a seventh is refused.
            if (digits == 6)
                Fail(Resource::TooFewHex, pos_);
            value &= 0xFFFFFF;
        }
        if (digits == 0)
            Fail(Resource::TooFewHex, pos_);
        if (pos_ >= End())
            Fail(Resource::TooFewHex, End());
        if (body_[pos_++] != u'}')
            Fail(Resource::TooFewHex, pos_);
        return static_cast<char16_t>(value & 0xFFFF);
    }
    int value = 0;
    // Stops at the first character that is no hex digit: "\x4G" gives 4 and leaves the "G".
    for (int i = 0; i < 2 && pos_ < End() && IsHex(body_[pos_]); ++i)
        value = value * 16 + HexDigitValue(body_[pos_++]);
    return static_cast<char16_t>(value);
}

char16_t RegexParser::ScanControl() {
    if (pos_ >= End())
        Fail(Resource::MissingControl, End());
    char16_t ch = body_[pos_++];
    // PCRE takes any printable ASCII character and flips its bit 6.
    if (ch < 0x20 || ch > 0x7E)
        Fail(Resource::UnrecognizedControl, pos_);
    // Raising small letters first makes "\ca" and "\cA" the same: 0x41 with 0x40 flipped is 0x01.
    // For "\c[" 0x5B becomes 0x1B, and for "\c?" 0x3F becomes 0x7F.
    if (ch >= u'a' && ch <= u'z')
        ch = static_cast<char16_t>(ch - 32);
    return static_cast<char16_t>(ch ^ 0x40);
}

// Reads the name after "\p" or "\P", either one letter or a name in braces, and leaves the cursor
// behind it. A leading "^" stays part of the result. "{}" returns an empty name, which
// AddCategoryFromName deals with.
std::u16string RegexParser::ParseProperty() {
    if (pos_ >= End())
        Fail(Resource::IncompleteSlashP, End());
    const char16_t ch = body_[pos_++];
    if (ch != u'{') {
        // PCRE compares property names ignoring case, so "\\pl" is "\\pL".
        char16_t upper = ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch;
        if (std::u16string_view(u"LMZSNPC").find(upper) == std::u16string_view::npos)
            Fail(Resource::MalformedSlashP, pos_);
        return std::u16string(1, upper);
    }
    const int start = pos_;
    // PCRE's negation "^" and its "sc:" and "bc=" forms are read along with the name.
    if (pos_ < End() && body_[pos_] == u'^')
        ++pos_;
    while (pos_ < End() && (RegexCharClass::IsWordChar(body_[pos_]) || body_[pos_] == u'-' || body_[pos_] == u':' ||
                            body_[pos_] == u'='))
        ++pos_;
    std::u16string name(body_.substr(start, pos_ - start));
    if (pos_ >= End())
        Fail(Resource::IncompleteSlashP, End());
    if (body_[pos_++] != u'}')
        Fail(Resource::IncompleteSlashP, pos_);
    return name;
}

void RegexParser::AddCategoryFromName(const std::u16string& name, int afterEscape) const {
    if (RegexCharClass::IsKnownProperty(name))
        return;
    // Only a braced name can be unknown: report its first character, or the "}" of an empty name.
    Fail(Resource::UnknownProperty, afterEscape - 1 - static_cast<int>(name.size()), name);
}

bool RegexParser::IsPosixClassStart(int at) const {
    // As PCRE decides it: "[:", "[." or "[=" whose terminator and "]" come before any other "]".
    const char16_t terminator = body_[at];
    if (terminator != u':' && terminator != u'.' && terminator != u'=')
        return false;
    for (int i = at + 1; i < End(); ++i) {
        char16_t c = body_[i];
        // An escaped "]" or backslash is skipped as a pair, so it neither ends the search nor
        // hides what follows.
        if (c == u'\\' && i + 1 < End() && (body_[i + 1] == u']' || body_[i + 1] == u'\\'))
            ++i;
        else if ((c == u'[' && i + 1 < End() && body_[i + 1] == terminator) || c == u']')
            return false;
        else if (c == terminator && i + 1 < End() && body_[i + 1] == u']')
            return true;
    }
    return false;
}

// Reads "[:name:]" with the cursor on the character after its "[". It must run just after
// IsPosixClassStart has said yes. In the first pass it moves the cursor to the end of the class
// and leaves the name and the range unjudged.
void RegexParser::ScanPosixClass(bool scanOnly, bool& inRange, RegexCharClass& set) {
    static constexpr std::u16string_view Names[] = {u"alpha", u"lower", u"upper", u"alnum", u"ascii",
                                                    u"blank", u"cntrl", u"digit", u"graph", u"print",
                                                    u"punct", u"space", u"word",  u"xdigit"};
    const char16_t terminator = body_[pos_];
    const int start = pos_ - 1;
    ++pos_;
    if (terminator != u':')
        Fail(Resource::PosixCollating, start);
    if (pos_ < End() && body_[pos_] == u'^')
        ++pos_;
    const int nameStart = pos_;
    // There is no test for the end of the pattern: IsPosixClassStart has already found a ":]"
    // ahead, and this loop stops there at the latest.
    while (body_[pos_] != u':' || body_[pos_ + 1] != u']')
        ++pos_;
    std::u16string name(body_.substr(nameStart, pos_ - nameStart));
    pos_ += 2;
    if (scanOnly)
        return;
    // A class cannot be the end of a range, so "[a-[:digit:]]" is refused.
    if (inRange)
        Fail(Resource::BadClassInCharRange, pos_, name);
    if (std::find(std::begin(Names), std::end(Names), name) == std::end(Names))
        Fail(Resource::UnknownPosixClass, nameStart, name);
    // The character before the name is "^" for a negated class and ":" otherwise.
    set.AddCategoryFromName(u"PosixClass", body_[nameStart - 1] == u'^', false);
}

// Reads a set with the cursor just behind its "[" and stops behind the "]". When a character is
// followed by a range "-", it waits in rangeFirst with inRange set, and the next character
// completes the range. With scanOnly the set is filled as well, but the first pass throws it away,
// and errors about ranges are left for the second pass.
RegexCharClass RegexParser::ScanCharClass(bool scanOnly) {
    RegexCharClass set;
    bool first = true;
    bool inRange = false;
    char16_t rangeFirst = 0;
    // PCRE steps over "\E" and empty "\Q\E" wherever they stand in a set.
    auto afterEmptyQuotes = [this](int i) {
        for (;;) {
            if (i + 1 < End() && body_[i] == u'\\' && body_[i + 1] == u'E')
                i += 2;
            else if (i + 3 < End() && body_.substr(i, 4) == u"\\Q\\E")
                i += 4;
            else
                return i;
        }
    };
    // Where a "-" at i makes the character before it a range's start, the position after that "-"; otherwise -1.
    auto afterRangeOperator = [this, &afterEmptyQuotes](int i) {
        i = afterEmptyQuotes(i);
        // The "-" is an operator just when something other than "]" follows. So "a" and "-" are
        // both plain in "[a-]".
        return i + 1 < End() && body_[i] == u'-' && body_[i + 1] != u']' ? i + 1 : -1;
    };
    // They do not count before the "^" or the leading "]" either: "[\E^]a]" is a negated set of "]" and "a".
    pos_ = afterEmptyQuotes(pos_);
    if (pos_ < End() && body_[pos_] == u'^') {
        pos_ = afterEmptyQuotes(pos_ + 1);
        set.SetNegated(true);
    }
    // first stays true for the first item alone, since continue runs this step as well. A "]" in
    // that place is a plain character: "[]a]" holds "]" and "a", and "[]" is unterminated.
    for (; pos_ < End(); first = false) {
        char16_t ch = body_[pos_++];
        if (ch == u']') {
            if (!first) {
                // A range still open here ("[a-\E]") was no range: its start and its "-" are plain characters.
                if (inRange) {
                    set.AddChar(rangeFirst);
                    set.AddChar(u'-');
                }
                // Comes last so that ranges and single characters are folded together, after the
                // whole set is known.
                if (!scanOnly && Has(RegexOptions::IgnoreCase))
                    set.AddLowercase();
                return set;
            }
        } else if (ch == u'\\' && pos_ < End()) {
            ch = body_[pos_++];
            switch (ch) {
            case u'D':
            case u'd':
            case u'S':
            case u's':
            case u'W':
            case u'w':
                if (!scanOnly && inRange)
                    Fail(Resource::BadClassInCharRange, pos_, std::u16string(1, ch));
                if ((ch | 0x20) == u'd')
                    set.AddDigit(ch == u'D');
                else if ((ch | 0x20) == u's')
                    set.AddSpace(ch == u'S');
                else
                    set.AddWord(ch == u'W');
                // A class escape goes straight to the next item, so a "-" after it is not a range
                // operator: "[\d-x]" holds the digits, "-" and "x".
                continue;
            case u'p':
            case u'P': {
                if (!scanOnly && inRange)
                    Fail(Resource::BadClassInCharRange, pos_, std::u16string(1, ch));
                // The name is read in both passes, as the cursor has to pass it, but just the
                // second one checks and adds it.
                std::u16string name = ParseProperty();
                if (!scanOnly) {
                    AddCategoryFromName(name, pos_);
                    set.AddCategoryFromName(name, ch == u'P', Has(RegexOptions::IgnoreCase));
                }
                continue;
            }
            case u'-':
                // An escaped hyphen is an ordinary character: it may start or end a range like any other.
                break;
            case u'Q': {
                // Quoted characters are literals that bound ranges like any other, but a quoted "-" is
                // never the range operator.
                auto close = body_.find(u"\\E", pos_);
                const int end = close == std::u16string_view::npos ? End() : static_cast<int>(close);
                const int quoteStart = pos_;
                bool endedRange = false;
                for (int i = pos_; i < end; ++i) {
                    const char16_t quoted = body_[i];
                    // Keeps whether the latest quoted character closed a range. Such a character
                    // can't also open one: in "[a-\Qz\E-9]" the "z" ends the first range, and the
                    // "-" after "\E" is plain.
                    endedRange = inRange;
                    if (inRange) {
                        inRange = false;
                        if (!scanOnly && quoted < rangeFirst)
                            Fail(Resource::ReversedCharRange, i + 1);
                        set.AddRange(rangeFirst, quoted);
                    } else {
                        // A quoted "-" lands here like other characters, so "[\Qa-z\E]" holds just
                        // "a", "-" and "z".
                        set.AddChar(quoted);
                    }
                }
                pos_ = close == std::u16string_view::npos ? End() : end + 2;
                // An unquoted "-" after the "\E" makes the last quoted character a range's start.
                if (const int after = afterRangeOperator(pos_); end > quoteStart && !endedRange && after >= 0) {
                    rangeFirst = body_[end - 1];
                    inRange = true;
                    pos_ = after;
                }
                continue;
            }
            case u'E':
                continue;
            case u'A':
            case u'B':
            case u'G':
            case u'K':
            case u'N':
            case u'R':
            case u'X':
            case u'Z':
            case u'k':
            case u'z':
                // Assertions, references and sequences have no place in a set: PCRE refuses them.
                Fail(Resource::unrecognized_character_after_backslash, pos_ - 1, std::u16string(1, ch));
            default:
                // Steps back so that ScanCharEscape sees the letter itself. The character it
                // returns goes through the range code below, which makes "[\x41-\x43]" the range
                // from "A" to "C". A digit is octal here and not a back-reference.
                --pos_;
                ch = ScanCharEscape();
                break;
            }
        } else if (ch == u'[' && pos_ < End() && IsPosixClassStart(pos_)) {
            ScanPosixClass(scanOnly, inRange, set);
            continue;
        }

        if (inRange) {
            inRange = false;
            // Equal ends are fine, so "[a-a]" is a range of one character. A reversed one such as
            // "[z-a]" is reported in the second pass.
            if (!scanOnly && ch < rangeFirst)
                Fail(Resource::ReversedCharRange, pos_);
            set.AddRange(rangeFirst, ch);
        } else if (const int after = afterRangeOperator(pos_); after >= 0) {
            // In "[a-c]" the "a" is held here and the cursor jumps over the "-" to the "c", which
            // the next round adds as the end of the range.
            rangeFirst = ch;
            inRange = true;
            pos_ = after;
        } else {
            set.AddChar(ch);
        }
    }
    // Reached when the pattern ends before a closing "]". Fail throws, so no set is returned from
    // here.
    Fail(Resource::UnterminatedBracket, End());
}

} // namespace ferntide::library::regularexpressions
