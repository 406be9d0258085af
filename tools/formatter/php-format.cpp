// php-format [--style N] [--rule Name=Value]... [--identity] [--range START:LENGTH] [--level X.Y] FILE
// Formats one PHP file and prints the result on standard output, UTF-8.
//   --style N       one of the code styles (0 Off ... 10 PER), under the rules
//   --rule N=V      a setting by name ("TabSize=2", "InsertSpaces=false")
//   --identity      the chain without any whitespace composer
//   --range S:L     a range run; prints "SPAN start length" and then the text
//   --tokens        prints the visitor's stream instead: code, start, length, text
// A file that does not parse: exit 1 and "ERR parse" on standard error. A
// result refused by the edit check or the token check: exit 3 and
// "REFUSED line N" with both versions of the line on standard error.
// Exit 2 on bad usage.

#include "formatter/PhpFormatter.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/CodeStyle.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "formatter/settings/SettingConverters.h"
#include "formatter/visitor/TokenVisitor.h"
#include "parser/CodeSourceUnit.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

using namespace quorvale;
using namespace quorvale::php;
using formatter::helpers::EditHelper;

namespace {

int Usage() {
    std::fputs("usage: php-format [--style N] [--rule Name=Value]... [--identity] [--range S:L] [--level X.Y] FILE\n",
               stderr);
    return 2;
}

// Splits at the first '=', so "A=b=c" gives the name "A" and the value "b=c". Returns false, with
// the settings untouched, when there is no '=', when no known setting has that name, or when the
// value does not convert to the setting's type.
bool SetRule(formatter::settings::IFormatSettings& settings, const std::string& rule) {
    auto equals = rule.find('=');
    if (equals == std::string::npos)
        return false;
    std::u16string name = text::Utf8ToUtf16(rule.substr(0, equals));
    std::u16string value = text::Utf8ToUtf16(rule.substr(equals + 1));
    // The name must match exactly, letter case included. The definition found also supplies the
    // type that the value text is converted to.
    for (const auto* definition : formatter::settings::KnownSettings::All)
        if (definition->Name() == name) {
            formatter::settings::SettingValue converted;
            if (!formatter::settings::SettingConverters::TryConvert(definition->Type(), value, converted))
                return false;
            settings.SetSettingValue(*definition, converted);
            return true;
        }
    return false;
}

class StreamPrinter final : public formatter::visitor::ITokenComposer {
public:
    // Prints one line per token. A line feed inside the text is shown as a backslash and an "n",
    // so a multi-line comment or string still takes one output line. A token with an invalid span
    // gets "- -" in place of its start and length.
    void ConsumeToken(syntax::Tokens token, std::u16string_view text, syntax::Span span) override {
        std::string shown;
        for (char c : text::Utf16ToUtf8(text))
            shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        if (span.IsValid())
            std::printf("%d %d %d %s\n", static_cast<int>(token), span.Start(), span.Length(), shown.c_str());
        else
            std::printf("%d - - %s\n", static_cast<int>(token), shown.c_str());
    }
};

} // namespace

int main(int argc, char** argv) {
    std::string path;
    bool identity = false;
    bool tokens = false;
    // Stays invalid unless --range is given. The validity of this span later decides whether the
    // token check runs and whether the SPAN line is printed.
    syntax::Span range = syntax::Span::Invalid();
    // -1 means that no style was asked for. 0 is a real style (Off), which is why the tests below
    // are "style >= 0".
    int style = -1;
    syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel82;
    // Rules are only collected here and merged with the style after the loop, so --rule and
    // --style can come in either order.
    auto rules = std::make_shared<formatter::settings::FormatSettings>();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--identity") {
            identity = true;
        } else if (arg == "--tokens") {
            tokens = true;
        } else if (arg == "--style" && i + 1 < argc) {
            style = std::atoi(argv[++i]);
        } else if (arg == "--rule" && i + 1 < argc) {
            if (!SetRule(*rules, argv[++i]))
                return Usage();
        } else if (arg == "--range" && i + 1 < argc) {
            std::string value = argv[++i];
            auto colon = value.find(':');
            if (colon == std::string::npos)
                return Usage();
            // The second number is a length, not an end: "10:25" covers offsets 10 to 34.
            range = syntax::Span(std::atoi(value.substr(0, colon).c_str()), std::atoi(value.substr(colon + 1).c_str()));
        } else if (arg == "--level" && i + 1 < argc) {
            auto level = syntax::LanguageLevelOf(argv[++i]);
            if (!level)
                return Usage();
            features = *level;
        } else if (!arg.empty() && arg[0] != '-' && path.empty()) {
            path = arg;
        } else {
            // Also reached by a second file name, and by an option that lacks its value, since the
            // "i + 1 < argc" tests above then fail.
            return Usage();
        }
    }
    if (path.empty())
        return Usage();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "ERR read %s\n", path.c_str());
        return 1;
    }
    // Spans count UTF-16 units of this string, and the view taken for the edit check points into
    // it, so it has to stay unchanged until the end.
    std::u16string code = text::Utf8ToUtf16(std::string(std::istreambuf_iterator<char>(in), {}));
    auto unit = syntax::CodeSourceUnit::ParseCode(code, text::Utf8ToUtf16(path), nullptr, nullptr, features);
    if (!unit->Ast()) {
        std::fputs("ERR parse\n", stderr);
        return 1;
    }
    if (tokens) {
        // The buffer is built from the same text and language level as the tree, so that its
        // tokens line up with the tree's spans. This branch returns before the settings are put
        // together, so style, rules and range have no effect on the stream.
        codesense::parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0), features);
        StreamPrinter printer;
        formatter::visitor::TreeContext context(unit->Ast());
        formatter::visitor::TokenVisitor visitor(&context, &printer, &buffer);
        visitor.VisitElement(unit->Ast());
        return 0;
    }
    std::shared_ptr<formatter::settings::IFormatSettings> settings = rules;
    if (style >= 0)
        settings =
            formatter::settings::FormatSettingExtensions2::With(std::make_shared<formatter::settings::FormatSettings>(),
                                                                static_cast<formatter::settings::CodeStyle>(style));
    // The rules go on last, over the style, so "--style 10 --rule TabSize=2" ends with a TabSize
    // of 2 whatever the style sets. Without a style the rules are the whole settings.
    if (style >= 0)
        settings = formatter::settings::FormatSettingExtensions2::With(settings, rules);
    codesense::parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0), features);
    auto result = formatter::PhpFormatter::FormatSelection(unit->Ast(), &buffer, settings, range, {},
                                                           identity ? formatter::ChainConfiguration::Identity
                                                                    : formatter::ChainConfiguration::Full);
    // For a range run the result holds only the text of the result's span, so the original is cut
    // to that same span before the two are compared.
    std::u16string_view original = code;
    if (result.Span.IsValid())
        original = original.substr(static_cast<std::size_t>(result.Span.Start()),
                                   static_cast<std::size_t>(result.Span.Length()));
    auto edits = EditHelper::EnumerateEdits(result.Text, original, EditHelper::PhpFlags);
    std::optional<formatter::helpers::EditMismatch> mismatch = edits.Mismatch;
    // The token check compares against the whole file, so it is left out for a range, whose text
    // is only a part. It is also skipped when the edit check has already found a mismatch, which
    // is then the one reported.
    if (!mismatch && !range.IsValid())
        mismatch = EditHelper::VerifyTokens(code, result.Text, features);
    // Nothing has gone to standard output yet, so a refused result leaves it empty.
    if (mismatch) {
        std::fprintf(stderr, "REFUSED line %d\n%s\n", mismatch->Line,
                     EditHelper::ContentsDoNotMatchException(*mismatch).what());
        return 3;
    }
    if (range.IsValid())
        std::printf("SPAN %d %d\n", result.Span.Start(), result.Span.Length());
    std::string out = text::Utf16ToUtf8(result.Text);
    // Written by size and with no line feed added, so the output ends exactly as the formatted
    // text does.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
