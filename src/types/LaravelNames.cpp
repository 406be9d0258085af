#include "types/LaravelNames.h"

namespace quorvale::php::controlflow {

namespace {

using syntax::QualifiedName;

// "A\B\C" as a class name, or, with `isNamespace`, as a namespace (an empty
// simple name after the parts).
QualifiedName Make(std::u16string_view text, bool isNamespace = false) {
    if (!isNamespace)
        return QualifiedName::Parse(text, true);
    std::u16string withSeparator(text);
    withSeparator += u'\\';
    return QualifiedName::Parse(withSeparator, true);
}

} // namespace

#define QV_LARAVEL_NAME(Function, ...)                                                                                 \
    const QualifiedName& LaravelNames::Function() {                                                                    \
        static const QualifiedName name = Make(__VA_ARGS__);                                                           \
        return name;                                                                                                   \
    }

QV_LARAVEL_NAME(SupportNamespace, u"Illuminate\\Support", true)
QV_LARAVEL_NAME(FacadesNamespace, u"Illuminate\\Support\\Facades", true)
QV_LARAVEL_NAME(LivewireNamespace, u"Livewire", true)
QV_LARAVEL_NAME(LivewireAttributesNamespace, u"Livewire\\Attributes", true)
QV_LARAVEL_NAME(EloquentNamespace, u"Illuminate\\Database\\Eloquent", true)
QV_LARAVEL_NAME(EloquentAttributesNamespace, u"Illuminate\\Database\\Eloquent\\Attributes", true)
QV_LARAVEL_NAME(EloquentContractsNamespace, u"Illuminate\\Contracts\\Database\\Eloquent", true)
QV_LARAVEL_NAME(FactoriesNamespace, u"Database\\Factories", true)
QV_LARAVEL_NAME(AppLivewireNamespace, u"App\\Livewire", true)
QV_LARAVEL_NAME(ModelsNamespace, u"App\\Models", true)

QV_LARAVEL_NAME(EloquentModel, u"Illuminate\\Database\\Eloquent\\Model")
QV_LARAVEL_NAME(EloquentBuilder, u"Illuminate\\Database\\Eloquent\\Builder")
QV_LARAVEL_NAME(EloquentScopeAttribute, u"Illuminate\\Database\\Eloquent\\Attributes\\Scope")
QV_LARAVEL_NAME(CastsAttributes, u"Illuminate\\Contracts\\Database\\Eloquent\\CastsAttributes")
QV_LARAVEL_NAME(QueryBuilder, u"Illuminate\\Database\\Query\\Builder")
QV_LARAVEL_NAME(UseFactoryAttribute, u"Illuminate\\Database\\Eloquent\\Attributes\\UseFactory")
QV_LARAVEL_NAME(EloquentAlias, u"Eloquent")

QV_LARAVEL_NAME(Translator, u"Illuminate\\Translation\\Translator")
QV_LARAVEL_NAME(ViewContract, u"Illuminate\\Contracts\\View\\View")
QV_LARAVEL_NAME(Authenticatable, u"Illuminate\\Contracts\\Auth\\Authenticatable")
QV_LARAVEL_NAME(Guard, u"Illuminate\\Contracts\\Auth\\Guard")
QV_LARAVEL_NAME(ConfigRepository, u"Illuminate\\Config\\Repository")
QV_LARAVEL_NAME(ViewFactory, u"Illuminate\\View\\Factory")
QV_LARAVEL_NAME(Application, u"Illuminate\\Foundation\\Application")
QV_LARAVEL_NAME(ContainerContract, u"Illuminate\\Contracts\\Container\\Container")
QV_LARAVEL_NAME(Container, u"Illuminate\\Container\\Container")
QV_LARAVEL_NAME(FoundationUser, u"Illuminate\\Foundation\\Auth\\User")
QV_LARAVEL_NAME(Migration, u"Illuminate\\Database\\Migrations\\Migration")
QV_LARAVEL_NAME(Carbon, u"Illuminate\\Support\\Carbon")
QV_LARAVEL_NAME(Collection, u"Illuminate\\Support\\Collection")
QV_LARAVEL_NAME(AppUser, u"App\\Models\\User")

QV_LARAVEL_NAME(AppFacade, u"Illuminate\\Support\\Facades\\App")
QV_LARAVEL_NAME(ViewFacade, u"Illuminate\\Support\\Facades\\View")
QV_LARAVEL_NAME(ConfigFacade, u"Illuminate\\Support\\Facades\\Config")
QV_LARAVEL_NAME(RouteFacade, u"Illuminate\\Support\\Facades\\Route")
QV_LARAVEL_NAME(RequestFacade, u"Illuminate\\Support\\Facades\\Request")
QV_LARAVEL_NAME(AuthFacade, u"Illuminate\\Support\\Facades\\Auth")
QV_LARAVEL_NAME(UrlFacade, u"Illuminate\\Support\\Facades\\Url")
QV_LARAVEL_NAME(BladeFacade, u"Illuminate\\Support\\Facades\\Blade")
QV_LARAVEL_NAME(Facade, u"Illuminate\\Support\\Facades\\Facade")
QV_LARAVEL_NAME(SchemaFacade, u"Illuminate\\Support\\Facades\\Schema")

QV_LARAVEL_NAME(LivewireComponent, u"Livewire\\Component")
QV_LARAVEL_NAME(LivewireComputed, u"Livewire\\Attributes\\Computed")
QV_LARAVEL_NAME(Livewire, u"Livewire\\Livewire")
QV_LARAVEL_NAME(LivewireManager, u"Livewire\\LivewireManager")

QV_LARAVEL_NAME(PackageToolsPackage, u"Spatie\\LaravelPackageTools\\Package")

#undef QV_LARAVEL_NAME

} // namespace quorvale::php::controlflow
