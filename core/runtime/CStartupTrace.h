// CStartupTrace: where a program's start-up time goes, by phase, written to the file named by the
// environment variable ORV_STARTUP_TRACE. Without that variable every call returns at once.
#pragma once
#include <windows.h>

class CStartupTrace {
public:
    enum Phase {
        PHASE_FRAMEWORK,   // the framework object: archive, resource index, libraries
        PHASE_XML,         // XML files read and parsed
        PHASE_CONTROLS,    // the dialogs' control trees made from their XML
        PHASE_WEB,         // ActiveX objects (the web browser) created and sent to their page
        PHASE_TEXT,        // rich edit text services made and their files streamed in
        PHASE_BACKGROUND,  // window backgrounds: picture loaded, faded into its cache
        PHASE_SHOW,        // windows shown
        PHASE_SHADOW,      // drop shadows made and pushed to the screen
        PHASE_PAINT,       // window paints (the controls' caches rendered)
        PHASE_COUNT
    };

    // Time spent while the scope lives goes to its phase and not to the phase around it.
    class Scope {
    public:
        explicit Scope(Phase phase);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_bOn;
    };

    // Writes the phases once (later calls do nothing) and stops the recording: one line per phase
    // "<name> <microseconds> <entries>", then "end <performance counter>" with the time of the write.
    static void Write();
};
