#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Where the hardware facts are read from; tests point these at fake trees.
struct MachineInfoRoots {
    std::filesystem::path sys = "/sys";
    std::filesystem::path proc = "/proc";
};

// Three hardware properties that identify a machine for the statistics, read
// from sysfs, procfs and the processor itself:
//  - processor ids: the processor signature and feature words (as "EDX EAX" of
//    CPUID leaf 1 in 16 upper-case hex digits), once per physical package;
//  - the MAC address of the first network interface (by interface index)
//    whose device sits on a PCI or USB bus, so virtual interfaces never count;
//  - the serial number of the first disk (by name) that is backed by a device.
// A piece that cannot be read is empty. Used on one thread at a time.
class WmiMachineInfo {
public:
    WmiMachineInfo() = default;
    explicit WmiMachineInfo(MachineInfoRoots roots) : m_roots(std::move(roots)) {}

    // True when the sys tree can be read; queries before that yield nothing.
    bool Connect();
    std::wstring GetDiskSerial() const;
    std::wstring GetMacAddress() const;
    std::wstring GetProcessorIds() const;
    // Processor ids + MAC address + disk serial, without separators.
    std::wstring GetIdentityText() const;
    void Disconnect();

private:
    MachineInfoRoots m_roots;
    bool m_connected = false;
};

// MD5 of the bytes, as 32 lower-case hex digits.
std::wstring Md5Hex(std::string_view bytes);

// Connects, hashes the identity text (as UTF-8) and disconnects. With no
// readable facts at all this is the MD5 of nothing.
std::wstring ComputeMachineId();
std::wstring ComputeMachineId(const MachineInfoRoots& roots);
