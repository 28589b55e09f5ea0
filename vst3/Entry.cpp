// The library's entry points: the factory, and the module calls Linux hosts make after loading
// the library and before unloading it.

#include "vst3/Factory.h"
#include "vst3/Vst3.h"

using namespace fz;

namespace {

drel::vst3::Factory factory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) drel::vst3::IPluginFactory* GetPluginFactory() { return &factory; }

// Nothing to set up or tear down: every instance owns what it uses.
__attribute__((visibility("default"))) bool ModuleEntry(void* /*sharedLibraryHandle*/) { return true; }

__attribute__((visibility("default"))) bool ModuleExit() { return true; }
}
