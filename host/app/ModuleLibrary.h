// The plug-in, loaded with dlopen; its four exports checked one by one.
#pragma once

#include <string>

#include "CommLog.h"

namespace host {

class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // Loads the library and resolves every export. A path without "/" is
    // taken relative to the current directory, never searched for. On
    // failure nothing stays loaded and error names the library or the
    // missing export.
    bool Load(const std::string& path, std::string& error);
    // dlclose; call Uninit first.
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }

    InitFn Init = nullptr;
    UninitFn Uninit = nullptr;
    ShowCommFormFn ShowCommForm = nullptr;
    SetLogNumFn SetLogNum = nullptr;

private:
    void* handle_ = nullptr;
};

}  // namespace host
