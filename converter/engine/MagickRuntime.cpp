#include "MagickRuntime.h"

#include <wand/MagickWand.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace {

// One runtime at a time; the engine works only while a ready one exists.
std::atomic<bool> s_claimed{false};
std::atomic<bool> s_active{false};

constexpr char kConfigurePathVariable[] = "MAGICK_CONFIGURE_PATH";

// Rules are applied in order and the last match decides. Policy files found
// later on the configuration path (the system's) can only narrow this further.
constexpr char kPolicy[] = R"(<policymap>
  <policy domain="delegate" rights="none" pattern="*"/>
  <policy domain="path" rights="none" pattern="@*"/>
  <policy domain="coder" rights="none" pattern="*"/>
  <policy domain="coder" rights="read|write" pattern="{PNG,JPEG,JPG,BMP}"/>
  <policy domain="coder" rights="read" pattern="{PSD,HEIC}"/>
</policymap>
)";

struct RightsProbe {
    PolicyDomain domain;
    PolicyRights rights;
    const char* pattern;
    bool allowed;
};

// What must hold once the policy is loaded; checked against ImageMagick itself
// because another policy file could override ours.
const RightsProbe kProbes[] = {
    {CoderPolicyDomain, ReadPolicyRights, "PNG", true},
    {CoderPolicyDomain, WritePolicyRights, "JPG", true},
    {CoderPolicyDomain, WritePolicyRights, "BMP", true},
    {CoderPolicyDomain, ReadPolicyRights, "PSD", true},
    {CoderPolicyDomain, ReadPolicyRights, "HEIC", true},
    {CoderPolicyDomain, WritePolicyRights, "PSD", false},
    {CoderPolicyDomain, ReadPolicyRights, "SVG", false},
    {CoderPolicyDomain, ReadPolicyRights, "MSL", false},
    {CoderPolicyDomain, ReadPolicyRights, "TXT", false},
    {DelegatePolicyDomain, ExecutePolicyRights, "svg:decode", false},
    {PathPolicyDomain, ReadPolicyRights, "@/etc/passwd", false},
};

// ImageMagick splits its configuration path at ":", so a temporary folder
// whose name holds one would hide the policy: the shared one is used then.
std::string PolicyParentFolder()
{
    const char* folder = std::getenv("TMPDIR");
    if (!folder || !*folder || std::string_view(folder).find(':') != std::string_view::npos)
        return "/tmp";
    return folder;
}

}  // namespace

MagickRuntime::MagickRuntime()
{
    if (s_claimed.exchange(true)) {
        m_problem = "ImageMagick is already started in this process";
        return;
    }
    m_ownsProcess = true;
    if (!WritePolicyFolder())
        return;
    PointConfigurationAtPolicy();
    MagickCoreGenesis(nullptr, MagickFalse);
    m_started = true;
    if (!PolicyIsInForce()) {
        m_problem = "the security policy for ImageMagick is not in force";
        return;
    }
    m_ready = true;
    s_active = true;
}

MagickRuntime::~MagickRuntime()
{
    if (!m_ownsProcess)
        return;
    s_active = false;
    if (m_started) {
        MagickCoreTerminus();
        RestoreConfigurationPath();
    }
    if (!m_policyFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_policyFolder, ignored);
    }
    s_claimed = false;
}

bool MagickRuntime::IsActive()
{
    return s_active;
}

bool MagickRuntime::WritePolicyFolder()
{
    std::string pattern = PolicyParentFolder() + "/pictavo-magick-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        m_problem = "unable to create the folder of the ImageMagick policy: " +
                    std::error_code(errno, std::generic_category()).message();
        return false;
    }
    m_policyFolder = pattern;
    std::ofstream file(m_policyFolder + "/policy.xml", std::ios::binary | std::ios::trunc);
    file << kPolicy;
    file.close();
    if (!file) {
        m_problem = "unable to write the ImageMagick policy";
        return false;
    }
    return true;
}

// ImageMagick reads every policy.xml on its configuration path, this variable's
// folders first; it stays set while the runtime lives so that any part that
// ImageMagick loads again later finds the same policy.
void MagickRuntime::PointConfigurationAtPolicy()
{
    const char* previous = std::getenv(kConfigurePathVariable);
    m_hadConfigurePath = previous != nullptr;
    if (previous)
        m_previousConfigurePath = previous;
    std::string value = m_policyFolder;
    if (previous && *previous)
        value += ":" + m_previousConfigurePath;
    setenv(kConfigurePathVariable, value.c_str(), 1);
}

void MagickRuntime::RestoreConfigurationPath()
{
    if (m_hadConfigurePath)
        setenv(kConfigurePathVariable, m_previousConfigurePath.c_str(), 1);
    else
        unsetenv(kConfigurePathVariable);
}

bool MagickRuntime::PolicyIsInForce() const
{
    for (const RightsProbe& probe : kProbes) {
        const bool allowed = IsRightsAuthorized(probe.domain, probe.rights, probe.pattern) != MagickFalse;
        if (allowed != probe.allowed)
            return false;
    }
    return true;
}
