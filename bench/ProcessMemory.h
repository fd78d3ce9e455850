#pragma once

#include <fstream>
#include <string>

// A value in kB from /proc/self/status, such as VmRSS or VmHWM.
inline double statusKiB(const std::string &key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0)
            return std::stod(line.substr(key.size() + 1));
    }
    return 0;
}

// Lets VmHWM measure the peak from now on.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
