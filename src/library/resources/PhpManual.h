// The texts of the PHP manual the library shows for what no book declares:
// language constructs, magic constants and methods, reserved variables,
// $_SERVER entries, keywords, and a few manual addresses.
//
// Texts are looked up in `Culture` on every read, so they follow the
// documentation culture in force at that moment.
#pragma once

#include "text/resources/ResourceTable.h"

#include <memory>
#include <string>

namespace quorvale::php::library::resources {

// The single list behind the named accessors. The argument X is a macro that is applied to each
// name in turn: the class below passes one that declares a method, and the source file passes one
// that defines it. To add an accessor, add its name here and an entry with exactly the same key to
// the neutral texts. Each line but the last must end in a backslash, or the list is cut off there.
// The macro stays defined after this header because the source file still needs it.
#define QV_PHP_MANUAL_ACCESSORS(X)                                                                                     \
    X(function_include)                                                                                                \
    X(function_include_once)                                                                                           \
    X(function_require)                                                                                                \
    X(function_require_once)                                                                                           \
    X(function_clone)                                                                                                  \
    X(magic_method_call)                                                                                               \
    X(magic_method_clone)                                                                                              \
    X(magic_method_get)                                                                                                \
    X(magic_method_invoke)                                                                                             \
    X(magic_method_isset)                                                                                              \
    X(magic_method_set)                                                                                                \
    X(magic_method_tostring)                                                                                           \
    X(magic_method_unset)                                                                                              \
    X(method_destruct)                                                                                                 \
    X(reserved_variables_argc)                                                                                         \
    X(reserved_variables_argv)                                                                                         \
    X(reserved_variables_cookie)                                                                                       \
    X(reserved_variables_env)                                                                                          \
    X(reserved_variables_files)                                                                                        \
    X(reserved_variables_get)                                                                                          \
    X(reserved_variables_globals)                                                                                      \
    X(reserved_variables_httprawpostdata)                                                                              \
    X(reserved_variables_post)                                                                                         \
    X(reserved_variables_request)                                                                                      \
    X(reserved_variables_server)                                                                                       \
    X(reserved_variables_session)                                                                                      \
    X(magic_constant_class)                                                                                            \
    X(magic_constant_dir)                                                                                              \
    X(magic_constant_file)                                                                                             \
    X(magic_constant_function)                                                                                         \
    X(magic_constant_line)                                                                                             \
    X(magic_constant_method)                                                                                           \
    X(magic_constant_namespace)                                                                                        \
    X(magic_constant_property)                                                                                         \
    X(oop5_variable_this)                                                                                              \
    X(oop5_keyword_self)                                                                                               \
    X(oop5_keyword_parent)

// A purely static front to one shared table, with no data members of its own. Use the named
// accessors for texts known at compile time, since a misspelled accessor fails to compile, while a
// misspelled key passed to GetString only shows up as a missing text at run time. The overload
// taking parts suits keys whose ending is known only at run time, such as `SERVER_` plus the name
// of an entry. The number of arguments picks the overload: one argument is a whole key, two or
// three are parts.
class PhpManual {
public:
    /// The table; culture tables may be added to it at any time.
    static ResourceTable& ResourceManager();
    /// The culture of the lookups: the process's documentation culture.
    static std::shared_ptr<const std::u16string> Culture();

    /// The text of `key` in the current culture; missing when absent.
    static text::SharedString GetString(std::u16string_view key);
    /// The text of `prefix` + `middle` + `suffix` (composed without
    /// allocating for keys of up to 128 units).
    static text::SharedString GetString(std::u16string_view prefix, std::u16string_view middle,
                                        std::u16string_view suffix = {});

// Turns a list name into a declaration, so `function_clone` becomes `static text::SharedString
// function_clone();`. The method takes no culture or arguments, which means any placeholder in its
// text comes back unfilled.
#define QV_PHP_MANUAL_DECLARE(name) static text::SharedString name();
    // Declares the accessors as ordinary public static members. Names must therefore be valid C++
    // identifiers and must not clash with the members above, and a key that can't be spelled as an
    // identifier has to be read through GetString instead.
    QV_PHP_MANUAL_ACCESSORS(QV_PHP_MANUAL_DECLARE)
#undef QV_PHP_MANUAL_DECLARE
};

} // namespace quorvale::php::library::resources
