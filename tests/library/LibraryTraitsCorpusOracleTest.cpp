// Laravel's classes as a package stub: every class that uses traits answers
// the same trait members as a library type as its source declaration does
// (which the semantic model's own oracle checks against PHP's Reflection).
#include "../CorpusFiles.h"
#include "../OracleAvailability.h"
#include "../nodes/DeclNodesSupport.h"
#include "LibraryFixtureSupport.h"

#include "library/serialization/SerializableModelExtensions.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace quorvale::php::library {
namespace {

using nodes::MemberQueryFlags;
using testing::SortedNames;
using testing::U8;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(LibraryTraitsCorpusOracleTest, StubClassesTakeTheSameTraitMembersAsTheirSources) {
    std::vector<std::string> files;
    for (const std::string& file : quorvale::testing::CorpusFiles())
        if (file.starts_with("/usr/share/php/Illuminate/"))
            files.push_back(file);
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no Laravel sources under /usr/share/php/Illuminate");

    // Trait methods are presented through the library's factories.
    InstallSemanticModelHooks();
    auto sources = std::make_shared<nodes::testing::ParsedFiles>();
    sources->AttachProject();
    manual::model::Content content;
    // Types is empty until emplaced, and the loop below appends to it even if no type serializes.
    content.Types.emplace();
    std::vector<std::shared_ptr<const nodes::GlobalCodeNode>> roots;
    for (const std::string& file : files) {
        sources->Add(text::Utf8ToUtf16(ReadFile(file)), text::Utf8ToUtf16(file));
        // The file just added is the last one, hence Count() - 1. A file without a root node adds
        // nothing to either side.
        auto root = sources->Node(sources->Count() - 1);
        if (!root)
            continue;
        for (const auto& type : root->Types()) {
            // The try is inside the loop, so a type that throws drops out alone and the rest of
            // its file is still serialized.
            try {
                content.Types->push_back(serialization::SerializableModelExtensions::Serialize(*type));
            } catch (const std::exception&) {
                // What does not serialize is no stub entry either.
            }
        }
        // The roots keep the source declarations for the second pass. The move comes last because
        // the loop above still reads root.
        roots.push_back(std::move(root));
    }
    // Built only after every file has been read: a class may use a trait from a later file, and
    // the stub has to hold both.
    auto stub = std::make_shared<LibraryNodeFromContent>(content, u"laravel", u"en");

    std::size_t compared = 0, traitMethods = 0;
    std::vector<std::string> differences;
    for (const auto& root : roots) {
        for (const auto& type : root->Types()) {
            if (type->TraitUses().empty())
                continue;
            // A name declared twice is a merged declaration in the stub.
            auto found = stub->GetClass(type->QualifiedName());
            const auto* library = dynamic_cast<const LibraryTypeNode*>(found.get());
            // Skips a type that the stub lacks, and a declaration that is not the one the project
            // returns for its name. With two declarations of one name, at most one of them is
            // compared, so the source side matches what a lookup gives.
            if (!library || sources->GetClass(type->QualifiedName()).get() != type.get())
                continue;
            ++compared;
            const std::string name = U8(type->QualifiedName().ToString());
            // Both lists are sorted by name, so order never counts as a difference. The lists
            // themselves are compared, not their sizes: the same number of members with one name
            // changed is reported too, though the message then shows equal counts.
            auto compare = [&](const char* what, std::vector<std::string> expected, std::vector<std::string> actual) {
                if (expected != actual)
                    differences.push_back(name + " " + what + ": " + std::to_string(expected.size()) + " in source, " +
                                          std::to_string(actual.size()) + " in the stub");
            };
            compare("methods", SortedNames(type->GetMethods(MemberQueryFlags::Traits)),
                    SortedNames(library->GetMethods(MemberQueryFlags::Traits)));
            compare("fields", SortedNames(type->GetFields(MemberQueryFlags::Traits)),
                    SortedNames(library->GetFields(MemberQueryFlags::Traits)));
            compare("constants", SortedNames(type->GetConstants(MemberQueryFlags::Traits)),
                    SortedNames(library->GetConstants(MemberQueryFlags::Traits)));
            // Enumeration and lookup by name are separate questions to the library type, so each
            // trait method the source lists must also be found singly under its visible name.
            for (const auto& method : type->GetMethods(MemberQueryFlags::Traits)) {
                ++traitMethods;
                if (!library->GetMethod(method->MemberName()))
                    differences.push_back(name + "::" + U8(method->MemberName().View()) + " not found in the stub");
            }
        }
    }
    std::cout << files.size() << " files, " << content.Types->size() << " types, " << compared
              << " classes using traits compared (" << traitMethods << " trait methods), " << differences.size()
              << " differences\n";
    // At most 20 differences are printed as failures; the total is in the summary line above, and
    // the last check fails on any number of them.
    for (std::size_t i = 0; i < differences.size() && i < 20; ++i)
        ADD_FAILURE() << differences[i];
    // Both sides empty would prove nothing.
    EXPECT_GT(compared, 20u);
    // Asks for more than one trait method per compared class on average: with 21 classes, at least
    // 22 methods.
    EXPECT_GT(traitMethods, compared);
    EXPECT_TRUE(differences.empty());
}

} // namespace
} // namespace quorvale::php::library
