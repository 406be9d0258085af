// Differential check against PHP 8.2: the constant patterns of preg_* calls
// found in the PHP corpora, and one-character mutations of them, must get
// PHP's verdict, and where both reject, PHP's offset. Every difference left is
// a deliberate one, catalogued below with its reason.
#include "pcre/Regex.h"
#include "pcre/RegexParseException.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rx = ferntide::library::regularexpressions;

namespace {

// One line of the oracle's output: a pattern and what PHP made of it.
struct OracleCase {
    std::string Pattern; // UTF-8, as PHP saw it
    // With "plain", PHP's rejection carries no offset to compare, so only the verdict counts.
    std::string Verdict; // ok | offset | plain
    int Offset;          // byte offset into the body, when Verdict is "offset"
    std::string Message;
};

// Our result for the same pattern; an accepted one keeps the defaults, with no offset and an empty
// message.
struct Ours {
    bool Rejected = false;
    std::optional<int> Offset;
    std::string Message;
};

// Collects six bits per character and emits a byte whenever eight are ready. "L2Ev" becomes "/a/".
std::string DecodeBase64(const std::string& in) {
    static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int value = 0;
    // Holds the number of waiting bits minus eight, so zero or more means that a byte is complete.
    // For "L2Ev" it runs -2, 4, 2, 0 after each addition, giving three bytes.
    int bits = -8;
    for (char c : in) {
        auto at = chars.find(c);
        // The padding character "=" is not in the alphabet, so it ends the decoding.
        if (at == std::string::npos)
            break;
        value = (value << 6) + static_cast<int>(at);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// Runs the PHP script over the corpora and parses its output, one case per line with four fields
// separated by tabs. If the pipe cannot be opened the list is empty, which the test's minimum
// count turns into a failure.
std::vector<OracleCase> RunOracle() {
    std::string command = "php " QV_SOURCE_DIR "/tests/pcre/PcreOracle.php /usr/share/php /usr/share/wordpress "
                          "/usr/share/mediawiki";
    std::vector<OracleCase> cases;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return cases;
    std::string line;
    char buffer[65536];
    while (fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        // A line longer than the buffer arrives in pieces, so they are gathered until the newline
        // shows up.
        if (line.empty() || line.back() != '\n')
            continue;
        line.pop_back();
        std::vector<std::string> fields;
        size_t start = 0;
        // Only the first three tabs separate fields. The message takes the rest of the line and
        // may itself contain tabs.
        for (int i = 0; i < 3; ++i) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            start = tab == std::string::npos ? line.size() : tab + 1;
        }
        fields.push_back(line.substr(start));
        // The third field must be a number whatever the verdict, since std::stoi throws on
        // anything else.
        cases.push_back({DecodeBase64(fields[0]), fields[1], std::stoi(fields[2]), fields[3]});
        line.clear();
    }
    pclose(pipe);
    return cases;
}

// PHP's offset counts bytes of the body (after the leading white space and the
// opening delimiter); ours counts UTF-16 units of the whole pattern.
int ToOurOffset(const std::string& pattern, int byteOffset) {
    // For " /é(/" and byte offset 3, the body starts at byte 2, so the prefix is the five bytes of
    // " /é(", which make 4 UTF-16 units.
    size_t start = 0;
    while (start < pattern.size() && (pattern[start] == ' ' || (pattern[start] >= '\t' && pattern[start] <= '\r')))
        ++start;
    ++start;
    // Clamped because start can already lie past the end when the pattern is nothing but white
    // space.
    std::string before = pattern.substr(0, std::min(pattern.size(), start + byteOffset));
    return static_cast<int>(quorvale::text::Utf8ToUtf16(before).size());
}

// Only a parse exception counts as a rejection; any other exception escapes and fails the test.
Ours Check(const std::u16string& pattern) {
    Ours ours;
    try {
        rx::Regex regex(pattern);
    } catch (const rx::RegexParseException& e) {
        ours.Rejected = true;
        ours.Offset = e.Offset();
        ours.Message = e.what();
    }
    return ours;
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// One catalogue entry: Applies decides whether a mismatch is of this kind, and Name is the key
// under which the test counts it.
struct Difference {
    const char* Name;
    const char* Reason;
    std::function<bool(const OracleCase&, const Ours&)> Applies;
};

// The test settles agreeing verdicts first, so for entries that need both sides to reject, what
// remains is a differing offset.
bool BothReject(const OracleCase& c, const Ours& ours) {
    return ours.Rejected && c.Verdict != "ok";
}
bool PhpSays(const OracleCase& c, const char* part) {
    return c.Verdict != "ok" && Contains(c.Message, part);
}
bool OursSays(const Ours& ours, const char* part) {
    return ours.Rejected && Contains(ours.Message, part);
}

// The deliberate differences: each names the behaviour of ours that PHP does not share, and why.
const std::vector<Difference>& Catalogue() {
    // Order matters, since the first entry that applies takes the case. The list is static, so
    // pointers to its entries stay valid after the loop that finds them.
    static const std::vector<Difference> differences = {
        {"offset just after the fault",
         "most faults are placed just after the character that shows them; PCRE places them at it",
         [](const OracleCase& c, const Ours& o) {
             // Exactly one unit of distance is allowed. With PHP's offset 2 in "/a(b/", ours must
             // be 4, as PHP's place converts to 3.
             return BothReject(c, o) && c.Verdict == "offset" && o.Offset &&
                    *o.Offset == ToOurOffset(c.Pattern, c.Offset) + 1;
         }},
        {"letter escapes PCRE does not know",
         "a backslash before a letter without a meaning stands for the letter (\"\\q\" is \"q\") unless the "
         "modifier X is given, and \"\\uHHHH\" is a code unit; PCRE refuses both",
         [](const OracleCase& c, const Ours& o) {
             // Ours may accept the pattern, or reject it only for too few hexadecimal digits; any
             // other complaint of ours is not covered here.
             return (PhpSays(c, "unrecognized character follows \\") || PhpSays(c, "PCRE2 does not support") ||
                     PhpSays(c, "missing opening brace after \\o")) &&
                    (!o.Rejected || OursSays(o, "Insufficient hexadecimal digits"));
         }},
        {"wide code points without UTF mode",
         "\"\\x{...}\" is kept to 16 bits whatever the modifiers, and octal escapes to 8 bits",
         [](const OracleCase& c, const Ours& o) {
             // A reversed range counts only if the pattern has a "\x{", whose value may be what
             // puts the range in order for us.
             return !o.Rejected && (PhpSays(c, "is too large") || PhpSays(c, "octal value is greater") ||
                                    (PhpSays(c, "range out of order") && Contains(c.Pattern, "\\x{")));
         }},
        {"class escape before a hyphen", "\"[\\d-z]\" is \"\\d\", \"-\" and \"z\"; PCRE calls it an invalid range",
         [](const OracleCase& c, const Ours& o) {
             // Having read past the hyphen, ours may still stop at another fault in the pattern,
             // so two such messages are let through.
             return PhpSays(c, "invalid range in character class") &&
                    (!o.Rejected || OursSays(o, "Unterminated [] set") || OursSays(o, "follows \\"));
         }},
        {"\"+\" among inline options", "\"(?+i)\" sets options as \"(?i)\" does; PCRE wants a digit after \"(?+\"",
         [](const OracleCase& c, const Ours& o) {
             return PhpSays(c, "digit expected after (?+") &&
                    (!o.Rejected || OursSays(o, "Unrecognized grouping construct"));
         }},
        {"class checks wait for the pre-pass",
         "the capture pre-pass steps over the whole pattern first, so an unclosed class or a reference to a "
         "missing group is reported before an earlier fault PCRE finds first",
         [](const OracleCase& c, const Ours& o) {
             // Judged by our message alone: PHP may name a different fault at any offset.
             return BothReject(c, o) && (OursSays(o, "Unterminated [] set") || OursSays(o, "Reference to undefined"));
         }},
        {"place of property-escape faults",
         "an unknown property name is placed at its first character, an unclosed \"\\p{\" where the name ends",
         [](const OracleCase& c, const Ours& o) {
             return BothReject(c, o) && (OursSays(o, "Unknown property") || OursSays(o, "\\p{X} character escape"));
         }},
        {"place of condition and \\k faults",
         "a condition that is no assertion is placed at its \"(\", a \"\\k\" that ends the pattern at the \"k\"",
         [](const OracleCase& c, const Ours& o) {
             return BothReject(c, o) && (OursSays(o, "Alternation conditions") || OursSays(o, "Malformed \\\\k"));
         }},
        {"place of verb and option faults",
         "a bad verb is placed just after its run of capitals, a bad option run after the character that stops it",
         [](const OracleCase& c, const Ours& o) {
             return BothReject(c, o) && (OursSays(o, "backtracking verb") || OursSays(o, "Unrecognized grouping"));
         }},
        {"place of quantifier and range faults",
         "a braced quantifier with nothing before it is placed after its \"{\", a reversed range after its end, "
         "whatever escape wrote that end; PCRE places both elsewhere",
         [](const OracleCase& c, const Ours& o) {
             // "follows \" is included because the end of a range can be written as an escape that
             // we refuse.
             return BothReject(c, o) && (OursSays(o, "Quantifier {x,y} following nothing") ||
                                         OursSays(o, "range in reverse order") || OursSays(o, "follows \\"));
         }},
        {"lookbehind of varying length", "lookbehind lengths are not checked (that needs a matcher's analysis)",
         [](const OracleCase& c, const Ours& o) { return !o.Rejected && PhpSays(c, "lookbehind assertion is not"); }},
    };
    return differences;
}

TEST(PcreOracleTest, CorpusPatternsAndMutationsGetPhpsVerdict) {
    auto cases = RunOracle();
    // Without this, an oracle that printed nothing would let the test pass with no pattern
    // checked.
    ASSERT_GT(cases.size(), 1000u) << "the PHP oracle produced too few patterns";
    std::map<std::string, int> catalogued;
    std::vector<std::string> unexplained;
    int agreeing = 0;
    for (const auto& c : cases) {
        Ours ours = Check(quorvale::text::Utf8ToUtf16(c.Pattern));
        bool phpRejects = c.Verdict != "ok";
        bool same = ours.Rejected == phpRejects;
        // Offsets are compared only when both sides give one; otherwise two rejections are
        // agreement enough.
        if (same && phpRejects && c.Verdict == "offset" && ours.Offset)
            same = *ours.Offset == ToOurOffset(c.Pattern, c.Offset);
        if (same) {
            ++agreeing;
            continue;
        }
        const Difference* known = nullptr;
        // Reached only by mismatches. An entry is excused and counted, and a case that no entry
        // covers ends up in the failure report.
        for (const auto& d : Catalogue())
            if (d.Applies(c, ours)) {
                known = &d;
                break;
            }
        if (known) {
            ++catalogued[known->Name];
            continue;
        }
        std::string line = c.Pattern + "  php: " + (phpRejects ? c.Message : "ok") + "  ours: " +
                           (ours.Rejected ? ours.Message + " @" + std::to_string(ours.Offset.value_or(-1)) : "ok");
        // PHP's offset is converted to our units, so that the two places in the line can be
        // compared directly.
        if (c.Verdict == "offset")
            line += " (php @" + std::to_string(ToOurOffset(c.Pattern, c.Offset)) + ")";
        unexplained.push_back(line);
    }
    for (auto& [name, count] : catalogued)
        std::printf("catalogued difference %-40s %d\n", name.c_str(), count);
    std::printf("agreeing %d of %zu\n", agreeing, cases.size());
    std::string report;
    // At most 200 lines are printed, but the failure message still gives the full number.
    for (size_t i = 0; i < unexplained.size() && i < 200; ++i)
        report += unexplained[i] + "\n";
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " uncatalogued differences:\n" << report;
}

} // namespace
