#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace duikit {
class CControlUI;
class CPaintManagerUI;
class IDialogBuilderCallback;
}  // namespace duikit

namespace duikit::detail {

// A parsed layout. Parsing is bounded: documents over kMaxBytes or nested
// deeper than kMaxDepth are refused, and no document type declaration or
// entity of its own is expanded (only the five XML entities and character
// references are read).
class CLayoutDocument {
public:
    static constexpr std::size_t kMaxBytes = 4u << 20;
    static constexpr int kMaxDepth = 64;

    bool Load(const std::vector<unsigned char>& bytes, std::wstring& error);
    CControlUI* Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) const;
    // The root "Window" element's settings; nothing for a layout of another root.
    void ApplyWindowSettings(CPaintManagerUI* manager) const;

private:
    static bool WithinDepth(const pugi::xml_node& root);
    static void ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager);
    static void AddFont(const pugi::xml_node& font, CPaintManagerUI* manager, int index);
    CControlUI* BuildNode(const pugi::xml_node& node, IDialogBuilderCallback* callback, CPaintManagerUI* manager) const;

    pugi::xml_document m_document;
};

}  // namespace duikit::detail
