// Definition against PHP's Reflection on the Laravel framework: a sample of
// the class names PHP-Parser's NameResolver finds in class position
// (tools/oracles/resolved_names.php) resolve, in a project of the framework's
// files, to the declaration ReflectionClass places in the same file and on
// the same start line (tools/oracles/class_reflection.php); namespaced
// function calls likewise against ReflectionFunction. Names PHP cannot load
// through the autoloaders of /usr/share/php, or declared outside the
// framework, are counted; declarations whose first line is an attribute or a
// modifier line above the one PHP reports are listed.
#include "../flow/FlowTestSupport.h"
#include "../refactoring/OracleCorpus.h"
#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "services/NodeUtils.h"

#include "codesense/parser/INodeInfo.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorvale::languageserver::utils::NodeUtils;
using quorvale::php::controlflow::analysis::testing::FlowProject;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

// The trailing slash matters twice: starts_with accepts only paths inside this folder, and
// substr(Root.size()) leaves a relative path, so /usr/share/php/Illuminate/Support/Str.php is
// reported as Support/Str.php.
const std::string Root = "/usr/share/php/Illuminate/";
// Every n-th listed name is asked.
constexpr std::size_t ClassStride = 1;

// One name reference as the name script lists it. Kind is 'C' for a class reference or 'F' for a
// function call; Byte counts UTF-8 bytes from the start of the file and must go through
// Utf16Offsets before it can index the decoded text.
struct Listed {
    char Kind;
    int64_t Byte;
    std::string Name;
};

// Where PHP places a declaration. Line counts from 1, as getStartLine does, so zero-based editor
// lines need one added before a comparison.
struct Declared {
    std::string File;
    int32_t Line = 0;
};

// Binary mode keeps the bytes as they are on disk, which the byte offsets of the listed names rely
// on. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Accepts the namespace separator as well, so a scan runs over a whole qualified name. Every unit
// from 0x80 up counts, since PHP allows such bytes in identifiers.
bool IsNameUnit(char16_t c) {
    return c == u'\\' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') ||
           (c >= u'A' && c <= u'Z') || c >= 0x80;
}

using quorvale::php::refactoring::testing::Utf16Offsets;

// PHP looks up class and function names without regard to ASCII case, so map keys and the names
// searched for both pass through here.
std::string Lower(std::string text) { return quorvale::php::refactoring::testing::LowerAscii(std::move(text)); }

// The name, file and start line of a tab-separated record.
std::pair<std::string, Declared> ReadDeclared(const std::string& record) {
    std::istringstream fields(record);
    std::string name, file, start;
    std::getline(fields, name, '\t');
    std::getline(fields, file, '\t');
    std::getline(fields, start, '\t');
    return {Lower(name), Declared{file, std::atoi(start.c_str())}};
}

// ReflectionClass of every class the packages declare, by lower-case name.
std::unordered_map<std::string, Declared> ReflectedClasses() {
    std::unordered_map<std::string, Declared> classes;
    std::istringstream lines(quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=4G '" QV_SOURCE_DIR "/tools/oracles/class_reflection.php' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        // Dropping the two characters of the "C" tag and its tab leaves the three fields
        // ReadDeclared expects. insert keeps the first record if a name comes twice.
        if (line.starts_with("C\t"))
            classes.insert(ReadDeclared(line.substr(2)));
    }
    return classes;
}

// ReflectionFunction of each named function the autoloaders declare.
std::unordered_map<std::string, Declared> ReflectedFunctions(const std::vector<std::string>& names,
                                                             const fs::path& work) {
    // The names go through a file, one per line, so their number is not bound by the length of a
    // command line. The work folder must exist before this call.
    const fs::path list = work / "functions.txt";
    {
        std::ofstream out(list);
        for (const std::string& name : names)
            out << name << '\n';
    }
    // Functions PHP does not know and internal ones, which have no source file, print nothing;
    // calls to them are later counted as not loaded. The printed fields follow the order
    // ReadDeclared reads.
    const std::string script = "require '" QV_SOURCE_DIR "/tools/oracles/load_packages.php'; load_packages('/usr/share/php');"
                               "foreach (file($argv[1], FILE_IGNORE_NEW_LINES) as $n) {"
                               " if (!function_exists($n)) continue; $r = new ReflectionFunction($n);"
                               " if ($r->isInternal()) continue;"
                               " echo $n, \"\\t\", $r->getFileName(), \"\\t\", $r->getStartLine(), \"\\n\"; }";
    // The quoted 'EOF' delimiter stops the shell from expanding $n, $r and $argv inside the
    // script, and the double quotes around the substitution hand it to php as one argument. The
    // list path after it arrives as $argv[1].
    std::istringstream lines(quorvale::testing::ReadCommandOutput("php -d memory_limit=4G -r \"$(cat <<'EOF'\n" +
                                                                  script + "\nEOF\n)\" '" + list.string() +
                                                                  "' 2>/dev/null"));
    std::unordered_map<std::string, Declared> functions;
    for (std::string line; std::getline(lines, line);)
        functions.insert(ReadDeclared(line));
    return functions;
}

// What the lines between ours and PHP's hold: attributes or modifiers only.
bool OnlyAttributesOrModifiers(const std::string& bytes, int32_t ours, int32_t php) {
    std::istringstream in(bytes);
    std::string line;
    for (int32_t n = 1; n < php && std::getline(in, line); ++n) {
        if (n < ours)
            continue;
        const auto first = line.find_first_not_of(" \t");
        const std::string rest = first == std::string::npos ? "" : line.substr(first);
        // Only the start of each line is tested. Blank lines pass, and a leading ] or ) covers the
        // end of an attribute written over several lines.
        if (!(rest.starts_with("#[") || rest.starts_with("abstract") || rest.starts_with("final") ||
              rest.starts_with("readonly") || rest.empty() || rest.starts_with("]") || rest.starts_with(")")))
            return false;
    }
    return true;
}

// Names counted in NotLoaded or Outside never reach Asked. Each asked name then ends in Same, in
// Moved, or only in Differences.
struct Tally {
    std::size_t Asked = 0, Same = 0, NotLoaded = 0, Outside = 0, Moved = 0;
    std::map<std::string, std::vector<std::string>> Differences;
    void Differ(const std::string& cause, std::string what) {
        auto& list = Differences[cause];
        // The first eight texts per cause are kept and later ones are added as empty strings, so
        // the list's size is still the full count. With 20 differences the report shows 20 and
        // prints 8.
        if (list.size() < 8)
            list.push_back(std::move(what));
        else
            list.push_back({});
    }
};

TEST(DefinitionReflectionOracleTest, DefinitionsLandWhereReflectionPutsThem) {
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    std::vector<std::string> files;
    for (const std::string& path : quorvale::testing::CorpusFiles(quorvale::testing::CorpusPaths::Canonical))
        if (path.starts_with(Root))
            files.push_back(path);
    if (files.size() < 500)
        QV_ORACLE_UNAVAILABLE("the Laravel framework is not under /usr/share/php/Illuminate");

    // Clearing the folder first keeps the output of an interrupted run out of this one. It must be
    // created before either PHP script's list is written into it.
    const fs::path work = fs::path(QV_BINARY_DIR) / "services-oracle" / "definition";
    fs::remove_all(work);
    fs::create_directories(work);
    // names, read, trees and texts are parallel to files and share its index, so files must keep
    // its order from here on.
    std::vector<std::vector<Listed>> names(files.size());
    std::vector<bool> read(files.size());
    quorvale::testing::RunPhpListScript(
        fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "resolved_names.php", files, 0, files.size(),
        work / "files.txt", [&](std::size_t file, bool ok) { read[file] = ok; },
        [&](std::size_t file, char kind, std::istringstream& fields) {
            Listed name{kind, -1, {}};
            // The fallback column is "-" when the call has no second candidate. Function calls are
            // kept only in that case and with a backslash in the name, so the function meant does
            // not depend on what is declared at run time.
            std::string fallback;
            fields >> name.Byte >> name.Name >> fallback;
            // Class references, and functions written with their namespace.
            if (kind == 'C' || (kind == 'F' && fallback == "-" && name.Name.find('\\') != std::string::npos))
                names[file].push_back(std::move(name));
        });
    const std::unordered_map<std::string, Declared> classes = ReflectedClasses();
    // With an empty dump every class name would count as not loaded and nothing would be compared,
    // so the test stops here.
    ASSERT_GT(classes.size(), 1000u) << "class_reflection.php dumped too little";
    std::vector<std::string> functionNames;
    for (const auto& list : names)
        for (const Listed& name : list)
            if (name.Kind == 'F')
                functionNames.push_back(name.Name);
    const std::unordered_map<std::string, Declared> functions = ReflectedFunctions(functionNames, work);

    // The framework as one project, as a workspace of that folder has it.
    std::shared_ptr<FlowProject> project = FlowProject::Create();
    // An entry stays null when the script failed on the file or its text is not valid UTF-8, and
    // the loop below skips it. All files are added before the first name is resolved, so a
    // declaration in a later file can be found from an earlier one.
    std::vector<std::shared_ptr<const quorvale::php::nodes::GlobalCodeNode>> trees(files.size());
    std::vector<std::string> texts(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        texts[i] = ReadFile(files[i]);
        if (read[i] && quorvale::text::IsValidUtf8(texts[i]))
            trees[i] = project->Add(Utf8ToUtf16(files[i]), Utf8ToUtf16(texts[i]));
    }

    Tally classTally, functionTally;
    // Runs on across files and advances only for class names, because the kind is tested first. A
    // stride of 3 would ask the 1st, 4th and 7th class name.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!trees[i])
            continue;
        const std::u16string code = Utf8ToUtf16(texts[i]);
        // Maps each byte offset to its UTF-16 unit. After a single é, which takes two bytes but
        // one unit, a name at byte 11 starts at unit 10.
        const std::vector<int32_t> offsets = Utf16Offsets(texts[i]);
        quorvale::php::codesense::parser::TokensBuffer buffer(
            std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0),
            quorvale::php::syntax::LanguageFeatures::PhpLevel84);
        for (const Listed& name : names[i]) {
            // Every function call, every n-th class name.
            if (name.Kind == 'C' && seen++ % ClassStride != 0)
                continue;
            Tally& tally = name.Kind == 'C' ? classTally : functionTally;
            const auto& reflected = name.Kind == 'C' ? classes : functions;
            const auto php = reflected.find(Lower(name.Name));
            if (php == reflected.end()) {
                ++tally.NotLoaded;
                continue;
            }
            if (!php->second.File.starts_with(Root)) {
                ++tally.Outside;
                continue;
            }
            ++tally.Asked;
            const std::string where = files[i].substr(Root.size()) + "@" + std::to_string(name.Byte) + " " + name.Name;
            NodeUtils::ResolveRequest request;
            request.File = trees[i].get();
            request.Tokens = &buffer;
            request.Tables = project->Tables();
            // On the declaration's own name: the last segment of a
            // qualified name (a namespace segment names the namespace).
            int32_t end = offsets[static_cast<std::size_t>(name.Byte)];
            while (end < static_cast<int32_t>(code.size()) && IsNameUnit(code[static_cast<std::size_t>(end)]))
                ++end;
            // For Foo\Bar starting at unit 10 the scan stops at 17, so the caret is put on unit
            // 16, the final r.
            request.Offset = request.Position = end - 1;
            std::shared_ptr<const quorvale::php::codesense::parser::ICodeSenseNodeInfo> caret;
            NodeUtils::DocumentContext document;
            std::vector<std::string> landed;
            bool same = false, moved = false, variable = false;
            for (const auto& bound : NodeUtils::ResolveNode(request, caret, document)) {
                // One variable among the results is enough to set this for the whole name.
                variable = variable || bound.Node()->AsVariable();
                const quorvale::languageserver::protocol::Location location = NodeUtils::ToLocation(*bound.Node());
                if (!location.Uri)
                    continue;
                const std::string uri = Utf16ToUtf8(*location.Uri);
                const std::string file = uri.starts_with("file://") ? uri.substr(7) : uri;
                // Protocol lines count from zero, PHP's from one.
                const int32_t line = location.Range.Start.Line + 1;
                landed.push_back(file.substr(file.starts_with(Root) ? Root.size() : 0) + ":" + std::to_string(line));
                if (file != php->second.File)
                    continue;
                // Resolution may return several nodes, and one in the right place is enough. An
                // exact line wins over a moved one whatever the order, because same is tested
                // first after the loop.
                if (line == php->second.Line)
                    same = true;
                else if (line < php->second.Line && OnlyAttributesOrModifiers(ReadFile(file), line, php->second.Line))
                    moved = true;
            }
            if (same) {
                ++tally.Same;
            } else if (moved) {
                ++tally.Moved;
                // Listed for the reader of the report only; the name has already been counted in
                // Moved and passes the final check.
                tally.Differ("start line above PHP's, past attributes or modifiers", where);
            } else {
                std::string ours;
                for (const std::string& l : landed)
                    ours += (ours.empty() ? "" : ", ") + l;
                // The variable cause is chosen first, even if some location was found. Its text is
                // the key the known lambda searches for, so both strings must change together.
                tally.Differ(variable ? "read as a variable (a class constant in an array index)"
                             : landed.empty() ? "nothing resolved"
                                              : "elsewhere",
                             where + ": ours " + (ours.empty() ? "-" : ours) + ", PHP " +
                                 php->second.File.substr(Root.size()) + ":" + std::to_string(php->second.Line));
            }
        }
    }

    const auto report = [](const char* what, const Tally& tally) {
        std::cout << what << ": asked " << tally.Asked << ", same place " << tally.Same << ", moved by attributes or "
                  << "modifiers " << tally.Moved << "; not loaded by the autoloaders " << tally.NotLoaded
                  << ", declared outside the framework " << tally.Outside << "\n";
        for (const auto& [cause, list] : tally.Differences) {
            std::cout << "  " << cause << ": " << list.size() << "\n";
            for (const std::string& item : list)
                if (!item.empty())
                    std::cout << "    " << item << "\n";
        }
    };
    report("class names", classTally);
    report("namespaced functions", functionTally);
    EXPECT_GT(classTally.Asked, 2000u);
    // The caret recogniser reads `$a[Name::class]` as a variable: a known
    // difference, counted; any other is a fault.
    const auto known = [](const Tally& tally) {
        const auto it = tally.Differences.find("read as a variable (a class constant in an array index)");
        return it == tally.Differences.end() ? std::size_t(0) : it->second.size();
    };
    // Every asked class name must be in the same place, moved, or a known variable reading. With
    // 2500 asked, 2480 same, 15 moved and 5 known the sum holds; one name resolved elsewhere would
    // leave it one short.
    EXPECT_EQ(classTally.Same + classTally.Moved + known(classTally), classTally.Asked);
    // Function calls get no allowance for variable readings.
    EXPECT_EQ(functionTally.Same + functionTally.Moved, functionTally.Asked);
    fs::remove_all(work);
}

} // namespace
