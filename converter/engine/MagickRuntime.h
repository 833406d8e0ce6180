#pragma once

#include <string>

// ImageMagick for the whole process. Create one on the main thread before any
// worker starts and destroy it after they have all stopped: ImageMagick must be
// set up before concurrent use, and tearing it down while another thread works
// in it crashes.
//
// It also puts the converter's security policy in force before the first image
// is read: only PNG, JPEG, BMP, PSD and HEIC may be read and only PNG, JPEG and
// BMP written (the content decides the format, not the name, so an SVG or a
// script named ".png" is refused), no delegate programs run and no "@file"
// indirection is followed. The system's resource limits stay as they are.
class MagickRuntime {
public:
    MagickRuntime();
    ~MagickRuntime();
    MagickRuntime(const MagickRuntime&) = delete;
    MagickRuntime& operator=(const MagickRuntime&) = delete;

    // False when the policy could not be put in force; Problem() says why, and
    // every engine operation then fails with that reason.
    bool IsReady() const { return m_ready; }
    const std::string& Problem() const { return m_problem; }

    // Whether a ready runtime exists; the engine refuses to work without one.
    static bool IsActive();

private:
    bool WritePolicyFolder();
    void PointConfigurationAtPolicy();
    void RestoreConfigurationPath();
    bool PolicyIsInForce() const;

    std::string m_policyFolder;
    std::string m_previousConfigurePath;
    bool m_hadConfigurePath = false;
    bool m_ownsProcess = false;
    bool m_started = false;
    bool m_ready = false;
    std::string m_problem;
};
