/*
 * Parses layout XML and turns it into a tree of controls. Load must succeed first, since it
 * enforces the size and depth limits that the later recursion relies on. Build then applies the
 * window's settings to the manager and creates the controls, asking the callback for tags the
 * standard factory does not know. ApplyWindowSettings does the first half alone. The parsed
 * document stays in the object and the building methods only read it.
 */
#include "CLayoutDocument.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "ControlFactory.h"
#include "IDialogBuilderCallback.h"
#include "controls/CContainerUI.h"

#include <QString>

#include <algorithm>
#include <utility>

namespace duikit::detail {

namespace {

std::wstring Wide(const char* utf8)
{
    return QString::fromUtf8(utf8).toStdWString();
}

bool IsWindowSetting(std::wstring_view tag)
{
    return tag == L"Font" || tag == L"Default" || tag == L"Image";
}

// A null parent is treated like one that is no container, and the child is deleted.
void AddTo(CControlUI* parent, CControlUI* child)
{
    auto* container = parent ? static_cast<CContainerUI*>(parent->GetInterface(L"Container")) : nullptr;
    if (container)
        container->Add(child);
    else
        delete child;  // a control that is no container keeps no children
}

}  // namespace

bool CLayoutDocument::Load(const std::vector<unsigned char>& bytes, std::wstring& error)
{
    // Checked before parsing, so an oversized layout costs no parsing work or memory for a tree.
    if (bytes.size() > kMaxBytes) {
        error = L"layout larger than 4 MiB";
        return false;
    }
    const pugi::xml_parse_result result =
        m_document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        error = L"layout is not well-formed XML: " + Wide(result.description()) + L" at byte " +
                std::to_wstring(result.offset);
        return false;
    }
    if (!m_document.document_element()) {
        error = L"layout has no element";
        return false;
    }
    // BuildNode calls itself once per level, so this limit is what bounds its use of the stack.
    if (!WithinDepth(m_document.document_element())) {
        error = L"layout nested deeper than 64 levels";
        return false;
    }
    return true;
}

bool CLayoutDocument::WithinDepth(const pugi::xml_node& root)
{
    // Iterative, so a hostile depth cannot exhaust the stack while checking.
    std::vector<std::pair<pugi::xml_node, int>> pending{{root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // The root counts as level 1, so with a limit of 64 an element that has 64 ancestors sits
        // at level 65 and fails the whole layout. The order in which nodes are visited does not
        // matter, because each carries its own depth.
        if (depth > kMaxDepth)
            return false;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                pending.emplace_back(child, depth + 1);
    }
    return true;
}

// Handles two layout shapes. A root other than Window is itself the one control to build; a Window
// root is only a wrapper whose element children are the controls. The result is null when nothing
// could be built.
CControlUI* CLayoutDocument::Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) const
{
    const pugi::xml_node root = m_document.document_element();
    if (Wide(root.name()) != L"Window") {
        CControlUI* control = BuildNode(root, callback, manager);
        if (control && parent)
            AddTo(parent, control);
        return control;
    }
    // Has to precede the loop below, because BuildNode reads the default attribute lists that this
    // stores in the manager.
    if (manager)
        ApplyWindow(root, manager);
    CControlUI* first = nullptr;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        // Comments and text are skipped along with the setting elements, which do not describe
        // controls.
        if (child.type() != pugi::node_element || IsWindowSetting(Wide(child.name())))
            continue;
        CControlUI* control = BuildNode(child, callback, manager);
        if (!control)
            continue;
        // With a parent, every top-level control is added to it, and the first one is also the
        // return value.
        if (parent)
            AddTo(parent, control);
        if (!first) {
            first = control;
        } else if (!parent) {
            delete control;  // a window has one root control
        }
    }
    return first;
}

// For a caller that wants the fonts, defaults and sizes without creating controls. A layout whose
// root is not Window has no such settings, and nothing happens.
void CLayoutDocument::ApplyWindowSettings(CPaintManagerUI* manager) const
{
    const pugi::xml_node root = m_document.document_element();
    if (Wide(root.name()) == L"Window")
        ApplyWindow(root, manager);
}

// Unknown attributes are ignored, and a setting that is absent leaves the manager's value alone.
// manager must not be null; Build checks that before calling.
void CLayoutDocument::ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager)
{
    for (const pugi::xml_attribute& attribute : window.attributes()) {
        const std::wstring name = Wide(attribute.name());
        const std::wstring value = Wide(attribute.value());
        if (name == L"size") {
            const SIZE size = ParseSize(value);
            manager->SetInitSize(size.cx, size.cy);
        } else if (name == L"caption")
            manager->SetCaptionRect(ParseRect(value));
        else if (name == L"mininfo") {
            const SIZE size = ParseSize(value);
            manager->SetMinInfo(size.cx, size.cy);
        } else if (name == L"opacity")
            manager->SetLayeredOpacity(static_cast<BYTE>(std::clamp(ParseInt(value), 0L, 255L)));
        else if (name == L"defaultfontcolor")
            manager->SetDefaultFontColor(ParseColor(value));
        else if (name == L"disabledfontcolor")
            manager->SetDefaultDisabledColor(ParseColor(value));
    }
    // Counts every Font element, including those with an explicit id. Three fonts with no id, id 7
    // and no id are therefore registered as 0, 7 and 2.
    int fontIndex = 0;
    for (pugi::xml_node child = window.first_child(); child; child = child.next_sibling()) {
        const std::wstring tag = Wide(child.name());
        if (tag == L"Font")
            AddFont(child, manager, fontIndex++);
        else if (tag == L"Default")
            manager->AddDefaultAttributeList(Wide(child.attribute("name").value()),
                                             Wide(child.attribute("value").value()));
    }
}

void CLayoutDocument::AddFont(const pugi::xml_node& font, CPaintManagerUI* manager, int index)
{
    TFontInfo info;
    const pugi::xml_attribute id = font.attribute("id");
    // Without a name attribute the default name of TFontInfo stays.
    if (const pugi::xml_attribute name = font.attribute("name"))
        info.sFontName = Wide(name.value());
    // 12 applies only when the attribute is missing; text that is not a number reads as 0.
    info.iSize = font.attribute("size").as_int(12);
    // A missing attribute reads as an empty string, here and for the other flags.
    info.bBold = ParseBool(Wide(font.attribute("bold").value()));
    info.bUnderline = ParseBool(Wide(font.attribute("underline").value()));
    info.bItalic = ParseBool(Wide(font.attribute("italic").value()));
    const bool isDefault = ParseBool(Wide(font.attribute("default").value()));
    manager->AddFont(id ? id.as_int() : index, info, isDefault);
}

// Builds one element and, by recursion, everything below it. Each child is finished with its own
// attributes and children before it is added to its parent.
CControlUI* CLayoutDocument::BuildNode(const pugi::xml_node& node, IDialogBuilderCallback* callback,
                                       CPaintManagerUI* manager) const
{
    const std::wstring tag = Wide(node.name());
    // The standard factory comes first, so the callback cannot replace a built-in tag, only supply
    // further ones.
    CControlUI* control = CreateStandardControl(tag);
    if (!control && callback)
        control = callback->CreateControl(tag);
    // An unknown tag drops its whole subtree, since its children are never visited.
    if (!control)
        return nullptr;
    if (manager) {
        // The defaults for the tag go in first, so that the element's own attributes, set
        // afterwards, can override them.
        const std::wstring defaults = manager->GetDefaultAttributeList(tag);
        if (!defaults.empty())
            control->ApplyAttributeList(defaults);
    }
    // Attributes are set in document order and before any child exists, so SetAttribute cannot
    // count on finding children.
    for (const pugi::xml_attribute& attribute : node.attributes())
        control->SetAttribute(Wide(attribute.name()), Wide(attribute.value()));
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            if (CControlUI* built = BuildNode(child, callback, manager))
                AddTo(control, built);
    return control;
}

}  // namespace duikit::detail
