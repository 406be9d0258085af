/*
 * Offers to add a constructor to a type and writes it when the editor runs the command. Create
 * checks that the type may have one and has none yet, stores a single offer and returns one or two
 * commands that share its id. InvokeObj accepts a command only if that id and the parsed unit
 * still match, lets GenerateCode produce the text, and inserts it before the closing brace. The
 * offer holds a plain pointer to the declaration, valid because the same record also owns the
 * unit.
 */
#include "server/commands/ImplementCtor.h"

#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettingsExtensions.h"
#include "jsonrpc/MessageType.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "protocol/custom/MessageWriterExtensions.h"
#include "server/FormattingHandlers.h"
#include "server/PhpLanguageServer.h"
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
#include "types/NameUtils.h"

#include <charconv>

namespace quorvale::php::languageserver {

namespace lsp = quorvale::languageserver;
namespace ast = syntax::ast;

namespace {

// The first argument of the command: Create writes one of these two and InvokeObj refuses anything
// else.
constexpr std::u16string_view Construct = u"Construct";
constexpr std::u16string_view ConstructProperties = u"ConstructProperties";

/// The properties a constructor can take: static ones belong to the class,
/// and `$this->x = $x` would make a dynamic property beside them.
std::vector<std::pair<const ast::FieldDeclList*, const ast::FieldDecl*>> InstanceProperties(const ast::TypeDecl& type) {
    std::vector<std::pair<const ast::FieldDeclList*, const ast::FieldDecl*>> properties;
    for (const ast::TypeMemberDecl* member : type.Members()) {
        const auto* list = ast::NodeCast<ast::FieldDeclList>(member);
        if (!list || (list->Modifiers() & syntax::PhpMemberAttributes::Static) != syntax::PhpMemberAttributes{})
            continue;
        // The pair repeats the list for each field, since modifiers, type and doc comment belong
        // to the list: `private int $a, $b;` gives two pairs with one list and thus the same type
        // and summary.
        for (const ast::FieldDecl* field : list->Fields())
            properties.emplace_back(list, field);
    }
    return properties;
}

// Drops the blank left behind when a property has no summary: "int $x " becomes "int $x".
std::u16string TrimEnd(std::u16string text) {
    while (!text.empty() && text::IsBlank(text.back()))
        text.pop_back();
    return text;
}

/// A text for the content, whose literal "$" is written twice.
std::u16string Literal(std::u16string_view text) {
    std::u16string doubled;
    for (char16_t c : text) {
        doubled += c;
        if (c == u'$')
            doubled += u'$';
    }
    return doubled;
}

} // namespace

bool ImplementCtor::CanHaveConstructor(const ast::TypeDecl* type) noexcept {
    if (!type)
        return false;
    // Answered before the attribute test: an anonymous type is accepted whatever its attributes.
    if (ast::NodeCast<ast::AnonymousTypeDecl>(type))
        return true;
    const syntax::PhpMemberAttributes forbidden =
        syntax::PhpMemberAttributes::Interface | syntax::PhpMemberAttributes::Enum;
    // Either flag rules the type out; types with neither, traits among them, pass.
    return (type->MemberAttributes() & forbidden) == syntax::PhpMemberAttributes{};
}

// A class Foo declared at offset 120 gets "Foo$120". The offset tells apart types of the same name
// in one document, and it changes when text is inserted before the declaration.
std::u16string ImplementCtor::BuildId(const ast::TypeDecl& type) {
    std::u16string name;
    if (const auto* named = ast::NodeCast<ast::NamedTypeDecl>(&type))
        name = std::u16string(named->Name().Name().View());
    else if (const auto* anonymous = ast::NodeCast<ast::AnonymousTypeDecl>(&type))
        name = std::u16string(anonymous->Name().View());
    return name + u"$" + text::Utf8ToUtf16(std::to_string(type.Span().Start()));
}

bool ImplementCtor::ParseId(std::u16string_view id, std::u16string& name, int32_t& start) {
    const std::size_t dollar = id.find(u'$');
    if (dollar == std::u16string_view::npos)
        return false;
    const std::string digits = text::Utf16ToUtf8(id.substr(dollar + 1));
    // The number must reach to the end of the id: "Foo$120" splits into "Foo" and 120, while
    // "Foo$" and "Foo$12a" are refused. Both outputs are meaningful only when the result is true,
    // and `name` is not touched before that.
    if (digits.empty() ||
        std::from_chars(digits.data(), digits.data() + digits.size(), start).ptr != digits.data() + digits.size())
        return false;
    name = std::u16string(id.substr(0, dollar));
    return true;
}

std::vector<lsp::protocol::Command> ImplementCtor::Create(std::shared_ptr<PhpSourceUnit> unit, std::u16string_view uri,
                                                          const ast::TypeDecl* type) {
    // The early returns come before the store, so asking about an unsuitable type leaves the
    // previous offer in place.
    if (!unit || !CanHaveConstructor(type))
        return {};
    // A second constructor would not compile ("Cannot redeclare").
    for (const ast::TypeMemberDecl* member : type->Members())
        if (const auto* method = ast::NodeCast<ast::MethodDecl>(member))
            if (text::EqualsIgnoreCase(method->Name().View(), u"__construct"))
                return {};
    const std::u16string id = BuildId(*type);
    // The unit is moved into the record beside the raw type pointer; dropping it from there would
    // leave the pointer without the tree it points into.
    offer_.Store(std::make_shared<const Offer>(Offer{std::move(unit), std::u16string(uri), type, id}));
    std::vector<lsp::protocol::Command> commands;
    // Both commands carry the same id and differ in the feature, so either can be run on the one
    // stored offer.
    auto add = [&](std::u16string title, std::u16string_view feature) {
        commands.emplace_back(std::move(title), std::u16string(Name),
                              std::vector<std::optional<std::u16string>>{std::u16string(feature), id});
    };
    add(u"Add __construct ...", Construct);
    // A type with no properties, or with static ones only, gets just the plain constructor.
    if (!InstanceProperties(*type).empty())
        add(u"Add __construct from properties ...", ConstructProperties);
    return commands;
}

// Traced for `private ?int $x;` with the summary "Width": the tag text ends in "$$x Width", the
// parameter is "?int $$x" and the body line is "$$this->x = $$x;". The doubled "$" is the
// content's way of writing a literal one. Without `fromProperties` the tags, parameters and names
// stay empty, which leaves an empty parameter list and no assignments.
std::u16string ImplementCtor::GenerateCode(const ast::TypeDecl& type, bool fromProperties, std::u16string_view source,
                                           std::u16string_view newLine, std::u16string_view indentation,
                                           const lsp::utils::PHPDocSnippetSetting* setting) {
    lsp::utils::SnippetContent content{std::u16string(newLine), std::u16string(indentation)};
    std::vector<std::pair<std::u16string, std::optional<std::u16string>>> tags;
    std::u16string parameters;
    std::vector<std::u16string> names;
    if (fromProperties) {
        const syntax::NamingContext& naming = controlflow::NameUtils::GetNamingContext(&type);
        for (const auto& [list, field] : InstanceProperties(type)) {
            const std::u16string name(field->Name().Value().View());
            std::u16string docType;
            std::u16string hint;
            // Untyped properties skip this block: `hint` stays empty, so the parameter gets no
            // type, and the tag falls back to "mixed" below.
            if (const ast::TypeRef* typeHint = list->Type()) {
                docType = lsp::utils::PHPDocUtils::ToPHPDocTypeName(typeHint, false, &naming, false);
                // The hint is cut from the source as written, so the parameter keeps the
                // property's own spelling, such as a leading "?". The bounds test keeps the cut
                // inside the text, which requires `source` to be the text the tree was parsed
                // from.
                const syntax::Span span = typeHint->Span();
                if (span.IsValid() && span.End() <= static_cast<int32_t>(source.size()))
                    hint = std::u16string(
                        source.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length())));
            }
            if (docType.empty())
                docType = u"mixed";
            std::u16string summary;
            const php::ast::docblock::IDocBlock* doc = syntax::PHPDocBlockHelper::GetPHPDoc(list);
            if (!doc || !doc->HasSummary(summary))
                summary.clear();
            // The "$" is added plain and doubled once by Literal over the whole tag, so a "$"
            // inside the summary is covered as well. Doubling it beforehand would give four.
            tags.emplace_back(u"param", Literal(TrimEnd(docType + u" $" + name + u" " + summary)));
            if (!parameters.empty())
                parameters += u", ";
            parameters += Literal((hint.empty() ? std::u16string() : hint + u" ") + u"$" + name);
            names.push_back(name);
        }
    }
    content.AddLine(u"/**");
    content.AddTags(setting, tags);
    content.AddLine(u" */");
    // `parameters` already went through Literal piece by piece and must not be passed through it
    // again.
    content.AddLine(u"public function __construct(" + parameters + u") {");
    for (const std::u16string& name : names)
        content.AddLine(Literal(u"\t$this->" + name + u" = $" + name + u";"));
    content.AddLine(u"}");
    return content.ToString(false);
}

CommandHandler::AnyValue ImplementCtor::InvokeObj(PhpLanguageServer& server, const Arguments& arguments) {
    std::shared_ptr<const Offer> offer = offer_.Load();
    // An empty slot, for instance after the offer was spent, is logged as a wrong order of calls;
    // malformed arguments below throw instead.
    if (!offer) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    const std::optional<std::u16string>* feature = ArgumentAt(arguments, 0);
    const std::optional<std::u16string>* id = ArgumentAt(arguments, 1);
    const std::string expects = text::Utf16ToUtf8(Name) + " expects a feature and a type id.";
    if (!feature || !*feature || !id || !*id || (**feature != Construct && **feature != ConstructProperties))
        throw ArgumentException("arguments", expects);
    std::u16string typeName;
    int32_t typeStart = 0;
    // Checks the form of the id, so that a malformed one is an argument error and a well-formed
    // but different one is a wrong order of calls. The match itself is made on the whole id.
    if (!ParseId(**id, typeName, typeStart))
        throw ArgumentException("arguments", expects);

    // The id of another offer, or a text parsed anew since: the remembered
    // declaration is not the one the editor means.
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(offer->Uri);
    // Has to precede the unit comparison, which would otherwise not notice changes that are still
    // unparsed.
    if (document)
        document->ParseDirty(u"ImplementCtor");
    // Comparing the units by identity is what makes the stored type pointer and its offsets fit
    // the current text.
    if (**id != offer->Id || !document || document->CurrentUnit() != offer->Unit) {
        RememberedOffer::LogUnexpectedOrder(server, Name);
        return {};
    }
    const PhpSourceUnit& unit = *offer->Unit;
    std::u16string source;
    // `source` is filled by the last test, so it is set whenever the code goes on. Leaving here
    // does not clear the offer.
    if (document->HasParseErrors() || !unit.HasTree() || !unit.TryGetSnapshot(source)) {
        server.MessageWriter().SendShowMessage(u"Fix the syntax errors first.", lsp::jsonrpc::MessageType::Info);
        return {};
    }
    auto formatSettings = FormattingHandlers::GetFormatSettings(server, nullptr, *document);
    const std::u16string newLine(
        formatter::settings::FormatSettingExtensions2::NewLineString(formatSettings.get()).value_or(u"\r\n"));
    const std::u16string indentation =
        formatter::settings::FormatSettingsExtensions::GetIndentationString(formatSettings.get(), 1);
    std::shared_ptr<const lsp::utils::PHPDocSnippetSettings> snippets = server.Options().DocBlockSnippets;
    // Points into `snippets`, which must stay alive until GenerateCode returns. Null means that no
    // function snippet is configured.
    const lsp::utils::PHPDocSnippetSetting* setting = snippets && snippets->Function ? &*snippets->Function : nullptr;
    const std::u16string code =
        GenerateCode(*offer->Type, **feature == ConstructProperties, source, newLine, indentation, setting);

    const syntax::Span span = offer->Type->Span();
    // The span's end is exclusive, so its last character is the closing brace: "class A {}" at
    // offset 0 has length 10, and 0 + 10 - 1 = 9 is the "}". The offset is then translated to a
    // position in the document.
    const lsp::protocol::Position position = RememberedOffer::SourcePosition(unit, span.Start() + span.Length() - 1);
    lsp::protocol::ApplyWorkspaceEditParams params;
    params.label = u"Implement constructor";
    // Start and end are the same position, so text is inserted and none replaced. The line break
    // in front separates the code from what precedes the brace, the one behind it from the brace.
    params.edit = std::make_shared<lsp::protocol::WorkspaceEdit>(
        offer->Uri, std::make_shared<const std::vector<lsp::protocol::TextEdit>>(std::vector<lsp::protocol::TextEdit>{
                        lsp::protocol::TextEdit(lsp::protocol::Range(position, position), newLine + code + newLine)}));
    // Spends this offer alone: if Create stored another one meanwhile, that one is kept.
    offer_.Update([&](const std::shared_ptr<const Offer>& current) {
        return current == offer ? std::shared_ptr<const Offer>() : current;
    });
    protocol::MessageWriterExtensions::SendApplyEdit(server.MessageWriter(), params);
    return {};
}

} // namespace quorvale::php::languageserver
