// The diagnostics table, the reported diagnostics and their sinks.
#include "CultureScope.h"
#include "syntax/FatalErrors.h"
#include "text/Exceptions.h"
#include "text/resources/DocumentationCulture.h"
#include "types/errors/CommonErrorKinds.h"
#include "types/errors/CommonErrorSink.h"
#include "types/errors/Err.h"
#include "types/errors/ErrorSink.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::analysis::errors {
namespace {

using helpers::CommonErrorSink;
using helpers::CommonErrorSinkPool;
using helpers::ICommonErrorSink;
using library::resources::DocumentationCulture;
using library::resources::testing::CultureScope;
using syntax::Span;

// For trace messages only: a unit outside ASCII becomes a question mark, and a surrogate pair
// becomes two.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Pins the totals, so adding, removing or regrading a row means changing the figures here. Both
// groupings must add up to the table: 10 + 15 + 42 + 17 + 42 = 126 and 97 + 10 + 19 = 126.
TEST(DiagnosticsTableTest, FiguresOfTheTable) {
    std::span<const Err::Entry> all = Err::All();
    ASSERT_EQ(all.size(), 126u);
    std::map<int32_t, int> severities;
    std::map<int32_t, int> categories;
    int named = 0;
    int32_t previous = 0;
    for (const Err::Entry& entry : all) {
        ++severities[entry->Severity()];
        ++categories[entry->Category()];
        // Counts the rows with a display name of their own; for the others the name equals the
        // key.
        if (entry->Name() != std::u16string_view(entry->Key()))
            ++named;
        // The comparison is strict, so two rows with the same code fail as well. Starting from
        // zero also requires the first code to be positive.
        EXPECT_LT(previous, entry->Code()) << "rows in code order";
        previous = entry->Code();
        EXPECT_EQ(entry->ErrorCode(), ErrorInfo::GetErrorCode(entry->Code()));
        // The address is compared, so the lookup has to return the table's own entry and not an
        // equal copy.
        EXPECT_EQ(Err::Find(entry->Code()), &entry);
    }
    EXPECT_EQ(severities, (std::map<int32_t, int>{{-1, 10}, {0, 15}, {1, 42}, {2, 17}, {3, 42}}));
    EXPECT_EQ(categories, (std::map<int32_t, int>{{0, 97}, {1, 10}, {4, 19}}));
    EXPECT_EQ(named, 47);
    // A code without a row gives null and does not throw.
    EXPECT_EQ(Err::Find(403), nullptr);
}

TEST(DiagnosticsTableTest, RowsTheDeclarationsReportKeepCodeSeverityAndText) {
    struct Row {
        // A pointer to the accessor rather than the entry, so that the row is fetched inside the
        // loop, under the culture set there.
        const Err::Entry& (*Get)();
        int32_t Code;
        int32_t Severity;
        int32_t Category;
        std::u16string_view Format;
    };
    const Row rows[] = {
        {&Err::MethodMustReturnString, 435, 1, 0, u"Method {0}() must return a string value"},
        {&Err::MethodMustNotReturnValue, 436, 1, 0, u"Method {0}() should not return a value"},
        {&Err::AbstractMethodInNonabstractClassError, 1407, 2, 0,
         u"'{0}' is abstract but it is contained in non-abstract class '{1}'"},
        {&Err::MustNotDeclareReturnType, 2407, 2, 0, u"Function {0}() cannot declare a return type"},
        {&Err::MustTakeExactlyArgs, 2408, 2, 0, u"Method {0}::{1}() must take exactly {2} argument(s)"},
        {&Err::UnsupportedPropertyType, 2409, 2, 0, u"Typed property cannot be of type `void` or `callable`."},
        {&Err::CtorPropertyInAbstractMember, 2415, 3, 0,
         u"Constructor property promotion cannot be used in abstract members"},
        {&Err::CtorPropertyNotConstructor, 2416, 3, 0,
         u"Constructor property promotion must be used in a class constructor"},
        {&Err::CtorPropertyVariadic, 2417, 3, 0, u"Constructor property promotion cannot be a variadic parameter"},
        {&Err::ReadOnlyPropertyMustHaveType, 2431, 3, 0, u"Readonly property must have type"},
        {&Err::FieldRedeclared, 2433, 3, 0, u"Cannot redeclare {0}::${1}"},
        {&Err::BreakWrongContext, 2434, 3, 0, u"'break' not in the 'loop' or 'switch' context"},
        {&Err::InterfaceProperty, 2435, 3, 0, u"Interfaces may not include properties. Property {0}::${1} declared."},
        {&Err::EnumCaseRedeclared, 2445, 3, 0, u"Cannot redefine class constant {0}::{1}"},
        {&Err::DeprecatedConstruct, 6403, 0, 1, u"{0} '{1}' is deprecated since {2} {3}"},
        {&Err::Php4CtorDeprecated, 6407, 0, 1,
         u"'{0}' has a deprecated constructor.\r\nMethods with the same name as their class will not be "
         u"constructors in a future version of PHP."},
        {&Err::UnusedUse, 7101, -1, 4, u"The use directive is unnecessary."},
        {&Err::UnnecessarySymbol, 7104, -1, 4, u"The {0} '{1}' is declared but not used."},
    };
    // Format strings follow the current culture, so it is fixed here; otherwise the result would
    // depend on the machine's language.
    CultureScope culture(u"en-US");
    for (const Row& row : rows) {
        const ErrorInfo& info = *row.Get();
        SCOPED_TRACE(Utf8(info.Key()));
        EXPECT_EQ(info.Code(), row.Code);
        EXPECT_EQ(info.Severity(), row.Severity);
        EXPECT_EQ(info.Category(), row.Category);
        EXPECT_EQ(info.FormatString(), row.Format);
    }
    EXPECT_EQ(Err::DeprecatedConstruct().get(), Err::DeprecatedConstruct().get()) << "one definition per row";
}

// Codes are padded with zeros to four digits, so 406 becomes PHP0406 while 7104 is used as it is.
TEST(DiagnosticsTableTest, CodeTextsNamesAndKeysAsFallback) {
    EXPECT_EQ(ErrorInfo::GetErrorCode(406), u"PHP0406");
    EXPECT_EQ(ErrorInfo::GetErrorCode(7104), u"PHP7104");
    EXPECT_EQ(Err::ParameterTypeMismatch()->ErrorCode(), u"PHP0406");
    EXPECT_EQ(Err::UnnecessarySymbol()->ErrorCode(), u"PHP7104");
    EXPECT_EQ(Err::PsrClassNameMismatch()->Name(), u"PSR class name mismatches");
    EXPECT_EQ(Err::ThisInGlobalCode()->Name(), u"ThisInGlobalCode");
    EXPECT_EQ(Err::ThisInGlobalCode()->FormatString(), u"Use of $this in global code might be unatended");
    // A key the description table does not know: the key itself serves.
    AnalysisErrorInfo undescribed({9001, u"NotInTheTable", 1, 0, u"", u"Some text", u"PHP9001", u""});
    EXPECT_EQ(undescribed.Description(), u"NotInTheTable");
    EXPECT_EQ(undescribed.Name(), u"NotInTheTable");
    // A plain try block instead of EXPECT_THROW, because the name of the rejected parameter is
    // checked too. FAIL covers the case where nothing is thrown.
    try {
        AnalysisErrorInfo empty({1, u"", 0, 0, u"", u"", u"PHP0001", u""});
        FAIL() << "an empty key was accepted";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.ParamName(), "key");
    }
}

TEST(DiagnosticsTableTest, EveryRowIsDescribedInItsOwnText) {
    struct Row {
        const Err::Entry& (*Get)();
        std::u16string_view Description;
    };
    // The first and last rows, a backslash escape, and rows whose key is
    // also a format or a name elsewhere.
    const Row rows[] = {
        {&Err::ArrayIndexTypeMismatch,
         u"An array key must be an int or a string; PHP converts null, bool and float keys, but an array or an "
         u"object used as a key is rejected. The access fails with a warning before PHP 8.0 and throws a TypeError "
         u"since."},
        {&Err::ThisInGlobalCode,
         u"$this is only defined inside a non-static method or a closure bound to an object. In global code it is "
         u"undefined unless the file is included from within a method, so the use is likely a mistake."},
        {&Err::UnoptimizedNativeFunctionInvocation,
         u"Inside a namespace, an unqualified call such as strlen() is looked up in the namespace first and in the "
         u"global space only at run time. Some functions, such as strlen or count, are compiled into faster special "
         u"instructions only when the name is fully qualified (\\strlen) or imported with use function."},
        {&Err::DivisionByZero,
         u"The divisor is zero. Since PHP 8.0 division and modulo by zero throw a DivisionByZeroError; before, / "
         u"warned and gave false (PHP 5) or INF or NAN (PHP 7), and % warned and gave false in PHP 5 and threw the "
         u"error since PHP 7."},
        {&Err::UnnecessarySymbol,
         u"The element is declared but never used anywhere in the project. It may be dead code that can be "
         u"removed."},
    };
    // German has translated formats but no translated descriptions, so this culture shows that the
    // two texts fall back separately.
    CultureScope culture(u"de");
    for (const Row& row : rows) {
        SCOPED_TRACE(Utf8(row.Get()->Key()));
        EXPECT_EQ(row.Get()->Description(), row.Description) << "no translation: the neutral text";
    }
    int described = 0;
    // Maps each description to the key of the row that had it first, so a failure can name both
    // rows.
    std::map<std::u16string, std::u16string> seen;
    for (const Err::Entry& entry : Err::All()) {
        SCOPED_TRACE(Utf8(entry->Key()));
        std::u16string_view text = entry->Description();
        // A description equal to the key is the fallback for a missing text. Such a row is skipped
        // and shows up as a total below 126.
        if (text == std::u16string_view(entry->Key()))
            continue;
        ++described;
        EXPECT_NE(text, entry->FormatString()) << "a description is more than the message";
        EXPECT_NE(text.back(), u' ');
        // When the text is already there, emplace inserts nothing and returns the earlier entry,
        // whose key goes into the message.
        auto [other, fresh] = seen.emplace(std::u16string(text), entry->Key());
        EXPECT_TRUE(fresh) << "the same text as " << Utf8(other->second);
    }
    // Equal to the number of rows in the table, so a new row needs a description before this
    // passes.
    EXPECT_EQ(described, 126);
}

TEST(DiagnosticsTableTest, FormatsFollowTheCultureAndEmptyTranslationsFallBack) {
    const ErrorInfo& abstract = *Err::AbstractMethodInNonabstractClassError();
    const ErrorInfo& enumCase = *Err::EnumCaseRedeclared();
    struct Case {
        std::u16string_view Culture;
        std::u16string_view Abstract;
    };
    // Expected wherever no translation applies: Italian has none, and English is the neutral text
    // itself.
    const std::u16string_view neutral = u"'{0}' is abstract but it is contained in non-abstract class '{1}'";
    // Regional cultures are included because they must reach the language's text: de-AT shows the
    // same sentence as de.
    const Case cases[] = {
        {u"de", u"'{0}' ist abstrakt, aber in der nicht abstrakten Klasse '{1}' enthalten"},
        {u"de-AT", u"'{0}' ist abstrakt, aber in der nicht abstrakten Klasse '{1}' enthalten"},
        {u"fr-CA", u"'{0}' est abstrait mais il est contenu dans la classe non-abstraite '{1}'"},
        {u"pt-BR", u"'{0}' \u00e9 abstrato, mas est\u00e1 contido na classe n\u00e3o-abstrata '{1}'"},
        {u"es", u"'{0}' es abstracto pero se encuentra en una clase no abstracta '{1}'"},
        {u"it", neutral},
        {u"en-US", neutral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.Culture));
        // Declared inside the loop, so one case's culture ends before the next case sets its own.
        CultureScope culture(c.Culture);
        EXPECT_EQ(abstract.FormatString(), c.Abstract);
        // Listed with an empty text in every translation: the neutral text shows.
        EXPECT_EQ(enumCase.FormatString(), u"Cannot redefine class constant {0}::{1}");
        // The printed message takes the same fallback as the format, and the arguments then fill
        // {0} and {1}.
        EXPECT_EQ(CommonError(Err::EnumCaseRedeclared(), Span(0, 1), {u"E", u"A"}).ToString(),
                  u"Cannot redefine class constant E::A");
    }
}

TEST(DiagnosticsTableTest, PrintedMessages) {
    CultureScope culture(u"en-US");
    CommonError division(Err::DivisionByZero(), Span(3, 4));
    EXPECT_EQ(division.ToString(), u"Division by zero");
    EXPECT_TRUE(division.Args().empty());
    // The arguments are kept beside the message, so a caller can read them without parsing the
    // text.
    CommonError unknown(Err::UnknownClass(), Span(0, 3), std::vector<std::u16string>{u"Foo"});
    EXPECT_EQ(unknown.ToString(), u"Use of unknown class: 'Foo'");
    ASSERT_EQ(unknown.Args().size(), 1u);
    EXPECT_EQ(unknown.Args()[0], u"Foo");
    // A single string is accepted directly and prints like a list with one element.
    EXPECT_EQ(CommonError(Err::UnknownClass(), Span(0, 3), std::u16string(u"Bar")).ToString(),
              u"Use of unknown class: 'Bar'");
    // An empty list is allowed even though the format has a placeholder, and it gives no
    // arguments.
    EXPECT_TRUE(CommonError(Err::UnknownClass(), Span(0, 3), std::vector<std::u16string>{}).Args().empty());
    // The format has four placeholders and the caller passes three texts; the helper supplies the
    // "PHP" before the version.
    EXPECT_EQ(Err::CreateDeprecatedConstruct(Span(0, 1), u"Function", u"each", u"7.2").ToString(),
              u"Function 'each' is deprecated since PHP 7.2");
    // Severity -1 is a valid grade below zero, so code that compares severities must not take
    // negative values for missing ones.
    EXPECT_EQ(CommonError(Err::UnusedUse(), Span(0, 1)).Severity(), -1);
    EXPECT_FALSE(CommonError(Err::UnusedUse(), Span(0, 1)).IsError());
    EXPECT_TRUE(CommonError(Err::AbstractClassCreated(), Span(0, 1)).IsError());
    // A missing definition is refused on construction, not later when the message is printed.
    EXPECT_THROW(CommonError(nullptr, Span(0, 1)), ArgumentNullException);
}

TEST(DiagnosticsTableTest, EveryRowFormatsWithUpToFiveArguments) {
    CultureScope culture(u"en-US");
    // The values differ from one another, so finding one in a message tells which argument was
    // inserted.
    const std::vector<std::u16string> values = {u"A0", u"B1", u"C2", u"D3", u"E4"};
    for (const Err::Entry& entry : Err::All()) {
        SCOPED_TRACE(Utf8(entry->Key()));
        // Without arguments the format comes back unchanged, with its placeholders still in it.
        EXPECT_EQ(CommonError(entry, Span(0, 1)).ToString(), entry->FormatString());
        // Rows use different numbers of placeholders, so this passes too few arguments to some and
        // too many to others; neither may throw.
        for (std::size_t count = 1; count <= values.size(); ++count) {
            std::vector<std::u16string> args(values.begin(), values.begin() + count);
            std::u16string message;
            ASSERT_NO_THROW(message = CommonError(entry, Span(0, 1), args).ToString());
            // Only placeholders that have an argument are checked. With two arguments for "Method
            // {0}::{1}() must take exactly {2} argument(s)", {0} and {1} must be gone and {2} is
            // not looked at.
            for (std::size_t i = 0; i < count; ++i) {
                // Adding to the character '0' yields one digit, which is enough for the indexes 0
                // to 4.
                std::u16string placeholder = u"{" + std::u16string(1, char16_t(u'0' + i)) + u"}";
                EXPECT_EQ(message.find(placeholder), std::u16string::npos) << "placeholder " << i << " left";
                // An argument the format does not mention is dropped silently, so its value is
                // looked for only where the format has its placeholder.
                if (entry->FormatString().find(placeholder) != std::u16string_view::npos) {
                    EXPECT_NE(message.find(values[i]), std::u16string::npos) << "argument " << i << " missing";
                }
            }
        }
    }
}

TEST(DiagnosticsTableTest, EqualityIsTheSameCodeWithOverlappingOrTouchingSpans) {
    struct Case {
        const char* What;
        const Err::Entry& (*First)();
        Span FirstSpan;
        const Err::Entry& (*Second)();
        Span SecondSpan;
        bool Equal;
    };
    // Spans are given as start and length: (0, 5) ends at 5, so a span starting at 5 touches it
    // and one starting at 6 leaves a gap. In the last row the end is INT32_MAX itself, where one
    // step further would overflow.
    const Case cases[] = {
        {"touching end to start", &Err::UnknownClass, Span(0, 5), &Err::UnknownClass, Span(5, 2), true},
        {"overlapping", &Err::UnknownClass, Span(0, 5), &Err::UnknownClass, Span(3, 5), true},
        {"inside", &Err::UnknownClass, Span(0, 9), &Err::UnknownClass, Span(3, 1), true},
        {"empty at the end", &Err::UnknownClass, Span(0, 5), &Err::UnknownClass, Span(5, 0), true},
        {"a gap of one", &Err::UnknownClass, Span(0, 5), &Err::UnknownClass, Span(6, 2), false},
        {"touching, other code", &Err::UnknownClass, Span(0, 5), &Err::UnknownField, Span(5, 2), false},
        {"same span, other code", &Err::UnknownClass, Span(2, 5), &Err::UnknownField, Span(2, 5), false},
        {"near the end of the range", &Err::UnknownClass, Span(INT32_MAX - 4, 4), &Err::UnknownClass, Span(0, 1),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        CommonError first(c.First(), c.FirstSpan);
        CommonError second(c.Second(), c.SecondSpan);
        // Asked in both directions, because the result must not depend on which error comes first.
        EXPECT_EQ(first.Equals(second), c.Equal);
        EXPECT_EQ(second.Equals(first), c.Equal);
    }
    // The spans cover 0 to 2, 2 to 4 and 4 to 6: the middle one touches both neighbours, which do
    // not touch each other. Merging errors by this equality therefore depends on the order in
    // which they are compared.
    CommonError a(Err::UnknownClass(), Span(0, 2));
    CommonError b(Err::UnknownClass(), Span(2, 2));
    CommonError c(Err::UnknownClass(), Span(4, 2));
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(b.Equals(c));
    EXPECT_FALSE(a.Equals(c)) << "equality is not transitive";
    // Comparing with null gives false and does not throw.
    EXPECT_FALSE(a.Equals(nullptr));
}

/// A target that keeps nothing, or everything.
class RecordingSink final : public ICommonErrorSink {
public:
    explicit RecordingSink(bool accepts) : accepts_(accepts) {}
    bool AcceptsErrors() const override { return accepts_; }
    // Stores without looking at the flag, so an error that arrives in a refusing sink proves that
    // the sender did not ask first.
    void Add(CommonError error) override { Errors.push_back(std::move(error)); }
    std::vector<CommonError> Errors;

private:
    bool accepts_;
};

TEST(DiagnosticsTableTest, SinksAnswerAndCopy) {
    // Both answers must be false before anything has been added.
    ErrorSink fresh;
    EXPECT_FALSE(fresh.HasError());
    EXPECT_FALSE(fresh.HasSyntaxError());

    ErrorSink sink;
    sink.Error(CommonError(Err::UnusedUse(), Span(0, 1)));
    sink.Add(CommonError(Err::DivisionByZero(), Span(0, 1)));
    EXPECT_FALSE(sink.HasError()) << "a hint and a warning";
    CommonError lowered(Err::AbstractClassCreated(), Span(0, 1));
    // The severity is changed before the error is added, and the sink has to judge by this value
    // and not by the one in the table.
    lowered.SetSeverity(4);
    sink.Add(lowered);
    EXPECT_FALSE(sink.HasError()) << "a suppressed error no longer counts";
    // An error at its original severity turns the answer, so the suppressed one before it was not
    // simply lost.
    sink.Add(CommonError(Err::NonExceptionThrown(), Span(0, 1)));
    EXPECT_TRUE(sink.HasError());
    EXPECT_FALSE(sink.HasSyntaxError());
    // Reported through the parser's own overload. The analysis errors added above leave the syntax
    // flag alone; this one sets it.
    sink.Error(Span(0, 1), syntax::FatalErrors::syntax_error, {u"x"});
    EXPECT_TRUE(sink.HasSyntaxError());

    CommonErrorSink collected;
    collected.Add(CommonError(Err::UnknownClass(), Span(0, 1), std::u16string(u"A")));
    // AddError hands back the error it was given, so the caller can go on using it after adding.
    EXPECT_EQ(collected.AddError(CommonError(Err::UnknownClass(), Span(2, 1), std::u16string(u"B"))).Args()[0], u"B");
    RecordingSink refusing(false);
    // CopyTo asks the target whether it accepts errors before it hands any over.
    collected.CopyTo(refusing);
    EXPECT_TRUE(refusing.Errors.empty());
    RecordingSink accepting(true);
    collected.CopyTo(accepting);
    ASSERT_EQ(accepting.Errors.size(), 2u);
    // The copies arrive in the order in which the errors were added.
    EXPECT_EQ(accepting.Errors[0].Args()[0], u"A");
    EXPECT_EQ(accepting.Errors[1].Args()[0], u"B");
    EXPECT_EQ(collected.Errors().size(), 2u) << "copying keeps the source";
}

TEST(DiagnosticsTableTest, PooledSinksComeBackEmpty) {
    auto& pool = CommonErrorSinkPool::Pool();
    EXPECT_GE(pool.Size(), 2);
    auto sink = pool.Allocate();
    sink->Add(CommonError(Err::UnknownClass(), Span(0, 1)));
    // Kept only to compare addresses; after Free the sink belongs to the pool and must not be used
    // through this pointer.
    CommonErrorSink* kept = sink.get();
    pool.Free(std::move(sink));
    auto again = pool.Allocate();
    // Getting the same object back matters for the next check: the empty list then shows that the
    // pool cleared it, where a new sink would be empty anyway.
    EXPECT_EQ(again.get(), kept) << "one borrower gets the idle sink back";
    EXPECT_TRUE(again->Errors().empty());
    pool.Free(std::move(again));

    auto& parses = ErrorSink::Pool();
    EXPECT_EQ(parses.Size(), pool.Size());
    auto parse = parses.Allocate();
    // An error rather than a hint, so that the error flag is set as well and has to be reset along
    // with the list.
    parse->Add(CommonError(Err::AbstractClassCreated(), Span(0, 1)));
    ErrorSink* keptParse = parse.get();
    parses.Free(std::move(parse));
    auto parseAgain = parses.Allocate();
    EXPECT_EQ(parseAgain.get(), keptParse);
    EXPECT_TRUE(parseAgain->Errors().empty());
    EXPECT_FALSE(parseAgain->HasError());
    parses.Free(std::move(parseAgain));
}

TEST(DiagnosticsTableTest, KindsBuildTheirArgumentsAndKeepTheirData) {
    CultureScope culture(u"en-US");
    // The first span covers the whole error and the last one the surplus arguments. The numbers
    // are given as provided, then accepted.
    TooManyArgsError surplus(Span(0, 20), u"N\\f", 3, 2, Span(12, 6));
    EXPECT_EQ(surplus.ToString(), u"Too many arguments to function N\\f(). 3 provided, but 2 accepted.");
    // The copy is cut down to the base type, so the extra data must travel inside the base object
    // for DataAs to find it.
    CommonError plain = surplus; // what a sink keeps
    ASSERT_NE(plain.DataAs<TooManyArgsError>(), nullptr);
    EXPECT_EQ(plain.DataAs<TooManyArgsError>()->SurplusSpan, Span(12, 6));
    // Asking for another kind's data gives null, so a caller can test the kind and read the data
    // in one step.
    EXPECT_EQ(plain.DataAs<PCREPatternError>(), nullptr);
    // With an invalid surplus span the data takes the span of the whole error, here (4, 9).
    TooManyArgsError fallback(Span(4, 9), u"f", 1, 0, Span::Invalid());
    EXPECT_EQ(fallback.DataAs<TooManyArgsError>()->SurplusSpan, Span(4, 9));

    // An absent message is refused under its parameter name.
    try {
        PCREPatternError missing(Span(0, 1), std::nullopt);
        FAIL() << "a missing message was accepted";
    } catch (const ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "message");
    }
    // The offset stays in the data and does not appear in the printed text.
    PCREPatternError pattern(Span(0, 1), std::u16string(u"missing )"), 4);
    EXPECT_EQ(pattern.ToString(), u"PCRE pattern syntax error: missing )");
    EXPECT_EQ(pattern.DataAs<PCREPatternError>()->Offset, 4);

    // The message shows short names only: App\Foo becomes Foo, and the path is cut down to its
    // file name Bar.php.
    PsrClassNameMissmatchError psr(Span(0, 1), syntax::QualifiedName::Parse(u"App\\Foo", false),
                                   syntax::QualifiedName::Parse(u"App\\Bar", false), u"/src/App/Bar.php");
    EXPECT_EQ(psr.ToString(), u"Class name `Foo` does not match PSR autoload pattern. It is expected to be `Bar`, or "
                              u"the file name should be `Bar.php`.\r\nCheck your composer.json file.");
    EXPECT_EQ(psr.Severity(), 2);

    // Several possible types are joined with a bar in the order given.
    UnknownPropertyError property(Span(0, 1), {u"A", u"B"}, u"p");
    EXPECT_EQ(property.ToString(), u"Undefined property: A|B::$p");
    // The first argument may be null here, since the position comes from the explicit span.
    MagicMethodPropertyError magic(nullptr, {u"A"}, u"p", Span(7, 1), u"A", u"__get", u"int");
    EXPECT_EQ(magic.Span(), Span(7, 1));
    EXPECT_EQ(magic.ToString(), u"Property $p accessed via magic method A::__get(): int.");
    // The methods are joined with a plain line feed, while the break after the heading belongs to
    // the format and is a carriage return and line feed.
    UnimplementedAbstractMethodsError abstracts(Span(0, 1), nullptr, u"C", {}, {u"I::a()", u"I::b()"});
    EXPECT_EQ(abstracts.ToString(), u"Class C does not implement abstract methods:\r\nI::a()\nI::b()");
    // The error is placed at the first span; the default value's span is only carried along as
    // data.
    ImplicitlyNullableParameterError nullable(Span(10, 3), u"x", Span(18, 4));
    EXPECT_EQ(nullable.Span(), Span(10, 3));
    EXPECT_EQ(nullable.DataAs<ImplicitlyNullableParameterError>()->DefaultValueSpan, Span(18, 4));
    // The definition is passed in for this kind, so the data type and not the error code tells
    // that it concerns a parameter.
    UnusedParameterError unused(Err::UnusedVariable(), Span(0, 1), {u"a"});
    EXPECT_NE(CommonError(unused).DataAs<UnusedParameterError>(), nullptr);
    EXPECT_EQ(CommonError(unused).DataAs<UnknownFunctionError>(), nullptr);
}

} // namespace
} // namespace quorvale::php::controlflow::analysis::errors
