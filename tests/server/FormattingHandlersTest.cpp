/*
 * Checks when a typed character triggers formatting and how the client's settings reach the
 * formatter. The first test lexes small texts into a TokensBuffer and asks IsOnTypeFormat about
 * one position. The second starts a ServerFixture, sends it JSON messages and reads the result
 * through the server's options; its steps build on each other, since later messages remove or
 * replace what earlier ones set.
 */
#include "server/FormattingHandlers.h"
#include "ServerFixture.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/KnownSettings.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using quorvale::php::codesense::parser::TokensBuffer;
using quorvale::php::languageserver::FormattingHandlers;
using quorvale::php::syntax::LanguageFeatures;
using quorvale::text::snapshot::TextSnap;

TEST(FormattingHandlersTest, OnlyCompletingCharactersFormatOnType) {
    // "|" stands before the typed character.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"<?php\nfoo()|;", true},
        {u"<?php\nif ($a) {\n|}", true},
        {u"<?php\nswitch ($a) {\n    case 1|:", true},
        {u"<?php\nswitch ($a) {\n    default|:", true},
        {u"<?php\nswitch ($a) {\n    case $a+$b|:", true},
        // ":" six tokens after "case": too far back.
        {u"<?php\nswitch ($a) {\n    case $a+$b |:", false},
        {u"<?php\n$a = $b ? $c |: $d;", false},
        // A ";" between the case and the ":" ends the look-back.
        {u"<?php\ncase;$x|:", false},
        {u"<?php\nfoo(|)", false},
        {u"<?php\n$a = 1|", false},
    };
    for (const auto& [code, expected] : cases) {
        std::u16string text = code;
        auto marker = text.find(u'|');
        // Once the bar is gone, its index is the offset of the typed character itself: in the
        // first case the bar stood at 11, and ";" is there now.
        text.erase(marker, 1);
        TokensBuffer tokens(std::make_shared<TextSnap>(nullptr, text, 0), LanguageFeatures::PhpLevel84);
        EXPECT_EQ(FormattingHandlers::IsOnTypeFormat(tokens, static_cast<int32_t>(marker)), expected)
            << quorvale::text::Utf16ToUtf8(code);
    }
}

using quorvale::php::formatter::settings::CodeStyle;
using quorvale::php::formatter::settings::FormatSettingExtensions2;
using quorvale::php::formatter::settings::KnownSettings;
using quorvale::php::formatter::settings::NewLineType;
using quorvale::php::formatter::settings::Wrap;

TEST(FormattingHandlersTest, FormattingSettingsComeFromTheSettingsObject) {
    quorvale::php::languageserver::testing::ServerFixture s;
    // These are raw strings, so \r\n reaches the server as a JSON escape and is decoded there. The
    // tab size is sent as a string on purpose and must still arrive as the number 2.
    s.Initialize(R"({"capabilities":{},"initializationOptions":{"php.format.codeStyle":"k&r","files.eol":"\r\n",)"
                 R"("files.insertFinalNewline":true,"php.format.rules.tabSize":"2",)"
                 R"("php.format.rules.callParametersWrap":"on-every-item","php.format.rules.elseOnNewLine":false}})");
    auto& formatting = *s.server.Options().Formatting;
    EXPECT_EQ(formatting.Style(), CodeStyle::KaR);
    // Both references are kept across the messages below, so the server has to change these
    // settings objects in place for the later checks to see anything.
    auto& editor = *formatting.EditorSettings();
    auto& rules = *formatting.Rules();
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(editor, KnownSettings::NewLine), NewLineType::CRLF);
    EXPECT_TRUE(FormatSettingExtensions2::GetSettingValue(editor, KnownSettings::EndWithNewLine));
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(rules, KnownSettings::TabSize), 2);
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(rules, KnownSettings::CallParametersWrap), Wrap::OnEveryItem);
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(rules, KnownSettings::ElseOnNewLine));

    // Values that name nothing remove the setting again.
    s.Send(R"({"method":"workspace/didChangeConfiguration","params":{"settings":{"files.eol":"auto",)"
           R"("files.insertFinalNewline":null,"php.format.rules.callParametersWrap":"sometimes",)"
           R"("php.format.rules.elseOnNewLine":"maybe","php.format.codeStyle":"none"}}})");
    quorvale::php::formatter::settings::SettingValue value;
    // Asks whether a value is stored at all, because a getter with a default could not tell
    // "removed" from "set". elseOnNewLine shows the difference: it was stored as false and must
    // now be absent.
    EXPECT_FALSE(editor.TryGetSettingValue(KnownSettings::NewLine, value));
    EXPECT_FALSE(editor.TryGetSettingValue(KnownSettings::EndWithNewLine, value));
    EXPECT_FALSE(rules.TryGetSettingValue(KnownSettings::CallParametersWrap, value));
    EXPECT_FALSE(rules.TryGetSettingValue(KnownSettings::ElseOnNewLine, value));
    // The style is not removed but falls back from KaR to Off.
    EXPECT_EQ(formatting.Style(), CodeStyle::Off);

    // The editor's indentation notification.
    s.Send(R"({"method":"quorvale/editorOptions","params":{"insertSpaces":false,"tabSize":3}})");
    // The notification writes to the editor's settings, while php.format.rules.tabSize went to the
    // rules, so the same key can hold different values in the two objects.
    EXPECT_EQ(FormatSettingExtensions2::GetSettingValue(editor, KnownSettings::TabSize), 3);
    EXPECT_FALSE(FormatSettingExtensions2::GetSettingValue(editor, KnownSettings::InsertSpaces));
}

} // namespace
