// Member completion against PHP 8.2's reflection (tools/oracles/member_lists.php,
// one run per list). On built-in classes every member offered after
// `$x->` and `C::` exists in PHP 8.2, or else in PHP 8.5 (a member of a later
// version the library already knows). On the classes PHP loads from
// /usr/share/php/Illuminate, `$o->` on a parameter lists exactly the public
// non-static properties and methods, `$this->` in an abstract subclass the
// public and protected non-static properties and every public and
// protected method, and `parent::` there the public and protected methods,
// static properties and constants and `class`. The only differences allowed
// are members a doc comment declares (`@property`, `@method`), members of
// `@mixin` classes and of the framework's well-known mixins, and the entries
// of `KnownDifferences` below. The
// figures and differences go to codesense-member-completion.md in the
// build folder.
#include "../OracleAvailability.h"
#include "../PhpWasm.h"
#include "../ScriptOutput.h"
#include "../flow/FlowTestSupport.h"
#include "../flow/validation/ValidationTestSupport.h"

#include "codesense/completion/NodeCompletion.h"
#include "codesense/parser/ParserFactory.h"
#include "codesense/tables/PseudoConstNode.h"
#include "library/SemanticModelHooks.h"
#include "library/nodes/LibraryNode.h"
#include "library/provider/LibraryNodesProvider.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace quorvale::php::codesense::completion {
namespace {

using nodes::validation::testing::CorpusTables;
using text::Utf16ToUtf8;
using text::Utf8ToUtf16;
using Cells = std::set<std::string>;

constexpr int32_t CompletionFlags = 10;

/// Differences between the listing and PHP that have a cause of their own,
/// by class and cell.
const std::set<std::pair<std::string, std::string>> KnownDifferences = {
    // DateTime::getMicrosecond arrived in PHP 8.4; the library knows it.
    {"Illuminate\\Support\\Carbon", "O:M:getmicrosecond"},
    {"Illuminate\\Support\\Carbon", "T:M:getmicrosecond"},
    {"Illuminate\\Support\\Carbon", "S:M:getmicrosecond"},
};

/// Members of built-in classes that neither PHP 8.2 nor PHP 7.4 or 8.5 as
/// run here declare: the class, the start of the cell, and why.
struct BuiltInDifference {
    const char* Class;
    const char* CellPrefix;
    const char* Why;
};
const BuiltInDifference KnownBuiltInDifferences[] = {
    {"PDO", "X:K:DBLIB_", "a constant of the pdo_dblib driver, which these PHP builds lack"},
    {"PDO", "X:K:FB_", "a constant of the pdo_firebird driver, which these PHP builds lack"},
    {"PDO", "X:K:ODBC_", "a constant of the pdo_odbc driver, which these PHP builds lack"},
    {"PDO", "X:K:PGSQL_", "a constant of the pdo_pgsql driver, which these PHP builds lack"},
    // The manual documents these on a parent; PHP 7.4 lacks the subclass.
    {"ReflectionEnum", "X:M:export", "ReflectionClass::export, removed in PHP 8.0"},
    {"ReflectionEnumBackedCase", "X:M:export", "ReflectionClassConstant::export, removed in PHP 8.0"},
    {"ReflectionEnumUnitCase", "X:M:export", "ReflectionClassConstant::export, removed in PHP 8.0"},
    {"ReflectionIntersectionType", "O:M:isbuiltin", "ReflectionType::isBuiltin of PHP 7, now on ReflectionNamedType"},
    {"ReflectionUnionType", "O:M:isbuiltin", "ReflectionType::isBuiltin of PHP 7, now on ReflectionNamedType"},
};

bool IsKnownBuiltInDifference(const std::string& name, const std::string& cell) {
    for (const BuiltInDifference& known : KnownBuiltInDifferences)
        if (name == known.Class && cell.rfind(known.CellPrefix, 0) == 0)
            return true;
    return false;
}

std::string LowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// What the listing offers, as cells of the script's form, and the cells
/// whose member a doc comment or a mixin class declares.
struct Listed {
    Cells All;
    Cells Documented;
};

class Prober {
public:
    /// `add` makes the probe's unit (and the class it declares) known to
    /// the tables.
    using AddUnit = std::function<void(std::shared_ptr<nodes::AstSourceUnit>, const std::set<std::u16string>&)>;
    Prober(std::shared_ptr<const nodes::tables::ITables> tables, AddUnit add)
        : tables_(std::move(tables)), add_(std::move(add)) {}

    /// The members at "$0" of `snippet`, under `place`, leaving out those of
    /// the probe class itself. `probe` names the class the snippet
    /// declares (empty for none).
    Listed Members(const std::string& place, const std::u16string& snippet, const std::u16string& probe,
                   const std::u16string& receiver) {
        Listed listed;
        std::u16string code = snippet;
        const auto at = code.find(u"$0");
        const int32_t offset = static_cast<int32_t>(at);
        code.erase(at, 2);
        // The tree is parsed with a name at the caret, the caret read in the text as typed.
        std::u16string tree = code;
        tree.insert(static_cast<std::size_t>(offset), u"x;");
        auto unit = controlflow::analysis::testing::Parse(tree, u"/oracle/probe.php").Unit;
        std::set<std::u16string> wanted;
        if (!probe.empty())
            wanted.insert(nodes::validation::testing::Lower(probe));
        add_(unit, wanted);
        auto file = nodes::GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit));
        parser::TokensBuffer buffer(std::make_shared<text::snapshot::TextSnap>(nullptr, code, 0),
                                    syntax::LanguageFeatures::PhpLevel84);
        auto info = parser::ParserFactory::FindNodeAt(file.get(), offset, buffer, offset, CompletionFlags);
        if (!info)
            return listed;
        auto graph = controlflow::ClassRefGraph::Get(tables_);
        ClassRefNodeOf(*graph, receiver);
        NodeCompletion::GetTypeMembers(tables_, info).ForEach([&](const NodeCompletion::Node& node) {
            const nodes::tables::ITableTypeMember* member = nullptr;
            std::string cell;
            if (dynamic_cast<const tables::PseudoClassConstNode*>(node.get())) {
                cell = place + ":K:class";
            } else if (const nodes::IMethodNode* method = node->AsMethod()) {
                member = method;
                cell = place + ":M:" + LowerAscii(Utf16ToUtf8(node->Name().View()));
            } else if (const nodes::IFieldNode* field = node->AsField()) {
                member = field;
                cell = place + ":P:" + Utf16ToUtf8(node->Name().View());
            } else if (const nodes::IConstantNode* constant = node->AsConstant()) {
                member = constant->AsTypeMember();
                cell = place + ":K:" + Utf16ToUtf8(node->Name().View());
            } else {
                cell = place + ":?:" + Utf16ToUtf8(node->Name().View());
            }
            const nodes::tables::ITableType* owner = member ? member->MemberOf() : nullptr;
            if (owner && !probe.empty() &&
                nodes::validation::testing::Lower(owner->QualifiedName().ToString()) ==
                    nodes::validation::testing::Lower(probe))
                return;
            listed.All.insert(cell);
            // A member of a class the receiver does not derive from came
            // through a mixin.
            const bool fromMixin =
                owner && !graph->IsAssignableFrom(owner->QualifiedName(), syntax::QualifiedName::Parse(receiver, true));
            if (node->AsFromDocComment() || fromMixin)
                listed.Documented.insert(cell);
        });
        return listed;
    }

private:
    static void ClassRefNodeOf(controlflow::ClassRefGraph& graph, const std::u16string& name) {
        graph[syntax::QualifiedName::Parse(name, true)];
    }

    std::shared_ptr<const nodes::tables::ITables> tables_;
    AddUnit add_;
};

/// The manual's core book and every extension's, merged once.
std::shared_ptr<const library::LibraryNode> AllBooks() {
    static const std::shared_ptr<const library::LibraryNode> all = [] {
        library::InstallSemanticModelHooks();
        std::vector<std::u16string> books = library::LibraryNodesProvider::AllReferencedExtensionsNames();
        books.insert(books.begin(), u"");
        return library::LibraryNodesProvider::Instance().GetNodeForBooks(books, u"en");
    }();
    return all;
}

/// Some tables' classes (none for null), then those of the built-in library
/// of every extension.
class WithLibrary final : public nodes::tables::EmptyTables {
public:
    explicit WithLibrary(std::shared_ptr<const nodes::tables::ITables> first) : first_(std::move(first)) {}
    std::shared_ptr<const nodes::tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        if (first_)
            if (auto found = first_->GetClass(name))
                return found;
        return AllBooks()->GetClass(name);
    }

private:
    std::shared_ptr<const nodes::tables::ITables> first_;
};

/// The script's cells of each class; "-" alone for a class PHP does not know.
std::map<std::string, Cells> RunMemberLists(const std::vector<std::string>& classes, const std::string& listName,
                                            const std::string& runner, const std::string& root) {
    const std::string listPath = std::string(QV_BINARY_DIR) + "/" + listName;
    {
        std::ofstream list(listPath);
        for (const std::string& name : classes)
            list << name << "\n";
    }
    std::map<std::string, Cells> result;
    std::istringstream lines(quorvale::testing::ReadCommandOutput(
        runner + " '" QV_SOURCE_DIR "/tools/oracles/member_lists.php' '" + listPath + "' '" + root + "' 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cells(line);
        std::string name, cell;
        std::getline(cells, name, '\t');
        Cells& entry = result[name];
        while (std::getline(cells, cell, '\t'))
            entry.insert(cell);
    }
    return result;
}

std::string Php82() { return "php -d memory_limit=4G"; }

bool HasPhp() { return !quorvale::testing::ReadCommandOutput("php -r 'echo 1;' 2>/dev/null").empty(); }

TEST(MemberCompletionOracleTest, IlluminateClassesListWhatPhpLetsEachPlaceName) {
    const auto loaded = nodes::validation::testing::ReadLoadedClasses();
    if (loaded.Count == 0)
        QV_ORACLE_UNAVAILABLE("php or the corpus under /usr/share/php is missing");
    std::vector<std::string> classes;
    for (const auto& [file, names] : loaded.ByFile)
        if (file.rfind("/usr/share/php/Illuminate/", 0) == 0)
            classes.insert(classes.end(), names.begin(), names.end());
    std::sort(classes.begin(), classes.end());
    ASSERT_GT(classes.size(), 100u);
    // Files PHP took no class from: their classes do not load (a missing
    // package, a refused declaration) or they declare none.
    std::size_t filesWithoutLoadedClass = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/php/Illuminate"))
        if (entry.is_regular_file() && entry.path().extension() == ".php" && !loaded.ByFile.count(entry.path().string()))
            ++filesWithoutLoadedClass;
    const std::map<std::string, Cells> php = RunMemberLists(classes, "member-lists-illuminate.txt", Php82(), "/usr/share/php");
    ASSERT_GT(php.size(), classes.size() / 2);

    std::shared_ptr<CorpusTables> tables = loaded.Tables();
    // The corpus knows the core book only; its classes extend others too.
    Prober prober(std::make_shared<WithLibrary>(tables), [tables](std::shared_ptr<nodes::AstSourceUnit> unit, const std::set<std::u16string>& wanted) {
        tables->Add(std::move(unit), wanted);
    });
    std::size_t checked = 0, unknown = 0, skippedKinds = 0, documented = 0, agreeing = 0;
    std::vector<std::string> differences;
    int probe = 0;
    for (const std::string& name : classes) {
        auto found = php.find(name);
        if (found == php.end() || found->second.count("-")) {
            ++unknown;
            continue;
        }
        const auto declaration = tables->Find(Utf8ToUtf16(name));
        if (!declaration || !declaration->IsClass() || declaration->IsInterface() || declaration->IsTrait() ||
            declaration->IsEnum()) {
            ++skippedKinds;
            continue;
        }
        ++checked;
        const std::u16string receiver = Utf8ToUtf16(name);
        Listed ours = prober.Members("O", u"<?php function qv_probe(\\" + receiver + u" $o) { $o->$0 }", u"", receiver);
        if (!declaration->IsFinal()) {
            const std::u16string self = u"QvProbe" + Utf8ToUtf16(std::to_string(++probe));
            Listed inside = prober.Members(
                "T", u"<?php abstract class " + self + u" extends \\" + receiver + u" { function qvRun() { $this->$0 } }",
                self, receiver);
            const std::u16string parentSelf = u"QvProbe" + Utf8ToUtf16(std::to_string(++probe));
            Listed parent = prober.Members(
                "S", u"<?php abstract class " + parentSelf + u" extends \\" + receiver + u" { function qvRun() { parent::$0 } }",
                parentSelf, receiver);
            ours.All.insert(inside.All.begin(), inside.All.end());
            ours.All.insert(parent.All.begin(), parent.All.end());
            ours.Documented.insert(inside.Documented.begin(), inside.Documented.end());
            ours.Documented.insert(parent.Documented.begin(), parent.Documented.end());
        }
        Cells expected;
        for (const std::string& cell : found->second)
            if (cell[0] != 'X')
                expected.insert(cell);
        bool agrees = true;
        for (const std::string& cell : ours.All) {
            if (expected.count(cell))
                continue;
            if (ours.Documented.count(cell)) {
                ++documented;
                continue;
            }
            if (KnownDifferences.count({name, cell}))
                continue;
            agrees = false;
            differences.push_back(name + "\textra\t" + cell);
        }
        for (const std::string& cell : expected)
            if (!ours.All.count(cell) && !KnownDifferences.count({name, cell})) {
                agrees = false;
                differences.push_back(name + "\tmissing\t" + cell);
            }
        agreeing += agrees ? 1 : 0;
    }

    std::ofstream report(std::string(QV_BINARY_DIR) + "/codesense-member-completion.md");
    report << "# Member completion of the Illuminate classes against PHP 8.2\n\n"
           << "classes PHP loads: " << classes.size() << " (files it loads none from: " << filesWithoutLoadedClass
           << "), unknown to the member listing run: " << unknown
           << ", interfaces, traits and enums: " << skippedKinds << ", checked: " << checked
           << ", agreeing: " << agreeing << ", members from doc comments or mixins: " << documented << "\n\n";
    for (const std::string& line : differences)
        report << "- " << line << "\n";
    EXPECT_GT(checked, 100u);
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences, the first: "
                                     << (differences.empty() ? std::string() : differences.front());
}


TEST(MemberCompletionOracleTest, EveryMemberOfferedOnABuiltInClassExists) {
    if (!HasPhp())
        QV_ORACLE_UNAVAILABLE("php is missing");
    const std::shared_ptr<const library::LibraryNode> all = AllBooks();
    ASSERT_TRUE(all);
    std::vector<std::string> classes;
    for (const nodes::ITypeNode* type : all->Types())
        if (type && !type->IsAnonymous() && !type->IsTrait())
            classes.push_back(Utf16ToUtf8(type->QualifiedName().ToString()));
    std::sort(classes.begin(), classes.end());
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    ASSERT_GT(classes.size(), 100u);
    const std::filesystem::path empty = std::filesystem::path(QV_BINARY_DIR) / "member-lists-no-packages";
    std::filesystem::create_directories(empty);
    const std::map<std::string, Cells> php = RunMemberLists(classes, "member-lists-builtin.txt", Php82(), empty.string());
    ASSERT_GT(php.size(), classes.size() / 2);

    std::vector<std::shared_ptr<nodes::AstSourceUnit>> units;
    Prober prober(std::make_shared<WithLibrary>(nullptr),
                  [&units](std::shared_ptr<nodes::AstSourceUnit> unit, const std::set<std::u16string>&) {
                      units.push_back(std::move(unit));
                  });
    std::size_t unloadable = 0, offered = 0;
    std::map<std::string, std::vector<std::string>> missing; // class -> cells PHP 8.2 lacks
    for (const std::string& name : classes) {
        auto found = php.find(name);
        if (found == php.end() || found->second.count("-")) {
            ++unloadable;
            continue;
        }
        const std::u16string receiver = Utf8ToUtf16(name);
        Listed ours = prober.Members("O", u"<?php function qv_probe(\\" + receiver + u" $x) { $x->$0 }", u"", receiver);
        Listed statics = prober.Members("X", u"<?php function qv_probe() { \\" + receiver + u"::$0 }", u"", receiver);
        ours.All.insert(statics.All.begin(), statics.All.end());
        for (const std::string& cell : ours.All) {
            ++offered;
            if (!found->second.count(cell))
                missing[name].push_back(cell);
        }
    }

    // What 8.2 lacks must be a member of a later version.
    std::vector<std::string> later;
    for (const auto& [name, cells] : missing)
        later.push_back(name);
    auto other = [&](const char* version) {
        if (later.empty() || !quorvale::testing::HavePhpWasm())
            return std::map<std::string, Cells>();
        return RunMemberLists(later, std::string("member-lists-builtin-") + version + ".txt",
                              quorvale::testing::PhpWasmCommand(version), empty.string());
    };
    const std::map<std::string, Cells> newer = other("8.5"), older = other("7.4");
    auto knows = [](const std::map<std::string, Cells>& lists, const std::string& name, const std::string& cell) {
        auto found = lists.find(name);
        return found != lists.end() && found->second.count(cell) > 0;
    };
    std::size_t laterMembers = 0, earlierMembers = 0, named = 0;
    std::vector<std::string> absent;
    for (const auto& [name, cells] : missing)
        for (const std::string& cell : cells) {
            if (knows(newer, name, cell))
                ++laterMembers;
            else if (knows(older, name, cell))
                ++earlierMembers;
            else if (IsKnownBuiltInDifference(name, cell))
                ++named;
            else
                absent.push_back(name + "\t" + cell);
        }

    std::ofstream report(std::string(QV_BINARY_DIR) + "/codesense-member-completion-builtin.md");
    report << "# Members offered on built-in classes against PHP 8.2 (and 8.5)\n\n"
           << "classes: " << classes.size() << ", not loadable in PHP 8.2: " << unloadable
           << ", members offered: " << offered << ", of later versions only: " << laterMembers
           << ", of earlier versions only: " << earlierMembers << ", named differences: " << named << "\n\n";
    for (const std::string& line : absent)
        report << "- " << line << "\n";
    EXPECT_GT(offered, 1000u);
    EXPECT_TRUE(absent.empty()) << absent.size() << " members exist in no version, the first: "
                                << (absent.empty() ? std::string() : absent.front());
}

} // namespace
} // namespace quorvale::php::codesense::completion
