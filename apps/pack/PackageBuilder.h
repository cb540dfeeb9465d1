// Builds a bundle package the way the runtime reads it, from a source folder and a description.
//
// Description: UTF-8 text, one statement per line, fields separated by "|", "#" starts a comment
// line, blank lines ignored.
//   package|<name>                       package (folder) name, required
//   key|<text>                           scrambling key; bundle files are XOR-scrambled with it
//   version|<integer>                    version in VersionLogs.txt (default 1)
//   time|<text>                          build time text in VersionLogs.txt (default "0")
//   type|<text>                          type field of VersionLogs.txt (default "true" with a key,
//                                        else "false")
//   bundle|<file name>                   starts a bundle ("\" separates subfolders)
//   shader                               starts the package's shader bundle
//   asset|<asset path>|<source file>[|<kind>]   adds an asset to the current bundle; kind is
//                                        text, bytes, scene, template, shader or texture (default
//                                        from the extension)
//   file|<asset path>|<bundle>[|<dependency>...]     a FileLogs record
//   depend|<key>|<bundle>                a DependLogs record
//   group|<key>|<bundle>[|<dependency>...]           a GroupLogs record
// Output: <out>/<package>/ with the bundle files, FileLogs.txt, DependLogs.txt, GroupLogs.txt,
// the shader bundle "shader_<package in lower case>" when declared, and VersionLogs.txt with the
// size and CRC-32 of each bundle file as stored.
#pragma once

#include <filesystem>
#include <string>

namespace pack {

// Returns an empty text on success, else the reason (with the description's line number).
[[nodiscard]] std::string BuildPackage(const std::filesystem::path& description,
                                       const std::filesystem::path& sourceFolder,
                                       const std::filesystem::path& outFolder);

}  // namespace pack
