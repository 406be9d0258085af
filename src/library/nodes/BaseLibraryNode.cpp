/*
 * Gives declaration nodes their shared behaviour by climbing the parent chain to the library node
 * that owns them. Texts, names, links and compatibility records go to that owner, while this base
 * keeps two pointers and two integers. The store functions reach the owner through BuildingLibrary
 * and do nothing once building has ended, so a node must be filled before then. Lookups that need
 * the owner climb again on each call and give a private copy, a null or an empty result when there
 * is none.
 */
#include "library/nodes/BaseLibraryNode.h"

#include "library/nodes/LibraryNode.h"
#include "nodes/AstHelpers.h"
#include "nodes/BaseAstNode.h"
#include "syntax/ast/Statements.h"
#include "text/Unicode.h"
#include "types/nodes/EnvironmentInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"

namespace quorvale::php::library {

using text::SharedString;

// The climb starts at this node, so a library node returns itself. It gives up with null at the
// first parent that is not a BaseLibraryNode, whereas TryGetTables can pass through source
// declarations.
const LibraryNode* BaseLibraryNode::OwningLibrary() const noexcept {
    for (const nodes::BaseNode* node = this; node;) {
        const auto* library = dynamic_cast<const BaseLibraryNode*>(node);
        if (!library)
            return nullptr;
        if (const auto* owner = dynamic_cast<const LibraryNode*>(library))
            return owner;
        node = library->parent_;
    }
    return nullptr;
}

// Null has two meanings here: no owner, or an owner that is no longer building. The store
// functions treat both as a reason to drop their input.
LibraryNode* BaseLibraryNode::BuildingLibrary() const noexcept {
    const LibraryNode* library = OwningLibrary();
    // The library node is built through non-const references; its nodes see
    // it through their const parent pointers only while it is being built.
    return library && library->IsBuilding() ? const_cast<LibraryNode*>(library) : nullptr;
}

// Climbs through library nodes and source declarations alike until one yields tables. A library
// node or project whose tables are null does not end the search. The pointer handed out is not
// owned by the caller, and it is null whenever the result is false.
bool BaseLibraryNode::TryGetTables(const nodes::tables::ITables*& tables) const {
    tables = nullptr;
    for (const nodes::BaseNode* node = this; node;) {
        if (const auto* library = dynamic_cast<const LibraryNode*>(node)) {
            tables = library->Tables();
        } else if (const auto* ast = dynamic_cast<const nodes::BaseAstNode*>(node)) {
            const syntax::ast::GlobalCode* root = ast->GlobalCode();
            // A declaration without a root has no source unit to ask, so the project stays null
            // and the climb goes on with the parent.
            const nodes::project::IProject* project =
                root ? nodes::AstHelpers::GetProject(root->ContainingSourceUnit()) : nullptr;
            // The project keeps its tables while it is held.
            if (project)
                if (auto projectTables = project->Tables())
                    tables = projectTables.get();
            if (tables)
                return true;
            node = ast->Parent();
            continue;
        }
        if (tables)
            return true;
        // A parent that is neither a source declaration nor a BaseLibraryNode has no known way up,
        // which ends the loop.
        const auto* library = dynamic_cast<const BaseLibraryNode*>(node);
        node = library ? library->parent_ : nullptr;
    }
    return false;
}

SharedString BaseLibraryNode::Intern(std::u16string_view text) const {
    // Equal texts share one string through the owner. Without an owner, or when GetOrAdd returns a
    // null string, the caller still gets a usable string of its own.
    if (const LibraryNode* library = OwningLibrary()) {
        SharedString shared = library->GetOrAdd(text);
        if (!shared.IsNull())
            return shared;
    }
    return SharedString::Make(text);
}

// Every name built here goes through three steps: the shared empty name, the shared magic-method
// names, then a new Name over an interned text.
syntax::Name BaseLibraryNode::InternName(std::u16string_view text) const {
    if (text.empty())
        return syntax::Name::EmptyBaseName();
    // The shared magic-method names only where the book spells them the same:
    // "__toString" must not read back as "__tostring".
    if (text[0] == u'_') {
        using Special = syntax::Name::SpecialMethodNames;
        // The comparison is exact, including case. The underscore test above merely spares
        // ordinary names these five comparisons.
        for (const syntax::Name* special :
             {&Special::Construct(), &Special::Tostring(), &Special::Get(), &Special::Set(), &Special::Call()})
            if (text == special->View())
                return *special;
    }
    return syntax::Name(Intern(text));
}

syntax::QualifiedName BaseLibraryNode::Intern(const syntax::QualifiedName& name) const {
    // The namespace array is interned by the owner because that overload is virtual and a library
    // node may share equal arrays. Calling it on this node would bypass such an override. Without
    // an owner this node does the work itself.
    const BaseLibraryNode* owner = OwningLibrary();
    if (!owner)
        owner = this;
    return syntax::QualifiedName(InternName(name.Name().View()), owner->Intern(name.NamespacesArray()),
                                 name.IsFullyQualifiedName());
}

nodes::typeref::QualifiedNameSpec BaseLibraryNode::Intern(const nodes::typeref::QualifiedNameSpec& written) const {
    if (!written.HasValue())
        return written;
    // A missing extra text becomes an empty string, so the rebuilt spec holds a non-null text in
    // both cases.
    const SharedString& extra = written.Written().SharedText();
    return nodes::typeref::QualifiedNameSpec(
        Intern(written.QualifiedName()),
        nodes::typeref::TypeSpec(extra.IsNull() ? SharedString::EmptyString() : Intern(extra.View())));
}

// The result is never null: a null or empty array becomes the shared empty one. Otherwise a new
// array of the same length and order is made, and the one passed in stays untouched.
syntax::QualifiedName::NameArray BaseLibraryNode::Intern(syntax::QualifiedName::NameArray names) const {
    if (!names || names->empty())
        return syntax::Name::EmptyNames();
    auto interned = std::make_shared<std::vector<syntax::Name>>();
    interned->reserve(names->size());
    for (const syntax::Name& name : *names)
        interned->push_back(InternName(name.View()));
    return interned;
}

// Rewrites the text in fixed steps: resource alternatives are added first and the leading "?" is
// handled last. For example, "?CurlHandle" becomes "?CurlHandle|resource" and then
// "CurlHandle|resource|null".
std::optional<std::u16string> BaseLibraryNode::NormalizeTypeName(std::optional<std::u16string_view> text) {
    if (!text || text->empty())
        return std::nullopt;
    std::u16string result(*text);
    // Output is collected separately and the search resumes behind each hit in the old text. Since
    // `to` contains `from` in the calls below, rescanning inserted text would never end. A hit
    // that begins with `notBefore` is copied unchanged.
    auto replaceAll = [&result](std::u16string_view from, std::u16string_view to, std::u16string_view notBefore) {
        std::u16string out;
        std::size_t pos = 0;
        while (true) {
            std::size_t hit = result.find(from, pos);
            if (hit == std::u16string::npos)
                break;
            out.append(result, pos, hit - pos);
            if (!notBefore.empty() && std::u16string_view(result).substr(hit).starts_with(notBefore))
                out.append(from);
            else
                out.append(to);
            pos = hit + from.size();
        }
        out.append(result, pos, std::u16string::npos);
        result = std::move(out);
    };
    replaceAll(u"CurlHandle", u"CurlHandle|resource", {});
    replaceAll(u"GdImage", u"GdImage|resource", {});
    // Only the pair with "array" is matched, so "LDAP\Connection" without it keeps its text.
    replaceAll(u"LDAP\\Connection|array", u"LDAP\\Connection|array|resource", {});
    replaceAll(u"LDAP\\ResultEntry", u"LDAP\\ResultEntry|resource", {});
    // "LDAP\Result" is also the start of "LDAP\ResultEntry". The exclusion keeps the entry handled
    // above from being split into "LDAP\Result|resourceEntry".
    replaceAll(u"LDAP\\Result", u"LDAP\\Result|resource", u"LDAP\\ResultEntry");
    // "Socket" is compared with whole parts between bars, because it may also be a piece of a
    // longer class name. "Socket|false" becomes "Socket|resource|false".
    if (result.find(u"Socket") != std::u16string::npos) {
        std::u16string joined;
        std::size_t start = 0;
        while (true) {
            std::size_t bar = result.find(u'|', start);
            std::u16string_view part = std::u16string_view(result).substr(
                start, bar == std::u16string::npos ? std::u16string::npos : bar - start);
            // Testing `start` as well keeps a bar that follows an empty first part, where `joined`
            // is still empty.
            if (!joined.empty() || start > 0)
                joined += u'|';
            joined += part == u"Socket" ? std::u16string_view(u"Socket|resource") : part;
            if (bar == std::u16string::npos)
                break;
            start = bar + 1;
        }
        result = std::move(joined);
    }
    // A lone "?" names no type; without this exit the next step would turn it into "|null".
    if (result == u"?")
        return std::nullopt;
    if (!result.empty() && result[0] == u'?')
        result = result.substr(1) + u"|null";
    return result;
}

// Missing, empty and "?" texts all give a null string, unlike InternOptional, which keeps empty
// apart from missing.
SharedString BaseLibraryNode::NormalizeAndIntern(const std::optional<std::u16string>& text) const {
    std::optional<std::u16string> normalized =
        NormalizeTypeName(text ? std::optional<std::u16string_view>(*text) : std::nullopt);
    if (!normalized || normalized->empty())
        return {};
    return Intern(*normalized);
}

SharedString BaseLibraryNode::InternOptional(const std::optional<std::u16string>& text) const {
    if (!text)
        return {};
    return text->empty() ? SharedString::EmptyString() : Intern(*text);
}

// The message is cleared and left empty; the outcome lies in the returned code and `version`.
int32_t BaseLibraryNode::CheckTargetPlatform(const nodes::environments::IPhpEnvironment& target,
                                             std::u16string& version, std::u16string& message) const {
    message.clear();
    return CheckTargetPlatform(target.EnvironmentId(), version);
}

// Tests run in order of weight, so a removed declaration is reported as removed even if it was
// deprecated earlier. `version` receives the limit that decided the result and stays empty when
// there is no restriction.
int32_t BaseLibraryNode::CheckTargetPlatform(const nodes::environments::PhpEnvironmentId& target,
                                             std::u16string& version) const {
    version.clear();
    const LibraryNodeCompatibility* compatibility = Compatibility();
    // The shared empty record is recognised by its address, which is why MakeCompatibility returns
    // that very object when there is nothing to restrict.
    if (!compatibility || compatibility == &LibraryNodeCompatibility::Empty())
        return NoRestriction;
    // A target that is not PHP, or whose version is absent or has major 0, cannot be compared and
    // counts as unrestricted.
    if (!target.IsPhp() || !target.PhpVersion || target.PhpVersion->Major == 0)
        return NoRestriction;
    int32_t major = target.PhpVersion->Major, minor = target.PhpVersion->Minor;
    const auto& range = compatibility->Range();
    if (range.From.CompareTo(major, minor) > 0) {
        version = LibraryNodeCompatibility::ToVersionText(range.From);
        return NotYetAvailable;
    }
    // Both ends of the range are inclusive. With 7.0 to 7.4, target 7.4 passes, while 8.0 gives
    // Removed with 7.4 as the version.
    if (range.To.CompareTo(major, minor) < 0) {
        version = LibraryNodeCompatibility::ToVersionText(range.To);
        return Removed;
    }
    if (LibraryNodeCompatibilityExtensions::IsDeprecatedInVersion(compatibility, major, minor)) {
        version = LibraryNodeCompatibility::ToVersionText(compatibility->DeprecatedFrom());
        return DeprecatedInVersion;
    }
    return NoRestriction;
}

// Yields at most one element, since the stored see-also is a single text.
std::vector<SharedString> BaseLibraryNode::SeeAlso() const {
    SharedString text = LibraryNodeText::ResolveSeeAlso(texts_);
    if (text.IsNull())
        return {};
    return {std::move(text)};
}

// `summary` is overwritten in either case and is null when the result is false.
bool BaseLibraryNode::TryGetSummary(SharedString& summary) const {
    summary = LibraryNodeText::ResolveSummary(texts_);
    return !summary.IsNull();
}

// The owner decides on the address; the string stays null without an owner.
SharedString BaseLibraryNode::F1HelpUrl() const {
    SharedString uri;
    if (const LibraryNode* library = OwningLibrary())
        library->TryGetHelpUri(*this, uri);
    return uri;
}

std::shared_ptr<const nodes::INodeSpan> BaseLibraryNode::NodeSpan() const {
    const LibraryNode* library = OwningLibrary();
    return library ? library->GetNodeSpan(*this) : nullptr;
}

// Splits a link at its first "#": "page#42" stores "page" and anchor 42, "page#top" stores "page"
// and anchor 0, and "#12" sets the anchor alone. A link without "#" leaves the anchor as it was.
void BaseLibraryNode::StoreUri(const std::optional<std::u16string>& uri) {
    LibraryNode* library = BuildingLibrary();
    if (!uri || uri->empty() || !library)
        return;
    std::u16string_view link(*uri);
    std::size_t hash = link.find(u'#');
    if (hash != std::u16string_view::npos) {
        std::u16string_view digits = link.substr(hash + 1);
        while (!digits.empty() && text::IsWhiteSpace(digits.front()))
            digits.remove_prefix(1);
        while (!digits.empty() && text::IsWhiteSpace(digits.back()))
            digits.remove_suffix(1);
        bool negative = false;
        if (!digits.empty() && (digits[0] == u'-' || digits[0] == u'+')) {
            negative = digits[0] == u'-';
            digits.remove_prefix(1);
        }
        int64_t value = 0;
        bool ok = !digits.empty();
        for (char16_t c : digits) {
            // Checking the size before multiplying keeps the 64-bit value far from overflow
            // however many digits follow. The exact 32-bit range is tested after the sign is
            // applied, so INT32_MIN is still accepted.
            if (c < u'0' || c > u'9' || value > (int64_t{1} << 31)) {
                ok = false;
                break;
            }
            value = value * 10 + (c - u'0');
        }
        if (negative)
            value = -value;
        anchor_ = ok && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
        link = link.substr(0, hash);
    }
    if (!link.empty())
        packedLink_ = library->PackUri(link);
}

// The anchor is set even when the result is false. ComposerNodesLocation relies on this to take
// the line from a member without a link and the link from a node above it.
bool BaseLibraryNode::TryGetUri(std::u16string& uri, int32_t& anchor) const {
    anchor = anchor_;
    uri.clear();
    const LibraryNode* library = OwningLibrary();
    return packedLink_ != 0 && library && library->UnpackUri(packedLink_, uri);
}

// An entry in the library's language wins even when its text is empty, and then the result is
// null; English is used only if there is no such entry. Without an owner the language is English.
SharedString BaseLibraryNode::ChooseText(const manual::model::LocalizedString& texts) const {
    const LibraryNode* library = OwningLibrary();
    std::u16string_view language = library ? std::u16string_view(library->Language()) : u"en";
    const std::optional<std::u16string>* chosen = nullptr;
    const std::optional<std::u16string>* fallback = nullptr;
    for (const auto& [key, text] : texts.Entries) {
        if (text::EqualsIgnoreAsciiCase(key, language)) {
            chosen = &text;
            break;
        }
        if (!fallback && text::EqualsIgnoreAsciiCase(key, u"en"))
            fallback = &text;
    }
    if (!chosen)
        chosen = fallback;
    if (!chosen || !*chosen || (*chosen)->empty())
        return {};
    return Intern(**chosen);
}

// Each store function passes the current `texts_` in and keeps the returned pointer, so texts of
// different kinds can build up on one node. The text objects are created with the library's arena.
void BaseLibraryNode::StoreSummary(const std::optional<manual::model::LocalizedString>& texts) {
    LibraryNode* library = BuildingLibrary();
    if (!texts || !library)
        return;
    // Interned texts are shared copies, which are never compressed.
    texts_ = LibraryNodeText::CreateSummary(library->Arena(), ChooseText(*texts), texts_, true);
}

void BaseLibraryNode::StoreReturnSummary(const std::optional<manual::model::LocalizedString>& texts) {
    LibraryNode* library = BuildingLibrary();
    if (!texts || !library)
        return;
    texts_ = LibraryNodeText::CreateReturn(library->Arena(), ChooseText(*texts), texts_, true);
}

void BaseLibraryNode::StoreParamSummary(const std::optional<manual::model::LocalizedString>& texts, int32_t index) {
    LibraryNode* library = BuildingLibrary();
    if (!texts || !library)
        return;
    texts_ = LibraryNodeText::CreateParam(library->Arena(), ChooseText(*texts), index, texts_, true);
}

void BaseLibraryNode::StoreSeeAlso(const std::optional<std::u16string>& text) {
    LibraryNode* library = BuildingLibrary();
    if (!text || text->empty() || !library)
        return;
    texts_ = LibraryNodeText::CreateSeeAlso(library->Arena(), Intern(*text), texts_, true);
}

void BaseLibraryNode::StoreThrows(
    const std::optional<std::vector<std::pair<std::u16string, std::optional<manual::model::LocalizedString>>>>&
        throws) {
    LibraryNode* library = BuildingLibrary();
    if (!throws || !library)
        return;
    // An entry without a type is skipped, but a type without a text is kept with a null text.
    for (const auto& [type, texts] : *throws) {
        if (type.empty())
            continue;
        SharedString text = texts ? ChooseText(*texts) : SharedString();
        texts_ = LibraryNodeText::CreateThrows(library->Arena(), Intern(type), std::move(text), texts_, true);
    }
}

// Hands over the getter instead of a text, so nothing is interned here. After building has ended
// the getter is dropped.
void BaseLibraryNode::StoreSummaryFunc(std::function<SharedString()> getter) {
    if (LibraryNode* library = BuildingLibrary())
        texts_ = LibraryNodeText::SummaryTextFunc(library->Arena(), std::move(getter), texts_);
}

void BaseLibraryNode::StoreReturnSummaryFunc(std::function<SharedString()> getter) {
    if (LibraryNode* library = BuildingLibrary())
        texts_ = LibraryNodeText::ReturnTextFunc(library->Arena(), std::move(getter), texts_);
}

// Never returns null. The record is handed to the library node to keep, and callers receive a
// plain pointer they must not free.
const LibraryNodeCompatibility*
BaseLibraryNode::MakeCompatibility(const std::optional<manual::model::CompatibilityInfo>& info) const {
    std::optional<LibraryNodeCompatibility> made =
        LibraryNodeCompatibility::TryCreate(info ? &*info : nullptr, nullptr);
    LibraryNode* library = BuildingLibrary();
    if (!made || !library)
        return &LibraryNodeCompatibility::Empty();
    return library->KeepCompatibility(*made);
}

const LibraryNodeCompatibility*
BaseLibraryNode::MakeCompatibility(const std::optional<std::u16string>& range,
                                   const std::optional<std::u16string>& deprecatedFrom) const {
    manual::model::CompatibilityInfo info;
    info.AvailableVersionRange = range;
    info.DeprecatedFrom = deprecatedFrom;
    return MakeCompatibility(std::optional<manual::model::CompatibilityInfo>(info));
}

} // namespace quorvale::php::library
