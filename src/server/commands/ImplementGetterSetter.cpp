/*
 * Turns property declarations into offered commands, and later turns one chosen command into a
 * text edit that inserts accessor methods. FieldDesc::From describes a property, and Create builds
 * the commands and stores the described fields with their source unit in the slot offer_.
 * InvokeObj works from that stored offer, so Create has to run first. It checks that the document
 * still has the same unit, narrows the fields to one type and the named properties, and hands them
 * to GenerateCode. GenerateCode depends on neither server nor offer: it collects plain lines
 * through the DocBlock and Body helpers and joins them.
 */
#include "server/commands/ImplementGetterSetter.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "jsonrpc/MessageType.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "refactoring/helpers/TypeNodes.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
#include "server/WorkspaceProject.h"
#include "server/commands/ImplementCtor.h"
#include "server/commands/RememberedOffer.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/PHPDocSnippet.h"
#include "services/PHPDocUtils.h"
#include "services/ProtocolSpanUtils.h"
#include "syntax/PHPDocBlockHelper.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/NameUtils.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <set>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
namespace ast = syntax::ast;
using FieldDesc = ImplementGetterSetter::FieldDesc;

namespace {

// These are bits, so that Get | Set is 3 and GenerateCode can test each kind on its own.
constexpr int32_t Get = 1;
constexpr int32_t Set = 2;

// The walk starts at the parent, so the element itself is never the answer, and with nested types
// the innermost one wins. A null element gives null, which lets both From overloads call this
// before their own null checks.
const ast::TypeDecl* EnclosingType(const ast::LangElement* element) {
    for (const ast::LangElement* e = element ? element->ContainingElement() : nullptr; e; e = e->ContainingElement())
        if (const auto* type = ast::NodeCast<ast::TypeDecl>(e))
            return type;
    return nullptr;
}

// The set filled by InheritedMethods and the lookup in GenerateCode must both go through this
// function, or names differing in case would no longer match.
std::u16string Lower(std::u16string_view text) {
    std::u16string lowered(text);
    for (char16_t& c : lowered)
        c = text::ToLowerSimple(c);
    return lowered;
}

/// The methods the type has through its bases and traits, lower-cased.
std::set<std::u16string> InheritedMethods(const std::shared_ptr<const nodes::tables::ITables>& tables,
                                          const ast::TypeDecl& type) {
    std::set<std::u16string> names;
    // Without tables the set stays empty, and GenerateCode then leaves out only what the type
    // itself declares.
    if (!tables)
        return names;
    const std::shared_ptr<controlflow::ClassRefGraph> graph = controlflow::ClassRefGraph::Get(tables);
    controlflow::ClassRefNode& node = (*graph)[type.QualifiedName()];
    // The class's own node lists the methods its traits bring in, too.
    auto collect = [&](controlflow::ClassRefNode& from) {
        // A node whose declaration yields no type node adds nothing, so its methods do not hold
        // back an accessor.
        if (const auto declared = refactoring::helpers::FirstTypeNode(from.Declaration()))
            for (const auto& method : declared->Methods())
                if (method)
                    names.insert(Lower(method->Name().View()));
    };
    // The type's own methods may land in the set as well. That changes nothing, because
    // GenerateCode leaves those out through Declares anyway, and a name met twice is kept once.
    collect(node);
    controlflow::ClassRefGraph::BaseTypesEnumerator walk(*graph, node);
    while (walk.MoveNext())
        collect(*walk.Current());
    return names;
}

// PHP method names ignore case, so an existing getname() counts as getName. Only members written
// in this declaration are looked at; bases and traits are left to InheritedMethods.
bool Declares(const ast::TypeDecl& type, std::u16string_view method) {
    for (const ast::TypeMemberDecl* member : type.Members())
        if (const auto* declared = ast::NodeCast<ast::MethodDecl>(member))
            if (text::EqualsIgnoreCase(declared->Name().View(), method))
                return true;
    return false;
}

// Create and GenerateCode both take their method names from here. They need the same naming
// convention, or a command's title would promise another method than the one inserted.
std::u16string Accessor(std::u16string_view prefix, const FieldDesc& field,
                        ImplementGetterSetter::NamingConvention naming) {
    return ::php::kestrune::language::nodes::StringExtension::AdjustIdentifier(prefix, field.Name, naming);
}

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains the placeholder
    // is not expanded again. The searched text must not be empty, since it would match at every
    // position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Carriage returns go too, so a line split at the line feed of a CRLF text keeps no stray one.
// Line feeds themselves are not trimmed.
std::u16string Trim(std::u16string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t' || text[start] == u'\r'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\r'))
        --end;
    return std::u16string(text.substr(start, end - start));
}

bool IsBlank(std::u16string_view text) {
    return Trim(text).empty();
}

/// The hint as written and the PHPDoc type.
std::pair<std::u16string, std::u16string> ResolveFieldType(const FieldDesc& field, std::u16string_view source) {
    // A declared type takes precedence over a @var tag, which is read only when there is no type
    // hint.
    if (field.TypeHint) {
        std::u16string hint;
        const syntax::Span span = field.TypeHint->Span();
        // The hint is cut from the source by offset, so the source must be the text the tree was
        // parsed from. If the span does not fit, the hint stays empty: the accessor is written
        // without a declared type, but its doc comment still names one.
        if (span.IsValid() && span.End() <= static_cast<int32_t>(source.size()))
            hint = std::u16string(
                source.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
        std::u16string docType = lsp::utils::PHPDocUtils::ToPHPDocTypeName(
            field.TypeHint, false, &controlflow::NameUtils::GetNamingContext(field.ContainingType), false);
        return {hint, docType.empty() ? u"mixed" : docType};
    }
    std::u16string docType = u"mixed";
    if (const auto* var = lsp::utils::PHPDocUtils::FirstOfType<doccomments::VarTag>(field.DocBlock))
        if (std::optional<std::u16string_view> name = doccomments::DocCommentExtensions::GetTypeNameString(var))
            docType = std::u16string(*name);
    return {std::u16string(), docType};
}

std::vector<std::u16string> SummaryLines(const FieldDesc& field) {
    std::vector<std::u16string> lines;
    std::u16string summary;
    if (!field.DocBlock || !field.DocBlock->HasSummary(summary))
        return lines;
    std::size_t start = 0;
    // Each line feed starts another entry, so "A\nB" gives two lines, and a summary ending in a
    // line feed gives a last empty one.
    for (;;) {
        const std::size_t end = summary.find(u'\n', start);
        lines.push_back(
            Trim(std::u16string_view(summary).substr(start, end == std::u16string::npos ? end : end - start)));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

void DocBlock(std::vector<std::u16string>& lines, const FieldDesc& field,
              const lsp::utils::PHPDocSnippetSetting* setting, const std::vector<std::u16string>& tags) {
    // Disabled suppresses the whole block, tags included. A null setting is not the same: it
    // produces a block with the property's own summary.
    if (setting && !setting->Enabled)
        return;
    lines.push_back(u"/**");
    // The configured summary has three states: unset copies the property's summary, empty writes
    // no summary line, and other text replaces the property's summary.
    if (setting && setting->Summary) {
        if (!setting->Summary->empty())
            lines.push_back(u" * " + *setting->Summary);
    } else {
        for (const std::u16string& line : SummaryLines(field))
            lines.push_back(u" * " + line);
    }
    lines.insert(lines.end(), tags.begin(), tags.end());
    lines.push_back(u" */");
}

void Body(std::vector<std::u16string>& lines, const FieldDesc& field, std::u16string_view templateText) {
    std::u16string body(templateText);
    // For a property named size, the template "{PROPERTY} = ${NAME};" becomes "$this->size =
    // $size;", or "self::$size = $size;" when it is static. The dollar sign before {NAME} belongs
    // to the template, as the field name carries none.
    body =
        ReplaceAll(std::move(body), u"{PROPERTY}", field.IsStatic ? u"self::$" + field.Name : u"$this->" + field.Name);
    body = ReplaceAll(std::move(body), u"{THIS}", field.IsStatic ? u"" : u"$this");
    body = ReplaceAll(std::move(body), u"{NAME}", field.Name);
    // A static accessor has no object to return, so "return {THIS};" has just become "return ;".
    // This tidies it to "return;" and therefore has to follow the {THIS} replacement.
    body = ReplaceAll(std::move(body), u"return ;", u"return;");
    std::size_t start = 0;
    for (;;) {
        std::size_t end = body.find_first_of(u"\r\n", start);
        std::u16string line = body.substr(start, end == std::u16string::npos ? end : end - start);
        while (!line.empty() && text::IsBlank(line.back()))
            line.pop_back();
        // This tab indents the body inside the method; GenerateCode puts another before every line
        // for the level of the type.
        lines.push_back(u"\t" + line);
        if (end == std::u16string::npos)
            break;
        // A CRLF pair counts as one break. Without this step the line feed would start a line of
        // its own, and each such break would add an empty line to the body.
        if (body[end] == u'\r' && end + 1 < body.size() && body[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

bool ContainsIgnoreCase(std::u16string_view text, std::u16string_view part) {
    // The length is added on the left instead of subtracted on the right, because the sizes are
    // unsigned: a part longer than the text would wrap around, whereas here the loop simply does
    // not run.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at)
        if (text::EqualsIgnoreCase(text.substr(at, part.size()), part))
            return true;
    return false;
}

} // namespace

std::optional<FieldDesc> FieldDesc::From(const ast::FieldDecl* field) {
    // Type, modifiers and doc comment are read from the list, not from the single field. In
    // "private int $a, $b;" both properties thus get the same hint and the same doc comment.
    const auto* list = field ? ast::NodeCast<ast::FieldDeclList>(field->ContainingElement()) : nullptr;
    const ast::TypeDecl* type = EnclosingType(field);
    if (!list || !type)
        return std::nullopt;
    FieldDesc desc;
    desc.ContainingType = type;
    desc.TypeHint = list->Type();
    desc.DocBlock = syntax::PHPDocBlockHelper::GetPHPDoc(list);
    desc.IsStatic = (list->Modifiers() & syntax::PhpMemberAttributes::Static) != syntax::PhpMemberAttributes{};
    desc.Name = std::u16string(field->Name().Value().View());
    return desc;
}

std::optional<FieldDesc> FieldDesc::From(const ast::FormalParam* parameter) {
    const ast::TypeDecl* type = EnclosingType(parameter);
    // IsStatic keeps its default of false, since a promoted constructor parameter cannot be static
    // in PHP.
    if (!parameter || !type || !parameter->IsConstructorProperty())
        return std::nullopt;
    FieldDesc desc;
    desc.ContainingType = type;
    desc.TypeHint = parameter->TypeHint();
    desc.DocBlock = syntax::PHPDocBlockHelper::GetPHPDoc(parameter);
    desc.Name = std::u16string(parameter->Name().Value().View());
    return desc;
}

std::vector<lsp::protocol::Command> ImplementGetterSetter::Create(std::shared_ptr<PhpSourceUnit> unit,
                                                                  std::u16string_view uri,
                                                                  std::vector<FieldDesc> fields,
                                                                  NamingConvention naming) {
    // Everything below dereferences ContainingType, so fields without one have to go first. This
    // also decides whether the single-field or the per-type branch runs.
    std::erase_if(fields, [](const FieldDesc& field) { return !field.ContainingType; });
    std::vector<lsp::protocol::Command> commands;
    if (!unit || fields.empty())
        return commands;
    auto add = [&](std::u16string title, std::u16string_view what, const ast::TypeDecl& type, std::u16string names) {
        // The order kind, type id, names is a contract with InvokeObj, which reads the arguments
        // by position.
        commands.emplace_back(std::move(title), std::u16string(Name),
                              std::vector<std::optional<std::u16string>>{
                                  std::u16string(what), ImplementCtor::BuildId(type), std::move(names)});
    };
    if (fields.size() == 1) {
        const FieldDesc& field = fields.front();
        const std::u16string getter = Accessor(u"get", field, naming);
        const std::u16string setter = Accessor(u"set", field, naming);
        const bool needsGetter = !Declares(*field.ContainingType, getter);
        const bool needsSetter = !Declares(*field.ContainingType, setter);
        if (needsGetter && needsSetter)
            add(u"Add " + getter + u" and " + setter, u"GetSet", *field.ContainingType, field.Name);
        if (needsGetter)
            add(u"Add " + getter, u"Get", *field.ContainingType, field.Name);
        if (needsSetter)
            add(u"Add " + setter, u"Set", *field.ContainingType, field.Name);
    } else {
        // Types are told apart by node address and kept in the order in which their first field
        // appears, which is also the order of the commands.
        std::vector<const ast::TypeDecl*> types;
        for (const FieldDesc& field : fields)
            if (std::find(types.begin(), types.end(), field.ContainingType) == types.end())
                types.push_back(field.ContainingType);
        for (const ast::TypeDecl* type : types) {
            std::u16string names;
            bool needsGetter = false;
            bool needsSetter = false;
            for (const FieldDesc& field : fields) {
                if (field.ContainingType != type)
                    continue;
                // Every field of the type is listed, even one that has both accessors already;
                // GenerateCode skips those again. One field lacking a getter is enough to offer
                // the getters.
                names += (names.empty() ? u"" : u",") + field.Name;
                needsGetter = needsGetter || !Declares(*type, Accessor(u"get", field, naming));
                needsSetter = needsSetter || !Declares(*type, Accessor(u"set", field, naming));
            }
            const std::u16string qualified = type->QualifiedName().ToString();
            if (needsGetter || needsSetter)
                add(u"Add getters and setters within " + qualified, u"GetSet", *type, names);
            if (needsGetter)
                add(u"Add getters within " + qualified, u"Get", *type, names);
            if (needsSetter)
                add(u"Add setters within " + qualified, u"Set", *type, names);
        }
    }
    // The fields hold raw pointers to syntax nodes, so their unit is stored beside them. One offer
    // serves all commands of this call and replaces the one before it; when nothing is offered,
    // the earlier offer stays.
    if (!commands.empty())
        offer_.Store(std::make_shared<const Offer>(Offer{std::move(unit), std::u16string(uri), std::move(fields)}));
    return commands;
}

std::u16string ImplementGetterSetter::GenerateCode(const std::vector<FieldDesc>& fields, int32_t what,
                                                   const Templates& templates, std::u16string_view newLine) {
    // A blank configured snippet falls back to the built-in body, so an accessor never comes out
    // with an empty one by way of an unset option.
    const std::u16string getterTemplate = IsBlank(templates.Getter) ? u"return {PROPERTY};" : templates.Getter;
    const std::u16string setterTemplate =
        IsBlank(templates.Setter) ? u"{PROPERTY} = ${NAME};\nreturn {THIS};" : templates.Setter;
    std::vector<std::u16string> lines;
    auto separate = [&lines] {
        if (!lines.empty())
            lines.emplace_back();
    };
    for (const FieldDesc& field : fields) {
        const auto [hint, docType] = ResolveFieldType(field, templates.Source);
        const std::u16string getter = Accessor(u"get", field, templates.Naming);
        const std::u16string setter = Accessor(u"set", field, templates.Naming);
        auto leftOut = [&](const std::u16string& name) {
            // Create checks only the type's own members, whereas inherited names count here as
            // well. An offered command can therefore still end up with no code, which InvokeObj
            // reports by throwing.
            return Declares(*field.ContainingType, name) || templates.Inherited.contains(Lower(name));
        };
        if ((what & Get) != 0 && !leftOut(getter)) {
            separate();
            DocBlock(lines, field, templates.DocBlock, {u" * @return " + docType});
            lines.push_back(u"public " + std::u16string(field.IsStatic ? u"static " : u"") + u"function " + getter +
                            u"()" + (hint.empty() ? u"" : u": " + hint) + u" {");
            Body(lines, field, getterTemplate);
            lines.emplace_back(u"}");
        }
        if ((what & Set) != 0 && !leftOut(setter)) {
            separate();
            // This looks for the placeholder, so it has to test the template before Body fills it
            // in. A template that spells out "return $this;" is not recognised and gets neither
            // the @return tag nor the self return type.
            const bool returnsThis = !field.IsStatic && ContainsIgnoreCase(setterTemplate, u"return {THIS};");
            const std::vector<std::u16string> summary = SummaryLines(field);
            // For an int property size with the summary "Width." the tag reads "@param int $size
            // Width."; only the first summary line is used.
            std::vector<std::u16string> tags{u" * @param " + docType + u" $" + field.Name + u" " +
                                             (summary.empty() ? u"" : summary.front())};
            if (returnsThis)
                tags.emplace_back(u" * @return self");
            DocBlock(lines, field, templates.DocBlock, tags);
            // With the hint int, the setter name setSize and a body that returns the object, this
            // gives "public function setSize(int $size): self {". Without a hint the parameter is
            // just "$size".
            lines.push_back(u"public " + std::u16string(field.IsStatic ? u"static " : u"") + u"function " + setter +
                            u"(" + (hint.empty() ? u"" : hint + u" ") + u"$" + field.Name + u")" +
                            (returnsThis && templates.SelfReturnType ? u": self" : u"") + u" {");
            Body(lines, field, setterTemplate);
            lines.emplace_back(u"}");
        }
    }
    std::u16string code;
    for (const std::u16string& line : lines) {
        code += u"\t";
        code += line;
        code += newLine;
    }
    return code;
}

CommandHandler::AnyValue ImplementGetterSetter::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    // The local pointer keeps this offer alive for the whole run, even if another call to Create
    // replaces the one in the slot meanwhile.
    std::shared_ptr<const Offer> offer = offer_.Load();
    if (!offer || offer->Fields.empty()) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    const std::optional<std::u16string>* what = ArgumentAt(arguments, 0);
    const std::optional<std::u16string>* id = ArgumentAt(arguments, 1);
    const std::optional<std::u16string>* names = ArgumentAt(arguments, 2);
    const std::string expects = text::Utf16ToUtf8(Name) + " expects an accessor kind, a type id and property names.";
    if (!what || !*what || !id || !*id || !names || !*names)
        throw ArgumentException("arguments", expects);
    int32_t kinds = 0;
    // The digits are the text form of the same bits. Any other word leaves kinds at 0 and is
    // refused below.
    if (**what == u"Get" || **what == u"1")
        kinds = Get;
    else if (**what == u"Set" || **what == u"2")
        kinds = Set;
    else if (**what == u"GetSet" || **what == u"3")
        kinds = Get | Set;
    std::u16string typeName;
    int32_t typeStart = 0;
    if (kinds == 0 || !ImplementCtor::ParseId(**id, typeName, typeStart) || typeName.empty())
        throw InvalidOperationException("");

    // A document parsed anew since the offer: the remembered properties
    // belong to the old text.
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(offer->Uri);
    // Pending edits have to be parsed before the units are compared; otherwise the current unit
    // could still be the offered one although the text has moved on.
    if (document)
        document->ParseDirty(u"ImplementGetterSetter");
    if (!document || document->CurrentUnit() != offer->Unit) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    std::u16string source;
    if (document->HasParseErrors() || !offer->Unit->HasTree() || !offer->Unit->TryGetSnapshot(source)) {
        server.MessageWriter().SendShowMessage(u"Fix the syntax errors first.", lsp::jsonrpc::MessageType::Info);
        return {};
    }
    std::set<std::u16string> wanted;
    // Empty entries are skipped, so "a,,b" selects a and b. At the end of the text, start becomes
    // size + 1, which ends the loop.
    for (std::size_t start = 0; start <= names->value().size();) {
        std::size_t end = names->value().find(u',', start);
        if (end == std::u16string::npos)
            end = names->value().size();
        if (end > start)
            wanted.insert(names->value().substr(start, end - start));
        start = end + 1;
    }
    // Another type's id comes from an older offer, or from another
    // document's: refused as a run out of order.
    std::vector<FieldDesc> selected;
    bool offeredType = false;
    for (const FieldDesc& field : offer->Fields) {
        const bool ofType = ImplementCtor::BuildId(*field.ContainingType) == **id;
        offeredType = offeredType || ofType;
        // Unlike the method names, property names are compared exactly, because PHP distinguishes
        // their case.
        if (ofType && wanted.contains(field.Name))
            selected.push_back(field);
    }
    if (!offeredType) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    if (selected.empty())
        throw InvalidOperationException("No property of the offer is selected.");

    auto formatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
    const std::u16string newLine(
        formatter::settings::FormatSettingExtensions2::NewLineString(formatSettings.get()).value_or(u"\r\n"));
    Templates templates;
    const ServerOptions& options = server.Options();
    templates.Getter = options.GetterSnippet;
    templates.Setter = options.SetterSnippet;
    templates.Naming = static_cast<NamingConvention>(options.Naming);
    // Templates keeps only a raw pointer into these settings, so this shared pointer must outlive
    // the call to GenerateCode.
    std::shared_ptr<const lsp::utils::PHPDocSnippetSettings> snippets = options.DocBlockSnippets;
    templates.DocBlock = snippets && snippets->GetterSetter ? &*snippets->GetterSetter : nullptr;
    const syntax::LanguageFeatures features = document->LanguageFeatures();
    const auto level70 = static_cast<int32_t>(syntax::LanguageFeatures::PhpLevel70);
    // The short-tag flag says nothing about the version and is masked out first. If no bits
    // remain, the level is unknown and ": self" is allowed; otherwise all bits of the 7.0 level
    // must be set.
    const auto levels =
        static_cast<int32_t>(features) & ~static_cast<int32_t>(syntax::LanguageFeatures::AllowShortOpenTag);
    templates.SelfReturnType = levels == 0 || (levels & level70) == level70;
    templates.Source = source;
    // The first field can stand for all, since the selection holds fields of a single type.
    // Without a project no inherited names are known.
    if (WorkspaceProject* project = document->Project())
        templates.Inherited = InheritedMethods(project->Tables(), *selected.front().ContainingType);
    const std::u16string code = GenerateCode(selected, kinds, templates, newLine);
    if (code.empty())
        throw InvalidOperationException("The type declares these accessors already.");

    // The last character of the type's span is its closing brace: a span starting at 10 with
    // length 50 puts the insertion at 59, in front of the brace. The added leading line break
    // separates the code from what precedes it, and the code's own final break leaves the brace on
    // a new line.
    const syntax::Span span = selected.back().ContainingType->Span();
    const lsp::protocol::Position position =
        RememberedOffer::SourcePosition(*offer->Unit, span.Start() + span.Length() - 1);
    lsp::protocol::ApplyWorkspaceEditParams params;
    params.label = u"Implement getter/setter";
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        offer->Uri, std::make_shared<const std::vector<lsp::protocol::TextEdit>>(std::vector<lsp::protocol::TextEdit>{
                        lsp::protocol::TextEdit(lsp::protocol::Range(position, position), newLine + code)}));
    // The slot is cleared only if it still holds this offer, so a newer one stored meanwhile
    // survives. The earlier exits leave the offer in place, and the command can be run again after
    // them.
    offer_.Update([&](const std::shared_ptr<const Offer>& current) {
        return current == offer ? std::shared_ptr<const Offer>() : current;
    });
    protocol::MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params);
    return {};
}

} // namespace quorvale::php::languageserver
