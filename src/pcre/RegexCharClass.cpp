/*
 * Builds character sets and answers which property names and characters the pattern checker
 * accepts. A set collects ranges and category codes separately; ranges are appended as they come
 * and are sorted and merged only when a query needs them, with a flag telling whether that is
 * still due. Category codes are small numbers whose sign carries negation, and a pair of zeros
 * encloses codes that belong together. Name checks go from exact tables to a loose comparison that
 * ends in ICU's own property tables.
 */
#include "pcre/RegexCharClass.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string>

namespace ferntide::library::regularexpressions {
namespace {

// Holds the one-letter groups beside their two-letter members, because AddCategoryFromName expands
// a group by looking for the two-letter names with the same first letter.
constexpr std::array<std::u16string_view, 37> CategoryNames = {
    u"C",  u"Cc", u"Cf", u"Cn", u"Co", u"Cs", u"L",  u"Ll", u"Lm", u"Lo", u"Lt", u"Lu", u"M",
    u"Mc", u"Me", u"Mn", u"N",  u"Nd", u"Nl", u"No", u"P",  u"Pc", u"Pd", u"Pe", u"Pf", u"Pi",
    u"Po", u"Ps", u"S",  u"Sc", u"Sk", u"Sm", u"So", u"Z",  u"Zl", u"Zp", u"Zs"};

// Block and script names, sorted ordinally for the binary search.
constexpr std::array<std::u16string_view, 113> PropertyNames = {
    u"Arabic",
    u"Armenian",
    u"Bengali",
    u"Braille",
    u"Buhid",
    u"Cherokee",
    u"Cyrillic",
    u"Devanagari",
    u"Ethiopic",
    u"Georgian",
    u"Greek",
    u"Gujarati",
    u"Gurmukhi",
    u"Han",
    u"Hanunoo",
    u"Hebrew",
    u"Hiragana",
    u"IsAlphabeticPresentationForms",
    u"IsArabicPresentationForms-A",
    u"IsArabicPresentationForms-B",
    u"IsArrows",
    u"IsBasicLatin",
    u"IsBlockElements",
    u"IsBopomofo",
    u"IsBopomofoExtended",
    u"IsBoxDrawing",
    u"IsCJKCompatibility",
    u"IsCJKCompatibilityForms",
    u"IsCJKCompatibilityIdeographs",
    u"IsCJKRadicalsSupplement",
    u"IsCJKSymbolsandPunctuation",
    u"IsCJKUnifiedIdeographs",
    u"IsCJKUnifiedIdeographsExtensionA",
    u"IsCombiningDiacriticalMarks",
    u"IsCombiningDiacriticalMarksforSymbols",
    u"IsCombiningHalfMarks",
    u"IsCombiningMarksforSymbols",
    u"IsControlPictures",
    u"IsCurrencySymbols",
    u"IsCyrillicSupplement",
    u"IsDingbats",
    u"IsEnclosedAlphanumerics",
    u"IsEnclosedCJKLettersandMonths",
    u"IsGeneralPunctuation",
    u"IsGeometricShapes",
    u"IsGreekExtended",
    u"IsGreekandCoptic",
    u"IsHalfwidthandFullwidthForms",
    u"IsHangulCompatibilityJamo",
    u"IsHangulJamo",
    u"IsHangulSyllables",
    u"IsHighPrivateUseSurrogates",
    u"IsHighSurrogates",
    u"IsIPAExtensions",
    u"IsIdeographicDescriptionCharacters",
    u"IsKanbun",
    u"IsKangxiRadicals",
    u"IsKatakanaPhoneticExtensions",
    u"IsKhmerSymbols",
    u"IsLatin-1Supplement",
    u"IsLatinExtended-A",
    u"IsLatinExtended-B",
    u"IsLatinExtendedAdditional",
    u"IsLetterlikeSymbols",
    u"IsLowSurrogates",
    u"IsMathematicalOperators",
    u"IsMiscellaneousMathematicalSymbols-A",
    u"IsMiscellaneousMathematicalSymbols-B",
    u"IsMiscellaneousSymbols",
    u"IsMiscellaneousSymbolsandArrows",
    u"IsMiscellaneousTechnical",
    u"IsNumberForms",
    u"IsOpticalCharacterRecognition",
    u"IsPhoneticExtensions",
    u"IsPrivateUse",
    u"IsPrivateUseArea",
    u"IsSmallFormVariants",
    u"IsSpacingModifierLetters",
    u"IsSpecials",
    u"IsSuperscriptsandSubscripts",
    u"IsSupplementalArrows-A",
    u"IsSupplementalArrows-B",
    u"IsSupplementalMathematicalOperators",
    u"IsUnifiedCanadianAboriginalSyllabics",
    u"IsVariationSelectors",
    u"IsYiRadicals",
    u"IsYiSyllables",
    u"IsYijingHexagramSymbols",
    u"Kannada",
    u"Katakana",
    u"Khmer",
    u"Lao",
    u"Limbu",
    u"Malayalam",
    u"Mongolian",
    u"Myanmar",
    u"Ogham",
    u"Oriya",
    u"Runic",
    u"Sinhala",
    u"Syriac",
    u"Tagalog",
    u"Tagbanwa",
    u"Tai_Le",
    u"Tamil",
    u"Telugu",
    u"Thaana",
    u"Thai",
    u"Tibetan",
    u"_xmlC",
    u"_xmlD",
    u"_xmlI",
    u"_xmlW",
};
// The order is by code unit, so capitals come before the underscore and small letters. An entry
// put in the wrong place would be missed by the binary search, so the build stops instead.
static_assert(std::is_sorted(PropertyNames.begin(), PropertyNames.end()));

// PCRE compares property names ignoring case, spaces, hyphens and underscores.
std::string Loose(std::u16string_view name) {
    std::string out;
    for (char16_t ch : name) {
        if (ch == u' ' || ch == u'-' || ch == u'_')
            continue;
        // An empty result means no match: IsPcreName rejects it, so a single character outside
        // ASCII makes the whole name unknown.
        if (ch > 0x7F)
            return {};
        out.push_back(static_cast<char>(ch >= u'A' && ch <= u'Z' ? ch + 32 : ch));
    }
    return out;
}

bool IsPcreName(std::u16string_view name) {
    // A leading caret negates the property inside the braces, so "^Lu" is checked as "Lu". Only
    // one caret is removed.
    if (!name.empty() && name.front() == u'^')
        name.remove_prefix(1);
    std::string loose = Loose(name);
    if (loose.empty())
        return false;
    for (auto category : CategoryNames)
        if (Loose(category) == loose)
            return true;
    for (const char* special : {"any", "l&", "lc", "xan", "xps", "xsp", "xwd", "xuc"})
        if (loose == special)
            return true;
    // A separator selects the property to search: "sc:Greek" has become "sc:greek" and splits into
    // "sc" and "greek". With an unknown kind the name is refused, without trying the bare forms
    // below.
    auto colon = loose.find_first_of(":=");
    if (colon != std::string::npos) {
        std::string kind = loose.substr(0, colon);
        std::string value = loose.substr(colon + 1);
        if (kind == "sc" || kind == "script" || kind == "scx" || kind == "scriptextensions")
            return u_getPropertyValueEnum(UCHAR_SCRIPT, value.c_str()) != UCHAR_INVALID_CODE;
        if (kind == "bc" || kind == "bidiclass")
            return u_getPropertyValueEnum(UCHAR_BIDI_CLASS, value.c_str()) != UCHAR_INVALID_CODE;
        return false;
    }
    if (u_getPropertyValueEnum(UCHAR_SCRIPT, loose.c_str()) != UCHAR_INVALID_CODE)
        return true;
    // Needs more than the prefix itself: "bidi_al" arrives as "bidial" and is looked up as "al",
    // while a plain "bidi" falls through to the property lookup.
    if (loose.size() > 4 && loose.compare(0, 4, "bidi") == 0 &&
        u_getPropertyValueEnum(UCHAR_BIDI_CLASS, loose.c_str() + 4) != UCHAR_INVALID_CODE)
        return true;
    UProperty property = u_getPropertyEnum(loose.c_str());
    // ICU reports an unknown name as -1, which lies below the first binary property, so the range
    // test covers that case too. Properties that are not binary are refused.
    return property >= UCHAR_BINARY_START && property < UCHAR_BINARY_LIMIT;
}

} // namespace

namespace {

// Category codes: the platform's general-category number plus one.
char16_t CategoryCode(std::u16string_view name) {
    // The position in this list is the code, so the order must not change: "Lu" gives 1, "Nd"
    // gives 9, "Pc" gives 19 and "Cn" gives 30. AddDigit and AddWord use these numbers directly.
    static constexpr std::u16string_view Codes[] = {
        u"Lu", u"Ll", u"Lt", u"Lm", u"Lo", u"Mn", u"Mc", u"Me", u"Nd", u"Nl", u"No", u"Zs", u"Zl", u"Zp", u"Cc",
        u"Cf", u"Cs", u"Co", u"Pc", u"Pd", u"Ps", u"Pe", u"Pi", u"Pf", u"Po", u"Sm", u"Sc", u"Sk", u"So", u"Cn"};
    for (size_t i = 0; i < std::size(Codes); ++i)
        if (Codes[i] == name)
            return static_cast<char16_t>(i + 1);
    // Zero is free to mean "no such category" because the codes start at 1, which also gives each
    // code a distinct negative.
    return 0;
}

char16_t Negated(char16_t code, bool negate) {
    // The negative is stored as a 16-bit two's complement: 9 becomes 0xFFF7.
    return negate ? static_cast<char16_t>(-static_cast<int16_t>(code)) : code;
}

} // namespace

void RegexCharClass::AddRange(char16_t first, char16_t last) {
    // Neighbouring ranges merge too, so any second range calls for canonicalizing.
    if (!ranges_.empty())
        canonical_ = false;
    ranges_.push_back({first, last});
}

void RegexCharClass::AddClass(const RegexCharClass& other) {
    for (const auto& range : other.Ranges())
        AddRange(range.First, range.Last);
    // The codes are copied with their signs and enclosing zeros, but the other set's own negation
    // flag is not looked at.
    categories_ += other.categories_;
}

void RegexCharClass::AddDigit(bool negate) {
    categories_.push_back(Negated(9, negate));
}

void RegexCharClass::AddSpace(bool negate) {
    categories_.push_back(Negated(SpaceConst, negate));
}

void RegexCharClass::AddWord(bool negate) {
    // The zeros mark the codes between them as one group, here Lu, Ll, Lt, Lm, Lo, Mn, Nd and Pc.
    // With negation each code is negated on its own while the zeros stay as they are.
    categories_.push_back(0);
    for (char16_t code : {1, 2, 3, 4, 5, 6, 9, 19})
        categories_.push_back(Negated(code, negate));
    categories_.push_back(0);
}

void RegexCharClass::AddCategoryFromName(std::u16string_view name, bool negate, bool caseInsensitive) {
    // Without regard to case the three cased letter categories cannot be told apart, so any of
    // them is replaced by the group of all three, codes 1 to 3.
    if (caseInsensitive && (name == u"Ll" || name == u"Lu" || name == u"Lt"))
        name = u"__InternalRegexIgnoreCase__";
    if (name == u"__InternalRegexIgnoreCase__") {
        categories_.push_back(0);
        for (char16_t code : {1, 2, 3})
            categories_.push_back(Negated(code, negate));
        categories_.push_back(0);
        return;
    }
    if (name.size() == 2 && CategoryCode(name) != 0) {
        categories_.push_back(Negated(CategoryCode(name), negate));
        return;
    }
    if (name.size() == 1) {
        categories_.push_back(0);
        for (auto category : CategoryNames)
            if (category.size() == 2 && category[0] == name[0])
                categories_.push_back(Negated(CategoryCode(category), negate));
        if (name[0] == u'C')
            categories_.push_back(Negated(30, negate));
        categories_.push_back(0);
        return;
    }
    // What is left, such as a script name, keeps only the fact that some property was added. The
    // name itself is not stored, so two different scripts give the same code.
    categories_.push_back(Negated(PropertyConst, negate));
}

void RegexCharClass::AddLowercase() {
    Canonicalize();
    // The loop below appends to ranges_, which may move its storage, so it runs over a copy.
    // Appending leaves the first elements in place, so an index in the copy still names the same
    // range in ranges_.
    std::vector<SingleRange> original = ranges_;
    for (const auto& range : original) {
        if (range.First == range.Last) {
            auto lower = static_cast<char16_t>(u_tolower(range.First));
            // A single character is replaced, not joined, by its lower-case form, so a set of just
            // "K" becomes just "k" and still counts as a singleton.
            ranges_[&range - original.data()].First = ranges_[&range - original.data()].Last = lower;
            continue;
        }
        // The images of a long range: ASCII and Latin-1 by their fixed offset, the rest character by
        // character over a bounded stretch (nothing matches, so the set needs only be plausible).
        int last = std::min<int>(range.Last, range.First + 255);
        // The counter is an int because a char16_t would wrap to 0 after 0xFFFF and never end the
        // loop. For A to Z the 26 small letters are added one by one, and the range itself stays.
        for (int c = range.First; c <= last; ++c) {
            auto lower = static_cast<char16_t>(u_tolower(static_cast<UChar32>(c)));
            if (lower != c)
                AddChar(lower);
        }
    }
    // The in-place replacement above bypasses AddRange and can upset the order, so the flag has to
    // be cleared here.
    canonical_ = false;
}

const std::vector<SingleRange>& RegexCharClass::Ranges() const {
    Canonicalize();
    return ranges_;
}

void RegexCharClass::Canonicalize() const {
    if (canonical_)
        return;
    std::sort(ranges_.begin(), ranges_.end(),
              [](const SingleRange& a, const SingleRange& b) { return a.First < b.First; });
    std::vector<SingleRange> merged;
    for (const auto& range : ranges_) {
        // Ranges that overlap or touch are joined: a-c and d-f become a-f. The sum is done in int
        // so that an end of 0xFFFF does not wrap to 0. Taking the larger end keeps a-z whole when
        // c-d follows.
        if (!merged.empty() && range.First <= static_cast<int>(merged.back().Last) + 1)
            merged.back().Last = std::max(merged.back().Last, range.Last);
        else
            merged.push_back(range);
    }
    ranges_ = std::move(merged);
    canonical_ = true;
}

bool RegexCharClass::IsEmpty() const {
    // A negated set without ranges or categories excludes nothing, so it does not count as empty.
    // Merging cannot empty the list, so no canonicalizing is needed.
    return !negate_ && categories_.empty() && ranges_.empty();
}

bool RegexCharClass::IsSingleton() const {
    // Ranges() has to be called before ranges_ is read: it merges first, so a character added
    // twice still counts as one.
    return !negate_ && categories_.empty() && Ranges().size() == 1 && ranges_[0].First == ranges_[0].Last;
}

bool RegexCharClass::IsSingletonInverse() const {
    return negate_ && categories_.empty() && Ranges().size() == 1 && ranges_[0].First == ranges_[0].Last;
}

bool RegexCharClass::IsSingleRange() const {
    return !negate_ && categories_.empty() && Ranges().size() == 1;
}

std::u16string RegexCharClass::ToStringClass() const {
    std::u16string boundaries;
    for (const auto& range : Ranges()) {
        boundaries.push_back(range.First);
        // A range is written as its first character and the one after its last, so a-z gives 0x61
        // and 0x7B. A range up to 0xFFFF has no following character and leaves its end out, which
        // makes the number of boundaries odd.
        if (range.Last != 0xFFFF)
            boundaries.push_back(static_cast<char16_t>(range.Last + 1));
    }
    std::u16string out;
    out.push_back(negate_ ? 1 : 0);
    // This counts boundaries, not ranges: a-z alone gives 2.
    out.push_back(static_cast<char16_t>(boundaries.size()));
    out.push_back(static_cast<char16_t>(categories_.size()));
    out += boundaries;
    out += categories_;
    return out;
}

bool RegexCharClass::IsWordChar(char16_t ch) noexcept {
    if (ch < 0x80)
        return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_';
    if (ch == 0x200C || ch == 0x200D)
        return true;
    // Spacing marks are not in the list, in line with the codes AddWord uses. A lone surrogate has
    // a category of its own and so is no word character.
    switch (u_charType(ch)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

bool RegexCharClass::IsDigit(char16_t ch) noexcept {
    return ch < 0x80 ? (ch >= u'0' && ch <= u'9') : u_charType(ch) == U_DECIMAL_DIGIT_NUMBER;
}

bool RegexCharClass::IsNumber(char16_t ch) noexcept {
    if (ch < 0x80)
        return ch >= u'0' && ch <= u'9';
    auto type = u_charType(ch);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool RegexCharClass::IsLetter(char16_t ch) noexcept {
    if (ch < 0x80)
        return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
    auto type = u_charType(ch);
    return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
           type == U_MODIFIER_LETTER || type == U_OTHER_LETTER;
}

bool RegexCharClass::IsKnownProperty(std::u16string_view name) {
    // The two built-in tables are compared exactly, case included. A spelling such as "greek"
    // fails both and is accepted only by the loose check at the end.
    if (std::find(CategoryNames.begin(), CategoryNames.end(), name) != CategoryNames.end())
        return true;
    if (std::binary_search(PropertyNames.begin(), PropertyNames.end(), name))
        return true;
    return IsPcreName(name);
}

} // namespace ferntide::library::regularexpressions
