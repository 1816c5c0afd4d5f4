// The program file's Windows resources, read back from a test program that
// carries the same .rc: the icon, the cue sound as resource 101 of type WAVE,
// and the version information in Japanese (0x0411, code page 1200). And the
// commands' program files, those of the build or those named in
// ZQ_COMMAND_FILES (the zip test names the unpacked zip's): their icon and
// version information.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zq_version.h"

namespace {

// Asks for the size first, then fills a buffer of that size; a file without version information,
// or a failed read, gives an empty vector, which the tests check with empty().
std::vector<unsigned char> VersionInfo(const wchar_t* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, info.data())) return {};
    return info;
}

std::vector<unsigned char> OwnVersionInfo() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A length equal to MAX_PATH means the path was cut short, so nothing is read rather than
    // querying the wrong file.
    if (length == 0 || length == MAX_PATH) return {};
    return VersionInfo(path);
}

std::wstring StringValue(std::vector<unsigned char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // Strings are read from the block for language 0411 and code page 04b0, the 1200 that the
    // translation test expects.
    const std::wstring key = L"\\StringFileInfo\\041104b0\\" + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"<none>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

// The fixed file and product version: the project's major.minor.patch.0.
void ExpectProjectVersion(std::vector<unsigned char>& info) {
    void* value = nullptr;
    UINT length = 0;
    // The root path "\\" yields the VS_FIXEDFILEINFO structure.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Major goes in the high 16 bits and minor in the low 16; for 1.4.2 this is 0x00010004, and
    // the patch word below becomes 0x00020000, with the build part always 0.
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(zq::version::kMajor << 16 | zq::version::kMinor));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(zq::version::kPatch << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
}

TEST(WindowsResources, HoldTheCueSoundAsWave101) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), L"WAVE");
    ASSERT_NE(found, nullptr);
    // The size must equal the cue generator's kCueFileSize.
    EXPECT_EQ(SizeofResource(nullptr, found), 33220u);
    HGLOBAL loaded = LoadResource(nullptr, found);
    ASSERT_NE(loaded, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    // Bytes 4 to 7 hold the chunk size and are skipped; only the two RIFF tags are checked.
    EXPECT_EQ(std::string(bytes, 4), "RIFF");
    EXPECT_EQ(std::string(bytes + 8, 4), "WAVE");
}

TEST(WindowsResources, HoldTheProgramIcon) {
    EXPECT_NE(FindResourceW(nullptr, L"IDI_ICON1", MAKEINTRESOURCEW(14)),
              nullptr);  // RT_GROUP_ICON
}

TEST(WindowsResources, HoldTheVersionInformation) {
    std::vector<unsigned char> info = OwnVersionInfo();
    ASSERT_FALSE(info.empty());
    ExpectProjectVersion(info);
    void* value = nullptr;
    UINT length = 0;

    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // The block holds one (language, code page) pair of WORDs, so a length of 4 bytes means
    // exactly one translation.
    ASSERT_EQ(length, 4u);
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 1200);

    struct Field {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Field fields[] = {
        {L"FileVersion", L"1.04"},
        {L"ProductVersion", L"1.04"},
        {L"ProductName", L"Zelvona Quindo Simulator"},
        {L"InternalName", L"dodurud"},
        {L"OriginalFilename", L"dodurud.exe"},
    };
    for (const Field& f : fields) {
        EXPECT_EQ(StringValue(info, f.name), f.value)
            << "the field " << std::string(f.name, f.name + wcslen(f.name));
    }
}

// The program files separated by '|' in ZQ_COMMAND_FILES, else the build's.
std::vector<std::wstring> CommandFiles() {
    wchar_t buffer[4096];
    const DWORD length = GetEnvironmentVariableW(L"ZQ_COMMAND_FILES", buffer, 4096);
    // GetEnvironmentVariableW returns 0 when the variable is unset, and the needed size when the
    // buffer is too small; in both cases the build's list is used.
    std::wstring all(buffer, length > 0 && length < 4096 ? length : 0);
    if (all.empty()) {
        const std::string built = ZQ_BUILT_COMMANDS;
        all.assign(built.begin(), built.end());
    }
    std::vector<std::wstring> files;
    // Taking min with the size lets the last name end without a '|'. For "a|b": "a" is pushed and
    // start becomes 2; then end is 3, "b" is pushed, start becomes 4 and the loop stops. Empty
    // pieces are skipped.
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find(L'|', start), all.size());
        if (end > start) files.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return files;
}

TEST(CommandResources, HoldTheIconAndTheVersionInformation) {
    const std::vector<std::wstring> files = CommandFiles();
    ASSERT_EQ(files.size(), 2u);
    for (const std::wstring& file : files) {
        const std::string name(file.begin(), file.end());
        SCOPED_TRACE(name);
        // Loaded as a data file so its resources can be read without running its code.
        HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14)), nullptr);
        FreeLibrary(module);

        std::vector<unsigned char> info = VersionInfo(file.c_str());
        ASSERT_FALSE(info.empty());
        ExpectProjectVersion(info);
        // The release version as the command's --version states it.
        const std::wstring text(
            zq::version::kText,
            zq::version::kText + std::char_traits<char>::length(zq::version::kText));
        EXPECT_EQ(StringValue(info, L"FileVersion"), text);
        EXPECT_EQ(StringValue(info, L"ProductVersion"), text);
        EXPECT_EQ(StringValue(info, L"ProductName"), L"Zelvona Quindo Simulator");
        // When the path has no separator, npos + 1 wraps to 0 and the whole path is the base name.
        const std::wstring base = file.substr(file.find_last_of(L"/\\") + 1);
        EXPECT_EQ(StringValue(info, L"OriginalFilename"), base);
        // InternalName is the base name without its ".exe".
        EXPECT_EQ(StringValue(info, L"InternalName") + L".exe", base);
    }
}

}  // namespace
