// Typed look-ups in a service container.
#pragma once

#include "server/ServiceContainer.h"
#include "text/Exceptions.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string>
#include <typeinfo>

namespace quorvale::php::languageserver {

struct ServiceProviderExtensions {
    /// A missing container fails with ArgumentNullException("services").
    template <class T>
    static T* GetService(const ServiceContainer* services) {
        if (!services)
            throw ArgumentNullException("services");
        return services->GetService<T>();
    }

    /// Fails with InvalidOperationException "<full type name> cannot be
    /// resolved." when there is none.
    template <class T>
    static T& GetServiceOrThrow(const ServiceContainer* services) {
        T* service = GetService<T>(services);
        if (!service)
            throw InvalidOperationException(FullName(typeid(T)) + " cannot be resolved.");
        return *service;
    }

    static std::string FullName(const std::type_info& type) {
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
        return status == 0 && name ? std::string(name.get()) : std::string(type.name());
    }
};

} // namespace quorvale::php::languageserver
