// The well-known names of the Laravel framework: the classes, contracts,
// facades and namespaces that the model support and the framework support
// recognise. Qualified names compare ignoring case.
#pragma once

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"

#include <string_view>

namespace quorvale::php::controlflow {

class LaravelNames {
public:
    LaravelNames() = delete;

    /// The marker of the ide helper files, "_laravel_ide".
    static std::u16string_view MarkerText() noexcept { return u"_laravel_ide"; }

    // Namespaces: an empty simple name with the namespace as parts, so that
    // `NameUtils::StartsWith` tests a class against them.
    static const syntax::QualifiedName& SupportNamespace();
    static const syntax::QualifiedName& FacadesNamespace();
    static const syntax::QualifiedName& LivewireNamespace();
    static const syntax::QualifiedName& LivewireAttributesNamespace();
    static const syntax::QualifiedName& EloquentNamespace();
    static const syntax::QualifiedName& EloquentAttributesNamespace();
    static const syntax::QualifiedName& EloquentContractsNamespace();
    static const syntax::QualifiedName& FactoriesNamespace();
    static const syntax::QualifiedName& AppLivewireNamespace();
    /// App\Models, where the application's models live.
    static const syntax::QualifiedName& ModelsNamespace();

    // Eloquent.
    static const syntax::QualifiedName& EloquentModel();
    static const syntax::QualifiedName& EloquentBuilder();
    static const syntax::QualifiedName& EloquentScopeAttribute();
    static const syntax::QualifiedName& CastsAttributes();
    static const syntax::QualifiedName& QueryBuilder();
    static const syntax::QualifiedName& UseFactoryAttribute();
    /// The global alias `Eloquent` (no namespace).
    static const syntax::QualifiedName& EloquentAlias();

    // Contracts and classes.
    static const syntax::QualifiedName& Translator();
    static const syntax::QualifiedName& ViewContract();
    static const syntax::QualifiedName& Authenticatable();
    static const syntax::QualifiedName& Guard();
    static const syntax::QualifiedName& ConfigRepository();
    static const syntax::QualifiedName& ViewFactory();
    static const syntax::QualifiedName& Application();
    static const syntax::QualifiedName& ContainerContract();
    static const syntax::QualifiedName& Container();
    static const syntax::QualifiedName& FoundationUser();
    static const syntax::QualifiedName& Migration();
    static const syntax::QualifiedName& Carbon();
    static const syntax::QualifiedName& Collection();
    static const syntax::QualifiedName& AppUser();

    // Facades of Illuminate\Support\Facades.
    static const syntax::QualifiedName& AppFacade();
    static const syntax::QualifiedName& ViewFacade();
    static const syntax::QualifiedName& ConfigFacade();
    static const syntax::QualifiedName& RouteFacade();
    static const syntax::QualifiedName& RequestFacade();
    static const syntax::QualifiedName& AuthFacade();
    static const syntax::QualifiedName& UrlFacade();
    static const syntax::QualifiedName& BladeFacade();
    static const syntax::QualifiedName& Facade();
    static const syntax::QualifiedName& SchemaFacade();

    // Livewire.
    static const syntax::QualifiedName& LivewireComponent();
    static const syntax::QualifiedName& LivewireComputed();
    static const syntax::QualifiedName& Livewire();
    static const syntax::QualifiedName& LivewireManager();

    /// Spatie\LaravelPackageTools\Package, fully qualified.
    static const syntax::QualifiedName& PackageToolsPackage();
};

} // namespace quorvale::php::controlflow
