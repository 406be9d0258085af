/*
 * Turns a C++ type into a display name: fixed names for a few scalars and UTF-16 strings,
 * otherwise the demangled C++ name, or the mangled one if demangling fails.
 */
#include "support/JsonSerializer.h"

#include <cstdlib>
#include <cxxabi.h>

namespace quorvale::languageserver::jsonrpc {

std::string JsonTypeName(const std::type_info& type) {
    if (type == typeid(int32_t))
        return "Int32";
    if (type == typeid(uint32_t))
        return "UInt32";
    if (type == typeid(int64_t))
        return "Int64";
    if (type == typeid(bool))
        return "Boolean";
    if (type == typeid(std::u16string))
        return "String";
    if (type == typeid(char16_t))
        return "Char";
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    // __cxa_demangle allocates with malloc, hence free; null is fine.
    std::free(name);
    return result;
}

} // namespace quorvale::languageserver::jsonrpc
