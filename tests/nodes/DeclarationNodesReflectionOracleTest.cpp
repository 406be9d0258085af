// The declaration nodes of the classes under /usr/share/php against PHP's
// Reflection: tools/oracles/class_reflection.php loads them through the
// packages' autoloaders and dumps, per class, its kind, modifiers, base
// class and interfaces, the methods written in its body, and the
// properties, constants and enum cases it declares itself; the same files
// are parsed here and their type nodes asked the same questions.
#include "MemberNodesSupport.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "nodes/ClassConstantNode.h"
#include "nodes/ConstructorPropertyNode.h"
#include "nodes/FieldNode.h"
#include "nodes/MethodNode.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/TypeRefs.h"

#include "OracleDifferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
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
using syntax::ast::NodeCast;

namespace {

// PHP's names compare ignoring ASCII case.
std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text.size(), u' ');
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). Characters outside A to Z pass through
    // unchanged, and the locale plays no part.
    std::transform(text.begin(), text.end(), lower.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c | 0x20) : c; });
    return lower;
}

// Empty parts between separators are kept, so columns hold their positions: "x::int" split at ':'
// gives "x", "" and "int". Only an entirely empty text gives no parts, which is how a class
// without interfaces ends up with an empty list.
std::vector<std::u16string> SplitText(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string> parts;
    if (text.empty())
        return parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(
            text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        // No further separator means that the part just added was the last one.
        if (end == std::u16string_view::npos)
            return parts;
        start = end + 1;
    }
}

// One row of the dump below its class. Fields leaves out the kind letter, so Fields[0] is the
// member's name for each kind that is compared.
struct DumpedMember {
    // The comparison reads M as a method, P as a property, K as a class constant and E as an enum
    // case, and ignores other letters.
    char16_t Kind = 0; // M, P, K, E
    std::vector<std::u16string> Fields;
};

struct DumpedClass {
    std::u16string Name, File, Kind, Flags, Parent;
    // Used to choose between several declarations of the same name in one file.
    int32_t StartLine = 0;
    std::vector<std::u16string> Interfaces;
    std::vector<DumpedMember> Members;
};

struct ReflectionDump {
    std::vector<DumpedClass> Classes;
};

// The order of the lines carries the ownership: a C row opens a class, and the one-letter rows
// after it belong to that class until the next C row. Blank lines and lines starting with '#' are
// skipped.
ReflectionDump ReadDump(const std::string& output) {
    ReflectionDump dump;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::u16string> fields = SplitText(quorvale::text::Utf8ToUtf16(line), u'\t');
        if (fields.empty())
            continue;
        // Nine columns are required because index 8, the interface list, is read below. Column 4
        // is not used.
        if (fields[0] == u"C" && fields.size() >= 9) {
            DumpedClass c;
            c.Name = fields[1];
            c.File = fields[2];
            // The column must begin with a number, otherwise std::stoi throws.
            c.StartLine = std::stoi(quorvale::text::Utf16ToUtf8(fields[3]));
            c.Kind = fields[5];
            // The dump writes "-" for an empty column. It is turned into an empty string so that
            // it equals the flags a test builds for a class without modifiers.
            c.Flags = fields[6] == u"-" ? u"" : fields[6];
            c.Parent = fields[7] == u"-" ? u"" : fields[7];
            c.Interfaces = SplitText(fields[8], u',');
            dump.Classes.push_back(std::move(c));
        } else if (!dump.Classes.empty() && fields[0].size() == 1) {
            DumpedMember member;
            member.Kind = fields[0][0];
            // Drops the kind letter, already kept in Kind, so the member's own columns start at
            // index 0.
            member.Fields.assign(fields.begin() + 1, fields.end());
            dump.Classes.back().Members.push_back(std::move(member));
        }
    }
    return dump;
}

// A type written in a declaration as the set of its members, in the words
// ReflectionType uses; the order of a union is not compared.
void CollectTypeWords(const syntax::ast::TypeRef* type, std::set<std::u16string>& words) {
    // No written type adds no word, which DeclaredTypeWords later turns into "-".
    if (!type)
        return;
    // Reflection writes self, parent and static as written, not resolved.
    if (const auto* translated = NodeCast<syntax::ast::TranslatedTypeRef>(type);
        translated && NodeCast<syntax::ast::ReservedTypeRef>(translated->AsWritten()))
        type = translated->AsWritten();
    if (const auto* nullable = NodeCast<syntax::ast::NullableTypeRef>(type)) {
        // "?Foo" gives the two words "null" and "foo", the same as the union Foo|null.
        words.insert(u"null");
        CollectTypeWords(nullable->TargetType(), words);
    } else if (const auto* intersection = NodeCast<syntax::ast::IntersectionTypeRef>(type)) {
        // An intersection is asked for before the general multiple type, because its parts have to
        // form one word while those of a union stay separate. The inner set sorts them, so both
        // A&B and B&A give "a&b".
        std::set<std::u16string> parts;
        for (const auto* part : intersection->MultipleTypes())
            CollectTypeWords(part, parts);
        std::u16string word;
        for (const auto& part : parts)
            word += (word.empty() ? u"" : u"&") + part;
        words.insert(word);
    } else if (const auto* multiple = NodeCast<syntax::ast::MultipleTypeRef>(type)) {
        for (const auto* part : multiple->MultipleTypes())
            CollectTypeWords(part, words);
    } else {
        std::u16string text = type->ToString();
        if (!text.empty() && text.front() == u'\\')
            text.erase(0, 1);
        words.insert(Lower(text));
    }
}

// Joins the words in the sorted order of the set, so "?Foo" and "null|Foo" both read "foo|null".
// Without a type the result is "-", the same mark the dump uses.
std::u16string DeclaredTypeWords(const syntax::ast::TypeRef* type) {
    std::set<std::u16string> words;
    CollectTypeWords(type, words);
    std::u16string text;
    for (const auto& word : words)
        text += (text.empty() ? u"" : u"|") + word;
    return text.empty() ? u"-" : text;
}

// Reflection's text read into the same words: "?T" is T and null, DNF groups
// («(A&B)|null») are intersections.
std::u16string ReflectionTypeWords(std::u16string_view text) {
    // Returned before any splitting, because "-" means that no type is written and is not itself a
    // type name.
    if (text == u"-")
        return u"-";
    std::set<std::u16string> words;
    if (!text.empty() && text.front() == u'?') {
        words.insert(u"null");
        text.remove_prefix(1);
    }
    for (std::u16string part : SplitText(text, u'|')) {
        // Strips the brackets of a group: "(B&A)|null" ends up as "a&b|null".
        if (part.size() > 1 && part.front() == u'(' && part.back() == u')')
            part = part.substr(1, part.size() - 2);
        std::vector<std::u16string> pieces = SplitText(part, u'&');
        for (auto& piece : pieces)
            piece = Lower(piece);
        // The pieces are sorted after they are lowered, the same order the set in CollectTypeWords
        // gives, otherwise equal intersections could differ as text.
        std::sort(pieces.begin(), pieces.end());
        std::u16string word;
        for (const auto& piece : pieces)
            word += (word.empty() ? u"" : u"&") + piece;
        words.insert(word);
    }
    std::u16string result;
    for (const auto& word : words)
        result += (result.empty() ? u"" : u"|") + word;
    return result;
}

// Public is what remains when neither of the other two flags is set. The words are those that
// follow the colon in the dump's flags.
std::u16string Visibility(PhpMemberAttributes attributes) {
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Private))
        return u"private";
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Protected))
        return u"protected";
    return u"public";
}

// One parsed corpus file with its declaration nodes.
class ParsedFile {
public:
    // Reads the file as bytes, converts them to UTF-16, then creates the unit, parses it and
    // finalizes it, in that order. A file that cannot be opened gives empty code, so its classes
    // are later reported as not found.
    explicit ParsedFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        code_ = quorvale::text::Utf8ToUtf16(bytes.str());
        parse_ = std::make_unique<SemanticParse>();
        AstHelpers::CreateUnit(code_, quorvale::text::Utf8ToUtf16(path), parse_->Sink.get(), parse_->Unit,
                               parse_->Factory);
        parse_->Unit->Parse(*parse_->Factory, *parse_->Sink);
        AstHelpers::FinalizeSourceUnitProperties(*parse_->Unit, nullptr, parse_->Factory.get());
    }
    const GlobalCodeNode* Root() const { return parse_->Root() ? &GlobalCodeNode::GetNode(*parse_->Root()) : nullptr; }
    int32_t LineOf(int32_t position) const {
        return 1 + static_cast<int32_t>(std::count(code_.begin(), code_.begin() + std::max(0, position), u'\n'));
    }

private:
    // Declared before parse_, so it is destroyed after it and the text outlives the parse made
    // from it.
    std::u16string code_;
    std::unique_ptr<SemanticParse> parse_;
};

using Differences = OracleDifferences;

// The dump is read once for the whole suite, and source files are parsed when Find first needs
// them. Both are static, so the two tests share them and neither PHP nor the parser has to run
// twice over the same input.
class DeclarationNodesReflectionOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves dump_ null, which SetUp then reports for each test.
        if (!std::filesystem::exists("/usr/share/php/PhpParser/autoload.php"))
            return;
        // PHP's error stream is discarded, so that messages written there do not mix with the rows
        // ReadDump parses.
        dump_ = new ReflectionDump(ReadDump(quorvale::testing::ReadCommandOutput(
            "php -d memory_limit=4G '" QV_SOURCE_DIR "/tools/oracles/class_reflection.php' 2>/dev/null")));
        std::cout << "classes dumped: " << dump_->Classes.size() << "\n";
    }
    static void TearDownTestSuite() {
        // dump_ is still null when the set-up returned early, and deleting null does nothing.
        delete dump_;
        dump_ = nullptr;
        // Destroys the parsed files, so type nodes obtained from Find must not be used after this.
        files_.clear();
    }
    void SetUp() override {
        // The null test comes first because the second half dereferences the pointer. Fewer than
        // 1000 classes counts as a dump that did not work, so a nearly empty one cannot make the
        // tests pass.
        if (!dump_ || dump_->Classes.size() < 1000)
            QV_ORACLE_UNAVAILABLE("no class dump (PHP or the packages under /usr/share/php are missing)");
    }

    // The type node of a dumped class: by name, the nearest declaration when
    // the file declares the name more than once.
    static const TypeNode* Find(const DumpedClass& c) {
        // The lookup creates an empty slot for a file seen for the first time. Filling it through
        // the reference means that each file is parsed only once, however many classes it holds.
        auto& file = files_[c.File];
        if (!file)
            file = std::make_unique<ParsedFile>(Utf8(c.File));
        const GlobalCodeNode* root = file->Root();
        if (!root)
            return nullptr;
        const TypeNode* best = nullptr;
        int32_t bestDistance = 0;
        for (const auto& type : root->Types()) {
            if (Lower(type->Name().View()) != Lower(c.Name))
                continue;
            const int32_t distance = std::abs(file->LineOf(type->Span().Start()) - c.StartLine);
            if (!best || distance < bestDistance) {
                best = type.get();
                bestDistance = distance;
            }
        }
        return best;
    }

    static ReflectionDump* dump_;
    static std::unordered_map<std::u16string, std::unique_ptr<ParsedFile>> files_;
};

ReflectionDump* DeclarationNodesReflectionOracleTest::dump_ = nullptr;
std::unordered_map<std::u16string, std::unique_ptr<ParsedFile>> DeclarationNodesReflectionOracleTest::files_;

// Compares one M row, whose columns are name, flags, return type and parameters, with the method
// of that name. Method names are matched without regard to case, as PHP does.
void CompareMethod(const DumpedClass& c, const DumpedMember& m, const TypeNode& type, Differences& diff) {
    const std::u16string where = c.Name + u"::" + m.Fields[0];
    const MethodNode* method = nullptr;
    for (const auto& candidate : type.MethodsFromDecls())
        if (Lower(candidate->Name().View()) == Lower(m.Fields[0]))
            method = candidate.get();
    if (!method) {
        diff.Add("method missing", where, u"");
        // The remaining checks need the node, so a missing method is reported once and nothing
        // else about it is compared.
        return;
    }
    const PhpMemberAttributes attributes = method->MemberAttributes();
    // The letters must be added in the dump's order, S, A, F, R, followed by a colon and the
    // visibility, because the flags are compared as one string. A "final public static" method
    // gives "SF:public".
    std::u16string flags;
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Static))
        flags += u"S";
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Abstract))
        flags += u"A";
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Final))
        flags += u"F";
    if (method->ReturnsByRef())
        flags += u"R";
    flags += u":" + Visibility(attributes);
    if (flags != m.Fields[1])
        diff.Add("method modifiers", where, flags + u" vs " + m.Fields[1]);
    // Only the written type is asked for. Types from doc comments are left out because Reflection
    // does not report them.
    const std::u16string returnType = DeclaredTypeWords(method->GetReturnType(TypeHintSources::TypeHint).TypeHint());
    // PHP gives __toString the return type string when none is written.
    const bool implicitString = returnType == u"-" && Lower(m.Fields[0]) == u"__tostring" && m.Fields[2] == u"string";
    if (returnType != ReflectionTypeWords(m.Fields[2]) && !implicitString)
        diff.Add("return type", where, returnType + u" vs " + m.Fields[2]);

    // Parameters are separated by ';' and each reads name:flags:type. A row without the fourth
    // column has no parameters.
    const std::vector<std::u16string> params =
        m.Fields.size() > 3 ? SplitText(m.Fields[3], u';') : std::vector<std::u16string>();
    // A routine that reads func_get_args() gets an unnamed variadic parameter
    // at the end, so that calls with more arguments are accepted.
    int32_t count = method->ParamsCount();
    // The test for a positive count comes first, so that count - 1 is a valid index in the two
    // calls after it.
    if (count > 0 && method->GetParameterName(count - 1).IsEmpty() && method->IsParamVariadic(count - 1))
        --count;
    if (static_cast<int32_t>(params.size()) != count) {
        diff.Add("parameter count", where, std::u16string(u"differs"));
        // The loop below uses one index for both lists, so it must not run when their lengths
        // differ.
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<std::u16string> parts = SplitText(params[static_cast<size_t>(i)], u':');
        if (parts.size() < 3)
            continue;
        const std::u16string paramWhere = where + u" $" + parts[0];
        if (method->GetParameterName(i).View() != parts[0])
            diff.Add("parameter name", paramWhere, method->GetParameterName(i).ToU16String());
        std::u16string paramFlags;
        if (method->IsParamByRef(i))
            paramFlags += u"R";
        if (method->IsParamVariadic(i))
            paramFlags += u"V";
        // Optional is decided by position: with three parameters of which one is required, those
        // at index 1 and 2 get the O. The letters again follow a set order, R, V, O.
        if (i >= method->RequiredParamsCount())
            paramFlags += u"O";
        if (paramFlags != parts[1])
            diff.Add("parameter flags", paramWhere, paramFlags + u" vs " + parts[1]);
        const std::u16string paramType =
            DeclaredTypeWords(method->GetParameterType(i, TypeHintSources::TypeHint).TypeHint());
        // The type is cut from the raw text and not taken from parts[2], so that it stays whole
        // even if it contains a colon. For "items:V:int" the offset is 5 + 1 + 2 = 8, which leaves
        // "int".
        std::u16string reflected = params[static_cast<size_t>(i)].substr(parts[0].size() + parts[1].size() + 2);
        // An implicitly nullable parameter (`T $x = null`) is `?T` to Reflection.
        if (paramType != ReflectionTypeWords(reflected) &&
            !(method->GetParameterType(i, TypeHintSources::TypeHint).IsNullableByDefault() &&
              ReflectionTypeWords(reflected) == ReflectionTypeWords(u"null|" + paramType)))
            diff.Add("parameter type", paramWhere, paramType + u" vs " + reflected);
    }
}

// Compares one P row, whose columns are name, flags and type, with the property of that name.
// Unlike method names, property names are matched by exact case.
void CompareProperty(const DumpedClass& c, const DumpedMember& p, const TypeNode& type, Differences& diff) {
    const std::u16string where = c.Name + u"::$" + p.Fields[0];
    const FieldNode* field = nullptr;
    for (const auto& candidate : type.FieldsFromDecls())
        if (candidate->Name().View() == p.Fields[0])
            field = candidate.get();
    if (!field) {
        diff.Add("property missing", where, u"");
        return;
    }
    const PhpMemberAttributes attributes = field->MemberAttributes();
    std::u16string flags;
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::Static))
        flags += u"S";
    // A `@readonly` tag makes a property read-only to the model, not to PHP.
    bool documentedReadOnly = false;
    const auto* block = field->PHPDocBlock();
    // The doc entries form a linked list. A property without a doc block starts with null, so the
    // loop does not run and the flag stays false.
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        documentedReadOnly |= dynamic_cast<const doccomments::ReadOnlyTag*>(entry) != nullptr;
    // A property carrying the tag gets its R only if the dump has one as well, so the tag alone
    // never causes a difference. Without the tag the model's flag is compared as it is.
    if (quorvale::text::HasFlag(attributes, PhpMemberAttributes::ReadOnly) &&
        (!documentedReadOnly || p.Fields[1].find(u'R') != std::u16string::npos))
        flags += u"R";
    // O marks a property declared through a constructor parameter, which the model represents with
    // its own node type.
    if (dynamic_cast<const ConstructorPropertyNode*>(field))
        flags += u"O";
    flags += u":" + Visibility(attributes);
    if (flags != p.Fields[1])
        diff.Add("property modifiers", where, flags + u" vs " + p.Fields[1]);
    const std::u16string declared = DeclaredTypeWords(field->DeclaredType());
    // A row that ends before the type column is treated as having no type.
    const std::u16string reflected = p.Fields.size() > 2 ? p.Fields[2] : u"-";
    if (declared != ReflectionTypeWords(reflected)) {
        // A promoted `T $x = null` is `?T` to Reflection.
        const auto* promoted = dynamic_cast<const ConstructorPropertyNode*>(field);
        // Both conditions are needed: the parameter must have an initializer, and its text must be
        // exactly "null". Only then is a reflected type accepted that differs from the written one
        // by an added null.
        const bool nullDefault = promoted && promoted->Initializer() && field->InitialValue().View() == u"null";
        if (!nullDefault || ReflectionTypeWords(reflected) != ReflectionTypeWords(u"null|" + declared))
            diff.Add("property type", where, declared + u" vs " + reflected);
    }
}

// Initializers whose type PHP gets without running any code of the package.
bool IsSimpleInitializer(const syntax::ast::Expression* value) {
    // Null ends the recursion for a missing operand and also covers constants without a value.
    if (!value)
        return false;
    // A minus sign is looked through, so -5 counts as simple. Other unary operations are refused.
    if (const auto* unary = NodeCast<syntax::ast::UnaryEx>(value))
        return unary->Operation() == syntax::ast::Operations::Minus && IsSimpleInitializer(unary->Expr());
    // Array elements and the operands of a concatenation are not examined, because the result is
    // an array or a string whatever they are.
    return NodeCast<syntax::ast::Literal>(value) || NodeCast<syntax::ast::ArrayEx>(value) ||
           NodeCast<syntax::ast::ConcatEx>(value);
}

} // namespace

// Works in both directions. Each dumped class is looked up and its kind, modifiers, base class and
// interfaces are compared, then each dumped member is looked up in the type node. After that the
// node's own members are checked against the names collected on the way, which finds members that
// Reflection does not list.
TEST_F(DeclarationNodesReflectionOracleTest, TypesAndTheirOwnMembersAgreeWithReflection) {
    Differences diff;
    std::size_t compared = 0, methods = 0, properties = 0, constants = 0;
    for (const DumpedClass& c : dump_->Classes) {
        const TypeNode* type = Find(c);
        if (!type) {
            diff.Add("class not found", c.Name, c.File);
            continue;
        }
        ++compared;
        const std::u16string kind = type->IsEnum()        ? u"enum"
                                    : type->IsInterface() ? u"interface"
                                    : type->IsTrait()     ? u"trait"
                                                          : u"class";
        if (kind != c.Kind)
            diff.Add("kind", c.Name, kind + u" vs " + c.Kind);
        std::u16string flags;
        // A and F are taken from classes only, so such a flag on an interface, trait or enum does
        // not enter the comparison.
        if (type->IsAbstract() && type->IsClass())
            flags += u"A";
        if (type->IsFinal() && type->IsClass())
            flags += u"F";
        if (type->IsReadOnly())
            flags += u"R";
        if (flags != c.Flags)
            diff.Add("class modifiers", c.Name, flags + u" vs " + c.Flags);
        // No base class gives an empty string, matching the "-" that ReadDump turned into one.
        const std::u16string parent =
            type->BaseClassName().HasValue() ? type->BaseClassName().QualifiedName().ToString() : u"";
        if (Lower(parent) != Lower(c.Parent) && !type->IsTrait())
            diff.Add("base class", c.Name, parent + u" vs " + c.Parent);
        std::set<std::u16string> interfaces;
        for (const auto& name : c.Interfaces)
            interfaces.insert(Lower(name));
        // Checked in one direction only: each interface written in the declaration must be in the
        // dump. Further interfaces in the dump are not reported.
        for (const auto& nameSpec : type->Implements())
            if (!interfaces.count(Lower(nameSpec.QualifiedName().ToString())))
                diff.Add("interface not implemented", c.Name, nameSpec.QualifiedName().ToString());

        const bool usesTraits = !type->TraitUses().empty();
        // Methods are collected in lower case, properties and constants as written, in line with
        // how PHP compares each kind of name.
        std::set<std::u16string> dumpedMethods, dumpedFields, dumpedConstants;
        for (const DumpedMember& m : c.Members) {
            if (m.Fields.empty())
                continue;
            switch (m.Kind) {
            case u'M':
                ++methods;
                dumpedMethods.insert(Lower(m.Fields[0]));
                CompareMethod(c, m, *type, diff);
                break;
            case u'P':
                ++properties;
                dumpedFields.insert(m.Fields[0]);
                CompareProperty(c, m, *type, diff);
                break;
            // Constants and enum cases are found through the same lookup, so they share this
            // branch.
            case u'K':
            case u'E': {
                ++constants;
                dumpedConstants.insert(m.Fields[0]);
                auto constant = type->GetConstant(m.Fields[0]);
                if (!constant || !constant->AsConstantNode())
                    diff.Add("constant missing", c.Name + u"::" + m.Fields[0], u"");
                else if ((constant->AsConstantNode()->AsEnumCase() != nullptr) != (m.Kind == u'E'))
                    diff.Add("enum case kind", c.Name + u"::" + m.Fields[0], u"");
                break;
            }
            default:
                break;
            }
        }
        for (const auto& method : type->MethodsFromDecls())
            if (!dumpedMethods.count(Lower(method->Name().View())))
                diff.Add("method not in Reflection", c.Name + u"::" + method->Name().ToU16String(), u"");
        // For a type that uses traits only the methods are checked in this direction, and its
        // properties and constants are skipped.
        if (usesTraits)
            continue;
        for (const auto& field : type->FieldsFromDecls())
            if (!dumpedFields.count(field->Name().ToU16String()))
                diff.Add("property not in Reflection", c.Name + u"::$" + field->Name().ToU16String(), u"");
        for (const auto& constant : type->ClassConstantsFromDecls())
            if (!dumpedConstants.count(constant->Name().ToU16String()))
                diff.Add("constant not in Reflection", c.Name + u"::" + constant->Name().ToU16String(), u"");
    }
    std::cout << "classes compared: " << compared << ", methods: " << methods << ", properties: " << properties
              << ", constants and cases: " << constants << ", differences: " << diff.Total() << "\n";
    // Printed before the expectation, so the collected differences are in the output when it
    // fails.
    diff.Print();
    EXPECT_EQ(diff.Total(), 0u);
}

// Compares the type the model derives from a constant's value with the type PHP reported for it.
// The conditions at the top of the loop leave only constants whose type follows from the
// initializer itself, so neither a written nor a documented type can supply the answer.
TEST_F(DeclarationNodesReflectionOracleTest, KnownTypesOfLiteralClassConstantsAreTheirDebugTypes) {
    Differences diff;
    std::size_t compared = 0;
    for (const DumpedClass& c : dump_->Classes) {
        const TypeNode* type = Find(c);
        if (!type)
            continue;
        for (const DumpedMember& m : c.Members) {
            // The second column of a K row holds the type name. Rows without it, or with "-", have
            // nothing to compare with.
            if (m.Kind != u'K' || m.Fields.size() < 2 || m.Fields[1] == u"-")
                continue;
            auto table = type->GetConstant(m.Fields[0]);
            // Null when the lookup finds nothing or the node is of another class. Either way the
            // constant is skipped here, since the test above already reports missing ones.
            const auto* constant = table && table->AsConstantNode()
                                       ? dynamic_cast<const ClassConstantNode*>(table->AsConstantNode())
                                       : nullptr;
            if (!constant || !IsSimpleInitializer(constant->Value()))
                continue;
            // A type may be written once for a whole declaration list, so it is looked for there
            // and not on the constant.
            if (constant->DeclarationList() && constant->DeclarationList()->Type())
                continue;
            bool documented = false;
            const auto* block = constant->PHPDocBlock();
            // Any tag of this kind in the doc block excludes the constant, because it can state a
            // type of its own.
            for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
                documented |= dynamic_cast<const doccomments::TypeVarDescTag*>(entry) != nullptr;
            if (documented)
                continue;
            ++compared;
            // The names must match exactly, including case. The known value is added to the
            // message only to make a difference easier to trace.
            if (constant->KnownType().View() != m.Fields[1])
                diff.Add("known type", c.Name + u"::" + m.Fields[0],
                         constant->KnownType().ToU16String() + u" vs " + m.Fields[1] + u" (" +
                             constant->KnownValue().ToU16String() + u")");
        }
    }
    std::cout << "constants compared: " << compared << ", differences: " << diff.Total() << "\n";
    diff.Print();
    // Guards against an empty success: if the conditions above skipped nearly everything, there
    // would be no differences either.
    EXPECT_GT(compared, 1000u);
    EXPECT_EQ(diff.Total(), 0u);
}
