/*
 * Walks the tags of one doc comment and adds reports about misspelt tag names, unresolved or
 * misused type names, unknown data provider methods and misplaced requirement tags to the caller's
 * error sink. AnalysePHPDoc builds a TagContext for each tag and picks the checks by the tag's
 * dynamic type. Type text goes through ParseTypes to a parser, which calls back into one shared,
 * stateless TypeNameAnalysisHelper; that object finds the tag, the file offset and the sink in the
 * context passed along. Names are looked up in the class graph, where a node without a declaration
 * counts as unknown. The report rows come from a table built on first use.
 */
#include "flow/validation/PHPDocAnalysis.h"

#include "flow/validation/PhpDocErrorsTable.g.h"
#include "library/resources/Texts.h"
#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/DocTagsCatalog.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/AliasTable.h"
#include "syntax/NamingContext.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/TemplateTypeHelpers.h"
#include "types/TypeRefMaskParser.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/Err.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace quorvale::php::nodes::validation {

namespace {

using controlflow::analysis::errors::CommonError;
using controlflow::analysis::errors::ErrorInfo;
using controlflow::analysis::errors::UnknownTypeError;
using syntax::Span;

// Folds ASCII letters and leaves other characters as they are, so names that differ in the case of
// an accented letter stay different.
std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Comparing the sizes first spares the two lower-case copies for most unequal names; folding never
// changes a length.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

/// Tag names often misspelt, by their lower-case form.
const std::unordered_map<std::u16string, std::u16string>& KnownTypos() {
    // Keys carry the "@" and must be lower-case, because GetTypoSuggestion folds the name before
    // the lookup; a key with a capital would never match. Values are inserted as spelt here, so
    // they keep their case.
    static const std::unordered_map<std::u16string, std::u16string> typos{
        {u"@type", u"@var"},
        {u"@car", u"@var"},
        {u"@fixme", u"@todo"},
        {u"@parm", u"@param"},
        {u"@depreacted", u"@deprecated"},
        {u"@supress", u"@suppress"},
        {u"@suppres", u"@suppress"},
        {u"@supresswarnings", u"@SuppressWarnings"},
    };
    return typos;
}

// Takes the name without its "@". The empty test matters for a tag such as "@s": cutting the
// plural "s" leaves nothing to look up.
bool IsKnownTag(std::u16string_view name) {
    return !name.empty() && doccomments::DocTagsCatalog::Instance().Find(name) != nullptr;
}

/// What one tag's type names are checked against.
struct TagContext {
    controlflow::ClassRefGraph* Graph;
    const doccomments::CommonTag* Tag;
    const syntax::ast::LangElement* Owner;
    const syntax::NamingContext* Naming;
    controlflow::analysis::helpers::ICommonErrorSink* Errors;
    // When false, names are not reported for being unresolved, but checks that need no class
    // lookup, such as a misused template name or "!", still report.
    bool ReportUnknown;
    /// Where the parsed text starts in the file.
    int32_t Offset;
    /// The first type name of the text is still to come.
    bool First = true;
};

const syntax::ast::TypeDecl* OwnerType(const syntax::ast::LangElement* owner) {
    return dynamic_cast<const syntax::ast::TypeDecl*>(owner);
}

// Gives nothing for a null element or one that is not a type reference, so a class without a base
// simply matches no name.
std::optional<syntax::QualifiedName> NameOf(const syntax::ast::LangElement* element) {
    auto* reference = dynamic_cast<const syntax::ast::TypeRef*>(element);
    return reference ? reference->QualifiedName() : std::nullopt;
}

// `replacement` becomes the text of the suggested repair, and `severity` overrides the one that
// came with the row; leaving either out keeps what the error was built with.
void Report(TagContext& context, const PhpDocErrors::Entry& row, Span span, std::vector<std::u16string> args,
            std::optional<std::u16string> replacement = std::nullopt, std::optional<int32_t> severity = std::nullopt) {
    CommonError error(row, span, std::move(args));
    if (replacement)
        error.SetText(std::move(*replacement));
    if (severity)
        error.SetSeverity(*severity);
    context.Errors->Add(std::move(error));
}

// Compares the type named in an extends or implements tag with what the declaration really lists.
// For `class A extends B`, "@implements B<int>" is told to use "@extends"; a name found in neither
// clause is reported at the type itself. Owners that are not type declarations are passed over.
void CheckInvalidExtendsImplements(TagContext& context, const syntax::QualifiedName& name, std::u16string_view written,
                                   Span span) {
    const syntax::ast::TypeDecl* type = OwnerType(context.Owner);
    if (!type)
        return;
    const bool isExtends = dynamic_cast<const doccomments::ExtendsTag*>(context.Tag) != nullptr;
    const Span tagName = context.Tag->NameSpan();
    // The base class is tried first and settles the matter: a match returns even when the tag is
    // right, so the interface test below never sees it.
    if (auto base = NameOf(type->BaseClass()); base && *base == name) {
        if (!isExtends)
            Report(context, PhpDocErrors::SuggestTagInstead(), tagName, {u"extends"}, u"@extends");
        return;
    }
    bool implemented = false;
    for (const syntax::ast::TypeRef* reference : type->Interfaces())
        if (auto interfaceName = NameOf(reference); interfaceName && *interfaceName == name)
            implemented = true;
    if (!implemented) {
        Report(context, PhpDocErrors::InvalidExtendsImplementsType(), span,
               {isExtends ? u"extends" : u"implements", std::u16string(written)});
        return;
    }
    // An interface extends its parents, so "@extends" is right for a name in its list, while a
    // class naming the same interface is pointed to "@implements".
    const bool isInterface = text::HasFlag(type->MemberAttributes(), syntax::PhpMemberAttributes::Interface);
    if (isExtends && !isInterface)
        Report(context, PhpDocErrors::SuggestTagInstead(), tagName, {u"implements"}, u"@implements");
}

/// Reads the type names of one tag's text and checks each.
class TypeNameAnalysisHelper final : public doccomments::DefaultTypeNameFactory<int, TagContext*> {
public:
    // One instance serves every parse, because the helper has no state of its own; anything that
    // varies must go into the TagContext.
    static const TypeNameAnalysisHelper& Instance() {
        static const TypeNameAnalysisHelper instance;
        return instance;
    }

    // The parser's callback for a type name. The flag is cleared before the check, so even a name
    // that CheckName ignores uses up the first place. The returned 0 carries no meaning, as
    // ParseTypes drops the result.
    int Type(TagContext* context, Span span, std::u16string_view name, doccomments::TypeNameArray<int>) const override {
        const bool first = context->First;
        context->First = false;
        // Parser spans count from the start of the tag's text. With the text at file position 120,
        // a name at 4 is reported at 124.
        CheckName(*context, Span(span.Start() + context->Offset, span.Length()), name, first);
        return 0;
    }

    int ConditionalReturn(TagContext* context, Span, const doccomments::ConditionOperation<int>& condition,
                          std::optional<bool>, int, int) const override {
        // Only a subject written as a variable can name a parameter; a template name such as "T",
        // or a lone "$", is left alone.
        std::u16string_view subject = condition.Subject;
        if (subject.size() < 2 || subject.front() != u'$')
            return 0;
        std::span<syntax::ast::FormalParam* const> parameters;
        if (auto* method = dynamic_cast<const syntax::ast::MethodDecl*>(context->Owner))
            parameters = method->Signature().Parameters;
        else if (auto* function = dynamic_cast<const syntax::ast::FunctionDecl*>(context->Owner))
            parameters = function->Signature().Parameters;
        else
            return 0;
        // Parameter names are compared without the "$", so "$id" becomes "id". The comparison is
        // case-sensitive, as PHP variables are.
        subject.remove_prefix(1);
        for (const syntax::ast::FormalParam* parameter : parameters)
            if (parameter && parameter->Name().Value().View() == subject)
                return 0;
        Report(*context, PhpDocErrors::UnknownParameterName(),
               Span(condition.SubjectSpan.Start() + context->Offset, condition.SubjectSpan.Length()),
               {std::u16string(subject)});
        return 0;
    }

    // Negated types belong to assertion tags, recognised by "assert" anywhere in the tag name in
    // any case. Elsewhere the one character at the start of the span is reported, not the type
    // after it.
    int Negation(TagContext* context, Span span, int) const override {
        if (Lower(context->Tag->Name().View()).find(u"assert") != std::u16string::npos)
            return 0;
        Report(*context, PhpDocErrors::InvalidTypeUsed(), Span(span.Start() + context->Offset, 1), {u"!"}, std::nullopt,
               0);
        return 0;
    }

private:
    // Decides on one name by a chain of tests whose order matters: keywords, the relative class
    // names and template variables must be ruled out before the graph is asked, or they would be
    // reported as unknown classes.
    static void CheckName(TagContext& context, Span span, std::u16string_view name, bool first) {
        while (!name.empty() && (name.front() == u' ' || name.front() == u'\t'))
            name.remove_prefix(1);
        while (!name.empty() && (name.back() == u' ' || name.back() == u'\t'))
            name.remove_suffix(1);
        // Besides skipping blanks, this guarantees that `bare` has at least one character, which
        // the `bare.front()` test further down relies on.
        if (name.empty() || name == u"\\")
            return;
        const bool global = name.front() == u'\\';
        std::u16string_view bare = global ? name.substr(1) : name;
        // "callback" and "dynamic" read as keywords, yet other tools know
        // them as no type: suggest the keyword that means the same.
        const bool callback = EqualsIgnoreCase(bare, u"callback");
        if ((callback || EqualsIgnoreCase(bare, u"dynamic")) && context.ReportUnknown) {
            const syntax::QualifiedName translated =
                controlflow::NameUtils::MakeQualifiedNameSpec(bare, context.Naming).QualifiedName();
            // A class that really bears the name takes precedence, so nothing is suggested when
            // the graph has a declaration for it. Both outcomes return, and the keyword test below
            // is not reached.
            if (!(*context.Graph)[translated].Declaration()) {
                if (callback)
                    Report(context, PhpDocErrors::TypeSuggestion(), span, {u"callback", u"callable"}, u"callable");
                else
                    Report(context, PhpDocErrors::TypeSuggestion(), span, {u"dynamic", u"mixed"}, u"mixed");
            }
            return;
        }
        // The name is tested without its leading backslash, so a keyword passes with or without
        // one.
        if (controlflow::PHPDoc::IsKnownType(bare))
            return;
        // These refer to the enclosing class only when written without a backslash; a leading one
        // makes them ordinary global names.
        if (!global &&
            (EqualsIgnoreCase(bare, u"parent") || EqualsIgnoreCase(bare, u"self") || EqualsIgnoreCase(bare, u"static")))
            return;
        const syntax::QualifiedName written = syntax::QualifiedName::Parse(bare, global);
        controlflow::typeref::TemplateTypeHelpers::Entry templateEntry;
        if (controlflow::typeref::TypeRefMaskParser::CanBeTemplateTypeName(written) &&
            controlflow::typeref::TemplateTypeHelpers::TryGetTemplateVar(context.Owner, bare, templateEntry)) {
            // A template variable belongs to no namespace, so "\T" is reported with the identifier
            // of the tag declaring it as the repair, or the bare name when the entry has no tag. A
            // plain "T" is accepted.
            if (global)
                Report(context, PhpDocErrors::InvalidTypeUsed(), span, {std::u16string(name)},
                       templateEntry.Tag ? std::u16string(templateEntry.Tag->IdentifierName().View())
                                         : std::u16string(bare),
                       0);
            return;
        }
        // Pseudo types of the static analysers ("key-of", "int-mask") are no class names.
        if (bare.find_first_of(u"-.") != std::u16string_view::npos || (bare.front() >= u'0' && bare.front() <= u'9'))
            return;
        // A name with a leading backslash is taken as written; any other is resolved through the
        // naming context of the block's owner, as code at that place would be.
        const syntax::QualifiedName translated =
            global ? written : controlflow::NameUtils::MakeQualifiedNameSpec(bare, context.Naming).QualifiedName();
        if (!context.ReportUnknown)
            return;
        controlflow::ClassRefNode& node = (*context.Graph)[translated];
        if (node.Declaration()) {
            // Only the first name of the tag's text is held against the extends or implements
            // clause; for later names it is enough that they exist.
            if (first && dynamic_cast<const doccomments::ExtendsImplementsTag*>(context.Tag))
                CheckInvalidExtendsImplements(context, translated, name, span);
            return;
        }
        const syntax::QualifiedName asGlobal = written.WithFullyQualified(true);
        // Catches a full name written without its backslash. In namespace `App`, "App\Foo"
        // resolves to `App\App\Foo`; if that is undeclared but `\App\Foo` exists, the backslash is
        // suggested instead of reporting an unknown type. The inequality saves a second lookup of
        // the same name.
        if (!global && !(translated == asGlobal) && (*context.Graph)[asGlobal].Declaration()) {
            Report(context, PhpDocErrors::NotFullyQualifiedTypeName(), span, {std::u16string(name)},
                   u"\\" + std::u16string(name));
            return;
        }
        UnknownTypeError error(span, nullptr, std::u16string(name));
        if (EqualsIgnoreCase(bare, u"string"))
            error.SetText(u"string");
        context.Errors->Add(std::move(error));
    }
};

// Without text or a position in the file there is nothing to check or to point at. Offset and
// First are set anew here, so the context needs no preparation by the caller.
void ParseTypes(TagContext& context, std::u16string_view text, int32_t start) {
    if (text.empty() || start < 0)
        return;
    context.Offset = start;
    context.First = true;
    int result = 0;
    doccomments::TypeNameParserMethods<int, TagContext*>::Parse(text, &TypeNameAnalysisHelper::Instance(), &context,
                                                                result);
}

/// A method of the type, its traits or any type above it.
bool HasMethod(controlflow::ClassRefGraph& graph, const syntax::ast::TypeDecl& type, const syntax::Name& name) {
    // The members in the syntax tree are tried first, which answers the common case without
    // touching the graph.
    for (const syntax::ast::TypeMemberDecl* member : type.Members())
        if (auto* method = dynamic_cast<const syntax::ast::MethodDecl*>(member); method && method->Name() == name)
            return true;
    // Depth-first walk from the type's own node upwards. `seen` compares node addresses and keeps
    // a cyclic hierarchy from looping forever, and a shared base from being visited twice.
    std::vector<controlflow::ClassRefNode*> pending{&graph[type.QualifiedName()]};
    std::vector<const controlflow::ClassRefNode*> seen;
    while (!pending.empty()) {
        controlflow::ClassRefNode* node = pending.back();
        pending.pop_back();
        if (!node || node == &graph.Root() || std::find(seen.begin(), seen.end(), node) != seen.end())
            continue;
        seen.push_back(node);
        if (!node->Declaration())
            return true; // an unknown base may declare it
        if (node->Declaration()->GetMethod(name))
            return true;
        for (controlflow::ClassRefNode* base : node->BaseTypes())
            pending.push_back(base);
    }
    return false;
}

// Only type imports count: an imported function or constant of the same name does not turn a tag
// into an annotation.
bool HasTypeAlias(const syntax::NamingContext* naming, std::u16string_view name) {
    if (!naming || !naming->Aliases())
        return false;
    for (const auto& [alias, target] : *naming->Aliases())
        if (alias.Kind == syntax::AliasKind::Type && EqualsIgnoreCase(alias.Name.View(), name))
            return true;
    return false;
}

} // namespace

const ErrorInfo::ResourceTable* PhpDocErrorInfo::FormatStringResourceManager() const {
    return &library::resources::Texts::ResourceManager();
}

// The rows are built by the first call and live as long as the program, so the span and the
// references Get hands out stay valid.
std::span<const PhpDocErrors::Entry> PhpDocErrors::All() {
    static const std::vector<Entry> rows = [] {
        std::vector<Entry> made;
        for (const auto& row : generated::PhpDocRows)
            made.push_back(std::make_shared<PhpDocErrorInfo>(row.Code, std::u16string(row.Key), row.Severity,
                                                             row.Category, row.CodeText));
        return made;
    }();
    return rows;
}

// Searches linearly and throws for a code that is not in the table; it never returns a placeholder
// row.
const PhpDocErrors::Entry& PhpDocErrors::Get(int32_t code) {
    for (const Entry& entry : All())
        if (entry->Code() == code)
            return entry;
    throw ArgumentOutOfRangeException("code");
}

// Tries the fixed typos, then a type used as a tag, then a surplus or missing plural "s"; the
// first match wins. "@parm" gives "@param", "@int" gives "@var int" if `int` is a known type, and
// "@params" gives "@param" if that tag is known. Null means no advice, and `suggestion` is then
// empty.
const PhpDocErrors::Entry* PHPDocAnalysis::GetTypoSuggestion(std::u16string_view name, std::u16string& suggestion) {
    suggestion.clear();
    // Requires the "@" and one character more, so that `bare.back()` below has something to read.
    if (name.size() < 2 || name.front() != u'@')
        return nullptr;
    if (auto found = KnownTypos().find(Lower(name)); found != KnownTypos().end()) {
        suggestion = found->second;
        return &PhpDocErrors::TagUseInsteadTypo();
    }
    const std::u16string_view bare = name.substr(1);
    if (controlflow::PHPDoc::IsKnownType(bare)) {
        suggestion = u"@var " + Lower(bare);
        return &PhpDocErrors::TagUseInsteadType();
    }
    if ((bare.back() == u's' || bare.back() == u'S') && IsKnownTag(bare.substr(0, bare.size() - 1))) {
        suggestion = u"@" + std::u16string(bare.substr(0, bare.size() - 1));
        return &PhpDocErrors::TagUseInsteadPlural();
    }
    if (IsKnownTag(std::u16string(bare) + u"s")) {
        suggestion = u"@" + std::u16string(bare) + u"s";
        return &PhpDocErrors::TagUseInsteadPlural();
    }
    return nullptr;
}

// Handles each tag on its own, in the order of the block's linked list. `reportUnknown` switches
// off the reports that depend on finding a class or method in the graph.
void PHPDocAnalysis::AnalysePHPDoc(controlflow::ClassRefGraph& graph, const syntax::PHPDocBlock& block,
                                   controlflow::analysis::helpers::ICommonErrorSink& errors, bool reportUnknown) {
    const syntax::ast::LangElement* owner = block.ContainingElement();
    // A block attached to no element still gets a naming context, looked up from the block itself.
    const syntax::NamingContext* naming = &controlflow::NameUtils::GetNamingContext(owner ? owner : &block);
    const syntax::ast::TypeDecl* ownerType = OwnerType(owner);
    for (const auto* entry = block.Entries(); entry; entry = entry->Next()) {
        const auto* tag = dynamic_cast<const doccomments::CommonTag*>(entry);
        if (!tag)
            continue;
        // Made afresh for every tag, so neither the offset nor the first-name flag carries over
        // from the previous one.
        TagContext context{&graph, tag, owner, naming, &errors, reportUnknown, 0};

        if (dynamic_cast<const doccomments::UnknownTag*>(tag)) {
            // The tag name comes without its "@", but the typo table, the brace tests and the
            // length of the reported span all count it.
            const std::u16string name = u"@" + std::u16string(tag->Name().View());
            std::u16string suggestion;
            const PhpDocErrors::Entry* row = name == u"@{" || name == u"@}" || IsKnownTag(tag->Name().View())
                                                 ? nullptr
                                                 : GetTypoSuggestion(name, suggestion);
            // A tag named after an imported class is an annotation.
            if (row && !HasTypeAlias(naming, tag->Name().View()))
                Report(context, *row, Span(tag->Span().Start(), static_cast<int32_t>(name.size())), {name, suggestion},
                       suggestion, 0);
            continue;
        }

        if (auto* provider = dynamic_cast<const doccomments::DataProviderTag*>(tag)) {
            const auto* type = syntax::ast::LookupContainingElement<syntax::ast::TypeDecl>(owner);
            const syntax::NameRef method = provider->FunctionName();
            // The conditions run from cheap to costly, with the hierarchy walk last. Interfaces
            // and traits are skipped, since a class using them may supply the method, and so is a
            // name with ":", such as "Other::rows", which points to another class.
            if (type && reportUnknown && method.HasValue() && method.Span().IsValid() &&
                !text::HasAnyFlag(type->MemberAttributes(),
                                  syntax::PhpMemberAttributes::Interface | syntax::PhpMemberAttributes::Trait) &&
                method.Name().View().find(u':') == std::u16string_view::npos && !HasMethod(graph, *type, method.Name()))
                errors.Add(controlflow::analysis::errors::UnknownFunctionError(
                    controlflow::analysis::errors::Err::UnknownFunction(), method.Span(),
                    {std::u16string(method.Name().View())}));
            continue;
        }
        if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(tag)) {
            // Only the type imported from is checked.
            ParseTypes(context, import->ImportedFrom().View(), import->ImportedFromStart());
            continue;
        }
        if (dynamic_cast<const doccomments::TypeAliasTag*>(tag))
            continue;

        if (auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(tag)) {
            const std::u16string_view typeText = typed->TypeName().View();
            const Span typeSpan = typed->TypeNameSpan();
            if (!typeText.empty() && typeSpan.IsValid())
                ParseTypes(context, typeText, typeSpan.Start());
            const bool isParam = dynamic_cast<const doccomments::ParamTag*>(tag) != nullptr;
            const bool voidless = isParam || dynamic_cast<const doccomments::VarTag*>(tag) ||
                                  dynamic_cast<const doccomments::StaticVarTag*>(tag) ||
                                  dynamic_cast<const doccomments::PropertyTag*>(tag);
            // This compares the whole text exactly: "void" is refused for parameters, variables
            // and properties and a lone "null" for parameters only, while "int|null" passes.
            if (typeSpan.IsValid() && ((voidless && typeText == u"void") || (isParam && typeText == u"null")))
                Report(context, PhpDocErrors::InvalidTypeUsed(), typeSpan, {std::u16string(typeText)});
            if (dynamic_cast<const doccomments::PropertyTag*>(tag) && typed->VariableName().IsEmpty())
                Report(context, PhpDocErrors::MissingVariableName(), tag->NameSpan(), {});
            // The two tests are independent, so a requirement tag on a class that also names no
            // type gets two reports. Without an owning type declaration neither is made.
            if (dynamic_cast<const doccomments::RequireExtendsImplementsTag*>(tag) && ownerType) {
                const auto flags = ownerType->MemberAttributes();
                const std::u16string tagName(tag->Name().View());
                if (!text::HasAnyFlag(flags,
                                      syntax::PhpMemberAttributes::Interface | syntax::PhpMemberAttributes::Trait))
                    Report(context, PhpDocErrors::InvalidRequireExtendsImplementsContext(), tag->NameSpan(), {tagName});
                if (typeText.empty())
                    Report(context, PhpDocErrors::MissingTypeName(), tag->NameSpan(), {tagName});
            }
        }
    }
}

} // namespace quorvale::php::nodes::validation
