// Character-set knowledge the pattern checker needs: the word-character test
// (which also decides what a group name is) and the names "\p{...}" accepts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ferntide::library::regularexpressions {

/// One range of a set: both ends inclusive, 16-bit code units.
struct SingleRange {
    char16_t First;
    char16_t Last;
};

/// A character set: ranges, category codes and a negation flag.
class RegexCharClass {
public:
    /// Category code of white space by the platform's test.
    static constexpr char16_t SpaceConst = 100;
    /// Code of a named block, script or property whose members the checker does not list.
    static constexpr char16_t PropertyConst = 101;

    void AddRange(char16_t first, char16_t last);
    void AddChar(char16_t ch) { AddRange(ch, ch); }
    /// Adds the ranges and categories of another set that is not negated.
    void AddClass(const RegexCharClass& other);
    void AddDigit(bool negate);
    void AddSpace(bool negate);
    void AddWord(bool negate);
    /// Adds a category or property name already known to be valid ("\\p{...}").
    void AddCategoryFromName(std::u16string_view name, bool negate, bool caseInsensitive);
    /// Adds the lower-case images of the set's characters.
    void AddLowercase();
    void SetNegated(bool negate) { negate_ = negate; }

    bool IsNegated() const noexcept { return negate_; }
    const std::vector<SingleRange>& Ranges() const;
    const std::u16string& Categories() const noexcept { return categories_; }
    bool IsEmpty() const;
    /// One character, not negated, no categories.
    bool IsSingleton() const;
    /// The negation of one character.
    bool IsSingletonInverse() const;
    char16_t SingletonChar() const { return Ranges().front().First; }
    /// Exactly one plain range: not negated, no categories.
    bool IsSingleRange() const;
    /// The text form: flags, range count, category count, the range boundaries, the categories.
    std::u16string ToStringClass() const;

    /// Letters, non-spacing marks, decimal digits, connector punctuation, U+200C and U+200D.
    static bool IsWordChar(char16_t ch) noexcept;
    /// Decimal digit of any script (the category of "\d").
    static bool IsDigit(char16_t ch) noexcept;
    /// Any Unicode number category.
    static bool IsNumber(char16_t ch) noexcept;
    /// A letter of any of the five letter categories.
    static bool IsLetter(char16_t ch) noexcept;

    /// Whether `name` may follow "\p" or "\P": a general category name ("Lu", "L"), a name of the
    /// built-in block and script table, or a name PCRE itself knows (scripts, "Any", "Xan", binary
    /// properties, "sc:" and "bc:" forms), the latter compared loosely as PCRE does.
    static bool IsKnownProperty(std::u16string_view name);

private:
    void Canonicalize() const;

    mutable std::vector<SingleRange> ranges_;
    mutable bool canonical_ = true;
    std::u16string categories_;
    bool negate_ = false;
};

} // namespace ferntide::library::regularexpressions
