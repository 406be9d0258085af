/*
 * Supplies the explanatory text of a PHPDoc tag from a table built into the program. The entries
 * pair a tag name with an English text and serve as the neutral texts of a single ResourceTable,
 * made on the first call and shared from then on. GetString goes through ResourceManager, so the
 * table and its Portuguese part are in place before the first lookup. ResourceManager hands out
 * the table itself, not a copy, so a change made through it reaches later lookups as well.
 */
#include "library/resources/PhpDocKeywords.h"

namespace quorvale::php::library::resources {

namespace {

// Keys are tag names without the at sign, in the tag's own case, as in inheritDoc,
// SuppressWarnings and Annotation. Short and alternative tags have entries of their own, so
// deprec, exception and template-extends each name the tag they stand for. A tag that isn't
// listed, such as property-read, has no neutral text. The list runs alphabetically without regard
// to case, which puts SuppressWarnings between suppress and Target; a new entry fits in at its
// place, under a key not yet used. The texts are literals, so they outlive the table built over
// them.
constexpr ResourceEntry NeutralTexts[] = {
    {u"abstract", u"Marks a class or method as abstract (for code older than the `abstract` keyword)."},
    {u"access", u"Documents the visibility of an element: public, protected or private."},
    {u"Annotation", u"Marks a class as a Doctrine annotation."},
    {u"api", u"Marks an element as part of the stable public interface of the package."},
    {u"author", u"Names the author of the element, optionally with an e-mail address."},
    {u"backupGlobals", u"Controls whether PHPUnit saves and restores global variables around each test."},
    {u"backupStaticAttributes", u"Controls whether PHPUnit saves and restores static properties around each test."},
    {u"code", u"Starts a block of example code in the description."},
    {u"codeCoverageIgnore", u"Excludes the element from the code coverage report."},
    {u"copyright", u"States the copyright of the element."},
    {u"covers", u"Names the code that a test covers."},
    {u"coversDefaultClass", u"Names the class that the short `@covers` tags of the test class refer to."},
    {u"coversNothing", u"States that the test covers no code, so it adds nothing to the coverage."},
    {u"dataProvider", u"Names the method that provides the arguments of the test."},
    {u"depends", u"Names a test that must pass first; its result is passed to this test."},
    {u"deprec", u"Short form of `@deprecated`."},
    {u"deprecated", u"Marks the element as outdated; it may be removed in a future version."},
    {u"endcode", u"Ends a block of example code started with `@code`."},
    {u"example", u"Refers to a file or a piece of example code that shows the element in use."},
    {u"exception", u"Another name for `@throws`."},
    {u"expectedException", u"Names the exception the test expects to be thrown."},
    {u"expectedExceptionCode", u"States the code of the exception the test expects."},
    {u"expectedExceptionMessage", u"States the message of the exception the test expects."},
    {u"extends", u"Names the generic parent class with its type arguments."},
    {u"file", u"Documents the file as a whole."},
    {u"global", u"Documents a global variable and its type."},
    {u"group", u"Puts the test into a named group, so groups can be run or skipped together."},
    {u"ignore", u"Tells documentation tools to leave the element out."},
    {u"implements", u"Names an implemented generic interface with its type arguments."},
    {u"inheritDoc", u"Inherit the long description from the parent class."},
    {u"internal", u"Marks the element as internal to the package; it is not meant for outside use."},
    {u"large", u"Marks the test as large, giving it the longest time limit."},
    {u"link", u"Links to a web page about the element."},
    {u"magic", u"Marks an element that exists only through magic methods."},
    {u"medium", u"Marks the test as medium-sized for its time limit."},
    {u"method", u"Declares a method that the class offers through `__call()` or `__callStatic()`."},
    {u"mixin", u"Method and property delegation."},
    {u"name", u"Gives the element a name other than the one it is declared with."},
    {u"package", u"Puts the element into a logical package."},
    {u"param", u"Documents a function parameter."},
    {u"preserveGlobalState", u"Controls whether a test in a separate process gets the parent's global state."},
    {u"property", u"Declares a property that the class offers through `__get()` and `__set()`."},
    {u"requires", u"States what the test needs to run, such as a PHP version or an extension."},
    {u"return", u"Documents the type and meaning of the value a function returns."},
    {u"runInSeparateProcess", u"Runs the test in its own PHP process."},
    {u"runTestsInSeparateProcesses", u"Runs every test of the class in its own PHP process."},
    {u"see", u"Refers to another element or to a web page."},
    {u"since", u"States the version in which the element was added or changed."},
    {u"small", u"Marks the test as small, giving it the shortest time limit."},
    {u"static", u"Marks the element as static (for code older than the `static` keyword)."},
    {u"staticvar", u"Documents a static variable of a function."},
    {u"subpackage", u"Puts the element into a part of its package."},
    {u"suppress", u"Silences the named warnings of a static analyser for the element."},
    {u"SuppressWarnings", u"Silences the named warnings of a code checker for the element."},
    {u"Target", u"States where a Doctrine annotation may be used."},
    {u"template", u"Allows classes and functions to declare a generic type parameter."},
    {u"template-covariant", u"Declares a generic type parameter that may only be narrowed in subtypes."},
    {u"template-extends", u"Another name for `@extends`."},
    {u"template-implements", u"Another name for `@implements`."},
    {u"test", u"Marks the method as a test, whatever its name."},
    {u"throws", u"Documents an exception thrown by a method."},
    {u"todo", u"Records work that is still to be done."},
    {u"uses", u"Names code that the element uses, or that a test uses without covering it."},
    {u"var", u"Documents the type of a variable, property or constant."},
    {u"version", u"States the current version of the element."},
};

} // namespace

// Both statics are initialised on the first call and once only, even when several threads arrive
// together. Code that asks for a text while the program is still starting therefore finds the
// table ready, whatever the order in which globals are initialised.
ResourceTable& PhpDocKeywords::ResourceManager() {
    // The flag after the table exists for its initialiser: as part of a static it registers the
    // Portuguese table once and not on each call. The comma operator drops the result of the
    // registration and yields true, which gives the flag a value. The flag has to come second,
    // since it uses the table, and the cast to void keeps compilers from warning that it is never
    // read.
    static ResourceTable table(u"PHP.Kestrune.Language.Nodes.Resources.PhpDocKeywords", NeutralTexts);
    // Portuguese has a table of its own that translates nothing yet.
    static const bool portuguese = (table.SetCultureTable(u"pt", {}), true);
    (void)portuguese;
    return table;
}

text::SharedString PhpDocKeywords::GetString(std::u16string_view tagName) {
    // The name is passed on as it comes, with no at sign removed and no case changed here, so a
    // caller gives param and not the tag as written in the comment.
    return ResourceManager().GetString(tagName);
}

} // namespace quorvale::php::library::resources
