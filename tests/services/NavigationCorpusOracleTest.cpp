// Navigation over the corpus: the outline of 200 files equals the
// declarations PHP-Parser finds (tools/oracles/project_declarations.php with
// "members": kinds, names, nesting and the lines of the names), and the
// selection ranges at every 97th offset of 100 files hold their position
// and nest strictly.
#include "../CorpusFiles.h"
#include "../OracleAvailability.h"
#include "../ScriptOutput.h"
#include "../nodes/SemanticParseSupport.h"
#include "nodes/GlobalCodeNode.h"
#include "services/NodeUtils.h"
#include "services/PhpArtifactsProvider.h"
#include "services/SelectionRangeProvider.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

#include "PlainTextProjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using quorvale::languageserver::protocol::DocumentSymbol;
using quorvale::languageserver::protocol::Position;
using quorvale::languageserver::protocol::Range;
using quorvale::languageserver::protocol::SymbolKind;
using quorvale::languageserver::utils::NodeUtils;
using quorvale::languageserver::utils::PhpArtifactsProvider;
using quorvale::languageserver::utils::ProtocolSpanUtils;
using quorvale::languageserver::utils::SelectionRangeProvider;
using quorvale::languageserver::utils::SourceUnitView;

const fs::path Script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "project_declarations.php";
const std::string Builder = "/usr/share/php/Illuminate/Database/Query/Builder.php";

// Binary mode keeps the bytes as they stand, line endings included, so lines and offsets count
// over the file's real text. Text that is not valid UTF-8 gives false and leaves `code` as it was;
// both tests then pass over that file.
bool ReadUtf16(const std::string& path, std::u16string& code) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!quorvale::text::IsValidUtf8(bytes))
        return false;
    code = quorvale::text::Utf8ToUtf16(bytes);
    return true;
}

// `count` files spread over the corpus; `first` comes first.
std::vector<std::string> Sample(const std::vector<std::string>& corpus, std::size_t count, const std::string& first) {
    std::vector<std::string> files;
    if (fs::exists(first))
        files.push_back(first);
    // Twice `count` candidates are tried, so a later one can make up for a dropped duplicate. With
    // 1000 files and a count of 200 the index is 1000 * i / 400: 0, 2, 5, 7 and so on. With 100
    // files it repeats (0, 0, 0, 0, 1), hence the search in `files`, and the result may stay
    // shorter than `count`. The corpus must not be empty.
    for (std::size_t i = 0; files.size() < count && i < count * 2; ++i) {
        const std::string& file = corpus[corpus.size() * i / (count * 2)];
        if (file != first && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return files;
}

// The letters must agree with those the script prints, since whole lines are compared as text. A
// constant has one symbol kind wherever it stands, so the caller says whether it belongs to a type
// (C) or not (K).
char KindLetter(const DocumentSymbol& symbol, bool inType) {
    switch (symbol.kind) {
    case SymbolKind::Class:
        return 'c';
    case SymbolKind::Interface:
        return 'i';
    case SymbolKind::Struct:
        return 't';
    case SymbolKind::Enum:
        return 'e';
    case SymbolKind::Function:
        return 'F';
    case SymbolKind::Method:
        return 'M';
    case SymbolKind::Field:
        return 'P';
    case SymbolKind::Constant:
        return inType ? 'C' : 'K';
    default:
        return '?';
    }
}

// "<kind> <line> <path>" per symbol, as the script prints PHP-Parser's.
void Flatten(const std::vector<DocumentSymbol>& symbols, const std::string& path, bool inType,
             std::vector<std::string>& lines) {
    for (const DocumentSymbol& symbol : symbols) {
        std::string name = quorvale::text::Utf16ToUtf8(symbol.name.value_or(u""));
        // A function's symbol name can end in its parentheses; they are cut before comparing, so
        // "f()" becomes "f".
        if (symbol.kind == SymbolKind::Function && name.size() > 2 && name.ends_with("()"))
            name.resize(name.size() - 2);
        const std::string own = path.empty() ? name : path + "/" + name;
        const char kind = KindLetter(symbol, inType);
        lines.push_back(std::string(1, kind) + " " + std::to_string(symbol.selectionRange.Start.Line + 1) + " " + own);
        // Only the direct children of a type get the flag; below a function or another symbol it
        // falls back to false.
        const bool type = kind == 'c' || kind == 'i' || kind == 't' || kind == 'e';
        if (symbol.children)
            Flatten(*symbol.children, own, type, lines);
    }
}

TEST(NavigationCorpusOracleTest, OutlinesEqualTheDeclarationsPhpParserFinds) {
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    const std::vector<std::string> corpus = ::quorvale::testing::CorpusFiles();
    if (corpus.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    const std::vector<std::string> files = Sample(corpus, 200, Builder);

    const fs::path work = fs::path(QV_BINARY_DIR) / "navigation-oracle";
    fs::create_directories(work);
    const fs::path list = work / "outline.txt";
    {
        // The inner block closes the stream, and so writes out its buffer, before the PHP process
        // opens the list.
        std::ofstream listing(list);
        for (const std::string& file : files)
            listing << file << '\n';
    }
    // One PHP process for the whole list.
    std::map<std::size_t, std::vector<std::string>> expected;
    std::istringstream output(::quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=-1 '" + Script.string() + "' '" + list.string() + "' members </dev/null 2>/dev/null"));
    std::size_t current = 0;
    bool read = false;
    for (std::string line; std::getline(output, line);) {
        // A header line holds an index into `files`: "@ 12" opens the declarations of files[12],
        // "! 12" a file whose lines are dropped until the next header. Lines before the first
        // header are dropped too.
        if (line.starts_with("@ ") || line.starts_with("! ")) {
            current = std::stoul(line.substr(2));
            read = line[0] == '@';
            // Naming the key creates an empty entry, so a file without declarations is still
            // compared and symbols found only here show up.
            if (read)
                expected[current];
        } else if (read) {
            expected[current].push_back(line);
        }
    }

    std::size_t compared = 0, symbols = 0, defines = 0;
    std::vector<std::string> differences;
    for (const auto& [index, lines] : expected) {
        std::u16string code;
        if (!ReadUtf16(files[index], code))
            continue;
        auto parse = quorvale::php::nodes::testing::ParseSemantic(code);
        if (!parse->Root())
            continue;
        std::vector<std::string> ours;
        Flatten(NodeUtils::GetDocumentSymbols(quorvale::php::nodes::GlobalCodeNode::GetNode(*parse->Root())), "", false,
                ours);
        std::vector<std::string> theirs = lines;
        // set_difference needs sorted input, so the order of the declarations is not compared.
        // Repeats do count: a line found twice here and once there leaves one copy in `extra`.
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        std::vector<std::string> extra, missing;
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(extra));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(missing));
        // Constants made by define() calls are declarations here, not there.
        std::erase_if(extra, [&](const std::string& line) {
            if (line[0] != 'K')
                return false;
            const std::size_t number = std::stoul(line.substr(2));
            std::istringstream source(quorvale::text::Utf16ToUtf8(code));
            std::string text;
            for (std::size_t at = 0; at < number && std::getline(source, text); ++at) {
            }
            // The word is looked for as plain text on the name's own line; a constant whose define
            // stands on another line stays a difference.
            if (text.find("define") == std::string::npos)
                return false;
            ++defines;
            return true;
        });
        for (const std::string& line : extra)
            differences.push_back(files[index] + ": only here: " + line);
        for (const std::string& line : missing)
            differences.push_back(files[index] + ": only PHP-Parser: " + line);
        ++compared;
        symbols += theirs.size();
    }
    std::cout << "[ outline ] files " << compared << " of " << files.size() << ", declarations " << symbols
              << ", define() constants " << defines << ", differences " << differences.size() << '\n';
    for (std::size_t i = 0; i < std::min<std::size_t>(differences.size(), 30); ++i)
        std::cout << "  " << differences[i] << '\n';
    // Files that are not UTF-8, have no tree or were marked "!" by the script are not compared.
    // This bound limits them, and keeps empty script output from passing: of 200 files at least
    // 180 must be compared.
    EXPECT_GE(compared, files.size() * 9 / 10);
    EXPECT_TRUE(differences.empty());
}

// Strict order by line, then by character. Equal positions are not before each other, which lets
// ranges share an end in the checks below.
bool Before(Position a, Position b) {
    return a.Line < b.Line || (a.Line == b.Line && a.Character < b.Character);
}

using PlainText = quorvale::languageserver::testing::PlainTextProjection;

TEST(NavigationCorpusOracleTest, SelectionChainsHoldThePositionAndNest) {
    const std::vector<std::string> corpus = ::quorvale::testing::CorpusFiles();
    if (corpus.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    const std::vector<std::string> files = Sample(corpus, 100, Builder);
    std::size_t positions = 0, chains = 0, links = 0;
    std::vector<std::string> faults;
    for (const std::string& file : files) {
        std::u16string code;
        if (!ReadUtf16(file, code))
            continue;
        auto parse = quorvale::php::nodes::testing::ParseSemantic(code);
        if (!parse->Root())
            continue;
        auto snapshot = std::make_shared<quorvale::text::snapshot::TextSnap>(nullptr, code, 0);
        quorvale::php::codesense::parser::TokensBuffer tokens(snapshot,
                                                              quorvale::php::syntax::LanguageFeatures::PhpLevel84);
        const auto artifacts = PhpArtifactsProvider::GetPhpArtifacts(code, *snapshot, nullptr, &tokens);
        // `unit` holds bare pointers to this projection and to the parsed unit, so both must live
        // as long as the loop over the offsets.
        const PlainText identity(parse->Unit->SharedLineBreaks());
        const SourceUnitView unit{parse->Unit.get(), &identity};
        // Offsets count UTF-16 units: a text of 300 is asked at 0, 97, 194 and 291, an empty one
        // not at all.
        for (int32_t offset = 0; offset < static_cast<int32_t>(code.size()); offset += 97) {
            ++positions;
            const Position position = ProtocolSpanUtils::ToPosition(offset, *snapshot);
            auto chain = SelectionRangeProvider::Resolve(unit, *snapshot, artifacts, position);
            // A null chain is no fault by itself and adds 0; the check at the end wants chains at
            // more than half of the positions.
            chains += chain != nullptr;
            const Range* inner = nullptr;
            // The walk goes from the innermost range outward. `chain` keeps the links alive, so
            // `inner` stays valid from one step to the next.
            for (const auto* at = chain.get(); at; at = at->Parent.get(), ++links) {
                const Range& range = at->Range;
                // Both ends count as inside: a range from 5 to 9 on a line holds a position at 9.
                if (Before(position, range.Start) || Before(range.End, position))
                    faults.push_back(file + ":" + std::to_string(offset) + " misses the position");
                // A parent may share one end with its child but not both: 4 to 12 around 4 to 8
                // nests, a second 4 to 8 does not.
                if (inner && (Before(inner->Start, range.Start) || Before(range.End, inner->End) || *inner == range))
                    faults.push_back(file + ":" + std::to_string(offset) + " does not nest");
                inner = &range;
            }
        }
    }
    std::cout << "[ selection ] files " << files.size() << ", positions " << positions << ", chains " << chains
              << ", ranges " << links << ", faults " << faults.size() << '\n';
    for (std::size_t i = 0; i < std::min<std::size_t>(faults.size(), 20); ++i)
        std::cout << "  " << faults[i] << '\n';
    EXPECT_GT(chains, positions / 2);
    EXPECT_TRUE(faults.empty());
}

} // namespace
