#pragma once

#include "CDialogBuilder.h"
#include "ConversionItem.h"
#include "controls/CListUI.h"

#include <vector>

// The file list of one conversion tab: one row per item, built from the row
// template "LineItem.xml" and tagged with its item, kept in ascending item id.
// The list shows items; it owns none of them.
class CLineListUI : public duikit::CListUI {
public:
    const wchar_t* GetClass() const override { return L"LineList"; }
    void* GetInterface(std::wstring_view name) override;

    // Builds a row for item and adds it to the list; false (and no row) when
    // the template cannot be built or the row not inserted. SortRows puts it
    // in its place.
    bool AddRow(ConversionItem* item);
    // The item shown at index, or null outside the rows.
    ConversionItem* GetRowItem(int index) const;
    // The index of the row that holds control (a row or anything inside one), or -1.
    int GetRowIndexOf(duikit::CControlUI* control) const;
    // Orders the rows by item id, ascending and stable, and refreshes each.
    void SortRows();

private:
    duikit::CDialogBuilder m_rowBuilder;
    std::vector<duikit::CControlUI*> m_sortedRows;
};

// Shows a row's item: name, type, output type, progress or failure, and the
// row buttons of its tab.
void RefreshRow(duikit::CControlUI* row);
