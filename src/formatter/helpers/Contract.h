// The argument check of the formatter.
#pragma once

#include "text/Exceptions.h"

#include <string>
#include <typeinfo>

namespace quorvale::php::formatter::helpers {

class Contract {
public:
    Contract() = delete;
    /// Raises an argument-null error naming `name`, or T when none is given.
    template <class T>
    [[noreturn]] static void ArgumentNullExceptionHelper(const char* name = nullptr) {
        throw ArgumentNullException(name ? std::string(name) : std::string(typeid(T).name()));
    }
};

} // namespace quorvale::php::formatter::helpers
