/*
 * Builds the table of PHP manual texts once, on first use, and answers lookups against it by key.
 * Two constant arrays feed the table: ready texts, and manual pages whose full addresses are
 * composed while the table is built. A lookup arrives through a named accessor, through a complete
 * key or through a key given in parts; all three end in the single-key GetString, which asks the
 * shared table. Nothing here caches a result, so a repeated call is a new lookup.
 */
#include "library/resources/PhpManual.h"

#include "library/resources/ManualAddresses.h"
#include "text/resources/DocumentationCulture.h"

#include <array>
#include <utility>
#include <vector>

namespace quorvale::php::library::resources {

namespace {

// The keys double as an interface: the accessor macro turns each of its names into a key spelled
// the same way, so renaming a key here without renaming the accessor still compiles, but the
// accessor then finds nothing. The `php_keyword_` and `SERVER_` entries have no accessor and are
// reached through GetString. The texts for `oop5_keyword_self` and `oop5_keyword_parent` contain a
// `{0}` placeholder that no method here fills in; whoever shows them has to put the class name
// there.
constexpr ResourceEntry NeutralTexts[] = {
    {u"function_include", u"The include statement includes and evaluates the specified file."},
    {u"function_include_once",
     u"The `include_once` statement includes and evaluates the specified file, but skips it when the file has "
     u"already been included."},
    {u"function_require",
     u"The `require` statement works like `include`, except that a failure to load the file stops the script with "
     u"a fatal error."},
    {u"function_require_once",
     u"The `require_once` statement works like `require`, but skips the file when it has already been included."},
    {u"function_clone",
     u"Creates a shallow copy of an object; the copy's `__clone()` method runs afterwards when the class has one."},
    {u"magic_method_call", u"__call() is triggered when invoking inaccessible methods in an object context."},
    {u"magic_method_clone", u"Called on the new object once cloning has copied its properties."},
    {u"magic_method_get", u"__get() is used for reading data from inaccessible or missing properties."},
    {u"magic_method_invoke", u"__invoke() is called when a script calls an object as a function."},
    {u"magic_method_isset", u"__isset() is triggered by `isset()` or `empty()` on inaccessible or missing properties."},
    {u"magic_method_set", u"__set() is run when writing data to inaccessible or missing properties."},
    {u"magic_method_tostring", u"__toString() decides how the object reacts when it is treated as a string."},
    {u"magic_method_unset", u"__unset() is invoked when `unset()` is used on inaccessible or missing properties."},
    {u"method_destruct", u"The destructor runs as soon as there are no other references to the object, or when the "
                         u"script shuts down."},
    {u"reserved_variables_argc", u"The number of arguments passed to the script on the command line."},
    {u"reserved_variables_argv",
     u"The array of arguments passed to the script on the command line; the first is the script's name."},
    {u"reserved_variables_cookie", u"An associative array of the variables passed to the script through HTTP cookies."},
    {u"reserved_variables_env", u"An associative array of the variables of the script's environment."},
    {u"reserved_variables_files",
     u"An associative array of the items uploaded to the script with the HTTP POST method."},
    {u"reserved_variables_get", u"An associative array of the variables passed to the script in the URL query string."},
    {u"reserved_variables_globals",
     u"An associative array that references every variable currently defined in the global scope."},
    {u"reserved_variables_httprawpostdata", u"The raw data of the POST request; use the `php://input` stream instead."},
    {u"reserved_variables_post",
     u"An associative array of the variables passed to the script with the HTTP POST method as form data."},
    {u"reserved_variables_request", u"An associative array that by default holds the contents of `$_GET`, `$_POST` "
                                    u"and `$_COOKIE`."},
    {u"reserved_variables_server",
     u"An array of headers, paths and script locations, filled in by the web server or the command line."},
    {u"reserved_variables_session", u"An associative array of the session variables available to the script."},
    {u"magic_constant_class", u"The name of the class, including its namespace."},
    {u"magic_constant_dir", u"The directory of the file; the same as `dirname(__FILE__)`."},
    {u"magic_constant_file", u"The full path of the file, with symbolic links resolved."},
    {u"magic_constant_function", u"The name of the function, or `{closure}` for an anonymous function."},
    {u"magic_constant_line", u"The current line number of the file."},
    {u"magic_constant_method", u"The name of the class method."},
    {u"magic_constant_namespace", u"The name of the current namespace."},
    {u"magic_constant_property", u"The name of the property, inside a property hook."},
    {u"oop5_variable_this", u"The object on which the method was called."},
    {u"oop5_keyword_self", u"Current class ({0})."},
    {u"oop5_keyword_parent", u"Parent class ({0})."},
    {u"php_keyword_bool", u"A boolean value: `true` or `false`."},
    {u"php_keyword_int", u"A whole number, positive or negative, in the platform's integer range."},
    {u"php_keyword_float", u"A floating-point number."},
    {u"php_keyword_string", u"A series of bytes, usually text."},
    {u"php_keyword_null", u"The type of the single value `null`: a variable without a value."},
    {u"php_keyword_resource", u"A reference to an external resource, such as an open file or a connection."},
    {u"php_keyword_new", u"Creates an instance of a class."},
    {u"php_keyword_implements", u"Declares the interfaces a class implements."},
    {u"php_keyword_extends", u"Declares the class or the interfaces this declaration inherits from."},
    {u"php_keyword_instanceof", u"Tests whether a value is an object of a class, of a subclass or of an implementer "
                                u"of an interface."},
    {u"php_keyword_match",
     u"Compares a value strictly with each arm's conditions and evaluates to the result of the first arm that "
     u"matches."},
    {u"SERVER_PHP_SELF", u"The filename of the currently executing script, relative to the document root."},
    {u"SERVER_SERVER_ADDR", u"The IP address of the server running the script."},
    {u"SERVER_SERVER_NAME", u"The host name of the server running the script."},
    {u"SERVER_SERVER_SOFTWARE", u"The identification text of the server, sent in the response headers."},
    {u"SERVER_SERVER_PROTOCOL", u"The name and version of the protocol of the request, such as `HTTP/1.1`."},
    {u"SERVER_PATH_INFO", u"The path given by the client after the script's name and before the query string, if any."},
    {u"SERVER_PATH_TRANSLATED", u"The file-system path of the script, after any virtual-to-real mapping."},
    {u"SERVER_ORIG_PATH_INFO", u"The original `PATH_INFO`, before PHP processed it."},
    {u"SERVER_DOCUMENT_ROOT", u"The document root folder of the running script, as the server configures it."},
    {u"SERVER_QUERY_STRING", u"The query string of the request, if any."},
    {u"SERVER_SCRIPT_NAME", u"The path of the current script."},
    {u"SERVER_SCRIPT_FILENAME", u"The absolute path of the executing script."},
    {u"SERVER_REQUEST_URI", u"The URI that was given to access the page."},
    {u"SERVER_REQUEST_TIME_FLOAT", u"The time of the start of the request, in seconds with microseconds."},
    {u"SERVER_REQUEST_TIME", u"The time of the start of the request, in whole seconds."},
    {u"SERVER_REQUEST_METHOD", u"The method of the request, such as `GET`, `HEAD`, `POST` or `PUT`."},
    {u"SERVER_REMOTE_ADDR", u"The IP address of the client viewing the page."},
    {u"SERVER_REMOTE_HOST", u"The host name of the client viewing the page, from a reverse lookup."},
    {u"SERVER_GATEWAY_INTERFACE", u"The revision of the CGI interface the server uses, such as `CGI/1.1`."},
    {u"SERVER_HTTP_ACCEPT", u"The contents of the `Accept` header of the request, if any."},
    {u"SERVER_HTTP_ACCEPT_CHARSET", u"The contents of the `Accept-Charset` header of the request, if any."},
    {u"SERVER_HTTP_REFERER", u"The address of the page that referred the client here, if the client sent one."},
    {u"SERVER_HTTP_HOST", u"The contents of the `Host` header of the request, if any."},
};

// The keyword pages: keyword, page under "/manual/".
constexpr std::pair<std::u16string_view, std::u16string_view> KeywordPages[] = {
    {u"php_keyword_bool_url", u"language.types.boolean.php"},
    {u"php_keyword_int_url", u"language.types.integer.php"},
    {u"php_keyword_float_url", u"language.types.float.php"},
    {u"php_keyword_string_url", u"language.types.string.php"},
    {u"php_keyword_null_url", u"language.types.null.php"},
    {u"php_keyword_resource_url", u"language.types.resource.php"},
    {u"php_keyword_enum_url", u"language.types.enumerations.php"},
    {u"php_const_null_url", u"language.types.null.php"},
};

} // namespace

// Hands out the one table by mutable reference, which is how culture tables can be added to it
// after it is built. The reference stays valid until static objects are destroyed at exit.
ResourceTable& PhpManual::ResourceManager() {
    // A function-local static is initialised once, on the first call, and C++ makes other threads
    // wait while that runs. The lambda lets the table be filled step by step within that single
    // initialisation.
    static ResourceTable table = [] {
        std::vector<std::pair<std::u16string, std::u16string>> texts;
        for (const ResourceEntry& entry : NeutralTexts)
            texts.emplace_back(entry.Key, entry.Text);
        // The addresses are joined here because the base comes from ManualAddresses. The inserted
        // text starts with a slash, so the base is expected to end without one: the key
        // `php_keyword_bool_url` gets the base followed by `/manual/language.types.boolean.php`.
        // Two keys may share a page, as `php_keyword_null_url` and `php_const_null_url` do.
        for (const auto& [key, page] : KeywordPages)
            texts.emplace_back(key,
                               std::u16string(ManualAddresses::PhpManualBase) + u"/manual/" + std::u16string(page));
        return ResourceTable(u"PHP.Kestrune.Language.Nodes.Resources.PhpManual", texts);
    }();
    return table;
}

// Reads the process-wide setting anew on each call, so a caller that needs one culture for several
// steps should keep the returned pointer.
std::shared_ptr<const std::u16string> PhpManual::Culture() {
    return DocumentationCulture::Current();
}

// The common end of the other lookups. Only the key is passed on, so the choice of culture and the
// result for an unknown key are left to the table.
text::SharedString PhpManual::GetString(std::u16string_view key) {
    return ResourceManager().GetString(key);
}

// Joins the parts without any separator, so underscores have to be in the parts themselves:
// `magic_method_` and `get` with the default empty suffix give `magic_method_get`, 13 + 3 + 0 = 16
// units. The parts are only read during the call.
text::SharedString PhpManual::GetString(std::u16string_view prefix, std::u16string_view middle,
                                        std::u16string_view suffix) {
    std::size_t length = prefix.size() + middle.size() + suffix.size();
    // The buffer is deliberately left uninitialised, since only its first `length` units are
    // written and then viewed. No terminator is stored, so a key of exactly 128 units still fits
    // and one of 129 takes the string path below.
    std::array<char16_t, 128> buffer;
    if (length <= buffer.size()) {
        // Each copy returns the position just after its last unit, which is where the next part
        // begins; an empty part leaves the position unchanged.
        char16_t* end = std::copy(prefix.begin(), prefix.end(), buffer.data());
        end = std::copy(middle.begin(), middle.end(), end);
        std::copy(suffix.begin(), suffix.end(), end);
        // The explicit length keeps the unwritten rest of the buffer out of the key. The view
        // points into this stack frame and is valid only until the function returns.
        return GetString(std::u16string_view(buffer.data(), length));
    }
    std::u16string key;
    // Reserving the whole length first means the three appends need no further allocation.
    key.reserve(length);
    key.append(prefix).append(middle).append(suffix);
    return GetString(key);
}

// Defines one accessor per name, using the name as both the method and the key: `function_include`
// becomes a method that returns GetString(u"function_include"). The compiler doesn't check that
// the key exists in the table.
#define QV_PHP_MANUAL_DEFINE(name)                                                                                     \
    text::SharedString PhpManual::name() {                                                                             \
        return GetString(u## #name);                                                                                   \
    }
// Expands over the same list that declares the accessors in the class, so declarations and
// definitions can't drift apart. The helper macro is dropped straight afterwards because it has no
// further use.
QV_PHP_MANUAL_ACCESSORS(QV_PHP_MANUAL_DEFINE)
#undef QV_PHP_MANUAL_DEFINE

} // namespace quorvale::php::library::resources
