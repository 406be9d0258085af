// The PSR-0 and PSR-4 rules of composer.json files against what composer
// itself writes: the autoload maps of MediaWiki's vendor tree (Debian's
// mediawiki) and of fixtures run through Debian's composer offline
// (`dump-autoload` with a temporary COMPOSER_HOME), both read back through
// PHP. A rule is compared as (kind, prefix, folder): the folder of the
// composer.json joined with the rule's path, without the namespace part that
// PSR-0 paths carry. Then every class of composer's class map whose file
// lies under a PSR folder of its package must find, through `TryGetPsrRule`,
// a rule whose prefix starts the class name and whose folder holds the file.
#include "ComposerSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"
#include "TempFolder.h"

#include "project/composer/ComposerNodesCollection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using quorvale::testing::ReadCommandOutput;
using quorvale::testing::TempFolder;
namespace fs = std::filesystem;

const fs::path kMediawikiVendor = "/usr/share/mediawiki/vendor";

/// Prints composer's maps of a vendor folder, one "kind<TAB>prefix<TAB>folder"
/// line per folder, and "class<TAB>name<TAB>file" per class-map entry.
constexpr const char* kDumpMaps = R"(<?php
$composer = $argv[1] . '/composer';
foreach (['psr4' => 'autoload_psr4.php', 'psr0' => 'autoload_namespaces.php'] as $kind => $file)
    foreach (require "$composer/$file" as $prefix => $dirs)
        foreach ((array)$dirs as $dir)
            echo "$kind\t$prefix\t$dir\n";
foreach (require "$composer/autoload_classmap.php" as $class => $file)
    echo "class\t$class\t$file\n";
)";

struct Maps {
    std::set<std::string> rules; // "kind prefix folder"
    std::vector<std::pair<std::string, std::string>> classes;
};

// Makes two spellings of one folder equal as text. Backslashes become slashes, dot segments are
// resolved and end slashes dropped, so "/p/./win\dir/" gives "/p/win/dir". A lone "/" is kept,
// since the loop stops at one character.
std::string Normal(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // The path is resolved as text only: nothing needs to exist on disk, and symbolic links are
    // not followed.
    std::string normal = fs::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// Both sides of a comparison are built here, so equal rules are equal strings. An empty prefix
// leaves two spaces in a row, as in "psr4  /p/fallback".
std::string RuleText(const std::string& kind, const std::string& prefix, const std::string& folder) {
    return kind + " " + prefix + " " + Normal(folder);
}

// Fills `maps` from the script's output. Error output is dropped, so a failure shows only as a
// false result; `maps` may then hold the lines read before the bad one.
bool ReadMaps(const fs::path& vendor, Maps& maps) {
    TempFolder scripts;
    fs::path script = scripts.Write("dump.php", kDumpMaps);
    std::string output = ReadCommandOutput("php " + script.string() + " " + vendor.string() + " 2>/dev/null");
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a first tab, `tab1 + 1` wraps round to 0 and the second search fails as well.
        // The check below must therefore come before the substr calls.
        std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        if (tab1 == std::string::npos || tab2 == std::string::npos)
            return false;
        std::string kind = line.substr(0, tab1), name = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string path = line.substr(tab2 + 1);
        if (kind == "class")
            maps.classes.emplace_back(name, Normal(path));
        else
            maps.rules.insert(RuleText(kind, name, path));
    }
    // Maps without a single entry look the same as a php run that failed, so both count as
    // failure.
    return !output.empty();
}

/// The rule as composer writes it: the PSR-0 namespace part taken off again.
std::string ComposerForm(const PsrRule& rule, const fs::path& composerDir) {
    std::string prefix = Utf8(rule.Prefix.View());
    std::string path = Utf8(rule.Path.View());
    if (rule.Kind == 1) {
        // For the prefix "Foo\Bar\" the last backslash is at 7 and the namespace part is
        // "Foo\Bar"; a path "src/Foo\Bar" is cut from 11 to 4 characters, "src/". "Twig_" has no
        // backslash and "\Lead" has its only one at 0, so their paths stay whole. The comparison
        // uses the path before Normal changes its backslashes.
        std::size_t last = prefix.rfind('\\');
        std::string ns = last == std::string::npos || last == 0 ? "" : prefix.substr(0, last);
        if (!ns.empty() && path.size() >= ns.size() && path.compare(path.size() - ns.size(), ns.size(), ns) == 0)
            path.resize(path.size() - ns.size());
    }
    // An empty path joins to the composer.json's own folder with a slash at the end, which Normal
    // takes off again.
    return RuleText(rule.Kind == 1 ? "psr0" : "psr4", prefix, (composerDir / path).string());
}

/// Whether `file` is `folder` or lies below it (whole segments).
bool Holds(const std::string& folder, const std::string& file) {
    std::string base = Normal(folder), path = Normal(file);
    // The character after the base must be a slash, so "/v/foo" does not hold "/v/foobar/A.php".
    // The root is a case of its own because its slash is already part of the base.
    return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                            (base == "/" || path[base.size()] == '/'));
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines)
        text += "  " + line + "\n";
    return text;
}

// Runs a small script instead of looking for the program: if the shell finds no php, the output is
// empty and differs from "1".
bool HavePhp() {
    return ReadCommandOutput("php -r 'echo 1;' 2>/dev/null") == "1";
}

struct Package {
    fs::path dir;
    std::shared_ptr<const ComposerJsonModel> model;
};

// Gives an empty list when installed.json cannot be read and leaves out packages whose
// composer.json cannot, so each returned entry comes from a successful parse. The package count
// checked in SetUp notices either case.
std::vector<Package> MediawikiPackagesWithComposerJson(const IProject* project) {
    std::shared_ptr<const ComposerJsonModel> installed;
    std::vector<Package> packages;
    if (!ComposerNodesCollection::TryParseJson(project, U16(kMediawikiVendor / "composer/installed.json"), installed))
        return packages;
    for (const PackageModel& package : *installed->Packages) {
        // The install path is relative to the composer folder: "../symfony/yaml" is joined to
        // "vendor/composer/../symfony/yaml" and normalized to "vendor/symfony/yaml".
        fs::path dir = fs::path(Normal((kMediawikiVendor / "composer" / Utf8(package.InstallPath.View())).string()));
        Package entry{dir, nullptr};
        if (ComposerNodesCollection::TryParseJson(project, U16(dir / "composer.json"), entry.model))
            packages.push_back(std::move(entry));
    }
    return packages;
}

/// MediaWiki's vendor tree: composer's maps and the packages that ship a
/// composer.json.
class MediawikiPsrOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kMediawikiVendor / "composer/installed.json"))
            QV_ORACLE_UNAVAILABLE("mediawiki is not installed");
        if (!HavePhp())
            QV_ORACLE_UNAVAILABLE("php is not installed");
        ASSERT_TRUE(ReadMaps(kMediawikiVendor, maps));
        packages = MediawikiPackagesWithComposerJson(logTo.get());
        // The exact count keeps a package whose composer.json no longer parses from silently
        // dropping out of both tests.
        ASSERT_EQ(packages.size(), 31u);
    }

    Maps maps;
    std::shared_ptr<ComposerTestProject> logTo = ComposerTestProject::Create(kMediawikiVendor, false);
    std::vector<Package> packages;
};

TEST_F(MediawikiPsrOracleTest, PackageRulesAreTheOnesComposerWrote) {

    // Composer reads a package's autoload from installed.json, which copies
    // the package's composer.json: no disagreement is known.
    const std::set<std::string> knownDisagreements = {};
    // The comparison runs both ways: rules of the model that composer lacks, then rules of
    // composer that the model lacks. Sets drop duplicates and keep the failure lists in a stable
    // order.
    std::set<std::string> ours;
    for (const Package& package : packages) {
        ComposerJsonModel autoloadOnly; // composer writes only the root's autoload-dev
        autoloadOnly.Autoload = package.model->Autoload;
        for (const PsrRule& rule : autoloadOnly.PsrAutoloadRules())
            ours.insert(ComposerForm(rule, package.dir));
    }
    std::vector<std::string> oursOnly, composerOnly;
    for (const std::string& rule : ours)
        if (!maps.rules.count(rule) && !knownDisagreements.count(rule))
            oursOnly.push_back(rule);
    for (const std::string& rule : maps.rules) {
        std::string folder = rule.substr(rule.find(' ', rule.find(' ') + 1) + 1);
        bool inPackage = false;
        // Composer's maps may also cover packages that were not loaded here; their rules have no
        // counterpart in `ours` and must not count as missing.
        for (const Package& package : packages)
            inPackage = inPackage || Holds(package.dir.string(), folder);
        if (inPackage && !ours.count(rule) && !knownDisagreements.count(rule))
            composerOnly.push_back(rule);
    }
    // The floor keeps the two checks below from passing on empty sets.
    EXPECT_GE(ours.size(), 25u);
    EXPECT_TRUE(oursOnly.empty()) << "only in the model:\n" << Join(oursOnly);
    EXPECT_TRUE(composerOnly.empty()) << "only in composer's maps:\n" << Join(composerOnly);
    // The same project was handed to the parser in SetUp, so this also asserts that reading the
    // packages logged nothing.
    EXPECT_EQ(logTo->logger->Count(), 0u);
}

TEST_F(MediawikiPsrOracleTest, ClassMapClassesUnderAPsrFolderFindTheirRule) {
    ASSERT_GT(maps.classes.size(), 1000u);

    // The Symfony polyfills map their whole folder to their namespace and
    // load the global classes of Resources/stubs through the class map.
    const std::vector<std::string> knownDisagreements = {
        "symfony/polyfill-php80/Resources/stubs/", "symfony/polyfill-php81/Resources/stubs/",
        "symfony/polyfill-php82/Resources/stubs/", "symfony/polyfill-php83/Resources/stubs/"};

    // The collection is built from a raw project pointer, so the project is kept beside it.
    // Members are destroyed in reverse order, which lets the collection go first.
    struct Collection {
        std::shared_ptr<ComposerTestProject> project;
        std::shared_ptr<ComposerNodesCollection> composer;
    };
    std::map<std::string, Collection> collections;
    std::size_t checked = 0;
    std::vector<std::string> disagreements, unexpected;
    for (const auto& [className, file] : maps.classes) {
        const Package* package = nullptr;
        for (const Package& candidate : packages)
            if (Holds(candidate.dir.string(), file))
                package = &candidate;
        if (!package)
            continue;
        bool underPsrFolder = false;
        // This uses the whole model, including the autoload-dev rules that the rule comparison
        // leaves out. Paths are taken as the model gives them, so a PSR-0 folder still includes
        // its namespace part.
        for (const PsrRule& rule : package->model->PsrAutoloadRules())
            underPsrFolder = underPsrFolder || Holds((package->dir / Utf8(rule.Path.View())).string(), file);
        if (!underPsrFolder)
            continue;
        ++checked;
        // One collection serves all classes of a package; a null `composer` marks a package whose
        // composer.json has not been loaded yet.
        Collection& collection = collections[package->dir.string()];
        if (!collection.composer) {
            collection.project = ComposerTestProject::Create(package->dir, false);
            collection.composer = std::make_shared<ComposerNodesCollection>(collection.project.get());
            ComposerJsonNode node;
            ASSERT_TRUE(collection.composer->GetOrUpdateComposerJson(U16(package->dir), false, node));
        }
        quorvale::text::SharedString dir;
        PsrRule rule;
        // The lookup is given only the file, not the class name, so the prefix test below is an
        // independent check of the rule it returns.
        bool found = collection.composer->TryGetPsrRule(U16(file), dir, rule);
        std::string prefix = Utf8(rule.Prefix.View());
        // `rfind(prefix, 0) == 0` means "starts with"; the empty prefix of a fallback rule
        // therefore fits every class name, and only the folder decides.
        if (found && className.rfind(prefix, 0) == 0 &&
            Holds((fs::path(Utf8(dir.View())) / Utf8(rule.Path.View())).string(), file))
            continue;
        // The path is made relative to the vendor folder so that the entries of
        // `knownDisagreements` can match at its start.
        std::string relative = fs::path(file).lexically_relative(kMediawikiVendor).string();
        std::string line = className + " in " + relative + (found ? " got " + Utf8(rule.ToString()) : " got no rule");
        disagreements.push_back(line);
        bool known = false;
        for (const std::string& folder : knownDisagreements)
            known = known || relative.rfind(folder, 0) == 0;
        if (!known)
            unexpected.push_back(line);
    }
    // Classes outside the loaded packages or their PSR folders are skipped above, so the floor
    // makes sure that enough were really compared.
    EXPECT_GT(checked, 400u);
    EXPECT_TRUE(unexpected.empty()) << "unexpected disagreements:\n" << Join(unexpected);
    std::cout << checked << " classes checked, " << disagreements.size() << " known disagreements\n";
}

// --- Fixtures through composer ----------------------------------------------------------

struct Fixture {
    const char* name;
    const char* composerJson;
    /// Rules composer writes otherwise than the model reads them.
    std::vector<std::string> oursOnly;
    // Rules found only in composer's maps, spelt as RuleText does, with "<base>" for the temporary
    // project folder. Both lists must be in sorted order, since they are compared as vectors
    // filled from sets.
    std::vector<std::string> composerOnly;
};

TEST(ComposerPsrOracleTest, FixtureRulesAreTheOnesComposerWrites) {
    if (!HavePhp())
        QV_ORACLE_UNAVAILABLE("php is not installed");
    if (ReadCommandOutput("composer --version 2>/dev/null").rfind("Composer", 0) != 0)
        QV_ORACLE_UNAVAILABLE("composer is not installed");
    // In the raw JSON strings "\\" is a JSON escape, in the expected rules a C++ one; both stand
    // for a single backslash.
    const Fixture fixtures[] = {
        {"psr-4 arrays, padded strings and a fallback",
         R"({"autoload": {"psr-4": {"App\\": ["src/", "lib"], "Pad\\": "  padded/  ", "": "fallback/",
             "Dot\\": "./dot", "Back\\": "win\\dir", "Empty\\": ""}}})",
         // composer keeps the white space around a folder; the model trims it
         {"psr4 Pad\\ <base>/padded"},
         {"psr4 Pad\\ <base>/  padded/  "}},
        {"psr-0 namespaces, underscores and a fallback",
         R"({"autoload": {"psr-0": {"Foo\\Bar\\": "src", "Twig_": ["twig/lib/", "twig2"], "": "zero/",
             "\\Lead": "lead", "Plain": "plain/", "EmptyZero\\": ""}}})",
         {},
         {}},
        {"autoload-dev beside autoload",
         R"({"autoload": {"psr-4": {"A\\": "a/"}, "classmap": ["cm/"]},
             "autoload-dev": {"psr-4": {"A\\Tests\\": "tests/"}, "psr-0": {"Dev_": "dev/"}}})",
         {},
         {}},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        TempFolder project, home;
        project.Write("composer.json", fixture.composerJson);
        project.Write("cm/C.php", "<?php class C {}\n"); // a class-map folder must exist
        // A COMPOSER_HOME of its own keeps the user's global composer settings out of the result,
        // and `--dev` makes composer write the autoload-dev rules too. Error output is merged in
        // so that a failed ReadMaps can show composer's messages.
        std::string output = ReadCommandOutput(
            "cd " + project.Path().string() + " && COMPOSER_HOME=" + home.Path().string() +
            " COMPOSER_DISABLE_NETWORK=1 COMPOSER_NO_INTERACTION=1 composer dump-autoload --dev --no-plugins "
            "--no-scripts 2>&1");
        Maps maps;
        ASSERT_TRUE(ReadMaps(project / "vendor", maps)) << output;

        auto logTo = ComposerTestProject::Create(project.Path(), false);
        std::shared_ptr<const ComposerJsonModel> model;
        ASSERT_TRUE(ComposerNodesCollection::TryParseJson(logTo.get(), U16(project / "composer.json"), model));
        std::set<std::string> ours;
        // The fixture is the root project, so its autoload-dev rules belong in the comparison,
        // unlike those of the MediaWiki packages.
        for (const PsrRule& rule : model->PsrAutoloadRules())
            ours.insert(ComposerForm(rule, project.Path()));
        // Puts the real project folder in place of the marker, whose length is 6; the rest is not
        // normalized, so expected rules must already be written in normal form.
        auto base = [&](std::string text) {
            std::size_t at = text.find("<base>");
            if (at != std::string::npos)
                text.replace(at, 6, project.Path().string());
            return text;
        };
        std::vector<std::string> oursOnly, composerOnly, expectedOurs, expectedComposer;
        for (const std::string& rule : ours)
            if (!maps.rules.count(rule))
                oursOnly.push_back(rule);
        for (const std::string& rule : maps.rules)
            if (!ours.count(rule))
                composerOnly.push_back(rule);
        for (const std::string& rule : fixture.oursOnly)
            expectedOurs.push_back(base(rule));
        for (const std::string& rule : fixture.composerOnly)
            expectedComposer.push_back(base(rule));
        // Equality is exact in both directions: a listed difference that no longer occurs fails
        // the test just as a new one does.
        EXPECT_EQ(oursOnly, expectedOurs) << Join(oursOnly);
        EXPECT_EQ(composerOnly, expectedComposer) << Join(composerOnly);
        EXPECT_FALSE(maps.rules.empty());
    }
}

} // namespace
