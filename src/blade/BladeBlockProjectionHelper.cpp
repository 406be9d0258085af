/*
 * Builds one PHP text from the blocks of a template. Every PHP block becomes its own tagged piece,
 * a Use block becomes an import statement, and the other kinds are left out. For imports,
 * TryProjectUseBlock cuts the name and alias out of the directive's argument, and
 * TransformBladeTemplate writes them after checking that both are plain identifiers. Pieces follow
 * the order of the blocks, so alternative-syntax heads and their ends still match up across
 * pieces.
 */
#include "blade/BladeBlockProjectionHelper.h"

#include "blade/BladeBlockParser.h"
#include "text/Unicode.h"

namespace quorvale::php::blade {

using syntax::Span;

namespace {

bool IsQuote(char16_t c) noexcept {
    return c == u'\'' || c == u'"';
}

bool IsNameStart(char16_t c) noexcept {
    // PHP allows bytes from 0x80 up in names; a UTF-16 unit from 0x80 up encodes to such bytes, so
    // it is accepted here.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

bool IsNameChar(char16_t c) noexcept {
    return IsNameStart(c) || (c >= u'0' && c <= u'9');
}

// A PHP identifier, or identifiers joined by "\" when `qualified`.
bool IsPlainName(std::u16string_view text, bool qualified) noexcept {
    // True at the start and again after each separator, so "A\B" passes while "\A", "A\" and an
    // empty text fail.
    bool atStart = true;
    for (char16_t c : text) {
        if (atStart) {
            if (!IsNameStart(c))
                return false;
            atStart = false;
        } else if (c == u'\\' && qualified) {
            atStart = true;
        } else if (!IsNameChar(c)) {
            return false;
        }
    }
    return !atStart;
}

// A switch head may be followed by one statement terminator only; the close
// tag after it already is one.
bool IsSwitchHead(const BladeBlock& block) noexcept {
    return block.Prefix == u"switch ";
}

} // namespace

std::u16string BladeBlockProjectionHelper::TransformBladeTemplate(std::u16string_view source) {
    BladeBlockParser parser(source);
    std::u16string result;
    for (const BladeBlock& block : parser.ResolveBlocks()) {
        if (block.Type == BladeBlockType::PHP) {
            // "@if($a)" comes out as "<?php", a line feed, "if($a):;", a line feed and "?>".
            result += u"<?php\n";
            result += block.Prefix;
            if (block.ContentSpan.IsValid())
                result += parser.TextOf(block.ContentSpan);
            result += block.Suffix;
            result += IsSwitchHead(block) ? u"\n?>\n" : u";\n?>\n";
        } else if (block.Type == BladeBlockType::Use && block.ContentSpan.IsValid()) {
            syntax::QualifiedNameRef name;
            syntax::NameRef alias;
            if (!TryProjectUseBlock(source, block, name, alias))
                continue;
            // Only a plain qualified name (and alias) may enter the statement:
            // anything else would smuggle code into the projection.
            std::u16string qualified = name.QualifiedName().ToString();
            bool hasAlias = alias.HasValue();
            if (!IsPlainName(qualified, true) || (hasAlias && !IsPlainName(alias.Name().View(), false)))
                continue;
            // The leading backslash is added here, which fits the check above: it refuses a name
            // that brings its own.
            result += u"<?php use \\";
            result += qualified;
            if (hasAlias) {
                result += u" as ";
                result += alias.Name().View();
            }
            result += u"; ?>\n";
        }
    }
    return result;
}

// Reads ('App\Models\User', 'U') as the name App\Models\User and the alias U. The returned spans
// are offsets into the template, not into the argument.
bool BladeBlockProjectionHelper::TryProjectUseBlock(std::u16string_view source, const BladeBlock& block,
                                                    syntax::QualifiedNameRef& name, syntax::NameRef& alias) {
    name = syntax::QualifiedNameRef::Invalid();
    alias = syntax::NameRef::Invalid();
    const Span content = block.ContentSpan;
    if (block.Type != BladeBlockType::Use || !content.IsValid() || content.End() > static_cast<int32_t>(source.size()))
        return false;
    std::u16string_view t = source.substr(static_cast<size_t>(content.Start()), static_cast<size_t>(content.Length()));
    const size_t n = t.size();
    size_t i = 0;
    // Skips the parenthesis, blanks and opening quote in one loop, so quoted and unquoted names
    // are read alike.
    while (i < n && (text::IsWhiteSpace(t[i]) || t[i] == u'(' || IsQuote(t[i])))
        ++i;
    if (i >= n)
        return false;
    size_t nameStart = i;
    while (i < n && !IsQuote(t[i]) && t[i] != u')' && t[i] != u',')
        ++i;
    auto nameText = t.substr(nameStart, i - nameStart);
    name = syntax::QualifiedNameRef(
        Span(content.Start() + static_cast<int32_t>(nameStart), static_cast<int32_t>(nameText.size())),
        syntax::QualifiedName::Parse(nameText, true));
    while (i < n && (IsQuote(t[i]) || text::IsWhiteSpace(t[i])))
        ++i;
    // No comma means no alias, which is still a success; the alias stays invalid.
    if (i >= n || t[i] != u',')
        return true;
    ++i;
    while (i < n && (text::IsWhiteSpace(t[i]) || IsQuote(t[i])))
        ++i;
    // A trailing comma, as in ('A',), also leaves the alias invalid.
    if (i >= n || t[i] == u')')
        return true;
    size_t aliasStart = i;
    while (i < n && !IsQuote(t[i]) && t[i] != u')')
        ++i;
    auto aliasText = t.substr(aliasStart, i - aliasStart);
    alias = syntax::NameRef(
        Span(content.Start() + static_cast<int32_t>(aliasStart), static_cast<int32_t>(aliasText.size())), aliasText);
    return true;
}

} // namespace quorvale::php::blade
