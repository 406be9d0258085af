// An archive written by PHP's own Phar class becomes a phar project: its stub
// as "phar://<archive>/lib.php" and one parsed node per PHP entry.
#include "ContainerSupport.h"
#include "OracleAvailability.h"
#include "TempFolder.h"

#include "project/phar/PharFile.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace quorvale::php::nodes::project;
using namespace quorvale::php::nodes::project::testing;
using quorvale::text::Utf8ToUtf16;

TEST(PharProjectOracle, ArchiveWrittenByPhp) {
    // Asks the installed PHP itself whether it has the class, as the extension can be missing from
    // a build.
    if (std::system("php -r 'exit(class_exists(\"Phar\") ? 0 : 1);' > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php with the phar extension");
    quorvale::testing::TempFolder folder;
    auto archive = folder.Path() / "lib.phar";
    auto script = folder.Write("make.php", R"(<?php
$phar = new Phar($argv[1]);
$phar->addFromString('src/A.php', "<?php\nnamespace Lib;\nclass A {}\n");
$phar->addFromString('src/Sub/B.php', "<?php\nfunction lib_b() {}\n");
$phar->addFromString('README.md', "no code here");
$phar->addFromString('data/empty.php', "");
$phar->setStub("<?php\nPhar::mapPhar('lib.phar');\nrequire 'phar://lib.phar/src/A.php';\n__HALT_COMPILER(); ?>\n");
)");
    // PHP refuses to write phar archives by default, so the setting is switched off for this one
    // run. The quotes keep paths with spaces in one piece.
    std::string command = "php -d phar.readonly=0 '" + script.string() + "' '" + archive.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    auto file = quorvale::phar::PharFile::OpenPharFile(Utf8ToUtf16(archive.string()));
    auto project = ParsedPharProject::Create(file);
    std::u16string prefix = u"phar://" + Utf8ToUtf16(archive.string()) + u"/";
    std::vector<std::u16string> paths;
    for (const auto& node : project->Files())
        paths.push_back(node->FilePath().ToU16String());
    // Sorted so that the comparison does not depend on the order in which the nodes are listed.
    std::sort(paths.begin(), paths.end());
    // Five entries exist in effect, counting the stub, but the text without PHP code and the empty
    // file give no node.
    EXPECT_EQ(paths,
              (std::vector<std::u16string>{prefix + u"lib.php", prefix + u"src/A.php", prefix + u"src/Sub/B.php"}));

    auto stub = project->GetPharEntryContent(u"lib.php");
    ASSERT_TRUE(stub.has_value());
    // Looks for one statement only, so the way PHP rewrites the end of the stub does not matter.
    EXPECT_NE(stub->find(u"Phar::mapPhar('lib.phar');"), std::u16string::npos);
    auto a =
        std::dynamic_pointer_cast<const quorvale::php::nodes::GlobalCodeNode>(project->GetNode(prefix + u"src/A.php"));
    // The cast gives null both for a missing node and for one of another kind, so this must hold
    // before the next line uses it.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Types().size(), 1u);
    EXPECT_EQ(project->GetPharEntryContent(u"src/Sub/B.php"), u"<?php\nfunction lib_b() {}\n");
    // The file is in the archive, but content is answered only for entries that became nodes.
    EXPECT_EQ(project->GetPharEntryContent(u"README.md"), std::nullopt);
}
