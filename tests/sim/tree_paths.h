// Where the source and build trees are: from the environment ctest gives, else from the build itself.
#pragma once

#include <cstdlib>
#include <string>

namespace simtest {

inline std::string TreePath(const char* variable, const char* builtIn) {
    const char* value = std::getenv(variable);
    return value && *value ? value : builtIn;
}

#if defined(KRV_SIM_SOURCE_DIR) && defined(KRV_SIM_BUILD_DIR)
inline std::string SourceDir() {
    return TreePath("KRV_SOURCE_DIR", KRV_SIM_SOURCE_DIR);
}
inline std::string BuildDir() {
    return TreePath("KRV_BUILD_DIR", KRV_SIM_BUILD_DIR);
}
#else
inline std::string SourceDir() {
    return TreePath("KRV_SOURCE_DIR", "");
}
inline std::string BuildDir() {
    return TreePath("KRV_BUILD_DIR", "");
}
#endif

}  // namespace simtest
