// Variable and named-argument search against PHP-Parser on real code, through
// tools/oracles/scoped_names.php: the definite occurrences of local and
// global variables equal the oracle's variables of the same scope (arrow
// functions share the outer scope except for their parameters, closures see
// only their `use` list, `global` statements reach the global scope); the
// named arguments found for the parameters of functions and constructors
// equal the oracle's arguments whose callee is that function, or a class
// whose `new` runs that constructor; and the `use` items reported for class
// names equal the oracle's items with their aliases. The corpus: the Laravel
// framework and a 1,000-file sample of MediaWiki, in one project. (Packaged
// code hardly names arguments yet: all of /usr/share/php has three, none of
// them for a parameter declared there, so that comparison mostly holds the
// line; the unit tables carry the cases.)
#include "OracleCorpus.h"
#include "OracleAvailability.h"
#include "RefactoringTestSupport.h"
#include "ScriptOutput.h"

#include "nodes/AstHelpers.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/visitors/FindNodeVisitor.h"
#include "refactoring/visitors/FindVariablesVisitor.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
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

// The path comes from the source directory set at compile time and does not depend on where the
// test is started.
const fs::path Script = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "scoped_names.php";

using Place = std::pair<std::size_t, int32_t>; // file, UTF-16 offset

// One named argument in a call. In the matching below, `Kind` F goes with a function call, W with
// `new` and S with a static call, whose `Callee` has the form `Class::method`. `Fallback` is "-"
// when there is none.
struct NamedArgument {
    int64_t Byte;
    std::string Name, Kind, Callee, Fallback;
};
// One imported name. `Byte` and `AliasByte` are byte offsets into the file, and `AliasByte` is -1
// when the item has no alias.
struct UseItem {
    std::string Kind, Name, Alias;
    int64_t Byte, AliasByte;
};
// What the script says about a file, next to our own parse of it. `File` is null for files that
// were unreadable, not UTF-8 or rejected by the parser, and every test skips those.
struct CorpusFile {
    std::string Path;
    bool Read = false;
    std::vector<std::tuple<std::string, int64_t, std::string>> Variables; // scope, byte, name
    std::vector<NamedArgument> Arguments;
    std::vector<UseItem> Uses;
    std::vector<std::tuple<std::string, std::string, bool>> Classes; // class, parent, has constructor
    // Kept after the parallel step because the parse into the shared project comes later and takes
    // its text from here.
    std::string Bytes;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
    // Left empty for files that are unreadable or not UTF-8; the parse loop takes that as its sign
    // to skip them.
    std::vector<int32_t> Offsets;
    std::unordered_set<std::string> Words;
    std::vector<syntax::Span> DocComments;
};

bool InDocComment(const CorpusFile& file, syntax::Span span) {
    return testing::InDocComment(file.DocComments, span);
}
std::vector<std::string> Corpus() {
    return testing::FrameworkAndMediaWiki(1000);
}


// Names at most three places of ours, then the oracle's until the shared counter reaches six. The
// counter also moves for places that are not printed: with 5 only ours, three are shown and one of
// the oracle's. Equal sets give an empty text.
std::string Differences(const std::set<Place>& ours, const std::set<Place>& theirs,
                        const std::vector<CorpusFile>& corpus) {
    std::string text;
    int shown = 0;
    for (const Place& p : ours)
        if (!theirs.contains(p) && shown++ < 3)
            text += "\n    only ours at " + corpus[p.first].Path + ":" + std::to_string(p.second);
    for (const Place& p : theirs)
        if (!ours.contains(p) && shown++ < 6)
            text += "\n    only PHP-Parser's at " + corpus[p.first].Path + ":" + std::to_string(p.second);
    return text;
}

// The corpus is expensive to build, so it is made once for the suite and then only read by the
// tests, which lets their parallel jobs use it without locks.
class ReferenceSearchScopesOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves `corpus_` null, which `SetUp` later turns into a message for each test.
        if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php") ||
            std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
            return;
        const std::vector<std::string> paths = Corpus();
        // Null and empty mean different things here: null says the tools are absent, an empty
        // vector says no PHP files were found. The vector is not resized afterwards, as the jobs
        // write to its elements by index.
        corpus_ = new std::vector<CorpusFile>(paths.size());
        std::vector<CorpusFile>& corpus = *corpus_;
        const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "scopes";
        fs::remove_all(work);
        fs::create_directories(work);
        const std::size_t shards = std::min<std::size_t>(paths.size(), 32);
        Parallel(shards, [&](std::size_t s) {
            // The end of one shard is the start of the next, so 7 paths in 2 shards split into 0
            // to 3 and 3 to 7.
            const std::size_t first = paths.size() * s / shards, last = paths.size() * (s + 1) / shards;
            ::quorvale::testing::RunPhpListScript(
                Script, paths, first, last - first, work / ("list" + std::to_string(s) + ".txt"),
                [&](std::size_t file, bool read) { corpus[file].Read = read; },
                [&](std::size_t file, char kind, std::istringstream& fields) {
                    // The leading letter tells which fields follow: V a variable, N a named
                    // argument, U a use item, X a class. Lines with another letter are passed
                    // over.
                    CorpusFile& f = corpus[file];
                    if (kind == 'V') {
                        std::string scope, name;
                        int64_t byte = -1;
                        // The scope has to contain a colon. A scope `2:g` in a shard whose third
                        // file is corpus file 70 becomes `70:g`; left as it was, it would collide
                        // with file 2 of every other shard.
                        fields >> scope >> byte >> name;
                        // The script numbers files within its own list.
                        scope = std::to_string(file) + scope.substr(scope.find(':'));
                        f.Variables.emplace_back(scope, byte, name);
                    } else if (kind == 'N') {
                        NamedArgument a;
                        fields >> a.Byte >> a.Name >> a.Kind >> a.Callee >> a.Fallback;
                        f.Arguments.push_back(std::move(a));
                    } else if (kind == 'U') {
                        UseItem u;
                        std::string aliasByte;
                        // The alias offset is read as text because it may be "-". Reading that
                        // into a number would put the stream in a failed state and the alias after
                        // it would be lost.
                        fields >> u.Kind >> u.Byte >> u.Name >> aliasByte >> u.Alias;
                        u.AliasByte = aliasByte == "-" ? -1 : std::stoll(aliasByte);
                        f.Uses.push_back(std::move(u));
                    } else if (kind == 'X') {
                        std::string name, parent;
                        int constructor = 0;
                        fields >> name >> parent >> constructor;
                        f.Classes.emplace_back(name, parent, constructor != 0);
                    }
                });
        });
        // Everything that touches a single file runs in parallel here. Adding files to the shared
        // project is left for the plain loop below.
        Parallel(paths.size(), [&](std::size_t i) {
            CorpusFile& file = corpus[i];
            file.Path = paths[i];
            std::ifstream in(paths[i], std::ios::binary);
            file.Bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Returning before `Offsets` is filled is what keeps the file out of the parse loop.
            if (!file.Read || !text::IsValidUtf8(file.Bytes))
                return;
            file.Offsets = Utf16Offsets(file.Bytes);
            file.Words = Words(file.Bytes);
            // A separate lexer pass that only gathers the doc comment spans, in source order, for
            // `InDocComment`.
            codesense::parser::TokensBuffer buffer(
                std::make_shared<text::snapshot::TextSnap>(nullptr, text::Utf8ToUtf16(file.Bytes), 0),
                syntax::LanguageFeatures::PhpLevel84);
            for (const auto& token : buffer.AllTokens())
                if (token.Token == syntax::Tokens::T_DOC_COMMENT)
                    file.DocComments.push_back(token.Span);
        });
        // One project, so that `new` finds inherited constructors across files.
        project_ = new std::shared_ptr<testing::TestProject>(testing::TestProject::Create());
        for (CorpusFile& file : corpus)
            if (!file.Offsets.empty())
                try {
                    // Runs on one thread, since all files go into the same project.
                    file.File = (*project_)->Add(text::Utf8ToUtf16(file.Path), text::Utf8ToUtf16(file.Bytes));
                } catch (const std::exception&) {
                    // The tests see a rejected file as null and skip it, along with what the
                    // script reported for it.
                    file.File.reset();
                }
    }
    // Deleting null is allowed, so this also works when the setup returned early. The corpus goes
    // first, so its references to the trees are released while the project is still there.
    static void TearDownTestSuite() {
        delete corpus_;
        delete project_;
        // Back to null, so that a repeated run of the suite whose setup returns early does not
        // find the old pointers.
        corpus_ = nullptr;
        project_ = nullptr;
    }
    void SetUp() override {
        if (!corpus_)
            QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser) or the php CLI is not installed");
        if (corpus_->empty())
            QV_ORACLE_UNAVAILABLE("no PHP corpus under /usr/share");
    }

    // Gives -1 for a negative or too large byte offset. The sign is tested before the cast, which
    // would turn -1 into a huge index.
    static int32_t Utf16(const CorpusFile& file, int64_t byte) {
        return byte >= 0 && static_cast<std::size_t>(byte) < file.Offsets.size()
                   ? file.Offsets[static_cast<std::size_t>(byte)]
                   : -1;
    }
    /// The parsed files whose text holds the word, in corpus order.
    static std::vector<std::shared_ptr<const nodes::project::IFileInfo>> FilesWith(const std::string& word,
                                                                                   std::vector<std::size_t>& indexes) {
        // `indexes` grows in step with `files` and must come in empty, or the positions that
        // `IndexOf` relies on no longer match. An empty word selects every parsed file.
        std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files;
        for (std::size_t i = 0; i < corpus_->size(); ++i)
            if ((*corpus_)[i].File && (word.empty() || (*corpus_)[i].Words.contains(word))) {
                files.push_back((*corpus_)[i].File);
                indexes.push_back(i);
            }
        return files;
    }
    // Finds the reference's file by identity and returns its corpus index, not its position in
    // `files`. The largest `size_t` stands for a file that isn't in the list.
    static std::size_t IndexOf(const std::vector<std::size_t>& indexes,
                               const std::vector<std::shared_ptr<const nodes::project::IFileInfo>>& files,
                               const NodeReference& reference) {
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i].get() == static_cast<const nodes::project::IFileInfo*>(reference.File().get()))
                return indexes[i];
        return static_cast<std::size_t>(-1);
    }

    // Written by the suite's setup and teardown only.
    static std::vector<CorpusFile>* corpus_;
    static std::shared_ptr<testing::TestProject>* project_;
};

std::vector<CorpusFile>* ReferenceSearchScopesOracleTest::corpus_ = nullptr;
std::shared_ptr<testing::TestProject>* ReferenceSearchScopesOracleTest::project_ = nullptr;

// Groups the script's variables by scope and name, picks an even sample, then starts our search at
// the first place of each and compares the two sets of places.
TEST_F(ReferenceSearchScopesOracleTest, VariablesAgreeWithTheirScopes) {
    const std::vector<CorpusFile>& corpus = *corpus_;
    // The oracle's variables: scope and name to their places; global ones across files.
    std::map<std::pair<std::string, std::string>, std::set<Place>> variables;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        if (!corpus[i].File)
            continue;
        for (const auto& [scope, byte, name] : corpus[i].Variables) {
            // All global scopes fold into the key `g`, so `$count` in `4:g` and in `9:g` is one
            // variable with places in both files. Other scopes keep their file number and stay
            // separate.
            const bool global = scope.ends_with(":g");
            variables[{global ? std::string("g") : scope, name}].insert({i, Utf16(corpus[i], byte)});
        }
    }
    // The map is sorted, so both lists, and the sample taken from them, are the same on every run
    // over the same corpus.
    std::vector<std::pair<std::string, std::string>> locals, globals;
    for (const auto& [key, places] : variables)
        (key.first == "g" ? globals : locals).push_back(key);
    // PHP makes these variables visible in every scope, so they have no global scope of their own
    // that the two sides could be compared on.
    std::erase_if(globals, [](const auto& key) {
        static const std::set<std::string> super = {"GLOBALS", "_SERVER", "_GET",     "_POST", "_FILES",
                                                    "_COOKIE", "_SESSION", "_REQUEST", "_ENV"};
        return super.contains(key.second);
    });
    // Takes evenly spaced entries: 700 keys with a count of 300 give a step of 2 and the indexes
    // 0, 2 and so on up to 598. A list shorter than the count is kept whole.
    const auto sample = [](std::vector<std::pair<std::string, std::string>>& list, std::size_t count) {
        std::vector<std::pair<std::string, std::string>> chosen;
        const std::size_t step = std::max<std::size_t>(1, list.size() / count);
        for (std::size_t i = 0; i < list.size() && chosen.size() < count; i += step)
            chosen.push_back(list[i]);
        list = std::move(chosen);
    };
    sample(locals, 300);
    sample(globals, 50);
    std::vector<std::pair<std::string, std::string>> chosen = locals;
    chosen.insert(chosen.end(), globals.begin(), globals.end());

    // One slot per job, so failures need no lock and are reported in the order of the sample.
    std::vector<std::string> failures(chosen.size());
    std::atomic<std::size_t> occurrences{0}, compared{0};
    Parallel(chosen.size(), [&](std::size_t n) {
        const auto& key = chosen[n];
        // `at` only reads, whereas `[]` could insert into a map that all the jobs share.
        const std::set<Place>& theirs = variables.at(key);
        // A key exists only because a place was inserted for it, so the set has a first element:
        // the lowest offset in the lowest file.
        const auto [fileIndex, offset] = *theirs.begin();
        const CorpusFile& file = corpus[fileIndex];
        // One past the offset of the dollar sign, so the caret lies within the name.
        auto info = visitors::FindNodeVisitor::FindNodeAt(file.File, offset + 1, nullptr, true);
        if (!info || (info->NodeKind() != NodeKind::LocalVariable && info->NodeKind() != NodeKind::GlobalVariable))
            return; // a promoted constructor parameter is a property
        const bool global = key.first == "g";
        std::vector<std::size_t> indexes;
        // Globals are looked for in every file that contains the word. The word is lower-cased for
        // the lookup, which can let in files with `$Count` for `$count` but drops none that
        // matter.
        auto files = global ? FilesWith(testing::LowerAscii(key.second), indexes)
                            : std::vector<std::shared_ptr<const nodes::project::IFileInfo>>{file.File};
        // `FilesWith` did not run for a local variable, so the list that `IndexOf` reads is set by
        // hand to match the single file.
        if (!global)
            indexes = {fileIndex};
        std::set<Place> ours;
        for (const NodeReference& reference :
             global ? RefactoringFactory::FindReferencesAt(files, nullptr, info.get())
                    : visitors::FindVariablesVisitor::FindInScope(nullptr, info.get())) {
            const std::size_t at = IndexOf(indexes, files, reference);
            // The script's side is variables written with a dollar sign in code, so indefinite
            // matches, names without the dollar, indirect uses and doc comments are dropped. The
            // test for an unknown file must stand before `InDocComment`, because that call indexes
            // `corpus` with `at`.
            if (!reference.IsDefinite() || !reference.IncludesDollar() || NodeCast<IndirectVarUse>(reference.Element()) ||
                at == static_cast<std::size_t>(-1) || InDocComment(corpus[at], reference.Span()))
                continue;
            ours.insert({at, reference.Span().Start()});
        }
        // Counts only variables that got past the kind check, so it may be lower than the size of
        // the sample.
        ++compared;
        occurrences += theirs.size();
        if (ours != theirs)
            failures[n] = "$" + key.second + " (" + (global ? "global" : "scope " + key.first) + ")" +
                          Differences(ours, theirs, corpus);
    });
    std::size_t failed = 0;
    for (const std::string& failure : failures)
        if (!failure.empty() && ++failed <= 25)
            ADD_FAILURE() << failure;
    // Guards against a pass in which the kind check turned nearly all of the 350 possible
    // variables away.
    EXPECT_GT(compared.load(), 250u);
    EXPECT_EQ(failed, 0u) << "of " << compared.load() << " variables";
    std::cout << "[ variables ] " << locals.size() << " local and " << globals.size() << " global variables, "
              << compared.load() << " compared, " << occurrences.load() << " occurrences, " << failed << " differ\n";
}

TEST_F(ReferenceSearchScopesOracleTest, NamedArgumentsOfFunctionsAndConstructors) {
    const std::vector<CorpusFile>& corpus = *corpus_;
    // Classes, their parents and whether they declare a constructor.
    std::map<std::string, std::pair<std::string, bool>> classes;
    // `emplace` keeps the first entry when a class name is declared in several files. Names and
    // parents are lower-cased, as PHP ignores case in class names.
    for (const CorpusFile& file : corpus)
        for (const auto& [name, parent, constructor] : file.Classes)
            classes.emplace(testing::LowerAscii(name), std::pair{testing::LowerAscii(parent), constructor});
    // The classes whose `new` runs the constructor of `owner`.
    const auto runs = [&](const std::string& created, const std::string& owner) {
        // Climbs from the created class until it meets `owner` or a class with a constructor of
        // its own. With C extending B extending A and only A declaring one, `new C` reaches A and
        // counts. If B declares one too, the walk ends at B with false.
        std::string at = created;
        // The limit ends the walk if the recorded parents form a circle, which duplicate class
        // names could cause.
        for (int depth = 0; depth < 32; ++depth) {
            if (at == owner)
                return true;
            auto found = classes.find(at);
            // A class the corpus doesn't declare ends the walk as well, since nothing is known of
            // its parents.
            if (found == classes.end() || found->second.second)
                return false;
            at = found->second.first;
        }
        return false;
    };
    // `Routine` points into the tree held by the corpus file, so a target is valid as long as the
    // corpus is.
    struct Target {
        std::size_t File;
        const LangElement* Routine;
        std::string Name; // function or class, lower case
        bool Constructor;
    };
    // Routines that calls name arguments of come first, so the comparison meets real arguments.
    std::set<std::string> called;
    for (const CorpusFile& file : corpus)
        for (const NamedArgument& argument : file.Arguments) {
            called.insert(testing::LowerAscii(argument.Callee));
            // Constructor targets go by the class name alone, so `Item::__construct` has to enter
            // `item` too or the class would not be recognised as called.
            if (const std::size_t at = argument.Callee.find("::"); at != std::string::npos)
                called.insert(testing::LowerAscii(argument.Callee.substr(0, at)));
            if (argument.Fallback != "-")
                called.insert(testing::LowerAscii(argument.Fallback));
        }
    std::vector<Target> targets;
    // Both counters run on across the two passes, so the second pass, over routines without named
    // arguments, only fills what the first left of the 50 places each.
    std::size_t functions = 0, constructors = 0;
    for (const bool namedOnly : {true, false})
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            if (!corpus[i].File)
                continue;
            const GlobalCode* root = &corpus[i].File->Root();
            for (FunctionDecl* function : nodes::AstHelpers::GetDeclaredFunctions(root)) {
                const auto name = testing::LowerAscii(text::Utf16ToUtf8(controlflow::NameUtils::MakeQualifiedName(
                    function->Name().Name(), LookupContainingElement<NamespaceDecl>(function)).ToString()));
                // A routine without parameters has nothing to search. The equality with
                // `namedOnly` puts each declaration in exactly one of the two passes.
                if (functions < 50 && !function->Signature().Parameters.empty() &&
                    called.contains(name) == namedOnly) {
                    targets.push_back({i, function, name, false});
                    ++functions;
                }
            }
            for (TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(root)) {
                MethodDecl* constructor = nodes::AstHelpers::LookupConstructMethod(type);
                // Anonymous classes are left out because a target needs a name to be matched by.
                if (constructors >= 50 || !constructor || !NodeCast<NamedTypeDecl>(type) ||
                    constructor->Signature().Parameters.empty())
                    continue;
                const std::string name = testing::LowerAscii(text::Utf16ToUtf8(type->QualifiedName().ToString()));
                if (called.contains(name) == namedOnly) {
                    targets.push_back({i, constructor, name, true});
                    ++constructors;
                }
            }
        }
    std::vector<std::string> failures(targets.size());
    std::atomic<std::size_t> arguments{0}, parameters{0};
    Parallel(targets.size(), [&](std::size_t n) {
        const Target& target = targets[n];
        const CorpusFile& file = corpus[target.File];
        // The part after the last backslash: `app\make` gives `make`, and a name without a
        // namespace is taken whole.
        const std::string base = target.Name.substr(target.Name.rfind('\\') == std::string::npos
                                                        ? 0
                                                        : target.Name.rfind('\\') + 1);
        std::vector<std::size_t> indexes;
        // For a constructor every parsed file is searched, as `new` may name a subclass and the
        // file then need not contain the class's own name.
        auto files = FilesWith(target.Constructor ? std::string() : base, indexes);
        for (FormalParam* parameter : helpers::AstUtils::ParametersOf(target.Routine)) {
            // A promoted parameter is a property as well, and the search below is for local
            // variables.
            if (!parameter || parameter->IsConstructorProperty())
                continue;
            auto info = visitors::FindNodeVisitor::FindNodeAt(file.File, parameter->NameSpan().Start() + 1, nullptr,
                                                             true);
            // The named-argument search starts from the parameter as a local variable, so a
            // parameter the finder reports as anything else is not compared.
            if (!info || info->NodeKind() != NodeKind::LocalVariable)
                continue;
            const std::string name = text::Utf16ToUtf8(parameter->Name().View());
            std::set<Place> ours, theirs;
            for (const NodeReference& reference :
                 visitors::FindVariablesVisitor::FindNamedArguments(files, nullptr, info.get()))
                if (reference.IsDefinite())
                    ours.insert({IndexOf(indexes, files, reference), reference.Span().Start()});
            // Only the files handed to our search count, so the script has no places our side
            // could not have seen.
            for (std::size_t i : indexes)
                for (const NamedArgument& argument : corpus[i].Arguments) {
                    // Compared with its case, since PHP tells `size:` from `Size:`.
                    if (argument.Name != name)
                        continue;
                    const std::string callee = testing::LowerAscii(argument.Callee);
                    // For a constructor, `new` counts when it ends up running that constructor,
                    // and a static call only when it names `__construct` on the class itself. For
                    // a function, the full name or the global fallback will do: `make(size: 1)`
                    // inside `App` can reach either `app\make` or `make`.
                    const bool matches =
                        target.Constructor
                            ? (argument.Kind == "W" && runs(callee, target.Name)) ||
                                  (argument.Kind == "S" && callee == target.Name + "::__construct")
                            : argument.Kind == "F" && (callee == target.Name || testing::LowerAscii(argument.Fallback) == target.Name);
                    if (matches)
                        theirs.insert({i, Utf16(corpus[i], argument.Byte)});
                }
            ++parameters;
            arguments += theirs.size();
            // Only the first differing parameter of a routine is described, so the final number
            // counts routines and not parameters.
            if (ours != theirs && failures[n].empty())
                failures[n] = target.Name + " $" + name + Differences(ours, theirs, corpus);
        }
    });
    std::size_t failed = 0;
    for (const std::string& failure : failures)
        if (!failure.empty() && ++failed <= 25)
            ADD_FAILURE() << failure;
    // There is no minimum for the arguments met, so the printed totals are the place to see how
    // much was compared.
    EXPECT_EQ(failed, 0u);
    std::cout << "[ named arguments ] " << functions << " functions and " << constructors << " constructors, "
              << parameters.load() << " parameters, " << arguments.load() << " named arguments, " << failed
              << " routines differ\n";
}

// Collects the script's class imports by name, then searches a sample of those names and compares
// only the references that belong to `use` items.
TEST_F(ReferenceSearchScopesOracleTest, UseItemsOfClassNames) {
    const std::vector<CorpusFile>& corpus = *corpus_;
    std::map<std::string, std::set<Place>> items; // lower-case class name to name and alias places
    std::map<std::string, std::string> written;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        if (!corpus[i].File)
            continue;
        for (const UseItem& use : corpus[i].Uses) {
            // Imports of functions and constants carry another letter and are left out.
            if (use.Kind != "C")
                continue;
            auto& places = items[testing::LowerAscii(use.Name)];
            // The key is lower-cased to join different spellings of one class, while the search
            // gets the spelling that was met first.
            written.emplace(testing::LowerAscii(use.Name), use.Name);
            // `use App\Item as It;` adds two places under `app\item`, one for the name and one for
            // `It`. Our search has to report both.
            places.insert({i, Utf16(corpus[i], use.Byte)});
            if (use.AliasByte >= 0)
                places.insert({i, Utf16(corpus[i], use.AliasByte)});
        }
    }
    std::vector<std::string> names;
    for (const auto& [name, places] : items)
        names.push_back(name);
    // With 500 names the step is 2 and the sample runs from index 0 to 398. Below 400 names the
    // step is 1, and the loop stops at 200 names.
    const std::size_t step = std::max<std::size_t>(1, names.size() / 200);
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < names.size() && chosen.size() < 200; i += step)
        chosen.push_back(names[i]);
    std::vector<std::string> failures(chosen.size());
    std::atomic<std::size_t> reported{0};
    Parallel(chosen.size(), [&](std::size_t n) {
        const std::string& name = written.at(chosen[n]);
        const std::string base = testing::LowerAscii(name.substr(name.rfind('\\') == std::string::npos ? 0 : name.rfind('\\') + 1));
        std::vector<std::size_t> indexes;
        auto files = FilesWith(base, indexes);
        // The first file is needed below as the element's home, so an empty list ends the job
        // here.
        if (files.empty())
            return;
        // `FilesWith` returns the general file interface, but `NodeInfo` is built with the parsed
        // node. The cast holds because the corpus stores only such nodes.
        auto first = std::static_pointer_cast<const nodes::GlobalCodeNode>(files.front());
        const implementation::NodeInfo info(first, nullptr, text::Utf8ToUtf16(name), {}, NodeKind::Type,
                                            syntax::Span::Invalid());
        std::set<Place> ours;
        // Type hints, `new` expressions and other mentions of the class come back too; `UseItem`
        // keeps just the imports.
        for (const NodeReference& reference : RefactoringFactory::FindReferencesAt(files, nullptr, &info))
            if (reference.UseItem())
                ours.insert({IndexOf(indexes, files, reference), reference.Span().Start()});
        // Adds up what our search reported, not the script's items, so a sudden fall in the
        // printed total points to the search.
        reported += ours.size();
        if (ours != items.at(chosen[n]))
            failures[n] = name + Differences(ours, items.at(chosen[n]), corpus);
    });
    std::size_t failed = 0;
    for (const std::string& failure : failures)
        if (!failure.empty() && ++failed <= 25)
            ADD_FAILURE() << failure;
    EXPECT_EQ(failed, 0u) << "of " << chosen.size() << " class names";
    std::cout << "[ use items ] " << chosen.size() << " class names, " << reported.load() << " reports, " << failed
              << " differ\n";
}

} // namespace
} // namespace quorvale::php::refactoring
