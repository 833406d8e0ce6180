/*
 * Turns layout text or a skin file into bytes, parses them into a document and has that document
 * build the controls. The parsing overload keeps the document only once reading and parsing have
 * both worked, then hands over to the building overload, which can be called again on its own.
 * Failure shows as a null result plus the error text.
 */
#include "CDialogBuilder.h"

#include "CPaintManagerUI.h"
#include "detail/CLayoutDocument.h"
#include "detail/KitLog.h"
#include "detail/QtConvert.h"

#include <vector>

namespace duikit {

namespace {

bool ReadLayout(std::wstring_view xml, std::vector<unsigned char>& bytes, std::wstring& error)
{
    // Only the first character decides, so inline text with leading blanks is looked up as a
    // resource name.
    if (!xml.empty() && xml.front() == L'<') {
        const QByteArray utf8 = detail::ToQString(xml).toUtf8();
        bytes.assign(utf8.begin(), utf8.end());
        return true;
    }
    if (CPaintManagerUI::LoadResource(std::wstring(xml), bytes))
        return true;
    error = L"layout not found in the skin: " + std::wstring(xml);
    return false;
}

}  // namespace

CDialogBuilder::CDialogBuilder() = default;
CDialogBuilder::~CDialogBuilder() = default;

CControlUI* CDialogBuilder::Create(std::wstring_view xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent)
{
    m_error.clear();
    std::vector<unsigned char> bytes;
    auto document = std::make_unique<detail::CLayoutDocument>();
    // Load never sees bytes that were not read. If either step fails, the previously kept
    // m_document stays usable.
    if (!ReadLayout(xml, bytes, m_error) || !document->Load(bytes, m_error)) {
        detail::KitLog(m_error);
        return nullptr;
    }
    m_document = std::move(document);
    return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent)
{
    if (!m_document) {
        m_error = L"no layout loaded";
        return nullptr;
    }
    CControlUI* root = m_document->Build(callback, manager, parent);
    m_error = root ? L"" : L"layout builds no control";
    return root;
}

bool CDialogBuilder::ApplyWindowSettings(CPaintManagerUI* manager) const
{
    if (!m_document || !manager)
        return false;
    m_document->ApplyWindowSettings(manager);
    return true;
}

}  // namespace duikit
