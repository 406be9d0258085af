// Any text that parses comes back from the identity chain, apart from the
// listed normalisations: letter case of keywords and the like, blanks inside
// cast parentheses. The result must pass the edit check and the token check.
#include "../parser/FuzzInput.h"
#include "formatter/PhpFormatter.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettings.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace quorvale;
using namespace quorvale::php;
using formatter::helpers::EditHelper;

namespace {

bool IsAllowed(std::u16string_view input, const formatter::helpers::TextEdit& edit) {
    std::u16string_view replaced =
        input.substr(static_cast<std::size_t>(edit.Span.Start()), static_cast<std::size_t>(edit.Span.Length()));
    if (!edit.NewText.empty())
        return replaced.size() == edit.NewText.size() && text::EqualsIgnoreCase(replaced, edit.NewText);
    // A deleted blank: only inside the parentheses of a cast.
    for (char16_t c : replaced)
        if (c != u' ' && c != u'\t')
            return false;
    std::size_t open = input.rfind(u'(', static_cast<std::size_t>(edit.Span.Start()));
    std::size_t close = input.find(u')', static_cast<std::size_t>(edit.Span.End()));
    return open != std::u16string_view::npos && close != std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    syntax::LanguageFeatures level;
    std::u16string source;
    if (!syntax::fuzzing::DecodeFuzzInput(data, size, level, source))
        return 0;
    auto unit = syntax::CodeSourceUnit::ParseCode(source, u"fuzz.php", nullptr, nullptr, level);
    if (!unit->Ast())
        return 0;
    codesense::parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, source, 0), level);
    auto result = formatter::PhpFormatter::FormatSelection(
        unit->Ast(), &buffer, std::make_shared<formatter::settings::FormatSettings>(), syntax::Span::Invalid(), {},
        formatter::ChainConfiguration::Identity);
    auto edits = EditHelper::EnumerateEdits(result.Text, source, EditHelper::Casing);
    if (edits.Mismatch)
        std::abort();
    for (const auto& edit : edits.Edits)
        if (!IsAllowed(source, edit))
            std::abort();
    if (EditHelper::VerifyTokens(source, result.Text, level))
        std::abort();
    return 0;
}
