// Compares what the doc-comment reader makes of the corpus's doc comments with
// what PHPStan's phpdoc-parser and phpDocumentor's ReflectionDocBlock read
// from them: tag classes, types, variable names, descriptions and every
// @method line. The dialects differ on purpose in places; each difference is
// sorted into a named category, and one that fits none fails the test. Every
// distinct doc comment of the corpus is also parsed once, which must not crash.
#include "OracleAvailability.h"
#include "OracleRecords.h"
#include "phpdoc/DocParser.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace quorvale::php::doccomments;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;
namespace ast = quorvale::php::syntax::ast;

using Fields = std::vector<std::string>;

// Reads a file of tab-separated records. Splitting comes before unescaping, so a tab or line break
// inside a field has to arrive escaped. Even an empty line yields one field, which makes f[0]
// valid for callers; higher indexes depend on the record's kind. A file that can't be opened
// yields no lines.
std::vector<Fields> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Fields> lines;
    std::string line;
    while (std::getline(in, line)) {
        Fields fields;
        size_t start = 0;
        for (;;) {
            // For "C\t12" the first pass finds the tab at 1 and takes "C"; the second starts at 2,
            // finds none and takes the rest, since a count of npos means up to the end.
            const size_t tab = line.find('\t', start);
            fields.push_back(quorvale::testing::UnescapeField(
                std::string_view(line).substr(start, tab == std::string::npos ? tab : tab - start)));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

// Goes through UTF-16 so that blanks are judged by the library's own trimming function and not by
// a second definition here.
std::string Trim(std::string_view s) {
    const auto text = Utf8ToUtf16(s);
    return Utf16ToUtf8(quorvale::text::TrimWhiteSpace(text));
}

// Without a line break find gives npos, and substr then takes the whole string.
std::string FirstLine(std::string_view s) {
    const size_t nl = s.find('\n');
    return Trim(s.substr(0, nl));
}

// Changes ASCII letters alone, so the bytes of multi-byte UTF-8 characters pass through intact and
// the locale plays no part.
std::string Lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string U8(const quorvale::text::SharedString& s) {
    return Utf16ToUtf8(s.View());
}

// A default value in the oracle's notation.
std::string DefaultText(const ast::Expression* e) {
    // The result is compared as a string with the record's default field, so every spelling below
    // has to match the script's. No default gives an empty string.
    if (!e)
        return "";
    if (dynamic_cast<const ast::NullLiteral*>(e))
        return "null";
    if (auto* b = dynamic_cast<const ast::BoolLiteral*>(e))
        return b->Value() ? "true" : "false";
    if (auto* i = dynamic_cast<const ast::LongIntLiteral*>(e))
        return "int:" + std::to_string(i->Value());
    if (auto* d = dynamic_cast<const ast::DoubleLiteral*>(e)) {
        char buffer[64];
        // Fifteen significant digits without trailing zeros: 1.5e3 becomes "float:1500".
        std::snprintf(buffer, sizeof buffer, "%.15g", d->Value());
        return std::string("float:") + buffer;
    }
    if (auto* s = dynamic_cast<const ast::StringLiteral*>(e))
        return "string:" + Utf16ToUtf8(s->ToString());
    if (dynamic_cast<const ast::ArrayEx*>(e))
        return "array";
    if (auto* c = dynamic_cast<const ast::DirectClassConstUse*>(e)) {
        auto* cls = dynamic_cast<const ast::ClassTypeRef*>(c->TargetType());
        // A target that is not a plain class name becomes "?". For a fully qualified name the
        // leading backslash is put back, so \Foo::BAR reads "const:\Foo::BAR" and stays distinct
        // from Foo::BAR.
        std::string name = cls ? Utf16ToUtf8(cls->ClassName().ToString()) : "?";
        if (cls && cls->ClassName().IsFullyQualifiedName())
            name = "\\" + name;
        return "const:" + name + "::" + Utf16ToUtf8(c->Name().View());
    }
    if (auto* g = dynamic_cast<const ast::GlobalConstUse*>(e))
        return "const:" + Utf16ToUtf8(g->FullName().Name().QualifiedName().ToString());
    // An expression class not handled above still gets a text, so it shows up as a difference from
    // the record and is not silently skipped.
    return "other";
}

// «callable(…)» with no ": Return" after the parameter list's closing
// parenthesis, whatever follows it («callable(int)|null»).
bool CallableWithoutReturnType(std::string_view type) {
    if (!type.starts_with("callable("))
        return false;
    int depth = 0;
    // Starts at index 8, the opening parenthesis, so depth is 1 before the first ")" is met. In
    // "callable(int)|null" the ")" at 12 brings it back to 0 and the next character is "|", giving
    // true; "callable(int): void" finds ":" and gives false. Nested lists raise the depth, so an
    // inner ")" does not end the search.
    for (size_t i = std::string_view("callable").size(); i < type.size(); ++i) {
        if (type[i] == '(') {
            ++depth;
        } else if (type[i] == ')' && --depth == 0) {
            const size_t next = type.find_first_not_of(" \t", i + 1);
            return next == std::string_view::npos || type[next] != ':';
        }
    }
    // The list was never closed, so nothing can be said about a return type.
    return false;
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters, which PHP allows in names. The cast is
// needed because isalnum is undefined for negative char values.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// One of our tags reduced to the strings that are compared. The method pointer is not owned: it
// points into the tag list of the Parsed that holds this entry, so the two have to live equally
// long.
struct OurTag {
    std::string name, kind, type, var, desc, variadic;
    const MethodTag* method = nullptr;
};

// Both sides are filtered by this set before tags are paired by position. Matching is by exact
// name, so prefixed forms such as "phpstan-param" stay out of the PHPStan comparison.
const std::set<std::string> Compared = {"param",          "var",    "return", "property", "property-read",
                                        "property-write", "throws", "method", "template"};

class Oracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {}
};

// Runs in stages that depend on each other's files: the script collects comments and the two
// readers' records, our parser reads the comments, the script normalises our types, and then the
// records are compared, first PHPStan's and then phpDocumentor's. Differences are gathered along
// the way and judged once at the end, so one run reports them all.
TEST(DocCommentsOracleTest, AgreesWithPhpStanAndPhpDocumentor) {
    if (std::system("php -v > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php is not installed");
    if (!std::ifstream("/usr/share/php/PHPStan/PhpDocParser/autoload.php").good() ||
        !std::ifstream("/usr/share/php/phpDocumentor/Reflection/DocBlock/autoload.php").good())
        QV_ORACLE_UNAVAILABLE("php-phpstan-phpdoc-parser or php-phpdocumentor-reflection-docblock is not installed");
    const std::string dir = QV_BINARY_DIR "/phpdoc_comments";
    std::filesystem::create_directories(dir);
    const std::string script = QV_SOURCE_DIR "/tests/phpdoc/oracle/phpdoc_comments.php";
    const std::string collect =
        "php " + script + " collect " + dir + " 2 /usr/share/php /usr/share/wordpress /usr/share/mediawiki > /dev/null";
    // The directory has to exist before this command runs, and a failed run stops the test here,
    // before the files are read.
    ASSERT_EQ(std::system(collect.c_str()), 0) << collect;

    // Every comment parses; the sampled ones are kept for comparison.
    std::unordered_map<std::string, std::u16string> comments;
    size_t parsed = 0;
    // Each line holds an index and the comment's text. The tags made here are dropped at the end
    // of each pass, as this loop is about parsing without a crash; the text moves into the map
    // after parsing, for the second parse below.
    for (const auto& f : ReadLines(dir + "/comments.txt")) {
        ASSERT_EQ(f.size(), 2u);
        auto text = Utf8ToUtf16(f[1]);
        quorvale::text::SharedString summary;
        auto tags = DocParser::Parse(text, 0, nullptr, summary);
        ++parsed;
        comments.emplace(f[0], std::move(text));
    }
    // Guards against a pass with nothing tested: a missing or nearly empty comment file would
    // otherwise go through the loops without a failure.
    ASSERT_GT(parsed, 1000u);

    // The vectors "all" and "allVars" run in parallel, one entry per tag of any name, and serve
    // the phpDocumentor comparison. "compared" holds the filtered tags for PHPStan. Keeping the
    // tag list here keeps the method pointers in "compared" valid.
    struct Parsed {
        std::unique_ptr<DocTagList> tags;
        std::string summary;
        std::vector<OurTag> compared;
        std::vector<std::string> all;
        std::vector<std::string> allVars;
    };
    // Parses a stored comment again and flattens the result. An index missing from comments.txt
    // makes at() throw, which ends the test.
    auto parse = [&](const std::string& index) {
        Parsed p;
        quorvale::text::SharedString summary;
        p.tags = DocParser::Parse(comments.at(index), 0, nullptr, summary);
        p.summary = U8(summary);
        // The list may be null, which is treated like a comment without tags.
        for (auto* t = p.tags ? p.tags->First() : nullptr; t; t = t->NextTag()) {
            p.all.push_back(U8(t->Name()));
            // A tag without a variable still adds an empty entry, or the two vectors would drift
            // apart.
            auto* typed = dynamic_cast<const TypeVarDescTag*>(t);
            p.allVars.push_back(typed && typed->HasVariable() ? U8(typed->VariableName()) : "");
            if (!Compared.count(U8(t->Name())))
                continue;
            OurTag o;
            o.name = U8(t->Name());
            o.desc = U8(t->Text());
            // For a method only the pointer is filled in; its type, name and parameters are read
            // from the tag itself during the comparison, and the type and var strings stay empty.
            if (auto* m = dynamic_cast<const MethodTag*>(t)) {
                o.kind = "method";
                o.method = m;
            } else if (auto* tt = dynamic_cast<const TemplateTag*>(t)) {
                o.kind = "template";
                o.type = U8(tt->TypeName());
                o.var = U8(tt->IdentifierName());
            } else if (auto* tv = dynamic_cast<const TypeVarDescTag*>(t)) {
                o.type = U8(tv->TypeName());
                o.var = U8(tv->VariableName());
            }
            p.compared.push_back(std::move(o));
        }
        return p;
    };

    // PHPStan's records, grouped by comment.
    struct StanComment {
        std::string index;
        std::vector<Fields> lines;
    };
    std::vector<StanComment> stan;
    for (auto& f : ReadLines(dir + "/stan.txt")) {
        // "C" and "X" records both open a comment. An "X" record is also stored as that comment's
        // first line, which is how the comparison recognises a rejected comment later. The index
        // is copied before the record is moved.
        if (f[0] == "C" || f[0] == "X")
            stan.push_back({f[1], {}});
        if (f[0] != "C" && !stan.empty())
            stan.back().lines.push_back(std::move(f));
    }

    // Our types, normalised by PHPStan's own printer.
    std::vector<std::string> ourTypes;
    std::map<std::string, size_t> typeIndex;
    // Registers each distinct type once and remembers its position, which is also its line in
    // ours.txt. Empty types are left out, since a blank line would normalise nothing.
    auto want = [&](const std::string& t) {
        if (!t.empty() && !typeIndex.count(t)) {
            typeIndex[t] = ourTypes.size();
            ourTypes.push_back(t);
        }
    };
    std::vector<Parsed> ours;
    // ours[c] belongs to stan[c] from here on. Moving a Parsed moves the pointer to its tag list
    // and not the list, so the method pointers stay good.
    ours.reserve(stan.size());
    for (const auto& s : stan) {
        ours.push_back(parse(s.index));
        for (const auto& o : ours.back().compared) {
            want(o.type);
            // The return type of a method is not in o.type, so it has to be registered separately
            // or the lookup in norm would throw.
            if (o.method) {
                want(U8(o.method->TypeName()));
            }
        }
    }
    {
        // The inner scope closes the stream, so the file is complete before the script opens it.
        std::ofstream out(dir + "/ours.txt", std::ios::binary);
        for (const auto& t : ourTypes)
            out << quorvale::testing::EscapeField(t) << "\n";
    }
    const std::string normalize = "php " + script + " normalize " + dir + "/ours.txt " + dir + "/ours-normal.txt";
    ASSERT_EQ(std::system(normalize.c_str()), 0) << normalize;
    std::vector<std::string> normal;
    for (auto& f : ReadLines(dir + "/ours-normal.txt"))
        normal.push_back(f[0]);
    // Line position is the only link between a type and its normal form; with a line too many or
    // too few, lookups would return the form of another type.
    ASSERT_EQ(normal.size(), ourTypes.size());
    auto norm = [&](const std::string& t) { return t.empty() ? std::string() : normal[typeIndex.at(t)]; };

    std::map<std::string, size_t> categories;
    std::vector<std::string> unexplained;
    size_t tagsAgreed = 0, methodsAgreed = 0;
    // A difference with a category is counted and tolerated. An empty category marks it as
    // unexplained, and a single one of those fails the test at the end.
    auto differ = [&](const std::string& category, const std::string& what) {
        if (category.empty())
            unexplained.push_back(what);
        else
            ++categories[category];
    };

    for (size_t c = 0; c < stan.size(); ++c) {
        const auto& s = stan[c];
        const auto& o = ours[c];
        // A comment without tags has no lines at all, hence the check before looking at the first
        // one.
        if (!s.lines.empty() && s.lines[0][0] == "X") {
            ++categories["phpstan rejects the comment"];
            continue;
        }
        // The pointers lead into s.lines, which is no longer changed. Its contiguous storage
        // matters, because the parameter loop steps from a method's record to the ones behind it.
        std::vector<const Fields*> theirs;
        bool invalid = false;
        for (const auto& l : s.lines) {
            // One rejected tag with a compared name drops the whole comment. It has no entry among
            // "theirs", so pairing the remaining tags by position would match the wrong ones.
            if (l[0] == "I" && Compared.count(l[1]))
                invalid = true;
            // Other records, such as a method's parameter lines, are passed over here and reached
            // later through the method's own record.
            if ((l[0] == "T" || l[0] == "M") && Compared.count(l[1]))
                theirs.push_back(&l);
        }
        if (invalid) {
            ++categories["phpstan rejects a tag"];
            continue;
        }
        // Tags are paired by index below, so unequal counts would read past one side or pair
        // unrelated tags.
        if (theirs.size() != o.compared.size()) {
            differ("", "tag count in comment " + s.index + ": " + std::to_string(o.compared.size()) + " vs " +
                           std::to_string(theirs.size()) + "\n" + Utf16ToUtf8(comments.at(s.index)));
            continue;
        }
        for (size_t i = 0; i < theirs.size(); ++i) {
            const Fields& t = *theirs[i];
            const OurTag& mine = o.compared[i];
            const std::string where = "comment " + s.index + " tag @" + mine.name + ": ";
            // In a "T" record the type is field 3, the variable 4 and the description 5. In an "M"
            // record field 2 is the static flag, 3 the return type, 4 the method name and 5 the
            // parameter count.
            if (t[1] != mine.name) {
                differ("", where + "name " + t[1]);
                continue;
            }
            if (t[0] == "M") {
                const MethodTag& m = *mine.method;
                // The checks form one chain, so a method reports its first mismatch and no
                // follow-up ones.
                bool ok = true;
                const std::string ourReturn = norm(U8(m.TypeName()));
                const bool ourStatic = m.Has(MethodTag::Static);
                if (U8(m.MethodName()) != t[4]) {
                    differ("", where + "method name " + U8(m.MethodName()) + " vs " + t[4]);
                    ok = false;
                } else if ((ourStatic ? "1" : "0") != t[2]) {
                    // «@method static name()»: the word is the modifier here,
                    // PHPStan's return type there.
                    differ(ourStatic && ourReturn.empty() && t[3] == "static" ? "@method static read as modifier" : "",
                           where + "static");
                    ok = false;
                } else if (ourReturn != t[3]) {
                    // For «@method $this with()» our tag has no type but carries the ReturnsStatic
                    // flag, while the record says "$this". Without that flag the difference stays
                    // unexplained.
                    differ(ourReturn.empty() && t[3] == "$this" && m.Has(MethodTag::ReturnsStatic)
                               ? "@method $this is a flag, not a type"
                               : "",
                           where + "return " + ourReturn + " vs " + t[3]);
                    ok = false;
                } else {
                    const size_t count = std::stoul(t[5]);
                    // A tag without a parameter list counts as having zero parameters, so the null
                    // pointer is not reached by the loop below.
                    const size_t ourCount = m.Parameters() ? m.Parameters()->size() : 0;
                    if (count != ourCount) {
                        differ("", where + "parameter count " + std::to_string(ourCount) + " vs " + t[5]);
                        ok = false;
                    }
                    // The parameter lines follow the method line in the record.
                    const Fields* first = theirs[i] + 1;
                    // The equal counts keep the index valid on both sides. Having "ok" in the
                    // condition stops at the first parameter that differs.
                    for (size_t k = 0; ok && k < count; ++k) {
                        // Field 2 is the parameter's name, 3 the variadic flag, 4 the by-reference
                        // flag and 5 the default.
                        const Fields& pf = first[k];
                        const auto* param = (*m.Parameters())[k];
                        const std::string ourDefault = DefaultText(param->DefaultValue());
                        if (Utf16ToUtf8(param->Name().View()) != pf[2]) {
                            differ("", where + "parameter name " + Utf16ToUtf8(param->Name().View()) + " vs " + pf[2]);
                            ok = false;
                        } else if ((param->IsVariadicParam() ? "1" : "0") != pf[3] ||
                                   (param->PassedByRef() ? "1" : "0") != pf[4]) {
                            differ("", where + "parameter flags of " + pf[2]);
                            ok = false;
                        } else if (ourDefault != pf[5]) {
                            // For a default written 0755 the record has "int:0755"; cutting 5
                            // characters leaves "755", which matches our "int:755". In the second
                            // case our "const:null " with its trailing blank meets "null":
                            // dropping "const:" leaves "null ", the record's text plus one blank.
                            // Whatever fits no case keeps the empty category.
                            std::string category;
                            // A leading zero reads as decimal digits, as the invariant format does.
                            if (pf[5].starts_with("int:0") && ourDefault == "int:" + pf[5].substr(5))
                                category = "a default with a leading zero reads as decimal";
                            // The blank before "," or ")" stays part of the default's text.
                            else if (ourDefault.starts_with("const:") && ourDefault.ends_with(" ") &&
                                     ourDefault.substr(6) == pf[5] + " ")
                                category = "a default followed by a blank keeps the blank";
                            else if (ourDefault == "const:" + pf[5] &&
                                     (pf[5] == "true" || pf[5] == "false" || pf[5] == "null"))
                                category = "a default followed by a blank keeps the blank";
                            differ(category, where + "default of " + pf[2] + ": " + ourDefault + " vs " + pf[5]);
                            ok = false;
                        }
                    }
                }
                // Adds 1 only if no check above cleared the flag.
                methodsAgreed += ok;
                continue;
            }
            const std::string ourType = norm(mine.type);
            // Both sides are now in PHPStan's spelling, so differences in spacing or brackets
            // alone do not count.
            if (ourType != t[3]) {
                // The WordPress nested-hash description becomes an array shape.
                const bool shape =
                    mine.type.find("array{") != std::string::npos || mine.type.find("object{") != std::string::npos;
                // The first case that fits names the difference, so their order matters: a type
                // containing "array{" counts as a shape before the later cases are looked at. The
                // last case covers a record such as "T[K]" where ours stops at "T". The cases look
                // at our original text, not its normal form.
                std::string category;
                if (shape)
                    category = "WordPress structured description read as a shape";
                else if (mine.type.find(" {") != std::string::npos)
                    category = "a shape written after a blank belongs to the type";
                else if (t[3] == "callable" && ((mine.type.starts_with("callable(") && mine.type.ends_with(")")) ||
                                                CallableWithoutReturnType(mine.type)))
                    category = "callable with parameters and no return type";
                else if (mine.type.empty() && !t[3].empty() && std::isdigit(static_cast<unsigned char>(t[3][0])))
                    category = "a number is no type";
                else if (t[3].ends_with("]") && t[3].starts_with(mine.type + "["))
                    category = "offset access T[K] is no type of ours";
                differ(category, where + "type " + mine.type + " = " + ourType + " vs " + t[3]);
                continue;
            }
            if (mine.var != t[4]) {
                differ("", where + "variable " + mine.var + " vs " + t[4]);
                continue;
            }
            // Later lines are left out of the comparison; the first lines are trimmed, so blanks
            // around them don't matter.
            const std::string ourDesc = FirstLine(mine.desc), theirDesc = FirstLine(t[5]);
            if (ourDesc != theirDesc) {
                std::string category;
                // In the second case «@return array $x rest» gives "rest" here and "$x rest"
                // there. An empty description of ours fits as well, since every string ends with
                // the empty one.
                if (theirDesc.empty() && !ourDesc.empty())
                    category = "description begins on a following line (PHPStan reads the tag's line only)";
                else if (mine.name == "return" && theirDesc.starts_with("$") && theirDesc.ends_with(ourDesc))
                    category = "@return drops a variable after an array type";
                differ(category, where + "description [" + ourDesc + "] vs [" + theirDesc + "]");
                continue;
            }
            // Reached only when type, variable and description all agree.
            ++tagsAgreed;
        }
    }

    // phpDocumentor: tag names in order and variable names.
    size_t docAgreed = 0;
    {
        std::map<std::string, size_t> at;
        for (size_t c = 0; c < stan.size(); ++c)
            at[stan[c].index] = c;
        std::string current;
        std::vector<std::pair<std::string, std::string>> docTags;
        // Judges the tags gathered for the comment before the current record. It does nothing
        // before the first comment, after a rejected one, or for a comment that has no PHPStan
        // records; the count check also keeps at[current] from inserting an entry.
        auto flush = [&]() {
            if (current.empty() || !at.count(current))
                return;
            const auto& mine = ours[at[current]];
            std::vector<std::string> names;
            // Both sides are lowered, so a difference in case is not reported.
            for (const auto& n : mine.all)
                names.push_back(Lower(n));
            std::vector<std::string> theirNames;
            for (const auto& [n, v] : docTags)
                theirNames.push_back(Lower(n));
            if (names != theirNames) {
                // phpDocumentor's names run on over ":" («@phpcs:ignore»), ours
                // stop there.
                auto cut = theirNames;
                // "phpcs:ignore" becomes "phpcs"; a name without ":" is kept whole. The cases that
                // follow compare with these shortened names too, so a comment may show both
                // differences and still be sorted.
                for (auto& n : cut)
                    n = n.substr(0, n.find(':'));
                if (names == cut) {
                    ++categories["a tag name stops at \":\""];
                    return;
                }
                // «@type» lines of a WordPress hash that is not read as a shape
                // (after a tag that takes none) are tags of ours; phpDocumentor
                // keeps a braced block with its tag.
                std::vector<std::string> withoutType;
                // Names "param", "type", "type" reduce to "param" and then match a list holding
                // just that one.
                for (const auto& n : names)
                    if (n != "type")
                        withoutType.push_back(n);
                if (withoutType == cut) {
                    ++categories["@type lines outside a shape are tags"];
                    return;
                }
                // phpDocumentor files «@throw» under its «@throws».
                auto mapped = names;
                for (auto& n : mapped)
                    if (n == "throw")
                        n = "throws";
                if (mapped == cut) {
                    ++categories["phpDocumentor names @throw as @throws"];
                    return;
                }
                // phpDocumentor leaves some line-start tags in the text: deeply
                // indented ones, and «@x:» inside examples.
                size_t k = 0;
                // Tests whether their names occur among ours in the same order. With ours "param",
                // "foo", "return" and theirs "param", "return", k goes 1, 1, 2 and reaches the
                // end. An empty list of theirs also passes.
                for (size_t j = 0; j < names.size() && k < cut.size(); ++j)
                    k += names[j] == cut[k];
                if (k == cut.size() && names.size() > cut.size()) {
                    ++categories["phpDocumentor leaves some line-start tags in the text"];
                    return;
                }
                std::string a, b;
                for (const auto& n : names)
                    a += " " + n;
                for (const auto& n : theirNames)
                    b += " " + n;
                differ("", "phpDocumentor tag names of comment " + current + ":" + a + " vs" + b);
                return;
            }
            // The name lists are equal here, so docTags, names and allVars have the same length
            // and one index fits all three.
            for (size_t k = 0; k < names.size(); ++k) {
                const auto& theirVar = docTags[k].second;
                // Only a variable that phpDocumentor reports is checked; one that we alone found
                // is accepted.
                if (theirVar.empty() || theirVar == mine.allVars[k])
                    continue;
                // phpDocumentor takes «$x->y» and «$x[0]» as the name «x->y»;
                // a "$name" directly followed by "-" or "[" is no variable here.
                if (mine.allVars[k].empty() &&
                    (theirVar.find("->") != std::string::npos || theirVar.find('[') != std::string::npos)) {
                    ++categories["phpDocumentor reads «$x->y» and «$x[…]» as variables"];
                    continue;
                }
                // phpDocumentor's name runs on to the next blank («$_GET/$_POST»);
                // ours ends where the name's characters do.
                const auto& ourVar = mine.allVars[k];
                // For «$_GET/$_POST» ours is "_GET" and theirs goes on with "/", which is no name
                // character, so it is counted. A following "-" or "[" is excluded: there we should
                // have found no variable, so having one remains unexplained.
                if (!ourVar.empty() && theirVar.size() > ourVar.size() && theirVar.starts_with(ourVar) &&
                    !IsNameChar(theirVar[ourVar.size()]) && theirVar[ourVar.size()] != '-' &&
                    theirVar[ourVar.size()] != '[') {
                    ++categories["phpDocumentor's variable name runs on to the next blank"];
                    continue;
                }
                differ("", "phpDocumentor variable of comment " + current + " tag @" + names[k] + ": " +
                               mine.allVars[k] + " vs " + theirVar);
                // An unexplained variable ends the comment without counting it as agreed, whereas
                // the sorted ones above go on to the next tag.
                return;
            }
            ++docAgreed;
        };
        for (const auto& f : ReadLines(dir + "/doc.txt")) {
            if (f[0] == "D" || f[0] == "X") {
                // Has to come before current and docTags are replaced, since it still works on the
                // previous comment.
                flush();
                // Clearing the name for a rejected comment makes the next flush skip it.
                current = f[0] == "D" ? f[1] : "";
                docTags.clear();
                if (f[0] == "X")
                    ++categories["phpdocumentor rejects the comment"];
            } else if (f[0] == "G") {
                docTags.emplace_back(f[1], f.size() > 2 ? f[2] : "");
            }
        }
        // No further record follows the last comment, so it is judged here.
        flush();
    }

    std::ostringstream summary;
    summary << parsed << " comments parsed, " << stan.size() << " compared; " << tagsAgreed << " tags and "
            << methodsAgreed << " methods agree with PHPStan, " << docAgreed << " comments with phpDocumentor";
    for (const auto& [name, count] : categories)
        summary << "; " << name << ": " << count;
    std::printf("%s\n", summary.str().c_str());
    // The full list goes to the file before the final check, whose message shows at most 20
    // entries.
    std::ofstream dump(dir + "/differences.txt", std::ios::binary);
    for (const auto& u : unexplained)
        dump << u << "\n----\n";
    std::string examples;
    for (size_t i = 0; i < unexplained.size() && i < 20; ++i)
        examples += "  " + unexplained[i] + "\n";
    EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained differences, for example:\n" << examples;
}

} // namespace
