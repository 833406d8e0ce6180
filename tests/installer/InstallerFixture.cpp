/*
 * Gives each installer test a newly made package, an empty installation folder and a manager
 * pointed at both, and collects the progress records the engine sends. The collector's sink and
 * its waiting test share the records under one mutex. The current folder, package folder, parent
 * name and machine id belong to the whole process, so they are set anew for each package.
 */
#include "InstallerFixture.h"

#include "PackageDescription.h"
#include "Process.h"
#include "StringUtils.h"

#include <chrono>
#include <sys/stat.h>

namespace fs = std::filesystem;

bool operator==(const StepProgress& a, const StepProgress& b)
{
    return a.step == b.step && a.status == b.status && a.text == b.text;
}

void PrintTo(const StepProgress& record, std::ostream* out)
{
    *out << "{" << record.step << ", " << record.status << ", \"" << WideToAnsi(record.text) << "\"}";
}

StepProgressSink RecordCollector::Sink()
{
    return [this](std::unique_ptr<StepProgress> record) {
        std::lock_guard lock(m_mutex);
        m_records.push_back(*record);
        m_arrived.notify_all();
    };
}

bool RecordCollector::WaitForStep(int step)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::seconds(20), [&] {
        for (const StepProgress& record : m_records) {
            // Any record with a nonzero status also ends the wait: waiting for step 5 returns true
            // on {2, 1, ...}. True therefore does not prove the step was reached; the records have
            // to be checked.
            if (record.step == step || record.status != 0)
                return true;
        }
        return false;
    });
}

std::vector<StepProgress> RecordCollector::Take()
{
    std::lock_guard lock(m_mutex);
    // Leaves the list empty, so a later WaitForStep sees only records that arrive after this call.
    return std::exchange(m_records, {});
}

void InstallerFixture::SetUp()
{
    // Must be read before FreshPackage, which changes the current folder.
    m_previousFolder = fs::current_path();
    FreshPackage();
}

void InstallerFixture::TearDown()
{
    fs::current_path(m_previousFolder);
    SetParentName(L"");
}

void InstallerFixture::FreshPackage()
{
    // The applications folder is removed but not made again, unlike the desktop.
    for (const fs::path& folder :
         {m_package, m_installDir.parent_path(), m_desktop, m_applications, m_root / "registry"})
        fs::remove_all(folder);
    fs::create_directories(m_payload);
    fs::create_directories(m_desktop);
    // The window creates the installation folder before the engine starts.
    fs::create_directories(m_installDir);
    WriteTextFile(m_package / "libduikit.so", "kit library");
    ASSERT_EQ(chmod((m_package / "libduikit.so").c_str(), 0755), 0);
    // The installer's start-up makes its own folder the current one.
    fs::current_path(m_package);
    SetPackageFolder(AnsiToWide(m_package.string()));
    SetParentName(L"");
    g_MachineId.clear();
}

void InstallerFixture::Prepare(CInstallMgr& manager) const
{
    manager.SetInstallDir(AnsiToWide(m_installDir.string()));
    manager.SetShortcutFolders({AnsiToWide(m_desktop.string()), AnsiToWide(m_applications.string())});
    // An empty list keeps the engine from ending programs on the machine running the tests.
    manager.SetProgramsToEnd({});
    manager.SetDesktopShortcut(true);
    manager.SetQuickLaunchShortcut(true);
}

std::string InstallerFixture::RunValidator(const fs::path& entry)
{
    std::string output;
    int exitCode = -1;
    if (!platform::RunProgramCapturingOutput({"desktop-file-validate", entry.string()}, output, exitCode).started())
        return "desktop-file-validate could not be started";
    // An empty result means exit code 0 and no output, not even a warning.
    return exitCode == 0 ? output : output + " (exit code " + std::to_string(exitCode) + ")";
}
