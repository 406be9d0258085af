// The texts of rejected patterns, by key. "{0}" is replaced by the item the
// message names.
#pragma once

#include <string>
#include <string_view>

namespace ferntide::library::regularexpressions {

// Pairs constant message templates with the one function that fills them in. A caller picks a
// template, hands it to Format with the item as UTF-16 text, and gets back a string of its own.
// The templates are views of string literals, so they stay valid for the whole run, and nothing
// here is mutable, so calls need no order. A template holds at most one "{0}", and Format fills no
// more than one, so a text that needs two items would need a change there.
struct Resource {
    static constexpr std::u16string_view modifier_unknown = u"Unknown modifier '{0}'";
    static constexpr std::u16string_view regular_expression_empty = u"Empty regular expression";
    static constexpr std::u16string_view delimiter_alnum_backslash = u"Delimiter must not be alphanumeric or backslash";
    static constexpr std::u16string_view preg_no_end_delimiter = u"No ending delimiter '{0}' found";
    static constexpr std::u16string_view TooManyParens = u"Too many )'s.";
    static constexpr std::u16string_view NotEnoughParens = u"Not enough )'s.";
    // The braces in "{x,y}" are literal text: Format looks only for the exact sequence "{0}".
    static constexpr std::u16string_view QuantifyAfterNothing = u"Quantifier {x,y} following nothing.";
    static constexpr std::u16string_view NestedQuantify = u"Nested quantifier '{0}'.";
    // For example, a{3,2} has x = 3 and y = 2, a minimum above the maximum.
    static constexpr std::u16string_view IllegalRange = u"Illegal {x,y} with x > y.";
    static constexpr std::u16string_view IllegalEndEscape = u"Illegal \\\\ at end of pattern.";
    static constexpr std::u16string_view UnterminatedComment = u"Unterminated (?#...) comment.";
    static constexpr std::u16string_view InvalidBacktrackingVerb =
        u"Invalid, unsupported or ill-formed backtracking verb '{0}'.";
    static constexpr std::u16string_view unrecognized_character_after_backslash =
        u"Unrecognized character '{0}' follows \\\\";
    static constexpr std::u16string_view TooFewHex = u"Insufficient hexadecimal digits.";
    static constexpr std::u16string_view MissingControl = u"Missing control character.";
    static constexpr std::u16string_view UnrecognizedControl = u"Unrecognized control character.";
    // Int32.MaxValue is 2147483647. RegexParser keeps capture numbers in int, so a larger number
    // has no place in its tables.
    static constexpr std::u16string_view CaptureGroupOutOfRange =
        u"Capture group numbers must be less than or equal to Int32.MaxValue.";
    // The item is a number but Format takes text, so the caller must convert it to decimal digits
    // first.
    static constexpr std::u16string_view UndefinedBackref = u"Reference to undefined group number {0}.";
    static constexpr std::u16string_view UndefinedNameRef = u"Reference to undefined group name '{0}'.";
    static constexpr std::u16string_view MalformedNameRef = u"Malformed \\\\k<...> named back reference.";
    static constexpr std::u16string_view UnrecognizedGrouping = u"Unrecognized grouping construct.";
    static constexpr std::u16string_view InvalidGroupName =
        u"Invalid group name: Group names must begin with a word character.";
    static constexpr std::u16string_view CapnumNotZero = u"Capture number cannot be zero.";
    static constexpr std::u16string_view UndefinedSubpattern = u"Reference to undefined subpattern {0}.";
    static constexpr std::u16string_view UndefinedReference = u"(?({0}) ) reference to undefined group.";
    static constexpr std::u16string_view MalformedReference = u"(?({0}) ) malformed.";
    static constexpr std::u16string_view AlternationCantHaveComment = u"Alternation conditions cannot be comments.";
    static constexpr std::u16string_view AlternationCantCapture =
        u"Alternation conditions do not capture and cannot be named.";
    // A conditional has a yes branch and an optional no branch, so (?(1)a|b) is complete and
    // (?(1)a|b|c) has one branch too many.
    static constexpr std::u16string_view TooManyAlternates = u"Too many | in (?()|).";
    static constexpr std::u16string_view DefineMoreThanOneBranch = u"DEFINE subpattern contains more than one branch.";
    // One name on two numbers, as in (?<a>x)(?<a>y); the item is the name.
    static constexpr std::u16string_view DuplicateSubpatternName =
        u"Two named subpatterns have the same name '{0}' (PCRE2_DUPNAMES not set).";
    // The converse: one number with two names, as in (?|(?<a>x)|(?<b>y)), where both branches
    // number their group 1. The item is the number.
    static constexpr std::u16string_view DifferentSubpatternNames =
        u"Different names for subpatterns of the same number ({0}) are not allowed.";
    static constexpr std::u16string_view UnterminatedBracket = u"Unterminated [] set.";
    // For example, [z-a], whose first character has the higher code.
    static constexpr std::u16string_view ReversedCharRange = u"[x-y] range in reverse order.";
    static constexpr std::u16string_view BadClassInCharRange = u"Cannot include class \\\\{0} in character range.";
    static constexpr std::u16string_view MalformedSlashP = u"Malformed \\\\p{X} character escape.";
    static constexpr std::u16string_view IncompleteSlashP = u"Incomplete \\\\p{X} character escape.";
    static constexpr std::u16string_view UnknownProperty = u"Unknown property '{0}'.";
    static constexpr std::u16string_view UnknownPosixClass = u"Unknown POSIX class name '{0}'.";
    // For example, [:alpha:] standing alone instead of inside a set, as in [[:alpha:]].
    static constexpr std::u16string_view PosixOutsideClass = u"POSIX named classes are supported only within a class.";
    static constexpr std::u16string_view PosixCollating = u"POSIX collating elements are not supported.";
    // "{}" without the zero is not a placeholder and stays in the message as written.
    static constexpr std::u16string_view QuantifierTooBig = u"Number too big in {} quantifier.";
    // PCRE refuses groups nested deeper than 250; so do we, which also bounds our own stacks.
    static constexpr std::u16string_view NestingTooDeep = u"Parentheses are too deeply nested.";

    /// The text with "{0}" replaced by `item`.
    static std::u16string Format(std::u16string_view text, std::u16string_view item) {
        // The template is a read-only view, so the replacement is made in an owned copy.
        std::u16string out(text);
        auto at = out.find(u"{0}");
        // Without a placeholder the text is returned unchanged and the item is ignored. Otherwise
        // the three characters of "{0}" give way to the item: modifier_unknown with "k" becomes
        // "Unknown modifier 'k'", and an empty item leaves just the quotes. The search is not
        // repeated, so a "{0}" inside the item itself stays as it is.
        if (at != std::u16string::npos)
            out.replace(at, 3, item);
        return out;
    }
};

} // namespace ferntide::library::regularexpressions
