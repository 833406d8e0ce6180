#pragma once

#include "ConversionItem.h"
#include "LockHelper.h"

#include <deque>
#include <string>
#include <vector>

// The queue of one tab: copies of its items in list order, and the output
// folder of the run that filled it, so that a folder changed later cannot
// reach a run already under way. The window fills it and the tab's worker
// takes from it, each holding the lock only for that moment.
class JobQueue {
public:
    // Replaces the content with copies of items, each set back to waiting at 0 %.
    void Fill(const std::vector<ConversionItem>& items, const std::wstring& outputFolder);
    // Moves the first item out; last is true when none is left after it.
    // False when the queue is empty.
    bool TakeFirst(ConversionItem& item, std::wstring& outputFolder, bool& last);

private:
    MyLock::CMutex m_lock;
    std::deque<ConversionItem> m_items;
    std::wstring m_outputFolder;
};
