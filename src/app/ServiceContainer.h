// The table of the services the server looks up by type. Disposing it
// disposes every registered service that is disposable.
#pragma once

#include "app/IDisposable.h"

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {

class ServiceContainer final : public IDisposable {
public:
    template <class T>
    void AddService(std::shared_ptr<T> instance) {
        if constexpr (std::is_base_of_v<IDisposable, T>)
            disposables_.push_back(instance);
        services_.emplace_back(std::type_index(typeid(T)), std::move(instance));
    }

    template <class T>
    T* GetService() const noexcept {
        for (const auto& [type, instance] : services_)
            if (type == std::type_index(typeid(T)))
                return static_cast<T*>(instance.get());
        return nullptr;
    }

    void Dispose() override {
        for (auto& disposable : disposables_)
            disposable->Dispose();
    }

private:
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    std::vector<std::shared_ptr<IDisposable>> disposables_;
};

} // namespace quorvale::php::languageserver
