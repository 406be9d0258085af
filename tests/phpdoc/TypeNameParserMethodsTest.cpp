/*
 * Runs the type parser on short texts with the recording factory and compares the resulting tree
 * with an expected string. The syntax is covered by tables of Case rows, which RunTable feeds
 * through ParseToTree; that helper converts the text to UTF-16, parses it and returns either the
 * tree or the Fails marker. The last tests bring their own factory, because they read its call log
 * or set its answer to a condition. Spans count UTF-16 units, which equal characters in these
 * ASCII rows.
 */
#include "RecordingTypeNameFactory.h"

#include "phpdoc/TypeNameParserMethods.h"
#include "text/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using quorvale::php::doccomments::TypeNameParserMethods;
using quorvale::php::doccomments::testing::RecordingTypeNameFactory;
using Parser = TypeNameParserMethods<std::string, int>;

// Stands in the tree column of a row whose text must not parse, so one string comparison covers
// success and failure alike.
constexpr const char* Fails = "<fails>";

// The caller's factory is used so that it can preset Evaluation or read Calls afterwards. Success
// doesn't mean that the whole text was read: "int foo" returns "int[0,3]", and only the spans show
// where the type ended.
std::string ParseToTree(std::string_view text, RecordingTypeNameFactory& factory) {
    std::string result;
    const std::u16string text16 = quorvale::text::Utf8ToUtf16(text);
    if (!Parser::Parse(text16, &factory, 0, result)) {
        EXPECT_EQ(result, "") << "a failed parse hands out the empty result";
        return Fails;
    }
    return result;
}

// A new factory has no Evaluation set, so conditional nodes in the tables carry no "=true" or
// "=false".
std::string ParseToTree(std::string_view text) {
    RecordingTypeNameFactory factory;
    return ParseToTree(text, factory);
}

// The tree is compared exactly, so a change to the text RecordingTypeNameFactory returns changes
// the expected rows too.
struct Case {
    const char* text;
    const char* tree;
};

// Each factory call appears as a node: spans are [start,length], "~" is the
// empty result or an absent name, "null" an absent list.
const Case UnionsAndNames[] = {
    {"", Fails},
    {"  int", "int[2,3]"},
    {"int", "int[0,3]"},
    {"int|string&null", "Inter(Union(int[0,3], string[4,6]), null[11,4])"},
    {"A|B&C", "Inter(Union(A[0,1], B[2,1]), C[4,1])"},
    {"A&B|C", "Union(Inter(A[0,1], B[2,1]), C[4,1])"},
    {"int | string", "Union(int[0,3], string[6,6])"},
    {"int|", "int[0,3]"},
    {"int\n|string", "int[0,3]"},
    {"int foo", "int[0,3]"},
    {"?int", "?[0,1](int[1,3])"},
    {"??int", Fails},
    {"?!int", Fails},
    {"!int", "![0,1](int[1,3])"},
    {"?int[]", "?[0,1](Array[4,2](int[1,3]))"},
    {"int[][]", "Array[5,2](Array[3,2](int[0,3]))"},
    {"int [ ]", "int[0,3]"},
    {"(int|string)[]", "Array[12,2](Paren[0,12](Union(int[1,3], string[5,6])))"},
    {"( int )", Fails},
    {"[]", "Array[0,2](~)"},
    {"[][]", "Array[0,2](~)"},
    {"=int", "int[1,3]"},
    {"Foo<=>", "Enclosed[0,6](Foo[0,3]<>)"},
    {"$this", "static[0,5]"},
    {"$this<T>", "Enclosed[0,8](static[0,5]<T[6,1]>)"},
    {"$that", Fails},
    {"Foo::BAR", "Lit[0,8]Foo::BAR"},
    {"Foo::BAR_*", "Lit[0,10]Foo::BAR_*"},
    {"Foo::*", "Lit[0,6]Foo::*"},
    // A wildcard may stand anywhere in the constant name, once between parts.
    {"Foo::*_SCHEMA", "Lit[0,13]Foo::*_SCHEMA"},
    {"Foo::A*B*", "Lit[0,9]Foo::A*B*"},
    {"Foo::**", "Lit[0,6]Foo::*"},
    {"Foo::* _X", "Lit[0,6]Foo::*"},
    {"Foo::*\\Bar", "Lit[0,6]Foo::*"},
    {"Foo::*_A|int", "Union(Lit[0,8]Foo::*_A, int[9,3])"},
    {"E_*", "Lit[0,3]E_*"},
    {"Foo::", Fails},
    {"Foo::\\Bar", Fails},
    {"?Foo::BAR", "?[0,1](Foo[1,3])"},
    {"\\Ns\\never", "never[4,5]"},
    {"\\never", "never[1,5]"},
    {"\\A\\class-string<T>", "Enclosed[0,18](class-string[3,12]<T[16,1]>)"},
    {"Ns\\never", "Ns\\never[0,8]"},
    {"\\(int)", "Paren[1,5](int[2,3])"},
    {"\\(", "\\[0,1]"},
    {"min", "Lit[0,3]min"},
    {"1|2", "Union(Lit[0,1]1, Lit[2,1]2)"},
    {"1|2|3", "Union(Union(Lit[0,1]1, Lit[2,1]2), Lit[4,1]3)"},
    {"1", Fails},
    {"1 | 2", Fails},
    {"?5", "?[0,1](Lit[1,1]5)"},
    {"'a'|'b'", "Union(Lit[0,3]'a', Lit[4,3]'b')"},
    {"?'a'", Fails},
    {"-1", Fails},
    // A minus sign belongs to the number it touches.
    {"1|-1", "Union(Lit[0,1]1, Lit[2,2]-1)"},
    {"-1|2", "Union(Lit[0,2]-1, Lit[3,1]2)"},
    {"-1.5|2", "Union(Lit[0,4]-1.5, Lit[5,1]2)"},
    // PHP's number forms are one literal each.
    {"0x1F|0b11|0o17", "Union(Union(Lit[0,4]0x1F, Lit[5,4]0b11), Lit[10,4]0o17)"},
    {"1_000|1e3|2.5E-3", "Union(Union(Lit[0,5]1_000, Lit[6,3]1e3), Lit[10,6]2.5E-3)"},
    {"0x|1_", Fails},
    {"?-5", "?[0,1](Lit[1,2]-5)"},
    {"1|- 1", "Lit[0,1]1"},
    {"1|-x", "Lit[0,1]1"},
    {"-int", Fails},
    {")", Fails},
};

// With angle brackets and two arguments, array drops the first as the key: "array<int, string>"
// holds only string. One argument is the element itself, and three are joined into a union, as are
// the two in "array[A, B]". The match is case-sensitive, so "Array<int>" is an ordinary name with
// an argument. An object drops its angle-bracket arguments and keeps only the entries of a shape.
// The outer Enclosed node spans name and brackets, [0,18] for the first example, while the inner
// node spans the name alone.
const Case ArraysObjectsCallables[] = {
    {"array", "Array[0,5](~)"},
    {"array<int, string>", "Enclosed[0,18](Array[0,5](string[11,6]))"},
    {"array<string>", "Enclosed[0,13](Array[0,5](string[6,6]))"},
    {"array<A, B, C>", "Enclosed[0,14](Array[0,5](Union(Union(A[6,1], B[9,1]), C[12,1])))"},
    {"array[A, B]", "Enclosed[0,11](Array[0,5](Union(A[6,1], B[9,1])))"},
    {"array{}", "Enclosed[0,7](Array[0,5](~))"},
    {"list[int]", "Enclosed[0,9](Array[0,4](int[5,3]))"},
    {"array[]", "Enclosed[0,7](Array[0,5](~))"},
    {"array<int>[]", "Array[10,2](Enclosed[0,10](Array[0,5](int[6,3])))"},
    {"Array<int>", "Enclosed[0,10](Array[0,5]<int[6,3]>)"},
    {"Foo<int>[]", "Array[8,2](Enclosed[0,8](Foo[0,3]<int[4,3]>))"},
    {"object", "Object[0,6]null"},
    {"object{}", "Enclosed[0,8](Object[0,6]null)"},
    {"object<T>", "Enclosed[0,9](Object[0,6]null)"},
    {"object{a: int}", "Enclosed[0,14](Object[0,6](a[7,1]:int[10,3]))"},
    {"callable", "Callable[0,8]callablenull:~"},
    {"Closure(int): void", "Callable[0,7]Closure(~[0,-1]:int[8,3]):void[14,4]"},
    {"Closure<int, string>", "Callable[0,7]Closure(~[0,-1]:int[8,3], ~[0,-1]:string[13,6]):~"},
    {"\\Foo\\callable", "\\Foo\\callable[0,13]"},
    {"\\Foo\\callable(int)", "Callable[0,13]\\Foo\\callable(~[0,-1]:int[14,3]):~"},
    {"\\Closure(): void", "Callable[0,8]\\Closure():void[12,4]"},
    {"pure-callable(): int", "Callable[0,13]pure-callable():int[17,3]"},
    {"callable(): int|string", "Callable[0,8]callable():Union(int[12,3], string[16,6])"},
    {"callable(): ?int", "Callable[0,8]callable():?[12,1](int[13,3])"},
    {"callable()[]", "Array[10,2](Callable[0,8]callable():~)"},
};

// Generic type arguments, shapes and callable signatures.
const Case BracketedLists[] = {
    {"Foo<>", "Enclosed[0,5](Foo[0,3]<>)"},
    {"Foo<int,>", "Enclosed[0,9](Foo[0,3]<int[4,3]>)"},
    {"Foo< int >", "Enclosed[0,10](Foo[0,3]<int[5,3]>)"},
    {"Foo<int\n * ,string>", "Foo[0,3]"},
    {"Foo<int,\n * string>", "Enclosed[0,19](Foo[0,3]<int[4,3], string[12,6]>)"},
    {"Foo<int", "Foo[0,3]"},
    {"Foo <int>", "Foo[0,3]"},
    {"int<0, 100>", "Enclosed[0,11](int[0,3]<Lit[4,1]0, Lit[7,3]100>)"},
    {"int<min, max>", "Enclosed[0,13](int[0,3]<Lit[4,3]min, Lit[9,3]max>)"},
    {"int<-1, 5>", "Enclosed[0,10](int[0,3]<Lit[4,2]-1, Lit[8,1]5>)"},
    {"int<-1, max>", "Enclosed[0,12](int[0,3]<Lit[4,2]-1, Lit[8,3]max>)"},
    {"int<min, -1>", "Enclosed[0,12](int[0,3]<Lit[4,3]min, Lit[9,2]-1>)"},
    {"int<- 1, 5>", "int[0,3]"},
    {"Foo<1|2>", "Enclosed[0,8](Foo[0,3]<Union(Lit[4,1]1, Lit[6,1]2)>)"},
    {"Collection<covariant T>", "Enclosed[0,23](Collection[0,10]<T[21,1]>)"},
    {"Collection<contravariant T>", "Enclosed[0,27](Collection[0,10]<T[25,1]>)"},
    {"array<*>", "Enclosed[0,8](Array[0,5](mixed[6,1]))"},
    {"array{0: int, 'a'?: string}", "Enclosed[0,27](Shape[0,5](0[6,1]:int[9,3], a[14,3]:string[20,6]))"},
    {"array{a : int}", "Array[0,5](~)"},
    {"array{a:int}", "Enclosed[0,12](Shape[0,5](a[6,1]:int[8,3]))"},
    {"array{a: int}", "Enclosed[0,13](Shape[0,5](a[6,1]:int[9,3]))"},
    {"array {a: int}", "Enclosed[0,14](Shape[0,5](a[7,1]:int[10,3]))"},
    {"array{\"b\": int}", "Enclosed[0,15](Shape[0,5](b[6,3]:int[11,3]))"},
    // A number is an entry's type, keyed or not, and a key may be negative.
    {"array{2, 6}", "Enclosed[0,11](Shape[0,5](0[6,1]:Lit[6,1]2, 1[9,1]:Lit[9,1]6))"},
    {"array{a: 1}", "Enclosed[0,11](Shape[0,5](a[6,1]:Lit[9,1]1))"},
    {"array{a: -1|2}", "Enclosed[0,14](Shape[0,5](a[6,1]:Union(Lit[9,2]-1, Lit[12,1]2)))"},
    {"array{-1: int}", "Enclosed[0,14](Shape[0,5](-1[6,2]:int[10,3]))"},
    {"array{16: array{2, -6}}",
     "Enclosed[0,23](Shape[0,5](16[6,2]:Enclosed[10,12](Shape[10,5](0[16,1]:Lit[16,1]2, 1[19,2]:Lit[19,2]-6))))"},
    {"array{int, string}", "Enclosed[0,18](Shape[0,5](0[6,3]:int[6,3], 1[11,6]:string[11,6]))"},
    {"array{int, key: string, bool}",
     "Enclosed[0,29](Shape[0,5](0[6,3]:int[6,3], key[11,3]:string[16,6], 1[24,4]:bool[24,4]))"},
    {"array{?int}", "Enclosed[0,11](Shape[0,5](0[0,0]:?[6,1](int[7,3])))"},
    {"array{...}", "Enclosed[0,10](Array[0,5](~))"},
    {"array{a: int, ...}", "Enclosed[0,18](Shape[0,5](a[6,1]:int[9,3]))"},
    {"array{a: int, ...<int, string>}", "Enclosed[0,31](Shape[0,5](a[6,1]:int[9,3]))"},
    {"array{a: int, ..., b: int}", "Array[0,5](~)"},
    {"list{int}", "Enclosed[0,9](Shape[0,4](0[5,3]:int[5,3]))"},
    {"array{\n *   a: int,\n * }", "Enclosed[0,24](Shape[0,5](a[12,1]:int[15,3]))"},
    {"callable(int $a = ): void", "Callable[0,8]callable(a[14,1]:int[9,3]):void[21,4]"},
    {"callable($this): void", "Callable[0,8]callable(~[0,-1]:self[9,5]):void[17,4]"},
    {"callable(int ...$rest)", "Callable[0,8]callable(rest[17,4]:int[9,3]/4)"
                               ":~"},
    {"callable(int &$out)", "Callable[0,8]callable(out[15,3]:int[9,3]/1):~"},
    {"callable(int ...&$refs)", "Callable[0,8]callable(refs[18,4]:int[9,3]/5):~"},
    {"callable($untyped)", "Callable[0,8]callable(untyped[10,7]:):~"},
    {"callable(int &...$x)", "Callable[0,8]callablenull:~"},
    {"callable(int, string)", "Callable[0,8]callable(~[0,-1]:int[9,3], ~[0,-1]:string[14,6]):~"},
    {"callable()", "Callable[0,8]callable():~"},
    {"callable(int $)", "Callable[0,8]callablenull:~"},
    {"template-type<T, Foo, 'TKey'>", "TemplateType[0,29](T[14,1], Foo[17,3], 'TKey'[22,6])"},
    {"template-type<T, Foo>", "TemplateType[0,13](~, ~, ''[0,0])"},
    {"template-type", "TemplateType[0,13](~, ~, ''[0,0])"},
};

// The is-form with a type gives a type node and "instanceof", but a lone true turns into an ==
// comparison whose value keeps its spelling, 'true' or 'TRUE'. In "true|null" it is a type again.
// The other operators keep their right side as plain text, so '0' or '-1' appears in quotes with
// "~" as the type. The operators =, !=, === and =< fail the parse, and so does "is not". The Paren
// node adds one unit on each side: Cond[1,25] lies within Paren[0,27].
const Case ConditionalTypes[] = {
    {"($x is int ? string : null)",
     "Paren[0,27](Cond[1,25]($x[1,2] is int[7,3] '' instanceof ? string[13,6] : null[22,4]))"},
    {"(T is array ? A : B)", "Paren[0,20](Cond[1,18](T[1,1] is Array[6,5](~) '' instanceof ? A[14,1] : B[18,1]))"},
    {"($x is true ? A : B)", "Paren[0,20](Cond[1,18]($x[1,2] == ~ 'true' ? A[14,1] : B[18,1]))"},
    {"($x is TRUE ? A : B)", "Paren[0,20](Cond[1,18]($x[1,2] == ~ 'TRUE' ? A[14,1] : B[18,1]))"},
    {"($x is true|null ? A : B)",
     "Paren[0,25](Cond[1,23]($x[1,2] is Union(true[7,4], null[12,4]) '' instanceof ? A[19,1] : B[23,1]))"},
    {"($x is empty ? A : B)", "Paren[0,21](Cond[1,19]($x[1,2] is ~ '' instanceof ? A[15,1] : B[19,1]))"},
    {"($count > 0 ? A : B)", "Paren[0,20](Cond[1,18]($count[1,6] > ~ '0' ? A[14,1] : B[18,1]))"},
    {"($n > -1 ? A : B)", "Paren[0,17](Cond[1,15]($n[1,2] > ~ '-1' ? A[11,1] : B[15,1]))"},
    {"($n <= 10 ? A : B)", "Paren[0,18](Cond[1,16]($n[1,2] <= ~ '10' ? A[12,1] : B[16,1]))"},
    {"($s == 'a' ? A : B)", "Paren[0,19](Cond[1,17]($s[1,2] == ~ ''a'' ? A[13,1] : B[17,1]))"},
    {"($s == NULL ? A : B)", "Paren[0,20](Cond[1,18]($s[1,2] == ~ 'NULL' ? A[14,1] : B[18,1]))"},
    {"($x = 1 ? A : B)", Fails},
    {"($x != 1 ? A : B)", Fails},
    {"($x === 1 ? A : B)", Fails},
    {"($x =< 1 ? A : B)", Fails},
    {"($x is not int ? A : B)", Fails},
    {"($x is(int) ? A : B)", Fails},
    {"($x isint ? A : B)", Fails},
    {"($x is int ? A : B )", "Paren[0,20](Cond[1,18]($x[1,2] is int[7,3] '' instanceof ? A[13,1] : B[17,1]))"},
    {"( $x is int ? A : B)", Fails},
    {"($x is int\n *   ? A\n *   : B)",
     "Paren[0,29](Cond[1,27]($x[1,2] is int[7,3] '' instanceof ? A[18,1] : B[27,1]))"},
    {"(T is A ? (T is B ? C : D) : E)",
     "Paren[0,31](Cond[1,29](T[1,1] is A[6,1] '' instanceof ? Paren[10,16](Cond[11,14](T[11,1] is B[16,1] '' "
     "instanceof ? C[20,1] : D[24,1])) : E[29,1]))"},
};

// EXPECT_EQ doesn't stop the test, so one run reports each row that differs. The table's name and
// the row's text go into the message because the line number would be the same for all rows.
void RunTable(const char* name, std::span<const Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(ParseToTree(c.text), c.tree) << name << ": " << c.text;
}

// Unions and intersections are read from left to right with equal rank: "A|B&C" is Inter(Union(A,
// B), C). An operator without a usable right side is given up, so "int|" yields int. A number or
// quoted string alone fails, yet "1|2" is accepted, and so is "?5". Prefixes wrap the array
// suffix, which makes "?int[]" a nullable array. "$this" becomes static but keeps the span of the
// written text, and "\never" loses its backslash, so its span starts at 1.
TEST(TypeNameParserMethodsTest, UnionsNamesAndPrefixes) {
    RunTable("names", UnionsAndNames);
}
// "callable" alone has a null parameter list and "callable()" an empty one. A return type takes in
// a following union, so "callable(): int|string" returns the union, while the brackets in
// "callable()[]" wrap the callable itself. "Closure<int, string>" treats its arguments as
// parameters, and "\Foo\callable" counts as a callable only when a parenthesis follows.
TEST(TypeNameParserMethodsTest, ArraysObjectsAndCallables) {
    RunTable("arrays", ArraysObjectsCallables);
}
// A list that can't be read to its end is given up and the bare name remains: "Foo<int" yields
// Foo[0,3]. A line break may follow a comma but not precede it. Shape entries without a key are
// numbered, and keyed ones don't use up a number: "array{int, key: string, bool}" has the keys 0,
// key and 1. In signatures a reference sets flag 1 and "..." sets flag 4, so "...&$refs" ends in
// "/5". A template-type without its three arguments falls back to the empty node, as
// "template-type<T, Foo>" shows.
TEST(TypeNameParserMethodsTest, TypeArgumentsShapesAndSignatures) {
    RunTable("lists", BracketedLists);
}
// The table also fixes where blanks may stand: one before the closing parenthesis is accepted and
// counted in the Cond span, one after the opening parenthesis fails. Line breaks with a leading
// asterisk are allowed before "?" and ":", and a branch may hold another conditional in
// parentheses.
TEST(TypeNameParserMethodsTest, ConditionalReturnTypes) {
    RunTable("conditionals", ConditionalTypes);
}

TEST(TypeNameParserMethodsTest, EmptyTextCallsNothingAndNullFactoryIsRefused) {
    RecordingTypeNameFactory factory;
    EXPECT_EQ(ParseToTree("", factory), Fails);
    // A failed result alone would not show this: the log proves that the parser gave up before
    // building anything.
    EXPECT_TRUE(factory.Calls.empty());
    std::string result;
    // The catch block checks which parameter is named, and FAIL covers the case that nothing is
    // thrown.
    try {
        Parser::Parse(u"int", nullptr, 0, result);
        FAIL() << "no failure";
    } catch (const quorvale::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "factory");
    }
    // The empty text is rejected before the factory is looked at.
    EXPECT_FALSE(Parser::Parse(u"", nullptr, 0, result));
}

// The order of factory calls, including calls made inside alternatives that
// were given up: their results are dropped, but the calls happened.
TEST(TypeNameParserMethodsTest, CallOrder) {
    // The whole list is compared, so a missing, repeated or swapped call makes the row fail.
    struct OrderCase {
        const char* text;
        std::vector<std::string> calls;
    };
    // In the first row the leading Type is the condition's int, the next two are the branches A
    // and B, and Enclosed comes last for the parentheses. In the last row int is still built,
    // although the finished array keeps only string.
    const OrderCase cases[] = {
        // The condition is evaluated before the branches in the is-form...
        {"($x is int ? A : B)", {"Type", "EvaluateCondition", "Type", "Type", "ConditionalReturn", "Enclosed"}},
        // ...and after them in a comparison.
        {"($x > 1 ? A : B)", {"Type", "Type", "EvaluateCondition", "ConditionalReturn", "Enclosed"}},
        // An unclosed shape read its entry type before it was abandoned.
        {"array{a: int", {"Type", "Array"}},
        // The failed conditional's evaluation is not repeated by the group that follows.
        {"($x is int ? A)", {"Type", "EvaluateCondition", "Type"}},
        {"array<int, string>", {"Type", "Type", "Array", "Enclosed"}},
    };
    for (const auto& c : cases) {
        // A new factory for each row, since Calls is never emptied and would otherwise carry over
        // the previous row's names. The returned tree is ignored; only the order counts.
        RecordingTypeNameFactory factory;
        ParseToTree(c.text, factory);
        EXPECT_EQ(factory.Calls, c.calls) << c.text;
    }
}

// False is used because it must not be confused with an unset answer: it has to arrive as
// "=false". Both branches, A[12,1] and B[16,1], stay in the tree, so the parser passes the answer
// on and doesn't choose a branch itself.
TEST(TypeNameParserMethodsTest, EvaluationReachesConditionalReturn) {
    RecordingTypeNameFactory factory;
    factory.Evaluation = false;
    EXPECT_EQ(ParseToTree("(T is int ? A : B)", factory),
              "Paren[0,18](Cond[1,16](T[1,1] is int[6,3] '' instanceof ? A[12,1] : B[16,1])=false)");
}

} // namespace
