/*
 * Builds throwaway /sys and /proc trees and checks which MAC address, disk serial and processor
 * ids are read from them, and that the machine identifier is the MD5 of those values joined.
 * FakeMachine writes the tree, Roots() hands its two folders to WmiMachineInfo, and Connect()
 * comes before the single values are asked for. Cases that vary the hardware get a tree of their
 * own, so no device of an earlier case stays a candidate. The last test reads the real machine and
 * can therefore check only the form and the repeatability of the result.
 */
#include "WmiMachineInfo.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

namespace fs = std::filesystem;

// A fake /sys and /proc laid out as the kernel lays them out: class and block
// entries are links into the device tree, and every device names its bus
// through a "subsystem" link.
class FakeMachine {
public:
    // The bus folders are what the "subsystem" links of AddDevice point to. A device on a bus not
    // listed here, such as nvme, still gets its link, but with no folder behind it.
    explicit FakeMachine(const fs::path& root) : m_sys(root / "sys"), m_proc(root / "proc")
    {
        fs::create_directories(m_sys / "devices/virtual");
        fs::create_directories(m_proc);
        for (const char* bus : {"pci", "usb", "virtio", "scsi", "platform"})
            fs::create_directories(m_sys / "bus" / bus);
    }

    MachineInfoRoots Roots() const { return {m_sys, m_proc}; }

    // `devicePath` below sys/devices (empty for a virtual interface); each of
    // its components is a device on the bus of the same position in `buses`.
    void AddInterface(const std::string& name, int index, const std::string& mac, const std::string& devicePath,
                      const std::vector<std::string>& buses)
    {
        // For enp3s0 on pci0000:00/0000:03:00.0 the interface folder is
        // devices/pci0000:00/0000:03:00.0/net/enp3s0, and class/net/enp3s0 links to it. An empty
        // path makes AddDevice return the devices folder itself, which is then left unused.
        const fs::path device = AddDevice(devicePath, buses);
        const fs::path interface = (devicePath.empty() ? m_sys / "devices/virtual/net" : device / "net") / name;
        fs::create_directories(interface);
        // An empty MAC leaves the address file out altogether, which differs from a file that
        // holds zeros.
        if (!mac.empty())
            WriteTextFile(interface / "address", mac + "\n");
        WriteTextFile(interface / "ifindex", std::to_string(index) + "\n");
        // A virtual interface gets no "device" link, so nothing ties it to a bus.
        if (!devicePath.empty())
            fs::create_directory_symlink(device, interface / "device");
        fs::create_directories(m_sys / "class/net");
        fs::create_directory_symlink(interface, m_sys / "class/net" / name);
    }

    // A disk backed by a device (or a virtual one such as loop0 when
    // devicePath is empty); the serial goes where `serialFile` says, below
    // the block entry.
    void AddBlock(const std::string& name, const std::string& devicePath, const std::vector<std::string>& buses,
                  const std::string& serialFile = "", const std::string& serial = "")
    {
        const fs::path device = AddDevice(devicePath, buses);
        const fs::path block = (devicePath.empty() ? m_sys / "devices/virtual/block" : device / "block") / name;
        fs::create_directories(block);
        if (!devicePath.empty())
            fs::create_directory_symlink(device, block / "device");
        // A serialFile of "device/serial" is written through the link made just above and lands in
        // the device's folder, so the link has to come first. The text is stored as given, without
        // an added line end, which lets cases choose their own padding.
        if (!serialFile.empty())
            WriteTextFile(block / serialFile, serial);
        fs::create_directories(m_sys / "block");
        fs::create_directory_symlink(block, m_sys / "block" / name);
    }

    // AddCpu(2, 1) writes "1" to cpu2/topology/physical_package_id; processors with the same
    // number share one package.
    void AddCpu(int cpu, int package)
    {
        const fs::path topology = m_sys / "devices/system/cpu" / ("cpu" + std::to_string(cpu)) / "topology";
        fs::create_directories(topology);
        WriteTextFile(topology / "physical_package_id", std::to_string(package) + "\n");
    }

    void WriteCpuinfo(const std::string& text) { WriteTextFile(m_proc / "cpuinfo", text); }

private:
    // Walks the path from the top, making one folder per component, and returns the deepest. With
    // "pci0000:00/0000:00:03.0/virtio2" and {"", "pci", "virtio"} the first component gets no bus
    // link, the second links to pci and the third to virtio. Components beyond the end of `buses`
    // get no link either.
    fs::path AddDevice(const std::string& devicePath, const std::vector<std::string>& buses)
    {
        fs::path device = m_sys / "devices";
        size_t level = 0;
        for (const auto& part : fs::path(devicePath)) {
            device /= part;
            fs::create_directories(device);
            // Devices may share a parent: both SATA disks below sit under 0000:00:17.0, and making
            // its link a second time would throw. The existence check follows the link, so it
            // recognises an earlier one only if the bus folder exists.
            if (level < buses.size() && !buses[level].empty() && !fs::exists(device / "subsystem"))
                fs::create_directory_symlink(m_sys / "bus" / buses[level], device / "subsystem");
            ++level;
        }
        return device;
    }

    fs::path m_sys;
    fs::path m_proc;
};

// EXPECT is used because ASSERT returns without a value and so does not compile in a function that
// returns one.
std::wstring MacOf(const FakeMachine& machine)
{
    WmiMachineInfo info(machine.Roots());
    EXPECT_TRUE(info.Connect());
    return info.GetMacAddress();
}

TEST(MachineIdentityTest, MacComesFromTheFirstAdapterOnAPciOrUsbBus)
{
    // The indexes are the bait: docker0 (2), enp4s0 (3) and enp5s0 (4) all come before enp3s0 (5),
    // so each would win if it were not ruled out. The virtio adapter's own bus is virtio; it
    // counts only through its PCI parent, so the search has to look up the device path.
    const struct Adapter {
        std::string name;
        int index;
        std::string mac;
        std::string device;
        std::vector<std::string> buses;
    } loopback{"lo", 1, "00:00:00:00:00:00", "", {}}, bridge{"docker0", 2, "02:42:ac:11:00:01", "", {}},
        virtioOnPci{"eth0", 7, "52:54:00:12:34:56", "pci0000:00/0000:00:03.0/virtio2", {"", "pci", "virtio"}},
        pci{"enp3s0", 5, "3c:7c:3f:aa:bb:cc", "pci0000:00/0000:03:00.0", {"", "pci"}},
        pciWithoutMac{"enp4s0", 3, "", "pci0000:00/0000:04:00.0", {"", "pci"}},
        pciAllZero{"enp5s0", 4, "00:00:00:00:00:00", "pci0000:00/0000:05:00.0", {"", "pci"}},
        usb{"enx001122",
            9,
            "00:11:22:33:44:55",
            "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0",
            {"", "pci", "usb", "usb", "usb"}},
        platformBus{"wlan0", 2, "aa:bb:cc:dd:ee:ff", "platform/soc/wifi", {"platform", "platform", "platform"}};

    // The address files hold lower case and the expected values upper case, so the conversion is
    // checked as well.
    const struct {
        const char* trap;
        std::vector<Adapter> adapters;
        std::wstring mac;
    } cases[] = {
        {"virtual adapters first are passed over", {loopback, bridge, pci}, L"3C:7C:3F:AA:BB:CC"},
        {"a disabled adapter without an address is passed over", {pciWithoutMac, pci}, L"3C:7C:3F:AA:BB:CC"},
        {"an all-zero address is no address", {pciAllZero, pci}, L"3C:7C:3F:AA:BB:CC"},
        {"interface index decides, not the name", {usb, pci}, L"3C:7C:3F:AA:BB:CC"},
        {"a USB adapter counts", {loopback, usb}, L"00:11:22:33:44:55"},
        {"a virtio adapter sits on the PCI bus", {loopback, virtioOnPci}, L"52:54:00:12:34:56"},
        {"an adapter on another bus does not count", {platformBus, loopback}, L""},
        {"only virtual adapters", {loopback, bridge}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        TempDir temp;
        FakeMachine machine(temp.path());
        for (const Adapter& a : c.adapters)
            machine.AddInterface(a.name, a.index, a.mac, a.device, a.buses);
        EXPECT_EQ(MacOf(machine), c.mac);
    }
}

TEST(MachineIdentityTest, DiskSerialComesFromTheFirstDiskOnly)
{
    // The cases name buses for the first two components only, so the ata, host and target levels
    // carry no "subsystem" link.
    const std::string sataDisk = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
    const std::string sataDisk2 = "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0";
    const struct {
        const char* trap;
        std::function<void(FakeMachine&)> build;
        std::wstring serial;
    } cases[] = {
        {"loop and RAM devices are no disks",
         [&](FakeMachine& m) {
             m.AddBlock("loop0", "", {});
             m.AddBlock("ram0", "", {});
             // Blanks and the line end around the serial have to be cut off.
             m.AddBlock("sda", sataDisk, {"", "pci"}, "device/serial", "  WD-WCC4N1234567  \n");
         },
         L"WD-WCC4N1234567"},
        {"an optical drive is no disk",
         [&](FakeMachine& m) {
             // The drive has a serial of its own, so a reader that took it for a disk would return
             // CDROM1.
             m.AddBlock("sr0", sataDisk2, {"", "pci"}, "device/serial", "CDROM1\n");
             // Here the serial lies directly in the block entry, not below its "device" link.
             m.AddBlock("vda", "pci0000:00/0000:00:02.0/virtio1", {"", "pci", "virtio"}, "serial", "virtio-7\n");
         },
         L"virtio-7"},
        {"a first disk without a serial gives none; the second is not asked",
         [&](FakeMachine& m) {
             // Falling back to sdb would make the identifier depend on a second disk, so the
             // expected result is empty.
             m.AddBlock("sda", sataDisk, {"", "pci"});
             m.AddBlock("sdb", sataDisk2, {"", "pci"}, "device/serial", "SECOND\n");
         },
         L""},
        {"the unit-serial page after its header",
         [&](FakeMachine& m) {
             // The length 4 is needed because the header starts with a zero byte, at which a plain
             // C string would end. Its last byte, 0x0c, is 12, the number of characters in the
             // serial that follows.
             m.AddBlock("sda", sataDisk, {"", "pci"}, "device/vpd_pg80",
                        std::string("\0\x80\0\x0c", 4) + "S3Z9NB0K1234");
         },
         L"S3Z9NB0K1234"},
        {"no disks at all", [](FakeMachine&) {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        TempDir temp;
        FakeMachine machine(temp.path());
        c.build(machine);
        WmiMachineInfo info(machine.Roots());
        ASSERT_TRUE(info.Connect());
        EXPECT_EQ(info.GetDiskSerial(), c.serial);
    }
}

// The tree has to be complete before the reader connects, and it is needed until the ids have been
// read, so both live in this function and only the text leaves it.
std::wstring ProcessorIdsOf(const std::function<void(FakeMachine&)>& build)
{
    TempDir temp;
    FakeMachine machine(temp.path());
    build(machine);
    WmiMachineInfo info(machine.Roots());
    EXPECT_TRUE(info.Connect());
    return info.GetProcessorIds();
}

TEST(MachineIdentityTest, ProcessorIdsRepeatOncePerPhysicalPackage)
{
#if !defined(__i386__) && !defined(__x86_64__)
    GTEST_SKIP() << "processor ids come from CPUID";
#endif
    // The id comes from the processor running the test, so no literal can be expected. One package
    // with two processors gives the reference value from which the cases below are built.
    const std::wstring one = ProcessorIdsOf([](FakeMachine& m) {
        m.AddCpu(0, 0);
        m.AddCpu(1, 0);
    });
    // Stops the test on a malformed id, since every later expectation would be built from it.
    ASSERT_TRUE(std::regex_match(std::string(one.begin(), one.end()), std::regex("[0-9A-F]{16}"))) << one.size();

    const struct {
        const char* trap;
        std::function<void(FakeMachine&)> build;
        std::wstring ids;
    } cases[] = {
        {"two packages with the same processor: the id twice",
         [](FakeMachine& m) {
             // Processors 0 and 1 fall into package 0, 2 and 3 into package 1: four processors,
             // yet the id appears twice.
             for (int cpu = 0; cpu < 4; ++cpu)
                 m.AddCpu(cpu, cpu / 2);
         },
         one + one},
        {"no topology: packages from cpuinfo",
         [](FakeMachine& m) {
             // The physical ids 0, 1 and 1 are two distinct packages, so the third processor adds
             // nothing.
             m.WriteCpuinfo("processor\t: 0\nphysical id\t: 0\n\nprocessor\t: 1\nphysical id\t: 1\n\n"
                            "processor\t: 2\nphysical id\t: 1\n");
         },
         one + one},
        {"cpuinfo without package lines: one package",
         [](FakeMachine& m) { m.WriteCpuinfo("processor\t: 0\n\nprocessor\t: 1\n"); }, one},
        {"nothing known about processors", [](FakeMachine&) {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        EXPECT_EQ(ProcessorIdsOf(c.build), c.ids);
    }
}

TEST(MachineIdentityTest, IdentityTextIsProcessorsThenMacThenDisk)
{
    TempDir temp;
    FakeMachine machine(temp.path());
    machine.AddInterface("enp3s0", 2, "3c:7c:3f:aa:bb:cc", "pci0000:00/0000:03:00.0", {"", "pci"});
    machine.AddBlock("nvme0n1", "pci0000:00/0000:01:00.0/nvme/nvme0", {"", "pci", "", "nvme"}, "device/serial",
                     "S4EWNX0R123456      \n");
    WmiMachineInfo info(machine.Roots());
    ASSERT_TRUE(info.Connect());
    // The parts are joined without a separator. This tree describes no processors, so the text is
    // 3C:7C:3F:AA:BB:CCS4EWNX0R123456, with the padding of the serial gone.
    const std::wstring text = info.GetIdentityText();
    EXPECT_EQ(text, info.GetProcessorIds() + L"3C:7C:3F:AA:BB:CC" + L"S4EWNX0R123456");

    // The identifier hashes exactly that text.
    EXPECT_EQ(ComputeMachineId(machine.Roots()), Md5Hex(std::string(text.begin(), text.end())));
}

TEST(MachineIdentityTest, NothingReadableHashesNoBytes)
{
    TempDir temp;
    FakeMachine empty(temp.path());
    // This is the MD5 of empty input, the first vector of the next test. Empty folders and absent
    // ones have to give the same result, not an error.
    EXPECT_EQ(ComputeMachineId(empty.Roots()), L"d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ComputeMachineId({temp / "no-sys", temp / "no-proc"}), L"d41d8cd98f00b204e9800998ecf8427e");

    // Without Connect() the text is empty; the call itself must still work.
    WmiMachineInfo unconnected(empty.Roots());
    EXPECT_EQ(unconnected.GetIdentityText(), L"");
}

// The 80-character input is longer than MD5's 64-byte block, so it covers the step from one block
// to the next, while the other two fit into a single block.
TEST(MachineIdentityTest, Md5MatchesTheReferenceVectors)
{
    // RFC 1321, appendix A.5, written in lower case.
    const struct {
        std::string input;
        std::wstring digest;
    } cases[] = {
        {"", L"d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", L"900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         L"57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(Md5Hex(c.input), c.digest);
    }
}

TEST(MachineIdentityTest, ThisMachineGivesThirtyTwoLowerCaseHexDigits)
{
    const std::wstring id = ComputeMachineId();
    // A machine that reveals nothing passes too, since the hash of no bytes also has 32 digits.
    EXPECT_TRUE(std::regex_match(std::string(id.begin(), id.end()), std::regex("[0-9a-f]{32}"))) << id.size();
    EXPECT_EQ(ComputeMachineId(), id) << "the identifier must be stable between runs";
}

}  // namespace
