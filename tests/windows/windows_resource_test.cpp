// The program file's Windows resources, read back from a test program that
// carries the same .rc: the icon, the cue sound as resource 101 of type WAVE,
// and the version information in Japanese (0x0411, code page 1200).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "zq_version.h"

namespace {

std::vector<unsigned char> OwnVersionInfo() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return {};
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(path, 0, size, info.data())) return {};
    return info;
}

std::wstring StringValue(std::vector<unsigned char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring key = L"\\StringFileInfo\\041104b0\\" + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return L"<none>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(WindowsResources, HoldTheCueSoundAsWave101) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), L"WAVE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 33220u);
    HGLOBAL loaded = LoadResource(nullptr, found);
    ASSERT_NE(loaded, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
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
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwFileVersionMS,
              static_cast<DWORD>(zq::version::kMajor << 16 | zq::version::kMinor));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(zq::version::kPatch << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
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

}  // namespace
