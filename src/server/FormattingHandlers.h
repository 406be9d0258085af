// The formatting requests of the PHP server: range formatting, formatting on
// type, the PHP part of mixed documents ("quorvale/phpRangeFormatting"), the
// PHP artifacts of a document and the editor's indentation options, with the
// formatting settings they read.
#pragma once

#include "formatter/settings/IFormatSettings.h"
#include "protocol/DocumentOnTypeFormattingParams.h"
#include "protocol/DocumentRangeFormattingParams.h"
#include "protocol/OptionDescriptor.h"
#include "protocol/TextEdit.h"
#include "protocol/custom/EditorOptions.h"
#include "protocol/custom/GetPhpArtifactsParams.h"
#include "protocol/custom/PhpArtifact.h"
#include "protocol/custom/PhpDocumentRangeFormattingParams.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/ITextSnap.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::php::languageserver {

class PhpLanguageServer;
class PhpTextDocument;
class ServerFormattingOptions;

class FormattingHandlers {
public:
    FormattingHandlers() = delete;

    using TextEdit = quorvale::languageserver::protocol::TextEdit;
    using FormattingOptions = quorvale::languageserver::protocol::FormattingOptions;

    /// Adds the five methods to the server's table.
    static void Register(PhpLanguageServer& server);
    /// "files.eol", "files.insertFinalNewline", "php.format.codeStyle" and one
    /// "php.format.rules." key per known setting of a boolean, integer or
    /// enumeration type.
    static void AddOptions(std::vector<quorvale::languageserver::OptionDescriptor>& table,
                           std::shared_ptr<ServerFormattingOptions> formatting);

    /// "textDocument/onTypeFormatting": none for templates, the code style
    /// Off, a document with syntax errors, or a character that completes nothing.
    static std::optional<std::vector<TextEdit>>
    HandleTypeFormatting(PhpLanguageServer& server,
                         const quorvale::languageserver::protocol::DocumentOnTypeFormattingParams& params,
                         std::stop_token cancel);
    /// "textDocument/rangeFormatting". A template goes the way of a mixed
    /// document without editor edits, so that its edits are over its own text.
    static std::vector<TextEdit>
    ProcessFormatting(PhpLanguageServer& server,
                      const quorvale::languageserver::protocol::DocumentRangeFormattingParams& params,
                      std::stop_token cancel);
    /// "quorvale/phpRangeFormatting", on the thread pool. For a template the
    /// answer is the whole difference from its text (the editor's HTML edits
    /// included, blocks re-indented); for a PHP file only the PHP edits, over
    /// the text with the editor's HTML edits applied.
    static std::vector<TextEdit>
    ProcessPhpFormattingAsync(PhpLanguageServer& server,
                              const protocol::custom::PhpDocumentRangeFormattingParams& params, std::stop_token cancel);
    static std::vector<protocol::custom::PhpArtifact>
    GetArtifacts(PhpLanguageServer& server, const protocol::custom::GetPhpArtifactsParams& params);
    /// "quorvale/editorOptions": the editor's indentation for later requests.
    static void OnEditorOptions(PhpLanguageServer& server, const protocol::custom::EditorOptions& options);

    /// ";" and "}" complete something; ":" only a case label: a `case` or
    /// `default` among the 5 tokens before it, ahead of any ";" or "}".
    static bool IsOnTypeFormat(codesense::parser::TokensBuffer& tokens, int32_t offset);
    /// The settings of one document for one request.
    static std::shared_ptr<formatter::settings::IFormatSettings>
    GetFormatSettings(PhpLanguageServer& server, const FormattingOptions* options, PhpTextDocument& document);
    /// The format-off regions of a parsed text as ranges of its document
    /// (through the projection of a template, when given).
    static std::vector<::quorvale::languageserver::protocol::Range>
    FormatIgnoredRanges(codesense::parser::TokensBuffer& tokens, const text::snapshot::ITextSnap& content,
                        const ::quorvale::languageserver::projection::ITextProjection* projection);
};

} // namespace quorvale::php::languageserver
