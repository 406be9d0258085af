// The `new` expressions a constructor's references add, against PHP-Parser:
// for 200 classes of the Laravel framework that declare a constructor,
// `EnumerateAdditionalReferences` over every framework file gives exactly
// the `new` expressions whose class tools/oracles/resolved_names.php
// resolves to that class (`new self`, `new static`, `new $x` and anonymous
// classes name none), each at its keyword and three characters long.
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "flow/FlowTestSupport.h"
#include "refactoring/OracleCorpus.h"

#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "server/ReferencesHandlers.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::languageserver {
namespace {

namespace fs = std::filesystem;
using controlflow::analysis::testing::FlowProject;
using NodeKind = ::quorvale::languageserver::protocol::NodeKind;

// This is both the cap on the classes chosen and the number the test insists on; a corpus that
// gives fewer stops it before the comparison.
constexpr std::size_t Classes = 200;

// PHP compares class names without regard to case, so every key of `theirs` and every lookup in it
// goes through this function. Only ASCII letters are folded.
std::string Lower(std::string text) {
    return refactoring::testing::LowerAscii(std::move(text));
}

// A file is known by its index in the corpus vector: list.txt has the paths in that order, the
// script's output refers to them by it, and both sides of the comparison use it in their pairs.
struct CorpusFile {
    std::string Path;
    std::string Bytes;
    // Indexed by byte offset, it gives the UTF-16 offset of the same place. After one "é", which
    // takes two bytes but one UTF-16 unit, a byte offset of 10 becomes 9.
    std::vector<int32_t> Offsets;
    // Stays null for a file that is not added to the project, and the search for constructors
    // passes over such files.
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    /// PHP-Parser read it.
    bool Read = false;
};

// The script's output becomes a map from class to positions, the same files go into one project,
// and 200 constructors are then asked for their references in parallel. The corpus must not be
// reordered or resized once list.txt is written, because the indexes tie the steps together.
TEST(ConstructorNewOracleTest, NewExpressionsOfAConstructorsClassAgreeWithPhpParser) {
    const fs::path script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "resolved_names.php";
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    std::vector<CorpusFile> corpus;
    for (const std::string& path : refactoring::testing::FrameworkAndMediaWiki(1))
        if (path.starts_with("/usr/share/php/Illuminate/"))
            corpus.push_back({path, {}, {}, nullptr, false});
    if (corpus.size() < 500)
        QV_ORACLE_UNAVAILABLE("the Laravel framework (php-laravel-framework) is not installed");

    // PHP-Parser's names of `new`, by lower-case class: (file, UTF-16 offset).
    const fs::path work = fs::path(QV_BINARY_DIR) / "server-oracle" / "constructors";
    // An ofstream does not create folders, so the path has to exist before the list is opened.
    fs::create_directories(work);
    {
        // The inner scope closes the stream, which flushes the list to disk before PHP is started
        // to read it.
        std::ofstream list(work / "list.txt");
        for (const CorpusFile& file : corpus)
            list << file.Path << '\n';
    }
    for (CorpusFile& file : corpus) {
        // Binary mode keeps the bytes as they are on disk, so that the script's byte offsets index
        // the same text.
        std::ifstream in(file.Path, std::ios::binary);
        file.Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file.Offsets = refactoring::testing::Utf16Offsets(file.Bytes);
    }
    // A set of (file index, UTF-16 offset) pairs, the form in which the project's references are
    // collected further down.
    std::map<std::string, std::set<std::pair<std::size_t, int32_t>>> theirs;
    // The memory limit is lifted because one PHP process handles the whole list. Its error output
    // is dropped, so a file it could not read shows only by having no '@' line.
    std::istringstream output(::quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=-1 '" + script.string() + "' '" + (work / "list.txt").string() + "' --new 2>/dev/null"));
    std::size_t current = 0;
    // An '@' line carries a file index and opens that file's part; each 'N' line after it gives a
    // byte offset and a resolved class name in that file. Lines of another kind are ignored.
    for (std::string line; std::getline(output, line);) {
        std::istringstream fields(line);
        char kind = 0;
        fields >> kind;
        if (kind == '@') {
            fields >> current;
            corpus.at(current).Read = true;
        } else if (kind == 'N') {
            // If nothing follows the 'N', the value stays -1, which as a size_t lies beyond the
            // table, so at() throws instead of recording a false position.
            int64_t byte = -1;
            std::string name;
            fields >> byte >> name;
            const CorpusFile& file = corpus.at(current);
            theirs[Lower(name)].insert({current, file.Offsets.at(static_cast<std::size_t>(byte))});
        }
    }

    // Every file in one project, as a workspace holds them.
    auto project = FlowProject::Create();
    // Leads from the file of a reference back to its corpus index. The raw pointers stay valid
    // because the corpus entries own the nodes.
    std::map<const nodes::GlobalCodeNode*, std::size_t> indexOf;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        // Without a reading by PHP-Parser there is nothing to hold this file's references against,
        // and they would all count as extra.
        if (!corpus[i].Read || !text::IsValidUtf8(corpus[i].Bytes))
            continue;
        corpus[i].File = project->Add(text::Utf8ToUtf16(corpus[i].Path), text::Utf8ToUtf16(corpus[i].Bytes));
        indexOf[corpus[i].File.get()] = i;
    }

    // The classes with a constructor, those that some `new` names first.
    struct Element {
        std::shared_ptr<const nodes::GlobalCodeNode> File;
        syntax::QualifiedName Name;
        syntax::Span Span;
    };
    // Classes that appear in `theirs` are preferred, since a class with no `new` can only show
    // that nothing extra is found.
    std::vector<Element> named, unnamed;
    for (const CorpusFile& file : corpus) {
        if (!file.File)
            continue;
        for (syntax::ast::TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file.File->Root())) {
            // The cast gives null for a type without a name of its own. Interfaces are left out
            // because they may declare a constructor but can't be created with `new`.
            auto* declared = syntax::ast::NodeCast<syntax::ast::NamedTypeDecl>(type);
            if (!declared || (static_cast<int32_t>(type->MemberAttributes()) &
                              static_cast<int32_t>(syntax::PhpMemberAttributes::Interface)) != 0)
                continue;
            // The name is folded because PHP method names ignore case. The loop ends at the first
            // match, so a type is taken at most once.
            for (syntax::ast::TypeMemberDecl* member : type->Members())
                if (auto* method = syntax::ast::NodeCast<syntax::ast::MethodDecl>(member);
                    method && Lower(text::Utf16ToUtf8(method->Name().View())) == "__construct") {
                    Element element{file.File, type->QualifiedName(), method->NameReference().Span()};
                    (theirs.contains(Lower(text::Utf16ToUtf8(type->QualifiedName().ToString()))) ? named : unnamed)
                        .push_back(std::move(element));
                    break;
                }
        }
    }
    // With 150 named classes, all 150 are taken and the loop below adds 50 unnamed ones; with 300,
    // the first 200 are taken and it adds none.
    std::vector<Element> chosen(named.begin(),
                                named.begin() + static_cast<std::ptrdiff_t>(std::min(named.size(), Classes)));
    for (std::size_t i = 0; chosen.size() < Classes && i < unnamed.size(); ++i)
        chosen.push_back(unnamed[i]);
    ASSERT_EQ(chosen.size(), Classes);

    // Each parallel call writes only to its own slot of these two vectors, which are sized
    // beforehand, so no lock is needed.
    std::vector<std::vector<std::string>> differences(chosen.size());
    std::vector<std::size_t> agreed(chosen.size());
    refactoring::testing::Parallel(chosen.size(), [&](std::size_t n) {
        const Element& element = chosen[n];
        const refactoring::implementation::NodeInfo constructor(element.File, nullptr, u"__construct", {element.Name},
                                                                NodeKind::Method, element.Span);
        const std::string name = text::Utf16ToUtf8(element.Name.ToString());
        std::set<std::pair<std::size_t, int32_t>> ours;
        for (const auto& reference : ReferencesHandlers::EnumerateAdditionalReferences(constructor, *project)) {
            // at() throws if a reference lies in a file that was not added from the corpus.
            const std::size_t file = indexOf.at(reference.File().get());
            const auto span = reference.Span();
            // The span counts UTF-16 units, so the text is converted before it is cut.
            const std::u16string keyword =
                text::Utf8ToUtf16(corpus[file].Bytes)
                    .substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
            // Equality with "new" checks the length as well as the place, and the folding admits
            // spellings such as `NEW`. An indefinite reference is reported with the same message.
            if (Lower(text::Utf16ToUtf8(keyword)) != "new" || !reference.IsDefinite())
                differences[n].push_back(name + ": not at a keyword in " + corpus[file].Path + " @" +
                                         std::to_string(span.Start()));
            ours.insert({file, span.Start()});
        }
        // find() is used because operator[] would insert a missing class into a map that the other
        // threads are reading.
        const auto found = theirs.find(Lower(name));
        const std::set<std::pair<std::size_t, int32_t>> expected =
            found == theirs.end() ? std::set<std::pair<std::size_t, int32_t>>{} : found->second;
        for (const auto& [file, offset] : expected)
            if (!ours.contains({file, offset}))
                differences[n].push_back(name + ": missed in " + corpus[file].Path + " @" + std::to_string(offset));
        for (const auto& [file, offset] : ours)
            if (!expected.contains({file, offset}))
                differences[n].push_back(name + ": extra in " + corpus[file].Path + " @" + std::to_string(offset));
        // This is the number of positions PHP-Parser gave for the class, whether or not the
        // project found them.
        agreed[n] = expected.size();
    });
    std::size_t total = 0;
    // Failures are raised here, after the parallel part, and so come out in the order of the
    // chosen classes.
    for (std::size_t n = 0; n < chosen.size(); ++n) {
        total += agreed[n];
        for (const std::string& difference : differences[n])
            ADD_FAILURE() << difference;
    }
    // The comparison means something only where classes are made with `new`.
    EXPECT_GT(total, 250u);
}

} // namespace
} // namespace quorvale::php::languageserver
