/*
 * Checks the project settings at three levels: the property keys with their defaults, the
 * validators for single values, and the path mappings used for debugging. Settings are read
 * through a small folder type whose storage may be absent, which separates the default of a key
 * from the answer of a storage that lacks it. Validators report a bad value by throwing, and the
 * tests pin the exception type and, in places, the exact message.
 */
#include "project/nodes/ProjectProperties.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvale::php::nodes::project;
using P = ProjectProperties;
using V = ProjectPropertiesValidation;

namespace {
// GetSetting accepts this plain struct, with no base class needed. A null storage means that the
// folder has no settings.
struct Folder {
    const IProjectSettingsStorage* storage = nullptr;
    const IProjectSettingsStorage* Settings() const { return storage; }
};
struct Storage : IProjectSettingsStorage {
    std::any GetProperty(const IPropertyKey& key) const override {
        if (key.Name() == u"CustomXdebugPort")
            return int32_t(9003);
        return {};
    }
};
// Turns the outcome into text, so a test can compare messages: an empty string means that the
// mapping was accepted.
std::string MappingError(const std::u16string& mapping) {
    try {
        ProjectPropertiesMappingValidation::ValidateDebugPathMapping({mapping});
    } catch (const quorvale::ArgumentException& ex) {
        return ex.what();
    }
    return "";
}
} // namespace

TEST(ProjectProperties, DefaultsAndKeys) {
    EXPECT_EQ(P::All().size(), 37u);
    Folder none;
    const Folder* missing = nullptr;
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(&none, P::Laravel_ComponentDisplay),
              P::LaravelComponentDisplay::KebabCase);
    // A null folder is allowed and gives the default, just as a folder without storage does.
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(missing, P::CustomXdebugPort), 9000);
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(&none, P::PHPDevPort), -1);
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(&none, P::IdeKey), u"");
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(&none, P::Runtime), u"PHP");
    Storage storage;
    Folder with{&storage};
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(&with, P::CustomXdebugPort), 9003);
    // With a storage present, a missing value reads as an empty string and not as the default PHP
    // seen above.
    EXPECT_EQ(ProjectPropertiesExtensions::GetSetting(&with, P::Runtime), u"");
    PropertyKey<std::u16string> lower(u"runtime");
    EXPECT_TRUE(P::Runtime == lower);
    // Keys that are equal must have equal hashes, so the hash has to ignore letter case as the
    // comparison does.
    EXPECT_EQ(P::Runtime.Hash(), lower.Hash());
    EXPECT_STREQ(P::DisplayText(P::PublishEventEnum::AfterSave), "On save");
}

TEST(ProjectProperties, Validators) {
    EXPECT_NO_THROW(V::ValidatePort(0));
    EXPECT_NO_THROW(V::ValidatePort(65535));
    EXPECT_THROW(V::ValidatePort(65536), quorvale::ArgumentOutOfRangeException);
    EXPECT_THROW(V::ValidatePort(-1), quorvale::ArgumentOutOfRangeException);
    // The default of -1 lies outside 0 to 65535, so a default need not be a value its own
    // validator accepts.
    EXPECT_THROW(P::PHPDevPort.Validate(P::PHPDevPort.DefaultValue()), quorvale::ArgumentOutOfRangeException);
    EXPECT_NO_THROW(V::ValidateNamespace(u"App\\Models_2"));
    EXPECT_NO_THROW(V::ValidateNamespace(std::nullopt));
    EXPECT_THROW(V::ValidateNamespace(u"App-Models"), quorvale::ArgumentException);
    EXPECT_THROW(V::ValidateNamespace(u"App.Models"), quorvale::ArgumentException);
    EXPECT_NO_THROW(V::ValidateSmartyDelimiter(u"{ }"));
    // The two delimiters must be separated by exactly one space: none fails here, and two fail
    // below.
    EXPECT_THROW(V::ValidateSmartyDelimiter(u"{}"), quorvale::ArgumentException);
    EXPECT_THROW(V::ValidateSmartyDelimiter(u"{  }"), quorvale::ArgumentException);
    EXPECT_NO_THROW(V::ValidateUrl(u"http://localhost:8080/x"));
    EXPECT_THROW(V::ValidateUrl(u"not a url"), quorvale::FormatException);
    EXPECT_NO_THROW(V::ValidateHostName(u"localhost"));
    EXPECT_NO_THROW(V::ValidateHostName(u"127.0.0.1"));
    EXPECT_NO_THROW(V::ValidateHostName(u"::1"));
    EXPECT_THROW(V::ValidateHostName(u"bad host"), quorvale::ArgumentException);
    try {
        // Blanks alone count as empty. The error names the property key as its parameter.
        P::StartupFile.Validate(u"  ");
        FAIL();
    } catch (const quorvale::ArgumentException& ex) {
        EXPECT_EQ(ex.ParamName(), "StartupFile");
        EXPECT_EQ(ex.Message(), "Value cannot be empty.");
    }
}

TEST(ProjectProperties, PathMappings) {
    EXPECT_EQ(MappingError(u"C:\\site;/var/www"), "");
    EXPECT_EQ(MappingError(u"C:\\site;"), "Remote path is empty.");
    EXPECT_EQ(MappingError(u"C:\\si*te;/var/www"), "Local path 'C:\\si*te' can't contain following characters: *, ?.");
    EXPECT_EQ(MappingError(u"/a;/var/w?w"), "Remote path '/var/w?w' can't contain following characters: *, ?.");
    // Text without a semicolon is accepted without complaint.
    EXPECT_EQ(MappingError(u"no separator"), "");
    std::string error;
    EXPECT_FALSE(
        ProjectPropertiesMappingValidation::ValidateDebugPathMapping(error, std::u16string(u"a\0b", 3), std::nullopt));
    // The length is needed for the same reason: 12 characters up to the quote, 3 of path, then 30
    // more make 45.
    EXPECT_EQ(error, std::string("Local path 'a\0b' contains invalid characters.", 45));
    EXPECT_FALSE(ProjectPropertiesMappingValidation::FilePathHasInvalidChars(std::nullopt));
    EXPECT_FALSE(ProjectPropertiesMappingValidation::FilePathHasWildcardChars(std::nullopt));
}
