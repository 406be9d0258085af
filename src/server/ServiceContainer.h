// The table of the services the server looks up by type. A container made
// over a parent answers the parent's services too. Disposing it disposes
// every service registered in it that is disposable.
#pragma once

#include "server/IDisposable.h"

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace quorvale::php::languageserver {

class ServiceContainer final : public IDisposable {
public:
    /// The parent, when given, must outlive the container.
    explicit ServiceContainer(const ServiceContainer* parent = nullptr) : parent_(parent) {}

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
        return parent_ ? parent_->GetService<T>() : nullptr;
    }

    void Dispose() override {
        for (auto& disposable : disposables_)
            disposable->Dispose();
    }

private:
    const ServiceContainer* parent_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    std::vector<std::shared_ptr<IDisposable>> disposables_;
};

} // namespace quorvale::php::languageserver
