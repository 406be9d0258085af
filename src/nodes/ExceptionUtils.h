// Argument-null checks that name the type of the missing value.
#pragma once

#include "text/Exceptions.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace quorvale::php::nodes {

class ExceptionUtils {
public:
    ExceptionUtils() = delete;

    template <class T>
    static void ThrowIfNull(const T* value) {
        if (!value)
            ThrowNull<T>();
    }
    template <class T>
    static void ThrowIfNull(const std::shared_ptr<T>& value) {
        if (!value)
            ThrowNull<T>();
    }

    /// An argument-null error whose parameter is the name of `T`.
    template <class T>
    [[noreturn]] static void ThrowNull() {
        throw ArgumentNullException(TypeName(typeid(T)));
    }

private:
    /// The unqualified name of the type.
    static std::string TypeName(const std::type_info& type) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                         std::free);
        std::string name = status == 0 && demangled ? demangled.get() : type.name();
        std::size_t colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }
};

} // namespace quorvale::php::nodes
