// The CRC-32 of local files, computed off the main thread for the deep update check: one worker
// reads each file in pieces through a buffer of its own (a file never lies whole in memory) and
// hands the CRC back through the engine's frame queue, so the awaiting code resumes on the main
// thread in the next frame's drain, as after a web request.
//
// Threads: the worker is owned by the process and joined when it ends; files not yet read then
// are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/task/task.h"

namespace Tarqo {

// The file-system path of a location that the engine's web request reads as a local file
// ("file://" followed by an absolute path, or a path without a scheme); nullopt for any other.
std::optional<std::string> LocalPathOf(const std::string& location);

// Completes on the main thread with the CRC-32 of the file's bytes, or 0 when it cannot be read.
task::Task<uint32_t> LocalFileCrc32(std::string path);

}  // namespace Tarqo
