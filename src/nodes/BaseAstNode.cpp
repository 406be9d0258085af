/*
 * Answers questions about a declaration from its syntax element and doc block: where it is, its
 * help link, its summary, its deprecation and the full names of the classes in its doc types.
 * Location queries climb to the root node, whose element leads to the source unit, and give null
 * or empty values when a link of that chain is missing. Name translation runs the type parser over
 * the text with a factory that records replacements, then splices them into the original, so
 * spacing and punctuation stay as written.
 */
#include "nodes/BaseAstNode.h"

#include "nodes/NodeHelpers.h"
#include "nodes/SemanticSourceUnit.h"
#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Unicode.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/SemanticUtils.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeAliasRef.h"

#include <algorithm>
#include <vector>

namespace quorvale::php::nodes {

namespace {

using syntax::ast::LangElement;

// Letters may stand anywhere in a scheme, digits and + - . only after the first character, so "h2"
// passes and "2h" does not.
bool IsSchemeChar(char16_t c, bool first) noexcept {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return true;
    return !first && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.');
}

/// The absolute form of an absolute URI (scheme and host lower-cased, an
/// empty path after an authority written "/"), or none for anything else.
std::optional<std::u16string> AbsoluteUri(std::u16string_view text) {
    std::size_t colon = text.find(u':');
    if (colon == std::u16string_view::npos || colon == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(text[i], i == 0))
            return std::nullopt;
    std::u16string result;
    for (std::size_t i = 0; i < colon; ++i)
        result += (text[i] >= u'A' && text[i] <= u'Z') ? static_cast<char16_t>(text[i] + 32) : text[i];
    std::u16string_view rest = text.substr(colon + 1);
    result += u':';
    // result already ends with the colon here, which is why the compared names carry it.
    bool hierarchical = result == u"http:" || result == u"https:" || result == u"ftp:" || result == u"file:";
    if (rest.substr(0, 2) != u"//") {
        // A hierarchical scheme needs an authority; others need some content.
        if (hierarchical || rest.empty())
            return std::nullopt;
        result += rest;
        return result;
    }
    rest.remove_prefix(2);
    std::size_t end = rest.find_first_of(u"/?#");
    std::u16string_view authority = rest.substr(0, end);
    // Only file: may have an empty authority, as with three slashes after the colon.
    if (authority.empty() && result != u"file:")
        return std::nullopt;
    for (char16_t c : authority)
        if (c <= u' ' || c == u'\\' || c == u'<' || c == u'>' || c == u'"')
            return std::nullopt;
    result += u"//";
    for (char16_t c : authority)
        result += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // The rest starts at the first of / ? # and is appended unchanged, since its letter case can
    // matter. An authority followed directly by "?q" gives "/?q", one followed by nothing gives
    // "/".
    std::u16string_view path = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end);
    if (path.empty() || path.front() != u'/')
        result += u'/';
    result += path;
    return result;
}

bool IsDigits(std::u16string_view text) noexcept {
    // At most nine digits keep each number below 2^31; an empty part, as in "8..1", fails too.
    if (text.empty() || text.size() > 9)
        return false;
    for (char16_t c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Type-name translation: the type parser reports every named type with its
// span; the names that need rewriting are replaced in the original text.
struct NameSite {
    syntax::Span Span;
    std::u16string Replacement;
};

struct TranslationState {
    const BaseAstNode* Node = nullptr;
    std::vector<NameSite> Sites;
};

// Template names declared on the node or on a node around it hide classes of the same name, so the
// search starts at the node itself and climbs to the root.
bool IsTypeArgumentOfChain(const BaseAstNode* node, std::u16string_view name) {
    for (const BaseAstNode* current = node; current; current = current->Parent()) {
        const auto* withArguments = dynamic_cast<const tables::ITableWithTypeArguments*>(current);
        if (!withArguments)
            continue;
        std::shared_ptr<const typeref::TypeAliasRef> found;
        if (typeref::TypeAliasRefExtensions::TryFind(withArguments->TypeArguments(), name, found))
            return true;
    }
    return false;
}

/// The text a class name of the doc comment is written as; none keeps it.
std::optional<std::u16string> TranslateName(const BaseAstNode& node, std::u16string_view name) {
    if (name.empty())
        return std::u16string();
    // A leading backslash marks a fully qualified name: "\Foo\Bar" becomes "Foo\Bar" with no alias
    // lookup.
    if (name.front() == u'\\')
        return std::u16string(name.substr(1));
    // Keyword types in any letter case («Int», «NULL»): no namespace applies.
    if (const syntax::QualifiedName written = syntax::QualifiedName::Parse(name, false);
        controlflow::PHPDoc::IsReservedTypeName(written) && !written.IsReservedClassName())
        return std::nullopt;
    // Only a name without a backslash can be self, static, parent or a template parameter. These
    // checks must run before alias translation, which could otherwise put such a word into the
    // current namespace.
    if (name.find(u'\\') == std::u16string_view::npos) {
        if (text::EqualsIgnoreAsciiCase(name, u"self")) {
            // The search starts at the parent, so the node is not its own scope. In a trait self
            // means the class that uses it, and an anonymous class has no name to write, so both
            // keep the word.
            const ITypeNode* scope = NodeHelpers::GetTypeScope(node.Parent());
            if (!scope || scope->IsTrait() || scope->IsAnonymous())
                return std::nullopt;
            return scope->QualifiedName().ToString();
        }
        if (text::EqualsIgnoreAsciiCase(name, u"static") || text::EqualsIgnoreAsciiCase(name, u"parent"))
            return std::nullopt;
        if (IsTypeArgumentOfChain(&node, name))
            return std::nullopt;
        controlflow::typeref::TemplateTypeHelpers::Entry entry;
        if (controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(node.Element(), name, entry))
            return std::nullopt;
    }
    const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(node.Element());
    if (controlflow::NameUtils::IsEmpty(&naming))
        return std::nullopt;
    syntax::QualifiedName translated;
    syntax::QualifiedName::TryTranslateAlias(syntax::QualifiedName::Parse(name, false), syntax::AliasKind::Type,
                                             naming.Aliases(), naming.CurrentNamespace(), translated);
    return translated.ToString();
}

// Used for its side effect: Type records a NameSite for a name that changes, and its int result
// carries nothing.
class NameTranslatingFactory final : public doccomments::DefaultTypeNameFactory<int, TranslationState*> {
public:
    int Type(TranslationState* state, syntax::Span span, std::u16string_view name,
             doccomments::TypeNameArray<int>) const override {
        // "$this" and "*" come back under other names; a span that is not
        // the name's own text keeps what was written.
        if (!span.IsValid() || span.Length() != static_cast<int32_t>(name.size()))
            return 0;
        if (std::optional<std::u16string> replacement = TranslateName(*state->Node, name))
            if (*replacement != name)
                state->Sites.push_back({span, std::move(*replacement)});
        return 0;
    }
};

} // namespace

const php::ast::docblock::IDocBlock* BaseAstNode::PHPDocBlock() const {
    return doccomments::DocCommentExtensions::GetPHPDoc(Element());
}

syntax::Span BaseAstNode::Span() const {
    const LangElement* element = Element();
    return element ? element->Span() : syntax::Span::Invalid();
}

std::shared_ptr<const INodeSpan> BaseAstNode::NodeSpan() const {
    const syntax::ast::GlobalCode* root = GlobalCode();
    if (!root)
        return nullptr;
    const auto* unit = dynamic_cast<const SemanticSourceUnit*>(root->ContainingSourceUnit());
    if (!unit || !unit->NodeSpanFactory())
        return nullptr;
    return unit->NodeSpanFactory()->CreateSpanRef(*root, Span());
}

const syntax::ast::GlobalCode* BaseAstNode::GlobalCode() const {
    const BaseAstNode& root = NodeHelpers::GetRoot(this);
    return syntax::ast::NodeCast<syntax::ast::GlobalCode>(root.Element());
}

text::SharedString BaseAstNode::FileName() const {
    const syntax::ast::GlobalCode* root = GlobalCode();
    const syntax::SourceUnit* unit = root ? root->ContainingSourceUnit() : nullptr;
    if (!unit)
        return {};
    return text::SharedString::Make(unit->FilePath());
}

text::SharedString BaseAstNode::F1HelpUrl() const {
    const auto* block = PHPDocBlock();
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next()) {
        const auto* link = dynamic_cast<const doccomments::LinkTag*>(entry);
        if (!link)
            continue;
        // Only the first link tag counts: if its text up to the first space is not an absolute
        // URI, the result is empty and later tags are not tried.
        std::u16string_view address = text::TrimWhiteSpace(link->Text().View());
        address = address.substr(0, address.find(u' '));
        if (std::optional<std::u16string> absolute = AbsoluteUri(address))
            return text::SharedString::Make(*absolute);
        return {};
    }
    return {};
}

std::vector<text::SharedString> BaseAstNode::SeeAlso() const {
    const auto* block = PHPDocBlock();
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* see = dynamic_cast<const doccomments::SeeTag*>(entry))
            return {see->Text()};
    return {};
}

bool BaseAstNode::TryGetSummary(text::SharedString& summary) const {
    std::optional<std::u16string> text = doccomments::DocCommentExtensions::GetSummary(PHPDocBlock());
    if (!text || text->empty()) {
        summary = {};
        return false;
    }
    summary = text::SharedString::Make(*text);
    return true;
}

int32_t BaseAstNode::CheckTargetPlatform(const environments::IPhpEnvironment&, std::u16string& version,
                                         std::u16string& message) const {
    version.clear();
    message.clear();
    std::optional<std::u16string> reason;
    if (!controlflow::analysis::helpers::SemanticUtils::IsDeprecated(Element(), reason))
        return NoRestriction;
    if (reason)
        SplitDeprecationReason(*reason, version, message);
    return Deprecated;
}

void BaseAstNode::SplitDeprecationReason(std::u16string_view reason, std::u16string& version, std::u16string& message) {
    version.clear();
    message.clear();
    if (reason.empty())
        return;
    // The search starts at index 1, so a separator in first place never splits. "8.1: use foo()"
    // splits at index 3 into version "8.1" and message "use foo()". Only that one separator is
    // dropped before white space is trimmed: "8.1 - gone" gives the message "- gone".
    std::size_t separator = reason.find_first_of(u" \t\n\r-:", 1);
    if (separator != std::u16string_view::npos && IsVersionText(reason.substr(0, separator))) {
        version = std::u16string(reason.substr(0, separator));
        message = std::u16string(text::TrimWhiteSpace(reason.substr(separator + 1)));
        return;
    }
    if (IsVersionText(reason))
        version = std::u16string(reason);
    else
        message = std::u16string(reason);
}

bool BaseAstNode::IsVersionText(std::u16string_view text) noexcept {
    // Each turn takes the digits up to the next dot: "8.1" gives two parts and passes, while "8"
    // gives one and fails, so a lone number in a deprecation reason is treated as message text.
    int parts = 0;
    while (true) {
        std::size_t dot = text.find(u'.');
        if (!IsDigits(text.substr(0, dot)))
            return false;
        ++parts;
        if (dot == std::u16string_view::npos)
            break;
        text.remove_prefix(dot + 1);
    }
    return parts >= 2 && parts <= 4;
}

std::optional<std::u16string> BaseAstNode::TranslatePHPDocTypeNames(const BaseAstNode& node,
                                                                    std::optional<std::u16string_view> typeText) {
    if (!typeText || typeText->empty())
        return std::nullopt;
    static const NameTranslatingFactory factory;
    TranslationState state{&node, {}};
    int ignored = 0;
    doccomments::TypeNameParserMethods<int, TranslationState*>::Parse(*typeText, &factory, &state, ignored);
    // Type arguments are reported before the type that holds them.
    std::sort(state.Sites.begin(), state.Sites.end(),
              [](const NameSite& a, const NameSite& b) { return a.Span.Start() < b.Span.Start(); });
    // Copies the text between sites and puts each replacement in place of its span. With Foo
    // resolving to App\Foo, "int|Foo[]" has one site from 4 to 7: "int|" is copied, "App\Foo"
    // added, and the tail from 7 gives "int|App\Foo[]".
    std::u16string result;
    int32_t position = 0;
    for (const NameSite& site : state.Sites) {
        // A site that overlaps the previous one or runs past the text is skipped, which keeps
        // position rising and the copied lengths non-negative.
        if (site.Span.Start() < position || site.Span.End() > static_cast<int32_t>(typeText->size()))
            continue;
        result.append(typeText->substr(position, site.Span.Start() - position));
        result += site.Replacement;
        position = site.Span.End();
    }
    result.append(typeText->substr(position));
    return result;
}

// The request climbs to the root, which has to override this to name an owner. With the null given
// here, Share still returns a usable pointer, but one that keeps nothing alive.
std::shared_ptr<const void> BaseAstNode::LifetimeOwner() const {
    return parent_ ? parent_->LifetimeOwner() : nullptr;
}

} // namespace quorvale::php::nodes
