#include "WmiMachineInfo.h"

#include "DebugTrace.h"
#include "StringUtils.h"
#include "TextEncoding.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace fs = std::filesystem;

namespace {

std::optional<std::string> ReadFileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// sysfs ends values with a line feed and pads some serials with blanks.
std::string Trimmed(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
    return text;
}

std::vector<fs::path> ListEntries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The processor answers CPUID for itself only; the packages of one machine
// carry the same model, so the answer stands for each of them.
std::wstring ProcessorSignature()
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return WideFormat(L"%08X%08X", edx, eax);
#endif
    return {};
}

bool IsCpuFolderName(const std::string& name)
{
    return name.size() > 3 && name.compare(0, 3, "cpu") == 0 &&
           std::all_of(name.begin() + 3, name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Physical packages from the CPU topology, else from /proc/cpuinfo (whose
// processors without a "physical id" line make one package).
size_t CountProcessorPackages(const MachineInfoRoots& roots)
{
    std::set<std::string> packages;
    for (const fs::path& cpu : ListEntries(roots.sys / "devices/system/cpu")) {
        if (!IsCpuFolderName(cpu.filename().string()))
            continue;
        if (const auto id = ReadFileText(cpu / "topology/physical_package_id"))
            packages.insert(Trimmed(*id));
    }
    if (!packages.empty())
        return packages.size();

    std::ifstream cpuinfo(roots.proc / "cpuinfo");
    bool anyProcessor = false;
    for (std::string line; std::getline(cpuinfo, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = Trimmed(line.substr(0, colon));
        if (key == "processor")
            anyProcessor = true;
        else if (key == "physical id")
            packages.insert(Trimmed(line.substr(colon + 1)));
    }
    return packages.empty() && anyProcessor ? 1 : packages.size();
}

// "PCI" or "USB" for a device on (or below a bridge on) one of those buses,
// else empty. The walk goes up from the device towards the root of the
// device tree and never leaves it.
std::string PhysicalBusOf(const fs::path& device, const fs::path& sysRoot)
{
    std::error_code error;
    const fs::path top = fs::canonical(sysRoot / "devices", error);
    if (error)
        return {};
    fs::path current = fs::canonical(device, error);
    if (error)
        return {};
    while (current != top && current.has_relative_path()) {
        const auto [topEnd, unused] = std::mismatch(top.begin(), top.end(), current.begin(), current.end());
        if (topEnd != top.end())
            return {};
        const std::string bus = fs::read_symlink(current / "subsystem", error).filename().string();
        if (!error && bus == "pci")
            return "PCI";
        if (!error && bus == "usb")
            return "USB";
        current = current.parent_path();
    }
    return {};
}

int InterfaceIndex(const fs::path& interface)
{
    const auto text = ReadFileText(interface / "ifindex");
    try {
        return text ? std::stoi(*text) : INT_MAX;
    } catch (const std::exception&) {
        return INT_MAX;
    }
}

// A disabled or not yet configured adapter reports no address or only zeros.
bool IsUsableMac(const std::string& mac)
{
    return !mac.empty() && mac.find_first_not_of("0:") != std::string::npos;
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Optical drives and floppies are no disks; loop, RAM and mapper devices have
// no device behind them.
bool IsDiskDrive(const fs::path& block)
{
    const std::string name = block.filename().string();
    if (name.rfind("sr", 0) == 0 || name.rfind("fd", 0) == 0)
        return false;
    std::error_code error;
    return fs::exists(block / "device", error);
}

// SCSI and NVMe devices carry "serial" on the device, virtio disks on the
// block device, ATA disks only in the unit-serial page after its 4-byte header.
std::optional<std::string> ReadDiskSerial(const fs::path& block)
{
    if (auto serial = ReadFileText(block / "device/serial"))
        return Trimmed(*serial);
    if (auto serial = ReadFileText(block / "serial"))
        return Trimmed(*serial);
    if (auto page = ReadFileText(block / "device/vpd_pg80"); page && page->size() > 4)
        return Trimmed(page->substr(4));
    return std::nullopt;
}

}  // namespace

bool WmiMachineInfo::Connect()
{
    std::error_code error;
    m_connected = fs::is_directory(m_roots.sys, error);
    if (!m_connected)
        DebugTrace(L"%s", L"Failed to open the system's device tree");
    return m_connected;
}

void WmiMachineInfo::Disconnect()
{
    m_connected = false;
}

std::wstring WmiMachineInfo::GetDiskSerial() const
{
    if (!m_connected)
        return {};
    for (const fs::path& block : ListEntries(m_roots.sys / "block")) {
        if (!IsDiskDrive(block))
            continue;
        // Only the first disk counts, with or without a serial.
        const std::wstring serial = platform::Utf8ToWide(ReadDiskSerial(block).value_or(""));
        DebugTrace(L"diskDriver SerialNumber : %s", serial);
        return serial;
    }
    return {};
}

std::wstring WmiMachineInfo::GetMacAddress() const
{
    if (!m_connected)
        return {};
    std::vector<std::pair<int, fs::path>> interfaces;
    for (const fs::path& interface : ListEntries(m_roots.sys / "class/net"))
        interfaces.emplace_back(InterfaceIndex(interface), interface);
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [index, interface] : interfaces) {
        const std::string bus = PhysicalBusOf(interface / "device", m_roots.sys);
        DebugTrace(L"PNPDeviceID : %s", (bus.empty() ? "VIRTUAL" : bus) + "\\" + interface.filename().string());
        if (bus.empty())
            continue;
        const std::string mac = Upper(Trimmed(ReadFileText(interface / "address").value_or("")));
        if (!IsUsableMac(mac))
            continue;
        DebugTrace(L"MACAddress : %s", mac);
        return platform::Utf8ToWide(mac);
    }
    return {};
}

std::wstring WmiMachineInfo::GetProcessorIds() const
{
    if (!m_connected)
        return {};
    const size_t packages = CountProcessorPackages(m_roots);
    const std::wstring signature = ProcessorSignature();
    std::wstring ids;
    for (size_t i = 0; i < packages && !signature.empty(); ++i) {
        DebugTrace(L"cpu ProcessorId : %s", signature);
        ids += signature;
    }
    return ids;
}

std::wstring WmiMachineInfo::GetIdentityText() const
{
    const std::wstring disk = GetDiskSerial();
    const std::wstring mac = GetMacAddress();
    const std::wstring processors = GetProcessorIds();
    return processors + mac + disk;
}

std::wstring Md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 0x0F];
    }
    return hex;
}

std::wstring ComputeMachineId()
{
    return ComputeMachineId(MachineInfoRoots{});
}

std::wstring ComputeMachineId(const MachineInfoRoots& roots)
{
    WmiMachineInfo info(roots);
    info.Connect();
    const std::string text = WideToAnsi(info.GetIdentityText());
    info.Disconnect();
    return Md5Hex(text);
}
