// The import edit: where a use statement goes for a caret, in name order
// among the block's use statements, and where none can go.
#include "services/UseStatementEdit.h"

#include "nodes/projection/ITextProjection.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvale::languageserver::utils {
namespace {

namespace php = quorvale::php;
using php::syntax::AliasKind;
using php::syntax::QualifiedName;

/// A PHP file, its own projection; with `mapped` a template's.
class Document final : public projection::ITextProjection {
public:
    Document(std::shared_ptr<quorvale::text::snapshot::TextSnap> text, bool mapped)
        : text_(std::move(text)),
          mapping_(mapped ? std::make_shared<projection::ProjectionMappingList>() : nullptr) {}
    std::shared_ptr<const php::syntax::ILineBreaks> SourceSnapshot() const override { return text_; }
    std::shared_ptr<const php::syntax::ILineBreaks> ContentSnapshot() const override { return text_; }
    std::shared_ptr<const projection::ProjectionMappingList> ProjectionMapping() const override { return mapping_; }

private:
    std::shared_ptr<quorvale::text::snapshot::TextSnap> text_;
    std::shared_ptr<const projection::ProjectionMappingList> mapping_;
};

/// The text with the edit applied ("$0" marks the caret and goes), or
/// "none".
std::string Imported(std::u16string snippet, std::u16string_view name, AliasKind kind = AliasKind::Type,
                     int32_t flags = 17, bool mapped = false) {
    const auto caret = snippet.find(u"$0");
    const auto position = static_cast<int32_t>(caret == std::u16string::npos ? snippet.size() : caret);
    if (caret != std::u16string::npos)
        snippet.erase(caret, 2);
    auto text = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, snippet, 0);
    php::codesense::parser::TokensBuffer tokens(text, php::syntax::LanguageFeatures::PhpLevel84);
    Document document(text, mapped);
    auto edit = UseStatementEdit::Create(document, tokens, position, QualifiedName::Parse(name, true), kind, flags);
    if (!edit)
        return "none";
    const php::syntax::Span span = ProtocolSpanUtils::ToSpan(edit->Range, *text);
    std::u16string result = snippet;
    result.replace(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()),
                   edit->NewText.value_or(u""));
    return quorvale::text::Utf16ToUtf8(result);
}

TEST(UseStatementEditTest, TheStatementGoesAfterTheBlocksHeadOrAmongItsUsesInNameOrder) {
    const struct {
        const char16_t* snippet;
        const char16_t* name;
        AliasKind kind;
        const char* expected;
    } rows[] = {
        {u"<?php\n\nnew Fo$0", u"Lib\\Foo", AliasKind::Type, "<?php\n\nuse Lib\\Foo;\n\nnew Fo"},
        {u"<?php\nnamespace App;\n\nfunction f() { new Mon$0 }\n", u"Lib\\Money", AliasKind::Type,
         "<?php\nnamespace App;\n\nuse Lib\\Money;\n\nfunction f() { new Mon }\n"},
        {u"<?php\nnamespace App;\n\nclass A { function f() { new Fo$0 } }", u"Lib\\Foo", AliasKind::Type,
         "<?php\nnamespace App;\n\nuse Lib\\Foo;\n\nclass A { function f() { new Fo } }"},
        {u"<?php\nuse A\\B;\nuse C\\D;\n\nX$0", u"B\\X", AliasKind::Type, "<?php\nuse A\\B;\nuse B\\X;\nuse C\\D;\n\nX"},
        {u"<?php\nuse A\\B;\nuse C\\D;\n\nX$0", u"Z\\X", AliasKind::Type, "<?php\nuse A\\B;\nuse C\\D;\nuse Z\\X;\n\nX"},
        {u"<?php\nuse A\\B;\nuse C\\D;\n\nX$0", u"A\\A", AliasKind::Type, "<?php\nuse A\\A;\nuse A\\B;\nuse C\\D;\n\nX"},
        // Names of another kind are ordered among their own kind.
        {u"<?php\nuse Z\\Z;\nuse function A\\a;\n\nx$0", u"B\\b", AliasKind::Function,
         "<?php\nuse Z\\Z;\nuse function A\\a;\nuse function B\\b;\n\nx"},
        {u"<?php\nuse Z\\Z;\n\nx$0", u"B\\b", AliasKind::Function, "<?php\nuse Z\\Z;\nuse function B\\b;\n\nx"},
        // A group of the namespace takes the name, with its keyword.
        {u"<?php\nuse Lib\\{A, B};\n\nx$0", u"Lib\\C", AliasKind::Constant,
         "<?php\nuse Lib\\{A, B, const C};\n\nx"},
        {u"<?php\nuse Lib\\{A, C};\n\nx$0", u"Lib\\B", AliasKind::Type, "<?php\nuse Lib\\{A, B, C};\n\nx"},
        {u"<?php\nuse Other\\{A, B};\n\nx$0", u"Lib\\C", AliasKind::Type,
         "<?php\nuse Lib\\C;\nuse Other\\{A, B};\n\nx"},
        {u"<?php\ndeclare(strict_types=1);\n\nfoo$0", u"Lib\\foo", AliasKind::Function,
         "<?php\ndeclare(strict_types=1);\n\nuse function Lib\\foo;\n\nfoo"},
        {u"<?php\nnamespace A {\n    new Fo$0\n}", u"Lib\\Foo", AliasKind::Type,
         "<?php\nnamespace A {\n\nuse Lib\\Foo;\n    new Fo\n}"},
        // The block of the caret is the last namespace before it.
        {u"<?php\nnamespace A {\n}\nnamespace B {\n    new Fo$0\n}", u"Lib\\Foo", AliasKind::Type,
         "<?php\nnamespace A {\n}\nnamespace B {\n\nuse Lib\\Foo;\n    new Fo\n}"},
        {u"<?php\nnamespace A;\nuse X\\Y;\nnamespace B;\nnew Fo$0", u"Lib\\Foo", AliasKind::Type,
         "<?php\nnamespace A;\nuse X\\Y;\nnamespace B;\n\nuse Lib\\Foo;\nnew Fo"},
        // The head shares its line with the caret.
        {u"<?php namespace A; new Fo$0", u"Lib\\Foo", AliasKind::Type, "<?php namespace A;\n\nuse Lib\\Foo; new Fo"},
        {u"<?php\n    use A\\B;\n    X$0", u"C\\D", AliasKind::Type, "<?php\n    use A\\B;\n    use C\\D;\n    X"},
        // No PHP before the caret: a block of its own.
        {u"<p>Fo$0</p>", u"Lib\\Foo", AliasKind::Type, "<?php \nuse Lib\\Foo;\n?><p>Fo</p>"},
        {u"\\Lib\\Foo", u"\\Lib\\Foo", AliasKind::Type, "<?php \nuse Lib\\Foo;\n?>\\Lib\\Foo"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Imported(row.snippet, row.name, row.kind), row.expected) << quorvale::text::Utf16ToUtf8(row.snippet);
}

TEST(UseStatementEditTest, LetterCaseOrdersOnlyWhenAsked) {
    EXPECT_EQ(Imported(u"<?php\nuse a\\B;\nX$0", u"B\\x"), "<?php\nuse a\\B;\nuse B\\x;\nX");
    EXPECT_EQ(Imported(u"<?php\nuse a\\B;\nX$0", u"B\\x", AliasKind::Type, 17 | UseStatementEdit::CaseSensitive),
              "<?php\nuse B\\x;\nuse a\\B;\nX");
}

TEST(UseStatementEditTest, ANameImportedAlreadyGivesNoEdit) {
    // Equal under the order is not imported: only the same name is.
    EXPECT_EQ(Imported(u"<?php\nuse Lib\\Foo;\nX$0", u"lib\\foo"), "none");
    EXPECT_EQ(Imported(u"<?php\nuse Lib\\Foo;\nX$0", u"Lib\\Bar", AliasKind::Type, 16),
              "<?php\nuse Lib\\Foo;\nuse Lib\\Bar;\nX");
    EXPECT_EQ(Imported(u"<?php\nuse Lib\\Foo;\nX$0", u"Lib\\Foo", AliasKind::Type, 16), "none");
}

TEST(UseStatementEditTest, NoPlaceGivesNoEdit) {
    // A template's PHP is not the document's text.
    EXPECT_EQ(Imported(u"<?php\nnew Fo$0", u"Lib\\Foo", AliasKind::Type, 17, true), "none");
    // A namespace statement the caret interrupts.
    EXPECT_EQ(Imported(u"<?php\nnamespace App\\Fo$0", u"Lib\\Foo"), "none");
    EXPECT_EQ(Imported(u"<?php\nuse Lib\\Fo$0", u"Lib\\Foo"), "none");
}

} // namespace
} // namespace quorvale::languageserver::utils
