// composer.json and installed.json as the composer view reads them: both
// layouts of installed.json, the defaults of the folder settings, member
// names in any letter case, the PSR-0 and PSR-4 rules of the autoload
// members, and the failures that make a file count as absent (logged once per
// attempt).
#include "ComposerSupport.h"
#include "TempFolder.h"

#include "project/composer/ComposerJsonModel.h"
#include "project/composer/ComposerNodesCollection.h"
#include "support/JsonReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using quorvale::testing::TempFolder;

// What one attempt to read a file left behind: the result, the model, and the log lines copied out
// before the project goes away.
struct Parsed {
    bool ok = false;
    std::shared_ptr<const ComposerJsonModel> model;
    std::vector<std::string> log;
};

// Each call uses a fresh folder and project, so log lines of earlier calls cannot leak into the
// result. Folder and project end here, while the model lives on through its shared pointer.
Parsed Parse(const std::string& text) {
    TempFolder folder;
    auto project = ComposerTestProject::Create(folder.Path(), false);
    std::filesystem::path file = folder.Write("composer.json", text);
    Parsed parsed;
    parsed.ok = ComposerNodesCollection::TryParseJson(project.get(), U16(file), parsed.model);
    parsed.log = project->logger->Lines();
    return parsed;
}

// Writes each rule as its kind and its text, such as "2 'App\' => 'src/'". Kind 1 is a psr-0 rule
// and kind 2 a psr-4 rule.
std::vector<std::string> Rules(const ComposerJsonModel& model) {
    std::vector<std::string> rules;
    for (const PsrRule& rule : model.PsrAutoloadRules())
        rules.push_back(std::to_string(rule.Kind) + " " + Utf8(rule.ToString()));
    return rules;
}

TEST(ComposerJsonModelTest, BareArrayIsTheOlderInstalledJsonLayout) {
    // A byte order mark and white space stand before the bracket, so the layout has to be
    // recognised by the first real token and not by the first byte. The unknown "extra" member
    // with its nested array has to be skipped whole.
    Parsed parsed = Parse("\xEF\xBB\xBF \n\t[{\"name\": \"acme/lib\", \"version\": \"1.2.0\", \"install-path\": "
                          "\"../acme/lib\", \"dist\": {\"type\": \"path\", \"url\": \"x\"}, \"extra\": {\"a\": [1]}}]");
    ASSERT_TRUE(parsed.ok);
    const ComposerJsonModel& model = *parsed.model;
    ASSERT_TRUE(model.Packages);
    ASSERT_EQ(model.Packages->size(), 1u);
    const PackageModel& package = model.Packages->front();
    EXPECT_EQ(Utf8(package.Name.View()), "acme/lib");
    EXPECT_EQ(Utf8(package.Version.View()), "1.2.0");
    EXPECT_EQ(Utf8(package.InstallPath.View()), "../acme/lib");
    ASSERT_TRUE(package.Dist);
    // The text of the dist holds the type only, although the file gives a url as well.
    EXPECT_EQ(Utf8(package.Dist->ToString()), "\"type\": \"path\"");
    // A string member that is absent reads as null, not as an empty string, and an absent map as
    // no value.
    EXPECT_TRUE(package.Description.IsNull());
    EXPECT_FALSE(package.Require);
    // The older layout has a single list, so the dev list stays unset, which differs from a list
    // that is present but empty.
    EXPECT_FALSE(model.PackagesDev);
    EXPECT_FALSE(model.Config);
    EXPECT_FALSE(model.Extra);
    EXPECT_FALSE(model.Autoload.IsDefined());
    EXPECT_TRUE(parsed.log.empty());
}

TEST(ComposerJsonModelTest, ObjectLayoutFillsBothListsWhateverTheLetterCase) {
    Parsed parsed = Parse(R"({"PACKAGES": [], "Packages-Dev": [{"name": "x/y", "require": {"php": ">=8.1", "a/b": "^1"},
        "require-dev": {"c/d": "*"}, "type": "library", "description": "Y."}], "dev": true, "content-hash": "abc"})");
    ASSERT_TRUE(parsed.ok);
    ASSERT_TRUE(parsed.model->Packages);
    // An empty array in the file gives a list without entries; compare the unset list of the bare
    // array layout.
    EXPECT_TRUE(parsed.model->Packages->empty());
    ASSERT_TRUE(parsed.model->PackagesDev);
    ASSERT_EQ(parsed.model->PackagesDev->size(), 1u);
    const PackageModel& package = parsed.model->PackagesDev->front();
    ASSERT_TRUE(package.Require);
    // Platform requirements such as "php" are kept beside the packages, hence two entries.
    EXPECT_EQ(package.Require->size(), 2u);
    EXPECT_EQ(Utf8(package.Require->at(u"a/b")), "^1");
    ASSERT_TRUE(package.RequireDev);
    EXPECT_EQ(Utf8(package.RequireDev->at(u"c/d")), "*");
    EXPECT_EQ(Utf8(package.Type.View()), "library");
    EXPECT_EQ(Utf8(package.Description.View()), "Y.");
    EXPECT_EQ(Utf8(parsed.model->ContentHash.View()), "abc");
}

TEST(ComposerJsonModelTest, FolderSettingsKeepTheirDefaultsUnlessGivenOrNull) {
    struct Case {
        const char* json;
        bool config;
        const char* vendorDir; // nullptr: null
        const char* binDir;
    };
    // A null or absent "config" gives no settings at all, while an empty object gives settings
    // with both defaults. An explicit null inside it replaces the default of that one member:
    // "vendor-dir" becomes null and "bin-dir" keeps "vendor/bin".
    const Case cases[] = {
        {R"({})", false, nullptr, nullptr},
        {R"({"config": null})", false, nullptr, nullptr},
        {R"({"config": {}})", true, "vendor", "vendor/bin"},
        {R"({"config": {"vendor-dir": null}})", true, nullptr, "vendor/bin"},
        {R"({"config": {"Vendor-Dir": "lib/vendor", "bin-dir": "bin", "sort-packages": true}})", true, "lib/vendor",
         "bin"},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.json);
        ASSERT_TRUE(parsed.ok) << c.json;
        ASSERT_EQ(parsed.model->Config.has_value(), c.config) << c.json;
        if (!c.config)
            continue;
        const ConfigModel& config = *parsed.model->Config;
        // Null is compared first, because the expected text of a null folder is a null pointer and
        // must not reach the string comparison below.
        EXPECT_EQ(config.VendorDir.IsNull(), c.vendorDir == nullptr) << c.json;
        if (c.vendorDir) {
            EXPECT_EQ(Utf8(config.VendorDir.View()), c.vendorDir) << c.json;
        }
        EXPECT_EQ(Utf8(config.BinDir.View()), c.binDir) << c.json;
    }
}

TEST(ComposerJsonModelTest, BamarniBinKeepsItsDefaultTargetAndOtherExtrasAreSkipped) {
    // An empty object is enough to get the default target. The members around it have nested
    // content of their own, which must neither fail the read nor disturb the one that is wanted.
    Parsed parsed = Parse(R"({"extra": {"laravel": {"providers": ["A"]}, "bamarni-bin": {}, "branch-alias": {}}})");
    ASSERT_TRUE(parsed.ok);
    ASSERT_TRUE(parsed.model->Extra);
    ASSERT_TRUE(parsed.model->Extra->BamarniBin);
    EXPECT_EQ(Utf8(parsed.model->Extra->BamarniBin->TargetDirectory.View()), "vendor-bin");

    // The assignment replaces the whole earlier result, so nothing of the first model can satisfy
    // the checks that follow.
    parsed = Parse(R"({"extra": {"bamarni-bin": {"target-directory": "tools"}}})");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(Utf8(parsed.model->Extra->BamarniBin->TargetDirectory.View()), "tools");
}

TEST(ComposerJsonModelTest, PsrRulesFollowTheAutoloadMembers) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<std::string> rules;
    };
    const Case cases[] = {
        {"psr-4 in capitals is no rule, Autoload with a capital is the member",
         R"({"Autoload": {"PSR-4": {"A\\": "x"}, "psr-4": {"App\\": "src/"}}})",
         {"2 'App\\' => 'src/'"}},
        {"array items: strings trimmed, a number skipped",
         R"({"autoload": {"psr-4": {"Acme\\": ["src/", 5, "  lib/  ", null]}}})",
         {"2 'Acme\\' => 'src/'", "2 'Acme\\' => 'lib/'"}},
        {"psr-0 appends the namespace part of the prefix",
         R"({"autoload": {"psr-0": {"Foo\\Bar\\": "src", "Foo\\Baz": "src/", "Foo_": "lib/", "\\Lone": "one",
             "Ns\\": ["a\\", "", " b "]}}})",
         {"1 'Foo\\Bar\\' => 'src/Foo\\Bar'", "1 'Foo\\Baz' => 'src/Foo'", "1 'Foo_' => 'lib/'", "1 '\\Lone' => 'one'",
          "1 'Ns\\' => 'a\\Ns'", "1 'Ns\\' => 'Ns'", "1 'Ns\\' => 'b/Ns'"}},
        {"fallback folders, other sections and odd shapes skipped",
         R"({"autoload": {"classmap": ["x"], "files": ["f.php"], "psr-4": {"": "fallback/", "N\\": {"a": 1},
             "M\\": true}, "psr-0": ["x"], "exclude-from-classmap": ["/Tests/"]}})",
         {"2 '' => 'fallback/'"}},
        {"autoload before autoload-dev, each in document order",
         R"({"autoload-dev": {"psr-4": {"T\\": "tests/"}}, "autoload": {"psr-0": {"Z_": "z/"}, "psr-4": {"A\\": "a/"}}})",
         {"1 'Z_' => 'z/'", "2 'A\\' => 'a/'", "2 'T\\' => 'tests/'"}},
        {"no object, no rules", R"({"autoload": ["psr-4"], "autoload-dev": null})", {}},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.json);
        ASSERT_TRUE(parsed.ok) << c.name;
        // Comparing whole lists also checks the order of the rules and that no extra rule appears.
        EXPECT_EQ(Rules(*parsed.model), c.rules) << c.name;
    }
}

TEST(ComposerJsonModelTest, TheEnumeratorYieldsOneRulePerStep) {
    // One prefix with two folders counts as two rules, so the three steps below are a, b and then
    // c.
    Parsed parsed = Parse(R"({"autoload": {"psr-4": {"A\\": ["a", "b"], "B\\": "c"}}})");
    ASSERT_TRUE(parsed.ok);
    PsrRuleEnumerator rules = parsed.model->EnumeratePsrAutoloadRules();
    ASSERT_TRUE(rules.MoveNext());
    EXPECT_EQ(Utf8(rules.Current().Path.View()), "a");
    ASSERT_TRUE(rules.MoveNext());
    EXPECT_EQ(Utf8(rules.Current().Path.View()), "b");
    ASSERT_TRUE(rules.MoveNext());
    EXPECT_EQ(Utf8(rules.Current().Prefix.View()), "B\\");
    EXPECT_FALSE(rules.MoveNext());
    // Asking again after the end must stay false and not start over.
    EXPECT_FALSE(rules.MoveNext());
}

TEST(ComposerJsonModelTest, CommentsAndTrailingCommasAreRead) {
    // Comments stand before, inside and after the root object, and trailing commas occur at three
    // depths, so the reader has to accept them everywhere and not just at the top.
    Parsed parsed =
        Parse("// a project\n{\n  /* settings */ \"config\": {\"vendor-dir\": \"v\",},\n"
              "  \"require\": {\"php\": \"^8.1\",},\n  \"autoload\": {\"psr-4\": {\"A\\\\\": \"src\",},},\n}\n"
              "// end\n");
    // If the read fails, the first log line is shown with the failure, as it carries the reason.
    ASSERT_TRUE(parsed.ok) << (parsed.log.empty() ? "" : parsed.log.front());
    EXPECT_EQ(Utf8(parsed.model->Config->VendorDir.View()), "v");
    EXPECT_EQ(Rules(*parsed.model), std::vector<std::string>{"2 'A\\' => 'src'"});
}

TEST(ComposerJsonModelTest, AFailedReadIsLoggedOncePerAttemptAndCountsAsAbsent) {
    // The first four are valid JSON of the wrong shape: a number where a string belongs, an object
    // for a list, a list for an object. Then come an unfinished object, an empty file, text after
    // the end, and a bare array whose item is no package.
    const char* cases[] = {
        R"({"packages": [{"name": "a/b", "require": {"php": 8}}]})",
        R"({"packages": [{"name": 5}]})",
        R"({"packages": {}})",
        R"({"config": []})",
        R"({"name": "a/b",)",
        "",
        R"({"a": 1} x)",
        "[1]",
    };
    for (const char* json : cases) {
        TempFolder folder;
        auto project = ComposerTestProject::Create(folder.Path(), false);
        std::filesystem::path file = folder.Write("installed.json", json);
        std::shared_ptr<const ComposerJsonModel> model;
        EXPECT_FALSE(ComposerNodesCollection::TryParseJson(project.get(), U16(file), model)) << json;
        EXPECT_FALSE(model) << json;
        std::vector<std::string> log = project->logger->Lines();
        // Three lines stand for three attempts at the same file, since a failed read is repeated
        // before it is given up.
        ASSERT_EQ(log.size(), 3u) << json;
        // Searching backwards from position 0 can match at the very start only, so this tests that
        // the line begins with the expected text.
        for (const std::string& line : log)
            EXPECT_EQ(line.rfind("E Parsing '" + file.string() + "' errored: ", 0), 0u) << line;
    }
}

TEST(ComposerJsonModelTest, NestingDeeperThanSixtyFourLevelsFails) {
    // The object is the first level and the loop adds depth minus one arrays: 64 gives one object
    // and 63 arrays. An "autoload" that is no object yields no rules but is no error, so only the
    // depth can make the read fail.
    auto nested = [](int depth) {
        std::string json = R"({"autoload": )";
        for (int i = 1; i < depth; ++i)
            json += "[";
        for (int i = 1; i < depth; ++i)
            json += "]";
        return json + "}";
    };
    // 64 levels are the last depth that is accepted and 65 the first that fails, so the pair holds
    // the limit from both sides.
    EXPECT_TRUE(Parse(nested(64)).ok);
    Parsed deep = Parse(nested(65));
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.log.size(), 3u);
}

TEST(ComposerJsonModelTest, MissingFilesAndTheLiteralNullAreAbsentWithoutALogLine) {
    TempFolder folder;
    auto project = ComposerTestProject::Create(folder.Path(), false);
    std::shared_ptr<const ComposerJsonModel> model;
    // A path that does not exist is an ordinary answer and no error, so nothing is written to the
    // log.
    EXPECT_FALSE(ComposerNodesCollection::TryParseJson(project.get(), U16(folder / "none.json"), model));
    // The literal parses but yields no model, so the result is false as for a missing file.
    Parsed null = Parse(" null ");
    EXPECT_FALSE(null.ok);
    EXPECT_TRUE(null.log.empty());
    // Parse works with a project of its own; this logger belongs to the one that was asked for the
    // missing file.
    EXPECT_EQ(project->logger->Count(), 0u);
}

TEST(ComposerJsonModelTest, AFileOverSixtyFourMebibytesIsAFailedRead) {
    TempFolder folder;
    auto project = ComposerTestProject::Create(folder.Path(), false);
    std::filesystem::path file = folder.Write("composer.json", "{}");
    // One byte over the limit is the smallest size that has to be refused.
    std::filesystem::resize_file(file, ComposerNodesCollection::kMaxFileSize + 1); // sparse: no 64 MiB written
    std::shared_ptr<const ComposerJsonModel> model;
    EXPECT_FALSE(ComposerNodesCollection::TryParseJson(project.get(), U16(file), model));
    std::vector<std::string> log = project->logger->Lines();
    ASSERT_EQ(log.size(), 3u);
    // The message has to be checked, because the zero bytes after "{}" would make the parse fail
    // too. Only the text shows that the size was the reason.
    EXPECT_NE(log[0].find("errored: The file is larger than 64 MiB."), std::string::npos) << log[0];
}

// --- Real files ------------------------------------------------------------------------

constexpr const char* kMediawikiInstalled = "/usr/share/mediawiki/vendor/composer/installed.json";

/// The text of the "packages" array of an installed.json of the object layout.
std::string PackagesArrayText(const std::string& json) {
    using namespace quorvale::languageserver::jsonrpc;
    JsonReader reader(json);
    while (reader.Read()) {
        // Depth 1 means a member of the root object, so a member called "packages" further down is
        // passed over. The last read moves on from the name to its value.
        if (reader.TokenType() == JsonTokenType::PropertyName && reader.CurrentDepth() == 1 &&
            reader.ValueTextEquals("packages") && reader.Read()) {
            // The start has to be taken before the skip, which moves the reader to the matching
            // end bracket. Both positions are byte offsets, so they fit the string directly.
            std::size_t start = reader.TokenStartIndex();
            if (!reader.Skip())
                return {};
            return json.substr(start, reader.BytesConsumed() - start);
        }
    }
    return {};
}

TEST(ComposerJsonModelTest, MediawikiInstalledJsonReadsTheSameInBothLayouts) {
    // The test needs a real installation and is skipped, not failed, on machines without one.
    if (!std::filesystem::exists(kMediawikiInstalled))
        GTEST_SKIP() << "mediawiki is not installed";
    auto project = ComposerTestProject::Create("/usr/share/mediawiki/vendor", false);
    std::shared_ptr<const ComposerJsonModel> object;
    ASSERT_TRUE(ComposerNodesCollection::TryParseJson(project.get(), U16(kMediawikiInstalled), object));
    ASSERT_TRUE(object->Packages);
    ASSERT_EQ(object->Packages->size(), 67u);
    // The member may be missing or empty in this layout; either way there are no dev packages.
    EXPECT_TRUE(!object->PackagesDev || object->PackagesDev->empty());
    for (const PackageModel& package : *object->Packages) {
        EXPECT_FALSE(package.Name.IsEmpty());
        EXPECT_FALSE(package.Version.IsEmpty()) << Utf8(package.Name.View());
        EXPECT_FALSE(package.InstallPath.IsEmpty()) << Utf8(package.Name.View());
    }

    std::stringstream text;
    text << std::ifstream(kMediawikiInstalled, std::ios::binary).rdbuf();
    std::string array = PackagesArrayText(text.str());
    // An empty text would mean that the array was not found, and the comparison below would then
    // be about nothing.
    ASSERT_FALSE(array.empty());
    TempFolder folder;
    // The same packages are written again without the object around them, so both reads must give
    // equal lists in equal order.
    std::filesystem::path bare = folder.Write("installed.json", "\n  " + array);
    std::shared_ptr<const ComposerJsonModel> list;
    ASSERT_TRUE(ComposerNodesCollection::TryParseJson(project.get(), U16(bare), list));
    ASSERT_TRUE(list->Packages);
    EXPECT_FALSE(list->PackagesDev);
    ASSERT_EQ(list->Packages->size(), object->Packages->size());
    for (std::size_t i = 0; i < list->Packages->size(); ++i) {
        const PackageModel& a = (*object->Packages)[i];
        const PackageModel& b = (*list->Packages)[i];
        EXPECT_EQ(a.Name.View(), b.Name.View());
        EXPECT_EQ(a.Version.View(), b.Version.View());
        EXPECT_EQ(a.InstallPath.View(), b.InstallPath.View());
        EXPECT_EQ(a.Type.View(), b.Type.View());
        EXPECT_EQ(a.Description.View(), b.Description.View());
        EXPECT_EQ(a.Require, b.Require);
        EXPECT_EQ(a.RequireDev, b.RequireDev);
        // Both sides must agree on whether there is a dist before its type may be read from
        // either.
        ASSERT_EQ(a.Dist.has_value(), b.Dist.has_value());
        if (a.Dist) {
            EXPECT_EQ(a.Dist->Type.View(), b.Dist->Type.View());
        }
    }
    // Both reads used this project, so an empty log means that neither needed a second attempt.
    EXPECT_EQ(project->logger->Count(), 0u);
}

} // namespace
