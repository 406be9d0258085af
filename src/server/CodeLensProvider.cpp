/*
 * Lenses are built in two stages: collection walks a parsed file and records each lens's line,
 * kind, element name and containing type, and resolution later turns that record into a titled
 * command. The record is the link between the stages, so resolving looks the element up again by
 * uri and names instead of keeping tree nodes. The kind picks both the handler that counts and the
 * wording of the title. The overridden-method lens differs: its count is asked for during
 * collection, because the lens is added just when there is something to show.
 */
#include "server/CodeLensProvider.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "project/container/IProjectContainer.h"
#include "server/PhpLanguageServer.h"
#include "services/EditorNodeInfo.h"
#include "services/ProtocolSpanUtils.h"
#include "support/OperationCanceledException.h"
#include "syntax/ast/Declarations.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/NameUtils.h"

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
namespace ast = syntax::ast;
using lsp::protocol::CodeLens;
using lsp::utils::ProtocolSpanUtils;
using Kind = CodeLens::CodeLensCommand;
using NodeKind = lsp::protocol::NodeKind;

bool Has(syntax::PhpMemberAttributes attributes, syntax::PhpMemberAttributes flag) {
    return (static_cast<int32_t>(attributes) & static_cast<int32_t>(flag)) != 0;
}

// Just 1 takes the singular: 0 gives "0 references", 1 gives "1 reference" and 12 gives "12
// references".
std::u16string Counted(int32_t count, std::u16string_view one, std::u16string_view many) {
    return count == 1 ? u"1 " + std::u16string(one)
                      : text::Utf8ToUtf16(std::to_string(count)) + u" " + std::u16string(many);
}

// Gathers a file's lenses in declaration order.
class LensCollector {
public:
    LensCollector(const lsp::utils::SourceUnitView& unit, std::u16string uri) : unit_(unit), uri_(std::move(uri)) {}

    // Appends a lens without a command, which leaves it to be resolved later. The reference
    // returned points into the vector, so use it before the next Add, which may move the elements.
    CodeLens& Add(int32_t offset, Kind kind, NodeKind nodeKind, std::u16string elementName,
                  std::optional<std::u16string> containingType) {
        CodeLens& lens = lenses_.emplace_back();
        lens.range = ProtocolSpanUtils::GetLineRangeInSource(unit_, offset);
        lens.data = CodeLens::Data{uri_, kind, nodeKind, std::move(elementName), std::move(containingType)};
        return lens;
    }
    const std::u16string& Uri() const noexcept { return uri_; }
    std::vector<CodeLens> Take() { return std::move(lenses_); }

private:
    lsp::utils::SourceUnitView unit_;
    std::u16string uri_;
    std::vector<CodeLens> lenses_;
};

} // namespace

CodeLensProvider::CodeLensProvider(Handlers handlers) : handlers_(std::move(handlers)) {
    // This check is what lets collection and resolving dereference a handler without testing it
    // again.
    if (!handlers_.References || !handlers_.BaseImplementation || !handlers_.Implementations || !handlers_.TraitUses)
        throw ArgumentNullException("handlers");
}

std::u16string CodeLensProvider::Title(Kind kind, int32_t count, NodeKind nodeKind) {
    switch (kind) {
    case Kind::References:
        return Counted(count, u"reference", u"references");
    case Kind::BaseImplementation:
        return count != 0 ? u"prototype" : u"-";
    // The comparison is exact: a kind with another flag added, such as Method | IsPrivate, would
    // read "implementations". Collection passes plain Method for this lens.
    case Kind::Implementations:
        return nodeKind == NodeKind::Method ? Counted(count, u"override", u"overrides")
                                            : Counted(count, u"implementation", u"implementations");
    case Kind::TraitUses:
        return Counted(count, u"use", u"uses");
    default:
        return {};
    }
}

std::vector<CodeLens> CodeLensProvider::CollectCodeLens(PhpLanguageServer& server, const nodes::GlobalCodeNode* file,
                                                        std::stop_token cancel) const {
    if (!file)
        throw ArgumentNullException("finfo");
    lsp::utils::SourceUnitView unit;
    const ast::GlobalCode* root = &file->Root();
    // The cast of a null project gives null too, so a file with no project leaves here as well.
    // The second call fills `unit`, which is usable only past this check.
    if (!dynamic_cast<const nodes::project::IProjectContainer*>(
            nodes::AstHelpers::GetProject(root->ContainingSourceUnit())) ||
        !ProtocolSpanUtils::TryGetSourceUnit(file, unit))
        return {};
    LensCollector lenses(unit, std::u16string(file->FileName().View()));

    // Functions have a pass of their own, so their lenses precede those of the types even when a
    // class stands first in the file. The name is built with the enclosing namespace, because
    // resolving has no tree node to tell two functions of the same short name apart.
    for (const ast::FunctionDecl* function : nodes::AstHelpers::GetDeclaredFunctions(root))
        lenses.Add(function->HeadingSpan().Start(), Kind::References, NodeKind::Function,
                   controlflow::NameUtils::MakeQualifiedName(function->Name().Name(),
                                                             ast::LookupContainingElement<ast::NamespaceDecl>(function))
                       .ToString(),
                   std::nullopt);

    std::shared_ptr<const nodes::project::IFileInfo> fileInfo = file->Share<nodes::GlobalCodeNode>(file);
    for (const ast::TypeDecl* declared : nodes::AstHelpers::GetDeclaredTypes(root)) {
        if (cancel.stop_requested())
            throw lsp::jsonrpc::OperationCanceledException();
        // A type that is not a named declaration is skipped, since a lens finds its element again
        // by name.
        const auto* type = dynamic_cast<const ast::NamedTypeDecl*>(declared);
        if (!type)
            continue;
        const std::u16string typeName = type->QualifiedName().ToString();
        const syntax::PhpMemberAttributes attributes = type->MemberAttributes();
        const bool isFinal = Has(attributes, syntax::PhpMemberAttributes::Final);
        const int32_t heading = type->HeadingSpan().Start();
        lenses.Add(heading, Kind::References, NodeKind::Type, typeName, std::nullopt);
        // An ordinary class gets references and implementations, a trait references and trait
        // uses, and a final class or an enum references alone, since PHP lets nothing extend those
        // two.
        if (Has(attributes, syntax::PhpMemberAttributes::Trait))
            lenses.Add(heading, Kind::TraitUses, NodeKind::Type, typeName, std::nullopt);
        else if (!isFinal && !Has(attributes, syntax::PhpMemberAttributes::Enum))
            lenses.Add(heading, Kind::Implementations, NodeKind::Type, typeName, std::nullopt);

        for (const ast::TypeMemberDecl* member : type->Members()) {
            if (const auto* method = dynamic_cast<const ast::MethodDecl*>(member)) {
                const syntax::PhpMemberAttributes modifiers = method->Modifiers();
                const bool isPrivate = Has(modifiers, syntax::PhpMemberAttributes::Private);
                const std::u16string name(method->Name().Value().View());
                const int32_t start = method->HeadingSpan().Start();
                lenses.Add(start, Kind::References,
                           isPrivate ? NodeKind::Method | NodeKind::IsPrivate : NodeKind::Method, name, typeName);
                // A final class, a final method or a private method each rule out overriding, and
                // one of them is enough to omit the lens.
                if (!isFinal && !isPrivate && !Has(modifiers, syntax::PhpMemberAttributes::Final))
                    lenses.Add(start, Kind::Implementations, NodeKind::Method, name, typeName);
                // Only a type with a base class qualifies, so a method that merely implements an
                // interface in a class without a parent gets no lens here. The modifiers are
                // tested first to spare the other methods a count.
                if (type->BaseClass() && !isPrivate && !Has(modifiers, syntax::PhpMemberAttributes::Static) &&
                    !Has(modifiers, syntax::PhpMemberAttributes::Abstract)) {
                    std::shared_ptr<const utils::NodeInfo> element =
                        utils::NodeInfo::Create(fileInfo, name, typeName, NodeKind::Method);
                    // Collection waits for this count. At 0 no lens is added; otherwise the
                    // command is set at once, and a later resolve returns the lens without
                    // counting again.
                    if (element && handlers_.BaseImplementation->ResolveCountAsync(server, server.RootProject(),
                                                                                   *element, cancel) > 0) {
                        CodeLens& lens = lenses.Add(start, Kind::BaseImplementation, NodeKind::Method, name, typeName);
                        lens.command = handlers_.BaseImplementation->CreateCommand(
                            u"prototype", lenses.Uri(), lens.range.Start, name, typeName, NodeKind::Method);
                    }
                }
            } else if (const auto* fields = dynamic_cast<const ast::FieldDeclList*>(member)) {
                // A list declaring several names, as in "public $a, $b;", gets no lens: the lens
                // data names one element, while the list has one start. Constant lists follow the
                // same rule.
                if (fields->Fields().size() == 1)
                    lenses.Add(fields->Span().Start(), Kind::References, NodeKind::Field,
                               std::u16string(fields->Fields()[0]->Name().Value().View()), typeName);
            } else if (const auto* property = dynamic_cast<const ast::PropertyDecl*>(member)) {
                lenses.Add(property->Span().Start(), Kind::References, NodeKind::Field,
                           std::u16string(property->Name().Name().Value().View()), typeName);
            } else if (const auto* constants = dynamic_cast<const ast::ConstDeclList*>(member)) {
                if (constants->Constants().size() == 1)
                    lenses.Add(constants->Span().Start(), Kind::References, NodeKind::ClassConstant,
                               std::u16string(constants->Constants()[0]->Name().Value().View()), typeName);
            } else if (const auto* enumCase = dynamic_cast<const ast::EnumCaseDecl*>(member)) {
                // PHP code reads a case as "Suit::Hearts", the syntax of a class constant, and the
                // case is recorded under that kind.
                lenses.Add(enumCase->Span().Start(), Kind::References, NodeKind::ClassConstant,
                           std::u16string(enumCase->Name().Name().Value().View()), typeName);
            }
        }
    }
    return lenses.Take();
}

std::optional<CodeLens> CodeLensProvider::ResolveCodeLensAsync(CodeLens lens, PhpLanguageServer& server,
                                                               std::stop_token cancel) const {
    if (lens.command || !lens.data)
        return lens;
    // The command may come back empty; the lens is still returned, with its range and data.
    lens.command = ResolveCommandAsync(server, *lens.data, lens.range.Start, std::move(cancel));
    return lens;
}

std::optional<lsp::protocol::Command> CodeLensProvider::ResolveCommandAsync(PhpLanguageServer& server, const Data& data,
                                                                            Position position,
                                                                            std::stop_token cancel) const {
    PeekCodeLensNodesCommand* handler = nullptr;
    TitleFunction title = nullptr;
    // Each case sets the handler and the title together, so the number and its wording belong to
    // the same kind. The lambdas capture nothing, which is what lets them convert to the plain
    // function pointer `TitleFunction`; that is why each one spells out its kind.
    switch (data.codeLensCmd) {
    case Kind::References:
        handler = handlers_.References.get();
        title = [](int32_t n, NodeKind k) { return Title(Kind::References, n, k); };
        break;
    case Kind::BaseImplementation:
        handler = handlers_.BaseImplementation.get();
        title = [](int32_t n, NodeKind k) { return Title(Kind::BaseImplementation, n, k); };
        break;
    case Kind::Implementations:
        handler = handlers_.Implementations.get();
        title = [](int32_t n, NodeKind k) { return Title(Kind::Implementations, n, k); };
        break;
    case Kind::TraitUses:
        handler = handlers_.TraitUses.get();
        title = [](int32_t n, NodeKind k) { return Title(Kind::TraitUses, n, k); };
        break;
    default:
        return std::nullopt;
    }
    return CreateCommandAsync(server, data, *handler, title, position, std::move(cancel));
}

std::optional<lsp::protocol::Command> CodeLensProvider::CreateCommandAsync(PhpLanguageServer& server, const Data& data,
                                                                           PeekCodeLensNodesCommand& handler,
                                                                           TitleFunction title, Position position,
                                                                           std::stop_token cancel) const {
    const std::u16string uri = data.uri.value_or(u"");
    // Two projects play a part: the element is looked up in the one ensured for the uri, while the
    // count is taken over the server's root project.
    WorkspaceProject& project = server.EnsureProject(uri);
    const std::u16string typeName = data.containingType.value_or(u"");
    std::shared_ptr<const utils::NodeInfo> element =
        utils::NodeInfo::Create(&project, data.uri ? std::optional<std::u16string_view>(*data.uri) : std::nullopt,
                                data.elementName ? std::optional<std::u16string_view>(*data.elementName) : std::nullopt,
                                typeName, data.nodeKind);
    // The data may be older than the document. A method renamed or deleted since collection may no
    // longer be found, and the lens then stays without a command instead of showing a count of 0.
    if (!element || !element->FileNode())
        return std::nullopt;
    const int32_t count = handler.ResolveCountAsync(server, server.RootProject(), *element, std::move(cancel));
    return handler.CreateCommand(title(count, data.nodeKind), uri, position, *element->ElementName(), typeName,
                                 data.nodeKind);
}

} // namespace quorvale::php::languageserver
