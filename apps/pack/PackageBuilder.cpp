/*
 * Turns a line-based description and a folder of source files into a package folder of scrambled
 * bundle files and four text manifests. The description is read completely first, with each
 * asset's bytes loaded into memory, so a refused statement or an unreadable source ends the run
 * before anything is written. Parsing carries a state from line to line, because asset lines
 * belong to the bundle declared last and records may name only bundles already declared. Building
 * then serializes, scrambles, checksums and writes each bundle in turn and finishes with the
 * manifests. Errors travel as text, where an empty string means success.
 */
#include "apps/pack/PackageBuilder.h"

#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include "bundles/Crc32.h"
#include "bundles/ManifestReader.h"
#include "bundles/NameValidator.h"
#include "bundles/VerifyHelper.h"
#include "platform/engine/asset_bundle_format.h"
#include "platform/runtime/durable_file.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

// One output file: its name as declared, possibly with "\" between subfolders, and the assets in
// the order they were listed.
struct Bundle {
    std::string name;
    std::vector<engine::BundleAssetEntry> assets;
};

// The whole parsed input. Build sees it only after Parse has succeeded, so package is then
// non-empty and type has its default filled in.
struct Description {
    std::string package;
    std::string key;
    int version = 1;
    std::string time = "0";
    std::string type;
    std::vector<Bundle> bundles;  // the shader bundle, when declared, is among them
    // Finished records such as "<a|b>", one for each line of the manifest they go to.
    std::vector<std::string> fileLogs, dependLogs, groupLogs;
};

// Changes only A to Z, so the result doesn't depend on the locale and the bytes of UTF-8
// characters stay as they are.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Leaves kind untouched for an unknown name. ReadAsset passes in the kind guessed from the
// extension, which a known name then replaces.
bool KindFromName(const std::string& text, engine::BundleAssetKind& kind) {
    static const std::map<std::string, engine::BundleAssetKind> kinds = {
        {"text", engine::BundleAssetKind::Text},
        {"bytes", engine::BundleAssetKind::Bytes},
        {"scene", engine::BundleAssetKind::Scene},
        {"template", engine::BundleAssetKind::Template},
        {"shader", engine::BundleAssetKind::Shader},
        {"texture", engine::BundleAssetKind::Texture}};
    auto it = kinds.find(text);
    if (it == kinds.end()) return false;
    kind = it->second;
    return true;
}

// The comparison ignores case, so "a.JSON" is Text. An unlisted or missing extension gives Bytes,
// so this never fails.
engine::BundleAssetKind KindFromExtension(const std::string& path) {
    std::string ext = LowerAscii(fs::path(path).extension().string());
    if (ext == ".txt" || ext == ".json" || ext == ".csv" || ext == ".xml")
        return engine::BundleAssetKind::Text;
    if (ext == ".scene") return engine::BundleAssetKind::Scene;
    if (ext == ".template") return engine::BundleAssetKind::Template;
    if (ext == ".shader") return engine::BundleAssetKind::Shader;
    if (ext == ".png" || ext == ".jpg") return engine::BundleAssetKind::Texture;
    return engine::BundleAssetKind::Bytes;
}

// The reason a source file cannot be read, naming it; empty on success.
[[nodiscard]] std::string ReadFile(const fs::path& p, std::vector<uint8_t>& out) {
    // The error_code overloads keep these checks from throwing; a path that can't be examined
    // comes back as a reason text like other failures.
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) {
        return "cannot read " + p.string() +
               (fs::exists(p, ec) ? ": not a file" : ": no such file");
    }
    std::ifstream in(p, std::ios::binary);
    // An empty file is a success with no bytes: only a stream that didn't open or that broke while
    // reading counts as a failure.
    if (in) out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) return "cannot read " + p.string();
    return {};
}

// Made durably (runtime::ReplaceFile), so a failed run leaves no half file; the reason, naming
// the path, on failure.
[[nodiscard]] std::string WriteFile(const fs::path& p, std::span<const uint8_t> bytes) {
    std::error_code ec;
    // Creates the missing parents too, which a bundle in a subfolder needs; folders that already
    // exist are no error.
    fs::create_directories(p.parent_path(), ec);
    if (ec) return "cannot make the folder " + p.parent_path().string() + ": " + ec.message();
    std::string error;
    if (!runtime::ReplaceFile(p.string(), bytes, &error)) return error;
    return {};
}

// Converts only the path on disk: "ui\icons" is stored at ui/icons below the folder, while
// VersionLogs.txt keeps the name with its backslash.
fs::path LocalPath(const fs::path& folder, const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c == '\\') c = '/';
    return folder / s;
}

// What reading a description keeps from line to line.
struct ParseState {
    ParseState(const fs::path& sourceFolder, Description& description)
        : source(sourceFolder), d(description) {}
    // Both references point at objects owned by the caller, which have to outlive the state; in
    // Parse they are its own parameters.
    const fs::path& source;
    Description& d;
    // Null until the first bundle or shader line, which is how an asset line without a bundle is
    // recognized.
    Bundle* current = nullptr;  // the bundle that asset lines go to
    std::set<std::string> bundleNames;
};

// Stricter than the check for bundle names: separators are refused as well, so the package is a
// single folder directly under the output folder.
bool IsPlainFolderName(const std::string& name) {
    return Tarqo::NameValidator::IsSafeRelativeName(name) &&
           name.find_first_of("/\\") == std::string::npos;
}

// A new bundle that the asset lines after it go to; why not, when the name is taken.
[[nodiscard]] std::string DeclareBundle(ParseState& s, std::string name, std::string twice) {
    if (!s.bundleNames.insert(name).second) return twice;
    s.d.bundles.push_back({std::move(name), {}});
    // The pointer is set again after every push_back, because growing the vector may move the
    // bundles and leave the earlier pointer dangling. Adding to d.bundles anywhere else would
    // break this.
    s.current = &s.d.bundles.back();
    return {};
}

// "asset <path> <source file> [kind]": the file's bytes go into the current bundle.
[[nodiscard]] std::string ReadAsset(ParseState& s, const std::vector<std::string>& f) {
    if (!s.current) return "asset outside a bundle";
    if (!Tarqo::NameValidator::IsSafeRelativeName(f[2])) return "unsafe source file " + f[2];
    engine::BundleAssetEntry e;
    e.name = f[1];
    if (e.name.empty()) return "empty asset path";
    e.kind = KindFromExtension(f[1]);
    if (f.size() >= 4 && !KindFromName(f[3], e.kind)) return "unknown asset kind " + f[3];
    if (std::string why = ReadFile(s.source / f[2], e.data); !why.empty()) return why;
    // Names must be unique within one bundle only; the same asset path may appear in two bundles.
    for (const auto& other : s.current->assets)
        if (other.name == e.name) return "asset listed twice in one bundle: " + e.name;
    s.current->assets.push_back(std::move(e));
    return {};
}

// The fields of a file, group or depend record: the manifests' brackets would break them, and
// the bundle they name must be declared.
[[nodiscard]] std::string CheckRecord(const ParseState& s, const std::vector<std::string>& f) {
    // Starts at 1 to skip the statement word. Field 2 is read below, so callers must pass at least
    // three fields.
    for (size_t i = 1; i < f.size(); ++i)
        if (f[i].find_first_of("<>") != std::string::npos)
            return "record fields may not hold < or >";
    if (!s.bundleNames.count(f[2])) return "record names an undeclared bundle: " + f[2];
    return {};
}

// One statement of the description; why it is refused, empty when it is taken.
[[nodiscard]] std::string ReadStatement(ParseState& s, const std::vector<std::string>& f,
                                        const std::string& line) {
    Description& d = s.d;
    const std::string& w = f[0];
    auto need = [&](size_t n) { return f.size() >= n; };
    if (w == "package" && need(2)) {
        if (!IsPlainFolderName(f[1])) return "package name must be a plain folder name";
        d.package = f[1];
    } else if (w == "key" && need(2)) {
        d.key = f[1];
    } else if (w == "version" && need(2)) {
        try {
            d.version = std::stoi(f[1]);
        } catch (...) {
            return "version is not an integer";
        }
    } else if (w == "time" && need(2)) {
        d.time = f[1];
    } else if (w == "type" && need(2)) {
        d.type = f[1];
    } else if (w == "bundle" && need(2)) {
        if (!Tarqo::NameValidator::IsSafeRelativeName(f[1])) return "unsafe bundle name " + f[1];
        return DeclareBundle(s, f[1], "bundle declared twice: " + f[1]);
    } else if (w == "shader" && f.size() == 1) {
        // The bundle's name is built from the package name, so the package line has to come first:
        // "Main" gives "shader_main". The name shares one set with ordinary bundles, so a bundle
        // line that already took it makes this statement fail too.
        if (d.package.empty()) return "shader before package";
        return DeclareBundle(s, "shader_" + LowerAscii(d.package), "shader bundle declared twice");
    } else if (w == "asset" && need(3)) {
        return ReadAsset(s, f);
    } else if ((w == "file" || w == "group") && need(3)) {
        // Rebuilds the record without the statement word: "file|a.json|ui|base" becomes
        // "<a.json|ui|base>".
        std::string rec = "<";
        for (size_t i = 1; i < f.size(); ++i) rec += (i > 1 ? "|" : "") + f[i];
        rec += ">";
        (w == "file" ? d.fileLogs : d.groupLogs).push_back(rec);
        // Checking after the record was added does no harm, as a refusal makes Parse fail and
        // Build then drops the whole description.
        return CheckRecord(s, f);
    } else if (w == "depend" && f.size() == 3) {
        d.dependLogs.push_back("<" + f[1] + "|" + f[2] + ">");
        return CheckRecord(s, f);
    } else {
        return "unknown or incomplete statement: " + line;
    }
    return {};
}

// Reads line by line and stops at the first refused statement, giving file, line and reason, as in
// "desc.txt:7: asset outside a bundle".
[[nodiscard]] std::string Parse(const fs::path& descPath, const fs::path& source, Description& d) {
    std::error_code ec;
    if (!fs::is_regular_file(descPath, ec))
        return "cannot read the description " + descPath.string() + ": not a file";
    std::ifstream in(descPath);
    if (!in) return "cannot read the description " + descPath.string();
    ParseState state{source, d};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNo;
        // getline removes only the "\n"; with CRLF line ends the "\r" would otherwise stick to the
        // last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fv = Tarqo::ManifestReader::SplitFields(line);
        std::vector<std::string> f(fv.begin(), fv.end());
        if (std::string why = ReadStatement(state, f, line); !why.empty()) {
            return descPath.string() + ":" + std::to_string(lineNo) + ": " + why;
        }
    }
    if (d.package.empty()) return "the description names no package";
    // Decided after the last line, so key and type statements may come in either order.
    if (d.type.empty()) d.type = d.key.empty() ? "false" : "true";
    return {};
}

// Ends each record with a newline, the last one included; no records give an empty text, and the
// manifest is still written.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

[[nodiscard]] std::string Build(const fs::path& description, const fs::path& sourceFolder,
                                const fs::path& outFolder) {
    Description d;
    if (std::string err = Parse(description, sourceFolder, d); !err.empty()) return err;
    const fs::path pkg = outFolder / d.package;
    const std::u16string key = Tarqo::VerifyHelper::KeyCharacters(d.key);
    std::ostringstream version;
    // The header line, "0|1|false" when nothing but the package is given. A line for each bundle
    // follows in declaration order.
    version << d.time << "|" << d.version << "|" << d.type << "\n";
    for (const auto& b : d.bundles) {
        std::vector<uint8_t> bytes = engine::BundleFormat::Write(b.assets);
        // Scrambling comes before the checksum because size and CRC describe the file as stored;
        // swapping the two steps would record a CRC that the written file doesn't match.
        Tarqo::XorScramble(bytes, key);
        uint32_t crc = Tarqo::Crc32Update(0xFFFFFFFFu, bytes.data(), bytes.size());
        if (std::string why = WriteFile(LocalPath(pkg, b.name), bytes); !why.empty()) return why;
        version << b.name << "|" << bytes.size() << "|" << crc << "\n";
    }
    const std::pair<const char*, std::string> texts[] = {
        {"FileLogs.txt", Join(d.fileLogs)},
        {"DependLogs.txt", Join(d.dependLogs)},
        {"GroupLogs.txt", Join(d.groupLogs)},
        {"VersionLogs.txt", version.str()},
    };
    for (const auto& [name, text] : texts) {
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        if (std::string why = WriteFile(pkg / name, bytes); !why.empty()) return why;
    }
    return {};
}

}  // namespace

// Gives callers a single way to learn of failure: standard exceptions from parsing, serializing or
// path handling become the returned reason.
std::string BuildPackage(const fs::path& description, const fs::path& sourceFolder,
                         const fs::path& outFolder) {
    try {
        return Build(description, sourceFolder, outFolder);
    } catch (const std::exception& e) {
        // A file-system error names its paths.
        return e.what();
    }
}

}  // namespace pack
