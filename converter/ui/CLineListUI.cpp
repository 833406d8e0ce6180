/*
 * Shows a tab's items as rows: AddRow builds a row and tags it with its item's address, SortRows
 * puts the rows in id order and refreshes them, and RefreshRow writes an item's state into the
 * controls of its row. The item is found through that tag, so it must outlive its row. A change to
 * an item becomes visible only when RefreshRow or SortRows runs after it.
 */
#include "CLineListUI.h"

#include "CPaintManagerUI.h"
#include "FailureText.h"
#include "controls/CComboUI.h"
#include "controls/CProgressUI.h"

#include <algorithm>
#include <string>

namespace {

ConversionItem* ItemOf(const duikit::CControlUI* row)
{
    return row ? reinterpret_cast<ConversionItem*>(row->GetTag()) : nullptr;
}

duikit::CControlUI* Part(duikit::CControlUI* row, std::wstring_view name)
{
    // The lookup goes through the row's manager, so for a row without one no part is found and
    // callers leave out that step.
    return row->GetManager() ? row->GetManager()->FindSubControlByName(row, name) : nullptr;
}

void ShowPart(duikit::CControlUI* row, std::wstring_view name, bool visible)
{
    if (auto* part = Part(row, name))
        part->SetVisible(visible);
}

// The drop-down entry of format: its place among the tab's formats, or -1
// (nothing selected) for one the tab does not offer.
int EntryOf(const TabRules& rules, OutputFormat format)
{
    const auto found = std::find(rules.outputFormats.begin(), rules.outputFormats.end(), format);
    return found == rules.outputFormats.end() ? -1 : static_cast<int>(found - rules.outputFormats.begin());
}

void PlacePart(duikit::CControlUI* row, std::wstring_view name, std::wstring_view pos)
{
    if (auto* part = Part(row, name)) {
        part->SetAttribute(L"pos", pos);
        part->NeedParentUpdate();
    }
}

}  // namespace

void* CLineListUI::GetInterface(std::wstring_view name)
{
    return name == L"LineList" ? this : CListUI::GetInterface(name);
}

bool CLineListUI::AddRow(ConversionItem* item)
{
    // The template is parsed once; later rows come from the kept copy.
    duikit::CControlUI* row = m_rowBuilder.IsLoaded() ? m_rowBuilder.Create(nullptr, m_pManager)
                                                      : m_rowBuilder.Create(L"LineItem.xml", nullptr, m_pManager);
    if (!row)
        return false;
    // The tag must be set before the row can be sorted, as SortRows reads the id through it.
    row->SetTag(reinterpret_cast<duikit::UINT_PTR>(item));
    // A new item carries its tab's largest id, so the end is where SortRows
    // puts it anyway; appending spares moving every row (and re-indexing the
    // whole list) once per added file.
    if (!Add(row)) {
        delete row;
        return false;
    }
    return true;
}

ConversionItem* CLineListUI::GetRowItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return ItemOf(GetItemAt(index));
}

int CLineListUI::GetRowIndexOf(duikit::CControlUI* control) const
{
    // Climbs from the control through its parents until one of them is a row: for a button inside
    // a row the button itself gives -1, then its parent is tried. A null control gives -1.
    for (; control; control = control->GetParent()) {
        const int index = GetItemIndex(control);
        if (index >= 0)
            return index;
    }
    return -1;
}

void CLineListUI::SortRows()
{
    // Works on a copy of the order, as moving a row changes positions in the list during the loop
    // below.
    m_sortedRows.clear();
    for (int i = 0; i < GetCount(); ++i)
        m_sortedRows.push_back(GetItemAt(i));
    std::stable_sort(
        m_sortedRows.begin(), m_sortedRows.end(),
        [](const duikit::CControlUI* a, const duikit::CControlUI* b) { return ItemOf(a)->id < ItemOf(b)->id; });
    for (int i = 0; i < static_cast<int>(m_sortedRows.size()); ++i) {
        // Positions below i are final. With ids 5, 3, 4 the row of 3 moves to 0, then the row of 4
        // to 1, and the row of 5 is in place at 2 without a move.
        if (GetItemAt(i) != m_sortedRows[i])
            SetItemIndex(m_sortedRows[i], i);
        RefreshRow(m_sortedRows[i]);
    }
}

void RefreshRow(duikit::CControlUI* row)
{
    const ConversionItem* item = ItemOf(row);
    if (!item)
        return;
    const bool failed = item->state == ItemState::Failed;
    const std::wstring tip = failed ? item->inputPath + L"\n" + DescribeFailure(item->failure) : item->inputPath;
    if (auto* name = Part(row, L"file_name")) {
        name->SetText(item->inputPath);
        name->SetToolTip(tip);
    }
    if (auto* error = Part(row, L"error_info"))
        error->SetToolTip(tip);
    if (auto* type = Part(row, L"file_type"))
        type->SetText(item->typeLabel);
    const TabRules& rules = RulesOf(item->tab);
    if (auto* combo = static_cast<duikit::CComboUI*>(Part(row, L"combo_out_type")))
        combo->SelectItem(EntryOf(rules, item->outputType), false, false);

    // Visibility is set both ways each time, as a failed row may be waiting again after a new
    // start.
    ShowPart(row, L"error_info", failed);
    ShowPart(row, L"progress", !failed);
    ShowPart(row, L"progress_value", !failed);
    if (!failed) {
        if (auto* progress = static_cast<duikit::CProgressUI*>(Part(row, L"progress")))
            progress->SetValue(item->progress);
        if (auto* value = Part(row, L"progress_value"))
            value->SetText(std::to_wstring(item->progress) + L"%");
    }

    if (rules.rowSettings) {
        ShowPart(row, L"op_setting", true);
        // Four buttons share the row: their left edges at 25, 82, 139 and 196 stand 57 apart, so
        // moving one breaks the even spacing.
        PlacePart(row, L"op_folder", L"25,4");
        PlacePart(row, L"op_scan", L"82,4");
        PlacePart(row, L"op_setting", L"139,4,171,36");
        PlacePart(row, L"op_del", L"196,4");
    } else {
        ShowPart(row, L"op_setting", false);
    }
}
