#pragma once

// Platform services whose system libraries are large (Qt Multimedia with its audio codecs, the ZXing reader, Qt
// Bluetooth) live in small modules beside the library that uses them, opened the first time the service is needed,
// so the first window never waits for those libraries to load.
//
// A module libovra_module_<name>.so exports one C function `ovra_module_<name>(int abi)` that returns its interface
// (one object, kept for the process), or null when it was built for another interface version. A module sees only Qt
// and its own libraries, never a symbol of the library that opens it, so its interface is a class of pure virtual
// functions over Qt and standard types.

#include <QString>

namespace ovra::platform {

// Raised by a module's entry and the interfaces' versions together whenever an interface changes.
inline constexpr int kModuleAbi = 1;

// The folder modules are opened from: the one of the library holding this code (the program's own for a program
// that has it built in).
[[nodiscard]] QString moduleFolder();

// The module's interface: libovra_module_<name>.so opened from moduleFolder() once per process (from any thread), its
// entry called with kModuleAbi. Null when the module is missing or refuses, with `why` saying what happened (the same
// text on every later call).
[[nodiscard]] void *openModule(const char *name, QString *why = nullptr);

template <typename Interface>
[[nodiscard]] Interface *module(const char *name, QString *why = nullptr) {
    return static_cast<Interface *>(openModule(name, why));
}

}  // namespace ovra::platform

// Declares a module's entry (in the module's own source).
#define OVRA_PLATFORM_MODULE_ENTRY(name) \
    extern "C" __attribute__((visibility("default"))) void *ovra_module_##name(int abi)
