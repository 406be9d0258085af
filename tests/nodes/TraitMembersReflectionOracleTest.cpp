// The members types take from their traits, and the members of enums,
// against PHP's Reflection: tools/oracles/trait_reflection.php loads the
// classes under /usr/share/php (and a fixture set of enums and trait uses)
// and dumps, per class that uses traits, the methods, properties and
// constants it takes from them and its trait aliases, and per enum all of
// its methods and properties; the same files are parsed here and their type
// nodes asked the same.
#include "DeclNodesSupport.h"
#include "FakeProjects.h"
#include "MemberNodesSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "library/SemanticModelHooks.h"
#include "library/nodes/AliasedMethodNode.h"
#include "nodes/ConstantNode.h"
#include "nodes/FieldNode.h"
#include "nodes/MethodNode.h"
#include "nodes/TraitHelpers.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"
#include "types/MergedClass.h"

#include "OracleDifferences.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;
using syntax::PhpMemberAttributes;

namespace {

// Folds ASCII letters only, by setting bit 0x20: 'A' (0x41) becomes 'a' (0x61). UTF-8 bytes above
// 0x7F stay as they are, so a non-ASCII name is not damaged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c | 0x20);
    return text;
}

// Empty fields are kept: "a\t\tb" gives three parts, and empty text gives one empty part. The
// result is therefore never empty, and ReadDump can read fields[0] without a check.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// One "C" line of the dump with the member lines that follow it. Methods and Properties hold the
// name, a space and the flags in the form Flags() writes; Constants hold bare names. Aliases are
// lower-cased.
struct DumpedClass {
    std::string Name, File, Kind;
    int32_t StartLine = 0;
    bool UsesTraits = false;
    std::set<std::string> Methods, Properties, Constants, Aliases;
};

// The dump is read in order: a "C" line opens a class, and the member lines after it belong to
// that class until the next "C" line. Member lines before the first class are dropped, and empty
// output gives an empty list.
std::vector<DumpedClass> ReadDump(const std::string& output) {
    std::vector<DumpedClass> classes;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = Split(line, '\t');
        // The count includes the tag, so six fields are the tag and five values. A start line that
        // is not a number makes std::stoi throw and the test fail.
        if (fields[0] == "C" && fields.size() >= 6) {
            DumpedClass c;
            c.Name = fields[1];
            c.File = fields[2];
            c.StartLine = std::stoi(fields[3]);
            c.Kind = fields[4];
            c.UsesTraits = fields[5] == "1";
            classes.push_back(std::move(c));
        } else if (!classes.empty() && fields.size() >= 3) {
            // The reference is taken anew for each line, because the push_back of a later class
            // may move the vector's elements.
            DumpedClass& c = classes.back();
            if (fields[0] == "M")
                c.Methods.insert(fields[1] + " " + fields[2]);
            else if (fields[0] == "P")
                c.Properties.insert(fields[1] + " " + fields[2]);
            else if (fields[0] == "A")
                c.Aliases.insert(Lower(fields[1] + " " + fields[2]));
        } else if (!classes.empty() && fields.size() == 2 && fields[0] == "K") {
            // A constant line has just the tag and the name, with no flags. That is why it needs
            // its own field count and cannot share the branch above.
            classes.back().Constants.insert(fields[1]);
        }
    }
    return classes;
}

// Builds the flags part of a member entry: a private static member gives "S:private", a plain
// public one ":public". Public is the fallback, so a member with no visibility flag counts as
// public. The text must match the dump's letter for letter, since CompareSets compares whole
// strings.
std::string Flags(PhpMemberAttributes attributes) {
    std::string flags = quorvale::text::HasFlag(attributes, PhpMemberAttributes::Static) ? "S:" : ":";
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Private))
        return flags + "private";
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Protected))
        return flags + "protected";
    return flags + "public";
}

// The parsed files of the dump, answering class names with every
// declaration of the name (merged), as a project's tables do.
class CorpusTables final : public tables::EmptyTables {
public:
    // Parses a file on its first request and indexes its types; later requests for the same file
    // reuse the unit. Returns null if the file has no type of that name. A file that cannot be
    // opened reads as empty text, so the class is then reported as missing. The returned pointer
    // is not owning and is good only while these tables live.
    const TypeNode* Add(const std::string& file, const std::string& name, int32_t line) {
        auto& unit = units_[file];
        if (!unit) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            unit = ParseUnit(quorvale::text::Utf8ToUtf16(bytes.str()), quorvale::text::Utf8ToUtf16(file));
            code_[file] = bytes.str();
            auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit));
            // The whole file is indexed, not just the requested name, so traits beside a class can
            // be resolved too. A name declared twice gets two entries under one key, which
            // GetClass merges.
            for (const auto& type : root->Types())
                index_[Lower(Utf8(type->Name().View()))].push_back(root->Share<tables::ITableType>(type.get()));
        }
        // The nearest declaration of the name in the file.
        auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit));
        // The text is kept from the first parse because the line of each candidate is counted from
        // it.
        const std::string& code = code_[file];
        const TypeNode* best = nullptr;
        int32_t bestDistance = 0;
        for (const auto& type : root->Types()) {
            if (Lower(Utf8(type->Name().View())) != Lower(name))
                continue;
            // The clamp matters because the offset is converted to an unsigned size below: a
            // negative start would turn into a huge number and the whole file would be counted.
            const int32_t start = std::max(0, type->Span().Start());
            const int32_t typeLine =
                1 + static_cast<int32_t>(
                        std::count(code.begin(), code.begin() + std::min<std::size_t>(code.size(), start), '\n'));
            const int32_t distance = std::abs(typeLine - line);
            if (!best || distance < bestDistance) {
                best = type.get();
                bestDistance = distance;
            }
        }
        return best;
    }

    // Call this after the last Add: it reaches only the units parsed so far, and a file added
    // later would have no project to resolve its traits with.
    void AttachProject(const std::shared_ptr<const tables::ITables>& self) {
        project_ = std::make_shared<FakeProject>(std::nullopt, self);
        for (auto& [file, unit] : units_)
            unit->SetProject(project_);
    }

    int32_t Version() const override { return 1; }
    // The key is built as in Add: lower-cased, and without a leading backslash, so "\Fx\A" and
    // "fx\a" find the same entry. An unknown name gives null.
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        std::u16string text = name.ToString();
        if (!text.empty() && text.front() == u'\\')
            text.erase(0, 1);
        auto found = index_.find(Lower(Utf8(text)));
        if (found == index_.end())
            return nullptr;
        return controlflow::analysis::tables::MergedClass::Merge(
            std::span<const std::shared_ptr<const tables::ITableType>>(found->second));
    }

private:
    // The index holds the root nodes alive; the units hold the project.
    std::map<std::string, std::shared_ptr<AstSourceUnit>> units_;
    std::map<std::string, std::string> code_;
    std::unordered_map<std::string, std::vector<std::shared_ptr<const tables::ITableType>>> index_;
    std::shared_ptr<const project::IProject> project_;
};

using Differences = OracleDifferences;

// Reports in both directions: "extra" is what only the nodes list, "missing" what only PHP lists.
// A member with the wrong visibility shows up twice, for example "foo :public" as extra and "foo
// :private" as missing.
void CompareSets(const std::string& kind, const std::string& where, const std::set<std::string>& ours,
                 const std::set<std::string>& theirs, Differences& diff) {
    for (const std::string& item : ours)
        if (!theirs.count(item))
            diff.Add(kind + " extra", where, item);
    for (const std::string& item : theirs)
        if (!ours.count(item))
            diff.Add(kind + " missing", where, item);
}

// Members of doc comments (`@method`, `@property`) are not PHP's.
bool FromDocComment(const IMethodNode& method) {
    // An aliased node wraps the method it renames, so the question goes to the wrapped one. The
    // recursion ends at the first node that is not an alias.
    if (const auto* aliased = dynamic_cast<const library::AliasedMethodNode*>(&method))
        return FromDocComment(*aliased->Method());
    return method.AsFromDocComment() != nullptr;
}

// What the type node says, in the dump's words.
void Compare(const DumpedClass& c, const TypeNode& type, Differences& diff) {
    // For an enum the dump lists its own members as well as those from traits. This flag therefore
    // switches both the query flags and the filtering of own members below.
    const bool isEnum = c.Kind == "enum";
    std::set<std::string> ownMethods, ownConstants;
    // Method names are compared without case, as PHP does, while property and constant names keep
    // theirs. So ownMethods is lower-cased and the other two are not.
    std::map<std::string, PhpMemberAttributes> ownFields;
    for (const auto& method : type.MethodsFromDecls())
        ownMethods.insert(Lower(Utf8(method->Name().View())));
    for (const auto& field : type.FieldsFromDecls())
        ownFields.emplace(Utf8(field->Name().View()), field->MemberAttributes());
    for (const auto& constant : type.ClassConstantsFromDecls())
        ownConstants.insert(Utf8(constant->Name().View()));

    // A class's own method replaces a trait's of the same name; one trait
    // method of a name stands for the others (an abstract one gives way).
    std::map<std::string, std::pair<std::string, bool>> methods;
    const MemberQueryFlags methodFlags = isEnum ? MemberQueryFlags::All : MemberQueryFlags::Traits;
    for (const auto& method : type.GetMethods(methodFlags)) {
        const std::string name = Utf8(method->MemberName().View());

        // A trait method hidden by the class's own is not in the dump of a class. For an enum the
        // own methods are wanted, so the name check is skipped there.
        if ((!isEnum && ownMethods.count(Lower(name))) || FromDocComment(*method))
            continue;
        const bool isAbstract = quorvale::text::HasFlag(method->MemberAttributes(), PhpMemberAttributes::Abstract);
        // The key is lower-cased but the value keeps the written spelling, as the comparison with
        // the dump is exact. The bool remembers whether the entry is abstract.
        auto [it, added] =
            methods.emplace(Lower(name), std::make_pair(name + " " + Flags(method->MemberAttributes()), isAbstract));
        // Only an abstract entry is replaced, and only by a concrete one. The result is the
        // concrete method whichever comes first; of two concrete methods the first stays.
        if (!added && it->second.second && !isAbstract)
            it->second = {name + " " + Flags(method->MemberAttributes()), false};
    }
    std::set<std::string> ourMethods;
    for (const auto& [key, entry] : methods) {
        // PHP leaves out an abstract trait method that an inherited method
        // implements; the model keeps it (it does not walk the parents).
        if (entry.second && type.BaseClassName().HasValue() && !c.Methods.count(entry.first)) {
            // The difference is recorded under its own kind and the method left out of ourMethods,
            // so CompareSets does not count it a second time as extra.
            diff.Add("listed: abstract trait method a parent implements", c.Name, entry.first);
            continue;
        }
        ourMethods.insert(entry.first);
    }
    CompareSets("method", c.Name, ourMethods, c.Methods, diff);

    // A property both the class and a trait declare is the class's.
    std::set<std::string> ourFields;
    for (const auto& field : type.GetFields(isEnum ? MemberQueryFlags::All : MemberQueryFlags::Traits)) {
        if (field->AsFromDocComment())
            continue;
        const std::string name = Utf8(field->MemberName().View());
        auto own = ownFields.find(name);
        // The name comes from the trait's field, but the flags come from the class's own
        // declaration when there is one.
        ourFields.insert(name + " " + Flags(own != ownFields.end() ? own->second : field->MemberAttributes()));
    }
    CompareSets("property", c.Name, ourFields, c.Properties, diff);

    if (!isEnum) {
        std::set<std::string> ourConstants;
        for (const auto& constant : type.GetConstants(MemberQueryFlags::Traits))
            if (!ownConstants.count(Utf8(constant->Name().View())))
                ourConstants.insert(Utf8(constant->Name().View()));
        CompareSets("constant", c.Name, ourConstants, c.Constants, diff);
    }

    // Aliases that give a new name, with the trait that has the member.
    std::set<std::string> aliases;
    // Can be null, so the search for an alias's trait below checks it first.
    const auto tables = type.FileProjectTables();
    for (const syntax::ast::TraitsUse* use : type.TraitUses()) {
        const auto* block = use ? use->TraitAdaptationBlock() : nullptr;
        // A use without braces has no block. The decltype expression then makes an empty list of
        // the same type, and the loop runs zero times.
        for (const auto* entry : block ? block->Adaptations() : decltype(block->Adaptations())()) {
            const auto* alias = dynamic_cast<const TraitAdaptation::Alias*>(entry);
            // The cast drops `insteadof` entries. An alias that only changes visibility, such as
            // `foo as private`, has no new name and is skipped as well.
            if (!alias || !alias->NewName().HasValue())
                continue;
            // `B::foo as fooB` names its trait. For a bare `baz as protected bazz` the used traits
            // are tried in written order and the first that has the method is taken: in the
            // fixture Both, A has no baz but B does, which gives "bazz fx\b::baz".
            std::optional<syntax::QualifiedName> trait = TraitAdaptation::AliasTrait(*alias);
            if (!trait && tables)
                for (const syntax::ast::TypeRef* candidate : use->TraitsList()) {
                    auto name = candidate ? candidate->QualifiedName() : std::nullopt;
                    auto found = name ? tables->GetClass(*name) : nullptr;
                    if (found && found->GetMethod(alias->TraitMethod().Name.Name())) {
                        trait = name;
                        break;
                    }
                }
            // "?" cannot be a class name, so an alias whose trait is not found shows up as a
            // difference and is not lost.
            std::u16string target = trait ? trait->ToString() : u"?";
            if (!target.empty() && target.front() == u'\\')
                target.erase(0, 1);
            aliases.insert(Lower(Utf8(alias->NewName().Name().View()) + " " + Utf8(target) +
                                 "::" + Utf8(alias->TraitMethod().Name.Name().View())));
        }
    }
    CompareSets("alias", c.Name, aliases, c.Aliases, diff);
}

// Runs the dump over `root` and compares every class of it; the number of
// classes compared.
std::size_t CompareAll(const std::string& root, Differences& diff, std::size_t& enums) {
    // Error output is discarded, so a failing script shows only as a short or empty dump. The
    // tests guard against that by checking the number of classes compared.
    const std::string output = quorvale::testing::ReadCommandOutput(
        "php -d memory_limit=4G '" QV_SOURCE_DIR "/tools/oracles/trait_reflection.php' '" + root + "' 2>/dev/null");
    const std::vector<DumpedClass> classes = ReadDump(output);
    auto tables = std::make_shared<CorpusTables>();
    std::vector<const TypeNode*> nodes;
    // Classes without traits are added too, since the traits themselves are among them and
    // GetClass must find them. The nodes stay parallel to `classes`, with null for a class not
    // found.
    for (const DumpedClass& c : classes)
        nodes.push_back(tables->Add(c.File, c.Name, c.StartLine));
    // Must come after the loop above and before the first Compare, which resolves trait names
    // through the project's tables.
    tables->AttachProject(tables);
    std::size_t compared = 0;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const DumpedClass& c = classes[i];
        if (!c.UsesTraits && c.Kind != "enum")
            continue;
        // A class the parser did not find is a difference, but it does not count as compared.
        if (!nodes[i]) {
            diff.Add("class missing", c.Name, c.File);
            continue;
        }
        Compare(c, *nodes[i], diff);
        ++compared;
        // Adds 1 for an enum and 0 otherwise. The counter is never reset here, so the caller has
        // to start it at zero.
        enums += c.Kind == "enum";
    }
    return compared;
}

// Each string becomes one PHP file. The files are loaded in one PHP process and share the
// namespace Fx, so a type name must not occur twice across them. A new enum or trait user also
// changes the counts the fixture test expects.
const char* const Fixtures[] = {
    // Enums: pure, backed, with interfaces, constants, methods and traits.
    R"(<?php namespace Fx;
interface HasLabel { public function label(): string; }
trait Labels { public function label(): string { return $this->name; } public static function first(): static { return self::cases()[0]; } }
enum Pure { case A; case B; }
enum Backed: string { case A = 'a'; const DEFAULT = self::A; }
enum Numbers: int implements HasLabel { use Labels; case One = 1; public function twice(): int { return 2 * $this->value; } }
enum Statics { case X; public static function make(): self { return self::X; } private function hidden() {} }
)",
    // Trait uses with adaptations.
    R"(<?php namespace Fx;
trait A { public function foo() {} protected function bar() {} public static function make() {} public $a = 1; }
trait B { public function foo() {} private function baz() {} public static $shared; const LIMIT = 3; }
trait Both { use A, B { A::foo insteadof B; B::foo as protected fooB; bar as public; baz as protected bazz; } }
class UsesBoth { use Both; }
class Direct { use A, B { B::foo insteadof A; A::foo as fooA; make as private; } public function bar() {} }
trait Loop1 { use Loop2; public function one() {} }
trait Loop2 { public function two() {} }
class UsesLoop { use Loop1, Loop2; }
abstract class AbstractUser { use A { foo as private; } }
)",
};

class TraitMembersReflectionOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        library::InstallSemanticModelHooks();
        // Enums need PHP 8.1. If php is not installed the output is empty, which differs from "1"
        // as well.
        if (quorvale::testing::ReadCommandOutput("php -r 'echo PHP_VERSION_ID >= 80100 ? 1 : 0;' 2>/dev/null") != "1")
            QV_ORACLE_UNAVAILABLE("no PHP 8.1 or newer");
    }
};

TEST_F(TraitMembersReflectionOracleTest, FixturesMatchReflection) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qv-traits-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string autoload = "<?php\n";
    for (std::size_t i = 0; i < std::size(Fixtures); ++i) {
        const std::string name = "fixture" + std::to_string(i) + ".php";
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before PHP reads it.
        std::ofstream(dir / name) << Fixtures[i];
        autoload += "require_once __DIR__ . '/" + name + "';\n";
    }
    std::ofstream(dir / "autoload.php") << autoload;
    Differences diff;
    std::size_t enums = 0;
    const std::size_t compared = CompareAll(dir.string(), diff, enums);
    // The directory can go only now: the PHP script and CorpusTables::Add both read the files
    // during CompareAll.
    std::filesystem::remove_all(dir);
    std::cout << "fixture classes compared: " << compared << " (enums " << enums << ")\n";
    diff.Print();
    // Four enums (Pure, Backed, Numbers, Statics) and six trait users (Both, UsesBoth, Direct,
    // Loop1, UsesLoop, AbstractUser). Labels, A, B and Loop2 use no trait and are not compared.
    EXPECT_EQ(compared, 10u);
    EXPECT_EQ(enums, 4u);
    EXPECT_EQ(diff.Total(), 0u);
}

TEST_F(TraitMembersReflectionOracleTest, CorpusClassesMatchReflection) {
    if (!std::filesystem::exists("/usr/share/php/PhpParser/autoload.php"))
        QV_ORACLE_UNAVAILABLE("the packages under /usr/share/php are missing");
    Differences diff;
    std::size_t enums = 0;
    const std::size_t compared = CompareAll("/usr/share/php", diff, enums);
    std::cout << "corpus classes compared: " << compared << " (enums " << enums << ")\n";
    diff.Print();
    // An empty dump would also give zero differences; the lower bound keeps such a run from
    // passing.
    EXPECT_GT(compared, 300u);
    EXPECT_EQ(diff.Total(), 0u);
}

} // namespace
