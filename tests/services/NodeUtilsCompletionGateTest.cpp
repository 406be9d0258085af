// Whether completion runs at all: the trigger characters' table, short open
// tags, and an open tag still being typed in a template.
#include "services/NodeUtils.h"

#include "../flow/FlowTestSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvale::languageserver::utils {
namespace {

namespace php = quorvale::php;
using text::Utf16ToUtf8;

struct Typed {
    std::u16string code;
    int32_t offset;
};

// The snippet must hold the marker, since erasing at npos throws. The first "$0" is taken out and
// its place becomes the caret: "<?php $a[$0" gives "<?php $a[" with offset 9, and "<?php $$0"
// keeps one dollar, with offset 7.
Typed Split(std::u16string_view snippet) {
    std::u16string code(snippet);
    const auto at = code.find(u"$0");
    code.erase(at, 2);
    return {std::move(code), static_cast<int32_t>(at)};
}

std::unique_ptr<php::codesense::parser::TokensBuffer>
Buffer(const std::u16string& code, php::syntax::LanguageFeatures features = php::syntax::LanguageFeatures::PhpLevel84) {
    return std::make_unique<php::codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0), features);
}

TEST(NodeUtilsCompletionGateTest, TriggerCharacters) {
    struct Row {
        std::u16string_view snippet;
        char16_t trigger;
        bool allowed;
    };
    // The trigger is the character just before the caret, except in the row that asks about `$a[`
    // with 'a'. That row has the code of the second one, so the refusal there comes from the
    // character alone.
    const Row rows[] = {
        // "[" opens an index only after something indexable.
        {u"<?php return [$0", u'[', false},
        {u"<?php $a[$0", u'[', true},
        {u"<?php $a[1][$0", u'[', true},
        {u"<?php f([$0", u'[', false},
        {u"<?php $x = [$0", u'[', false},
        {u"<?php $a[$0", u'a', false},
        // In a doc comment a space completes only a "@see" target.
        {u"<?php /** @see $0 */", u' ', true},
        {u"<?php /** @param $0 */", u' ', false},
        {u"<?php /** @$0 */", u'@', true},
        {u"<?php /** @see Foo::$0 */", u':', true},
        {u"<?php $a->$0", u'>', true},
        {u"<?php $a?->$0", u'>', true},
        {u"<?php Foo::$0", u':', true},
        {u"<?php $$0", u'$', true},
        {u"<?php new $0", u' ', true},
        {u"<?php class A extends $0", u' ', true},
        {u"<?php echo $0", u' ', false},
        // The editor has closed the quote already.
        {u"<?php '$0'", u'\'', true},
        {u"<?php 'a/$0'", u'/', true},
        {u"<?php 'ab$0'", u'b', false},
        {u"<?php $a <$0", u'<', false},
    };
    for (const Row& row : rows) {
        const Typed typed = Split(row.snippet);
        auto tokens = Buffer(typed.code);
        // Kind 2 is the protocol's request started by a trigger character. A failing row is named
        // by its snippet, marker included.
        EXPECT_EQ(NodeUtils::IsAllowedPhpCompletion(tokens.get(), typed.offset, 2, row.trigger), row.allowed)
            << Utf16ToUtf8(row.snippet);
    }
}

TEST(NodeUtilsCompletionGateTest, InvokedAndOtherKinds) {
    struct Row {
        std::u16string_view snippet;
        int32_t kind;
        bool allowed;
    };
    const Row rows[] = {
        {u"<?php $a$0", 1, true},
        // Just after a short open tag, or on the blank after it.
        {u"<?$0", 1, false},
        {u"<? $0", 1, false},
        {u"<?= $0", 1, true},
        {u"<?php $a$0", 3, true},
        // A request without a completion context.
        {u"<?php $a$0", 0, false},
    };
    for (const Row& row : rows) {
        const Typed typed = Split(row.snippet);
        auto tokens = Buffer(typed.code, php::syntax::LanguageFeatures::PhpLevel84 |
                                             php::syntax::LanguageFeatures::AllowShortOpenTag);
        // No character comes with these requests, so the answer rests on kind, text and caret:
        // "<?= $0" is allowed where "<? $0" is refused, both with kind 1.
        EXPECT_EQ(NodeUtils::IsAllowedPhpCompletion(tokens.get(), typed.offset, row.kind, std::nullopt), row.allowed)
            << Utf16ToUtf8(row.snippet) << " kind " << row.kind;
    }
    auto tokens = Buffer(u"<?php ");
    // Bad input is answered with false, not with an exception. The text has 6 characters, so 7
    // lies one past its end.
    EXPECT_FALSE(NodeUtils::IsAllowedPhpCompletion(nullptr, 0, 1, std::nullopt));
    EXPECT_FALSE(NodeUtils::IsAllowedPhpCompletion(tokens.get(), -1, 1, std::nullopt));
    EXPECT_FALSE(NodeUtils::IsAllowedPhpCompletion(tokens.get(), 7, 1, std::nullopt));
}

// Counts the calls and drops the arguments, which is enough to tell whether a request reached the
// completion target.
class Recorder final : public NodeUtils::ICompletionTarget {
public:
    void Resolve(const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>&,
                 const std::shared_ptr<const php::nodes::tables::ITables>&, int32_t, int32_t) override {
        ++calls;
    }
    int32_t calls = 0;
};

TEST(NodeUtilsCompletionGateTest, TemplateRefusesAnOpenTagBeingTyped) {
    auto project = php::controlflow::analysis::testing::FlowProject::Create();
    // The file and the token buffer are built from the same text, so the caret, offset 16 after
    // the second `$a`, fits both. It stays the same for all rows; only the template text changes.
    const Typed typed = Split(u"<?php $a = 1;\n$a$0;");
    auto file = project->Add(u"/proj/view.php", typed.code);
    auto tokens = Buffer(typed.code);
    struct Row {
        std::u16string_view source;
        bool completes;
    };
    const Row rows[] = {
        {u"<div><?ph$0</div>", false},
        {u"<div><?$0</div>", false},
        {u"<div><?php $a$0</div>", true},
        {u"<div>ph$0</div>", true},
        {u"$0", true},
    };
    for (const Row& row : rows) {
        // The template text has a caret of its own: the first row gives "<div><?ph</div>" with
        // offset 9, right after the unfinished tag. "<div>ph" has the letters but no "<?", and the
        // last row is an empty text with offset 0; both go on to completion.
        const Typed source = Split(row.source);
        NodeUtils::CompletionRequest request;
        request.File = file.get();
        request.Tokens = tokens.get();
        request.Tables = project->Tables();
        request.Offset = request.Position = typed.offset;
        request.TriggerKind = 1;
        request.SourceText = source.code;
        request.SourceOffset = source.offset;
        // A new recorder for each row, so the count is exactly 1 or 0.
        Recorder target;
        EXPECT_EQ(NodeUtils::ResolvePhpCompletion(target, request), row.completes) << Utf16ToUtf8(row.source);
        // A refusal has to come before the target is called; the return value alone would not show
        // that.
        EXPECT_EQ(target.calls, row.completes ? 1 : 0) << Utf16ToUtf8(row.source);
    }
    NodeUtils::CompletionRequest outside;
    outside.File = file.get();
    outside.Tokens = tokens.get();
    outside.Offset = outside.Position = typed.offset;
    outside.TriggerKind = 1;
    outside.SourceText = u"<?ph";
    // With a template text given, an offset of -1 throws, unlike the negative offset that
    // IsAllowedPhpCompletion answers with false.
    outside.SourceOffset = -1;
    Recorder target;
    EXPECT_THROW(NodeUtils::ResolvePhpCompletion(target, outside), quorvale::ArgumentOutOfRangeException);
}

} // namespace
} // namespace quorvale::languageserver::utils
