/*
 * Writes doc-comment tags back as text, links them in the order they are added and reads the
 * arguments of access tags. The base Parse consumes nothing, so whatever follows the name is left
 * for the description, while AccessTag takes at most one word and rewinds the tokenizer when that
 * word is no access level. HasVariableName works on the stored description and so needs SetText to
 * have run.
 */
#include "phpdoc/CommonTag.h"

#include "phpdoc/DocParser.h"
#include "phpdoc/DocTextHelpers.h"
#include "phpdoc/SimpleTags.h"
#include "syntax/SyntaxFacts.h"
#include "text/Unicode.h"

namespace quorvale::php::doccomments {

std::u16string CommonTag::CommonForm() const {
    std::u16string result(u"@");
    result.append(name_.View());
    if (!text_.IsEmpty())
        result.append(u" ").append(text_.View());
    return result;
}

std::u16string CommonTag::ToString() const {
    return CommonForm();
}

void CommonTag::Parse(DocParser&) {}

CommonTag& DocTagList::Add(std::unique_ptr<CommonTag> tag) {
    // Taken before the move below, which empties `tag`. The object itself stays where it is on the
    // heap, so this reference and the previous tag's link survive any growth of the vector.
    CommonTag& added = *tag;
    if (!tags_.empty())
        tags_.back()->SetNext(&added);
    tags_.push_back(std::move(tag));
    return added;
}

// For «$count the total» the first word is "$count" and the name becomes "count". A lone "$"
// leaves an empty word, so `name` is still assigned but the result is false.
bool NameTag::HasVariableName(syntax::VariableNameRef& name) const {
    std::u16string_view text = Text().View();
    if (text.empty()) {
        name = syntax::VariableNameRef();
        return false;
    }
    size_t end = 0;
    while (end < text.size() && !text::IsBlank(text[end]))
        ++end;
    std::u16string_view word = text.substr(0, end);
    if (!word.empty() && word[0] == u'$')
        word.remove_prefix(1);
    name = syntax::VariableNameRef(syntax::Span(0, static_cast<int32_t>(word.size())), syntax::VariableName(word));
    return !word.empty();
}

// `access` is reset to 0 even on failure, the same value as "public", so callers must look at the
// result to tell the two apart.
bool AccessTag::IsAccessString(std::u16string_view text, uint16_t& access) noexcept {
    access = 0;
    if (EqualsIgnoreAsciiCase(text, u"public"))
        return true;
    if (EqualsIgnoreAsciiCase(text, u"private")) {
        access = 1;
        return true;
    }
    if (EqualsIgnoreAsciiCase(text, u"protected")) {
        access = 2;
        return true;
    }
    return false;
}

std::u16string_view AccessTag::AccessString() const noexcept {
    // The access is coded as a member's visibility bits: 0 public, 1 private, 2 protected.
    return syntax::SyntaxFacts::VisibilityString(static_cast<syntax::PhpMemberAttributes>(access_));
}

std::u16string AccessTag::ToString() const {
    std::u16string result(u"@access ");
    result.append(AccessString()).append(u" ").append(Text().View());
    return result;
}

void AccessTag::Parse(DocParser& parser) {
    // «@private» carries its access in its name and reads nothing.
    if (IsAccessString(Name().View(), access_))
        return;
    // Reading a word moves the tokenizer. In «@access internal use» the word is no access level,
    // so the state is put back, "internal" remains for the description and the access is 0.
    const auto saved = parser.TokenizerState;
    std::u16string_view word;
    syntax::Span span;
    if (parser.TryReadWord(word, span) && IsAccessString(word, access_))
        return;
    parser.TokenizerState = saved;
    access_ = 0;
}

} // namespace quorvale::php::doccomments
