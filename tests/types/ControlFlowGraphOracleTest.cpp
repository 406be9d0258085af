// The graph against PHP running the code: every line PHP 8.2 executes lies
// in a block our graph reaches from `Start`. Each fixture has a marker echo
// on each line and runs its branches both ways.
#include "OracleAvailability.h"

#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"
#include "types/cfg/ControlFlowGraph.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace quorvale::php::controlflow {
namespace {

using namespace syntax::ast;
namespace fs = std::filesystem;

// `M;` is replaced by the marker `echo __LINE__, "\n";`.
constexpr const char* Fixtures[] = {
    R"(<?php
for ($i = 0; $i < 3; $i++) { M;
    if ($i == 0) { M;
    } elseif ($i == 1) { M;
    } else { M; }
    M;
}
M;
)",
    R"(<?php
$i = 0;
while (true) { M;
    $i++;
    if ($i < 2) { M; continue; }
    if ($i > 3) { M; break; }
    M;
}
M;
)",
    R"(<?php
$i = 0;
do { M;
    $i++;
    if ($i < 2) { M; continue; }
    M;
} while ($i < 3);
do { M; continue; } while (false);
M;
)",
    R"(<?php
for ($i = 0, $j = 1; $i < 4; $i++, $j++) { M;
    if ($i % 2) { M; continue; }
    M;
}
for (;;) { M; break; }
M;
)",
    R"(<?php
foreach (['a' => 1, 'b' => 2, 'c' => 3] as $k => $v) { M;
    if ($v == 1) { M; continue; }
    if ($v == 3) { M; break; }
    M;
}
foreach ([] as $v) { M; }
M;
)",
    R"(<?php
foreach ([1, 2, 3, 4] as $v) { M;
    switch ($v) {
        case 1: M;
        case 2: M; break;
        case 3: M; continue 2;
        default: M; break 2;
    }
    M;
}
switch (5) { case 1: M; }
M;
)",
    R"(<?php
function f($x) { M;
    try { M;
        if ($x == 1) { M; throw new Exception('x'); }
        if ($x == 2) { M; return 2; }
        M;
    } catch (Exception $e) { M;
        if ($x == 1) { M; return 1; }
    } finally { M;
    }
    M;
    return 0;
}
f(0); f(1); f(2);
M;
)",
    R"(<?php
function g() { M;
    static $n = 0;
    global $gv;
    $n++;
    $i = 0;
    again: M;
    $i++;
    if ($i < 3) { M; goto again; }
    unset($i);
    M;
}
declare(ticks=1);
g();
M;
)",
    R"(<?php
function h($x) { M;
    try { M;
        try { M; throw new RuntimeException('r'); } finally { M; }
    } catch (RuntimeException $e) { M;
    }
    if ($x) { M; exit(0); }
    M;
}
h(false);
M;
h(true);
M;
)",
};

// The marker holds no line break, so the expansion moves no code to another line, and the numbers
// PHP prints match those counted in the parsed text.
std::string Expand(std::string fixture) {
    const std::string marker = "echo __LINE__, \"\\n\";";
    // The search restarts at the beginning after each replacement. It ends because the marker
    // itself does not contain the two characters searched for.
    for (std::size_t at; (at = fixture.find("M;")) != std::string::npos;)
        fixture.replace(at, 2, marker);
    return fixture;
}

// Error output is merged into the result, so the shell's complaint about a missing program and
// PHP's own errors reach the caller as text. With -n no php.ini is read, so local settings cannot
// change what is printed.
std::string RunPhp(const fs::path& file) {
    std::string output;
    FILE* pipe = popen(("php -n '" + file.string() + "' 2>&1").c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    // The buffer is not null-terminated, so the count read is passed along. A count of zero, at
    // the end or on an error, stops the loop.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    pclose(pipe);
    return output;
}

int32_t LineOf(std::u16string_view text, int32_t offset) {
    int32_t line = 1;
    for (int32_t i = 0; i < offset; ++i)
        line += text[static_cast<std::size_t>(i)] == u'\n';
    return line;
}

/// The lines of the markers in blocks reachable from `Start`.
void ReachableMarkers(const ControlFlowGraph& graph, std::u16string_view code, std::set<int32_t>& lines) {
    // A block enters the set when it is queued, so loops in the graph end the walk. The lines are
    // added to what the caller's set already holds, which lets several graphs fill one set.
    std::set<const Block*> seen{graph.Start()};
    std::vector<const Block*> pending{graph.Start()};
    while (!pending.empty()) {
        const Block* block = pending.back();
        pending.pop_back();
        for (Statement* statement : block->Statements())
            if (NodeCast<EchoStmt>(statement))
                lines.insert(LineOf(code, statement->Span().Start()));
        if (Edge* edge = block->NextEdge())
            for (Block* target : edge->Targets())
                if (target && seen.insert(target).second)
                    pending.push_back(target);
    }
}

// The check runs one way only. The body of `foreach ([] as $v)` is reachable in the graph though
// PHP never enters it, and that is no failure.
TEST(ControlFlowGraphOracleTest, EveryExecutedLineIsReachable) {
    // An empty input prints nothing when PHP is there, so "not found" can only come from the
    // shell. The second command computes 8 * 10 + 2 = 82 and exits with 0 for that version alone.
    if (RunPhp("/dev/null").find("not found") != std::string::npos ||
        std::system("php -n -r 'exit(PHP_MAJOR_VERSION * 10 + PHP_MINOR_VERSION == 82 ? 0 : 1);'") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("qv-cfg-oracle-" + std::to_string(::getpid()));
    fs::create_directories(work);
    int32_t index = 0;
    for (const char* fixture : Fixtures) {
        const std::string source = Expand(fixture);
        SCOPED_TRACE(source);
        const fs::path file = work / ("f" + std::to_string(index++) + ".php");
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before PHP opens it.
        std::ofstream(file, std::ios::binary) << source;
        std::set<int32_t> executed;
        std::istringstream output(RunPhp(file));
        for (std::string line; std::getline(output, line);) {
            // A PHP warning or parse error is not a plain number; it stops the test here with its
            // text, before stoi would throw on it.
            ASSERT_FALSE(line.empty() || line.find_first_not_of("0123456789") != std::string::npos) << line;
            executed.insert(std::stoi(line));
        }
        // Without any executed line the comparison below would pass without checking anything.
        ASSERT_FALSE(executed.empty());

        // Spans are offsets into this UTF-16 text, so the same string must go to the parser and to
        // the line count.
        const std::u16string code = text::Utf8ToUtf16(source);
        auto unit = syntax::CodeSourceUnit::ParseCode(code, u"fixture.php");
        ASSERT_NE(unit->Ast(), nullptr);
        std::set<int32_t> reachable;
        // The graph returned by Build lives until the end of the full expression, which covers the
        // whole walk.
        ReachableMarkers(*ControlFlowGraph::Build(unit->Ast()->Statements()), code, reachable);
        // A function body gets a graph of its own. Its markers join the same set, because the PHP
        // output does not tell script lines from function lines.
        for (Statement* statement : unit->Ast()->Statements())
            if (auto* function = NodeCast<FunctionDecl>(statement); function && function->Body())
                ReachableMarkers(*ControlFlowGraph::Build(function->Body()->Statements()), code, reachable);
        for (int32_t line : executed)
            EXPECT_TRUE(reachable.count(line)) << "line " << line << " runs but no reachable block holds it";
    }
    fs::remove_all(work);
}

} // namespace
} // namespace quorvale::php::controlflow
