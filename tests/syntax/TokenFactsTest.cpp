/*
 * Pins down the lookup tables that connect tokens, lexer states, modifiers, operations and
 * language levels. Most tests pair a table of expected results with a sweep over raw numeric
 * values, so a value that is not listed must give the negative answer too. The lookups differ in
 * how they report failure: some return an error or empty value, some return false and reset their
 * outputs, and some throw ArgumentException. The tests share no state and can run in any order.
 */
#include "syntax/LanguageFeatures.h"
#include "syntax/SyntaxFacts.h"
#include "syntax/TokensExtension.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

using namespace quorvale::php::syntax;
using ast::Operations;
using ast::PseudoConstUseTypes;
using L = LexicalStates;
using T = Tokens;

TEST(TokenFactsTest, StringStates) {
    // Only the states listed here count as inside a string; the loop casts raw numbers, so each
    // other value from -1 to 21 has to be rejected.
    const std::map<L, bool> inString = {
        {L::ST_DOUBLE_QUOTES, true}, {L::ST_BACKQUOTE, true}, {L::ST_HEREDOC, true},
        {L::ST_IN_STRING, true},     {L::ST_IN_SHELL, true},  {L::ST_IN_HEREDOC, true},
    };
    for (int32_t s = -1; s <= 21; ++s) {
        auto state = static_cast<L>(s);
        EXPECT_EQ(TokensExtension::IsInString(state), inString.count(state) != 0) << s;
    }
}

// The two lexer queries the classification reads.
struct FakeLexer {
    // The member functions are enough for the templated or duck-typed use below: no base class is
    // needed, only these two names.
    L current;
    int32_t previous; // -1: empty state stack
    L CurrentLexicalState() const { return current; }
    int32_t PreviousLexicalState() const { return previous; }
};

// The same token gets a different category depending on where the lexer stands: a closing brace is
// a delimiter in code but StringCode when it ends an interpolation.
TEST(TokenFactsTest, CategoryFollowsTheLexerState) {
    FakeLexer inInterpolation{L::ST_IN_STRING, static_cast<int32_t>(L::ST_DOUBLE_QUOTES)};
    FakeLexer inCode{L::ST_IN_SCRIPTING, -1};
    FakeLexer inHeredoc{L::ST_IN_HEREDOC, static_cast<int32_t>(L::ST_HEREDOC)};
    // While looking for a property, the current state does not tell whether the access sits in a
    // string, so the state beneath it on the stack decides. The name b in "$a->b" is String, and
    // in plain code it is Identifier.
    FakeLexer propertyInString{L::ST_LOOKING_FOR_PROPERTY, static_cast<int32_t>(L::ST_IN_STRING)};
    FakeLexer propertyInCode{L::ST_LOOKING_FOR_PROPERTY, static_cast<int32_t>(L::ST_IN_SCRIPTING)};
    // With nothing on the stack there is no outer string, so -1 must not be taken for a state.
    FakeLexer propertyEmptyStack{L::ST_LOOKING_FOR_PROPERTY, -1};

    EXPECT_EQ(TokensExtension::GetTokenCategory(T::T_RBRACE, inInterpolation), TokenCategory::StringCode);
    EXPECT_EQ(TokensExtension::GetTokenCategory(T::T_RBRACE, inCode), TokenCategory::Delimiter);
    EXPECT_EQ(TokensExtension::GetTokenCategory(T::T_VARIABLE, inHeredoc), TokenCategory::StringCode);
    EXPECT_EQ(TokensExtension::GetTokenCategory(T::T_STRING, propertyInString), TokenCategory::String);
    EXPECT_EQ(TokensExtension::GetTokenCategory(T::T_STRING, propertyInCode), TokenCategory::Identifier);
    EXPECT_FALSE(TokensExtension::IsInString(propertyEmptyStack));
    EXPECT_TRUE(TokensExtension::IsInString(propertyInString));
}

TEST(TokenFactsTest, Casts) {
    for (int32_t code = 0; code <= 401; ++code) {
        // The cast tokens are not one contiguous block: 302 and 303 lie between them and are not
        // casts, so a single range check from 296 to 304 would be wrong.
        bool cast = (code >= 296 && code <= 301) || code == 304;
        EXPECT_EQ(TokensExtension::IsCast(static_cast<T>(code)), cast) << code;
    }
}

// Builds attribute values from raw bits, which lets the tests pass combinations and unused bits
// that no enumerator needs to name.
PhpMemberAttributes Attrs(int32_t value) {
    return static_cast<PhpMemberAttributes>(value);
}

TEST(TokenFactsTest, MemberAttributeKeywords) {
    // AsToken matches the whole value and not single bits. Public is the value 0 and has no bit of
    // its own, so it is recognised only when nothing else is set.
    const std::pair<int32_t, T> single[] = {
        {0, T::T_PUBLIC},
        {1, T::T_PRIVATE},
        {2, T::T_PROTECTED},
        {4, T::T_READONLY},
        {8, T::T_STATIC},
        {0x20, T::T_ABSTRACT},
        {0x40, T::T_FINAL},
        {0x80, T::T_INTERFACE},
        {0x100, T::T_TRAIT},
        {0x400, T::T_ENUM},
        {0x1000, T::T_PUBLIC_SET},
        {0x2000, T::T_PRIVATE_SET},
        {0x4000, T::T_PROTECTED_SET},
    };
    for (auto [attributes, token] : single)
        EXPECT_EQ(TokensExtension::AsToken(Attrs(attributes)), token) << attributes;
    // Combinations, the two visibility bits together, unused bits and the sign bit.
    for (int32_t other : {1 | 8, 3, 0x10, 0x200, 0x800, -0x8000, -1})
        EXPECT_EQ(TokensExtension::AsToken(Attrs(other)), T::T_ERROR) << other;

    // Unlike AsToken, this lookup ignores bits that do not name a kind of type: 0x80 | 0x20 is
    // 0xA0, an abstract interface, and still gives T_INTERFACE.
    EXPECT_EQ(TokensExtension::AsTypeKeywordToken(Attrs(0x80 | 0x20)), T::T_INTERFACE);
    EXPECT_EQ(TokensExtension::AsTypeKeywordToken(Attrs(0x100)), T::T_TRAIT);
    EXPECT_EQ(TokensExtension::AsTypeKeywordToken(Attrs(0x400 | 0x40)), T::T_ENUM);
    // Final says nothing about the kind, so the result falls back to T_CLASS, as it does when two
    // kinds are set at once.
    EXPECT_EQ(TokensExtension::AsTypeKeywordToken(Attrs(0x40)), T::T_CLASS);
    EXPECT_EQ(TokensExtension::AsTypeKeywordToken(Attrs(0x80 | 0x100)), T::T_CLASS); // no single kind
}

TEST(TokenFactsTest, Visibility) {
    EXPECT_EQ(SyntaxFacts::VisibilityString(Attrs(0)), u"public");
    EXPECT_EQ(SyntaxFacts::VisibilityString(Attrs(1)), u"private");
    // The static bit plays no part: 2 | 8 is 10, and its visibility bits still read as protected.
    EXPECT_EQ(SyntaxFacts::VisibilityString(Attrs(2 | 8)), u"protected");
    // Private and protected together name no visibility, and the text falls back to public, where
    // AsToken gives T_ERROR for the same value.
    EXPECT_EQ(SyntaxFacts::VisibilityString(Attrs(3)), u"public");
}

TEST(TokenFactsTest, AliasKindWords) {
    EXPECT_EQ(SyntaxFacts::GetAliasKindText(AliasKind::Type), u"");
    EXPECT_EQ(SyntaxFacts::GetAliasKindText(AliasKind::Function), u"function");
    EXPECT_EQ(SyntaxFacts::GetAliasKindText(AliasKind::Constant), u"const");
    // An undefined kind gives the same empty text as Type and does not throw.
    EXPECT_EQ(SyntaxFacts::GetAliasKindText(static_cast<AliasKind>(7)), u"");
}

TEST(TokenFactsTest, ModifierWords) {
    struct Case {
        std::u16string_view text;
        T token;
        ModifierKind kind;
    };
    // The mixed spellings show that matching ignores case, also inside the "(set)" suffix.
    const Case recognised[] = {
        {u"final", T::T_FINAL, ModifierKind::Inheritance},
        {u"ABSTRACT", T::T_ABSTRACT, ModifierKind::Inheritance},
        {u"Public", T::T_PUBLIC, ModifierKind::Visibility},
        {u"private", T::T_PRIVATE, ModifierKind::Visibility},
        {u"protected", T::T_PROTECTED, ModifierKind::Visibility},
        {u"static", T::T_STATIC, ModifierKind::Storage},
        {u"Readonly", T::T_READONLY, ModifierKind::Storage},
        {u"PUBLIC(SET)", T::T_PUBLIC_SET, ModifierKind::SetVisibility},
        {u"private(set)", T::T_PRIVATE_SET, ModifierKind::SetVisibility},
        {u"Protected(Set)", T::T_PROTECTED_SET, ModifierKind::SetVisibility},
    };
    for (const auto& c : recognised) {
        // Fresh variables for each case keep a result of the previous word from passing as this
        // one's.
        T token{};
        ModifierKind kind{};
        EXPECT_TRUE(SyntaxFacts::TryGetModifierKind(c.text, token, kind));
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(kind, c.kind);
    }
    // Near misses: a space before the parenthesis, one letter short, one too many, the wrong
    // brackets, and a dotless i that must not be folded to an ASCII i.
    for (std::u16string_view text :
         {u"public (set)", u"publi", u"publics", u"", u"var", u"public[set]", u"pub\u0131ic"}) {
        // Both outputs start with values that a failed lookup must not leave behind, so the checks
        // below prove that they are reset.
        T token = T::T_CLASS;
        ModifierKind kind = ModifierKind::Storage;
        EXPECT_FALSE(SyntaxFacts::TryGetModifierKind(text, token, kind));
        EXPECT_EQ(token, T::END);
        EXPECT_EQ(kind, ModifierKind::None);
    }
    EXPECT_EQ(SyntaxFacts::GetModifierKind(T::T_VAR), ModifierKind::None);
    EXPECT_EQ(SyntaxFacts::GetModifierKind(T::T_CONST), ModifierKind::None);
}

TEST(TokenFactsTest, PseudoConstants) {
    const std::pair<PseudoConstUseTypes, T> kinds[] = {
        {PseudoConstUseTypes::Line, T::T_LINE},
        {PseudoConstUseTypes::File, T::T_FILE},
        {PseudoConstUseTypes::Class, T::T_CLASS_C},
        {PseudoConstUseTypes::Trait, T::T_TRAIT_C},
        {PseudoConstUseTypes::Function, T::T_FUNC_C},
        {PseudoConstUseTypes::Method, T::T_METHOD_C},
        {PseudoConstUseTypes::Property, T::T_PROPERTY_C},
        {PseudoConstUseTypes::Namespace, T::T_NS_C},
        {PseudoConstUseTypes::Dir, T::T_DIR},
    };
    for (auto [type, expected] : kinds) {
        // Starts from a default token so that the lookup itself has to supply the expected one.
        T token{};
        EXPECT_TRUE(SyntaxFacts::TryGetPseudoConstUseToken(type, token));
        EXPECT_EQ(token, expected);
        EXPECT_EQ(SyntaxFacts::GetPseudoConstUseToken(type), expected);
    }
    // T_LINE is a valid answer for another kind, so leaving it untouched on failure would look
    // like success to a caller that ignores the result.
    T token = T::T_LINE;
    EXPECT_FALSE(SyntaxFacts::TryGetPseudoConstUseToken(static_cast<PseudoConstUseTypes>(9), token));
    EXPECT_EQ(token, T::END);
    // The form without an output parameter has no way to return failure and throws instead.
    EXPECT_THROW(SyntaxFacts::GetPseudoConstUseToken(static_cast<PseudoConstUseTypes>(-1)),
                 quorvale::ArgumentException);
}

// Turns the exception for an operation without a token into an empty optional, so the sweep can
// compare both outcomes in the same way. Only ArgumentException is caught; another exception type
// would still fail the test.
std::optional<T> OperationToken(Operations operation) {
    try {
        return SyntaxFacts::GetOperationToken(operation);
    } catch (const quorvale::ArgumentException&) {
        return std::nullopt;
    }
}

TEST(TokenFactsTest, OperationTokensForEveryOperation) {
    using O = Operations;
    // Several operations share a token, so the mapping cannot be reversed: unary Plus and binary
    // Add both give T_PLUS, and the eight integer casts all give T_INT_CAST. AssignRef gives T_EQ
    // like AssignValue, so a caller that prints code must write the ampersand itself.
    const std::map<O, T> written = {
        {O::Plus, T::T_PLUS},
        {O::Add, T::T_PLUS},
        {O::Minus, T::T_MINUS},
        {O::Sub, T::T_MINUS},
        {O::LogicNegation, T::T_EXCLAM},
        {O::BitNegation, T::T_TILDE},
        {O::AtSign, T::T_AT},
        {O::Print, T::T_PRINT},
        {O::Clone, T::T_CLONE},
        {O::Match, T::T_MATCH},
        {O::BoolCast, T::T_BOOL_CAST},
        {O::Int8Cast, T::T_INT_CAST},
        {O::Int16Cast, T::T_INT_CAST},
        {O::Int32Cast, T::T_INT_CAST},
        {O::Int64Cast, T::T_INT_CAST},
        {O::UInt8Cast, T::T_INT_CAST},
        {O::UInt16Cast, T::T_INT_CAST},
        {O::UInt32Cast, T::T_INT_CAST},
        {O::UInt64Cast, T::T_INT_CAST},
        {O::DoubleCast, T::T_DOUBLE_CAST},
        {O::FloatCast, T::T_DOUBLE_CAST},
        {O::DecimalCast, T::T_DOUBLE_CAST},
        {O::StringCast, T::T_STRING_CAST},
        {O::BinaryCast, T::T_STRING_CAST},
        {O::UnicodeCast, T::T_STRING_CAST},
        {O::ObjectCast, T::T_OBJECT_CAST},
        {O::ArrayCast, T::T_ARRAY_CAST},
        {O::UnsetCast, T::T_UNSET_CAST},
        {O::VoidCast, T::T_VOID_CAST},
        {O::Xor, T::T_LOGICAL_XOR},
        {O::Or, T::T_BOOLEAN_OR},
        {O::And, T::T_BOOLEAN_AND},
        {O::BitOr, T::T_PIPE},
        {O::BitXor, T::T_CARET},
        {O::BitAnd, T::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG},
        {O::Equal, T::T_IS_EQUAL},
        {O::NotEqual, T::T_IS_NOT_EQUAL},
        {O::Identical, T::T_IS_IDENTICAL},
        {O::NotIdentical, T::T_IS_NOT_IDENTICAL},
        {O::LessThan, T::T_LT},
        {O::GreaterThan, T::T_GT},
        {O::LessThanOrEqual, T::T_IS_SMALLER_OR_EQUAL},
        {O::GreaterThanOrEqual, T::T_IS_GREATER_OR_EQUAL},
        {O::ShiftLeft, T::T_SL},
        {O::ShiftRight, T::T_SR},
        {O::Mul, T::T_MUL},
        {O::Div, T::T_SLASH},
        {O::Mod, T::T_PERCENT},
        {O::Pow, T::T_POW},
        {O::Concat, T::T_DOT},
        {O::Spaceship, T::T_SPACESHIP},
        {O::Coalesce, T::T_COALESCE},
        {O::Pipe, T::T_PIPE_OPERATOR},
        {O::List, T::T_LIST},
        {O::AssignRef, T::T_EQ},
        {O::AssignValue, T::T_EQ},
        {O::AssignAdd, T::T_PLUS_EQUAL},
        {O::AssignSub, T::T_MINUS_EQUAL},
        {O::AssignMul, T::T_MUL_EQUAL},
        {O::AssignPow, T::T_POW_EQUAL},
        {O::AssignDiv, T::T_DIV_EQUAL},
        {O::AssignMod, T::T_MOD_EQUAL},
        {O::AssignAnd, T::T_AND_EQUAL},
        {O::AssignOr, T::T_OR_EQUAL},
        {O::AssignXor, T::T_XOR_EQUAL},
        {O::AssignShiftLeft, T::T_SL_EQUAL},
        {O::AssignShiftRight, T::T_SR_EQUAL},
        {O::AssignAppend, T::T_CONCAT_EQUAL},
        {O::AssignCoalesce, T::T_COALESCE_EQUAL},
        {O::Array, T::T_ARRAY},
    };
    // Every other operation (ConcatN, Conditional, AssignPrepend, calls, literals ...) has no single token.
    for (int32_t value = -1; value <= 107; ++value) {
        // Walks the raw values from -1 to 107. An operation in this range that gains a token must
        // be added to the table, or the second branch fails; one numbered above 107 is not reached
        // until the bound is raised.
        auto operation = static_cast<O>(value);
        auto it = written.find(operation);
        if (it != written.end())
            EXPECT_EQ(OperationToken(operation), it->second) << value;
        else
            EXPECT_EQ(OperationToken(operation), std::nullopt) << value;
    }
}

TEST(TokenFactsTest, LanguageLevelsAreCumulative) {
    using F = LanguageFeatures;
    // The order matters: the index gives both the expected bit, 4 + i, and the expected ranking,
    // so a new level goes at the end.
    const F levels[] = {F::PhpLevel54, F::PhpLevel55, F::PhpLevel56, F::PhpLevel70, F::PhpLevel71,
                        F::PhpLevel72, F::PhpLevel73, F::PhpLevel74, F::PhpLevel80, F::PhpLevel81,
                        F::PhpLevel82, F::PhpLevel83, F::PhpLevel84, F::PhpLevel85};
    // Compares with the whole level and not with zero. Levels overlap, so PhpLevel54 & PhpLevel85
    // is 0x10, which is not zero although 5.4 does not reach 8.5.
    auto atLeast = [](F features, F level) { return (features & level) == level; };
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        // For index 3, PhpLevel70, the bit is 7: (1 << 8) - 1 is 0xFF, and clearing the low four
        // bits leaves 0xF0, that is bits 4 to 7.
        auto bit = 4 + static_cast<int32_t>(i);
        // Each level sets its own bit and every version bit below it, nothing else.
        EXPECT_EQ(static_cast<int32_t>(levels[i]), ((1 << (bit + 1)) - 1) & ~0xF) << i;
        // The short-tag option is mixed in to show that an unrelated low bit does not disturb the
        // comparison; level i must then satisfy exactly the levels up to and including itself.
        for (std::size_t j = 0; j < std::size(levels); ++j)
            EXPECT_EQ(atLeast(levels[i] | F::AllowShortOpenTag, levels[j]), j <= i) << i << " " << j;
    }
    EXPECT_EQ(static_cast<int32_t>(F::AllowShortOpenTag), 1);
    // The last of the fourteen levels has bit 17: (1 << 18) - 1 is 0x3FFFF, and without the low
    // four bits 0x3FFF0.
    EXPECT_EQ(static_cast<int32_t>(F::PhpLevel85), 0x3FFF0);
    // An option alone implies no language level, not even the lowest.
    EXPECT_FALSE(atLeast(F::AllowShortOpenTag, F::PhpLevel54));
}

} // namespace
