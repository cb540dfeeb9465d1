// Small utilities of the update side: emptying a folder and the smaller of two floats.
#pragma once

#include <string>

namespace Tarqo {

class DeleteHelper {
public:
    // Deletes every file and folder inside srcPath, keeping srcPath itself. On an error, logs
    // its text at error level and throws it on (std::filesystem::filesystem_error).
    static void DeleteDir(const std::string& srcPath);
};

class ValueHelper {
public:
    // value2 when value1 > value2, else value1.
    static float GetMinValue(float value1, float value2) {
        return value1 > value2 ? value2 : value1;
    }
};

}  // namespace Tarqo
