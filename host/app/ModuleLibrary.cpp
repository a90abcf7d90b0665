/*
 * Owns one dlopen handle and the four function pointers taken from it, which are either all set or
 * all null when Load or Unload returns. Load drops the earlier library first, and one missing
 * export undoes the whole load.
 */
#include "host/app/ModuleLibrary.h"

#include <dlfcn.h>

namespace host {

namespace {

template <typename Fn>
void Resolve(void* handle, const char* name, Fn& out, std::string& missing) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        // Collects every missing name, as in "Init, SetLogNum"; Load looks for the comma to choose
        // the plural.
        missing += missing.empty() ? name : std::string(", ") + name;
        return;
    }
    out = reinterpret_cast<Fn>(symbol);
}

}  // namespace

ModuleLibrary::~ModuleLibrary() { Unload(); }

bool ModuleLibrary::Load(const std::string& path, std::string& error) {
    Unload();
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW reports unresolved functions here instead of at a later call; RTLD_LOCAL keeps the
    // plug-in's symbols from libraries loaded afterwards.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error = "cannot load the plug-in " + file + ": " + (why ? why : "unknown error");
        return false;
    }
    std::string missing;
    Resolve(handle_, "Init", Init, missing);
    Resolve(handle_, "Uninit", Uninit, missing);
    Resolve(handle_, "ShowCommForm", ShowCommForm, missing);
    Resolve(handle_, "SetLogNum", SetLogNum, missing);
    if (missing.empty()) return true;
    const bool several = missing.find(',') != std::string::npos;
    error = "the plug-in " + file + " lacks the export" + (several ? "s " : " ") + missing;
    Unload();
    return false;
}

void ModuleLibrary::Unload() {
    Init = nullptr;
    Uninit = nullptr;
    ShowCommForm = nullptr;
    SetLogNum = nullptr;
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace host
