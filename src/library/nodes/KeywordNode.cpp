#include "library/nodes/KeywordNode.h"

#include "library/nodes/PhpManualDocRefProvider.h"
#include "library/resources/ManualAddresses.h"
#include "library/resources/PhpManual.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"

namespace quorvale::php::library {

using text::SharedString;

namespace {

// The manual text of `key` with `argument` in place of "{0}"; false without
// a text.
bool FormatSummary(SharedString format, std::u16string_view argument, SharedString& summary) {
    summary = {};
    if (format.IsNull())
        return false;
    std::u16string text(format.View());
    for (std::size_t at = text.find(u"{0}"); at != std::u16string::npos; at = text.find(u"{0}", at + argument.size()))
        text.replace(at, 3, argument);
    summary = SharedString::Make(text);
    return true;
}

} // namespace

bool KeywordNode::TryGetSummary(SharedString& summary) const {
    summary = resources::PhpManual::GetString(u"php_keyword_", Name().View());
    return !summary.IsNull();
}

SharedString KeywordNode::F1HelpUrl() const {
    return resources::PhpManual::GetString(u"php_keyword_", Name().View(), u"_url");
}

CommonKeywordNode::CommonKeywordNode(SharedString name, Predicate isApplicable, SharedString snippet)
    : name_(std::move(name)), isApplicable_(std::move(isApplicable)), snippet_(std::move(snippet)) {
    if (name_.IsNull())
        throw ArgumentNullException("name");
}

bool CommonKeywordNode::IsApplicableIn(const nodes::IKeywordContext& context) const {
    return !isApplicable_ || isApplicable_(context);
}

SharedString TypeKeywordNode::F1HelpUrl() const {
    static const SharedString url =
        SharedString::MakeImmortal(std::u16string(resources::ManualAddresses::PhpManualBase) + u"/manual/" +
                                   PhpManualDocRefProvider::RelativeUri(u"language", u"oop5.basic"));
    return url;
}

SharedString SelfNode::Name() const {
    static const SharedString name = SharedString::MakeImmortal(u"self");
    return name;
}

bool SelfNode::TryGetSummary(SharedString& summary) const {
    std::u16string typeName;
    if (const auto* named = dynamic_cast<const syntax::ast::NamedTypeDecl*>(DeclaringType()))
        typeName = named->Name().Name().View();
    else if (const auto* anonymous = dynamic_cast<const syntax::ast::AnonymousTypeDecl*>(DeclaringType()))
        typeName = anonymous->Name().View();
    return FormatSummary(resources::PhpManual::oop5_keyword_self(), typeName, summary);
}

SharedString StaticNode::Name() const {
    static const SharedString name = SharedString::MakeImmortal(u"static");
    return name;
}

SharedString ParentNode::Name() const {
    static const SharedString name = SharedString::MakeImmortal(u"parent");
    return name;
}

bool ParentNode::TryGetSummary(SharedString& summary) const {
    summary = {};
    const syntax::ast::TypeDecl* type = DeclaringType();
    const auto* base = type ? dynamic_cast<const syntax::ast::TypeRef*>(type->BaseClass()) : nullptr;
    std::optional<syntax::QualifiedName> name = base ? base->QualifiedName() : std::nullopt;
    if (!name)
        return false;
    return FormatSummary(resources::PhpManual::oop5_keyword_parent(), name->ToString(), summary);
}

} // namespace quorvale::php::library
