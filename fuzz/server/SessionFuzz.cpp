// One editor session per input against an in-process server: the input
// picks a sequence of document opens, edits and closes (real files, random
// edits, unbalanced brackets, split surrogate pairs, a line of a megabyte)
// and of every routed request at random positions, cancellations among
// them. The session fails on a crash or sanitiser report, on a request
// answered twice or never, and on an open document whose text differs from
// the client's copy.
//
// The method table below is the one place a new handler goes: the fuzzer
// refuses to start while the server routes a method the table lacks.
#include "jsonrpc/ChannelStreams.h"
#include "jsonrpc/RpcErrorCodes.h"
#include "server/ManualWorkerFactory.h"
#include "server/PhpLanguageServer.h"
#include "server/PhysicalFileSystem.h"
#include "server/workspace/AnalysisQueue.h"
#include "server/workspace/ParseQueue.h"
#include "server/workspace/ReadFileQueue.h"
#include "support/ClientUri.h"
#include "support/JsonReader.h"
#include "support/JsonSerializer.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace quorvale;
using namespace quorvale::php::languageserver;
namespace rpc = quorvale::languageserver::jsonrpc;
namespace channel = quorvale::languageserver::jsonrpc::testing;

namespace {

// The session's documents: small real files, compiled in (SessionDocuments.inc
// is generated from fuzz/server/documents) so that a crash input replays
// anywhere.
#include "SessionDocuments.inc"

// Aborting is what makes libFuzzer keep the input as a crash. As the function never returns,
// callers need no code for the failed case, such as a return after the call.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "session fuzz: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// --- The client's copy of a document -----------------------------------------------

struct Position {
    // Both numbers count from zero, and Character counts UTF-16 units, so a character outside the
    // BMP takes two.
    int32_t Line = 0;
    int32_t Character = 0;
};

/// The offsets where lines start, with "\r\n", "\r" and "\n" as breaks.
std::vector<int32_t> LineStarts(std::u16string_view text) {
    // The first line starts at 0 even in an empty text, so the result is never empty. "a\r\nb\n"
    // gives 0, 3 and 5: a break at the end of the text opens one more, empty line.
    std::vector<int32_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Steps onto the "\n" so that the pair counts as one break and the next line starts behind
        // both units.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\r' || text[i] == u'\n')
            starts.push_back(static_cast<int32_t>(i + 1));
    }
    return starts;
}

/// The length of a line without its break.
int32_t LineLength(std::u16string_view text, const std::vector<int32_t>& starts, std::size_t line) {
    int32_t end = line + 1 < starts.size() ? starts[line + 1] : static_cast<int32_t>(text.size());
    while (end > starts[line] && (text[end - 1] == u'\n' || text[end - 1] == u'\r'))
        --end;
    return end - starts[line];
}

Position ToPosition(const std::vector<int32_t>& starts, int32_t offset) {
    auto line = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    return Position{static_cast<int32_t>(line), offset - starts[line]};
}

/// A JSON string of UTF-16 text: every unit outside printable ASCII is
/// escaped, so a lone surrogate reaches the server exactly as the client holds it.
std::string Quote(std::u16string_view text) {
    // The result is plain ASCII, so it is valid JSON whatever units the text holds.
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out + "\"";
}

std::string PositionJson(Position p) {
    return R"({"line":)" + std::to_string(p.Line) + R"(,"character":)" + std::to_string(p.Character) + "}";
}

/// Bytes of the input as text: valid UTF-8 is decoded, anything else is
/// taken byte by byte (Latin-1), so every input makes some text.
std::u16string ToText(const std::string& bytes) {
    if (text::IsValidUtf8(bytes))
        return text::Utf8ToUtf16(bytes);
    return std::u16string(bytes.begin(), bytes.end());
}

// The client's side of one document. Open, Change and Close update it together with the message
// they send, and CheckDocuments holds the server to it. After a close, Text keeps its last content
// until the next open replaces it.
struct Document {
    std::string Uri;
    std::u16string Text;
    int32_t Version = 0;
    bool Open = false;
};

// --- What a request carries ---------------------------------------------------------

/// What a table row may ask of the session to build its params.
struct Context {
    // A reference, so the const methods of this type still consume input. Each call to one of them
    // moves the session's input on, and the steps after it see different values.
    FuzzedDataProvider& Input;
    const Document& Target;

    // The URI is pasted in without escaping. This relies on the fixed URIs set in Session's
    // constructor, which hold no quote or backslash.
    std::string TextDocument() const { return R"({"uri":")" + Target.Uri + R"("})"; }
    /// Mostly inside the text, sometimes past a line's end or past the last line.
    Position AnyPosition() const {
        std::vector<int32_t> starts = LineStarts(Target.Text);
        // Goes up to two lines past the last one: a text of two lines draws from 0 to 3. Lines
        // that do not exist count as empty, so their character is between 0 and 2.
        int32_t line = Input.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(starts.size()) + 1);
        int32_t length = line < static_cast<int32_t>(starts.size()) ? LineLength(Target.Text, starts, line) : 0;
        return Position{line, Input.ConsumeIntegralInRange<int32_t>(0, length + 2)};
    }
    std::string Range() const {
        Position a = AnyPosition();
        Position b = AnyPosition();
        // Puts the ends in order, so that the server never gets a reversed range. Either end may
        // still lie outside the text.
        if (b.Line < a.Line || (b.Line == a.Line && b.Character < a.Character))
            std::swap(a, b);
        return R"({"start":)" + PositionJson(a) + R"(,"end":)" + PositionJson(b) + "}";
    }
    std::string FormattingOptions() const {
        return R"({"tabSize":)" + std::to_string(Input.ConsumeIntegralInRange<int>(1, 8)) + R"(,"insertSpaces":)" +
               (Input.ConsumeBool() ? "true" : "false") + "}";
    }
    // Up to 16 bytes, possibly none, already quoted as a JSON string. Handlers therefore get empty
    // names and names that are no PHP identifier.
    std::string Word() const { return Quote(ToText(Input.ConsumeRandomLengthString(16))); }
};

// The role decides how Call treats a row. A request gets an id and must be answered by the end of
// the session, so a method that never answers would fail every session that calls it if it were
// marked as a request.
enum class Kind {
    Request,      // answered exactly once
    Notification, // never answered
    Session,      // sent by the session itself at its start, its end or for its documents
};

// Params is a plain function pointer, so a row's lambda cannot capture anything: whatever it needs
// has to come through Context.
struct Method {
    const char* Name;
    Kind Role;
    /// The params; null for a row the session sends itself.
    std::string (*Params)(const Context&);
};

// Every method the server routes. A row's params are built from the session's
// documents and the input; rows without a builder are the session's own.
const Method kMethods[] = {
    {"initialize", Kind::Session, nullptr},
    {"initialized", Kind::Session, nullptr},
    {"shutdown", Kind::Session, nullptr},
    {"exit", Kind::Session, nullptr},
    {"$/cancelRequest", Kind::Session, nullptr},
    {"textDocument/didOpen", Kind::Session, nullptr},
    {"textDocument/didChange", Kind::Session, nullptr},
    {"textDocument/didClose", Kind::Session, nullptr},
    {"textDocument/foldingRange", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + "}"; }},
    {"textDocument/rangeFormatting", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"range":)" + c.Range() + R"(,"options":)" +
                c.FormattingOptions() + "}";
     }},
    {"textDocument/onTypeFormatting", Kind::Request,
     [](const Context& c) {
         static const char16_t* const keys[] = {u";", u"}", u":", u"\n", u"x"};
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) +
                R"(,"ch":)" + Quote(c.Input.PickValueInArray(keys)) + R"(,"options":)" + c.FormattingOptions() + "}";
     }},
    {"quorvale/phpRangeFormatting", Kind::Request,
     [](const Context& c) {
         // Half of the time the optional edits are left out altogether. When present, their range
         // is drawn separately from the formatted range, so the two may overlap, touch or lie
         // apart.
         std::string edits =
             c.Input.ConsumeBool() ? R"(,"htmlEdits":[{"range":)" + c.Range() + R"(,"newText":)" + c.Word() + "}]" : "";
         return R"({"textDocument":)" + c.TextDocument() + R"(,"range":)" + c.Range() + R"(,"options":)" +
                c.FormattingOptions() + edits + "}";
     }},
    {"quorvale/phpArtifacts", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + "}"; }},
    {"quorvale/phpManual", Kind::Request,
     [](const Context& c) {
         // The other branch sends a session document's file URI, which has the same JSON shape but
         // a scheme the handler is not meant for.
         static const char* const uris[] = {"phpmanual://strlen", "phpmanual://", "phpmanual://ArrayObject/count"};
         return c.Input.ConsumeBool() ? R"({"uri":")" + std::string(c.Input.PickValueInArray(uris)) + R"("})"
                                      : c.TextDocument();
     }},
    {"quorvale/pharContent", Kind::Request,
     [](const Context& c) {
         return c.Input.ConsumeBool() ? std::string(R"({"uri":"phar:///fuzz/none.phar/a.php"})") : c.TextDocument();
     }},
    {"quorvale/stubs", Kind::Request, [](const Context&) { return std::string("null"); }},
    {"quorvale/composeInlineCompletion", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"quorvale/resolveAutos", Kind::Request,
     [](const Context& c) {
         return R"({"uri":")" + c.Target.Uri + R"(","position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/inlayHint", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + R"(,"range":)" + c.Range() + "}"; }},
    {"textDocument/codeAction", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"range":)" + c.Range() +
                R"(,"context":{"diagnostics":[],"only":["source.fixAll","quickfix","refactor"]}})";
     }},
    {"inlayHint/resolve", Kind::Request,
     [](const Context& c) {
         return R"({"position":)" + PositionJson(c.AnyPosition()) + R"(,"label":)" + c.Word() + "}";
     }},
    {"textDocument/completion", Kind::Request,
     [](const Context& c) {
         static const char* const triggers[] = {">", ":", "$", "\\", "@", " ", "'", "/", "[", "<"};
         const std::string context = c.Input.ConsumeBool()
                                         ? R"(,"context":{"triggerKind":2,"triggerCharacter":")" +
                                               std::string(c.Input.PickValueInArray(triggers)) + R"("})"
                                         : std::string(R"(,"context":{"triggerKind":1})");
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + context +
                "}";
     }},
    {"completionItem/resolve", Kind::Request,
     [](const Context& c) {
         // The number can exceed 32 bits and can be -1, and no earlier completion answer has
         // handed it out, so the handler must cope with data it does not know.
         return R"({"label":)" + c.Word() + R"(,"data":)" +
                std::to_string(c.Input.ConsumeIntegralInRange<int64_t>(-1, int64_t{1} << 40)) + "}";
     }},
    {"textDocument/hover", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/definition", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/typeDefinition", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/signatureHelp", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/documentSymbol", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + "}"; }},
    {"workspace/symbol", Kind::Request, [](const Context& c) { return R"({"query":)" + c.Word() + "}"; }},
    {"textDocument/selectionRange", Kind::Request,
     [](const Context& c) {
         // The two positions are drawn separately: they may be equal, in reverse order or outside
         // the text.
         return R"({"textDocument":)" + c.TextDocument() + R"(,"positions":[)" + PositionJson(c.AnyPosition()) + "," +
                PositionJson(c.AnyPosition()) + "]}";
     }},
    {"quorvale/resolveToken", Kind::Request,
     [](const Context& c) {
         // The second form carries its own source of at most 16 bytes, while the position is still
         // drawn from the session document. It therefore often lies beyond that source.
         return c.Input.ConsumeBool()
                    ? R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}"
                    : R"({"source":)" + c.Word() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/semanticTokens/full", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + "}"; }},
    {"textDocument/semanticTokens/range", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + R"(,"range":)" + c.Range() + "}"; }},
    {"textDocument/prepareRename", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/rename", Kind::Request,
     [](const Context& c) {
         // The new name is arbitrary text, so the handler also has to deal with names that could
         // never be valid.
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) +
                R"(,"newName":)" + c.Word() + "}";
     }},
    // Without a configuration the answer is empty at once: a path would wait
    // for an indexing the session never starts.
    {"quorvale/discoverTests", Kind::Request, [](const Context&) { return std::string(R"({"phpunitxml":""})"); }},
    {"quorvale/discoverTodos", Kind::Request,
     [](const Context& c) {
         return c.Input.ConsumeBool() ? R"({"textDocument":)" + c.TextDocument() + "}" : std::string("{}");
     }},
    {"quorvale/project/listDocuments", Kind::Request, [](const Context&) { return std::string("null"); }},
    {"quorvale/importClassCheck", Kind::Request,
     [](const Context& c) { return R"({"document":)" + c.TextDocument() + R"(,"range":)" + c.Range() + "}"; }},
    {"quorvale/importClassResolve", Kind::Request,
     [](const Context& c) { return R"({"document":)" + c.TextDocument() + R"(,"range":)" + c.Range() + "}"; }},
    {"quorvale/implementOverridesResolve", Kind::Request,
     [](const Context& c) {
         return R"({"document":)" + c.TextDocument() + R"(,"range":)" + c.Range() + R"(,"FQN":)" + c.Word() + "}";
     }},
    {"quorvale/conventions", Kind::Request, [](const Context&) { return std::string("null"); }},
    {"quorvale/validateExpression", Kind::Request,
     [](const Context& c) { return R"({"expression":)" + c.Word() + "}"; }},
    {"quorvale/quillmindNamedPipe", Kind::Notification, [](const Context&) { return std::string(R"({"name":""})"); }},
    {"workspace/diagnostics", Kind::Request, [](const Context&) { return std::string("null"); }},
    {"workspace/diagnostics/refresh", Kind::Notification, [](const Context&) { return std::string("null"); }},
    {"workspace/didChangeConfiguration", Kind::Notification,
     [](const Context& c) {
         // The indent size includes 0, and the second setting has an object as its value, so the
         // handler sees more than plain numbers.
         return R"({"settings":{"php.format.rules.indentSize":)" +
                std::to_string(c.Input.ConsumeIntegralInRange<int>(0, 9)) + R"(,"files.exclude":{"**/x":true}}})";
     }},
    {"workspace/didChangeWatchedFiles", Kind::Notification,
     [](const Context& c) {
         // The file reported as changed is one of the session's own and may be open at that
         // moment. Even then the server must keep the client's text, which CheckDocuments compares
         // after this step.
         return R"({"changes":[{"uri":")" + c.Target.Uri + R"(","type":)" +
                std::to_string(c.Input.ConsumeIntegralInRange<int>(1, 3)) + "}]}";
     }},
    {"workspace/didChangeWorkspaceFolders", Kind::Notification,
     [](const Context& c) {
         // The removed folder is the one all session documents lie under. Those that are open must
         // stay open with their text unchanged.
         return c.Input.ConsumeBool()
                    ? std::string(R"({"event":{"added":[],"removed":[]}})")
                    : std::string(R"({"event":{"added":[],"removed":[{"uri":"file:///fuzz","name":"f"}]}})");
     }},
    {"quorvale/editorOptions", Kind::Notification,
     [](const Context& c) {
         // The tab size starts at 0 here, whereas FormattingOptions starts at 1.
         return R"({"insertSpaces":true,"tabSize":)" + std::to_string(c.Input.ConsumeIntegralInRange<int>(0, 8)) + "}";
     }},
    {"quorvale/didReadFile", Kind::Notification,
     [](const Context& c) {
         // The URI is not one of the session's documents, so this content never competes with a
         // client's copy.
         return R"({"files":[{"uri":"file:///fuzz/read.php","content":)" +
                Quote(ToText(c.Input.ConsumeRandomLengthString(256))) + "}]}";
     }},
    {"quorvale/clearComposerCache", Kind::Notification, [](const Context&) { return std::string("null"); }},
    {"textDocument/references", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) +
                R"(,"context":{"includeDeclaration":true}})";
     }},
    {"textDocument/implementation", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/documentHighlight", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"textDocument/linkedEditingRange", Kind::Request,
     [](const Context& c) {
         return R"({"textDocument":)" + c.TextDocument() + R"(,"position":)" + PositionJson(c.AnyPosition()) + "}";
     }},
    {"workspace/executeCommand", Kind::Request,
     [](const Context& c) {
         // The list holds one command in two letter cases and a name that is no command of the
         // server, so the lookup is tried with more than exact matches.
         static const char* const commands[] = {"quorvale:formatCode",      "QUORVALE:FORMATCODE",
                                                "quorvale:showMessage",     "quorvale:peekReferences",
                                                "quorvale:peekBaseImplementation",
                                                "quorvale:executeBladeSwitchViewClass", "quorvale:organizeUses",
                                                "none"};
         const std::string uri = "\"" + c.Target.Uri + "\"";
         // Arguments come as five strings with a free word among them, or as three with numbers
         // from -1 to 99 written as text. They are built even when the command below is then sent
         // with an empty list.
         const std::string arguments =
             c.Input.ConsumeBool() ? "[" + uri + ",\"0:0\"," + c.Word() + ",\"\",\"16\"]"
                                   : "[" + uri + ",\"" + std::to_string(c.Input.ConsumeIntegralInRange<int>(-1, 99)) +
                                         "\",\"" + std::to_string(c.Input.ConsumeIntegralInRange<int>(-1, 99)) + "\"]";
         return R"({"command":")" + std::string(c.Input.PickValueInArray(commands)) + R"(","arguments":)" +
                (c.Input.ConsumeBool() ? arguments : std::string("[]")) + "}";
     }},
    {"textDocument/codeLens", Kind::Request,
     [](const Context& c) { return R"({"textDocument":)" + c.TextDocument() + "}"; }},
    {"codeLens/resolve", Kind::Request,
     [](const Context& c) {
         // The data is made up and not taken from an earlier codeLens answer, so the handler
         // cannot assume that the element it names exists in the document.
         return R"({"range":)" + c.Range() + R"(,"data":{"uri":")" + c.Target.Uri + R"(","codeLensCmd":)" +
                std::to_string(c.Input.ConsumeIntegralInRange<int>(0, 5)) + R"(,"nodeKind":)" +
                std::to_string(c.Input.ConsumeIntegralInRange<int>(0, 600)) + R"(,"elementName":)" + c.Word() +
                R"(,"containingType":)" + c.Word() + "}}";
     }},
};

// Compares whole names, with letter case. CheckTable uses a null result to tell that the table
// lacks a routed method.
const Method* FindMethod(std::u16string_view name) {
    for (const Method& method : kMethods)
        if (text::Utf8ToUtf16(method.Name) == name)
            return &method;
    return nullptr;
}

// --- The session -----------------------------------------------------------------------

/// A cancelled request is answered with RequestCancelled, so the session
/// cancels requests in flight too, and a request it never cancelled must not
/// be answered as cancelled. The code doubles as the code of a failed
/// handler: the message tells the two apart.
constexpr bool kCancelledRequestsAreAnswered = true;
constexpr int32_t kRequestCancelled = rpc::RpcErrorCodes::RequestCancelled;
// Must equal the server's wording exactly. If the two drift apart, ReadAnswer takes cancellation
// answers for ordinary errors, and the check in AwaitAnswers for requests that were never
// cancelled finds nothing.
constexpr std::string_view kCancelledMessage = "Request has been canceled.";

/// One response of the server: its id and, for an error, its code and whether
/// it is the cancellation answer (a failed handler shares its code).
struct Answer {
    int64_t Id = 0;
    // Stays empty for a successful answer, and also for an error without a readable code.
    std::optional<int32_t> ErrorCode;
    bool Cancelled = false;
};

/// The response in a body, or nothing for the server's own requests and notifications.
std::optional<Answer> ReadAnswer(std::string_view body) {
    // Goes through the top-level members once and in any order, as JSON does not fix one. Flags
    // record what was seen, and the kind of message is decided only after the loop.
    rpc::JsonReader reader(body);
    if (!reader.Read() || reader.TokenType() != rpc::JsonTokenType::StartObject)
        Fail("a body that is no JSON object: " + std::string(body.substr(0, 200)));
    Answer answer;
    bool hasId = false, hasMethod = false, hasOutcome = false;
    while (reader.Read() && reader.TokenType() == rpc::JsonTokenType::PropertyName) {
        std::string name;
        reader.GetUtf8String(name);
        if (!reader.Read())
            break;
        if (name == "id" && reader.TokenType() == rpc::JsonTokenType::Number) {
            // A number that does not fit 64 bits leaves the flag false, and an id that is a string
            // or null goes to the last branch. A response with such an id fails below.
            hasId = reader.TryGetInt64(answer.Id);
        } else if (name == "method") {
            hasMethod = true;
        } else if (name == "result") {
            hasOutcome = true;
            // Steps over the whole value, so that an "id" or "method" nested in a result is not
            // taken for the message's own.
            reader.Skip();
        } else if (name == "error" && reader.TokenType() == rpc::JsonTokenType::StartObject) {
            hasOutcome = true;
            // Reads to the end of the error object, so the outer loop goes on with the next
            // top-level member.
            while (reader.Read() && reader.TokenType() == rpc::JsonTokenType::PropertyName) {
                std::string member;
                reader.GetUtf8String(member);
                reader.Read();
                int32_t code = 0;
                std::string message;
                if (member == "code" && reader.TryGetInt32(code))
                    answer.ErrorCode = code;
                else if (member == "message" && reader.TokenType() == rpc::JsonTokenType::String) {
                    reader.GetUtf8String(message);
                    answer.Cancelled = message == kCancelledMessage;
                } else
                    reader.Skip();
            }
        } else {
            reader.Skip();
        }
    }
    // Needs both the message and the code, and has to wait until after the loop because either may
    // come first.
    answer.Cancelled = answer.Cancelled && answer.ErrorCode == kRequestCancelled;
    // A body with a method is a request or notification from the server itself, even if it carries
    // an id. Counting it as an answer would report an id that was never sent.
    if (hasMethod || !hasOutcome)
        return std::nullopt;
    // Such a response can be matched to no request, so it is a failure in itself and is not passed
    // over.
    if (!hasId)
        Fail("a response without a numeric id: " + std::string(body.substr(0, 200)));
    return answer;
}

// Each call builds new services, so two in-process servers never share a worker factory.
ServiceContainer MakeServices() {
    ServiceContainer services;
    services.AddService<IWorkerFactory>(std::make_shared<testing::ManualWorkerFactory>());
    services.AddService<IFileSystem>(std::make_shared<PhysicalFileSystem>());
    return services;
}

ServerOptions MakeOptions() {
    ServerOptions options;
    options.ServerProcessId = u"42";
    return options;
}

/// A server over in-memory ends of the channel, driven by its caller.
struct InProcessServer {
    // The order of these members matters: each is built from the ones above it, and Server keeps
    // hold of most of them. Destruction runs in reverse, so Server goes before the streams it
    // points to.
    channel::StringInput In{""};
    channel::CaptureOutput Output;
    rpc::MessageStreamWriter Writer{&Output};
    rpc::MessageStreamReader Reader{&In, Writer, false};
    ServiceContainer Services = MakeServices();
    PhpLanguageServer Server{MakeOptions(), &Reader, &Writer, Services};
};

class Session {
public:
    // The set of documents is fixed here and never grows later, so the references PickDocument
    // hands out stay valid. All start closed, with an empty text.
    explicit Session(FuzzedDataProvider& input) : input_(input) {
        for (const char* uri :
             {"file:///fuzz/src/a.php", "file:///fuzz/src/B.php", "file:///fuzz/views/page.blade.php"})
            documents_.emplace_back().Uri = uri;
    }

    // After a complete Run, AwaitAnswers has already disposed the server, so Dispose must accept a
    // second call.
    ~Session() {
        // The server's pool handlers refer to it: none may still run.
        server_.Dispose();
    }

    void Run() {
        Send(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"processId":null,"capabilities":{},"initializationOptions":{"clientFeatures":["workspace/applySnippet","quorvale/triggerSuggestion"]}}})");
        // Recorded like any other request, otherwise Answers would report the reply as one to a
        // request never sent. Ids 1 and 2 are used only here and for shutdown; Call numbers its
        // requests from 10.
        sent_.emplace(1, "initialize");
        Send(R"({"jsonrpc":"2.0","method":"initialized","params":{}})");
        // At most 48 steps bound the time of one input, and a used-up input ends the session
        // earlier instead of repeating the same default choice.
        for (int step = 0; step < 48 && input_.remaining_bytes() > 0; ++step) {
            // Out of ten values, two open, three change, one closes, two call a method, one
            // cancels and one lets background work run. An open of an open document, or a change
            // or close of a closed one, does nothing, so edits get the largest share.
            switch (input_.ConsumeIntegralInRange<int>(0, 9)) {
            case 0:
            case 1:
                Open(PickDocument());
                break;
            case 2:
            case 3:
            case 4:
                Change(PickDocument());
                break;
            case 5:
                Close(PickDocument());
                break;
            case 6:
            case 7:
                Call(PickDocument());
                break;
            case 8:
                Cancel();
                break;
            default:
                // Only this step and AwaitAnswers empty the work queues. In between, requests meet
                // documents whose parsing and analysis may still be waiting.
                server_.PeriodicStep();
                Drain();
                break;
            }
            // Comparing after each step ties a difference to the step that caused it; at the
            // session's end a later edit could have hidden it.
            CheckDocuments();
        }
        // With the input used up ConsumeBool gives false, so such a session ends without a
        // shutdown request. Both endings must leave every request answered.
        if (input_.ConsumeBool()) {
            Send(R"({"jsonrpc":"2.0","id":2,"method":"shutdown","params":null})");
            sent_.emplace(2, "shutdown");
        }
        AwaitAnswers();
    }

private:
    // The upper bound relies on documents_ never being empty.
    Document& PickDocument() {
        return documents_[input_.ConsumeIntegralInRange<std::size_t>(0, documents_.size() - 1)];
    }

    // Runs the JSON through the channel's own deserializer and puts the request straight into the
    // reader's queue, so no message framing is involved. A table row that writes broken JSON is
    // caught here and named as the session's mistake, not the server's.
    void Send(const std::string& json) {
        rpc::RpcRequest request;
        std::string error;
        if (!rpc::JsonSerializer<rpc::GeneratedSerializerOptions>::TryDeserialize(json, request, &error))
            Fail("the session wrote a message the channel cannot read (" + error + "): " + json.substr(0, 300));
        channel_.Reader.Enqueue(request);
        // Comes after the enqueue, so that the server finds the message in the queue. Handling may
        // go on after this call returns, which is why answers are gathered separately.
        server_.NextAsync();
    }

    std::u16string NewText() {
        // Of 32 values, three give free text from the input, one the very long line and the other
        // 28 a real document. Most sessions thus work on PHP that parses.
        switch (input_.ConsumeIntegralInRange<int>(0, 31)) {
        case 0:
        case 1:
        case 2:
            return ToText(input_.ConsumeRandomLengthString(512));
        case 3:
            // A line of a megabyte, at most once a session (each costs a
            // whole parse and analysis).
            if (!megabyteSent_) {
                megabyteSent_ = true;
                // The line holds 1 << 20, that is 1,048,576, letters inside one string literal. A
                // later draw of this case falls through to the short text below.
                return u"<?php\n$a = '" + std::u16string(1 << 20, u'x') + u"';\n";
            }
            return u"<?php\n";
        default: {
            const auto& [name, bytes] =
                kDocuments[input_.ConsumeIntegralInRange<std::size_t>(0, std::size(kDocuments) - 1)];
            return text::Utf8ToUtf16(bytes);
        }
        }
    }

    /// What an edit inserts: brackets left open, heredoc heads, tags, line
    /// breaks of every kind, characters outside the BMP and their halves.
    std::u16string Insertion() {
        // The lone halves of a surrogate pair are listed one by one, so two separate edits can
        // also join them into a whole character.
        static const char16_t* const pieces[] = {
            u"{",  u"}",  u"(",          u")",      u"[",      u"]",           u"<<<EOT\n", u"\nEOT;\n",
            u"/*", u"*/", u"'",          u"\"",     u"?>",     u"<?php ",      u"\r\n",     u"\r",
            u"\n", u"é",  u"\U0001F600", u"\xD83D", u"\xDE00", u"@if(",        u"{{ $x }}", u"function f() {",
            u"$",  u"->", u"::",         u"\\",     u"#[A]",   u"match($a) {", u"\t",       u"namespace A;"};
        if (input_.ConsumeBool())
            return input_.PickValueInArray(pieces);
        return ToText(input_.ConsumeRandomLengthString(64));
    }

    void Open(Document& document) {
        // The client never opens a document twice without a close in between, so drawing an open
        // one is simply a step without effect.
        if (document.Open)
            return;
        document.Text = NewText();
        document.Version = input_.ConsumeIntegralInRange<int32_t>(0, 5);
        document.Open = true;
        Send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":")" + document.Uri +
             R"(","languageId":"php","version":)" + std::to_string(document.Version) + R"(,"text":)" +
             Quote(document.Text) + "}}}");
    }

    void Close(Document& document) {
        if (!document.Open)
            return;
        // Only the flag changes. From the next CheckDocuments on, the server must no longer list
        // the document.
        document.Open = false;
        Send(R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":")" + document.Uri +
             R"("}}})");
    }

    /// One to three edits, each against the text the ones before it made;
    /// sometimes the whole text at once.
    void Change(Document& document) {
        if (!document.Open)
            return;
        std::string changes;
        int count = input_.ConsumeIntegralInRange<int>(1, 3);
        for (int i = 0; i < count; ++i) {
            if (!changes.empty())
                changes += ',';
            // One change in 16 replaces the whole text and carries no range. It may stand between
            // ranged edits of the same message, and the edits after it then count from the new
            // text.
            if (input_.ConsumeIntegralInRange<int>(0, 15) == 0) {
                document.Text = NewText();
                changes += R"({"text":)" + Quote(document.Text) + "}";
                continue;
            }
            // Edit changes document.Text while it builds its JSON, so the next round already sees
            // the result, just as the server does when it applies the changes in order.
            changes += Edit(document.Text);
        }
        // Goes up once for each message, not for each edit in it.
        document.Version += 1;
        Send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":")" + document.Uri +
             R"(","version":)" + std::to_string(document.Version) + R"(},"contentChanges":[)" + changes + "]}}");
    }

    /// A ranged edit at any offset (between the halves of a surrogate pair
    /// too), applied to `text`; as JSON.
    std::string Edit(std::u16string& text) {
        auto length = static_cast<int32_t>(text.size());
        int32_t start = input_.ConsumeIntegralInRange<int32_t>(0, length);
        // Removes at most 256 units and never reaches past the end. An empty range is allowed and
        // makes a pure insertion.
        int32_t end = start + input_.ConsumeIntegralInRange<int32_t>(0, std::min(length - start, 256));
        // No position lies between the two units of "\r\n".
        auto settle = [&](int32_t offset) {
            // In "a\r\nb" offset 2 lies inside the break and moves to 3. Left alone it would
            // become character 2 of a line of length 1, which a server takes as the line's end,
            // offset 1, and the two copies would differ.
            return offset > 0 && offset < length && text[offset - 1] == u'\r' && text[offset] == u'\n' ? offset + 1
                                                                                                       : offset;
        };
        start = settle(start);
        end = std::max(start, settle(end));
        // Positions must be worked out before the text is changed below, because a change's range
        // refers to the text before that change.
        std::vector<int32_t> starts = LineStarts(text);
        Position from = ToPosition(starts, start);
        Position to = ToPosition(starts, end);
        // A character past the line's end means the line's end.
        if (to.Character == LineLength(text, starts, to.Line) && input_.ConsumeBool())
            to.Character += input_.ConsumeIntegralInRange<int32_t>(1, 40);
        std::u16string inserted = Insertion();
        // Works with offsets, not with the positions sent. A character pushed past the line's end
        // therefore leaves the client's result as it was, and the server has to clamp it to reach
        // the same text.
        text.replace(start, end - start, inserted);
        return R"({"range":{"start":)" + PositionJson(from) + R"(,"end":)" + PositionJson(to) + R"(},"text":)" +
               Quote(inserted) + "}";
    }

    // The document need not be open: a request may name one that was never opened or is already
    // closed, and it must still be answered. Positions then come from the text last held, or from
    // an empty one.
    void Call(Document& document) {
        // Built once for the process. The pointers stay valid because kMethods is a constant at
        // namespace scope.
        static const std::vector<const Method*> rows = [] {
            std::vector<const Method*> all;
            for (const Method& method : kMethods)
                if (method.Role != Kind::Session)
                    all.push_back(&method);
            return all;
        }();
        const Method& method = *rows[input_.ConsumeIntegralInRange<std::size_t>(0, rows.size() - 1)];
        std::string params = method.Params(Context{input_, document});
        if (method.Role == Kind::Notification) {
            Send(R"({"jsonrpc":"2.0","method":")" + std::string(method.Name) + R"(","params":)" + params + "}");
            return;
        }
        int64_t id = nextId_++;
        // The name is kept so that a failure can say which request was lost or answered twice.
        sent_.emplace(id, method.Name);
        Send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" + method.Name + R"(","params":)" +
             params + "}");
    }

    void Cancel() {
        // A session makes at most 48 calls, so its ids never come near this one. Cancelling an
        // unknown id must have no effect on the server.
        int64_t id = nextId_ + 1000; // a request never sent
        if (!sent_.empty() && input_.ConsumeBool()) {
            // Picks from all requests so far, initialize and those already answered included, so a
            // cancellation can also arrive too late.
            auto it = sent_.begin();
            std::advance(it, input_.ConsumeIntegralInRange<std::size_t>(0, sent_.size() - 1));
            id = it->first;
        }
        if (sent_.contains(id) && !kCancelledRequestsAreAnswered && !Answers().contains(id))
            return;
        // Records the attempt, not its success: AwaitAnswers then accepts either a normal answer
        // or the cancellation answer for this id.
        cancelled_.insert(id);
        Send(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" + std::to_string(id) + "}}");
    }

    void Drain() {
        // The temporary project may not exist yet, in which case its pointer is null. The other
        // two are always there.
        for (WorkspaceProject* project :
             {&server_.RootProject(), &server_.IncludePathProject(), server_.TempProjectIfCreated()}) {
            if (project == nullptr)
                continue;
            // Checks the three queues together, because work done in one may add work to another.
            // The project counts as finished only when all are empty at the same time.
            while (project->ReadQueue().Count() + project->ParseFileQueue().Count() + project->AnalyseQueue().Count() >
                   0) {
                project->ReadQueue().NextAsync();
                project->ParseFileQueue().NextAsync();
                project->AnalyseQueue().NextAsync();
            }
        }
    }

    /// The answers so far by id, each id's count checked.
    std::map<int64_t, Answer> Answers() {
        // Reads the server's whole output again on each call and keeps nothing between calls, so a
        // second answer is found no matter how late it comes.
        std::map<int64_t, Answer> answers;
        for (const std::string& body : channel_.Output.Bodies()) {
            std::optional<Answer> answer = ReadAnswer(body);
            if (!answer)
                continue;
            // This check also guarantees that the ids returned are a subset of those sent, which
            // AwaitAnswers relies on when it compares only the sizes.
            if (!sent_.contains(answer->Id))
                Fail("an answer to a request never sent: id " + std::to_string(answer->Id));
            if (!answers.emplace(answer->Id, *answer).second)
                Fail("request " + std::to_string(answer->Id) + " (" + sent_[answer->Id] + ") answered twice");
        }
        return answers;
    }

    /// Every request answered exactly once, a cancelled one too (with its
    /// result, its failure or RequestCancelled).
    void AwaitAnswers() {
        // Well inside libFuzzer's 10 s for an input, so that a lost answer is
        // named instead of reported as a time-out.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        std::map<int64_t, Answer> answers;
        for (;;) {
            // Queue work comes first, since a request may be waiting for a parse or an analysis
            // before it can be answered.
            Drain();
            server_.NextAsync();
            answers = Answers();
            // Equal sizes are enough: Answers has already refused unknown and repeated ids, so the
            // same count means the same set.
            if (answers.size() == sent_.size())
                break;
            // Reached only while at least one answer is missing, so the loop below always finds a
            // request to name.
            if (std::chrono::steady_clock::now() > deadline) {
                for (const auto& [id, method] : sent_)
                    if (!answers.contains(id))
                        Fail("request " + std::to_string(id) + " (" + method + ") never answered");
            }
            // Gives the handlers on the pool's threads time to finish without keeping this thread
            // busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (kCancelledRequestsAreAnswered)
            for (const auto& [id, answer] : answers)
                if (answer.Cancelled && !cancelled_.contains(id))
                    Fail("request " + std::to_string(id) + " (" + sent_[id] +
                         ") answered as cancelled, never cancelled");
        // The pool's handlers leave the pending table last: the server must
        // outlive them.
        while (server_.PendingRequestCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Nothing may be answered after the session's end either.
        server_.Dispose();
        // Reads the output once more after Dispose, so the checks inside Answers also cover what
        // was written during the shutdown.
        if (Answers().size() != sent_.size())
            Fail("an answer came after the session ended");
    }

    /// Every open document holds the client's text; closed ones are gone.
    void CheckDocuments() {
        for (const Document& document : documents_) {
            // Looks the document up by a freshly parsed URI, as a client's message would, and not
            // by an object kept from the open.
            auto opened = server_.OpenedDocuments()[quorvale::languageserver::textdocument::ClientUri(
                text::Utf8ToUtf16(document.Uri))];
            if (!document.Open) {
                if (opened)
                    Fail(document.Uri + " is still open after its close");
                continue;
            }
            if (!opened)
                Fail(document.Uri + " is not open");
            // Holding the shared pointer keeps the snapshot alive while its text is copied, even
            // if the server moves on to a newer one.
            std::shared_ptr<text::snapshot::ITextSnap> snapshot = opened->Snapshot();
            std::u16string held;
            // The server may hold a text in either of two snapshot types. A further type has to be
            // added here, or each session that meets it fails.
            if (auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(snapshot.get()))
                held = plain->Text();
            else if (auto* packed = dynamic_cast<const text::snapshot::ReadOnlyTextSnap*>(snapshot.get()))
                held = packed->Text().ToString();
            else
                Fail(document.Uri + " has a snapshot of an unknown kind");
            if (held != document.Text) {
                // Finds the first unit that differs. If one text is only longer than the other,
                // this is the length of the shorter one, and the lengths in the message show it.
                std::size_t at = 0;
                while (at < held.size() && at < document.Text.size() && held[at] == document.Text[at])
                    ++at;
                Fail(document.Uri + ": the server's text differs from the client's at offset " + std::to_string(at) +
                     " (lengths " + std::to_string(held.size()) + " and " + std::to_string(document.Text.size()) + ")");
            }
        }
    }

    // Only a reference: the provider must outlive the session.
    FuzzedDataProvider& input_;
    std::vector<Document> documents_;
    // Requests by id with their method names. Answered ones are never removed, because the final
    // count is compared with this size.
    std::map<int64_t, std::string> sent_;
    // May also hold ids that were never sent. They do no harm, since the set is only asked about
    // ids that were answered.
    std::set<int64_t> cancelled_;
    int64_t nextId_ = 10;
    bool megabyteSent_ = false;
    InProcessServer channel_;
    // Refers into channel_, so it has to stay declared after it.
    PhpLanguageServer& server_ = channel_.Server;
};

/// The table must name every routed method, and only those.
void CheckTable() {
    // Compares in both directions, so a method the server has dropped is found as well as a new
    // one. No message is sent, as the routed names are known once the server is built.
    InProcessServer channel;
    std::vector<std::u16string> routed = channel.Server.MethodNames();
    for (const std::u16string& name : routed)
        if (FindMethod(name) == nullptr)
            Fail("the server routes '" + text::Utf16ToUtf8(name) + "', which the session's method table lacks");
    for (const Method& method : kMethods)
        if (std::find(routed.begin(), routed.end(), text::Utf8ToUtf16(method.Name)) == routed.end())
            Fail(std::string("the session's method table names '") + method.Name +
                 "', which the server no longer routes");
    channel.Server.Dispose();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Comes before any session, so a table that does not match stops the fuzzer at its start and
    // not at some later input.
    CheckTable();
    // The first session loads what every server shares (the manual, the
    // built-in declarations): seconds that must not count against the first
    // input's time limit.
    const uint8_t warmUp[] = {0, 0, 1, 3, 7, 6, 2, 9, 0, 1, 2, 3, 4, 5, 6, 7};
    FuzzedDataProvider input(warmUp, sizeof warmUp);
    // A full session with all its checks, so a server that fails even on this fixed input is
    // reported before fuzzing begins.
    Session(input).Run();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared before the session, which refers to it and is therefore destroyed first. Each input
    // gets its own server, so no documents or requests carry over to the next.
    FuzzedDataProvider input(data, size);
    Session session(input);
    session.Run();
    return 0;
}
