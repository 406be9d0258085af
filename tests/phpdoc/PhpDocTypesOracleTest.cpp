// Compares how far our type-expression parser reads the type at the start of
// every @param, @return, @var, @property and @method tag text of the corpus
// with how far PHPStan's phpdoc-parser reads it. The dialects differ on
// purpose in a few places; each difference found is sorted into one of the
// categories below, and any text that fits none of them fails the test.
#include "TypeExtentRecords.h"
#include "phpdoc/ConsumeTypeNameHelper.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quorvale::php::doccomments::ConsumeTypeNameHelper;

using Record = quorvale::testing::TypeExtentRecord;

// Our end in bytes of UTF-8, or -1 when the text does not begin with a type.
long OurEnd(const std::string& text) {
    const std::u16string text16 = quorvale::text::Utf8ToUtf16(text);
    const auto span = ConsumeTypeNameHelper::Measure(text16);
    if (!span)
        return -1;
    return static_cast<long>(quorvale::text::Utf16ToUtf8(std::u16string_view(text16).substr(0, span->End())).size());
}

bool EndsWithWord(std::string_view text, std::string_view word) {
    if (!text.ends_with(word))
        return false;
    const size_t before = text.size() - word.size();
    return before == 0 || !(std::isalnum(static_cast<unsigned char>(text[before - 1])) || text[before - 1] == '-' ||
                            text[before - 1] == '_');
}

char At(const std::string& text, long index) {
    return index >= 0 && static_cast<size_t>(index) < text.size() ? text[static_cast<size_t>(index)] : '\0';
}

// The length of the unsigned integer or decimal number at the start, or 0.
long NumberLength(const std::string& text) {
    auto digits = [&](size_t from) {
        size_t i = from;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        return i;
    };
    size_t end = digits(0);
    if (end > 0 && end < text.size() && text[end] == '.' && digits(end + 1) > end + 1)
        end = digits(end + 1);
    return static_cast<long>(end);
}

// The deliberate differences between the two dialects, or "" for a difference
// that none of them explains.
std::string Classify(const std::string& text, long ours, long theirs) {
    const std::string_view view(text);
    // PHPStan requires a return type after a callable's parameter list, and
    // without one it reads the keyword alone; we read the whole signature.
    if (theirs >= 0 && ours > theirs && At(text, theirs) == '(') {
        const auto prefix = view.substr(0, static_cast<size_t>(theirs));
        if (EndsWithWord(prefix, "callable") || EndsWithWord(prefix, "Closure") || prefix.ends_with("\\Closure"))
            return "callable signature without a return type";
    }
    // PHPStan reads offset access «T[K]»; we only know the «[]» suffix.
    if (ours >= 0 && theirs > ours && At(text, ours) == '[' && At(text, ours + 1) != ']')
        return "offset access type";
    // We allow a space or a line break before a shape's "{"; PHPStan does not.
    if (theirs >= 0 && ours > theirs) {
        const auto prefix = view.substr(0, static_cast<size_t>(theirs));
        const auto rest = view.substr(static_cast<size_t>(theirs));
        const size_t brace = rest.find_first_not_of(" \t");
        if (brace != 0 && brace != std::string_view::npos && rest[brace] == '{' &&
            (EndsWithWord(prefix, "array") || EndsWithWord(prefix, "list") || EndsWithWord(prefix, "object")))
            return "space before a shape";
    }
    // PHPStan allows a space before a generic's "<" («array <int>»); we end
    // the type at the name.
    if (ours > 0 && theirs > ours) {
        const auto rest = view.substr(static_cast<size_t>(ours));
        const size_t angle = rest.find_first_not_of(" \t");
        if (angle != 0 && angle != std::string_view::npos && rest[angle] == '<')
            return "space before generic arguments";
    }
    // PHPStan's "?" takes one operand and ends the type there; for us
    // «?A|B» is Union(Nullable(A), B).
    if (text.starts_with("?") && theirs >= 0 && ours > theirs && (At(text, theirs) == '|' || At(text, theirs) == '&'))
        return "union after a nullable operand";
    // A number on its own is a constant type for PHPStan; for us only inside
    // an unspaced union or after "?".
    if (ours == -1 && theirs == NumberLength(text) && theirs > 0)
        return "bare number";
    // A list after a name that does not close: PHPStan rejects the whole text,
    // we keep the name and leave the list unread.
    if (theirs == -1 && ours > 0 && std::string_view("<{[(").find(At(text, ours)) != std::string_view::npos)
        return "unclosed list after a name";
    // «Foo::*\Bar»: PHPStan lets a namespaced name follow a wildcard in a
    // constant name; a constant name has no namespace for us, so it ends at
    // the "*".
    if (ours >= 0 && theirs > ours && view.substr(0, static_cast<size_t>(ours)).ends_with("*") &&
        view.substr(0, static_cast<size_t>(ours)).find("::") != std::string_view::npos && At(text, ours) == '\\')
        return "namespaced name after a constant wildcard";
    return {};
}

TEST(PhpDocTypesOracleTest, AcceptedExtentsAgreeWithPhpStan) {
    const std::string script = QV_SOURCE_DIR "/tests/phpdoc/oracle/phpdoc_type_extents.php";
    const std::string output = QV_BINARY_DIR "/phpdoc_type_extents.txt";
    ASSERT_TRUE(std::ifstream("/usr/share/php/PHPStan/PhpDocParser/autoload.php").good())
        << "the oracle needs the Debian package php-phpstan-phpdoc-parser";
    const std::string command =
        "php " + script + " " + output + " /usr/share/php /usr/share/wordpress /usr/share/mediawiki > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto records = quorvale::testing::ReadTypeExtentRecords(output);
    ASSERT_GT(records.size(), 1000u) << "the corpus gave too few doc types";

    std::map<std::string, size_t> categories;
    std::vector<std::string> unexplained;
    size_t agreed = 0;
    std::ofstream dump(QV_BINARY_DIR "/phpdoc_type_differences.txt", std::ios::binary);
    for (const auto& record : records) {
        if (!quorvale::text::IsValidUtf8(record.text)) {
            ++categories["not UTF-8"];
            continue;
        }
        const long ours = OurEnd(record.text);
        if (ours == record.phpstanEnd) {
            ++agreed;
            continue;
        }
        const std::string category = Classify(record.text, ours, record.phpstanEnd);
        dump << ours << " " << record.phpstanEnd << " [" << category << "] " << record.text << "\n";
        if (category.empty())
            unexplained.push_back(record.text);
        else
            ++categories[category];
    }
    std::ostringstream summary;
    summary << records.size() << " texts, " << agreed << " agree";
    for (const auto& [name, count] : categories)
        summary << "; " << name << ": " << count;
    std::printf("%s\n", summary.str().c_str());
    std::string examples;
    for (size_t i = 0; i < unexplained.size() && i < 30; ++i)
        examples += "  " + unexplained[i] + "\n";
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences, for example:\n" << examples;
}

} // namespace
