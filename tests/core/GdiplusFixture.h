// GDI+ for the core test program: started once before the first test, shut down after the last.
#pragma once

// Starts GDI+ for this process if it is not running yet (safe to call from any test).
void EnsureGdiplusStarted();
