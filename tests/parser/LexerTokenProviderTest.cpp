// The token provider's value cells: one stored copy per distinct text, owned
// by the arena (or the provider), and no values asked for trivia.
#include "parser/LexerTokenProvider.h"
#include "parser/CompliantLexer.h"
#include "syntax/Tokens.h"
#include "syntax/VariableName.h"
#include "syntax/ast/NodeArena.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::syntax::testing {
namespace {

using LF = LanguageFeatures;

constexpr int32_t Code(Tokens token) {
    return static_cast<int32_t>(token);
}

struct Value {
    int32_t Token;
    std::u16string_view Text; // the token's source text
    const std::u16string* First;
    const std::u16string* Second;
};

/// Every token of `source` with a string value.
std::vector<Value> StringValues(LexerTokenProvider& provider) {
    std::vector<Value> values;
    for (int32_t token; (token = provider.GetNextToken()) != 0;) {
        SemanticValueType cell = provider.TokenValue();
        if (cell.Object() && cell.References().Flags == 0 &&
            cell.Long() != LexerTokenProvider::StringLiteralValueKind &&
            (token == Code(Tokens::T_VARIABLE) || token == Code(Tokens::T_STRING) ||
             token == Code(Tokens::T_ENCAPSED_AND_WHITESPACE) || token == Code(Tokens::T_CONSTANT_ENCAPSED_STRING))) {
            auto [first, second] = cell.Strings();
            values.push_back({token, provider.TokenTextMemory(), first, second});
        }
    }
    return values;
}

TEST(LexerTokenProviderTest, EqualTextsShareOneStoredStringThatOutlivesTheProvider) {
    const std::u16string source = u"<?php $abcdefghij = foo($abcdefghij, $b) . \"x $b yyyyyyyyyy\" . foo(\"x \");\n"
                                  u"$b = 'yyyyyyyyyy' . FOO;";
    ast::NodeArena arena;
    std::vector<Value> values;
    {
        LexerTokenProvider provider(source, LF::PhpLevel82, nullptr, nullptr, &arena);
        values = StringValues(provider);
    } // the stored strings belong to the arena, not to the provider

    std::map<std::u16string, const std::u16string*> seen;
    int repeats = 0;
    for (const Value& v : values) {
        ASSERT_NE(v.First, nullptr);
        auto [it, added] = seen.emplace(*v.First, v.First);
        if (!added) {
            EXPECT_EQ(it->second, v.First) << "a second copy of the text";
            ++repeats;
        }
        if (v.Token == Code(Tokens::T_VARIABLE)) {
            EXPECT_EQ(u"$" + *v.First, v.Text);
        } else if (v.Token == Code(Tokens::T_STRING)) {
            EXPECT_EQ(*v.First, v.Text);
        }
    }
    // $abcdefghij, $b, foo and "x " each come back at least once.
    EXPECT_GE(repeats, 5);
    EXPECT_EQ(seen.count(u"FOO"), 1u); // names differing in case stay apart
    EXPECT_EQ(seen.count(u"foo"), 1u);

    // A string piece carries its value and its raw text: the same text here.
    bool piece = false;
    for (const Value& v : values)
        if (v.Token == Code(Tokens::T_ENCAPSED_AND_WHITESPACE) && *v.First == u" yyyyyyyyyy") {
            ASSERT_NE(v.Second, nullptr);
            EXPECT_EQ(v.Second, v.First);
            piece = true;
        }
    EXPECT_TRUE(piece);
}

TEST(LexerTokenProviderTest, ManyDistinctNamesKeepTheirTextsWithoutAnArena) {
    // Enough names to grow the provider's table several times over.
    std::u16string source = u"<?php ";
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 3000; ++i) {
            std::string name = "$name" + std::to_string(i) + "_padding;";
            source.append(name.begin(), name.end());
        }
    LexerTokenProvider provider(source, LF::PhpLevel82);
    std::vector<Value> values = StringValues(provider);
    ASSERT_EQ(values.size(), 6000u);
    for (std::size_t i = 0; i < 3000; ++i) {
        std::string expected = "name" + std::to_string(i) + "_padding";
        ASSERT_EQ(*values[i].First, std::u16string(expected.begin(), expected.end()));
        EXPECT_EQ(values[i + 3000].First, values[i].First) << expected;
    }
}

TEST(LexerTokenProviderTest, StoredTextsGiveOneSharedNamePerText) {
    // More distinct names than the first block of stored texts holds, each
    // written twice and once more in another letter case.
    std::u16string source = u"<?php ";
    for (const char* form : {"Name%d_x;", "Name%d_x;", "NAME%d_X;"})
        for (int i = 0; i < 2000; ++i) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, form, i);
            source.append(buffer, buffer + std::strlen(buffer));
        }
    ast::NodeArena arena;
    std::vector<Name> names;
    {
        LexerTokenProvider provider(source, LF::PhpLevel82, nullptr, nullptr, &arena);
        CompliantLexer adapter(provider, LF::PhpLevel82);
        for (int32_t token; (token = adapter.GetNextToken()) != 0;) {
            if (token != Code(Tokens::T_STRING))
                continue;
            const std::u16string* text = adapter.TokenValue().String();
            ASSERT_NE(text, nullptr);
            const Name* name = adapter.StoredName(text);
            ASSERT_NE(name, nullptr) << std::string(text->begin(), text->end());
            EXPECT_EQ(name->View(), *text);
            EXPECT_EQ(name->GetHashCode(), Name::HashIgnoringCase(*text));
            names.push_back(*name);
        }
        // Texts the provider did not store have no name of its own, even when equal.
        const std::u16string elsewhere = u"Name1_x";
        EXPECT_EQ(adapter.StoredName(&elsewhere), nullptr);
        EXPECT_EQ(provider.StoredName(nullptr), nullptr);
    }
    ASSERT_EQ(names.size(), 6000u);
    for (std::size_t i = 0; i < 2000; ++i) {
        // The second writing shares the first one's storage; the other
        // letter case has its own text but is the same name.
        EXPECT_TRUE(names[i].Value().IsSameInstance(names[i + 2000].Value())) << i;
        EXPECT_FALSE(names[i].Value().IsSameInstance(names[i + 4000].Value())) << i;
        EXPECT_EQ(names[i], names[i + 4000]);
    }
    // The names keep their texts after the provider is gone.
    EXPECT_EQ(names[1999].View(), u"Name1999_x");
}

TEST(LexerTokenProviderTest, VariablesFromStoredNamesShareOneStringPerExactText) {
    const std::u16string source = u"<?php $abcdefghijk = $ABCDEFGHIJK . $this . \"{$abcdefghijk}\"; $abcdefghijk++;";
    std::vector<VariableName> variables;
    LexerTokenProvider provider(source, LF::PhpLevel82);
    CompliantLexer adapter(provider, LF::PhpLevel82);
    for (int32_t token; (token = adapter.GetNextToken()) != 0;) {
        if (token != Code(Tokens::T_VARIABLE))
            continue;
        const std::u16string* text = adapter.TokenValue().String();
        ASSERT_NE(text, nullptr);
        const Name* name = adapter.StoredName(text);
        ASSERT_NE(name, nullptr);
        variables.emplace_back(*name);
        // The same variable as one made from a copy of the text.
        EXPECT_EQ(variables.back(), VariableName(std::u16string_view(*text)));
    }
    ASSERT_EQ(variables.size(), 5u);
    EXPECT_TRUE(variables[0].Value().IsSameInstance(variables[3].Value()));
    EXPECT_TRUE(variables[0].Value().IsSameInstance(variables[4].Value()));
    // Variable names are case-sensitive: the other letter case is another variable.
    EXPECT_FALSE(variables[0] == variables[1]);
    EXPECT_EQ(variables[1].View(), u"ABCDEFGHIJK");
    EXPECT_TRUE(variables[2] == VariableName::ThisVariableName());
}

/// Passes a provider through and counts the values asked for per token.
class CountingProvider final : public ITokenProvider<SemanticValueType, Span> {
public:
    explicit CountingProvider(LexerTokenProvider& inner) : inner_(inner) {}
    int32_t GetNextToken() override { return token_ = inner_.GetNextToken(); }
    SemanticValueType TokenValue() const override {
        ++asked[token_];
        return inner_.TokenValue();
    }
    Span TokenPosition() const override { return inner_.TokenPosition(); }
    std::u16string_view TokenTextMemory() const override { return inner_.TokenTextMemory(); }
    PHPDocBlock* CurrentDocBlock() const override { return inner_.CurrentDocBlock(); }
    void ReportError(const std::vector<std::string>* expected) override { inner_.ReportError(expected); }

    mutable std::map<int32_t, int> asked;

private:
    LexerTokenProvider& inner_;
    int32_t token_ = 0;
};

TEST(LexerTokenProviderTest, TheAdapterAsksNoValueOfTrivia) {
    const std::u16string source = u"<?php /* c */ // d\n /** e */ return $a\\b; namespace\\f($x);";
    LexerTokenProvider lexer(source, LF::PhpLevel82);
    CountingProvider counting(lexer);
    CompliantLexer adapter(counting, LF::PhpLevel82);
    std::vector<std::u16string> variables;
    for (int32_t token; (token = adapter.GetNextToken()) != 0;)
        if (token == Code(Tokens::T_VARIABLE))
            variables.push_back(*adapter.TokenValue().String());
    EXPECT_EQ(variables, (std::vector<std::u16string>{u"a", u"x"}));
    for (Tokens trivia : {Tokens::T_OPEN_TAG, Tokens::T_WHITESPACE, Tokens::T_COMMENT, Tokens::T_DOC_COMMENT})
        EXPECT_EQ(counting.asked.count(Code(trivia)), 0u) << Code(trivia);
    // Values are asked for only when read, once each, and for the keyword
    // the adapter reads past (looking for a separator after it).
    EXPECT_EQ(counting.asked, (std::map<int32_t, int>{{Code(Tokens::T_VARIABLE), 2}, {Code(Tokens::T_RETURN), 1}}));
}

TEST(LexerTokenProviderTest, TokensReadPastKeepTheirValues) {
    // At 8.0 the adapter reads past "list", "class" and "return" to look for
    // a separator: the keyword's value is taken before the provider moves on
    // (after "return" comes a token with a value of its own), the look-ahead
    // token's when it is handed out.
    const std::u16string source = u"<?php Foo\\list\\Bar::class; list($a) = $b; return$c;";
    LexerTokenProvider lexer(source, LF::PhpLevel82);
    CountingProvider counting(lexer);
    CompliantLexer adapter(counting, LF::PhpLevel82);
    std::vector<std::u16string> texts;
    int handedOut = 0;
    for (int32_t token; (token = adapter.GetNextToken()) != 0;) {
        ++handedOut;
        SemanticValueType cell = adapter.TokenValue();
        if (token == Code(Tokens::T_STRING) || token == Code(Tokens::T_VARIABLE) || token == Code(Tokens::T_LIST) ||
            token == Code(Tokens::T_CLASS) || token == Code(Tokens::T_RETURN)) {
            ASSERT_NE(cell.String(), nullptr);
            texts.push_back(*cell.String());
        }
    }
    EXPECT_EQ(texts,
              (std::vector<std::u16string>{u"Foo", u"list", u"Bar", u"class", u"list", u"a", u"b", u"return", u"c"}));
    int asked = 0;
    for (const auto& [token, count] : counting.asked)
        asked += count;
    EXPECT_EQ(asked, handedOut);
}

} // namespace
} // namespace quorvale::php::syntax::testing
