// Reference search against PHP-Parser's NameResolver on real code: for the
// types, functions and constants declared in the Laravel framework (and
// constants of a MediaWiki sample, Laravel declaring few), the definite
// references written in code (outside `use` statements, doc comments and
// strings) are exactly the names tools/oracles/resolved_names.php resolves to
// that name, at the same (file, UTF-16 offset); an unqualified function call
// counts for its namespaced name and for its global fallback. Declared types
// and functions are compared too. The files searched are those whose text
// holds the base name, ignoring case.
#include "OracleCorpus.h"
#include "OracleAvailability.h"
#include "RefactoringTestSupport.h"
#include "ScriptOutput.h"

#include "nodes/AstHelpers.h"
#include "refactoring/RefactoringFactory.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Utf.h"
#include "types/NameUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace quorvale::php::refactoring {
namespace {

namespace fs = std::filesystem;
using testing::Parallel;
using testing::Utf16Offsets;
using testing::Words;
using ::quorvale::languageserver::protocol::NodeKind;
using namespace syntax::ast;

// Built from the source directory given at compile time, so the test finds the script from any
// working directory.
const fs::path Script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "resolved_names.php";

// One name as the script prints it. `Byte` counts UTF-8 bytes and has to go through the file's
// `Offsets` before it can be compared with a span.
struct Listed {
    char Kind; // C class, F function, K constant, D declared class or function
    int64_t Byte;
    std::string Name;
    // Holds "-" when the name has no global fallback.
    std::string Fallback;
};

// Filled in two steps: the script's output sets `Read` and `Names`, then the parse step sets the
// rest. `File` stays null when the script could not read the file, the bytes aren't UTF-8 or the
// parser threw, and later loops skip such entries.
struct CorpusFile {
    std::string Path;
    bool Read = false;
    std::vector<Listed> Names;
    std::shared_ptr<testing::TestProject> Project;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    // The UTF-16 offset for each byte offset, so it is indexed by byte.
    std::vector<int32_t> Offsets;
    // Searched with lower-cased base names.
    std::unordered_set<std::string> Words;
    /// The spans of the doc comments, in order.
    std::vector<syntax::Span> DocComments;
};

bool InDocComment(const CorpusFile& file, syntax::Span span) {
    return testing::InDocComment(file.DocComments, span);
}
// Folds ASCII letters only, so `App\Item` and `app\ITEM` become one key while a letter such as `É`
// keeps its case.
std::u16string Lower16(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

std::vector<std::string> Corpus() {
    return testing::FrameworkAndMediaWiki(1000);
}

// `Kind` is a type, a function or a constant here; the comparison turns it into the script's
// letter C, F or K and treats whatever is neither of the first two as K.
struct Searched {
    std::u16string Name;
    NodeKind Kind;
};

// Only `Code` and `Declaration` are compared; the other three are merely counted.
enum class Place { Code, Declaration, Doc, String, Use };

/// Where a reference is written: the oracle knows only code and declarations.
Place PlaceOf(const NodeReference& reference, const CorpusFile& file) {
    // The checks run from the special places to the general ones. A declaration inside a doc
    // comment therefore counts as `Doc`, because `IsDeclaration` is asked last.
    if (reference.UseItem())
        return Place::Use;
    // The parameters of `@method` tags are walked as type references of their own.
    if (InDocComment(file, reference.Span()))
        return Place::Doc;
    const LangElement* element = reference.Element();
    if (NodeCast<StringLiteral>(element))
        return Place::String;
    // Catches elements that sit somewhere below a doc block even when their own span was not
    // within a listed comment.
    if (LookupContainingElement<syntax::PHPDocBlock>(element))
        return Place::Doc;
    // The reference's element may be something other than the literal that spells the name, so the
    // arguments of the enclosing call are tried by position: a reference at 21 to 26 lies within a
    // literal at 20 to 27 and counts as `String`.
    if (auto* call = NodeCast<DirectFcnCall>(element ? element->ContainingElement() : nullptr))
        for (const ActualParam& argument : call->CallSignature().Parameters())
            if (auto* literal = NodeCast<StringLiteral>(argument.Expression());
                literal && literal->Span().Start() <= reference.Span().Start() &&
                reference.Span().End() <= literal->Span().End())
                return Place::String;
    return reference.IsDeclaration() ? Place::Declaration : Place::Code;
}

// `Code` and `Declarations` count the oracle's places, while `Apart` counts our references that
// were set aside. Each job fills one `Outcome`, so the totals can be added afterwards without a
// lock.
struct Outcome {
    std::size_t Code = 0, Declarations = 0, Apart = 0;
    std::vector<std::string> Differences;
};

TEST(ReferenceSearchNamesOracleTest, DefiniteReferencesInCodeAgreeWithPhpParser) {
    if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php"))
        QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) is not installed");
    // A shell that cannot find `php` also returns a non-zero status, so an absent and a broken
    // interpreter end up here alike.
    if (std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    const std::vector<std::string> paths = Corpus();
    if (paths.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");

    // `hardware_concurrency` may return 0, hence the lower bound of 1. On 16 hardware threads this
    // gives 8, and up to 32 shards below.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
    const auto parallel = [](std::size_t count, auto&& job) { Parallel(count, job); };
    const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "references";
    // Removes the lists of an earlier run, so no stale output can be read as this run's.
    fs::remove_all(work);
    fs::create_directories(work);
    // Sized once and never resized, because the parallel jobs hold references to its elements and
    // write to them by index.
    std::vector<CorpusFile> corpus(paths.size());
    const std::size_t shards = std::min<std::size_t>(paths.size(), threads * 4);
    parallel(shards, [&](std::size_t s) {
        // Neighbouring shards share a boundary, so no path is lost or listed twice: 10 paths in 4
        // shards give 0 to 2, 2 to 5, 5 to 7 and 7 to 10, the end excluded.
        const std::size_t first = paths.size() * s / shards, last = paths.size() * (s + 1) / shards;
        ::quorvale::testing::RunPhpListScript(
            Script, paths, first, last - first, work / ("list" + std::to_string(s) + ".txt"),
            [&](std::size_t file, bool read) { corpus[file].Read = read; },
            [&](std::size_t file, char kind, std::istringstream& fields) {
                Listed name{kind, -1, {}, {}};
                fields >> name.Byte >> name.Name >> name.Fallback;
                corpus[file].Names.push_back(std::move(name));
            });
    });
    // Each file is parsed into a project of its own; the search takes files of any project.
    parallel(paths.size(), [&](std::size_t i) {
        CorpusFile& file = corpus[i];
        file.Path = paths[i];
        // Binary mode keeps the bytes as they are on disk, which the script's byte offsets depend
        // on.
        std::ifstream in(paths[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!file.Read || !text::IsValidUtf8(bytes))
            return;
        file.Project = testing::TestProject::Create();
        // A file the parser throws on drops out of the comparison instead of ending it for all the
        // others.
        try {
            file.File = file.Project->Add(text::Utf8ToUtf16(paths[i]), text::Utf8ToUtf16(bytes));
        } catch (const std::exception&) {
            file.File.reset();
            return;
        }
        // In a text starting with `é$a`, the `é` takes two bytes but one UTF-16 unit, so byte 2
        // maps to offset 1.
        file.Offsets = Utf16Offsets(bytes);
        // The text is lexed a second time just to collect the doc comment spans, which come out in
        // source order.
        codesense::parser::TokensBuffer buffer(
            std::make_shared<text::snapshot::TextSnap>(nullptr, text::Utf8ToUtf16(bytes), 0),
            syntax::LanguageFeatures::PhpLevel84);
        for (const auto& token : buffer.AllTokens())
            if (token.Token == syntax::Tokens::T_DOC_COMMENT)
                file.DocComments.push_back(token.Span);
        file.Words = Words(bytes);
    });

    // The names: declared types and functions of the framework, constants from both.
    std::vector<Searched> searched;
    // The prefix T, F or K lets a class and a function of the same name both be searched. Types
    // and functions are folded to lower case; constants are not, since PHP tells them apart by
    // case.
    std::set<std::u16string> seen;
    std::size_t types = 0, functions = 0, constants = 0;
    for (const CorpusFile& file : corpus) {
        if (!file.File)
            continue;
        const GlobalCode* root = &file.File->Root();
        const bool framework = file.Path.starts_with("/usr/share/php/Illuminate/");
        if (framework) {
            // The cast leaves out anonymous classes. The insert is part of the condition, so a
            // type declared in several files is searched once.
            for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(root))
                if (NodeCast<NamedTypeDecl>(type) && seen.insert(u"T" + Lower16(type->QualifiedName().ToString())).second) {
                    searched.push_back({type->QualifiedName().ToString(), NodeKind::Type});
                    ++types;
                }
            for (FunctionDecl* function : nodes::AstHelpers::GetDeclaredFunctions(root)) {
                const syntax::QualifiedName name = controlflow::NameUtils::MakeQualifiedName(
                    function->Name().Name(), LookupContainingElement<NamespaceDecl>(function));
                // The cap is tested before the insert, so names beyond the first 200 never enter
                // `seen`.
                if (functions < 200 && seen.insert(u"F" + Lower16(name.ToString())).second) {
                    searched.push_back({name.ToString(), NodeKind::Function});
                    ++functions;
                }
            }
        }
        for (const nodes::ConstantDeclarationInfo& constant : nodes::AstHelpers::GetDeclaredConstants(root)) {
            syntax::QualifiedName name;
            syntax::Span span;
            Expression* value = nullptr;
            php::ast::docblock::IDocBlock* doc = nullptr;
            // Constants whose name can't be worked out without a type provider are passed over and
            // don't use up the cap of 100.
            if (constants < 100 && constant.TryResolveConstant(nullptr, name, span, value, doc) &&
                seen.insert(u"K" + name.ToString()).second) {
                searched.push_back({name.ToString(), NodeKind::Constant});
                ++constants;
            }
        }
    }
    // Without these floors, a corpus that parsed badly would leave few names to compare and the
    // test would pass on almost nothing.
    ASSERT_GT(types, 500u);
    ASSERT_GT(functions, 50u);

    std::vector<Outcome> outcomes(searched.size());
    parallel(searched.size(), [&](std::size_t n) {
        const Searched& element = searched[n];
        const syntax::QualifiedName name = syntax::QualifiedName::Parse(element.Name, true);
        // For `App\Item` the base is `item` and the full name `app\item`: the base picks the
        // files, the full name decides which of the script's names match.
        const std::string base = testing::LowerAscii(text::Utf16ToUtf8(name.Name().View()));
        const std::string full = testing::LowerAscii(text::Utf16ToUtf8(element.Name));
        std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files;
        std::vector<std::size_t> indexes;
        // A file that imports the class under an alias still spells the base name in its `use`
        // statement, so this filter keeps it.
        for (std::size_t i = 0; i < corpus.size(); ++i)
            if (corpus[i].File && corpus[i].Words.contains(base)) {
                files.push_back(corpus[i].File);
                indexes.push_back(i);
            }
        Outcome& outcome = outcomes[n];
        // Also protects `indexes.front()` below, which needs at least one file.
        if (files.empty())
            return;
        // The element is given by name alone, with an invalid span, so the first file serves as
        // its home whether or not it declares the name.
        const implementation::NodeInfo info(corpus[indexes.front()].File, nullptr, element.Name, {}, element.Kind,
                                            syntax::Span::Invalid());
        // Pairs of corpus index and UTF-16 offset. As sets they fold repeated reports of one
        // place, so the comparison is about places and not counts.
        std::set<std::pair<std::size_t, int32_t>> oursCode, oursDeclared, theirsCode, theirsDeclared;
        // Leads from a reference's file back to its corpus index, as positions in the filtered
        // `files` differ from those in `corpus`.
        std::map<const nodes::GlobalCodeNode*, std::size_t> indexOf;
        for (std::size_t i : indexes)
            indexOf[corpus[i].File.get()] = i;
        for (const NodeReference& reference : RefactoringFactory::FindReferencesAt(files, nullptr, &info)) {
            const std::size_t file = indexOf[reference.File().get()];
            switch (PlaceOf(reference, corpus[file])) {
            case Place::Code:
                // Indefinite references in code are dropped without entering any count.
                if (reference.IsDefinite())
                    oursCode.insert({file, reference.Span().Start()});
                break;
            case Place::Declaration:
                oursDeclared.insert({file, reference.Span().Start()});
                break;
            default:
                ++outcome.Apart;
            }
        }
        const char kind = element.Kind == NodeKind::Type ? 'C' : element.Kind == NodeKind::Function ? 'F' : 'K';
        // The script's names are taken from the same filtered files, so both sides cover the same
        // text.
        for (std::size_t i : indexes)
            for (const Listed& listed : corpus[i].Names) {
                if (listed.Byte < 0 || static_cast<std::size_t>(listed.Byte) >= corpus[i].Offsets.size())
                    continue;
                const int32_t at = corpus[i].Offsets[static_cast<std::size_t>(listed.Byte)];
                const bool named = testing::LowerAscii(listed.Name) == full;
                // A call `make()` in namespace `App` is listed as `App\make` with the fallback
                // `make`, so it counts when either of the two is searched.
                if (listed.Kind == kind &&
                    (named || (kind == 'F' && listed.Fallback != "-" && testing::LowerAscii(listed.Fallback) == full)))
                    theirsCode.insert({i, at});
                else if (listed.Kind == 'D' && named && kind != 'K')
                    theirsDeclared.insert({i, at});
            }
        outcome.Code = theirsCode.size();
        outcome.Declarations = theirsDeclared.size();
        // Checks both directions but stops at 4 entries in total. Four places found only by our
        // search leave no room for the oracle's.
        const auto compare = [&](const auto& ours, const auto& theirs, const char* what) {
            for (const auto& [file, at] : ours)
                if (!theirs.contains({file, at}) && outcome.Differences.size() < 4)
                    outcome.Differences.push_back(std::string("only ours, ") + what + " at " + corpus[file].Path + ":" +
                                                  std::to_string(at));
            for (const auto& [file, at] : theirs)
                if (!ours.contains({file, at}) && outcome.Differences.size() < 4)
                    outcome.Differences.push_back(std::string("only PHP-Parser's, ") + what + " at " +
                                                  corpus[file].Path + ":" + std::to_string(at));
        };
        compare(oursCode, theirsCode, "code");
        // The script's D lines cover classes and functions, so there is nothing to hold constant
        // declarations against.
        if (kind != 'K')
            compare(oursDeclared, theirsDeclared, "declaration");
    });

    std::size_t code = 0, declarations = 0, apart = 0, differing = 0;
    for (std::size_t n = 0; n < searched.size(); ++n) {
        const Outcome& o = outcomes[n];
        code += o.Code;
        declarations += o.Declarations;
        apart += o.Apart;
        if (o.Differences.empty())
            continue;
        // Only the first 25 names are printed, but the counter runs on, so the expectation below
        // states the full number.
        if (++differing <= 25) {
            std::string all;
            for (const auto& d : o.Differences)
                all += "\n    " + d;
            ADD_FAILURE() << text::Utf16ToUtf8(searched[n].Name) << ":" << all;
        }
    }
    EXPECT_GT(code, 1000u);
    EXPECT_EQ(differing, 0u) << "of " << searched.size() << " names";
    std::cout << "[ references ] " << corpus.size() << " files, " << types << " types, " << functions
              << " functions, " << constants << " constants; " << code << " code references, " << declarations
              << " declarations, " << apart << " in use statements, doc comments and strings; " << differing
              << " names differ\n";
}

} // namespace
} // namespace quorvale::php::refactoring
