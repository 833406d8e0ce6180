#include "JobQueue.h"

void JobQueue::Fill(const std::vector<ConversionItem>& items, const std::wstring& outputFolder)
{
    m_lock.Lock();
    m_items.clear();
    for (ConversionItem item : items) {
        item.state = ItemState::Waiting;
        item.progress = 0;
        m_items.push_back(std::move(item));
    }
    m_outputFolder = outputFolder;
    m_lock.Unlock();
}

bool JobQueue::TakeFirst(ConversionItem& item, std::wstring& outputFolder, bool& last)
{
    m_lock.Lock();
    const bool found = !m_items.empty();
    if (found) {
        item = std::move(m_items.front());
        m_items.pop_front();
        outputFolder = m_outputFolder;
        last = m_items.empty();
    }
    m_lock.Unlock();
    return found;
}
