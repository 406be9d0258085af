/*
 * Registers the formatting requests of the language server and carries them out, and fills the
 * option table with the settings the formatter reads. A request opens and parses its document,
 * pairs that parse with a token buffer over exactly the same text, merges the settings, runs the
 * formatter and turns its changes into editor edits, leaving out format-off regions. Templates
 * take a path of their own: the formatter works on the projected PHP and its changes are mapped
 * back into the template. The editor settings in the server's options are shared state, which
 * range requests and the editor options notification both overwrite for later requests.
 */
#include "server/FormattingHandlers.h"

#include "formatter/FormatOnTypeHelper.h"
#include "formatter/blade/BladeFormatter.h"
#include "formatter/helpers/EditHelper.h"
#include "formatter/settings/FormatSettingExtensions2.h"
#include "formatter/settings/FormatSettings.h"
#include "formatter/settings/KnownSettings.h"
#include "nodes/projection/SpanUtils.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "nodes/projection/TextSnapExtensions.h"
#include "nodes/projection/TrackingExtensions.h"
#include "protocol/RpcContext.h"
#include "server/PhpLanguageServer.h"
#include "server/ProjectBladeDirectives.h"
#include "services/Resources.h"
#include "server/documents/PhpTextDocument.h"
#include "services/EditSpanUtils.h"
#include "services/FormatSettingsExtension.h"
#include "services/PhpArtifactsProvider.h"
#include "services/PhpFormatterService.h"
#include "services/ProtocolSpanUtils.h"
#include "support/OperationCanceledException.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"

#include <algorithm>

namespace quorvale::php::languageserver {

std::span<const blade::keywords::BladeKeywordMeta> ProjectBladeDirectives(WorkspaceProject*) {
    return {};
}

namespace {

namespace lsp = quorvale::languageserver;
namespace settings = formatter::settings;
using lsp::jsonrpc::MessageType;
using lsp::jsonrpc::MethodDescriptor;
using lsp::protocol::Range;
using lsp::utils::EditSpanUtils;
using lsp::utils::FormatSettingsExtension;
using lsp::utils::FormattingUnit;
using lsp::utils::PhpFormatterService;
using lsp::utils::Resources;
using lsp::utils::ProtocolSpanUtils;
using lsp::utils::SpanUtils;
using lsp::utils::TextSnapExtensions;
using Read = protocol::RpcContext::ReadInstance;
using Write = protocol::RpcContext::WriteInstance;
using TextEdit = FormattingHandlers::TextEdit;
using formatter::helpers::EditHelper;
using syntax::Span;
using syntax::Tokens;
using text::snapshot::ITextSnap;

// A projection alone does not make a template: it must also carry a mapping. A document with a
// projection but no mapping is formatted as plain PHP.
bool IsTemplate(const PhpTextDocument& document) {
    auto projection = document.Projection();
    return projection && projection->ProjectionMapping();
}

void WarnSyntaxErrors(PhpLanguageServer& server) {
    server.MessageWriter().SendShowMessage(Resources::GetString(u"FormattingSyntaxError"), MessageType::Warning);
}

// Runs the formatter; a refused result (the edit check or the token check)
// tells the user and gives no changes, the detail going to the log.
std::optional<std::vector<text::snapshot::TextSnapChange>>
RunFormatter(PhpLanguageServer& server, std::shared_ptr<settings::IFormatSettings> settings, const FormattingUnit& unit,
             Span span, const std::shared_ptr<ITextSnap>& target, std::stop_token cancel) {
    // Exceptions of other types pass through to the caller. All three refusals end in the same
    // nullopt, which callers must tell apart from an empty vector: that one means the formatter
    // ran and found nothing to change.
    try {
        return PhpFormatterService::ProcessFormatting(std::move(settings), &unit, span, target, std::move(cancel));
    } catch (const EditHelper::ContentsDoNotMatchException& refusal) {
        server.MessageWriter().SendShowMessage(refusal.ToUserMessage(), MessageType::Error);
        server.MessageWriter().WriteMessage(refusal.Message(), MessageType::Log);
    } catch (const lsp::utils::TokensDoNotMatchException& refusal) {
        server.MessageWriter().SendShowMessage(refusal.UserMessage(), MessageType::Error);
        // The user sees the short message, while the detail goes to the log only, as in the
        // handler above.
        server.MessageWriter().WriteMessage(refusal.Detail(), MessageType::Log);
    } catch (const InvalidOperationException&) {
        WarnSyntaxErrors(server);
    }
    return std::nullopt;
}

// The format-off regions of a text as ranges of the document (through the
// projection of a template).
std::vector<Range> IgnoredRanges(codesense::parser::TokensBuffer& tokens, const ITextSnap& content,
                                 const lsp::projection::ITextProjection* projection) {
    // The spans are offsets in the text the buffer was built over, which for a template is the
    // projected PHP, so `content` must be that same text.
    std::vector<Span> spans = EditSpanUtils::GetFormatIgnoreSpans(tokens);
    if (!projection || !projection->ProjectionMapping())
        return EditSpanUtils::CodeSpanToRangeArray(spans, content);
    std::vector<Range> ranges;
    // A region without a counterpart in the template maps to a default range and is dropped, so
    // the result can have fewer entries than `spans`.
    for (Span span : spans)
        if (Range range = ProtocolSpanUtils::ToProtocol(
                lsp::projection::TextProjectionExtensions::MapToSourceDocumentRange(*projection, span, true));
            !range.IsDefault())
            ranges.push_back(range);
    return ranges;
}

// The parse and a private token buffer over its text: the document's own
// buffer belongs to the loop thread.
struct PreparedUnit {
    std::shared_ptr<PhpSourceUnit> Unit;
    std::shared_ptr<ITextSnap> Text;
    std::shared_ptr<codesense::parser::TokensBuffer> Tokens;
    // Holds a raw pointer to the buffer owned by `Tokens`. Moving the struct keeps it valid,
    // because the buffer itself stays in place on the heap, but `Tokens` must not be replaced on
    // its own.
    FormattingUnit Formatting;
};

// Gives nullopt without a unit, without a tree or without a text. The `tokens` argument is only an
// offer; callers that run off the loop thread leave it out and so get a buffer of their own.
std::optional<PreparedUnit> Prepare(PhpTextDocument& document, std::shared_ptr<PhpSourceUnit> unit,
                                    std::shared_ptr<codesense::parser::TokensBuffer> tokens = nullptr) {
    if (!unit || !unit->HasTree())
        return std::nullopt;
    PreparedUnit prepared;
    // The text comes from the unit and not from the document, so tree, tokens and offsets all
    // belong to the one version that was parsed.
    prepared.Text = unit->TextSnapshot();
    if (!prepared.Text)
        return std::nullopt;
    prepared.Unit = std::move(unit);
    // The offered buffer is taken only when it stands over the very same snapshot object. After an
    // edit the document's buffer may already be over a newer text, where the tree's offsets would
    // point at the wrong tokens, so a new buffer is made instead.
    prepared.Tokens =
        tokens && tokens->Snapshot() == prepared.Text
            ? std::move(tokens)
            : std::make_shared<codesense::parser::TokensBuffer>(prepared.Text, document.LanguageFeatures());
    // `unit` has been moved from by now, so the tree must be read through `prepared.Unit`.
    prepared.Formatting.Root = prepared.Unit->Ast();
    prepared.Formatting.Tokens = prepared.Tokens.get();
    prepared.Formatting.Snapshot = prepared.Text;
    prepared.Formatting.Features = document.LanguageFeatures();
    return prepared;
}

// The formatted template: the formatter's changes on the projected PHP mapped
// back into the template, joined with the editor's edits, then the Blade
// blocks of the formatted lines re-indented; the answer is the whole
// difference from the template's text.
std::vector<TextEdit> FormatTemplate(PhpLanguageServer& server, PhpTextDocument& document, const PreparedUnit& prepared,
                                     std::shared_ptr<settings::IFormatSettings> formatSettings, const Range& range,
                                     std::vector<TextEdit> editorEdits, std::stop_token cancel) {
    // Two coordinate systems meet here: the formatter and `prepared.Text` use offsets of the
    // projected PHP, while `range`, `editorEdits` and the answer use the template's text.
    auto projection = prepared.Unit->Projection();
    if (!projection)
        return {};
    auto source = lsp::projection::TrackingExtensions::AsSnapshot(projection->SourceSnapshot());
    if (!source)
        return {};
    std::u16string text = TextSnapExtensions::GetText(*source);
    // A snapshot of its own over the same text, so an offset in `source` is the same offset in
    // `scratch`. Every range below that speaks of the unformatted template is converted with it.
    auto scratch = std::make_shared<text::snapshot::TextSnap>(nullptr, text, 0);
    Span span = ProtocolSpanUtils::ToSpan(range, *scratch);
    // With a template of 200 characters, a span from 0 to 200 counts as the whole document, and
    // one from 0 to 199 does not.
    bool whole = span.Start() < 1 && span.End() >= scratch->TextLength();
    Span projected =
        whole ? Span::Invalid() : lsp::projection::TextProjectionExtensions::MapFromSourceDocument(*projection, span);
    // Whichever invalid span the mapping returned is replaced by the one `Span::Invalid()` value,
    // the same that is passed for the whole document.
    if (!whole && !projected.IsValid())
        projected = Span::Invalid();

    auto changes = RunFormatter(server, formatSettings, prepared.Formatting, projected, prepared.Text, cancel);
    if (!changes)
        return {};
    // Changes that cannot be mapped back are left out, since they touch text that exists only in
    // the projection. The others join the editor's edits, and both kinds are ranges of the
    // unedited template, so they can be applied in one go.
    for (const auto& change : *changes) {
        Span mapped;
        if (lsp::projection::TrackingExtensions::TryMapToSource(*projection, change.Span(), false, mapped))
            editorEdits.emplace_back(ProtocolSpanUtils::ToRange(mapped, *scratch), change.NewText());
    }
    std::shared_ptr<ITextSnap> result = EditSpanUtils::WithEdits(*scratch, editorEdits);
    // The edits have moved the text, so the requested span must be followed into `result` before
    // its lines are looked up. For example, four characters inserted ahead of a span from 10 to 20
    // put it at 14 to 24.
    Span tracked =
        lsp::projection::TrackingExtensions::TrackSpan(whole ? Span(0, scratch->TextLength()) : span, scratch, result);
    // Both stay -1 when the span could not be followed into the edited text.
    int32_t firstLine = -1;
    int32_t lastLine = -1;
    if (tracked.IsValid()) {
        result->TryGetLineAtPosition(tracked.Start(), firstLine);
        result->TryGetLineAtPosition(tracked.End(), lastLine);
    }
    // The re-indenting must come after the PHP changes are applied, because it works on the lines
    // of the joined text.
    result = formatter::blade::BladeFormatter::WithIndentedBladeBlocks(
        result, formatSettings, ProjectBladeDirectives(document.Project()), firstLine, lastLine);
    std::u16string formatted = TextSnapExtensions::GetText(*result);
    // The comparison runs from the finished text back to the template as it was, so the answer
    // covers the editor's edits, the PHP changes and the Blade indentation together. A mismatch
    // between the two texts discards all of it, including the editor's edits.
    EditHelper::Result edits = EditHelper::EnumerateEdits(formatted, text, EditHelper::BladeFlags);
    if (edits.Mismatch) {
        EditHelper::ContentsDoNotMatchException refusal(*edits.Mismatch);
        server.MessageWriter().SendShowMessage(refusal.ToUserMessage(), MessageType::Error);
        server.MessageWriter().WriteMessage(refusal.Message(), MessageType::Log);
        return {};
    }
    std::vector<TextEdit> answer;
    answer.reserve(edits.Edits.size());
    // The spans are positions in the unformatted template, hence `scratch` and not `result`. The
    // new text is copied into a string of its own, so the answer does not depend on the local
    // `formatted`.
    for (const auto& edit : edits.Edits)
        answer.emplace_back(ProtocolSpanUtils::ToRange(edit.Span, *scratch), std::u16string(edit.NewText));
    return answer;
}

// The steps the range requests share: the request's indentation becomes the
// editor's; nothing with the code style Off; the document parsed, and a
// warning instead of a unit when its text has syntax errors.
std::shared_ptr<PhpTextDocument> OpenForFormatting(PhpLanguageServer& server,
                                                   const lsp::protocol::TextDocumentIdentifier& identifier,
                                                   const FormattingHandlers::FormattingOptions* options,
                                                   std::u16string_view reason, std::shared_ptr<PhpSourceUnit>& unit) {
    auto& formatting = *server.Options().Formatting;
    // This writes to the settings shared by the server, and does so before the checks below. The
    // indentation of a request is therefore kept even when the request itself ends without a
    // document or with the style Off.
    FormatSettingsExtension::Apply(*formatting.EditorSettings(), options);
    if (formatting.Style() == settings::CodeStyle::Off)
        return nullptr;
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(identifier.Uri.value_or(u""));
    if (!document)
        return nullptr;
    // The parse must come before the unit is fetched, otherwise `unit` could be one made from an
    // older text.
    document->ParseDirty(reason);
    unit = document->CurrentUnit();
    // `unit` may already be set when this returns null, so callers must test the returned document
    // and not the unit.
    if (!unit || !unit->HasTree() || document->HasParseErrors()) {
        WarnSyntaxErrors(server);
        return nullptr;
    }
    return document;
}

// Both stop when either does.
class CombinedStop {
public:
    // When one of the tokens is already stopped, its callback runs at once inside this
    // constructor, so `Token()` reports the stop from the start.
    CombinedStop(std::stop_token a, std::stop_token b)
        : first_(std::move(a), Stopper{&source_}), second_(std::move(b), Stopper{&source_}) {}
    std::stop_token Token() const noexcept { return source_.get_token(); }

private:
    struct Stopper {
        std::stop_source* Source;
        void operator()() const noexcept { Source->request_stop(); }
    };
    // Must be declared before the two callbacks, which point at it. Members are destroyed in
    // reverse order, so the callbacks are unregistered, and a running one waited for, while the
    // source still exists. The callbacks also make the class impossible to copy or move.
    std::stop_source source_;
    std::stop_callback<Stopper> first_;
    std::stop_callback<Stopper> second_;
};

} // namespace

void FormattingHandlers::Register(PhpLanguageServer& server) {
    using lsp::protocol::DocumentOnTypeFormattingParams;
    using lsp::protocol::DocumentRangeFormattingParams;
    // The handlers keep this plain pointer, so the server must outlive every call of them.
    PhpLanguageServer* self = &server;
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, DocumentOnTypeFormattingParams,
                                                            std::optional<std::vector<TextEdit>>>(
        server, u"textDocument/onTypeFormatting",
        [self](const DocumentOnTypeFormattingParams& params, std::stop_token cancel) {
            return HandleTypeFormatting(*self, params, std::move(cancel));
        }));
    server.AddMethod(
        MethodDescriptor::CreateRequestHandler<Read, Write, DocumentRangeFormattingParams, std::vector<TextEdit>>(
            server, u"textDocument/rangeFormatting",
            [self](const DocumentRangeFormattingParams& params, std::stop_token cancel) {
                return ProcessFormatting(*self, params, std::move(cancel));
            }));
    // The one handler here made for the thread pool. For that reason `ProcessPhpFormattingAsync`
    // calls `Prepare` without the document's token buffer.
    server.AddMethod(MethodDescriptor::CreateThreadPoolRequestHandler<
                     Read, Write, protocol::custom::PhpDocumentRangeFormattingParams, std::vector<TextEdit>>(
        server, u"quorvale/phpRangeFormatting",
        [self](const protocol::custom::PhpDocumentRangeFormattingParams& params, std::stop_token cancel) {
            return ProcessPhpFormattingAsync(*self, params, std::move(cancel));
        }));
    server.AddMethod(MethodDescriptor::CreateRequestHandler<Read, Write, protocol::custom::GetPhpArtifactsParams,
                                                            std::vector<protocol::custom::PhpArtifact>>(
        server, u"quorvale/phpArtifacts",
        [self](const protocol::custom::GetPhpArtifactsParams& params, std::stop_token) {
            return GetArtifacts(*self, params);
        }));
    // A notification has no answer, so the handler returns nothing and takes no write type.
    server.AddMethod(MethodDescriptor::CreateNotificationHandler<Read, protocol::custom::EditorOptions>(
        server, u"quorvale/editorOptions",
        [self](const protocol::custom::EditorOptions& options, std::stop_token) { OnEditorOptions(*self, options); }));
}

void FormattingHandlers::AddOptions(std::vector<lsp::OptionDescriptor>& table,
                                    std::shared_ptr<ServerFormattingOptions> formatting) {
    using lsp::OptionDescriptor;
    using settings::FormatValueType;
    // Each callback holds its own shared pointer to the formatting options, so they stay alive as
    // long as the table does. A missing or unusable line ending removes the setting, and an
    // earlier value does not linger.
    table.push_back(
        OptionDescriptor::CreateText(u"files.eol", [formatting](const std::optional<std::u16string>& value) {
            auto& editor = *formatting->EditorSettings();
            if (!value || !settings::FormatSettingExtensions2::TrySetNewLineString(editor, *value))
                editor.RemoveSettingValue(settings::KnownSettings::NewLine.Name());
        }));
    table.push_back(OptionDescriptor::CreateThreeState(u"files.insertFinalNewline", [formatting](
                                                                                        std::optional<bool> on) {
        // Three states: true and false are stored as given, while no value removes the setting,
        // which is not the same as storing false.
        auto& editor = *formatting->EditorSettings();
        if (on)
            settings::FormatSettingExtensions2::SetSettingValue(editor, settings::KnownSettings::EndWithNewLine, *on);
        else
            editor.RemoveSettingValue(settings::KnownSettings::EndWithNewLine.Name());
    }));
    table.push_back(
        OptionDescriptor::CreateText(u"php.format.codeStyle", [formatting](const std::optional<std::u16string>& value) {
            formatting->SetStyle(FormatSettingsExtension::ResolveCodeStyle(
                value ? std::optional<std::u16string_view>(*value) : std::nullopt));
        }));
    // One option per known rule, so a new definition of a handled type gets its option without a
    // change here.
    for (const settings::IFormatSettingDefinition* definition : settings::KnownSettings::All) {
        std::u16string key = u"php.format.rules.";
        std::u16string_view name = definition->Name();
        // Only a leading capital letter is lowered: a rule named `AbcDef` gets the key
        // `php.format.rules.abcDef`. The name must not be empty, since its first character is read
        // unchecked.
        key += (name[0] >= u'A' && name[0] <= u'Z') ? static_cast<char16_t>(name[0] - u'A' + u'a') : name[0];
        key.append(name.substr(1));
        // Shared by the cases below. The callbacks keep the plain pointer to the definition, so it
        // must live as long as they do.
        auto store = [formatting, definition](settings::SettingValue value) {
            formatting->Rules()->SetSettingValue(*definition, value);
        };
        switch (definition->Type()) {
        case FormatValueType::Bool:
            table.push_back(OptionDescriptor::CreateThreeState(key, [store](std::optional<bool> value) {
                // An absent value is stored as an empty `SettingValue`, which overwrites what an
                // earlier configuration had set.
                store(value ? settings::SettingValue(*value) : settings::SettingValue());
            }));
            break;
        case FormatValueType::Int:
        case FormatValueType::OptionalInt: {
            // Both integer types are read from the same kind of option, but the stored value must
            // have the type of the definition, so the optional one is wrapped in `OptionalInt`.
            bool optional = definition->Type() == FormatValueType::OptionalInt;
            table.push_back(OptionDescriptor::CreateInt32(key, [store, optional](std::optional<int32_t> value) {
                if (!value)
                    store(settings::SettingValue());
                else if (optional)
                    store(settings::SettingValue(settings::OptionalInt(*value)));
                else
                    store(settings::SettingValue(*value));
            }));
            break;
        }
        default:
            // Enumerations arrive as text. A rule whose type is neither a boolean, an integer nor
            // an enumeration gets no option at all.
            if (settings::IsEnumeration(definition->Type()))
                table.push_back(
                    OptionDescriptor::CreateText(key, [store, definition](const std::optional<std::u16string>& value) {
                        auto parsed = FormatSettingsExtension::ParseEnumOption(
                            definition->Type(), value ? std::optional<std::u16string_view>(*value) : std::nullopt);
                        // Text that does not parse is treated like a missing value: the rule
                        // becomes empty and does not keep its former value.
                        store(parsed.value_or(settings::SettingValue()));
                    }));
            break;
        }
    }
}

std::vector<Range> FormattingHandlers::FormatIgnoredRanges(codesense::parser::TokensBuffer& tokens,
                                                           const ITextSnap& content,
                                                           const lsp::projection::ITextProjection* projection) {
    return IgnoredRanges(tokens, content, projection);
}

std::shared_ptr<settings::IFormatSettings> FormattingHandlers::GetFormatSettings(PhpLanguageServer& server,
                                                                                 const FormattingOptions* options,
                                                                                 PhpTextDocument& document) {
    // Stays null for a document outside any project.
    std::shared_ptr<editorconfig::IConventionContext> conventions;
    if (WorkspaceProject* project = document.Project())
        conventions = project->GetCodeConventions(document.Uri().ToString());
    return FormatSettingsExtension::GetFormatSettings(server.Options().Formatting->Snapshot(), options,
                                                      std::move(conventions), document.LanguageFeatures());
}

bool FormattingHandlers::IsOnTypeFormat(codesense::parser::TokensBuffer& tokens, int32_t offset) {
    if (offset < 0)
        return false;
    // The result is dropped: the call is made for its effect on the buffer, ahead of the index
    // lookup for the same offset.
    tokens.GetTokens(Span(offset, 1));
    int32_t index = tokens.FindTokenIndex(offset);
    auto token = tokens[index];
    // The lookup may give a token that does not cover the offset, so this is checked. The end is
    // exclusive: a token from 10 to 12 covers 10 and 11.
    if (!token.Span.IsValid() || token.Span.Start() > offset || offset >= token.Span.End())
        return false;
    switch (token.Token) {
    case Tokens::T_SEMI:
    case Tokens::T_RBRACE:
        return true;
    case Tokens::T_COLON:
        // A colon counts only when it closes a `case` or `default` label, which is sought in at
        // most five tokens before it. For a colon at index 12 these are 11 down to 7; at index 2
        // only 1 and 0. A semicolon or closing brace on the way ends the search, since a statement
        // or block ended there.
        for (int32_t back = 1; back <= 5 && index - back >= 0; ++back) {
            Tokens before = tokens[index - back].Token;
            if (before == Tokens::T_CASE || before == Tokens::T_DEFAULT)
                return true;
            if (before == Tokens::T_SEMI || before == Tokens::T_RBRACE)
                return false;
        }
        return false;
    default:
        return false;
    }
}

// Gives nullopt when the typed character calls for no formatting, and an empty list when the
// formatter refused. The request's options serve this call only, as they are not applied to the
// shared editor settings.
std::optional<std::vector<TextEdit>> FormattingHandlers::HandleTypeFormatting(
    PhpLanguageServer& server, const lsp::protocol::DocumentOnTypeFormattingParams& params, std::stop_token cancel) {
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.textDocument.Uri.value_or(u""));
    if (!document)
        return std::nullopt;
    document->ParseDirty(u"textDocument/onTypeFormatting");
    // Parse errors end the request here without the warning that range requests show.
    if (IsTemplate(*document) || server.Options().Formatting->Style() == settings::CodeStyle::Off ||
        document->HasParseErrors())
        return std::nullopt;
    std::optional<PreparedUnit> prepared = Prepare(*document, document->CurrentUnit(), document->TokensBuffer());
    if (!prepared || params.position.Character < 1)
        return std::nullopt;
    codesense::parser::TokensBuffer& tokens = *prepared->Tokens;
    // The position is the caret, so the typed character is the one before it: caret column 5 means
    // the character at column 4. At column 0 the line has no such character, which the check above
    // excludes.
    int32_t offset = SpanUtils::GetPos(params.position.Line, params.position.Character - 1, *prepared->Text);
    if (!IsOnTypeFormat(tokens, offset))
        return std::nullopt;
    formatter::FormatOnTypeHelper helper(tokens, -1, tokens.FindTokenIndex(offset), offset);
    Span range = helper.GetFormatRange();
    if (!range.IsValid())
        return std::nullopt;
    // Templates were turned away earlier, so the spans need no projection.
    std::vector<Range> ignored = IgnoredRanges(tokens, *prepared->Text, nullptr);

    auto formatSettings = GetFormatSettings(server, params.options ? &*params.options : nullptr, *document);
    // Must follow the merge of the settings, so that it wins over whatever the options and
    // conventions chose.
    settings::FormatSettingExtensions2::SetSettingValue(*formatSettings, settings::KnownSettings::IndentHtmlByPhpBlocks,
                                                        false);
    int32_t line = 0;
    prepared->Text->TryGetLineAtPosition(range.Start(), line);
    int32_t lineStart = line == 0 ? 0 : prepared->Text->EndOfLineBreak(line - 1);
    // Kept in a named variable because the callbacks that pass a stop on are registered only while
    // it lives, which must be for the whole formatter run.
    CombinedStop stop(std::move(cancel), document->CurrentSnapshotToken());
    auto changes = RunFormatter(server, formatSettings, prepared->Formatting, Span::FromBounds(lineStart, range.End()),
                                prepared->Text, stop.Token());
    if (!changes)
        return std::vector<TextEdit>{};
    std::vector<TextEdit> edits = EditSpanUtils::ToTextEdits(*changes, prepared->Text);
    // The formatter runs over the format-off regions as well; they are kept intact by dropping the
    // edits that fall into them.
    return EditSpanUtils::IgnoreEditsRanges(edits, ignored);
}

std::vector<TextEdit> FormattingHandlers::ProcessFormatting(PhpLanguageServer& server,
                                                            const lsp::protocol::DocumentRangeFormattingParams& params,
                                                            std::stop_token cancel) {
    const FormattingOptions* options = params.Options ? &*params.Options : nullptr;
    std::shared_ptr<PhpSourceUnit> unit;
    std::shared_ptr<PhpTextDocument> document =
        OpenForFormatting(server, params.TextDocument, options, u"textDocument/rangeFormatting", unit);
    if (!document)
        return {};
    bool isTemplate = IsTemplate(*document);
    // For a template the document's buffer is not offered, so `Prepare` makes one over the
    // projected PHP.
    std::optional<PreparedUnit> prepared =
        Prepare(*document, std::move(unit), isTemplate ? nullptr : document->TokensBuffer());
    if (!prepared)
        return {};
    auto formatSettings = GetFormatSettings(server, options, *document);
    // The template path gets no format-off ranges and no editor edits from here.
    if (isTemplate)
        return FormatTemplate(server, *document, *prepared, formatSettings, params.Range, {}, std::move(cancel));

    std::vector<Range> ignored = IgnoredRanges(*prepared->Tokens, *prepared->Text, nullptr);
    Span span = ProtocolSpanUtils::ToSpan(params.Range, *prepared->Text);
    auto changes = RunFormatter(server, formatSettings, prepared->Formatting, span, prepared->Text, std::move(cancel));
    if (!changes)
        return {};
    std::vector<TextEdit> edits = EditSpanUtils::ToTextEdits(*changes, prepared->Text);
    return EditSpanUtils::IgnoreEditsRanges(edits, ignored);
}

std::vector<TextEdit>
FormattingHandlers::ProcessPhpFormattingAsync(PhpLanguageServer& server,
                                              const protocol::custom::PhpDocumentRangeFormattingParams& params,
                                              std::stop_token cancel) {
    const FormattingOptions* options = params.Options ? &*params.Options : nullptr;
    std::shared_ptr<PhpSourceUnit> unit;
    std::shared_ptr<PhpTextDocument> document =
        OpenForFormatting(server, params.TextDocument, options, u"quorvale/phpRangeFormatting", unit);
    if (!document)
        return {};
    bool isTemplate = IsTemplate(*document);
    // Everything below reads the unit and the text it was parsed from, never
    // the document's newer text, so the answer fits one version.
    std::optional<PreparedUnit> prepared = Prepare(*document, std::move(unit));
    if (!prepared)
        return {};
    auto projection = prepared->Unit->Projection();
    // The artifacts and the editor's edits are about the text the user sees, so for a template
    // this is the template and not its projected PHP.
    std::shared_ptr<const ITextSnap> source =
        isTemplate && projection ? lsp::projection::TrackingExtensions::AsSnapshot(projection->SourceSnapshot())
                                 : std::shared_ptr<const ITextSnap>(prepared->Text);
    if (!source)
        return {};
    std::u16string text = TextSnapExtensions::GetText(*source);
    auto scratch = std::make_shared<text::snapshot::TextSnap>(nullptr, text, 0);

    std::vector<protocol::custom::PhpArtifact> artifacts = lsp::utils::PhpArtifactsProvider::GetPhpArtifacts(
        text, *scratch, isTemplate ? projection.get() : nullptr, prepared->Tokens.get());
    std::vector<Range> ignored =
        IgnoredRanges(*prepared->Tokens, *prepared->Text, isTemplate ? projection.get() : nullptr);
    std::vector<TextEdit> html = params.HtmlEdits.value_or(std::vector<TextEdit>{});
    // All four filters must run before any edit is applied: artifacts, ignored ranges and edits
    // are all positions in the unedited text. Each filter gets only the edits that the one before
    // it kept.
    html = EditSpanUtils::IgnoreEditsInPhpCode(html, artifacts);
    html = EditSpanUtils::IgnoreEditsRanges(html, ignored);
    html = EditSpanUtils::FilterUnwantedEdits(html, artifacts, text, *scratch);
    html = EditSpanUtils::FilterEditsInPhpTags(html, artifacts, *scratch);

    auto formatSettings = GetFormatSettings(server, options, *document);
    if (isTemplate)
        return FormatTemplate(server, *document, *prepared, formatSettings, params.Range, std::move(html),
                              std::move(cancel));

    Span span = ProtocolSpanUtils::ToSpan(params.Range, *scratch);
    bool whole = span.Start() < 1 && span.End() >= scratch->TextLength();
    std::shared_ptr<ITextSnap> result = EditSpanUtils::WithEdits(*scratch, html);
    // The formatter will see the edited text, so the range is followed there. The whole document
    // needs no tracking and is passed as an invalid span, which is why the check below asks for
    // `whole` first.
    Span tracked = whole ? Span::Invalid() : lsp::projection::TrackingExtensions::TrackSpan(span, scratch, result);
    if (!whole && !tracked.IsValid())
        return {};

    // The PHP of the text with the editor's edits applied, parsed as live.
    auto temporary = std::make_shared<PhpTextDocument>(nullptr, document->Uri(), result, document->LanguageFeatures(),
                                                       VersionStamp::Now(-1));
    // The edits may have moved PHP blocks, so the first parse no longer fits and the edited text
    // is parsed again. This happens in a temporary document, which leaves the open one and its
    // unit untouched.
    auto temporaryUnit = std::make_shared<PhpSourceUnit>(*temporary, result);
    // Filled by the parse but not read: the outcome is taken from the return value and the
    // temporary document.
    std::vector<php::controlflow::analysis::errors::CommonError> errors;
    if (!temporaryUnit->ParseUnit(true, errors) || temporary->HasParseErrors()) {
        WarnSyntaxErrors(server);
        return {};
    }
    std::optional<PreparedUnit> reparsed = Prepare(*temporary, temporaryUnit);
    if (!reparsed)
        return {};
    auto changes = RunFormatter(server, formatSettings, reparsed->Formatting, tracked, result, std::move(cancel));
    if (!changes)
        return {};
    // Changes and format-off regions both come from `result`, so they can be compared. The ranges
    // in `ignored` belong to the text before the edits and would not fit here.
    std::vector<TextEdit> edits = EditSpanUtils::ToTextEdits(*changes, result);
    return EditSpanUtils::IgnoreEditsRanges(edits, IgnoredRanges(*reparsed->Tokens, *result, nullptr));
}

std::vector<protocol::custom::PhpArtifact>
FormattingHandlers::GetArtifacts(PhpLanguageServer& server, const protocol::custom::GetPhpArtifactsParams& params) {
    std::shared_ptr<PhpTextDocument> document = server.GetOpenedDocument(params.TextDocument.Uri.value_or(u""));
    if (!document)
        return {};
    // Reads the document's current text and asks for no parse, unlike the formatting requests. An
    // unknown document or one without a text gives an empty list.
    std::shared_ptr<ITextSnap> snapshot = document->Snapshot();
    if (!snapshot)
        return {};
    std::u16string text = TextSnapExtensions::GetText(*snapshot);
    auto projection = document->Projection();
    return lsp::utils::PhpArtifactsProvider::GetPhpArtifacts(text, *snapshot, projection.get(),
                                                             document->TokensBuffer().get());
}

void FormattingHandlers::OnEditorOptions(PhpLanguageServer& server, const protocol::custom::EditorOptions& options) {
    // Only the two indentation values are filled in, and they go through the same `Apply` as the
    // options of a range request, so whichever came last is in force.
    FormattingOptions editor;
    editor.InsertSpaces = options.InsertSpaces;
    editor.TabSize = options.TabSize;
    FormatSettingsExtension::Apply(*server.Options().Formatting->EditorSettings(), &editor);
}

} // namespace quorvale::php::languageserver
