/*
 * Turns a PHPDoc tag name into a tag object, an editor snippet or a link, all from one static
 * table. The constructor builds an ordered list of descriptors from the rows, plus a hash index
 * from lower-cased name to list position. The lookups go through Find, which folds the name in the
 * same way, so letter case is ignored while results keep the table's spelling. They write nothing,
 * so descriptor pointers stay valid while the catalogue lives unchanged.
 */
#include "phpdoc/DocTagsCatalog.h"

#include "phpdoc/MethodTag.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"

#include <atomic>

namespace quorvale::php::doccomments {

namespace {

// Lower-cases ASCII letters only, so the result does not depend on the locale: "inheritDoc" gives
// "inheritdoc". Keys are both stored and searched in this form, so a change here affects both
// sides.
std::u16string Fold(std::u16string_view name) {
    std::u16string key(name);
    for (auto& c : key)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return key;
}

// Each instantiation has the same signature, which lets the table hold plain function pointers. T
// must be default-constructible and derive from CommonTag, since the returned pointer is converted
// to the base.
template <class T>
std::unique_ptr<CommonTag> Make() {
    return std::make_unique<T>();
}

// The pointers refer to string literals, which live as long as the program, so descriptors can
// keep views of them. Snippet and uri may be null; name and factory may not, as both are used
// without a test.
struct Entry {
    std::unique_ptr<CommonTag> (*factory)();
    const char16_t* name;
    const char16_t* snippet;
    const char16_t* uri;
};

constexpr const char16_t* None = nullptr;

// Row order is the order Descriptors() reports. Names must be ASCII, since Find turns away
// anything else. Rows may share a class, as "param" and "psalm-param" do; the factory takes no
// argument, so Create passes the name on through SetName. Snippet and link belong to the row, not
// the class: "deprecated" and "deprec" offer different text. In "$${2:name}" the first dollar is
// literal, the sigil of a PHP variable, and the rest is a placeholder.
const Entry Entries[] = {
    {Make<AbstractTag>, u"abstract", None, None},
    {Make<AccessTag>, u"access", None, None},
    {Make<AccessTag>, u"private", None, None},
    {Make<AccessTag>, u"protected", None, None},
    {Make<AccessTag>, u"public", None, None},
    {Make<AnnotationTag>, u"annotation", None,
     u"https://www.doctrine-project.org/projects/doctrine-annotations/en/stable/index.html"},
    {Make<ApiTag>, u"api", None, None},
    {Make<AssertTag>, u"phpstan-assert", None, None},
    {Make<AssertTag>, u"phpstan-assert-if-true", None, None},
    {Make<AssertTag>, u"phpstan-assert-if-false", None, None},
    {Make<AssertTag>, u"psalm-assert", None, None},
    {Make<AssertTag>, u"psalm-assert-if-true", None, None},
    {Make<AssertTag>, u"psalm-assert-if-false", None, None},
    {Make<AuthorTag>, u"author", u"@author ${1:name} <${2:email}>", None},
    {Make<CategoryTag>, u"category", u"@category ${1:description}", None},
    {Make<CopyrightTag>, u"copyright", None, None},
    {Make<DataProviderTag>, u"dataProvider", u"@dataProvider ${1:provider}", None},
    {Make<DeprecatedTag>, u"deprecated", u"@deprecated ${1:message}", None},
    {Make<DeprecatedTag>, u"deprec", u"@deprec ${1:version}", None},
    {Make<ExampleTag>, u"example", u"@example ${1:location} ${2:description}", None},
    {Make<ExceptionTag>, u"exception", None, None},
    {Make<ExceptionTag>, u"throws", u"@throws ${1:Exception}", None},
    {Make<ExtendsTag>, u"extends", u"@extends ${1:parent<T>}", None},
    {Make<ExtendsTag>, u"template-extends", None, None},
    {Make<ExtendsTag>, u"psalm-extends", None, None},
    {Make<ExtendsTag>, u"phpstan-extends", None, None},
    {Make<GlobalTag>, u"global", None, None},
    {Make<GroupTag>, u"group", u"@group ${1:group}", None},
    {Make<IgnoreTag>, u"ignore", u"@ignore ${1:description}", None},
    {Make<ImplementsTag>, u"implements", u"@implements ${1:T}", None},
    {Make<ImplementsTag>, u"template-implements", None, None},
    {Make<ImplementsTag>, u"psalm-implements", None, None},
    {Make<ImplementsTag>, u"phpstan-implements", None, None},
    {Make<InheritDocTag>, u"inheritDoc", None, None},
    {Make<InternalTag>, u"internal", u"@internal ${1:description}", None},
    {Make<LicenseTag>, u"license", u"@license ${1:MIT}", None},
    {Make<LinkTag>, u"link", u"@link ${1:https://example.com}", None},
    {Make<MagicTag>, u"magic", None, None},
    {Make<MethodTag>, u"method", u"@method ${1:mixed} ${2:name()}", None},
    {Make<MethodTag>, u"psalm-method", None, None},
    {Make<MixinTag>, u"mixin", None, None},
    {Make<NameTag>, u"name", None, None},
    {Make<PackageTag>, u"package", u"@package ${1:category}", None},
    {Make<ParamClosureThisTag>, u"param-closure-this", None, None},
    {Make<ParamOutTag>, u"param-out", None, None},
    {Make<ParamOutTag>, u"psalm-param-out", None, None},
    {Make<ParamTag>, u"param", u"@param ${1:mixed} $${2:name}", None},
    {Make<ParamTag>, u"psalm-param", None, None},
    {Make<ParamTag>, u"phpstan-param", None, None},
    {Make<PropertyTag>, u"property", u"@property ${1:mixed} $${2:name}", None},
    {Make<PropertyTag>, u"property-read", u"@property-read ${1:mixed} $${2:name}", None},
    {Make<PropertyTag>, u"property-write", u"@property-write ${1:mixed} $${2:name}", None},
    {Make<PropertyTag>, u"psalm-property", None, None},
    {Make<PropertyTag>, u"psalm-property-read", None, None},
    {Make<PropertyTag>, u"psalm-property-write", None, None},
    {Make<PureTag>, u"pure", None, None},
    {Make<PureTag>, u"psalm-pure", None, None},
    {Make<PureTag>, u"phpstan-pure", None, None},
    {Make<ImpureTag>, u"phpstan-impure", None, None},
    {Make<ReadOnlyTag>, u"readonly", None, None},
    {Make<ReadOnlyTag>, u"psalm-readonly", None, None},
    {Make<ReadOnlyTag>, u"phpstan-readonly", None, None},
    {Make<RequireImplementsTag>, u"phpstan-require-implements", None, None},
    {Make<RequireImplementsTag>, u"psalm-require-implements", None, None},
    {Make<RequireExtendsTag>, u"phpstan-require-extends", None, None},
    {Make<RequireExtendsTag>, u"psalm-require-extends", None, None},
    {Make<ReturnTag>, u"return", u"@return ${1:mixed}", None},
    {Make<ReturnTag>, u"psalm-return", None, None},
    {Make<ReturnTag>, u"phpstan-return", None, None},
    {Make<SeeTag>, u"see", u"@see ${1:https://example.com}", None},
    {Make<SeeTag>, u"uses", u"@uses ${1:name::function} ${2:Name}", None},
    {Make<SelfOutTag>, u"phpstan-self-out", None, None},
    {Make<SelfOutTag>, u"phpstan-this-out", None, None},
    {Make<SinceTag>, u"since", u"@since ${1:1.0.0}", None},
    {Make<StaticTag>, u"static", None, None},
    {Make<StaticVarTag>, u"staticvar", None, None},
    {Make<SubPackageTag>, u"subpackage", u"@subpackage ${1:category}", None},
    {Make<SuppressWarningTag>, u"suppress", u"@suppress ${1:code}", None},
    {Make<SuppressWarningTag>, u"suppresswarnings", None, u"https://phpmd.org/documentation/suppress-warnings.html"},
    {Make<SuppressWarningTag>, u"phpstan-ignore", u"@phpstan-ignore ${1:identifier}",
     u"https://phpstan.org/user-guide/ignoring-errors"},
    {Make<SuppressWarningTag>, u"phpstan-ignore-line", None, None},
    {Make<SuppressWarningTag>, u"phpstan-ignore-next-line", None, None},
    {Make<TemplateTag>, u"template", u"@template ${1:T}", None},
    {Make<TemplateTag>, u"template-covariant", None, None},
    {Make<TemplateTag>, u"template-contravariant", None, None},
    {Make<TemplateTag>, u"psalm-template", None, None},
    {Make<TemplateTag>, u"psalm-template-covariant", None, None},
    {Make<TemplateTag>, u"psalm-template-contravariant", None, None},
    {Make<TemplateTag>, u"phpstan-template", None, None},
    {Make<TemplateTag>, u"phpstan-template-covariant", None, None},
    {Make<TemplateTag>, u"phpstan-template-contravariant", None, None},
    {Make<TestTag>, u"test", None, None},
    {Make<TodoTag>, u"todo", u"@todo ${1:text}", None},
    {Make<TraceTag>, u"trace", None, None},
    {Make<TraceTag>, u"psalm-trace", None, None},
    {Make<TypeImportTag>, u"phpstan-import-type", None, None},
    {Make<TypeImportTag>, u"psalm-import-type", None, None},
    {Make<TypeTag>, u"phpstan-type", None, None},
    {Make<TypeTag>, u"psalm-type", None, None},
    {Make<UseTag>, u"use", u"@use ${1:name}", None},
    {Make<UseTag>, u"psalm-use", None, None},
    {Make<UseTag>, u"phpstan-use", None, None},
    {Make<VarTag>, u"var", u"@var ${1:mixed}", None},
    {Make<VarTag>, u"phpstan-var", None, None},
    {Make<VarTag>, u"psalm-var", None, None},
    {Make<VersionTag>, u"version", u"@version ${1:1.0.0}", None},
    {Make<YieldTag>, u"psalm-yield", None, None},
};

} // namespace

// Fills both containers together; each value in index_ must be a valid position in descriptors_.
// Positions are stored rather than pointers because push_back may move the elements as the list
// grows.
DocTagsCatalog::DocTagsCatalog() {
    for (const auto& entry : Entries) {
        DocTagDescriptor descriptor;
        descriptor.Factory = entry.factory;
        descriptor.TagName = entry.name;
        descriptor.SharedName = text::SharedString::MakeImmortal(descriptor.TagName);
        // A string_view must not be built from a null pointer, because that constructor measures
        // the text. A missing snippet becomes the empty view, which TryGetTagSnippet tests for.
        descriptor.Snippet = entry.snippet ? std::u16string_view(entry.snippet) : std::u16string_view(u"");
        if (entry.uri)
            descriptor.Uri = std::u16string_view(entry.uri);
        // Only the key is folded; TagName and SharedName keep the capital in "inheritDoc".
        auto key = Fold(descriptor.TagName);
        // A later entry of the same name replaces an earlier one.
        if (auto it = index_.find(key); it != index_.end()) {
            // Overwriting in place keeps the earlier row's position, so the index entry remains
            // right and the list holds one descriptor for each folded name.
            descriptors_[it->second] = descriptor;
        } else {
            // The size before push_back is the position the new descriptor is about to take, 0 for
            // the first row. Adding to the list first would make the stored position one too high.
            index_.emplace(std::move(key), descriptors_.size());
            descriptors_.push_back(descriptor);
        }
    }
}

const DocTagsCatalog& DocTagsCatalog::Instance() {
    // Function-local statics are initialised once, even when threads race.
    static const DocTagsCatalog catalog;
    return catalog;
}

// Returns a pointer into the catalogue's own list, or null for an unknown name; the caller must
// not delete it. The name is expected without its "@", as no key begins with one.
const DocTagDescriptor* DocTagsCatalog::Find(std::u16string_view tagName) const {
    for (char16_t c : tagName)
        if (c >= 0x80)
            return nullptr; // every name is ASCII
    auto it = index_.find(Fold(tagName));
    return it == index_.end() ? nullptr : &descriptors_[it->second];
}

// The caller owns the tag and gets one even for an unrecognised name. "PARAM" gives a ParamTag
// named "param", while "foo" gives an UnknownTag named "foo".
std::unique_ptr<CommonTag> DocTagsCatalog::Create(std::u16string_view tagName) const {
    if (const auto* descriptor = Find(tagName)) {
        auto tag = descriptor->Factory();
        tag->SetName(descriptor->SharedName);
        return tag;
    }
    auto tag = std::make_unique<UnknownTag>();
    tag->SetName(text::SharedString::Make(tagName));
    return tag;
}

// False alone does not tell why there is no snippet: "abstract" and an unlisted name both give it,
// the first with an empty view and the second with no value.
bool DocTagsCatalog::TryGetTagSnippet(std::u16string_view tagName, std::optional<std::u16string_view>& snippet) const {
    const auto* descriptor = Find(tagName);
    if (!descriptor) {
        snippet.reset();
        return false;
    }
    snippet = descriptor->Snippet;
    return !descriptor->Snippet.empty();
}

// A known name without a link and an unknown name give the same answer, false with uri absent;
// Find tells them apart.
bool DocTagsCatalog::TryGetTagUri(std::u16string_view tagName, std::optional<std::u16string_view>& uri) const {
    const auto* descriptor = Find(tagName);
    uri = descriptor ? descriptor->Uri : std::nullopt;
    return uri.has_value();
}

} // namespace quorvale::php::doccomments
