#pragma once

#include "CInstallMgr.h"

#include "EnvironmentScope.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <vector>

bool operator==(const StepProgress& a, const StepProgress& b);
void PrintTo(const StepProgress& record, std::ostream* out);

// Keeps the records an install hands to its sink, from whatever thread.
class RecordCollector {
public:
    StepProgressSink Sink();
    // True once a record of that step or a failure arrived (within 20 s).
    bool WaitForStep(int step);
    // The records so far, handed over; the collector starts empty again.
    std::vector<StepProgress> Take();

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<StepProgress> m_records;
};

// An installer package in a folder of its own, made the current folder as
// the installer's start-up does, with an installation folder beside it whose
// name holds a blank, folders of its own for the shortcuts and a key store of
// its own.
class InstallerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts over: no package contents but the kit library and an empty
    // payload, an empty installation folder, no shortcuts, an empty key store.
    void FreshPackage();
    // The manager as the window sets it up, with the test's folders and no
    // programs to end.
    void Prepare(CInstallMgr& manager) const;

    // What desktop-file-validate says about the entry: empty when content.
    static std::string RunValidator(const std::filesystem::path& entry);

    TempDir m_root;
    EnvironmentScope m_registry{"PICTAVO_REGISTRY_DIR", (m_root / "registry").string()};
    std::filesystem::path m_package = m_root / "package";
    std::filesystem::path m_payload = m_package / "VelaInstaller";
    std::filesystem::path m_installDir = m_root / "Program Files" / "Pictavo";
    std::filesystem::path m_desktop = m_root / "Desktop";
    std::filesystem::path m_applications = m_root / "applications";
    RecordCollector m_records;

private:
    std::filesystem::path m_previousFolder;
};
