/*
 * Moves records from the worker's thread to the test's thread under one mutex, with one condition
 * variable that serves both the wait for records and the hold on the worker.
 */
#include "RecordCollector.h"

ResultSink RecordCollector::Sink()
{
    // The sink keeps a bare pointer to this collector, which must outlive the worker that uses it.
    return [this](std::unique_ptr<ConversionResult> record) { Add(std::move(record)); };
}

void RecordCollector::Add(std::unique_ptr<ConversionResult> record)
{
    // The wait below gives the mutex up, so WaitFor, Records and Release can run while the worker
    // is held.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_records.push_back(*record);
    m_changed.notify_all();
    // A forgotten Release must not hang the suite; the deadline of the test's
    // own wait reports the problem.
    m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return !m_holding; });
}

bool RecordCollector::WaitFor(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_records.size() >= count; });
}

std::vector<ConversionResult> RecordCollector::Records()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void RecordCollector::HoldAfterFirstRecord()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = true;
}

void RecordCollector::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = false;
    }
    m_changed.notify_all();
}
