// The code the generation commands write, against PHP 8.2: on a private copy
// of the Laravel framework, for 200 classes that load as they are, "Add
// __construct from properties" where it is offered, getters and setters for
// every private or protected property, "Add missing /** ..." over the whole
// file and, for classes made to miss an interface's method, "Implement
// abstracts": after each edit the file passes `php -l` and the class loads
// through the framework's autoloaders (`new ReflectionClass`). On fixtures a
// script calls the generated setters and getters and reads back what it set.
#include "CommandTestSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "ServerFixture.h"

#include "nodes/AstHelpers.h"
#include "server/CodeActionHandlers.h"
#include "server/commands/AddDocBlockCommand.h"
#include "server/commands/ImplementAbstractMembers.h"
#include "server/commands/ImplementCtor.h"
#include "server/commands/ImplementGetterSetter.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"
#include "types/errors/CommonErrorKinds.h"

#include <gtest/gtest.h>
#include <iostream>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace quorvale::php::languageserver::testing {
namespace {

namespace fs = std::filesystem;
namespace lsp = ::quorvale::languageserver;
namespace ast = syntax::ast;

// Both the cap on the classes picked and the exact number required: the test asserts that it found
// this many, and expects one doc-block run for each.
constexpr std::size_t Classes = 200;
// Limit and expected count at once: the loop over the classes stops at this many stubs, and the
// test expects to have reached it.
constexpr std::size_t Abstracts = 12;

/// A folder of its own under the system's temporary folder, removed at the end.
struct WorkFolder {
    // Stays empty when the folder could not be made, so a test asserts that it is not empty before
    // building paths on it.
    fs::path Path;
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "qv-generation-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so it needs a writable,
        // terminated buffer and not a constant.
        if (::mkdtemp(pattern.data()))
            Path = pattern;
    }
    // The overload with an error code keeps a failed removal from throwing out of a destructor. In
    // the tests the folder is declared before the server fixture, so it is removed after the
    // fixture is gone.
    ~WorkFolder() {
        std::error_code ignored;
        if (!Path.empty())
            fs::remove_all(Path, ignored);
    }
};

// Reads the bytes unchanged, line ends included, so offsets match the text sent to the server. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the whole text is written out
// before a PHP process started next reads it.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Inside single quotes the shell changes nothing, so the backslashes of class names pass through.
// A quote in the text closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Shell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

/// The JSON string that starts at `at` (its opening quote), unescaped, and
/// the offset after its closing quote.
std::u16string ReadJsonString(const std::string& json, std::size_t& at) {
    std::u16string text;
    // UTF-8 bytes wait here until a run is complete, because a character may take several bytes
    // and must be converted as a whole.
    std::string plain;
    auto flush = [&] {
        text += text::Utf8ToUtf16(plain);
        plain.clear();
    };
    for (++at; at < json.size() && json[at] != '"'; ++at) {
        if (json[at] != '\\') {
            plain += json[at];
            continue;
        }
        // Taking the character after the backslash here keeps an escaped quote from ending the
        // loop.
        const char escaped = json[++at];
        switch (escaped) {
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        case 't':
            plain += '\t';
            break;
        case 'b':
            plain += '\b';
            break;
        case 'f':
            plain += '\f';
            break;
        case 'u':
            // The bytes before the escape are converted first, so the text keeps its order. The
            // four hex digits then give one UTF-16 unit, 0041 giving 65, and a surrogate pair
            // written as two escapes comes out as its two units. Moving on by 4 leaves the offset
            // on the last digit, which the loop then steps over.
            flush();
            text += static_cast<char16_t>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
            at += 4;
            break;
        // A quote, a backslash and a slash stand for themselves after the backslash.
        default:
            plain += escaped;
            break;
        }
    }
    flush();
    ++at;
    return text;
}

/// The edits of the latest "workspace/applyEdit" among the bodies, applied
/// to `text`; none without one. The server writes each edit as
/// {"range":{"start":{"line":L,"character":C},"end":{...}},"newText":"..."}.
std::optional<std::u16string> Applied(const std::vector<std::string>& bodies, std::u16string text) {
    // A later match replaces an earlier one, so the last request in the list wins.
    const std::string* sent = nullptr;
    for (const std::string& body : bodies)
        if (body.find("\"method\":\"workspace/applyEdit\"") != std::string::npos)
            sent = &body;
    if (!sent)
        return std::nullopt;
    std::vector<int32_t> lineStarts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n')
            lineStarts.push_back(static_cast<int32_t>(i + 1));
    struct Edit {
        int32_t Start, End;
        // Position of the edit in the request, needed to order edits that start at the same
        // offset.
        std::size_t Order;
        std::u16string Text;
    };
    std::vector<Edit> edits;
    const std::string& json = *sent;
    for (std::size_t at = json.find("{\"range\":"); at != std::string::npos; at = json.find("{\"range\":", at)) {
        int32_t numbers[4];
        // Reads start line, start character, end line and end character in that order, each search
        // going on from the number before. It relies on the server writing the keys in the order
        // shown above.
        for (int i = 0; i < 4; ++i) {
            const std::string key = i % 2 == 0 ? "\"line\":" : "\"character\":";
            at = json.find(key, at) + key.size();
            std::size_t used = 0;
            // stoi stops at the first character that is no digit and reports how many it used.
            // Twelve characters are enough for a 32-bit number and spare a copy of the rest of the
            // message.
            numbers[i] = std::stoi(json.substr(at, 12), &used);
            at += used;
        }
        at = json.find("\"newText\":", at);
        if (at == std::string::npos)
            return std::nullopt;
        at += 10;
        // A line past the end of the text makes at() throw, so a wrong position fails the test
        // instead of changing some other place.
        const int32_t start = lineStarts.at(static_cast<std::size_t>(numbers[0])) + numbers[1];
        const int32_t end = lineStarts.at(static_cast<std::size_t>(numbers[2])) + numbers[3];
        // ReadJsonString moves the offset past the closing quote, so the next search for a range
        // starts behind this edit's text.
        edits.push_back({start, end, edits.size(), ReadJsonString(json, at)});
    }
    // Last first; insertions at one place keep their order.
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.Start != b.Start ? a.Start > b.Start : a.Order > b.Order; });
    // Offsets count in the unedited text, so working from the end leaves those still to come
    // valid. With A and then B inserted at offset 5, B goes in first and A is then put in front of
    // it, which gives AB.
    for (const Edit& edit : edits)
        text.replace(static_cast<std::size_t>(edit.Start), static_cast<std::size_t>(edit.End - edit.Start), edit.Text);
    return text;
}

/// JSON text of a string, control characters escaped.
std::string Json(const std::string& text) {
    std::string quoted = "\"";
    // The unsigned type matters: as signed values, bytes of 0x80 and above would be negative and
    // count as control characters. They are copied as they are, so UTF-8 stays UTF-8.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// Sends version 1, so a later Change of the same document needs a higher number.
void Open(ServerFixture& s, const std::string& uri, const std::string& text) {
    s.Send(R"({"method":"textDocument/didOpen","params":{"textDocument":{"uri":)" + Json(uri) +
           R"(,"languageId":"php","version":1,"text":)" + Json(text) + "}}}");
}

// A content change without a range replaces the whole document, so the caller passes the full new
// text and not a difference.
void Change(ServerFixture& s, const std::string& uri, int version, const std::string& text) {
    s.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":)" + Json(uri) + R"(,"version":)" +
           std::to_string(version) + R"(},"contentChanges":[{"text":)" + Json(text) + "}]}}");
}

// The arguments go into the message as they are, so they must already be the text of a JSON array.
void Execute(ServerFixture& s, const std::u16string_view command, const std::string& arguments) {
    // Shared by both tests and raised before use, so the first request has id 1001 and no two
    // requests of one run have the same id.
    static int id = 1000;
    s.Send(R"({"id":)" + std::to_string(++id) + R"(,"method":"workspace/executeCommand","params":{"command":")" +
           text::Utf16ToUtf8(command) + R"(","arguments":)" + arguments + "}}");
}

/// The class the document declares, when it declares one type only.
const ast::NamedTypeDecl* OnlyClass(const PhpSourceUnit& unit) {
    // A file with no type or with several gives null. The node found is part of the unit's tree,
    // so a caller that goes on using it holds the unit too.
    const auto& types = nodes::AstHelpers::GetDeclaredTypes(unit.Ast());
    if (types.size() != 1)
        return nullptr;
    const auto* found = ast::NodeCast<ast::NamedTypeDecl>(types.front());
    const auto kinds =
        syntax::PhpMemberAttributes::Interface | syntax::PhpMemberAttributes::Trait | syntax::PhpMemberAttributes::Enum;
    // Interfaces, traits and enums are declared types as well; having one of their flags rules
    // them out and leaves plain classes.
    return found && (found->MemberAttributes() & kinds) == syntax::PhpMemberAttributes{} ? found : nullptr;
}

/// The line of an offset.
int32_t LineOf(std::u16string_view text, int32_t offset) {
    return static_cast<int32_t>(std::count(text.begin(), text.begin() + offset, u'\n'));
}

/// One generated text of a framework file and the class it must still load.
struct Variant {
    // Names the generator in the failure message; it has no part in the check itself.
    std::string What;
    std::string Class;
    // Path in the shared copy of the framework. Each checker turns it into the same path below its
    // own folder.
    fs::path File;
    std::string Text;
};

/// "OK" when PHP loads the class, else what PHP said.
struct Php {
    fs::path Work;
    fs::path Loader;

    // The work folder comes first, so Illuminate is found in the copy that holds the edited file.
    // The system folder serves the other packages; in the reverse order PHP would load the
    // installed framework and never see the edit.
    std::string IncludePath() const { return Work.string() + ":/usr/share/php"; }
    // The -n switch leaves out php.ini, so the machine's settings do not change the result, and
    // the redirection puts error messages into the returned text.
    std::string Lint(const fs::path& file) const {
        return ::quorvale::testing::ReadCommandOutput("php -n -l " + Shell(file.string()) + " 2>&1");
    }
    // Each class is loaded in a PHP process of its own, so nothing declared for one check is still
    // there for the next.
    std::string Load(const std::string& className) const {
        return ::quorvale::testing::ReadCommandOutput("php -n -d include_path=" + Shell(IncludePath()) + " " +
                                                      Shell(Loader.string()) + " " + Shell(className) + " 2>&1");
    }
};

// A class built into PHP has no file name and is reported as "no file". Callers compare the whole
// output with OK, so a fatal error that the catch cannot take, or a warning printed beside the OK,
// counts as a failure as well.
constexpr const char* LoaderScript = R"(<?php
require 'Illuminate/autoload.php';
try {
    $type = new ReflectionClass($argv[1]);
    echo $type->getFileName() !== false ? "OK" : "no file";
} catch (Throwable $e) {
    echo get_class($e), ': ', $e->getMessage();
}
)";

// The stages depend on their order. All files are opened first, then the constructor, accessor and
// doc-block edits are collected while the server still holds the unchanged texts. Only then are
// documents changed for the abstract stubs. PHP checks the collected texts last, so the shared
// copy on disk is never edited.
TEST(GenerationOracleTest, GeneratedCodeParsesAndLoadsInPhp) {
    const fs::path framework = "/usr/share/php/Illuminate";
    if (std::system("php -n -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    if (!fs::exists(framework / "autoload.php"))
        QV_ORACLE_UNAVAILABLE("the Laravel framework (php-laravel-framework) is not installed");
    WorkFolder work;
    ASSERT_FALSE(work.Path.empty());
    const fs::path copy = work.Path / "Illuminate";
    fs::copy(framework, copy, fs::copy_options::recursive);
    Php php{work.Path, work.Path / "load.php"};
    WriteFile(php.Loader, LoaderScript);

    std::vector<fs::path> files;
    // The contracts are left out because they are opened later, for the stage that needs them, and
    // are not candidates for the other generators.
    for (const auto& entry : fs::recursive_directory_iterator(copy))
        if (entry.is_regular_file() && entry.path().extension() == ".php" &&
            entry.path().filename() != "autoload.php" && entry.path().string().find("/Contracts/") == std::string::npos)
            files.push_back(entry.path());
    // The order of a directory walk is not specified; sorting makes the stride below pick the same
    // files on each run.
    std::sort(files.begin(), files.end());

    // The documents are named as files of an empty workspace folder, so the
    // workspace's analysis sees exactly what the test opens; PHP loads the
    // same texts from the copy.
    const fs::path root = work.Path / "root";
    fs::create_directories(root);
    // Puts the path relative to the work folder below the root: Illuminate/Support/Str.php in the
    // copy becomes root/Illuminate/Support/Str.php. The server gets the texts by message, so no
    // file has to exist there.
    auto uriOf = [&](const fs::path& file) { return "file://" + (root / fs::relative(file, work.Path)).string(); };
    ServerFixture s;
    s.Initialize(R"({"rootUri":)" + Json("file://" + root.string()) + "}");
    auto ctor = std::dynamic_pointer_cast<ImplementCtor>(s.server.Commands().Shared(ImplementCtor::Name));
    auto accessors =
        std::dynamic_pointer_cast<ImplementGetterSetter>(s.server.Commands().Shared(ImplementGetterSetter::Name));
    // A cast gives null when the command is not registered under its name or has another type, and
    // both are called directly further down.
    ASSERT_TRUE(ctor && accessors);

    // The classes: one per file, spread over the framework, that load as
    // they are (some need packages Debian does not ship).
    struct Candidate {
        fs::path File;
        std::string Class;
        std::string Uri;
    };
    std::vector<Candidate> candidates;
    // Aims at half as many candidates again as are needed, as some will not load: 1500 files give
    // 1500 / 300 = 5, so every fifth file is looked at. With fewer than 300 files the division
    // gives 0, and the lower limit of 1 keeps the remainder below from dividing by zero.
    const std::size_t stride = std::max<std::size_t>(1, files.size() / (Classes * 3 / 2));
    // Every file is open, so the generators see the bases as in a workspace.
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string uri = uriOf(files[i]);
        Open(s, uri, ReadFile(files[i]));
        if (i % stride != 0)
            continue;
        auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
        const ast::NamedTypeDecl* type = document && document->CurrentUnit() && !document->HasParseErrors()
                                             ? OnlyClass(*document->CurrentUnit())
                                             : nullptr;
        // The name is copied out as a string, so the candidate does not depend on the tree it was
        // read from.
        if (type)
            candidates.push_back({files[i], text::Utf16ToUtf8(type->QualifiedName().ToString()), uri});
    }
    // Sized before the threads start, so each result has a slot of its own and the workers need no
    // lock.
    std::vector<std::string> baseline(candidates.size());
    {
        std::atomic<std::size_t> next{0};
        // Declared after the counter, so the threads are joined at the end of the block before the
        // counter goes away, and the results are complete after it. Each fetch_add hands an index
        // to one worker only.
        std::vector<std::jthread> workers;
        for (int t = 0; t < 3; ++t)
            workers.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < candidates.size();)
                    baseline[i] = php.Load(candidates[i].Class);
            });
    }
    // Goes through the candidates in file order, not in the order the workers finished, so the
    // choice does not depend on timing.
    std::vector<Candidate> chosen;
    for (std::size_t i = 0; i < candidates.size() && chosen.size() < Classes; ++i)
        if (baseline[i] == "OK")
            chosen.push_back(candidates[i]);
    ASSERT_EQ(chosen.size(), Classes) << candidates.size() << " candidates";

    // Every variant comes from the file as it is, each one an edit of its own.
    std::vector<Variant> variants;
    std::size_t constructors = 0, accessorRuns = 0, docBlocks = 0;
    for (const Candidate& candidate : chosen) {
        const std::string original = ReadFile(candidate.File);
        const std::u16string text = text::Utf8ToUtf16(original);
        auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(candidate.Uri));
        ASSERT_NE(document, nullptr);
        document->ParseDirty(u"test");
        // Held for the whole iteration, because the class node and the fields below are read from
        // this unit's tree.
        std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
        const ast::NamedTypeDecl* type = OnlyClass(*unit);
        ASSERT_NE(type, nullptr) << candidate.Class;
        // Returns whether an edit was sent, which the counters add up as 0 or 1. An edit that
        // leaves the text as it was still counts as a run but adds no variant, since there would
        // be nothing new for PHP to check. The edit is applied to a local text and not reported
        // back, so the next command starts from the same document.
        auto add = [&](const std::string& what, const std::vector<std::string>& bodies) {
            std::optional<std::u16string> edited = Applied(bodies, text);
            EXPECT_TRUE(edited) << what << " of " << candidate.Class << " sent no edit";
            if (edited && *edited != text)
                variants.push_back({what, candidate.Class, candidate.File, text::Utf16ToUtf8(*edited)});
            return edited.has_value();
        };

        const auto constructor = ctor->Create(unit, text::Utf8ToUtf16(candidate.Uri), type);
        // The constructor from properties is the second of two offers. A class with any other
        // number of offers is passed over and does not count.
        if (constructor.size() == 2) {
            // Takes away what the server sent earlier, so the bodies read after the command are
            // its own answer.
            s.Take();
            Execute(s, ImplementCtor::Name, CommandArguments(constructor[1]));
            constructors += add("__construct from properties", s.Take());
        }

        std::vector<ImplementGetterSetter::FieldDesc> fields;
        for (const ast::TypeMemberDecl* member : type->Members())
            if (const auto* list = ast::NodeCast<ast::FieldDeclList>(member)) {
                // Neither flag set means the property is public, stated or by default, and the
                // list is passed over.
                const auto visibility =
                    list->Modifiers() & (syntax::PhpMemberAttributes::Private | syntax::PhpMemberAttributes::Protected);
                if (visibility == syntax::PhpMemberAttributes{})
                    continue;
                // One declaration can list several properties, as in private $a, $b; a field for
                // which From gives nothing is left out.
                for (const ast::FieldDecl* field : list->Fields())
                    if (auto desc = ImplementGetterSetter::FieldDesc::From(field))
                        fields.push_back(std::move(*desc));
            }
        if (!fields.empty()) {
            const auto offered = accessors->Create(unit, text::Utf8ToUtf16(candidate.Uri), fields,
                                                   ImplementGetterSetter::NamingConvention::camelCase);
            // Picks the offer that writes getters and setters in one edit, told by its first
            // argument and not by its place in the list.
            const auto both = std::find_if(offered.begin(), offered.end(), [](const auto& command) {
                return command.arguments && !command.arguments->empty() && (*command.arguments)[0] == u"GetSet";
            });
            if (both != offered.end()) {
                s.Take();
                Execute(s, ImplementGetterSetter::Name, CommandArguments(*both));
                accessorRuns += add("getters and setters", s.Take());
            }
        }

        s.Take();
        // The span covers the whole file and is counted in UTF-16 units, not in the bytes of the
        // file on disk.
        Execute(s, AddDocBlockCommand::Name, "[" + Json(candidate.Uri) + ",\"0:" + std::to_string(text.size()) + "\"]");
        docBlocks += add("doc blocks", s.Take());
    }
    // The lower bounds keep the test from passing when a generator is hardly ever offered. The
    // doc-block command must answer for every class, even one where it has nothing to add.
    EXPECT_GT(constructors, 20u);
    EXPECT_GT(accessorRuns, 40u);
    EXPECT_EQ(docBlocks, Classes);

    // Classes made to miss a method of the interface they implement: the
    // framework's contracts open beside them, so the analysis knows them.
    for (const auto& entry : fs::recursive_directory_iterator(copy / "Contracts"))
        if (entry.is_regular_file() && entry.path().extension() == ".php")
            Open(s, uriOf(entry.path()), ReadFile(entry.path()));
    std::size_t stubbed = 0;
    for (const Candidate& candidate : chosen) {
        if (stubbed == Abstracts)
            break;
        auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(candidate.Uri));
        std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
        const ast::NamedTypeDecl* type = OnlyClass(*unit);
        // A base class could supply the method that is taken out, and without an interface nothing
        // would be missing, so neither kind of class fits.
        if (!type || type->BaseClass() || type->Interfaces().empty())
            continue;
        // A method the first contract declares, taken out.
        const std::optional<syntax::QualifiedName> contract = type->Interfaces().front()->QualifiedName();
        const std::string contractName = contract ? text::Utf16ToUtf8(contract->ToString()) : "";
        if (!contractName.starts_with("Illuminate\\Contracts\\"))
            continue;
        // Turns the name into a path in the copy: Illuminate\Contracts\Support\Arrayable is read
        // from Contracts/Support/Arrayable.php. If there is no such file the text is empty, no
        // method matches and the class is skipped.
        std::string contractPath = contractName.substr(std::string("Illuminate\\").size());
        std::replace(contractPath.begin(), contractPath.end(), '\\', '/');
        const std::string contractText = ReadFile(copy / (contractPath + ".php"));
        const ast::MethodDecl* removed = nullptr;
        for (const ast::TypeMemberDecl* member : type->Members())
            if (const auto* method = ast::NodeCast<ast::MethodDecl>(member))
                if (contractText.find("function " + text::Utf16ToUtf8(method->Name().View()) + "(") !=
                    std::string::npos) {
                    removed = method;
                    break;
                }
        if (!removed)
            continue;
        const std::string name = text::Utf16ToUtf8(removed->Name().View());
        std::u16string text = text::Utf8ToUtf16(ReadFile(candidate.File));
        // The span's offsets belong to the text the server parsed. They fit here because the file
        // on disk still holds that same text.
        text.erase(static_cast<std::size_t>(removed->Span().Start()),
                   static_cast<std::size_t>(removed->Span().Length()));
        // The heading stands before the members, so removing a method does not move it and the
        // offset from the old tree is still right in the new text.
        const int32_t heading = LineOf(text, type->HeadingSpan().Start());
        Change(s, candidate.Uri, 50, text::Utf16ToUtf8(text));
        // Until the diagnostics are those of the changed text.
        for (int step = 0; step < 20; ++step) {
            document->ParseDirty(u"test");
            s.DrainQueues();
            s.server.PollAsync();
            s.server.PeriodicStep();
            bool current = false;
            for (const auto& snapshot : document->Project()->Errors().Get(text::Utf8ToUtf16(candidate.Uri)).Snapshots)
                current = current || (snapshot.Unit && snapshot.Unit == document->CurrentUnit());
            if (current)
                break;
        }
        lsp::protocol::CodeActionParams params;
        params.textDocument.Uri = text::Utf8ToUtf16(candidate.Uri);
        // An empty range at the start of the heading line, like a cursor placed on the class
        // declaration.
        params.range = lsp::protocol::Range(lsp::protocol::Position(heading, 0), lsp::protocol::Position(heading, 0));
        const auto actions = CodeActionHandlers::ProcessCodeAction(s.server, params, {});
        const lsp::protocol::CodeAction* implement = nullptr;
        // Kept in a local because the pointer to the chosen action refers to an element of it and
        // is used after the loop.
        const std::vector<lsp::protocol::CodeAction> offered =
            actions.value_or(std::vector<lsp::protocol::CodeAction>{});
        for (const auto& action : offered)
            if (action.command && action.command->command == ImplementAbstractMembers::Name)
                implement = &action;
        if (!implement) {
            // The command comes with the analysis' diagnostic, which is not
            // under test here; without the diagnostic the class is skipped.
            bool reported = false;
            // A reported diagnostic without the command is a failure. With neither, the class does
            // not count, and the exact total at the end still demands enough others.
            for (const auto& snapshot : document->Project()->Errors().Get(text::Utf8ToUtf16(candidate.Uri)).Snapshots)
                for (const auto& error : snapshot.Errors ? *snapshot.Errors : ErrorList{})
                    reported =
                        reported || error.DataAs<controlflow::analysis::errors::UnimplementedAbstractMethodsError>();
            EXPECT_FALSE(reported) << candidate.Class << " without " << name << ": no \"Implement abstracts\"";
            continue;
        }
        s.Take();
        Execute(s, ImplementAbstractMembers::Name,
                "[" + Json(text::Utf16ToUtf8(implement->command->arguments->front().value_or(u""))) + "]");
        // Applied to the text without the method, since the positions in the answer refer to the
        // changed document and not to the file on disk.
        std::optional<std::u16string> edited = Applied(s.Take(), text);
        ASSERT_TRUE(edited) << candidate.Class;
        EXPECT_NE(text::Utf16ToUtf8(*edited).find("function " + name + "("), std::string::npos)
            << candidate.Class << " gets no " << name;
        variants.push_back(
            {"Implement abstracts (" + name + ")", candidate.Class, candidate.File, text::Utf16ToUtf8(*edited)});
        ++stubbed;
    }
    EXPECT_EQ(stubbed, Abstracts);
    std::cout << "generated: " << constructors << " constructors, " << accessorRuns << " accessor runs, " << docBlocks
              << " doc-block runs, " << stubbed << " abstract stubs; " << variants.size() << " edited texts checked\n";

    // Each checker has a copy of the framework of its own: a variant is
    // loaded with the other files as they are, never beside another
    // checker's variant of its base class. In its copy each variant stands
    // in its file in turn, and the original goes back afterwards.
    constexpr int Checkers = 3;
    // One slot for each variant, as with the baseline: workers store their messages here and the
    // test's own thread reports them after the join.
    std::vector<std::string> failures(variants.size());
    {
        std::atomic<std::size_t> next{0};
        std::vector<std::jthread> workers;
        for (int t = 0; t < Checkers; ++t) {
            const fs::path own = work.Path / ("checker" + std::to_string(t));
            fs::create_directories(own);
            // Copies from the shared folder, which no worker writes to, so a later checker gets
            // unchanged files even while earlier ones are already at work.
            fs::copy(copy, own / "Illuminate", fs::copy_options::recursive);
            // The folder is captured by value because the variable ends with this round of the
            // loop while the thread runs on.
            workers.emplace_back([&, own] {
                // The loader script is shared, as it is only read; the checker's own folder leads
                // the include path.
                const Php checker{own, php.Loader};
                for (std::size_t i; (i = next.fetch_add(1)) < variants.size();) {
                    const Variant& variant = variants[i];
                    const fs::path file = own / fs::relative(variant.File, work.Path);
                    const std::string original = ReadFile(file);
                    WriteFile(file, variant.Text);
                    const std::string lint = checker.Lint(file);
                    // Success is told by PHP's message. A text that does not parse is not loaded,
                    // so the report shows the syntax error itself.
                    if (lint.find("No syntax errors detected") == std::string::npos)
                        failures[i] = variant.What + " of " + variant.Class + ": php -l: " + lint;
                    else if (const std::string loaded = checker.Load(variant.Class); loaded != "OK")
                        failures[i] = variant.What + " of " + variant.Class + ": " + loaded;
                    // Put back before the next index is taken, after a failure too, because a
                    // later variant may extend or use this class.
                    WriteFile(file, original);
                }
            });
        }
    }
    // Reports in the order of the variants, whichever worker checked them, with at most the first
    // 4000 bytes of each text.
    for (std::size_t i = 0; i < variants.size(); ++i)
        if (!failures[i].empty())
            ADD_FAILURE() << failures[i] << "\n--- text:\n" << variants[i].Text.substr(0, 4000);
}

// Reads back, through the accessors the class declares (found by name,
// ignoring case, as get/is and set plus the property's name), a value set
// through them; a setter of an instance property returns the object.
constexpr const char* AccessorsScript = R"(
$values = ['count' => 7, 'name' => 'n', 'items' => [1, 2], 'untyped' => 'u', 'total' => 3, 'on' => true,
    'when' => new \DateTimeImmutable('2020-01-01')];
$type = new \ReflectionClass(Bag::class);
$bag = new Bag();
$seen = [];
foreach ($values as $property => $value) {
    $getter = $setter = null;
    foreach ($type->getMethods() as $method) {
        $lower = strtolower($method->getName());
        if ($lower === 'set' . $property) $setter = $method;
        if ($lower === 'get' . $property || $lower === 'is' . $property) $getter = $method;
    }
    if (!$getter || !$setter) { $seen[] = "$property: no accessors"; continue; }
    $static = $type->getProperty($property)->isStatic();
    $returned = $static ? $setter->invoke(null, $value) : $setter->invoke($bag, $value);
    if (!$static && $returned !== $bag) $seen[] = "$property: the setter returns no \$this";
    $read = $static ? $getter->invoke(null) : $getter->invoke($bag);
    if ($read !== $value) $seen[] = "$property: read back " . var_export($read, true);
}
echo $seen ? implode("\n", $seen) : 'OK';
)";

// The edited class and the reading script are run as one PHP file. Values are compared by
// identity, so a 7 that came back as the string "7" would be reported, and the date must be the
// same object.
TEST(GenerationOracleTest, GeneratedAccessorsReadBackWhatTheySet) {
    if (std::system("php -n -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    WorkFolder work;
    ASSERT_FALSE(work.Path.empty());
    // The class declares one getter already: PHP would refuse a second.
    const std::string code =
        "<?php\nnamespace Fix;\n\nclass Bag\n{\n    private int $count = 0;\n"
        "    protected ?string $name = null;\n    private array $items = [];\n"
        "    private $untyped;\n    private static int $total = 0;\n    protected bool $on = false;\n"
        "    private \\DateTimeInterface|null $when = null;\n\n"
        "    public function GETCOUNT(): int { return $this->count; }\n}\n";
    // The file does not exist yet: the server works from the text sent to it, and only the edited
    // result is written there for PHP.
    const std::string uri = "file://" + (work.Path / "Bag.php").string();
    ServerFixture s;
    s.Initialize();
    Open(s, uri, code);
    auto accessors =
        std::dynamic_pointer_cast<ImplementGetterSetter>(s.server.Commands().Shared(ImplementGetterSetter::Name));
    ASSERT_NE(accessors, nullptr);
    auto document = s.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
    ASSERT_NE(document, nullptr);
    std::shared_ptr<PhpSourceUnit> unit = document->CurrentUnit();
    const ast::NamedTypeDecl* type = OnlyClass(*unit);
    ASSERT_NE(type, nullptr);
    std::vector<ImplementGetterSetter::FieldDesc> fields;
    for (const ast::TypeMemberDecl* member : type->Members())
        if (const auto* list = ast::NodeCast<ast::FieldDeclList>(member))
            for (const ast::FieldDecl* field : list->Fields())
                if (auto desc = ImplementGetterSetter::FieldDesc::From(field))
                    fields.push_back(std::move(*desc));
    // One for each property of the class above, typed, untyped, nullable and static; a field
    // dropped on the way would otherwise go untested.
    ASSERT_EQ(fields.size(), 7u);
    const auto offered =
        accessors->Create(unit, text::Utf8ToUtf16(uri), fields, ImplementGetterSetter::NamingConvention::camelCase);
    const auto both = std::find_if(offered.begin(), offered.end(), [](const auto& command) {
        return command.arguments && !command.arguments->empty() && (*command.arguments)[0] == u"GetSet";
    });
    ASSERT_NE(both, offered.end());
    s.Take();
    Execute(s, ImplementGetterSetter::Name, CommandArguments(*both));
    const std::optional<std::u16string> edited = Applied(s.Take(), text::Utf8ToUtf16(code));
    ASSERT_TRUE(edited);
    const fs::path file = work.Path / "Bag.php";
    // The class text has no closing tag, so the script follows in the same PHP block and
    // namespace. Its Bag is therefore Fix\Bag, and the built-in classes it uses need their leading
    // backslash.
    WriteFile(file, text::Utf16ToUtf8(*edited) + AccessorsScript);
    const std::string output = ::quorvale::testing::ReadCommandOutput("php -n " + Shell(file.string()) + " 2>&1");
    // The script prints OK only when it noted no difference; otherwise the output lists one
    // finding to a line, and the generated class is shown with it.
    EXPECT_EQ(output, "OK") << text::Utf16ToUtf8(*edited);
}

} // namespace
} // namespace quorvale::php::languageserver::testing
