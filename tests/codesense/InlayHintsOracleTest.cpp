// Parameter-name and by-reference hints over real framework code, compared
// with what PHP's own reflection says of the called function, method or
// constructor at each argument index.
#include "InlayHintsSupport.h"

#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/PhpMemberResolution.h"
#include "flow/RoutineAnalysis.h"
#include "library/nodes/WellKnownLibraryTables.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"
#include "types/nodes/TableInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace quorvale::php::codesense::inlayhints {
namespace {

using namespace syntax::ast;
namespace fs = std::filesystem;

// Takes an even sample of framework files, resolves their name and reference hints and checks each
// against PHP reflection. CollectArguments ties the offset of an argument to a callee and an
// argument index, Reflect asks PHP about all callees in one list, and the test joins the two. The
// position in the callees vector is the link throughout: entry i is line i of the list given to
// PHP and entry i of the answers, so neither side may drop or reorder an entry.
constexpr const char* FrameworkRoot = "/usr/share/php/Illuminate";
// Both the number of files taken and the least number that must be installed.
constexpr std::size_t SampleSize = 200;

/// The callee PHP can reflect: "f <function>", "m <class> <method>" or
/// "c <class>" (its constructor).
struct Callee {
    // Written as one line of the callee list and split at blanks by the script, so the order of
    // the words matters.
    std::string Query;
};

/// One argument a call of a reflectable callee passes, by the start of its hints.
struct Argument {
    // An index and not a pointer, because the callees vector keeps growing while arguments are
    // collected.
    std::size_t Callee = 0;
    // Zero-based place of the argument in the call, which can lie beyond the last declared
    // parameter when that one is variadic.
    int32_t Index = 0;
};

std::string Text(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

bool IsPlainClass(const TypeRef* type) {
    if (!NodeCast<TranslatedTypeRef>(type) && !NodeCast<ClassTypeRef>(type))
        return false;
    const auto name = type->QualifiedName();
    // CollectArguments dereferences the qualified name without a check of its own and relies on
    // this test for it.
    return name && !name->IsReservedClassName();
}

/// The reflectable callees of the file's calls, each argument keyed by the
/// offset its hints stand at; an offset two arguments share is left out.
void CollectArguments(const nodes::GlobalCodeNode& file, const nodes::tables::ITables& tables,
                      std::vector<Callee>& callees, std::map<int32_t, Argument>& arguments,
                      std::vector<int32_t>& shared) {
    // Lives for one file only, while callees spans all of them: a callee is listed once per file
    // that calls it, and repeats across files are harmless.
    std::map<std::string, std::size_t> known;
    auto add = [&](std::string query, const CallSignature& signature) {
        // The current size is the index a new entry will get. For a query already known, emplace
        // changes nothing and the iterator yields the earlier index.
        auto [it, fresh] = known.emplace(query, callees.size());
        if (fresh)
            callees.push_back({std::move(query)});
        int32_t index = 0;
        for (const ActualParam& argument : signature.Parameters()) {
            const int32_t start = InlayHelpers::ExpressionStart(argument.Expression());
            // The first argument at an offset stays in the map, but the offset is also noted in
            // shared, so the test skips it whichever argument the hint belongs to.
            if (argument.Expression() && !arguments.emplace(start, Argument{it->second, index}).second)
                shared.push_back(start);
            // Advances for skipped arguments too, so that later ones keep their true position.
            ++index;
        }
    };
    auto& root = const_cast<GlobalCode&>(file.Root());
    for (LangElement* element : controlflow::analysis::testing::Elements(root)) {
        if (auto* call = NodeCast<DirectFcnCall>(element); call && !call->IsMemberOf()) {
            bool found = false;
            // The query uses the name of the function found, not the one written: an unqualified
            // call inside a namespace may fall back to a global function. If none is found,
            // nothing is recorded and hints at that call count as unchecked.
            const auto function = controlflow::analysis::helpers::PhpMemberResolution::GetFunction(
                tables, &library::WellKnownLibraryTables::Instance(), call->FullName(), found);
            if (function)
                add("f " + Text(function->QualifiedName().ToString()), call->CallSignature());
        } else if (auto* stat = NodeCast<DirectStMtdCall>(element); stat && IsPlainClass(stat->TargetType())) {
            add("m " + Text(stat->TargetType()->QualifiedName()->ToString()) + " " +
                    Text(stat->MethodName().Name().View()),
                stat->CallSignature());
        } else if (auto* creation = NodeCast<NewEx>(element); creation && IsPlainClass(creation->ClassNameRef())) {
            add("c " + Text(creation->ClassNameRef()->QualifiedName()->ToString()), creation->CallSignature());
        }
    }
}

/// For each query line, "-" when PHP cannot load the callee, else its
/// parameters as "name:byref" separated by blanks.
constexpr const char* ReflectScript = R"PHP(<?php
error_reporting(0);
foreach (glob('/usr/share/php/Illuminate/*/autoload.php') as $a) { try { require_once $a; } catch (\Throwable $e) {} }
foreach (array_slice(file($argv[1], FILE_IGNORE_NEW_LINES), (int)$argv[2]) as $line) {
    $p = explode(' ', $line);
    try {
        if ($p[0] === 'f') $r = new ReflectionFunction($p[1]);
        elseif ($p[0] === 'm') $r = new ReflectionMethod($p[1], $p[2]);
        else { $r = (new ReflectionClass($p[1]))->getConstructor(); if (!$r) { echo "-\n"; continue; } }
        $out = [];
        foreach ($r->getParameters() as $q) $out[] = $q->getName() . ':' . ($q->isPassedByReference() ? 1 : 0);
        echo implode(' ', $out), "\n";
    } catch (\Throwable $e) { echo "-\n"; }
}
)PHP";

std::vector<std::string> Reflect(const std::vector<Callee>& callees, std::size_t& fatalRestarts) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qv-inlay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The enclosing block closes both streams, and so flushes them, before PHP reads the
        // files.
        std::ofstream script(dir / "reflect.php");
        script << ReflectScript;
        std::ofstream list(dir / "callees.txt");
        for (const Callee& callee : callees)
            list << callee.Query << "\n";
    }
    // A class whose file uses a trait that is not installed ends PHP with a
    // fatal error no handler catches: that callee counts as not loaded, and
    // the run starts again after it.
    std::vector<std::string> lines;
    while (lines.size() < callees.size()) {
        // The last argument tells the script how many callees to skip. With five callees and a
        // fatal error on the third, two lines arrive, "-" is added for the third, and the next run
        // starts at index 3.
        const std::string output = quorvale::testing::ReadCommandOutput("php " + (dir / "reflect.php").string() + " " +
                                                                        (dir / "callees.txt").string() + " " +
                                                                        std::to_string(lines.size()) + " 2>/dev/null");
        std::istringstream in(output);
        const std::size_t before = lines.size();
        // A callee without parameters answers with an empty line, which getline still delivers, so
        // answers and callees stay aligned.
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() < callees.size()) {
            lines.push_back("-");
            ++fatalRestarts;
        }
        if (output.empty() && lines.size() == before + 1 && before == 0 && fatalRestarts > 1)
            break; // PHP does not run at all
    }
    fs::remove_all(dir);
    return lines;
}

TEST(InlayHintsOracleTest, ParameterNamesAndReferencesMatchReflection) {
    // A missing php gives no output and another major version gives a different digit; both count
    // as unavailable.
    if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION;' 2>/dev/null") != "8")
        QV_ORACLE_UNAVAILABLE("php 8 is not installed");
    if (!fs::is_directory(FrameworkRoot))
        QV_ORACLE_UNAVAILABLE("the framework's files are not installed");
    controlflow::analysis::FlowAnalysis::Install();
    controlflow::analysis::State::SetVisitorFactory(nullptr);

    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(FrameworkRoot))
        if (entry.path().extension() == ".php" && entry.path().filename() != "autoload.php")
            paths.push_back(entry.path().string());
    // Directory iteration has no fixed order; sorting makes the sample the same for the same
    // installed files.
    std::sort(paths.begin(), paths.end());
    ASSERT_GE(paths.size(), SampleSize);
    std::vector<std::string> sample;
    // Spreads the picks over the whole list: with 1000 paths they are 0, 5, 10 and so on up to
    // 995. The size check above keeps the picks distinct.
    for (std::size_t i = 0; i < SampleSize; ++i)
        sample.push_back(paths[i * paths.size() / SampleSize]);

    auto project = controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    // All files join the project before the first is resolved, so calls between sampled files can
    // be looked up. The text is kept because the span to resolve is measured in its UTF-16 units.
    std::vector<std::pair<std::u16string, std::shared_ptr<const nodes::GlobalCodeNode>>> files;
    for (const std::string& path : sample) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::u16string code = text::Utf8ToUtf16(text.str());
        files.emplace_back(code, project->Add(text::Utf8ToUtf16(path), code));
    }

    // Where is a copy, since the arguments map it comes from is gone once its file has been
    // handled.
    struct Hint {
        std::string File;
        int32_t Offset;
        std::string Text;
        Argument Where;
    };
    std::vector<Callee> callees;
    std::vector<Hint> checked;
    std::size_t nameHints = 0, referenceHints = 0, unchecked = 0;
    const auto resolver = testing::MakeResolver();
    for (std::size_t f = 0; f < files.size(); ++f) {
        const auto& [code, file] = files[f];
        std::map<int32_t, Argument> arguments;
        std::vector<int32_t> shared;
        CollectArguments(*file, *project->Tables(), callees, arguments, shared);
        // The mask 0xC is 4 + 8; hints of kind 4 are counted as names and the others as
        // references.
        for (const InlayHintValue& hint :
             resolver.Resolve(file.get(), syntax::Span(0, static_cast<int32_t>(code.size())), 0xC)) {
            (hint.HintKind == 4 ? nameHints : referenceHints)++;
            const auto it = arguments.find(hint.Offset);
            if (it == arguments.end() || std::find(shared.begin(), shared.end(), hint.Offset) != shared.end()) {
                ++unchecked; // a method call through a variable: PHP cannot name the callee without running
                continue;
            }
            checked.push_back({sample[f], hint.Offset, Text(hint.HintText), it->second});
        }
    }
    // Without these minimums, a resolver that returned nothing would pass with no mismatches.
    ASSERT_GT(nameHints, 1000u) << "the sample gives parameter-name hints";
    ASSERT_GT(referenceHints, 10u);

    std::size_t restarts = 0;
    const std::vector<std::string> reflected = Reflect(callees, restarts);
    // The loop below indexes the answers by callee, so a list of another length could pair hints
    // with the wrong callee. The index in the message is clamped to stay inside the vector.
    ASSERT_EQ(reflected.size(), callees.size())
        << "PHP answered every callee; it stopped at " << callees[std::min(reflected.size(), callees.size() - 1)].Query;
    std::size_t matched = 0, notLoaded = 0;
    std::vector<std::string> mismatches;
    for (const Hint& hint : checked) {
        const std::string& answer = reflected[hint.Where.Callee];
        // Also the answer for a class that has no constructor. An empty answer is different: the
        // callee was loaded but takes no parameters, so a hint there is a mismatch.
        if (answer == "-") {
            ++notLoaded;
            continue;
        }
        std::vector<std::string> parameters;
        std::istringstream in(answer);
        for (std::string parameter; in >> parameter;)
            parameters.push_back(parameter);
        // A variadic parameter takes every later argument.
        const std::size_t index = std::min<std::size_t>(static_cast<std::size_t>(hint.Where.Index),
                                                        parameters.empty() ? 0 : parameters.size() - 1);
        // For the parameter "items:1" a reference hint is expected to be "&" and a name hint
        // "items: ", the part before the last colon plus colon and blank.
        const std::string expected = parameters.empty() ? std::string("(none)")
                                     : hint.Text == "&"
                                         ? (parameters[index].back() == '1' ? "&" : "(by value)")
                                         : parameters[index].substr(0, parameters[index].rfind(':')) + ": ";
        if (hint.Text == expected)
            ++matched;
        else
            mismatches.push_back(hint.File + "@" + std::to_string(hint.Offset) + " " +
                                 callees[hint.Where.Callee].Query + " #" + std::to_string(hint.Where.Index) + ": '" +
                                 hint.Text + "' where PHP has '" + expected + "'");
    }
    std::cout << "[ figures ] hints " << nameHints << " names, " << referenceHints << " references; checked "
              << checked.size() << " (" << matched << " matched, " << notLoaded << " of callees PHP did not load), "
              << unchecked << " at calls PHP cannot name statically; " << callees.size() << " callees, " << restarts
              << " of them ending PHP\n";
    std::string shown;
    // At most 30 mismatches are printed in full; the failure message still gives the total.
    for (std::size_t i = 0; i < std::min<std::size_t>(mismatches.size(), 30); ++i)
        shown += mismatches[i] + "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " hints disagree with reflection:\n" << shown;
    // Callees PHP did not load produce no mismatch, so a run in which almost nothing loaded has to
    // fail here.
    EXPECT_GT(matched, 500u);
}

} // namespace
} // namespace quorvale::php::codesense::inlayhints
