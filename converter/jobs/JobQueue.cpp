/*
 * Passes a run's items from the thread that fills to the one that takes, each call complete under
 * the lock; a new Fill drops what the run before left, so the queue holds one run at a time.
 */
#include "JobQueue.h"

void JobQueue::Fill(const std::vector<ConversionItem>& items, const std::wstring& outputFolder, std::uint32_t run)
{
    m_lock.Lock();
    m_items.clear();
    for (ConversionItem item : items) {
        item.state = ItemState::Waiting;
        item.progress = 0;
        m_items.push_back(std::move(item));
    }
    m_outputFolder = outputFolder;
    m_run = run;
    m_lock.Unlock();
}

bool JobQueue::TakeFirst(ConversionItem& item, std::wstring& outputFolder, std::uint32_t& run, bool& last)
{
    m_lock.Lock();
    const bool found = !m_items.empty();
    if (found) {
        item = std::move(m_items.front());
        m_items.pop_front();
        outputFolder = m_outputFolder;
        run = m_run;
        // Judged after the pop: of two items the first gives false, the second true.
        last = m_items.empty();
    }
    m_lock.Unlock();
    return found;
}

bool JobQueue::IsEmpty()
{
    m_lock.Lock();
    const bool empty = m_items.empty();
    m_lock.Unlock();
    return empty;
}
