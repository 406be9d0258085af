// The class graph over the classes of /usr/share/php against PHP's own
// answers: tools/oracles/class_hierarchy.php loads them through the
// packages' autoloaders and dumps, per class, what was written and what
// Reflection reports.
#include "ClassGraphTablesSupport.h"

#include "text/Utf.h"
#include "types/ClassRefGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <unordered_map>
#include <unordered_set>

using namespace quorvale::php;
using namespace quorvale::php::testing;
using controlflow::ClassRefGraph;
using controlflow::ClassRefNode;
using quorvale::text::Utf16ToUtf8;

namespace {

// Only A to Z are folded, by adding 32 (65 for 'A' becomes 97 for 'a'); other code units pass
// through. PHP matches class and method names the same way, so names from the dump and from the
// graph must both pass through here before they are compared.
std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return lower;
}

// The dump is read once and shared by the whole suite, while the tables and the name index are
// rebuilt for each test. The index holds pointers into the dump's class list, so that list must
// not change while a test runs.
class ClassRefGraphOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves the dump pointer null, which SetUp turns into a skip instead of a
        // failure on machines without the packages.
        if (!std::filesystem::exists("/usr/share/php/PhpParser/autoload.php"))
            return;
        dump_ = new ClassDump(ReadClassDump(RunClassDumpScript()));
        std::cout << "classes dumped: " << dump_->Classes.size() << ", skipped: " << dump_->Skipped << "\n";
    }
    static void TearDownTestSuite() {
        delete dump_;
        // Clearing the pointer matters when the suite is set up again in one process: an early
        // return there would otherwise leave a deleted dump in place.
        dump_ = nullptr;
    }
    void SetUp() override {
        // The null check comes first because the size is read through the pointer. A skip here
        // also keeps the test bodies from running, so they use the dump without checking it.
        if (!dump_ || dump_->Classes.size() < 1000)
            GTEST_SKIP() << "no class dump (PHP or the packages under /usr/share/php are missing)";
        tables_ = TablesFromDump(*dump_);
        for (const DumpedClass& c : dump_->Classes)
            byName_[Lower(c.Name)] = &c;
    }
    // A name counts as user-defined when the dump lists it, whatever its case. Both tests use this
    // to leave out ancestors for which the tables have no dumped declaration.
    bool IsUserDefined(std::u16string_view name) const { return byName_.count(Lower(name)) != 0; }

    static ClassDump* dump_;
    std::shared_ptr<FakeTables> tables_;
    std::unordered_map<std::u16string, const DumpedClass*> byName_;
};

ClassDump* ClassRefGraphOracleTest::dump_ = nullptr;

} // namespace

// For every pair of user-defined classes A and B, the walk from A visits B
// exactly when is_a(A, B, true); for pairs of classes IsSubclassOf agrees
// with is_subclass_of.
TEST_F(ClassRefGraphOracleTest, WalksAgreeWithIsA) {
    // One graph serves all the walks below, so a walk must not leave marks that hide nodes from
    // the next one.
    ClassRefGraph graph(tables_);
    std::size_t pairs = 0;
    std::size_t mismatches = 0;
    std::size_t subclassChecks = 0;
    std::size_t subclassMismatches = 0;
    // Targets are limited to classes: is_subclass_of also accepts interfaces, whereas IsSubclassOf
    // follows base classes only.
    std::vector<const DumpedClass*> classes;
    for (const DumpedClass& c : dump_->Classes)
        if (c.Kind == u"class")
            classes.push_back(&c);
    for (const DumpedClass& a : dump_->Classes) {
        std::unordered_set<std::u16string> walked;
        ClassRefGraph::BaseTypesEnumerator walk(graph, graph[Qn(a.Name)]);
        // The enumerator already stands on its first node when built. Calling MoveNext before
        // reading would drop the starting class, and a null first node means there is nothing to
        // walk.
        if (walk.Current())
            do {
                walked.insert(Lower(walk.Current()->ToString()));
            } while (walk.MoveNext());
        // The class itself belongs in the expected set, since is_a(A, A, true) holds.
        std::unordered_set<std::u16string> expected{Lower(a.Name)};
        for (const auto& ancestor : a.Ancestors)
            if (IsUserDefined(ancestor))
                expected.insert(Lower(ancestor));
        // Every other user class is a pair whose answer is "not visited".
        std::unordered_set<std::u16string> userWalked;
        // The expected set was filtered by the same test, so names outside the dump cannot make
        // the two sets differ.
        for (const auto& name : walked)
            if (IsUserDefined(name))
                userWalked.insert(name);
        // One walk answers for every dumped class at once: 1000 classes give 1000 walks and
        // 1,000,000 pairs.
        pairs += dump_->Classes.size();
        if (userWalked != expected) {
            ++mismatches;
            // Only the first ten differences are printed, but counting goes on so that the final
            // expectation shows the full number.
            if (mismatches <= 10)
                ADD_FAILURE() << "walk from " << Utf16ToUtf8(a.Name) << " visits " << userWalked.size()
                              << " user classes, is_a accepts " << expected.size();
        }
        if (a.Kind != u"class")
            continue;
        std::unordered_set<std::u16string> parents;
        for (const auto& p : a.Parents)
            parents.insert(Lower(p));
        for (const DumpedClass* b : classes) {
            ++subclassChecks;
            const bool php = parents.count(Lower(b->Name)) != 0;
            if (graph.IsSubclassOf(Qn(a.Name), Qn(b->Name)) != php) {
                ++subclassMismatches;
                if (subclassMismatches <= 10)
                    ADD_FAILURE() << "IsSubclassOf(" << Utf16ToUtf8(a.Name) << ", " << Utf16ToUtf8(b->Name)
                                  << ") differs from is_subclass_of: " << php;
            }
        }
    }
    std::cout << "walk pairs: " << pairs << ", walks differing: " << mismatches
              << "; IsSubclassOf pairs: " << subclassChecks << ", differing: " << subclassMismatches << "\n";
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(subclassMismatches, 0u);
}

// For classes whose ancestors are all user-defined: GetMethod finds exactly
// what hasMethod accepts and GetConstant what hasConstant accepts, plus
// "class"; ResolveConstructor finds the declaring class of getConstructor().
TEST_F(ClassRefGraphOracleTest, MembersAndConstructorsAgreeWithReflection) {
    ClassRefGraph graph(tables_);
    std::size_t checked = 0;
    std::size_t methodQueries = 0;
    std::size_t constantQueries = 0;
    std::size_t methodDiffs = 0;
    std::size_t constantDiffs = 0;
    std::size_t privateConstants = 0;
    std::size_t ctorChecks = 0;
    std::size_t ctorDiffs = 0;
    std::size_t oldStyle = 0;
    for (const DumpedClass& c : dump_->Classes) {
        // This also guarantees that the lookup of each ancestor with at() below finds an entry. A
        // class without ancestors passes, because all_of is true for an empty range.
        if (!std::all_of(c.Ancestors.begin(), c.Ancestors.end(), [&](const auto& a) { return IsUserDefined(a); }))
            continue;
        ++checked;
        ClassRefNode& node = graph[Qn(c.Name)];
        // Candidates: every member name any ancestor (or the class) declares.
        std::set<std::u16string> methodNames;
        // Constant names keep their case, as PHP compares them case-sensitively, while method
        // names are lowered. "class" is seeded because no class declares it, yet GetConstant
        // answers it.
        std::set<std::u16string> constantNames{u"class"};
        auto gather = [&](const DumpedClass& d) {
            for (const auto& m : d.DeclaredMethods)
                methodNames.insert(Lower(m));
            for (const auto& k : d.DeclaredConstants)
                constantNames.insert(k);
        };
        gather(c);
        for (const auto& a : c.Ancestors)
            gather(*byName_.at(Lower(a)));
        std::set<std::u16string> acceptedMethods;
        for (const auto& m : c.Methods)
            acceptedMethods.insert(Lower(m));
        std::set<std::u16string> acceptedConstants(c.Constants.begin(), c.Constants.end());
        acceptedConstants.insert(u"class");
        const std::set<std::u16string> hidden(c.PrivateAncestorConstants.begin(), c.PrivateAncestorConstants.end());
        for (const auto& m : methodNames) {
            ++methodQueries;
            const bool found = node.HasMethod(syntax::Name(m), false, graph);
            // Differences count both ways: a method the graph misses and one it finds although PHP
            // does not list it.
            if (found != (acceptedMethods.count(m) != 0)) {
                ++methodDiffs;
                if (methodDiffs <= 10)
                    ADD_FAILURE() << Utf16ToUtf8(c.Name) << "::" << Utf16ToUtf8(m) << " found " << found;
            }
        }
        for (const auto& k : constantNames) {
            ++constantQueries;
            const bool found = static_cast<bool>(node.GetConstant(k, graph));
            const bool php = acceptedConstants.count(k) != 0;
            if (found == php)
                continue;
            // PHP hides the private constants of ancestors; the graph does not.
            if (found && hidden.count(k) && !std::count(c.DeclaredConstants.begin(), c.DeclaredConstants.end(), k)) {
                ++privateConstants;
                continue;
            }
            ++constantDiffs;
            if (constantDiffs <= 10)
                ADD_FAILURE() << Utf16ToUtf8(c.Name) << "::" << Utf16ToUtf8(k) << " found " << found;
        }
        if (c.Kind != u"class")
            continue;
        ++ctorChecks;
        const auto ctor = node.ResolveConstructor(graph);
        // No constructor becomes an empty string, which equals an empty ConstructorClass, so a
        // class without one on both sides agrees.
        const std::u16string got = ctor ? Lower(ctor.Node->ToString()) : std::u16string();
        if (got == Lower(c.ConstructorClass))
            continue;
        // Old-style constructors are gone from PHP 8.
        if (ctor && c.ConstructorClass.empty() && !ctor.Member->AsTypeMember()->MemberName().IsConstructName()) {
            ++oldStyle;
            continue;
        }
        ++ctorDiffs;
        if (ctorDiffs <= 10)
            ADD_FAILURE() << "constructor of " << Utf16ToUtf8(c.Name) << ": " << Utf16ToUtf8(got) << " vs "
                          << Utf16ToUtf8(c.ConstructorClass);
    }
    std::cout << "classes checked: " << checked << ", method queries: " << methodQueries << " (differing "
              << methodDiffs << "), constant queries: " << constantQueries << " (differing " << constantDiffs
              << ", private ancestor constants listed: " << privateConstants << "), constructors: " << ctorChecks
              << " (differing " << ctorDiffs << ", old-style listed: " << oldStyle << ")\n";
    // Zero differences would mean nothing if the ancestor filter had dropped nearly all classes,
    // so a minimum number of checked classes is required too.
    EXPECT_GT(checked, 1000u);
    EXPECT_EQ(methodDiffs, 0u);
    EXPECT_EQ(constantDiffs, 0u);
    EXPECT_EQ(ctorDiffs, 0u);
}
