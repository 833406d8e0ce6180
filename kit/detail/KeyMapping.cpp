/*
 * Translates key codes between Qt and the kit's virtual keys. Both directions try letters and
 * digits, then Delete, then F1 to F12 by offset, and last search one shared table. An unmapped key
 * gives 0 towards the kit and Key_unknown towards Qt.
 */
#include "KeyMapping.h"

#include "KitConstants.h"

#include <Qt>

#include <array>
#include <utility>

namespace duikit::detail {

namespace {

// The order matters for the way back: Return and Enter share VK_RETURN, and the first match makes
// it Key_Return.
constexpr std::array<std::pair<int, WPARAM>, 17> kKeys{{
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
}};

// Serves both directions because Qt and virtual keys use the same numbers here.
bool IsLetterOrDigit(int key)
{
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

}  // namespace

WPARAM VirtualKeyFromQt(int qtKey)
{
    if (IsLetterOrDigit(qtKey))
        return static_cast<WPARAM>(qtKey);  // same codes as upper-case ASCII
    if (qtKey == Qt::Key_Delete)
        return VK_DELETE;
    // The offset carries over, so F3 becomes VK_F1 + 2; F13 falls through to 0.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VK_F1 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
    for (const auto& [qt, vk] : kKeys)
        if (qt == qtKey)
            return vk;
    return 0;
}

int QtKeyFromVirtualKey(WPARAM virtualKey)
{
    const int key = static_cast<int>(virtualKey);
    if (IsLetterOrDigit(key))
        return key;
    if (virtualKey == VK_DELETE)
        return Qt::Key_Delete;
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    for (const auto& [qt, vk] : kKeys)
        if (vk == virtualKey)
            return qt;
    return Qt::Key_unknown;
}

}  // namespace duikit::detail
