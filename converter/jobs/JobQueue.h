#pragma once

#include "ConversionItem.h"
#include "LockHelper.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The queue of one tab: copies of its items in list order, and the output
// folder of the run that filled it, so that a folder changed later cannot
// reach a run already under way. The window fills it and the tab's worker
// takes from it, each holding the lock only for that moment.
class JobQueue {
public:
    // Replaces the content with copies of items, each set back to waiting at
    // 0 %, for the tab's run number `run`.
    void Fill(const std::vector<ConversionItem>& items, const std::wstring& outputFolder, std::uint32_t run);
    // Moves the first item out with the folder and run it was queued for;
    // last is true when none is left after it. False when the queue is empty.
    bool TakeFirst(ConversionItem& item, std::wstring& outputFolder, std::uint32_t& run, bool& last);
    bool IsEmpty();

private:
    MyLock::CMutex m_lock;
    std::deque<ConversionItem> m_items;
    std::wstring m_outputFolder;
    std::uint32_t m_run = 0;
};
