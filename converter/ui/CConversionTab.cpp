/*
 * Keeps a tab's files as ConversionItems beside the list rows that show them, and runs them
 * through the tab's worker. Files from the dialog, a folder or a drop are filtered by
 * AddAcceptedFiles and become items in AddFiles. StartConversion hands copies to the worker, whose
 * results are posted to the owner window and return through OnConversionDone. m_busy lasts from
 * the start to the last result or a cancel, and blocks adding, clearing and deleting meanwhile.
 * m_items and the rows stay in the same ascending id order, so one index serves both.
 */
#include "CConversionTab.h"

#include "CLineListUI.h"
#include "CSettingDlg.h"
#include "CTipsDlg.h"
#include "ConversionWorker.h"
#include "ConverterMessages.h"
#include "FileTypes.h"
#include "FileUtils.h"
#include "MessageApi.h"
#include "SpecialFolders.h"
#include "controls/COptionUI.h"
#include "shell/FileDialogs.h"
#include "shell/ShellOpen.h"

#include <algorithm>

namespace {

// The message numbers stand in two places, the tab rules and the window's names; a mismatch stops
// the build instead of losing results at run time.
static_assert(RulesOf(TabKind::Normal).resultMessage == WM_CONVERT_NORMAL_DONE &&
                  RulesOf(TabKind::Heic).resultMessage == WM_CONVERT_HEIC_DONE &&
                  RulesOf(TabKind::Compress).resultMessage == WM_CONVERT_COMPRESS_DONE,
              "the tabs post the messages the window names");

constexpr wchar_t kFolderPickerTitle[] = L"从下面选文件夹目录:";

constexpr wchar_t kBusyAdd[] = L"正在处理数据中，请稍后添加...";
constexpr wchar_t kBusyClear[] = L"正在处理数据中，请稍后清空...";
constexpr wchar_t kBusyOpen[] = L"正在处理数据中，请稍后打开...";
constexpr wchar_t kBusyView[] = L"正在处理数据中，请稍后查看...";
constexpr wchar_t kBusyModify[] = L"正在处理数据中，请稍后修改...";
constexpr wchar_t kBusyDelete[] = L"正在处理数据中，请稍后删除...";
constexpr wchar_t kAddFilesFirst[] = L"请先添加文件...";

// Ids are unique within a tab and grow with the order of adding for the whole
// run; clearing a list does not reset them.
std::int32_t g_nextItemId[kTabCount] = {};

std::vector<duikit::TFileFilter> DialogFiltersFor(const TabRules& rules)
{
    std::vector<duikit::TFileFilter> filters;
    for (const TabFileFilter& filter : rules.dialogFilters)
        filters.push_back({filter.name, filter.pattern});
    return filters;
}

std::wstring FolderOf(const std::wstring& path)
{
    const auto slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

CConversionTab::CConversionTab(TabKind tab, duikit::CPaintManagerUI& pm, duikit::HWND owner,
                               const std::wstring& outputFolder, EnginePool* enginePool)
    : m_rules(RulesOf(tab)), m_pm(pm), m_owner(owner), m_outputFolder(outputFolder), m_prefix(m_rules.prefix)
{
    // The callback captures the window handle and the message by value and not the tab, so a
    // result posted late refers to nothing of a tab that is gone.
    const duikit::UINT message = m_rules.resultMessage;
    m_worker = std::make_unique<ConversionWorker>(
        tab,
        [owner, message](std::unique_ptr<ConversionResult> result) {
            duikit::PostMessage(owner, message, std::move(result));
        },
        enginePool);
    m_list = static_cast<CLineListUI*>(Find(L"list") ? Find(L"list")->GetInterface(L"LineList") : nullptr);
    m_dragHint = Find(L"btn_drag");
    m_startButton = Find(L"btn_start_conv");
    m_cancelButton = Find(L"btn_cancel_conv");
    // A format without its option still takes a place, as null: GetSelectedOutputType uses the
    // index of the option as the index of the format.
    for (OutputFormat format : m_rules.outputFormats) {
        duikit::CControlUI* option = Find((L"radio_" + ExtensionFor(format)).c_str());
        m_outputOptions.push_back(option ? static_cast<duikit::COptionUI*>(option->GetInterface(L"Option")) : nullptr);
    }
}

CConversionTab::~CConversionTab()
{
    m_worker->Shutdown();
    RemoveAllRows();
}

bool CConversionTab::LaunchWorker()
{
    return m_worker->Launch();
}

duikit::CControlUI* CConversionTab::Find(const wchar_t* name) const
{
    return m_pm.FindControl(m_prefix + name);
}

bool CConversionTab::RefuseWhileBusy(const wchar_t* toast) const
{
    if (m_busy)
        ShowTip(m_owner, toast);
    return m_busy;
}

void CConversionTab::AddFilesByDialog()
{
    if (RefuseWhileBusy(kBusyAdd))
        return;
    duikit::TOpenFileRequest request;
    request.owner = m_owner;
    request.filters = DialogFiltersFor(m_rules);
    request.initialFolder = platform::GetDesktopFolder();
    request.multiSelect = true;
    duikit::TOpenFileResult result;
    if (!duikit::ShowOpenFileDialog(request, result))
        return;
    std::vector<std::wstring> chosen;
    for (const std::wstring& name : result.names)
        chosen.push_back(JoinPath(result.folder, name));
    AddAcceptedFiles(chosen);
}

void CConversionTab::AddFolder()
{
    if (RefuseWhileBusy(kBusyAdd))
        return;
    std::wstring folder;
    if (!duikit::BrowseForFolder(duikit::TFolderRequest{m_owner, kFolderPickerTitle, {}}, folder))
        return;
    std::vector<std::wstring> files;
    for (const std::wstring& name : ListFiles(folder))
        files.push_back(JoinPath(folder, name));
    AddAcceptedFiles(files);
}

void CConversionTab::AddAcceptedFiles(const std::vector<std::wstring>& candidates)
{
    std::vector<std::wstring> accepted;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(accepted),
                 [this](const std::wstring& path) { return IsAcceptedForTab(Kind(), path); });
    // An empty outcome does not reach AddFiles, so files that all have the wrong type bring up no
    // toast, even while the tab is busy.
    if (!accepted.empty())
        AddFiles(accepted);
}

void CConversionTab::AddFiles(const std::vector<std::wstring>& paths)
{
    // Checked here too for callers that come without a check of their own, such as files dropped
    // on the window.
    if (RefuseWhileBusy(kBusyAdd))
        return;
    const OutputFormat outputType = GetSelectedOutputType();
    for (const std::wstring& path : paths) {
        auto item = std::make_unique<ConversionItem>();
        // Ids only grow, so appending keeps m_items in ascending id order, the order SortRows
        // gives the rows.
        item->id = g_nextItemId[IndexOf(Kind())]++;
        item->inputPath = path;
        item->tab = Kind();
        item->typeLabel = ClassifyExtension(path);
        item->outputType = outputType;
        m_items.push_back(std::move(item));
        // The row keeps the bare pointer. It stays valid when m_items grows, since the vector
        // moves the unique_ptrs and not the items they own.
        if (m_list)
            m_list->AddRow(m_items.back().get());
    }
    // AddRow only tags the new rows; the refresh inside SortRows fills in their texts.
    if (m_list)
        m_list->SortRows();
    UpdateDragHint();
    if (!m_items.empty())
        m_worker->StartEnginesAhead();
}

void CConversionTab::ClearList()
{
    if (RefuseWhileBusy(kBusyClear))
        return;
    RemoveAllRows();
    UpdateDragHint();
}

void CConversionTab::RemoveAllRows()
{
    // Rows go before items, because each row's tag points to its item.
    if (m_list)
        m_list->RemoveAll();
    m_items.clear();
}

OutputFormat CConversionTab::GetSelectedOutputType() const
{
    for (size_t i = 0; i < m_outputOptions.size(); ++i)
        if (m_outputOptions[i] && m_outputOptions[i]->IsSelected())
            return m_rules.outputFormats[i];
    return m_rules.outputFormats.front();
}

void CConversionTab::ApplySelectedOutputType()
{
    const OutputFormat outputType = GetSelectedOutputType();
    for (auto& item : m_items)
        item->outputType = outputType;
    if (m_list)
        m_list->SortRows();
}

bool CConversionTab::IsOutputOption(const duikit::CControlUI* control) const
{
    return control && std::find(m_outputOptions.begin(), m_outputOptions.end(), control) != m_outputOptions.end();
}

void CConversionTab::SetRowOutputType(duikit::CControlUI* combo, int entry)
{
    // entry counts the tab's formats from 0; -1, for nothing selected, changes nothing.
    if (!m_list || entry < 0 || static_cast<size_t>(entry) >= m_rules.outputFormats.size())
        return;
    if (ConversionItem* item = m_list->GetRowItem(m_list->GetRowIndexOf(combo)))
        item->outputType = m_rules.outputFormats[static_cast<size_t>(entry)];
}

void CConversionTab::OnRowButton(duikit::CControlUI* button)
{
    if (!m_list)
        return;
    // The button may lie at any depth in its row; a control outside the list gives -1, for which
    // GetRowItem returns null.
    const int index = m_list->GetRowIndexOf(button);
    ConversionItem* item = m_list->GetRowItem(index);
    if (!item)
        return;
    const std::wstring name = button->GetName();
    if (name == L"op_folder") {
        // outputPath stays empty until a result has brought one, so on a row not yet converted the
        // click does nothing while the tab is idle.
        if (!RefuseWhileBusy(kBusyOpen) && !item->outputPath.empty())
            duikit::ShellOpen(FolderOf(item->outputPath));
    } else if (name == L"op_scan") {
        if (!RefuseWhileBusy(kBusyView) && !item->outputPath.empty())
            duikit::ShellOpen(item->outputPath);
    } else if (name == L"op_setting") {
        if (!RefuseWhileBusy(kBusyModify))
            CSettingDlg::EditSettings(m_owner, *item);
    } else if (name == L"op_del") {
        if (!RefuseWhileBusy(kBusyDelete))
            DeleteRow(index);
    }
}

void CConversionTab::DeleteRow(int index)
{
    // The same index fits both containers because both are in id order. The row goes first, while
    // the item it points to still exists.
    m_list->RemoveAt(index);
    m_items.erase(m_items.begin() + index);
    m_list->SortRows();
    UpdateDragHint();
}

void CConversionTab::StartConversion()
{
    if (m_items.empty()) {
        ShowTip(m_owner, kAddFilesFirst);
        return;
    }
    SetBusy(true);
    // The worker gets copies, so the items themselves stay with the UI thread.
    std::vector<ConversionItem> copies;
    copies.reserve(m_items.size());
    for (auto& item : m_items) {
        item->state = ItemState::Waiting;
        item->progress = 0;
        copies.push_back(*item);
    }
    if (m_list)
        m_list->SortRows();
    // The raised number makes OnConversionDone drop results that still arrive from earlier runs.
    m_worker->StartConversion(copies, m_outputFolder, ++m_run);
}

void CConversionTab::CancelConversion()
{
    // The rest of the run is dropped (the engine processes on it are ended),
    // so the tab is idle again at once.
    m_worker->CancelConversion();
    // m_run stays as it is, so a late result of the cancelled run still updates its item until the
    // next start.
    SetBusy(false);
}

void CConversionTab::OnConversionDone(std::unique_ptr<ConversionResult> result)
{
    // A run replaced by a new start (after a cancel) may still hand in the
    // item it held; the new run has queued that item again.
    if (result->run != m_run)
        return;
    // Looked up by id, as rows may have been deleted since a cancel; a result without an item is
    // passed over, yet its last flag still counts.
    const auto it =
        std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->id == result->id; });
    if (it != m_items.end()) {
        ConversionItem& item = **it;
        item.state = result->resultCode != 0 ? ItemState::Failed : ItemState::Converted;
        item.progress = 100;
        item.outputPath = result->outputPath;
        item.failure = result->failure;
        if (m_list)
            RefreshRow(m_list->GetItemAt(static_cast<int>(it - m_items.begin())));
    }
    if (result->last)
        SetBusy(false);
}

void CConversionTab::SetBusy(bool busy)
{
    m_busy = busy;
    if (m_startButton)
        m_startButton->SetVisible(!busy);
    if (m_cancelButton)
        m_cancelButton->SetVisible(busy);
}

void CConversionTab::UpdateDragHint()
{
    // Without a list control the hint shows, as there are no rows to see.
    if (m_dragHint)
        m_dragHint->SetVisible(!m_list || m_list->GetCount() == 0);
}
