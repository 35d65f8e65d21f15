// Mesa's driver keeps allocations for the process's life and is unloaded when the X connection
// closes, before the leak check at exit: its blocks then look leaked, with stacks in a library no
// longer mapped (so no suppression can name it). The run keeps every loaded driver mapped.
#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

int CollectGLDriver(dl_phdr_info* Info, size_t, void* Names)
{
    const std::string_view name = Info->dlpi_name ? Info->dlpi_name : "";
    if (name.ends_with("_dri.so") || name.find("libgallium") != std::string_view::npos)
        static_cast<std::vector<std::string>*>(Names)->emplace_back(name);
    return 0;
}

class TGLDriverPin : public ::testing::Environment {
public:
    // After the last test, while the application and its X connection still exist.
    void TearDown() override
    {
        std::vector<std::string> names;
        dl_iterate_phdr(CollectGLDriver, &names);
        for (const std::string& name : names)
            dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
};

[[maybe_unused]] const ::testing::Environment* const kGLDriverPin =
    ::testing::AddGlobalTestEnvironment(new TGLDriverPin);

} // namespace
