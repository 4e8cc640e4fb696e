#include "OrvSystem.h"

OrvSystem* OrvSystem::instance = nullptr;

OrvSystem::OrvSystem(HINSTANCE, LANGID, CString, UINT, UINT, CString) {
    instance = this;
    RegisterBuiltinControls();
}

OrvSystem::~OrvSystem() {
    ReleaseControlFactories();
    controlFactories.clear();
    if (instance == this) instance = nullptr;
}

OrvSystem* OrvSystem::Instance() {
    if (!instance) new OrvSystem(nullptr, 0, CString(), 0, 0, CString());
    return instance;
}

BOOL OrvSystem::HasInstance() { return instance != nullptr; }

void OrvSystem::Release() {
    delete instance;
    instance = nullptr;
}

void OrvSystem::ExpandString(CString&) {}
