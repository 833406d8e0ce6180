/*
 * Keeps a process-wide, mutex-guarded map from id and type to resource bytes, and turns registered
 * image data into icons.
 */
#include "ResourceRegistry.h"

#include "detail/ResourceIcons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <map>
#include <mutex>
#include <utility>

namespace duikit {

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::pair<UINT, std::wstring>, ResourceView> entries;
};

Registry& TheRegistry()
{
    // Built on first use, so static initialisers in other source files can register without
    // depending on initialisation order.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterResource(UINT id, std::wstring_view type, const void* data, std::size_t size)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // Registering the same id and type again replaces the earlier view.
    registry.entries.insert_or_assign({id, std::wstring(type)}, ResourceView{data, size});
}

ResourceView FindResource(UINT id, std::wstring_view type)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto it = registry.entries.find({id, std::wstring(type)});
    // The view is returned by value, so it stays usable after the lock is released.
    return it == registry.entries.end() ? ResourceView{} : it->second;
}

namespace detail {

QIcon IconFromResource(UINT id)
{
    const ResourceView view = FindResource(id, L"ICON");
    if (view.Empty())
        return {};
    const QImage image = QImage::fromData(static_cast<const uchar*>(view.data), static_cast<int>(view.size));
    // Missing and undecodable data both give a null icon.
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace detail

}  // namespace duikit
