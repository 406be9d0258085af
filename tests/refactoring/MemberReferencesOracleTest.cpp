// Member and implementation search against PHP itself on the Laravel
// framework. tools/oracles/scoped_names.php (PHP-Parser) lists every member
// reached through `$this`, `self`, `static`, `parent` or a class name, with
// the class it is reached through; tools/oracles/class_relations.php loads
// every declared class through the framework's autoloader and prints its
// ancestors and traits as Reflection gives them.
// - Members: for 300 methods, 200 properties and 100 constants that such
//   accesses reach, every access through the declaring class, a subclass or
//   a user of the declaring trait is a definite reference we find (the
//   framework declares 33 class constants; those reached are all taken). What we
//   miss is listed in MemberReferencesOracle.tsv, which fails on a new or a
//   vanished entry (renew with QV_RENEW_MEMBER_ORACLE=1).
// - Implementations: for every interface, abstract class and trait, the
//   named classes we report equal the loadable classes PHP relates to it
//   (`is_subclass_of`, `class_uses`). Anonymous classes have no name PHP
//   lists, so they are left out of the comparison.
#include "OracleAvailability.h"
#include "OracleCorpus.h"
#include "RefactoringTestSupport.h"
#include "ScriptOutput.h"

#include "nodes/AstHelpers.h"
#include "refactoring/NodeInfo.h"
#include "refactoring/RefactoringFactory.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/visitors/FindMemberVisitors.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace quorvale::php::refactoring {
namespace {

namespace fs = std::filesystem;
using testing::LowerAscii;
using testing::Parallel;
using ::quorvale::languageserver::protocol::NodeKind;
using namespace syntax::ast;

const fs::path Scopes = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "scoped_names.php";
const fs::path Relations = fs::path(QV_SOURCE_DIR) / "tools" / "oracles" / "class_relations.php";
// This list is written as well as read: a renewal run replaces it in the source tree.
const fs::path Known = fs::path(QV_SOURCE_DIR) / "tests" / "refactoring" / "MemberReferencesOracle.tsv";
constexpr const char* Autoload = "/usr/share/php/Illuminate/autoload.php";

// One access as the script prints it, its fields separated by white space and read in this order.
// Kind uses the same letters as Member, Byte is an offset into the raw file, and Receiver is the
// class the member is reached through.
struct Access {
    char Kind;
    int64_t Byte;
    std::string Name, Receiver, Enclosing;
};
// One framework file with both views of it: what the PHP script listed and our own parse. File
// stays null when the script could not read it, when it is not valid UTF-8 or when adding it
// throws, and the tests skip such files.
struct CorpusFile {
    std::string Path;
    bool Read = false;
    std::vector<Access> Accesses;
    std::string Bytes;
    std::vector<int32_t> Offsets;
    std::unordered_set<std::string> Words;
    std::shared_ptr<const nodes::GlobalCodeNode> File;
};
// What PHP says of one class. The names are lower case because PHP compares class names without
// case, and the map that holds these relations uses lower-case keys as well.
struct Relation {
    char Kind = 0;
    std::set<std::string> Ancestors, Traits; // lower case
};

// The corpus, the project and PHP's relations are costly to build, so they are made once for the
// suite and shared. The tests only read the corpus and the relations, which lets their parallel
// pieces use both without locks.
class MemberReferencesOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves corpus_ null, which is how SetUp learns that a requirement is
        // missing.
        if (!fs::exists("/usr/share/php/PhpParser/NodeVisitor/NameResolver.php") || !fs::exists(Autoload) ||
            std::system("php -r 'exit(0);' >/dev/null 2>&1") != 0)
            return;
        std::vector<std::string> paths;
        for (const std::string& path : ::quorvale::testing::CorpusFiles(::quorvale::testing::CorpusPaths::Canonical))
            if (path.starts_with("/usr/share/php/Illuminate/"))
                paths.push_back(path);
        // The vector has its full size before the parallel part and is never resized, so each
        // shard can write its own elements by index. It runs parallel to paths: the same index
        // means the same file.
        corpus_ = new std::vector<CorpusFile>(paths.size());
        std::vector<CorpusFile>& corpus = *corpus_;
        const fs::path work = fs::path(QV_BINARY_DIR) / "refactoring-oracle" / "members";
        // Output of an earlier run is removed, so a stale list cannot be taken for a new one.
        fs::remove_all(work);
        fs::create_directories(work);
        const std::size_t shards = std::min<std::size_t>(paths.size(), 16);
        Parallel(shards, [&](std::size_t s) {
            // Each shard ends where the next begins, so no path is left out or read twice even
            // when the division leaves a rest. With 100 paths and 16 shards, shard 0 takes 0 to 5,
            // shard 1 takes 6 to 11, and shard 15 takes 93 to 99.
            const std::size_t first = paths.size() * s / shards, last = paths.size() * (s + 1) / shards;
            ::quorvale::testing::RunPhpListScript(
                Scopes, paths, first, last - first, work / ("list" + std::to_string(s) + ".txt"),
                [&](std::size_t file, bool read) { corpus[file].Read = read; },
                [&](std::size_t file, char kind, std::istringstream& fields) {
                    // Only the rows for member accesses matter here; the script's other rows are
                    // dropped.
                    if (kind != 'M')
                        return;
                    Access a;
                    fields >> a.Kind >> a.Byte >> a.Name >> a.Receiver >> a.Enclosing;
                    corpus[file].Accesses.push_back(std::move(a));
                });
        });
        project_ = new std::shared_ptr<testing::TestProject>(testing::TestProject::Create());
        // The files are added one after another, outside the parallel part, and all go into one
        // project, because the class relations the searches need cross file borders.
        for (std::size_t i = 0; i < paths.size(); ++i) {
            CorpusFile& file = corpus[i];
            file.Path = paths[i];
            std::ifstream in(paths[i], std::ios::binary);
            file.Bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!file.Read || !text::IsValidUtf8(file.Bytes))
                continue;
            // PHP reports positions in bytes while our spans count UTF-16 units. An "é" takes two
            // bytes but one unit, so every position after it differs by one.
            file.Offsets = testing::Utf16Offsets(file.Bytes);
            file.Words = testing::Words(file.Bytes);
            try {
                file.File = (*project_)->Add(text::Utf8ToUtf16(file.Path), text::Utf8ToUtf16(file.Bytes));
            } catch (const std::exception&) {
                // A file that cannot be added drops out of the comparison and does not stop the
                // suite.
                file.File.reset();
            }
        }
        // PHP's view of every declared class, in one run.
        relations_ = new std::unordered_map<std::string, Relation>();
        // The set lists a name once even if several files declare it. Anonymous classes are left
        // out, as PHP could not look them up by name.
        std::set<std::string> names;
        for (const CorpusFile& file : corpus)
            if (file.File)
                for (const TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file.File->Root()))
                    if (NodeCast<NamedTypeDecl>(type))
                        names.insert(text::Utf16ToUtf8(type->QualifiedName().ToString()));
        {
            // The inner block closes the stream, so the list is fully written before PHP opens it.
            std::ofstream list(work / "classes.txt");
            for (const std::string& name : names)
                list << name << '\n';
        }
        // The memory limit is lifted because one process loads all the classes, and the error
        // stream is discarded so that warnings cannot mix with the rows.
        std::istringstream lines(::quorvale::testing::ReadCommandOutput(
            "php -d memory_limit=-1 '" + Relations.string() + "' '" + Autoload + "' '" +
            (work / "classes.txt").string() + "' </dev/null 2>/dev/null"));
        // Turns "A,B" into the entries a and b. A lone "-" means an empty list: a field left blank
        // would be skipped by the stream extraction, and the next field would slide into its
        // place.
        const auto split = [](const std::string& list, std::set<std::string>& into) {
            if (list == "-")
                return;
            std::stringstream items(list);
            for (std::string item; std::getline(items, item, ',');)
                into.insert(LowerAscii(item));
        };
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string tag, name, ancestors, traits;
            char kind = 0;
            fields >> tag >> name >> kind >> ancestors >> traits;
            // Anything else the loaded code may print lacks this tag and is passed over.
            if (tag != "C")
                continue;
            Relation& relation = (*relations_)[LowerAscii(name)];
            relation.Kind = kind;
            split(ancestors, relation.Ancestors);
            split(traits, relation.Traits);
        }
    }
    // Deleting null does nothing, so this also suits a suite whose setup returned early.
    static void TearDownTestSuite() {
        delete corpus_;
        delete project_;
        delete relations_;
        corpus_ = nullptr;
        project_ = nullptr;
        relations_ = nullptr;
    }
    void SetUp() override {
        // The null test has to come first, as the second condition dereferences both pointers.
        if (!corpus_)
            QV_ORACLE_UNAVAILABLE("PHP-Parser (Debian package php-parser), the framework or the php CLI is missing");
        // PHP can be present and still load hardly any classes. Comparing against so few relations
        // would say little, hence the lower bound.
        if (corpus_->empty() || relations_->size() < 500)
            QV_ORACLE_UNAVAILABLE("the framework's classes do not load");
    }

    /// The classes a member of `owner` is reached through: itself, its
    /// descendants and the users of a trait (through their ancestors too).
    static bool Reaches(const std::string& owner, const std::string& receiver) {
        if (owner == receiver)
            return true;
        // A receiver PHP did not load has no known relatives, so it reaches only its own members.
        auto found = relations_->find(receiver);
        if (found == relations_->end())
            return false;
        if (found->second.Ancestors.contains(owner) || found->second.Traits.contains(owner))
            return true;
        // This covers a trait used further up. If C extends B and B uses T, T need not be in the
        // list of C, but B is among its ancestors and lists T, so a member of T is reached through
        // C.
        for (const std::string& ancestor : found->second.Ancestors)
            if (auto up = relations_->find(ancestor); up != relations_->end() && up->second.Traits.contains(owner))
                return true;
        return false;
    }
    // Converts a byte position of the script into the UTF-16 offset our spans use. In
    // "self::$count" the script's position 6 is the dollar sign, so the result is 7, where the
    // name starts.
    static int32_t Utf16(const CorpusFile& file, int64_t byte) {
        // A static property's name is compared without its "$".
        if (byte >= 0 && static_cast<std::size_t>(byte) < file.Bytes.size() && file.Bytes[byte] == '$')
            ++byte;
        // A position outside the file gives -1 and is not looked up.
        return byte >= 0 && static_cast<std::size_t>(byte) < file.Offsets.size() ? file.Offsets[byte] : -1;
    }
    // Line numbers start at 1, and only the line breaks before the byte are counted. The byte must
    // lie within the file.
    static int LineOf(const CorpusFile& file, int64_t byte) {
        return 1 + static_cast<int>(std::count(file.Bytes.begin(), file.Bytes.begin() + byte, '\n'));
    }

    // These are pointers so that null can express that the suite was not set up.
    static std::vector<CorpusFile>* corpus_;
    static std::shared_ptr<testing::TestProject>* project_;
    static std::unordered_map<std::string, Relation>* relations_;
};

std::vector<CorpusFile>* MemberReferencesOracleTest::corpus_ = nullptr;
std::shared_ptr<testing::TestProject>* MemberReferencesOracleTest::project_ = nullptr;
std::unordered_map<std::string, Relation>* MemberReferencesOracleTest::relations_ = nullptr;

// A declared member in two spellings: the narrow strings are compared with PHP's output, and the
// UTF-16 ones, in the case of the source, go into the search. File is an index into the corpus.
struct Member {
    char Kind; // m, p, c
    std::string Owner, Name; // owner lower case
    std::u16string OwnerName, MemberName;
    bool Private;
    std::size_t File;
};

using helpers::AstUtils;
constexpr auto IsPrivate = &AstUtils::IsPrivate;

// The declared members are matched with PHP's accesses by name and class, an even sample of them
// is searched in parallel, and each access the search does not report as definite becomes a line
// of text. Those lines are then compared with the stored list in both directions, so an
// improvement has to be recorded just as a regression does.
TEST_F(MemberReferencesOracleTest, AccessesThroughTheClassOrASubclassAreDefiniteReferences) {
    const std::vector<CorpusFile>& corpus = *corpus_;
    visitors::RegisterMemberSearches();
    // Every declared member, and the accesses PHP-Parser lists by kind and name.
    std::vector<Member> members;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        if (!corpus[i].File)
            continue;
        for (const TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&corpus[i].File->Root())) {
            if (!NodeCast<NamedTypeDecl>(type))
                continue;
            const std::u16string owner = type->QualifiedName().ToString();
            const auto add = [&](char kind, std::u16string_view name, bool isPrivate) {
                members.push_back({kind, LowerAscii(text::Utf16ToUtf8(owner)), text::Utf16ToUtf8(name), owner,
                                   std::u16string(name), isPrivate, i});
            };
            for (const TypeMemberDecl* member : type->Members()) {
                if (auto* method = NodeCast<MethodDecl>(member)) {
                    add('m', method->Name().View(), IsPrivate(method->Modifiers()));
                    // A constructor parameter can declare a property too. It is recorded with the
                    // other properties, and its own modifiers decide whether it is private.
                    for (const FormalParam* parameter : method->Signature().Parameters)
                        if (parameter && parameter->IsConstructorProperty())
                            add('p', parameter->Name().View(), AstUtils::IsPrivateParameter(*parameter));
                } else if (auto* fields = NodeCast<FieldDeclList>(member)) {
                    // One declaration can name several properties, and its modifiers hold for them
                    // all: "private $a, $b;" gives two private members.
                    for (const FieldDecl* field : fields->Fields())
                        if (field)
                            add('p', field->Name().View(), IsPrivate(fields->Modifiers()));
                } else if (auto* constants = NodeCast<ConstDeclList>(member)) {
                    for (const ClassConstantDecl* constant : constants->Constants())
                        if (constant)
                            add('c', constant->Name().View(), IsPrivate(constants->Modifiers()));
                } else if (auto* enumCase = NodeCast<EnumCaseDecl>(member)) {
                    // An enum case is reached with the syntax of a class constant, so it is
                    // recorded as one. It has no visibility of its own.
                    add('c', enumCase->Name().Name().View(), false);
                }
            }
        }
    }
    using Place = std::pair<std::size_t, int32_t>;
    // Method names are lowered in the key because PHP ignores their case, while properties and
    // constants must match exactly. The stored pointers lead into the corpus, which does not
    // change while the map is in use.
    std::map<std::pair<char, std::string>, std::vector<std::pair<std::size_t, const Access*>>> byName;
    for (std::size_t i = 0; i < corpus.size(); ++i)
        if (corpus[i].File)
            for (const Access& access : corpus[i].Accesses)
                byName[{access.Kind, access.Kind == 'm' ? LowerAscii(access.Name) : access.Name}].push_back(
                    {i, &access});
    // The accesses each member is reached by; members without any are not compared.
    std::vector<std::pair<Member, std::vector<std::pair<std::size_t, const Access*>>>> reached[3];
    for (const Member& member : members) {
        // The key must be built just as it was when the map was filled, or methods with capitals
        // would never be found.
        auto found = byName.find({member.Kind, member.Kind == 'm' ? LowerAscii(member.Name) : member.Name});
        if (found == byName.end())
            continue;
        std::vector<std::pair<std::size_t, const Access*>> expected;
        for (const auto& [file, access] : found->second) {
            const std::string receiver = LowerAscii(access->Receiver);
            // A private member is expected only through its own class. If A has a private method,
            // an access through its subclass B is not counted as an access to it.
            if (member.Private ? receiver == member.Owner : Reaches(member.Owner, receiver))
                expected.push_back({file, access});
        }
        // The slots 0, 1 and 2 stand for methods, properties and constants, in the same order as
        // counts below.
        if (!expected.empty())
            reached[member.Kind == 'm' ? 0 : member.Kind == 'p' ? 1 : 2].emplace_back(member, std::move(expected));
    }
    std::vector<std::pair<Member, std::vector<std::pair<std::size_t, const Access*>>>> chosen;
    const std::size_t counts[3] = {300, 200, 100};
    for (int k = 0; k < 3; ++k) {
        // The step spreads the sample over the whole framework instead of taking its first files.
        // With 1000 reached methods and 300 wanted it is 3, which takes the indexes 0, 3 and so on
        // up to 897. With fewer members than wanted it is 1 and takes them all.
        const std::size_t step = std::max<std::size_t>(1, reached[k].size() / counts[k]);
        std::size_t taken = 0;
        for (std::size_t i = 0; i < reached[k].size() && taken < counts[k]; i += step, ++taken)
            chosen.push_back(reached[k][i]);
        // The framework declares few class constants (33): every reached one is taken.
        EXPECT_GE(taken, k == 2 ? 20u : counts[k]) << "too few members of kind " << k;
    }

    // Each chosen member has its own slot, so the parallel pieces never append to the same list.
    // Only the two counters are shared, and they are atomic.
    std::vector<std::vector<std::string>> missed(chosen.size());
    std::atomic<std::size_t> accesses{0}, found{0};
    Parallel(chosen.size(), [&](std::size_t n) {
        const auto& [member, expected] = chosen[n];
        // The searches ask the class graph of their own thread.
        auto provider = RefactoringTypeProvider::Create((*project_)->Tables());
        const NodeKind kind = member.Kind == 'm' ? NodeKind::Method
                              : member.Kind == 'p' ? NodeKind::Field
                                                   : NodeKind::ClassConstant;
        // The element is built from its name and declaring class, without a scope or a valid span.
        // The private flag goes into the kind, so the search knows the member's visibility.
        auto info = std::make_shared<const implementation::NodeInfo>(
            corpus[member.File].File, nullptr, member.MemberName,
            std::vector<syntax::QualifiedName>{syntax::QualifiedName::Parse(member.OwnerName, true)},
            member.Private ? kind | NodeKind::IsPrivate : kind, syntax::Span::Invalid());
        std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files;
        std::vector<std::size_t> indexes;
        const std::string word = LowerAscii(member.Name);
        // Files without the member's name among their words cannot hold an access by that name,
        // and skipping them keeps hundreds of searches affordable. indexes runs parallel to files
        // and leads back to the corpus.
        for (std::size_t i = 0; i < corpus.size(); ++i)
            if (corpus[i].File && corpus[i].Words.contains(word)) {
                files.push_back(corpus[i].File);
                indexes.push_back(i);
            }
        std::set<Place> ours;
        for (const NodeReference& reference : RefactoringFactory::FindReferencesAt(files, provider.get(), info.get())) {
            // A merely possible reference does not count: for these receivers the class is known,
            // so the search has to be sure.
            if (!reference.IsDefinite())
                continue;
            // The file is recognised by its address. The cast brings both pointers to the same
            // base type before they are compared.
            for (std::size_t i = 0; i < files.size(); ++i)
                if (files[i].get() == static_cast<const nodes::project::IFileInfo*>(reference.File().get())) {
                    int32_t start = reference.Span().Start();
                    // The reference's span starts at the dollar sign, while Utf16 steps past it.
                    // For "self::$count" both sides arrive at 7 only with this correction.
                    if (reference.IncludesDollar() && !reference.IsDeclaration())
                        start += 1;
                    ours.insert({indexes[i], start});
                }
        }
        // Only the accesses PHP lists are looked up. References we report beyond them are not
        // judged here, because the script knows no receivers that need type inference.
        for (const auto& [file, access] : expected) {
            ++accesses;
            if (ours.contains({file, Utf16(corpus[file], access->Byte)})) {
                ++found;
                continue;
            }
            std::string path = corpus[file].Path.substr(std::string("/usr/share/php/").size());
            // This text is the entry's identity: kind, member, file with line, and receiver,
            // separated by tabs. Changing the format would turn every stored entry into a vanished
            // one and a new one.
            missed[n].push_back(std::string(1, member.Kind) + "\t" + text::Utf16ToUtf8(member.OwnerName) + "::" +
                                member.Name + "\t" + path + ":" + std::to_string(LineOf(corpus[file], access->Byte)) +
                                "\t" + access->Receiver);
        }
    });
    // The set puts the lines in a fixed order whatever the threads did. Two misses of one member
    // on the same line through the same receiver become one entry, so the count printed at the end
    // can be lower than the number of missed accesses.
    std::set<std::string> now;
    for (const auto& list : missed)
        now.insert(list.begin(), list.end());
    std::set<std::string> known;
    {
        // The block closes the file before a renewal opens it for writing.
        std::ifstream in(Known);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                known.insert(line);
    }
    // It is enough that the variable is set; even the value 0 renews the list.
    if (std::getenv("QV_RENEW_MEMBER_ORACLE")) {
        std::ofstream out(Known);
        out << "# kind\tmember\twhere\treceiver: accesses PHP-Parser lists that the member search does not find\n";
        for (const std::string& line : now)
            out << line << '\n';
        // Both comparisons below then find nothing, so a renewal run does not fail on the
        // differences it has just stored.
        known = now;
    }
    // Both loops share this counter, so at most 30 differences are printed in total. It only
    // advances for lines that differ.
    std::size_t shown = 0;
    for (const std::string& line : now)
        if (!known.contains(line) && shown++ < 30)
            ADD_FAILURE() << "new difference: " << line;
    for (const std::string& line : known)
        if (!now.contains(line) && shown++ < 30)
            ADD_FAILURE() << "vanished difference (renew the list): " << line;
    // Without this floor, a script that printed almost nothing would let the test pass with little
    // compared.
    EXPECT_GT(accesses.load(), 1000u);
    std::cout << "[ members ] " << chosen.size() << " members, " << accesses.load() << " accesses, " << found.load()
              << " found definite, " << now.size() << " listed differences\n";
}

// Here the two sets of names must be equal, so a class we report wrongly fails the test just like
// one we miss.
TEST_F(MemberReferencesOracleTest, ImplementationsEqualReflection) {
    const std::vector<CorpusFile>& corpus = *corpus_;
    visitors::RegisterMemberSearches();
    std::vector<std::shared_ptr<const nodes::project::IFileInfo>> files;
    std::vector<std::pair<std::string, std::u16string>> searched; // lower-case name, name
    for (const CorpusFile& file : corpus) {
        if (!file.File)
            continue;
        files.push_back(file.File);
        for (const TypeDecl* type : nodes::AstHelpers::GetDeclaredTypes(&file.File->Root())) {
            const std::u16string name = type->QualifiedName().ToString();
            // A type PHP could not load has no entry, so nothing could be compared for it and it
            // is not searched.
            auto relation = relations_->find(LowerAscii(text::Utf16ToUtf8(name)));
            if (NodeCast<NamedTypeDecl>(type) && relation != relations_->end() &&
                (relation->second.Kind == 'I' || relation->second.Kind == 'A' || relation->second.Kind == 'T'))
                searched.emplace_back(relation->first, name);
        }
    }
    std::vector<std::string> failures(searched.size());
    std::atomic<std::size_t> pairs{0};
    Parallel(searched.size(), [&](std::size_t n) {
        const auto& [lower, name] = searched[n];
        const bool trait = relations_->at(lower).Kind == 'T';
        std::set<std::string> theirs;
        // For a trait, only a class whose own list names it is expected. Users through an ancestor
        // are not added, unlike in Reaches.
        for (const auto& [other, relation] : *relations_)
            if (trait ? relation.Traits.contains(lower) : relation.Ancestors.contains(lower))
                theirs.insert(other);
        // The type is described by its name alone, and the first file serves as the element's file
        // whichever file declares the type. The list cannot be empty here, since each searched
        // name came from a file in it.
        auto info = std::make_shared<const implementation::NodeInfo>(
            std::static_pointer_cast<const nodes::GlobalCodeNode>(files.front()), nullptr, name,
            std::vector<syntax::QualifiedName>{}, NodeKind::Type, syntax::Span::Invalid());
        std::set<std::string> ours;
        for (const NodeReference& reference : RefactoringFactory::FindImplementationsAt(files, nullptr, info.get())) {
            // A reference may point at the declaration or at a node inside it. In the second case
            // the enclosing type is looked up, so both forms give the same class name.
            const TypeDecl* type = NodeCast<TypeDecl>(reference.Element());
            if (!type)
                type = LookupContainingElement<TypeDecl>(reference.Element());
            if (type && NodeCast<NamedTypeDecl>(type)) {
                const std::string found = LowerAscii(text::Utf16ToUtf8(type->QualifiedName().ToString()));
                // Classes PHP could not load are ignored on our side, because they can never
                // appear on its side.
                if (relations_->contains(found))
                    ours.insert(found);
            }
        }
        pairs += theirs.size();
        if (ours != theirs) {
            std::string text = text::Utf16ToUtf8(name) + ":";
            for (const std::string& o : ours)
                if (!theirs.contains(o))
                    text += " only ours " + o + ";";
            for (const std::string& t : theirs)
                if (!ours.contains(t))
                    text += " only PHP's " + t + ";";
            // The slot stays empty when both sets agree, and that is how the loop below tells
            // success from failure.
            failures[n] = text;
        }
    });
    // Every difference is counted, but only the first 25 are printed; the summary line still shows
    // the full number.
    std::size_t failed = 0;
    for (const std::string& failure : failures)
        if (!failure.empty() && ++failed <= 25)
            ADD_FAILURE() << failure;
    // This guards against passing with hardly anything searched, should few relations match the
    // parsed types.
    EXPECT_GT(searched.size(), 200u);
    std::cout << "[ implementations ] " << searched.size() << " interfaces, abstract classes and traits, "
              << pairs.load() << " related classes, " << failed << " differ\n";
}

} // namespace
} // namespace quorvale::php::refactoring
