#pragma once

#include "ConversionItem.h"
#include "ConversionResult.h"
#include "KitTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace duikit {
class CControlUI;
class COptionUI;
class CPaintManagerUI;
}  // namespace duikit
class CLineListUI;
class ConversionWorker;
class EnginePool;

// One conversion tab of the main window: its files (intake, rows, row
// buttons), its output type options, and its runs on its own worker, all as
// its row of kTabTable says. The controls are those of the tab's page, found
// by the tab's name prefix ("nc_", "hc_", "cc_"). Results come back as the
// tab's window message and are handed in through OnConversionDone. UI thread only.
class CConversionTab {
public:
    // outputFolder and enginePool (null: convert in this process) belong to
    // the window and outlive the tab. Throws std::out_of_range when no tab is `tab`.
    CConversionTab(TabKind tab, duikit::CPaintManagerUI& pm, duikit::HWND owner, const std::wstring& outputFolder,
                   EnginePool* enginePool = nullptr);
    // Stops the worker and deletes the items.
    ~CConversionTab();
    CConversionTab(const CConversionTab&) = delete;
    CConversionTab& operator=(const CConversionTab&) = delete;

    TabKind Kind() const { return m_rules.kind; }
    const TabRules& Rules() const { return m_rules; }
    bool IsBusy() const { return m_busy; }
    CLineListUI* GetList() const { return m_list; }
    const std::vector<std::unique_ptr<ConversionItem>>& GetItems() const { return m_items; }

    // Starts the worker thread; false (logged) when it cannot be created.
    bool LaunchWorker();

    void AddFilesByDialog();
    void AddFolder();
    // Adds the candidates this tab accepts, in order; the rest are dropped silently.
    void AddAcceptedFiles(const std::vector<std::wstring>& candidates);
    void AddFiles(const std::vector<std::wstring>& paths);
    void ClearList();

    // The format of the selected output option (the tab's first format when none is).
    OutputFormat GetSelectedOutputType() const;
    // The options changed: every item takes the selected type.
    void ApplySelectedOutputType();
    bool IsOutputOption(const duikit::CControlUI* control) const;
    // A row's combo changed to its entry `entry`: its item takes that entry's format.
    void SetRowOutputType(duikit::CControlUI* combo, int entry);
    // "op_folder", "op_scan", "op_setting" or "op_del" clicked in a row.
    void OnRowButton(duikit::CControlUI* button);

    void StartConversion();
    void CancelConversion();
    void OnConversionDone(std::unique_ptr<ConversionResult> result);

    // The drag hint shows exactly while the list is empty.
    void UpdateDragHint();

private:
    duikit::CControlUI* Find(const wchar_t* name) const;
    // Shows the busy toast and returns true when the tab is busy.
    bool RefuseWhileBusy(const wchar_t* toast) const;
    void SetBusy(bool busy);
    void DeleteRow(int index);
    void RemoveAllRows();

    const TabRules& m_rules;
    duikit::CPaintManagerUI& m_pm;
    const duikit::HWND m_owner;
    const std::wstring& m_outputFolder;
    std::wstring m_prefix;
    std::unique_ptr<ConversionWorker> m_worker;
    std::vector<std::unique_ptr<ConversionItem>> m_items;
    bool m_busy = false;
    // Numbers the starts, so that records of a replaced run are told apart.
    std::uint32_t m_run = 0;

    CLineListUI* m_list = nullptr;
    duikit::CControlUI* m_dragHint = nullptr;
    duikit::CControlUI* m_startButton = nullptr;
    duikit::CControlUI* m_cancelButton = nullptr;
    // One per format of the tab, in the same order; null where the page has none.
    std::vector<duikit::COptionUI*> m_outputOptions;
};
