#pragma once

#include "ConversionWorker.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

// Gathers the records a worker hands in, so the test thread can wait for them
// with a deadline. It can also hold the worker inside its sink after the first
// record, to act while the worker is known to be between two items.
class RecordCollector {
public:
    ResultSink Sink();
    // False when fewer than count records arrived before the timeout.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    std::vector<ConversionResult> Records();

    void HoldAfterFirstRecord();
    void Release();

private:
    void Add(std::unique_ptr<ConversionResult> record);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ConversionResult> m_records;
    bool m_holding = false;
};
