// php-analyse [--php-version X.Y] [--scope WORD] [--quiet-ms N] [--timeout-s N] [--limit N] [--json] FOLDER
// Loads FOLDER as the only workspace folder of a server running in this
// process (composer packages off, "php.problems.scope" WORD, default
// "workspace"), with the server's own queues, analysis flags and re-analysis
// timer, and waits until the load is done, the queues are empty and the
// diagnostics have not changed for N ms (default 10000). Then it analyses
// every file once more, directly on as many threads as there are cores,
// under the flags the project gives a file now, and prints the diagnostics
// the server would publish, as totals per code, and each file that holds
// more than --limit (default 100) of one code. What the queues had left
// before that direct pass is printed beside it: a difference means that the
// background analysis did not end where a fresh one does.
//   text:   "CODE<TAB>COUNT" lines, sorted by code; then "crowded<TAB>URI<TAB>CODE<TAB>COUNT" lines;
//           the queues' totals on standard error when they differ.
//   --json: {"nodes":N,"files":F,"diagnostics":D,"totals":{CODE:COUNT},"queuedTotals":{CODE:COUNT},
//            "crowded":[[URI,CODE,COUNT]],"perFile":{URI:{CODE:COUNT}},"peakRssBytes":B}
// Exit 1 when the folder is missing or the queues did not drain in time; 2 on bad usage.

#include "app/WorkerFactory.h"
#include "flow/ProjectAnalysis.h"
#include "jsonrpc/IInputStream.h"
#include "jsonrpc/IOutputStream.h"
#include "jsonrpc/MessageStreamReader.h"
#include "jsonrpc/MessageStreamWriter.h"
#include "jsonrpc/RpcRequest.h"
#include "server/PhpLanguageServer.h"
#include "server/PhysicalFileSystem.h"
#include "server/ServiceContainer.h"
#include "server/workspace/AnalysisQueue.h"
#include "server/workspace/ParseQueue.h"
#include "server/workspace/ReadFileQueue.h"
#include "support/JsonSerializer.h"
#include "text/Utf.h"

#include <sys/resource.h>

#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace quorvale::php::languageserver;
namespace jsonrpc = quorvale::languageserver::jsonrpc;

namespace {

int Usage() {
    std::fputs("usage: php-analyse [--php-version X.Y] [--scope WORD] [--quiet-ms N] [--timeout-s N] [--limit N] "
               "[--json] FOLDER\n",
               stderr);
    return 2;
}

/// No messages come in: the requests of this tool are queued directly.
class NoInput final : public jsonrpc::IInputStream {
public:
    std::size_t Read(char*, std::size_t, std::stop_token) override { return 0; }
};

/// What the server writes (the published diagnostics among it) is not needed:
/// the totals are read from the project.
class NoOutput final : public jsonrpc::IOutputStream {
public:
    void Write(const char*, std::size_t) override {}
    void Flush() override {}
};

std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

/// The "file:" URI of an absolute path, every byte outside the unreserved
/// set and "/" percent-encoded.
std::string FileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool Send(jsonrpc::MessageStreamReader& reader, PhpLanguageServer& server, const std::string& json) {
    jsonrpc::RpcRequest request;
    if (!jsonrpc::JsonSerializer<jsonrpc::GeneratedSerializerOptions>::TryDeserialize(json, request))
        return false;
    reader.Enqueue(request);
    return server.NextAsync();
}

/// Everything the queues and the bucket hold, to tell when the analysis has settled.
struct Progress {
    int64_t Pending = 0;
    std::size_t Nodes = 0;
    std::size_t Files = 0;
    std::size_t Diagnostics = 0;
    bool operator==(const Progress&) const = default;
};

Progress Measure(WorkspaceProject& project) {
    Progress progress;
    progress.Pending = (project.IsLoadPending() ? 1 : 0) + project.PendingLoadCount() + static_cast<int64_t>(project.ReadQueue().Count()) +
                       static_cast<int64_t>(project.ParseFileQueue().Count()) +
                       static_cast<int64_t>(project.AnalyseQueue().Count());
    progress.Nodes = project.NodeCount();
    for (const FileErrors& file : project.Errors().AllErrors()) {
        ++progress.Files;
        for (const ErrorsSnapshot& snapshot : file.Snapshots)
            if (snapshot.HasErrors())
                progress.Diagnostics += snapshot.Errors->size();
    }
    return progress;
}

/// What the server would publish now, counted.
struct Published {
    std::map<std::string, int64_t> Totals;
    /// URI → code → count.
    std::map<std::string, std::map<std::string, int64_t>> PerFile;
    std::vector<std::tuple<std::string, std::string, int64_t>> Crowded;
    std::size_t Files = 0;
    std::size_t Diagnostics = 0;
};

Published Count(PhpLanguageServer& server, WorkspaceProject& project, long limit) {
    Published published;
    for (const auto& params : server.GetDiagnostics(project, project.Errors().AllErrors())) {
        ++published.Files;
        if (!params.Diagnostics)
            continue;
        std::map<std::string, int64_t> perFile;
        for (const auto& diagnostic : *params.Diagnostics) {
            ++published.Diagnostics;
            const std::string code = quorvale::text::Utf16ToUtf8(diagnostic.Code.value_or(u""));
            ++published.Totals[code];
            ++perFile[code];
        }
        const std::string uri = quorvale::text::Utf16ToUtf8(params.Uri.value_or(u""));
        for (const auto& [code, count] : perFile)
            if (count > limit)
                published.Crowded.emplace_back(uri, code, count);
        if (!perFile.empty())
            published.PerFile[uri] = std::move(perFile);
    }
    return published;
}

} // namespace

int main(int argc, char** argv) {
    std::string version = "8.2", scope = "workspace", folder;
    long quietMs = 10000, timeoutS = 1800, limit = 100;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--json") {
            json = true;
        } else if (arg == "--php-version" || arg == "--scope" || arg == "--quiet-ms" || arg == "--timeout-s" ||
                   arg == "--limit") {
            const char* v = value();
            if (!v)
                return Usage();
            if (arg == "--php-version")
                version = v;
            else if (arg == "--scope")
                scope = v;
            else if (arg == "--quiet-ms")
                quietMs = std::strtol(v, nullptr, 10);
            else if (arg == "--timeout-s")
                timeoutS = std::strtol(v, nullptr, 10);
            else
                limit = std::strtol(v, nullptr, 10);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (folder.empty()) {
            folder = arg;
        } else {
            return Usage();
        }
    }
    if (folder.empty())
        return Usage();
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error || !std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "php-analyse: no folder %s\n", folder.c_str());
        return 1;
    }

    ServiceContainer services;
    services.AddService<IWorkerFactory>(std::make_shared<WorkerFactory>());
    services.AddService<IFileSystem>(std::make_shared<PhysicalFileSystem>());
    ServerOptions options;
    options.ComposerNodes = false;
    NoInput input;
    NoOutput output;
    jsonrpc::MessageStreamWriter writer(&output);
    jsonrpc::MessageStreamReader reader(&input, writer, false);
    PhpLanguageServer server(options, &reader, &writer, services);

    const std::string uri = FileUri(root.string());
    const std::string settings = "{\"php.version\":" + JsonString(version) +
                                 ",\"php.problems.scope\":" + JsonString(scope) + "}";
    if (!Send(reader, server,
              R"({"id":1,"method":"initialize","params":{"capabilities":{},"initializationOptions":)" + settings +
                  R"(,"workspaceFolders":[{"uri":)" + JsonString(uri) + R"(,"name":)" +
                  JsonString(root.filename().string()) + "}]}}") ||
        !Send(reader, server, R"({"method":"initialized","params":{}})")) {
        std::fputs("php-analyse: the server refused the initialisation\n", stderr);
        return 1;
    }

    WorkspaceProject& project = server.RootProject();
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(timeoutS);
    Progress last = Measure(project);
    auto quietSince = Clock::now();
    // Until the queues are empty and nothing changed for `quietMs`.
    const auto settle = [&] {
        quietSince = Clock::now();
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const Progress now = Measure(project);
            const auto at = Clock::now();
            if (now.Pending != 0 || !(now == last))
                quietSince = at;
            last = now;
            if (now.Pending == 0 && at - quietSince >= std::chrono::milliseconds(quietMs))
                return true;
            if (at > deadline) {
                std::fprintf(stderr, "php-analyse: %lld items still queued after %ld s\n",
                             static_cast<long long>(now.Pending), timeoutS);
                return false;
            }
        }
    };
    if (!settle())
        return 1;
    const double settledS =
        std::chrono::duration<double>(quietSince - started).count();

    const Published queued = Count(server, project, limit);
    auto* analysis = quorvale::php::controlflow::analysis::ProjectAnalysis::Of(project);
    if (!analysis) {
        std::fputs("php-analyse: the project has no flow analysis\n", stderr);
        return 1;
    }
    // A direct pass that finds a dynamic property grown after a file read it
    // queues that file again, as the server does: the queues settle once
    // more, and the pass is repeated until it queues nothing.
    while (true) {
        const std::size_t staleBefore = analysis->StaleReaderRuns();
        const auto nodes = project.Files();
        std::atomic<std::size_t> next{0};
        std::vector<std::jthread> threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            threads.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < nodes.size();)
                    analysis->AnalyseNode(nodes[i]);
            });
        threads.clear();
        if (analysis->StaleReaderRuns() == staleBefore)
            break;
        if (!settle())
            return 1;
    }
    const Published direct = Count(server, project, limit);
    const auto& [totals, perFileTotals, crowded, files, diagnostics] = direct;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long long peakRss = static_cast<long long>(usage.ru_maxrss) * 1024;

    if (json) {
        std::string out = "{\"nodes\":" + std::to_string(last.Nodes) + ",\"files\":" + std::to_string(files) + ",\"diagnostics\":" + std::to_string(diagnostics) +
                          ",\"settledSeconds\":" + std::to_string(settledS) + ",\"totals\":{";
        bool first = true;
        for (const auto& [code, count] : totals) {
            out += (first ? "" : ",") + JsonString(code) + ":" + std::to_string(count);
            first = false;
        }
        out += "},\"queuedTotals\":{";
        first = true;
        for (const auto& [code, count] : queued.Totals) {
            out += (first ? "" : ",") + JsonString(code) + ":" + std::to_string(count);
            first = false;
        }
        out += "},\"crowded\":[";
        first = true;
        for (const auto& [file, code, count] : crowded) {
            out += (first ? "[" : ",[") + JsonString(file) + "," + JsonString(code) + "," + std::to_string(count) + "]";
            first = false;
        }
        out += "],\"perFile\":{";
        first = true;
        for (const auto& [file, codes] : perFileTotals) {
            out += (first ? "" : ",") + JsonString(file) + ":{";
            bool firstCode = true;
            for (const auto& [code, count] : codes) {
                out += (firstCode ? "" : ",") + JsonString(code) + ":" + std::to_string(count);
                firstCode = false;
            }
            out += "}";
            first = false;
        }
        out += "},\"peakRssBytes\":" + std::to_string(peakRss) + "}\n";
        std::cout << out;
    } else {
        for (const auto& [code, count] : totals)
            std::cout << code << '\t' << count << '\n';
        for (const auto& [file, code, count] : crowded)
            std::cout << "crowded\t" << file << '\t' << code << '\t' << count << '\n';
        if (queued.Totals != totals)
            for (const auto& [code, count] : queued.Totals)
                std::cerr << "queued\t" << code << '\t' << count << '\n';
        std::cerr << "php-analyse: " << last.Nodes << " files loaded, " << files << " with diagnostics, " << diagnostics << " diagnostics, settled after "
                  << settledS << " s, peak resident " << peakRss << " bytes\n";
    }
    std::cout.flush();
    // The server's teardown (queues, workers, tables) adds nothing to the
    // answer: leave at once.
    std::_Exit(0);
}
